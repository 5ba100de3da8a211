// CSV and TSV import: bytes of a delimited text file into a new workbook with
// one sheet, every non-empty field through the cell-input parser.
#pragma once

#include "sheet/model/workbook.h"
#include "sheet/xlsx/file_error.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavix {

struct CsvOptions {
  uint8_t date_system = 0;   // 0: 1900 dates, 1: 1904 dates
  uint8_t parse_values = 1;  // 0: every field stays text
  uint8_t delimiter = 0;     // 1..255; 0 detects comma, semicolon or tab
  uint8_t quote = 0;         // 0 stands for the double quote
};

inline constexpr uint32_t kCsvMaxRows = 1'048'576;
inline constexpr uint32_t kCsvMaxFields = 16'384;
// A file that would store more cells is refused as too large: three times
// a full 1,048,576 x 10 table, so memory stays bounded on hostile input.
inline constexpr uint64_t kCsvMaxCells = 32ull << 20;

struct CsvImport {
  Workbook workbook;
  // At most one warning for rows past the last row and one for fields past
  // the last column: those are not imported; first, when a UTF-8 file has
  // lines that are not UTF-8, one that names them (read as Windows-1252).
  std::vector<std::string> warnings;
};

// The value of a field written as a plain decimal number ("-12", "3.25"):
// the number the cell-input parser gives it, without its general reading;
// none for any other text, which the parser then reads.
std::optional<double> csv_plain_number(std::string_view field) noexcept;

// A field that the cell-input parser can only read as the text itself: it
// starts with an ASCII letter other than the first of "true" and "false",
// and holds no ASCII digit (every number, date, time and fraction form
// needs one).
bool csv_plain_text(std::string_view field) noexcept;

// Bytes of Windows-1252 as UTF-8: bytes below 0x80 and from 0xA0 up are the
// same code point, 0x80..0x9F follow the Windows-1252 table.
std::string windows_1252_text(std::string_view bytes);

// Fails when the delimiter equals the quote character, or with TooLarge
// above the cell budget.
std::expected<CsvImport, SpreadsheetFileError> import_csv(std::string_view bytes, const CsvOptions& options);

}  // namespace tavix
