// The drawing of a worksheet in the package being written: the media
// parts of its pictures, the chart parts of its charts (a chart-extension
// part with its style and colour parts for the six extension kinds), the
// drawing part that anchors them, their relationships and content types,
// and the worksheet's `drawing` element.
//
// Drawing, media and chart parts are numbered package-wide (drawing1,
// drawing2 ... over all sheets in the order written), so that two sheets
// with pictures give image1, image2, image3.
#pragma once

#include <cstddef>
#include <string>

#include "sheet/model/workbook.h"
#include "sheet/xlsx/writers/package_record.h"

namespace tavix {

// Adds the parts of the sheet's pictures, charts and shapes and appends
// `<drawing r:id=".."/>` to the worksheet text; nothing when the sheet has
// none of them. A picture without bytes gets no part and no place in the
// drawing, but still counts as an object of the sheet.
void append_sheet_drawing(std::string& out, const Workbook& workbook, std::size_t sheet_index, XlsxPackage& package,
                          RelationshipList& worksheet_relationships);

}  // namespace tavix
