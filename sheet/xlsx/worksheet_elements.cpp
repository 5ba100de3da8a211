#include "sheet/xlsx/worksheet_elements.h"

namespace tavix {

// Placeholder until the element readers land: the sheet keeps the settings
// of a new sheet.
std::expected<void, SpreadsheetFileError> read_worksheet_element(XlsxReadContext&, Sheet&,
                                                                 const std::vector<RelationshipRecord>&,
                                                                 const SheetXmlElement&, WorksheetWalk&) {
  return {};
}

std::expected<void, SpreadsheetFileError> read_worksheet_comments(XlsxReadContext&, Sheet&,
                                                                  const std::vector<RelationshipRecord>&) {
  return {};
}

}  // namespace tavix
