/*
 * Passes the workbook, flavour and notices pointer unchanged to write_xlsx_package and returns its
 * bytes or error as they come.
 */
#include "sheet/xlsx/xlsx_writer.h"

#include "sheet/xlsx/writers/package_writer.h"

namespace tavix {

std::expected<std::string, SpreadsheetFileError> write_xlsx(const Workbook& workbook, XlsxFlavour flavour,
                                                            Notices* notices) {
  return write_xlsx_package(workbook, flavour, notices);
}

}  // namespace tavix
