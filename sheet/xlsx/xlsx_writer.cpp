#include "sheet/xlsx/xlsx_writer.h"

#include "sheet/model/workbook.h"

namespace tavix {

// Placeholder until the package writer lands.
std::expected<std::string, SpreadsheetFileError> write_xlsx(const Workbook& /*workbook*/, XlsxFlavour /*flavour*/) {
  return std::unexpected(
      SpreadsheetFileError{SpreadsheetFileErrorKind::InvalidSpreadsheet, "saving as XLSX is not available yet"});
}

}  // namespace tavix
