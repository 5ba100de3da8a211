// One worksheet of the model as the XML of a worksheet part, with the
// relationships the part owns. Companion parts (notes, VML, tables,
// drawings) are added to the package on the way.
#pragma once

#include <cstddef>
#include <string>

#include "sheet/xlsx/xml/package_record.h"

namespace tavix {

class Workbook;

struct WorksheetXml {
  std::string xml;
  RelationshipList relationships;
};

// `active`: the sheet is the workbook's active tab. A sheet index out of
// range gives an empty text and list and changes nothing. Never fails.
WorksheetXml write_worksheet_xml(const Workbook& workbook, std::size_t sheet_index, bool active,
                                 XlsxPackage& package);

}  // namespace tavix
