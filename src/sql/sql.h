// SQL over the document's own sheets, and the writing of any tabular
// result (a query over the sheets, a table from an external database) into
// a sheet.
//
// A query run: the SQL text is remembered in the query sheet's view ->
// every other sheet with a used area becomes a table of a private
// in-memory SQLite database (columns from the header row or the column
// letters; cells as NULL, INTEGER, REAL or TEXT, dates shown d/m/yyyy as
// ISO texts) -> the one statement is prepared (a second one is refused),
// must return columns and take no parameters -> at most 5,000 rows are read
// -> write_query_result empties the query sheet and writes header, values,
// formats, widths and the view size. A failure before the writing leaves
// the sheet as it was; the database is dropped on every path.
//
// The database is outside nobody's reach but the user's own SQL: it may not
// attach files, load extensions or change settings through pragmas, and
// the cells' values are bound, never written into SQL text.
//
// Main thread only: it reads and changes the document.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "sheet/core/value.h"
#include "src/doc/document.h"
#include "src/fonti/fonti.h"

struct sqlite3;

namespace tavix::sql {

// At most this many result rows are read; the rest is never stepped.
inline constexpr std::size_t kMaxQueryRows = 5000;
// A sheet whose used area holds more cells than this is not made a table:
// the query fails with a message naming the sheet, rather than filling the
// memory with a sparse area that spans the whole sheet.
inline constexpr uint64_t kMaxSheetTableCells = 2'000'000;

// One cell as SQL sees it: NULL, INTEGER, REAL or TEXT.
using SqlValue = std::variant<std::monostate, int64_t, double, std::string>;

struct SheetTable {
  std::string name;  // the sheet's name as the workbook stores it
  std::vector<std::string> columns;
  std::vector<std::vector<SqlValue>> rows;
};

struct QueryOutcome {
  std::size_t rows = 0;     // 0 to 5,000
  std::size_t columns = 0;  // at least 1
  bool truncated = false;   // more than 5,000 rows came
  bool operator==(const QueryOutcome&) const = default;
};

// --- the sheets as tables (sheet_tables.cpp)

// The values of row `row` from `first_col` to `last_col` of the sheet named
// `sheet` (ASCII case ignored); empty values for a missing sheet.
std::vector<Value> header_row_values(const doc::CompositeDocument& doc, std::string_view sheet, uint32_t row,
                                     uint32_t first_col, uint32_t last_col);
// The SQL value of one cell: booleans as 1 or 0, blank texts NULL, other
// texts unchanged, numbers whose grid text is a d/m/yyyy date as the ISO
// date text, other numbers REAL, empty cells, errors and arrays NULL (and
// everything of a missing sheet).
SqlValue sql_value_of_cell(const doc::CompositeDocument& doc, std::string_view sheet, uint32_t row, uint32_t col);
// Whether numbers of a style can show as a d/m/yyyy text at all, kept per
// style for one read of the sheets: a number in the General format is
// shown with digits, a point, a sign and an exponent only, never with a
// slash, so its grid text need not be made.
class SqlDateStyles {
 public:
  explicit SqlDateStyles(const Workbook& book) : book_(book) {}
  bool possible(StyleId id);

 private:
  static constexpr uint8_t kUnknown = 0, kNo = 1, kYes = 2;
  const Workbook& book_;
  std::vector<uint8_t> known_;
};
// The same conversion of a value the caller has already read from the
// cell at (`row`, `col`) of `sheet`; with `styles`, numbers of a style that
// cannot show a date skip making the grid text.
SqlValue sql_value_of_cell(const Workbook& book, const Sheet& sheet, const Value& value, uint32_t row, uint32_t col,
                           SqlDateStyles* styles = nullptr);
// A double-quoted SQL identifier, inner double quotes doubled.
std::string quote_column_name(std::string_view name);

// One table per sheet with a used area, in workbook order, leaving out the
// sheet named exactly `excluded`. Fails only on a sheet larger than
// kMaxSheetTableCells, with a message in the interface language.
std::expected<std::vector<SheetTable>, std::string> collect_sheet_tables(const doc::CompositeDocument& doc,
                                                                         std::string_view excluded, bool english);

// --- running queries (query_sheets.cpp)

// The SQL run over the tables of every sheet but `sheet`, with at most
// kMaxQueryRows result rows, as column names and ExtValue rows. Touches
// nothing of the document.
struct QueryRows {
  std::vector<std::string> columns;
  std::vector<std::vector<fonti::ExtValue>> rows;
  bool truncated = false;
};

// The private database holding the tables, for one run.
class SheetDatabase {
 public:
  SheetDatabase(SheetDatabase&&) noexcept;
  SheetDatabase& operator=(SheetDatabase&&) noexcept;
  ~SheetDatabase();

