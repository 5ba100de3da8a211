/*
 * Prepares the value lists of a chart and turns data values into positions inside a `PlotFrame`.
 * Values are first gathered or cleaned, with gaps either dropped or set to 0. The point routines
 * then scale each value to a share of the axis range, clamp it to the plot and place it, leaving
 * an invalid point for each gap so that indexes still match the data. Stacking has state outside
 * the call: the caller passes the same `totals` for one series after another, in drawing order.
 */
#include "common/chart/detail/value_lists.h"

#include <algorithm>
#include <cmath>

#include "common/chart/detail/estimated_text.h"

namespace tavix {

namespace {

float clamp01(double t) { return float(std::clamp(t, 0.0, 1.0)); }

}  // namespace

std::vector<double> present_series_values(std::span<const OptionalValues> series) {
  std::vector<double> out;
  for (const OptionalValues& s : series)
    for (const auto& v : s)
      if (v) out.push_back(*v);
  return out;
}

std::vector<std::vector<std::string>> wrap_axis_labels(std::span<const std::string> labels, float width, float size) {
  std::vector<std::vector<std::string>> out;
  out.reserve(labels.size());
  for (const std::string& l : labels) out.push_back(wrap_label_lines(l, width, size));
  return out;
}

std::vector<double> non_negative_values(std::span<const std::optional<double>> values) {
  std::vector<double> out;
  out.reserve(values.size());
  for (const auto& v : values) out.push_back(v && *v > 0 ? *v : 0.0);
  return out;
}

std::vector<PlotPoint> scatter_plot_points(std::span<const std::optional<double>> x,
                                           std::span<const std::optional<double>> y, std::size_t from,
                                           std::size_t to, const PlotFrame& f) {
  std::vector<PlotPoint> out;
  for (std::size_t i = from; i < to; ++i) {
    const bool valid = i < x.size() && i < y.size() && x[i] && y[i];
    if (!valid) {
      // The placeholder keeps result k at index from + k and lets the caller break the line there.
      out.push_back({});
      continue;
    }
    PlotPoint p{true, f.left, 0};
    // For another `x_kind` the point stays on the left edge. The ends of a range must differ,
    // since the position is divided by the span.
    if (f.x_kind == 1) p.category = f.left + clamp01((*x[i] - f.x_min) / (f.x_max - f.x_min)) * f.width;
    const float ty = clamp01((*y[i] - f.value_min) / (f.value_max - f.value_min));
    p.value = f.horizontal ? f.left + ty * f.width : f.top + f.height - ty * f.height;
    out.push_back(p);
  }
  return out;
}

std::vector<PlotPoint> category_plot_points(std::span<const std::optional<double>> values, std::size_t from,
                                            std::size_t to, std::vector<double>& totals, bool stacked,
                                            const PlotFrame& f) {
  std::vector<PlotPoint> out;
  const std::uint64_t n = f.category_count;
  for (std::size_t i = from; i < to; ++i) {
    if (i >= values.size() || !values[i]) {
      out.push_back({});
      continue;
    }
    double v = *values[i];
    // The unclamped sum is stored, so a series above an overflowing one still starts from the true
    // total. A gap leaves its total as it was.
    if (stacked && i < totals.size()) {
      v += totals[i];
      totals[i] = v;
    }
    float c = 0;
    // To the edges, n points span n - 1 gaps: five over 100 stand at 0, 25, 50, 75 and 100, and a
    // single one goes to the middle. Otherwise each point is centred in its own slot, at 10, 30,
    // 50, 70 and 90.
    if (f.spread_to_edges)
      c = n >= 2 ? f.width * float(i) / float(n - 1) : 0.5f * f.width;
    else
      c = (float(i) + 0.5f) * (f.horizontal ? f.height : f.width) / float(std::max<std::uint64_t>(n, 1));
    const float t = clamp01((v - f.value_min) / (f.value_max - f.value_min));
    // y grows downwards, so an upright value is measured up from the bottom edge.
    out.push_back({true, f.left + c, f.horizontal ? f.left + t * f.width : f.top + f.height - t * f.height});
  }
  return out;
}

}  // namespace tavix
