// Numeric lists of the document chart layout: the present values of series,
// wrapped axis labels, values kept non-negative, and data values mapped
// into the plot. Each is a pure function, except that stacked plot points
// carry their running totals from one series to the next.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/chart/document_chart.h"

namespace tavix {

std::vector<double> present_series_values(std::span<const OptionalValues> series);
std::vector<std::vector<std::string>> wrap_axis_labels(std::span<const std::string> labels, float width, float size);

// Absent and negative values become 0.
std::vector<double> non_negative_values(std::span<const std::optional<double>> values);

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
