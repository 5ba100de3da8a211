// The JSON form of tables, autofilters, filter criteria and slicers.
//
// A filter's criteria are a list of [column offset, criterion] pairs in
// column order; a criterion is a one-member object naming its variant:
// {"Values": {values, blanks}}, {"Custom": {a, b, and}}, {"Top10": {bottom,
// percent, count}}, {"AboveAverage": bool}, {"FillColor": colour},
// {"FontColor": colour}, {"Icon": {set, id}}.
#pragma once

#include <map>

#include "sheet/model/json_records_sheet.h"
#include "sheet/model/tables.h"

namespace tavix {

template <>
struct JsonRecord<filter::Values> : JsonFields<"variant FilterCriterion::Values"> {
  static void fields(auto& v, auto& r) {
    v("values", r.values);
    v("blanks", r.blanks);
  }
};

template <>
struct JsonRecord<filter::Custom> : JsonFields<"variant FilterCriterion::Custom"> {
  static void fields(auto& v, auto& r) {
    v("a", r.a);
    v("b", r.b, P::Nullable);
    v("and", r.and_);
  }
};

template <>
struct JsonRecord<filter::Top10> : JsonFields<"variant FilterCriterion::Top10"> {
  static void fields(auto& v, auto& r) {
    v("bottom", r.bottom);
    v("percent", r.percent);
    v("count", r.count);
  }
};

template <>
struct JsonRecord<filter::Icon> : JsonFields<"variant FilterCriterion::Icon"> {
  static void fields(auto& v, auto& r) {
    v("set", r.set);
    v("id", r.id, P::Nullable);
  }
};

template <>
struct JsonCodec<FilterCriterion> {
  static bool read(JsonReader& r, FilterCriterion& c);
  static void write(JsonWriter& w, const FilterCriterion& c);
};

// Criteria by column offset: a list of [offset, criterion] pairs; of two
// pairs for one column the later wins.
struct CriteriaCodec {
  static bool read(JsonReader& r, std::map<uint32_t, FilterCriterion>& m);
  static void write(JsonWriter& w, const std::map<uint32_t, FilterCriterion>& m);
};

template <>
struct JsonRecord<XmlColumnPr> : JsonFields<"XmlColumnPr"> {
  static void fields(auto& v, auto& r) {
    v("map_id", r.map_id);
    v("xpath", r.xpath);
    v("data_type", r.data_type);
    v("denormalized", r.denormalized);
  }
};

template <>
struct JsonRecord<TableColumn> : JsonFields<"TableColumn"> {
  static void fields(auto& v, auto& r) {
    v("name", r.name);
    v("totals", r.totals);
    v("totals_label", r.totals_label, P::Nullable);
    v("formula", r.formula, P::Nullable);
    v("unique_name", r.unique_name, P::NullableDefaulted);
    v("xml", r.xml, P::NullableDefaulted);
  }
};

template <>
struct JsonRecord<Table> : JsonFields<"Table"> {
  static void fields(auto& v, auto& r) {
    v("id", r.id);
    v("name", r.name);
    v("range", r.range);
    v("header_row", r.header_row);
    v("totals_row", r.totals_row);
    v("columns", r.columns);
    v("style", r.style);
    v("banded_rows", r.banded_rows);
    v("banded_cols", r.banded_cols);
    v("first_col", r.first_col);
    v("last_col", r.last_col);
    v("filter_button", r.filter_button);
    v("filter", r.filter, P::Defaulted, CriteriaCodec{});
    v("table_type", r.table_type, P::NullableDefaulted);
    v("connection_id", r.connection_id, P::NullableDefaulted);
  }
};

template <>
struct JsonRecord<AutoFilter> : JsonFields<"AutoFilter"> {
  static void fields(auto& v, auto& r) {
    v("range", r.range);
    v("criteria", r.criteria, P::Required, CriteriaCodec{});
  }
};

template <>
struct JsonRecord<Slicer> : JsonFields<"Slicer"> {
  static void fields(auto& v, auto& r) {
    v("id", r.id);
    v("table", r.table);
    v("column", r.column);
    v("caption", r.caption);
    v("anchor", r.anchor);
    v("selected", r.selected, P::Nullable);
    v("columns", r.columns);
  }
};

}  // namespace tavix
