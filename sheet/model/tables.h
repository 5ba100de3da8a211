// Structured objects of a sheet: tables with their columns and filters, the
// sheet's own AutoFilter, slicers and pivot-table definitions.
//
// Plain records; field names are the stored keys of the workbook's JSON
// form, every enumeration has its stored name table, and "optional" fields
// are std::optional (written as null). Maps keyed by column index are
// ordered so that the stored form is stable.
//
// FilterCriterion is a tagged choice: the alternatives of the std::variant
// are in the order of FilterCriterionKind.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "sheet/core/ref.h"
#include "common/json/enum_names.h"
#include "sheet/model/objects.h"
#include "sheet/model/style.h"

namespace tavix {

// ---------------------------------------------------------------------------
// Filters

namespace filter {

struct Values {
  std::vector<std::string> values;  // the values to show
  bool blanks = false;              // blank cells are shown too
  friend bool operator==(const Values&, const Values&) = default;
};

// One comparison: operator text and operand text.
using Comparison = std::pair<std::string, std::string>;

struct Custom {
  Comparison a;
  std::optional<Comparison> b;
  bool and_ = false;  // stored key "and": true requires both comparisons
  friend bool operator==(const Custom&, const Custom&) = default;
};

struct Top10 {
  bool bottom = false;
  bool percent = false;
  uint32_t count = 0;
  friend bool operator==(const Top10&, const Top10&) = default;
};

struct AboveAverage {
  bool above = true;  // false keeps the values below the average
  friend bool operator==(const AboveAverage&, const AboveAverage&) = default;
};

struct FillColor {
  Color color;
  friend bool operator==(const FillColor&, const FillColor&) = default;
};

struct FontColor {
  Color color;
  friend bool operator==(const FontColor&, const FontColor&) = default;
};

struct Icon {
  std::string set;             // icon set name
  std::optional<uint32_t> id;  // icon index
  friend bool operator==(const Icon&, const Icon&) = default;
};

}  // namespace filter

enum class FilterCriterionKind : uint8_t { Values, Custom, Top10, AboveAverage, FillColor, FontColor, Icon };
template <> struct EnumNames<FilterCriterionKind> {
  static constexpr std::array<std::string_view, 7> names{"Values", "Custom", "Top10", "AboveAverage",
                                                         "FillColor", "FontColor", "Icon"};
};

using FilterCriterion = std::variant<filter::Values, filter::Custom, filter::Top10, filter::AboveAverage,
                                     filter::FillColor, filter::FontColor, filter::Icon>;
static_assert(std::variant_size_v<FilterCriterion> == enum_count<FilterCriterionKind>());

inline FilterCriterionKind criterion_kind(const FilterCriterion& c) noexcept {
  return static_cast<FilterCriterionKind>(c.index());
}

// The sheet's filter range outside tables; `criteria` keyed by the column's
// index within `range`.
struct AutoFilter {
  RangeRef range;  // header row included
  std::map<uint32_t, FilterCriterion> criteria;
  friend bool operator==(const AutoFilter&, const AutoFilter&) = default;
};

// ---------------------------------------------------------------------------
// Tables

enum class TotalsFunction : uint8_t { None, Average, Count, CountNums, Max, Min, Sum, StdDev, Var, Custom };
template <> struct EnumNames<TotalsFunction> {
  static constexpr std::array<std::string_view, 10> names{"None", "Average", "Count", "CountNums", "Max",
                                                          "Min", "Sum", "StdDev", "Var", "Custom"};
};

struct XmlColumnPr {
  uint32_t map_id = 0;
  std::string xpath;
  std::string data_type;  // XML schema type name
  bool denormalized = false;
  friend bool operator==(const XmlColumnPr&, const XmlColumnPr&) = default;
};

struct TableColumn {
  std::string name;  // header text
  TotalsFunction totals = TotalsFunction::None;
  std::optional<std::string> totals_label;
  std::optional<std::string> formula;  // calculated column, or the custom totals formula
  std::optional<std::string> unique_name;
  std::optional<XmlColumnPr> xml;
  friend bool operator==(const TableColumn&, const TableColumn&) = default;
};

struct Table {
  uint32_t id = 0;
  std::string name;
  RangeRef range;  // header row, data rows and totals row
  bool header_row = false;
  bool totals_row = false;
  std::vector<TableColumn> columns;
  std::string style;  // table style name
  bool banded_rows = false;
  bool banded_cols = false;
  bool first_col = false;
  bool last_col = false;
  bool filter_button = false;
  std::map<uint32_t, FilterCriterion> filter;  // keyed by column index within the table
  std::optional<std::string> table_type;
  std::optional<uint32_t> connection_id;

