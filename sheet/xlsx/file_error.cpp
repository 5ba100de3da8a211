/*
 * Builds the message for a failed spreadsheet read by putting the kind's fixed prefix before the
 * detail; a kind outside the four listed would give the detail alone.
 */
#include "sheet/xlsx/file_error.h"

namespace tavix {

std::string spreadsheet_file_error_message(const SpreadsheetFileError& error) {
  const char* prefix = "";
  switch (error.kind) {
    case SpreadsheetFileErrorKind::InvalidZip: prefix = "the file is not a valid zip package: "; break;
    case SpreadsheetFileErrorKind::InvalidXml: prefix = "the file contains invalid XML: "; break;
    case SpreadsheetFileErrorKind::TooLarge: prefix = "the file is too large: "; break;
    case SpreadsheetFileErrorKind::InvalidSpreadsheet: prefix = "the file is not a valid spreadsheet: "; break;
  }
  return prefix + error.detail;
}

}  // namespace tavix
