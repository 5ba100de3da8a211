// Reading an XLSX (XLSM, XLTX, XLTM) package into a workbook model.
#pragma once

#include "sheet/model/workbook.h"
#include "sheet/xlsx/file_error.h"
#include "sheet/xlsx/notices.h"

#include <expected>
#include <string>

namespace tavix {

struct XlsxRead {
  Workbook workbook;
  // What could not be carried over exactly, for the user, in the order met.
  Notices notices;
};

// Reads the whole package held in `bytes`. A failure installs nothing: the
// caller gets one error and no workbook.
std::expected<XlsxRead, SpreadsheetFileError> read_xlsx_workbook(std::string bytes);

}  // namespace tavix
