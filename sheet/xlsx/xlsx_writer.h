// Writing a workbook as an XLSX package (or XLSM, XLTX, XLTM).
#pragma once

#include <expected>
#include <string>

#include "sheet/xlsx/file_error.h"
#include "sheet/xlsx/notices.h"
#include "sheet/xlsx/sniff.h"

namespace tavix {

class Workbook;

// The package bytes, or the one error that stopped the write (nothing is
// half-written: the package is built in memory and archived at the end).
// `notices`, when given, receives what was saved in a lesser form.
std::expected<std::string, SpreadsheetFileError> write_xlsx(const Workbook& workbook, XlsxFlavour flavour,
                                                            Notices* notices = nullptr);

}  // namespace tavix
