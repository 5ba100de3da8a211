// Axis scales of both chart layouts, their ticks and the place of a value
// along an axis. A scale always has min < max and a positive step; the
// fallback is 0 to 1 by 0.2.
#pragma once

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace tavix::chart {

struct AxisScale {
  double min = 0, max = 1, step = 0.2;
  friend bool operator==(const AxisScale&, const AxisScale&) = default;
};

// The sheet charts' scale: at most eight major intervals around the data
// extremes a and b (either order); `zero` forces 0 into the range.
AxisScale axis_scale(bool zero, double a, double b);

// The document charts' scale: about 7.5 intervals of 1, 2, 2.5 or 5 times
// a power of ten around data_min..data_max; a fixed end is kept unsnapped.
AxisScale nice_axis_scale(double data_min, double data_max, bool include_zero, std::optional<double> fixed_min,
                          std::optional<double> fixed_max);

struct Extent {
  double lo = 0, hi = 0;
};
// Widens the extent by the item's values (the second alone with
// `second_only`); a NaN never replaces a number already held.
std::optional<Extent> fold_value_extent(bool second_only, std::optional<Extent> extent,
                                        std::optional<std::pair<double, double>> item);

// 2..51 tick values on whole multiples of the step, or {min} alone.
std::vector<double> scale_ticks(double min, double max, double step);
// round((k * step + min) / step) * step for k in a..=b, tiny residues as 0.
std::vector<double> tick_values(double min, double step, long a, long b);
// minimum + k step for k = 0..h, those above maximum + 1e-9 left out.
std::vector<double> axis_tick_values(double minimum, double step, double maximum, std::size_t h);

// The fraction of v along min..max, clamped to -0.5..1.5; 0 for a value
// that is not finite or an unusable span.
double value_fraction(double v, double min, double max);

}  // namespace tavix::chart
