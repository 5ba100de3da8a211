// One worksheet of the model as the XML of a worksheet part, with the
// relationships the part owns. Companion parts (notes, VML, tables,
// drawings) are added to the package on the way.
//
// The part is one string, appended in the file format's element order:
// root, sheetPr, dimension, sheetViews, sheetFormatPr, cols, sheetData,
// sheetProtection, protectedRanges, autoFilter, mergeCells,
// conditionalFormatting, dataValidations, hyperlinks, printOptions,
// pageMargins, pageSetup, headerFooter, rowBreaks, colBreaks, drawing,
// legacyDrawing, tableParts, extLst. The worksheet's relationships are
// made in the order external hyperlinks, drawing, threaded comments,
// notes, VML drawing, tables, which decides their ids.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "sheet/xlsx/writers/package_record.h"

namespace tavix {

class Sheet;
class Workbook;
struct LineInfo;

struct WorksheetXml {
  std::string xml;
  RelationshipList relationships;
};

// `active`: the sheet is the workbook's active tab. A sheet index out of
// range gives an empty text and list and changes nothing. Never fails.
WorksheetXml write_worksheet_xml(const Workbook& workbook, std::size_t sheet_index, bool active,
                                 XlsxPackage& package);

// Columns first..last (0-based) sharing one record.
struct ColumnSpan {
  uint32_t first = 0;
  uint32_t last = 0;
  const LineInfo* info = nullptr;
};

// Appends one `col` element; a style id at or past `style_count` is
// written as 0.
void write_col_element(const Sheet& sheet, uint64_t style_count, std::string& out, const ColumnSpan& span);

// A width in pixels as the file's width in characters (maximum digit width
// 7 pixels, 5 pixels of padding), chosen so that reading it back gives the
// same pixel count: 64 -> 9.140625, 100 -> 14.28125; from 1790 up the
// largest width, 255.64453125.
double col_width_to_file(float pixels);

}  // namespace tavix
