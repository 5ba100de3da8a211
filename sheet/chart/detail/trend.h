// Trendlines: resolving the model records, least-squares fits of the five
// regression kinds, the moving average, curve sampling and the texts
// (equation, R², default legend label).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "sheet/chart/data.h"

namespace tavix::chart {

struct TrendFit {
  std::optional<double> r_squared;
  std::vector<double> coefficients;         // plain x', constant first
  std::vector<double> scaled_coefficients;  // in t = (x' - center) / scale
  TrendlineKind kind;
  double center = 0, scale = 1;
};

struct XY {
  double x = 0, y = 0;
};

std::vector<ChartTrendline> resolve_trendlines(const std::vector<Trendline>& trendlines, const Theme& theme,
                                               Rgba series_color);
std::optional<TrendFit> fit_trendline(const ChartTrendline& trendline, const std::vector<XY>& points);
std::optional<double> evaluate_fit(const TrendFit& fit, double x);
std::vector<XY> moving_average(const std::vector<XY>& points, uint32_t period);
// Forecast distances count only when finite and positive, capped at 1e9.
double forecast_distance(double d);

std::string format_coefficient(double value);
std::string join_terms(const std::vector<std::pair<double, std::string>>& terms);
std::string trendline_equation(const TrendFit& fit);
std::string r_squared_text(std::optional<double> r_squared);
std::string trendline_label(const TrendlineKind& kind, std::string_view series_name);

}  // namespace tavix::chart
