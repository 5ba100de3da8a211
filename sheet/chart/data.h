// A chart resolved against its workbook: the category labels, one record per
// series with its numbers, name, colour, number format and trendlines, and
// the per-point palette. Built afresh for every drawing right before the
// layout (layout.h), which reads nothing else; the workbook is only read.
//
// Reading is bounded however large the referenced ranges are: 255 series,
// 100,000 values per data text (unions included), 16 trendlines per series,
// 8 texts joined into a name, 36 palette colours. Nothing fails: unreadable
// texts give absent numbers, error labels or the defaults ("Series1",
// "General", the theme's accent colours, categories 1..N).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/chart/primitives.h"
#include "sheet/core/ref.h"
#include "sheet/core/value.h"
#include "sheet/model/objects.h"
#include "sheet/model/workbook.h"

namespace tavix::chart {

inline constexpr uint32_t kMaxSeries = 255;
inline constexpr uint32_t kMaxValues = 100'000;
inline constexpr uint32_t kMaxTrendlines = 16;
inline constexpr uint32_t kPaletteLength = 36;

// A model trendline with its colour resolved (always opaque).
struct ChartTrendline : Trendline {
  Rgba rgba;
};

using OptNumbers = std::vector<std::optional<double>>;

struct SeriesData {
  std::string name;  // never empty
  OptNumbers values;  // present only for finite numbers
  std::vector<ChartTrendline> trendlines;
  std::string num_fmt = "General";
  std::optional<OptNumbers> x_values;  // scatter and bubble series only
  std::optional<OptNumbers> bubble_sizes;
  Rgba color;
  bool secondary = false;
  bool smooth = false;
  ChartType kind = ChartType::ColumnClustered;  // the series' effective kind
};

struct ChartData {
  std::vector<std::string> categories;
  std::vector<SeriesData> series;
  std::vector<Rgba> palette;
  // The chart's own plot-area fill and axis label colour, when it sets them.
  std::optional<Rgba> plot_fill;
  std::optional<Rgba> axis_text_color;
  // The chart writes its numbers as the Italian interface shows the cells:
  // the decimal comma, the point for thousands, short dates day first. The
  // engine's own form (the decimal point, month first) otherwise.
  bool italian = false;
};

// `sheet` is the index of the sheet holding the chart: texts without a sheet
// name refer to it and formulas are evaluated as if in its cell A1. A series
// without a name is called `unnamed` followed by its number ("Series1"; the
// window passes its interface language's word). `italian` fills the field of
// that name, and the category labels and names read from numbers follow it.
ChartData build_chart_data(const Workbook& workbook, std::size_t sheet, const Chart& chart,
                           std::string_view unnamed = "Series", bool italian = false);

// The values of a data text (reference, formula, constant or a parenthesised
// union of such, split up to depth 3), at most 100,000.
std::vector<Value> read_series_values(const Workbook& workbook, std::size_t sheet, std::string_view text,
                                      int depth = 0);
OptNumbers read_series_numbers(const Workbook& workbook, std::size_t sheet, std::string_view text);

struct SeriesRef {
  std::size_t sheet = 0;
  RangeRef range;
};
std::optional<SeriesRef> parse_series_ref(const Workbook& workbook, std::size_t sheet, std::string_view text);

// The text a cell value shows in a chart label.
std::string chart_value_text(const Value& value);

// The default colour of series (or point) i: accent (i mod 6) of the theme
// with the tint 0, 0.4, -0.25, 0.6, -0.5, 0.2 picked by (i div 6) mod 6.
Rgba accent_color(const Theme& theme, std::size_t i);

}  // namespace tavix::chart
