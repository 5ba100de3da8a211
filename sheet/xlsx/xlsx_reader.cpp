#include "sheet/xlsx/xlsx_reader.h"

namespace tavix {

// Placeholder until the workbook reader lands: every package is refused
// with a clear error, so nothing half-read is ever installed.
std::expected<XlsxRead, SpreadsheetFileError> read_xlsx_workbook(std::string) {
  return std::unexpected(SpreadsheetFileError{SpreadsheetFileErrorKind::InvalidSpreadsheet,
                                              "this build cannot read XLSX workbooks yet"});
}

}  // namespace tavix
