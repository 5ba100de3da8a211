// Numeric lists of embedded charts: the cached number texts read as
// values, category numbers of charts without categories, axis ticks, the
// present values and missing points of series, wrapped axis labels, and the
// small series routines of the legend and the plot: default names and
// colours, values kept non-negative, the largest point count, series names
// and caches read from chart XML, and data values mapped into the plot.
// Each is a pure function, except that stacked plot points carry their
// running totals from one series to the next.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "word/doc/char_props.h"
#include "word/docx/xml_tree.h"

namespace tavix {

using OptionalValues = std::vector<std::optional<double>>;

// Empty texts are absent; any other text that is not a finite number fails
// the whole list.
std::optional<OptionalValues> parse_cached_values(std::span<const std::string> texts);
// Empty, unreadable and non-finite texts are absent.
OptionalValues parse_optional_values(std::span<const std::string> texts);
// 1, 2, ..., n.
OptionalValues category_numbers(std::size_t n);
// minimum + k step for k = 0..h, those above maximum + 1e-9 left out.
std::vector<double> axis_tick_values(double minimum, double step, double maximum, std::size_t h);
std::vector<double> present_series_values(std::span<const OptionalValues> series);
// The positions of the entries without text.
std::vector<std::size_t> missing_point_indices(std::span<const std::optional<std::string>> points);
std::vector<std::vector<std::string>> wrap_axis_labels(std::span<const std::string> labels, float width, float size);

// Absent and negative values become 0.
std::vector<double> non_negative_values(std::span<const std::optional<double>> values);
// The largest "val" of the first "c:ptCount" below each element, never
// below `start`; an unreadable count is 0.
std::uint64_t max_point_count(std::span<const XmlElement* const> elements, std::uint64_t start);
// (name from "c:tx"/"c:v", the literal point texts of "c:yVal" or "c:val"
// as numbers) of each series.
std::vector<std::pair<std::string, OptionalValues>> read_series_caches(std::span<const XmlElement* const> series,
                                                                      bool y_values);

// The plot area as the plot routines see it.
struct PlotFrame {
  std::int32_t x_kind = 0;  // 1: scatter X values on a value axis
  double x_min = 0, x_max = 1;
  float left = 0, top = 0, width = 0, height = 0;
  std::uint64_t category_count = 0;
  double value_min = 0, value_max = 1;
  bool horizontal = false;       // values run along the width
  bool spread_to_edges = false;  // first and last categories on the edges
};

struct PlotPoint {
  bool valid = false;
  float category = 0;  // or x
  float value = 0;
  friend bool operator==(const PlotPoint&, const PlotPoint&) = default;
};

std::vector<PlotPoint> scatter_plot_points(std::span<const std::optional<double>> x,
                                           std::span<const std::optional<double>> y, std::size_t from,
                                           std::size_t to, const PlotFrame& frame);
// `totals` holds one running total per category, shared by the series of a
// stacked chart in drawing order.
std::vector<PlotPoint> category_plot_points(std::span<const std::optional<double>> values, std::size_t from,
                                            std::size_t to, std::vector<double>& totals, bool stacked,
                                            const PlotFrame& frame);

}  // namespace tavix
