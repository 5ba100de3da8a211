// The three readers behind the entry points, open to the tests: XLSX
// (workbook, relationships, shared strings, cell formats, one worksheet),
// ODS (content.xml, walked for the names or for one table) and XLS (the
// BIFF8 records of the "/Workbook" stream).
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "word/formats/sheet_table/detail/sheet_rows.h"
#include "word/formats/sheet_table/detail/spreadsheet_package.h"

namespace tavix::formats::sheets {

// --- XLSX

struct Relationship {
  std::string id;
  std::string type;
  std::string target;  // resolved to a part name
};

struct XlsxWorkbook {
  std::vector<std::pair<std::string, std::string>> sheets;  // (name, part)
  std::optional<std::string> shared_strings_part;
  std::optional<std::string> styles_part;
  bool date1904 = false;
};

struct XlsxCell {
  std::string type;
  CellText value;
  CellText inline_text;
  std::uint64_t column = UINT64_MAX;
  std::uint32_t style = 0;
};

std::optional<std::string> find_workbook_part(SpreadsheetPackage& package);
std::vector<Relationship> parse_relationships(std::string_view xml, std::string_view base);
// The entries whose id names a relationship of a type ending in
// "/worksheet", each with that relationship's target.
std::vector<std::pair<std::string, std::string>> worksheet_targets(
    const std::vector<std::pair<std::string, std::string>>& sheets, const std::vector<Relationship>& relationships);
std::expected<XlsxWorkbook, std::string> read_xlsx_table_workbook(SpreadsheetPackage& package);
std::expected<std::vector<TableRow>, std::string> read_xlsx_sheet_rows(SpreadsheetPackage& package,
                                                                       std::string_view sheet_part);
std::string xlsx_cell_text(const XlsxCell& cell, const std::vector<std::string>& shared_strings,
                           const std::vector<std::uint8_t>& date_kinds, bool date1904);
std::optional<std::uint64_t> column_index_from_letters(std::string_view reference);

// --- ODS

// Names only (no index), or the names and the rows of the table `index`.
std::expected<SheetTable, std::string> read_ods_content(std::string_view xml, std::optional<std::size_t> index);

// --- XLS

struct XlsSheetEntry {
  std::string name;
  std::uint32_t offset = 0;
};

struct XlsWorkbook {
  std::vector<XlsSheetEntry> worksheets;
  std::vector<std::string> shared_strings;
  std::vector<std::uint8_t> xf_date_kinds;  // kNoDateKind for none
  bool date1904 = false;
};

// A list of byte slices read as one run (the SST and its CONTINUE records).
struct BiffCursor {
  std::vector<std::span<const std::uint8_t>> slices;
  std::size_t slice = 0;
  std::size_t pos = 0;
};

bool is_xls_workbook(std::string_view bytes);
std::expected<std::string, std::string> read_workbook_stream(std::string_view bytes);
std::expected<XlsWorkbook, std::string> read_xls_globals(std::string_view stream);
std::optional<std::string> read_biff_string(BiffCursor& cursor, std::size_t count, bool two_byte);
std::optional<std::string> read_biff_record_string(std::span<const std::uint8_t> data, std::size_t position);
std::expected<SheetTable, std::string> read_xls_as_table(std::string_view bytes, const SheetSelector& selector);
// The same over the workbook stream itself (steps after the compound file).
std::expected<SheetTable, std::string> read_xls_stream_as_table(std::string_view stream, const SheetSelector& selector);
std::expected<std::vector<std::string>, std::string> xls_sheet_names(std::string_view bytes);

// --- entry

std::optional<SpreadsheetKind> package_spreadsheet_kind(SpreadsheetPackage& package);

}  // namespace tavix::formats::sheets
