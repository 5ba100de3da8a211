// The JSON form of pivot tables. No key is required: a missing member takes
// the value of a new pivot table (or field), in the object and the array
// form alike.
#pragma once

#include "sheet/model/json_records_sheet.h"
#include "sheet/model/tables.h"

namespace tavix {

template <>
struct JsonRecord<PivotField> : JsonFields<"PivotField"> {
  // A field read without `sort` is sorted ascending.
  static PivotField make() {
    PivotField f;
    // A missing `sort` keeps the value set here, so {"source_col": 2} reads as source column 2 in
    // ascending order.
    f.sort = PivotSort::Asc;
    return f;
  }
  static void fields(auto& v, auto& r) {
    v("source_col", r.source_col, P::Defaulted);
    v("sort", r.sort, P::Defaulted);
    v("date_group", r.date_group, P::Defaulted);
    v("collapsed_items", r.collapsed_items, P::Defaulted);
  }
};

template <>
struct JsonRecord<PivotValue> : JsonFields<"PivotValue"> {
  static void fields(auto& v, auto& r) {
    v("source_col", r.source_col, P::Defaulted);
    v("func", r.func, P::Defaulted);
    v("name", r.name, P::Defaulted);
    v("show_as", r.show_as, P::Defaulted);
    // Takes null as well as a missing key, unlike the members above, which may be missing but not
    // null.
    v("number_format", r.number_format, P::NullableDefaulted);
  }
};

template <>
struct JsonRecord<PivotFilter> : JsonFields<"PivotFilter"> {
  static void fields(auto& v, auto& r) {
    v("source_col", r.source_col, P::Defaulted);
    v("selected", r.selected, P::NullableDefaulted);
  }
};

template <>
struct JsonRecord<PivotCalcField> : JsonFields<"PivotCalcField"> {
  static void fields(auto& v, auto& r) {
    v("name", r.name, P::Defaulted);
    v("formula", r.formula, P::Defaulted);
  }
};

// {} reads as a new pivot table. Nested records fill their own gaps in the same way, so one {} in
// "calculated_fields" gives one calculated field with default name and formula.
template <>
struct JsonRecord<PivotTable> : JsonFields<"PivotTable"> {
  static void fields(auto& v, auto& r) {
    // Defaulted means the initial value in the type, which need not be zero or false. Changing an
    // initial value there also changes how stored tables without the key are read, and a new
    // member needs a defaulting policy too, or input without its key is no longer accepted.
    v("id", r.id, P::Defaulted);
    v("name", r.name, P::Defaulted);
    v("source", r.source, P::Defaulted);
    v("anchor", r.anchor, P::Defaulted);
    v("rows", r.rows, P::Defaulted);
    v("columns", r.columns, P::Defaulted);
    v("values", r.values, P::Defaulted);
    v("filters", r.filters, P::Defaulted);
    v("layout", r.layout, P::Defaulted);
    v("grand_totals_rows", r.grand_totals_rows, P::Defaulted);
    v("grand_totals_cols", r.grand_totals_cols, P::Defaulted);
    v("subtotals", r.subtotals, P::Defaulted);
    v("subtotals_top", r.subtotals_top, P::Defaulted);
    v("style", r.style, P::Defaulted);
    v("show_headers", r.show_headers, P::Defaulted);
    v("last_range", r.last_range, P::NullableDefaulted);
    v("calculated_fields", r.calculated_fields, P::Defaulted);
    v("values_on_rows", r.values_on_rows, P::Defaulted);
    v("values_position", r.values_position, P::NullableDefaulted);
  }
};

}  // namespace tavix
