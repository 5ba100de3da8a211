// Spreadsheet files read as plain tables of cell texts: one sheet of an
// XLSX/XLSM workbook, an ODS spreadsheet or an Excel 97-2003 workbook
// becomes rows of texts, one text a cell, as a mail-merge recipient list
// or a document of tables needs them. Nothing here builds the spreadsheet
// engine's model: the readers walk the package parts and the BIFF8 records
// themselves, once, and keep only texts.
//
// Road of a read: kind by content (never by name) -> XLS: compound file,
// "/Workbook" stream, globals walk, sheet walk; XLSX: package, workbook and
// its relationships, shared strings, cell formats, one worksheet; ODS:
// content.xml walked once for the names, once for the chosen table ->
// rows pushed through one accumulator under its limits.
//
// Limits, all checked before the work they bound: 100,000 rows, 2,000,000
// cells and 64 MiB of cell text a table, 1,000 columns, 32,767 characters a
// cell, 4,096 sheets; 64 MiB a package part and 160 MiB read from one
// package (a ZIP bomb inflates no further); a 64 MiB workbook stream.
// Whatever lies beyond a limit is dropped without a message; a file that
// cannot be read at all gives one English text (lower case, no full stop),
// which callers pass on unchanged.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavix::formats {

struct SheetTable {
  std::vector<std::string> sheet_names;         // every listed sheet, in workbook order
  std::vector<std::vector<std::string>> rows;   // the chosen sheet; no row empty or ending in ""
};

// The sheet asked for: by name when there is one, else by zero-based index.
struct SheetSelector {
  std::optional<std::string> name;
  std::size_t index = 0;
};

enum class SpreadsheetKind : std::uint8_t { Xlsx = 0, Xls = 1, Ods = 2 };

std::expected<SheetTable, std::string> read_spreadsheet_as_table(std::string_view bytes, const SheetSelector& selector);
std::expected<std::vector<std::string>, std::string> spreadsheet_sheet_names(std::string_view bytes);
std::optional<SpreadsheetKind> spreadsheet_kind(std::string_view bytes);
// "xls", "ods", "xlsx", "xlsm", leading dots dropped and ASCII case ignored.
bool is_spreadsheet_extension(std::string_view extension);
// `count` header texts from the first cells of `row`: trimmed, "Column {}"
// for an empty one, made unique (ASCII case ignored) by " 2", " 3", ...
std::vector<std::string> make_column_headers(const std::vector<std::string>& row, std::size_t count);

}  // namespace tavix::formats
