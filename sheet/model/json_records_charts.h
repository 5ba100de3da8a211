// The JSON form of charts, their series and trendlines.
#pragma once

#include "sheet/model/json_records_sheet.h"
#include "sheet/model/objects.h"

namespace tavix {

// "Linear" ... "Power", or {"Polynomial": order (u8)}, {"MovingAverage":
// period (u32)}.
template <>
struct JsonCodec<TrendlineKind> {
  // On failure k keeps its former value, because the name, the payload and the end of the variant
  // are all read before it is assigned.
  static bool read(JsonReader& r, TrendlineKind& k);
  // The object form has to be used for a polynomial or a moving average, as read refuses their
  // bare names: "Linear" is complete, "Polynomial" alone is an error.
  static void write(JsonWriter& w, const TrendlineKind& k);
};

template <>
struct JsonRecord<Trendline> : JsonFields<"Trendline"> {
  static void fields(auto& v, auto& r) {
    // Goes through the codec above, so a cubic trendline holds "kind": {"Polynomial": 3}.
    v("kind", r.kind);
    v("name", r.name, P::Nullable);
    v("forward", r.forward);
    v("backward", r.backward);
    v("intercept", r.intercept, P::Nullable);
    v("display_equation", r.display_equation);
    v("display_r_squared", r.display_r_squared);
    v("color", r.color, P::Nullable);
    v("width", r.width, P::Nullable);
    v("dash", r.dash, P::Nullable);
  }
};

template <>
struct JsonRecord<Series> : JsonFields<"Series"> {
  static void fields(auto& v, auto& r) {
    v("name", r.name, P::Nullable);
    v("categories", r.categories, P::Nullable);
    // Unlike the categories and the bubble sizes around it, this member may not be null.
    v("values", r.values);
    v("bubble_sizes", r.bubble_sizes, P::Nullable);
    v("color", r.color, P::Nullable);
    v("secondary", r.secondary);
    v("kind", r.kind, P::Nullable);
    // This member and the next may be missing from the input, in which case they keep the value of
    // a new series.
    v("smooth", r.smooth, P::Defaulted);
    v("trendlines", r.trendlines, P::Defaulted);
  }
};

template <>
struct JsonRecord<Chart> : JsonFields<"Chart"> {
  // The members after `pivot` are kept from spreadsheet files and written
  // only when set; messages name the fourteen of the stored chart.
  static constexpr std::size_t named_members = 14;
  static void fields(auto& v, auto& r) {
    v("id", r.id);
    v("kind", r.kind);
    v("anchor", r.anchor);
    v("title", r.title, P::Nullable);
    v("series", r.series);
    v("legend", r.legend);
    v("data_labels", r.data_labels);
    v("gridlines", r.gridlines);
    v("style", r.style);
    v("x_title", r.x_title, P::Nullable);
    v("y_title", r.y_title, P::Nullable);
    v("source", r.source, P::Nullable);
    v("by_rows", r.by_rows);
    v("pivot", r.pivot, P::Nullable);
    // The fourteen members counted by named_members end with `pivot` above. A new member of the
    // stored chart belongs before this line and raises that count; one that is written only when
    // set belongs below.
    v("plot_fill", r.plot_fill, P::OmitAbsent);
    v("axis_text_size", r.axis_text_size, P::OmitAbsent);
    v("axis_text_color", r.axis_text_color, P::OmitAbsent);
    v("tick_marks", r.tick_marks, P::OmitAbsent);
    v("title_placeholder", r.title_placeholder, P::OmitAbsent);
  }
};

}  // namespace tavix
