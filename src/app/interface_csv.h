// Delimited text read as the interface reads typed cells. The engine reads
// CSV fields locale-free (the decimal point, dates month first); Italian
// files write "1,50", "1.234,56", "02/03/2027" and separate their fields
// with semicolons, since the comma is the decimal separator. Here the fields
// are split by the engine's reader as texts and each one is then read as a
// cell typed in the interface would be.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "sheet/xlsx/csv_import.h"

namespace tavix {

// The delimiter an Italian file most likely uses: the semicolon when the
// first non-blank line holds one outside quotes, else none (0: the reader
// detects it).
uint8_t interface_csv_delimiter(std::string_view bytes, bool italian) noexcept;

// import_csv with the fields read as typed input of the interface: with
// `italian` false exactly the engine's reading. `delimiter` 0 takes
// interface_csv_delimiter, or detection.
std::expected<CsvImport, SpreadsheetFileError> import_interface_csv(std::string_view bytes, uint8_t delimiter,
                                                                    bool italian);

// The fields of an Italian delimited text in the engine's typed form, as
// tab-separated text (a field holding a tab, a quote or a line break
// quoted), for the text import command, which reads its text the engine's
// way; the reader's error as for import_interface_csv.
std::expected<std::string, SpreadsheetFileError> interface_csv_engine_text(std::string_view bytes, uint8_t delimiter,
                                                                          bool italian = true);

// What the text-import window lets the user choose: the field separator
// (0 detects it), how numbers and dates are written (the Italian way,
// "1.234,56" and "02/03/2027", or the engine's, "1,234.56" and
// "3/2/2027") and the encoding of the bytes.
enum class TextEncoding : uint8_t { Automatic, Utf8, Windows1252 };
struct TextImportChoice {
  uint8_t delimiter = 0;
  bool italian = true;
  TextEncoding encoding = TextEncoding::Automatic;
  bool operator==(const TextImportChoice&) const = default;
};

// The bytes as UTF-8 in the chosen encoding: Automatic leaves them to the
// reader (which decodes a file with some non-UTF-8 lines line by line and
// names them); UTF-8 replaces each invalid sequence with U+FFFD; Windows-1252
// decodes every byte.
std::string text_in_encoding(std::string_view bytes, TextEncoding encoding);

// The bytes read with the choice, as import_interface_csv reads them.
std::expected<CsvImport, SpreadsheetFileError> import_chosen_text(std::string_view bytes,
                                                                  const TextImportChoice& choice);

// The fields read with the choice in the engine's typed form, as
// interface_csv_engine_text writes them, for the text import command.
std::expected<std::string, SpreadsheetFileError> chosen_text_engine_text(std::string_view bytes,
                                                                        const TextImportChoice& choice);

// The choice a file most likely needs: tab for a TSV ending, the Italian
// delimiter guess, the interface's way of writing numbers.
TextImportChoice default_text_import_choice(std::string_view path, std::string_view bytes, bool italian);

// A file with the CSV or TSV ending read as the file-open command reads it
// (the sheet named after the file, row heights settled, the path kept),
// its fields through import_interface_csv; the error in the engine's words.
// None in English or for any other file, a workbook saved under a text
// ending included: the engine's own reader takes those.
std::optional<std::expected<CsvImport, std::string>> read_interface_csv_file(const std::string& path, bool italian);

}  // namespace tavix
