// Pivot table computation: reading a pivot table's source, turning source
// values into items, calculated fields, and computing the report grid of a
// `PivotTable` record (sheet/model/tables.h).
//
// `compute_pivot_report` is a pure function of the workbook: it reads the
// source and the record, aggregates in one pass over the source records and
// lays the result out as a grid relative to the record's anchor. Writing the
// grid into cells is the refresh's work (cmd/pivot_commands.h).
//
// Names (fields, calculated fields, captions) are compared ASCII
// case-insensitively: equal byte lengths, A-Z folded, every other byte
// exact. Texts the report generates ("Row Labels", "Grand Total",
// "(blank)", month abbreviations) are fixed English texts.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sheet/core/ref.h"
#include "sheet/core/value.h"
#include "sheet/formula/tree.h"
#include "sheet/model/style.h"
#include "sheet/model/tables.h"
#include "sheet/model/workbook.h"

namespace tavix {

// --- limits and messages

inline constexpr std::size_t kPivotMaxAxisFields = 32;
inline constexpr std::size_t kPivotMaxValueFields = 256;
inline constexpr std::size_t kPivotMaxCalcFields = 256;
inline constexpr std::size_t kPivotMaxKeys = 5'000'000;
inline constexpr std::size_t kPivotMaxDataColumns = 16'384;
inline constexpr uint64_t kPivotMaxSourceCells = 10'000'000;
inline constexpr std::size_t kPivotMaxGridCells = 2'000'000;

inline constexpr std::string_view kPivotBadReference = "The reference isn't valid.";
inline constexpr std::string_view kPivotNoHeaderRow = "The table needs a header row to be used as a PivotTable source.";
inline constexpr std::string_view kPivotSourceTooLarge = "The source range is too large for a PivotTable.";
inline constexpr std::string_view kPivotBadFieldName =
    "The PivotTable field name is not valid. To create a PivotTable, you must use data that is organized as a list "
    "with labeled columns.";
inline constexpr std::string_view kPivotWontFit = "The PivotTable report will not fit on the sheet.";
inline constexpr std::string_view kPivotTooLarge = "The PivotTable report is too large.";

// "A PivotTable can have at most 32 row and column fields." and the value
// field form with 256.
std::string pivot_axis_limit_message();
std::string pivot_value_limit_message();

// ASCII case-insensitive equality of names.
bool pivot_name_equal(std::string_view a, std::string_view b) noexcept;
// Unicode white space trimmed from both ends.
std::string_view pivot_trim(std::string_view s) noexcept;

// --- source

// A pivot source as read for one computation. The values are kept column by
// column: `columns[c][r]` is the value of record r in column c.
struct PivotSourceData {
  std::vector<std::string> fields;   // unique under ASCII case-insensitive comparison
  std::vector<std::string> formats;  // number format of each column's first data cell
  std::vector<bool> numeric;         // holds values, all numbers
  std::vector<bool> dates;           // numeric, and the format shows a date or time
  std::vector<std::vector<Value>> columns;
  std::size_t records = 0;
  std::size_t sheet = 0;
  RangeRef range;  // header row included