  // The data body: `range` without its header and totals rows; none when
  // no row is left.
  std::optional<RangeRef> data_range() const noexcept;

  // Index of the first column named `name`, ASCII letters compared without
  // regard to case, every other byte exactly.
  std::optional<std::size_t> column_index(std::string_view name) const noexcept;

  friend bool operator==(const Table&, const Table&) = default;
};

// ---------------------------------------------------------------------------
// Slicers

struct Slicer {
  uint32_t id = 0;
  std::string table;   // name of the table it filters
  std::string column;  // name of the table column
  std::string caption;
  Anchor anchor;
  std::optional<std::vector<std::string>> selected;  // none: no selection stored
  uint32_t columns = 0;  // button columns
  friend bool operator==(const Slicer&, const Slicer&) = default;
};

// ---------------------------------------------------------------------------
// Pivot tables

enum class PivotLayout : uint8_t { Compact, Outline, Tabular };
template <> struct EnumNames<PivotLayout> {
  static constexpr std::array<std::string_view, 3> names{"Compact", "Outline", "Tabular"};
};

enum class PivotSort : uint8_t { Asc, Desc, None };
template <> struct EnumNames<PivotSort> {
  static constexpr std::array<std::string_view, 3> names{"Asc", "Desc", "None"};
};

enum class PivotDateGroup : uint8_t { None, Years, Quarters, Months, Days };
template <> struct EnumNames<PivotDateGroup> {
  static constexpr std::array<std::string_view, 5> names{"None", "Years", "Quarters", "Months", "Days"};
};

enum class PivotFunction : uint8_t { Sum, Count, Average, Max, Min, Product, CountNumbers, StdDev, StdDevP, Var, VarP };
template <> struct EnumNames<PivotFunction> {
  static constexpr std::array<std::string_view, 11> names{"Sum", "Count", "Average", "Max", "Min", "Product",
                                                          "CountNumbers", "StdDev", "StdDevP", "Var", "VarP"};
};

enum class PivotShowAs : uint8_t {
  Normal, PercentOfGrandTotal, PercentOfColumnTotal, PercentOfRowTotal, RunningTotal, Rank
};
template <> struct EnumNames<PivotShowAs> {
  static constexpr std::array<std::string_view, 6> names{"Normal", "PercentOfGrandTotal", "PercentOfColumnTotal",
                                                         "PercentOfRowTotal", "RunningTotal", "Rank"};
};

struct PivotField {
  std::string source_col;  // the source column's header
  PivotSort sort = PivotSort::None;
  PivotDateGroup date_group = PivotDateGroup::None;
  std::vector<std::string> collapsed_items;  // items whose detail is hidden
  friend bool operator==(const PivotField&, const PivotField&) = default;
};

struct PivotValue {
  std::string source_col;
  PivotFunction func = PivotFunction::Sum;
  std::string name;  // caption of the value field
  PivotShowAs show_as = PivotShowAs::Normal;
  std::optional<std::string> number_format;
  friend bool operator==(const PivotValue&, const PivotValue&) = default;
};

struct PivotFilter {
  std::string source_col;
  std::optional<std::vector<std::string>> selected;
  friend bool operator==(const PivotFilter&, const PivotFilter&) = default;
};

struct PivotCalcField {
  std::string name;
  std::string formula;  // over source column names
  friend bool operator==(const PivotCalcField&, const PivotCalcField&) = default;
};

// A default-constructed PivotTable is the new record: named "PivotTable1"
// whatever other pivot tables exist (choosing a free name is the caller's
// task), compact layout, every total and header shown.
struct PivotTable {
  uint32_t id = 0;
  std::string name = "PivotTable1";
  std::string source;  // the source data as reference text
  CellRef anchor;      // top-left cell of the report
  std::vector<PivotField> rows;
  std::vector<PivotField> columns;
  std::vector<PivotValue> values;
  std::vector<PivotFilter> filters;
  PivotLayout layout = PivotLayout::Compact;
  bool grand_totals_rows = true;
  bool grand_totals_cols = true;
  bool subtotals = true;
  bool subtotals_top = true;
  std::string style = "PivotStyleLight16";
  bool show_headers = true;
  std::optional<RangeRef> last_range;  // what the report occupied when last written
  std::vector<PivotCalcField> calculated_fields;
  bool values_on_rows = false;
  std::optional<uint32_t> values_position;  // of the values pseudo-field among row or column fields
  friend bool operator==(const PivotTable&, const PivotTable&) = default;
};

}  // namespace tavix