 private:
  friend std::expected<SheetDatabase, std::string> build_sheet_database(const std::vector<SheetTable>&);
  friend std::expected<QueryRows, std::string> run_query(SheetDatabase&, std::string_view, bool);
  explicit SheetDatabase(::sqlite3* db) : db_(db) {}
  ::sqlite3* db_ = nullptr;
};

// A new in-memory database with one table per sheet table, each filled in
// its own transaction.
std::expected<SheetDatabase, std::string> build_sheet_database(const std::vector<SheetTable>& tables);
// The one statement of `sql` run on it.
std::expected<QueryRows, std::string> run_query(SheetDatabase& db, std::string_view sql, bool english);

// Both in one.
std::expected<QueryRows, std::string> run_sheet_query(const std::vector<SheetTable>& tables, std::string_view sql,
                                                      bool english);

// Remembers `sql` as the query of the sheet's view, runs it and writes the
// result into the sheet.
std::expected<QueryOutcome, std::string> query_sheets(doc::CompositeDocument& doc, std::string_view sheet,
                                                      std::string_view sql, bool english);

// Every view with a query: (sheet name, SQL), pages in order (the active
// page's current blocks for its own), blocks and views in order.
std::vector<std::pair<std::string, std::string>> list_sheet_queries(const doc::CompositeDocument& doc);

// Runs every listed query in order; returns the failed ones with their
// error texts, in the same order.
std::vector<std::pair<std::string, std::string>> refresh_all_queries(doc::CompositeDocument& doc, bool english);

// --- results into sheets (query_result.cpp)

// Empties the sheet's used area, writes the header (as text) in row 1 and
// the values below, styles the header, gives each column its number format
// and width, sizes the sheet's view and recalculates. Reports nothing.
void write_query_result(doc::CompositeDocument& doc, std::string_view sheet, const std::vector<std::string>& columns,
                        const std::vector<std::vector<fonti::ExtValue>>& rows);

// The cell input a value is written with ("'" + text, decimal digits, a
// date's serial, "TRUE"), or none for a cell left empty.
std::optional<std::string> result_cell_input(const fonti::ExtValue& value);

// The first view named exactly `name`: the active page's blocks first, then
// the pages in order; null when no view shows it.
doc::SheetView* find_sheet_view(doc::CompositeDocument& doc, std::string_view name);

// --- data-source sheets (source_sheets.cpp)

// Every view with a source, with a copy of it: pages in order (the active
// page's current blocks for its own), blocks and views in order. A sheet
// shown by several such views is listed for each.
std::vector<std::pair<std::string, fonti::Source>> source_sheets(const doc::CompositeDocument& doc);
// The source of the first listed view named exactly `sheet`.
std::optional<fonti::Source> source_of_sheet(const doc::CompositeDocument& doc, std::string_view sheet);
// Records `source` on the first view named exactly `sheet` (find_sheet_view);
// no such view changes nothing.
void set_sheet_source(doc::CompositeDocument& doc, std::string_view sheet, fonti::Source source);
// A new workbook block at `at` titled "Dati da {kind}" ("Data from {kind}")
// with one new sheet Dati{n} (Data{n}, the first free n), 4 rows by 3
// columns, recording `source` and holding `table`. Returns the sheet's
// name, or the block insertion's error with the document unchanged.
std::expected<std::string, std::string> import_source_sheet(doc::CompositeDocument& doc, std::size_t at,
                                                            fonti::Source source, const fonti::ExtTable& table,
                                                            bool english);

}  // namespace tavix::sql