  // The first field whose name matches, by position.
  std::optional<std::size_t> find_field(std::string_view name) const noexcept;
  const std::string& format_of(std::size_t column) const noexcept;
};

// The sheet and range a source text names (a table, a range with or without
// a sheet, or a defined name followed at most four deep), or the message.
std::expected<std::pair<std::size_t, RangeRef>, std::string> resolve_pivot_source_ref(const Workbook& workbook,
                                                                                     std::string_view text,
                                                                                     std::size_t sheet,
                                                                                     unsigned depth = 0);
// The source read: field names, formats, kinds and records.
std::expected<PivotSourceData, std::string> load_pivot_source(const Workbook& workbook, std::string_view text,
                                                              std::size_t sheet);
// The same, keeping only the records of the columns `pivot` reads (its
// fields, values and filters; every column when it has calculated fields):
// the other columns' lists stay empty, their names and kinds are kept.
std::expected<PivotSourceData, std::string> load_pivot_source_for(const Workbook& workbook, const PivotTable& pivot,
                                                                  std::size_t sheet);
// The reading behind both: `reader` null keeps every column.
std::expected<PivotSourceData, std::string> load_pivot_source_columns(const Workbook& workbook, std::string_view text,
                                                                      std::size_t sheet, const PivotTable* reader);

// --- items

struct PivotItem {
  std::string key;
  std::string label;
  std::string sort_label;
  Value value;
  double sort_number = 0;
  uint64_t first_seen = 0;
  bool is_number = false;
  uint8_t kind_rank = 0;  // 0 number or date group, 1 text, 2 boolean, 3 error, 4 blank
};

// The item a source value makes; `number_format` is used for ungrouped
// numbers only.
PivotItem make_pivot_item(bool date_1904, const Value& value, PivotDateGroup group, std::string_view number_format,
                          uint64_t first_seen);
// The identity of the item the value makes, written into `out`, without
// rendering a label.
void pivot_item_key(bool date_1904, const Value& value, PivotDateGroup group, std::string& out);
// Item order under a sort setting.
std::weak_ordering compare_pivot_items(const PivotItem& a, const PivotItem& b, PivotSort sort) noexcept;

// --- calculated fields

struct CompiledCalcField {
  std::vector<std::string> variables;  // fields referred to, as the fields spell them
  FormulaExpr expr;                    // the i-th variable is the name __pcf<i>
};

struct CalcFieldSet {
  std::vector<std::string> names;
  std::vector<std::expected<CompiledCalcField, std::string>> compiled;
};

using PivotNameResolver = std::function<std::optional<std::string>(std::string_view)>;

std::expected<CompiledCalcField, std::string> compile_calc_field(std::string_view formula,
                                                                 const PivotNameResolver& resolve);
// The first 256 calculated fields compiled against the source field names.
CalcFieldSet compile_calc_fields(std::span<const PivotCalcField> fields, std::span<const std::string> source_fields);
std::optional<std::size_t> find_calc_field(const CalcFieldSet& set, std::string_view name);
bool calc_field_is_circular(const CalcFieldSet& set, std::size_t index);
std::vector<std::string> calc_field_source_fields(const CalcFieldSet& set, std::size_t index);
// The value of calculated field `index` for one report cell; `source` answers
// a source field name with that field's sum over the cell.
Value evaluate_calc_field(const Workbook& workbook, const CalcFieldSet& set, std::size_t index,
                          const std::function<Value(std::string_view)>& source);

// --- style scheme

struct PivotStyleScheme {
  Color header_fill;
  std::optional<Color> header_font;
  Color rule;
  Color filter_fill;
};
PivotStyleScheme pivot_style_scheme(std::string_view style) noexcept;

// --- the report

enum class PivotCellRole : uint8_t {
  Blank = 0, Caption = 1, RowItem = 2, ColumnItem = 3, Value = 4, Subtotal = 5, GrandTotal = 6, Filter = 7,
  Placeholder = 8
};
enum class PivotRowKind : uint8_t {
  Item = 0, Heading = 1, Filter = 2, BlankAfterFilters = 3, ColumnHeader = 4, Subtotal = 6, GrandTotal = 7,
  Placeholder = 8
};

struct PivotReportCell {
  std::optional<std::string> number_format;
  Value value;
  PivotCellRole role = PivotCellRole::Blank;
  uint8_t indent = 0;
};

struct PivotColumnSeries {
  uint32_t column = 0;
  std::string name;
};

struct PivotReport {
  std::vector<std::vector<PivotReportCell>> cells;
  std::vector<PivotRowKind> row_kinds;
  std::vector<uint32_t> leaf_rows;
  std::vector<PivotColumnSeries> column_series;
  std::optional<uint32_t> label_column;
  uint32_t filter_rows = 0;
  uint32_t width = 0;
};

// The report of the pivot table whose source is resolved against sheet
// `sheet`, or the message that refuses it. Nothing is changed.
std::expected<PivotReport, std::string> compute_pivot_report(const Workbook& workbook, const PivotTable& pivot,
                                                             std::size_t sheet);
// The same over a source already read (the refresh and the benchmarks read
// it once for several computations).
std::expected<PivotReport, std::string> compute_pivot_report_from(const Workbook& workbook, const PivotTable& pivot,
                                                                  const PivotSourceData& source);

// The label of the item a value would make (filters, field lists).
std::string pivot_item_label(bool date_1904, const Value& value, PivotDateGroup group, std::string_view number_format);

}  // namespace tavix
