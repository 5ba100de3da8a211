// One worksheet part of an XLSX package read into a new sheet: the part and
// its relationships, the rows streamed to the row reader, then every other
// top-level element in document order, then the notes found through the
// relationships.
#pragma once

#include "common/memory/shared.h"
#include "sheet/model/sheet.h"
#include "sheet/xlsx/detail/read_context.h"

#include <expected>
#include <string_view>

namespace tavix {

// Fails only when the part is missing ("missing part {}"), when the part or
// its relationships cannot be read, or when an element reader fails with
// its own error (a part too large); damaged XML keeps the rows read before
// the damage, with a notice. With `objects`, what the part holds for the
// keeping of controls and embedded objects is gathered on the way.
struct SheetObjectScan;
std::expected<Shared<Sheet>, SpreadsheetFileError> read_worksheet_xml(XlsxReadContext& context,
                                                                      std::string_view part_name,
                                                                      std::string_view sheet_name,
                                                                      SheetObjectScan* objects = nullptr);

}  // namespace tavix
