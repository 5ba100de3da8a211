// The one error type of the spreadsheet file readers: a kind and a detail,
// shown to the user as the kind's prefix followed by the detail.
#pragma once

#include <cstdint>
#include <string>

namespace tavix {

enum class SpreadsheetFileErrorKind : uint8_t {
  InvalidZip,          // "the file is not a valid zip package: "
  InvalidXml,          // "the file contains invalid XML: "
  InvalidSpreadsheet,  // "the file is not a valid spreadsheet: "
  TooLarge,            // "the file is too large: "
};

struct SpreadsheetFileError {
  SpreadsheetFileErrorKind kind = SpreadsheetFileErrorKind::InvalidSpreadsheet;
  std::string detail;

  bool operator==(const SpreadsheetFileError&) const = default;
};

// The text the user sees: the kind's prefix and the detail (an empty detail
// leaves the text ending in the prefix's space).
std::string spreadsheet_file_error_message(const SpreadsheetFileError& error);

}  // namespace tavix
