// Axis scales, their ticks and the place of a value along an axis.
#include "common/chart/scale.h"

#include <algorithm>
#include <cmath>

namespace tavix::chart {

namespace {

// The bound of 1e300 leaves room for the later differences and the factor of five without
// overflow.
double clean(double v) { return std::isfinite(v) ? std::clamp(v, -1e300, 1e300) : 0.0; }

}  // namespace

// Gives 0 at min and 1 at max, limited to half an axis length beyond either end: on 0..10, both 15
// and 30 give 1.5. An empty or non-finite range gives 0.
double value_fraction(double v, double min, double max) {
  const double span = max - min;
  if (!std::isfinite(v) || !std::isfinite(span) || !(span > 0)) return 0;
  return std::min(std::max((v - min) / span, -0.5), 1.5);
}

// Finds round bounds and a step of 1, 2 or 5 times a power of ten. For 0 and 97 the padded top is
// 101.85; a step of 10 would need 11 intervals, 20 needs 6, so the axis is 0..120.
AxisScale axis_scale(bool zero, double a, double b) {
  a = clean(a);
  b = clean(b);
  double lo = std::min(a, b), hi = std::max(a, b);
  if (zero) {
    lo = std::min(lo, 0.0);
    hi = std::max(hi, 0.0);
  } else {
    // Positive data well away from zero keeps its own floor; data that
    // reaches below five sixths of its maximum starts at zero (and the
    // negative mirror image ends at zero).
    if (lo > 0 && (lo == hi || lo < 5 * hi / 6)) lo = 0;
    if (hi < 0 && (hi == lo || hi > 5 * lo / 6)) hi = 0;
  }
  const AxisScale fallback{};
  // After the adjustments above the two are equal only when both are zero.
  if (lo == hi) return fallback;
  const double m = 0.05 * (hi - lo);
  // Padding goes only to an end beyond zero, so an axis that starts at zero still does.
  const double top = hi > 0 ? hi + m : hi;
  const double bottom = lo < 0 ? lo - m : lo;
  const double span = top - bottom;
  if (!std::isfinite(span) || !(span > 0)) return fallback;
  // The search starts a decade below an eighth of the span and goes upwards, so the first step
  // that passes is the smallest one tried.
  const double p = std::floor(std::log10(0.125 * span));
  double step = span;
  bool found = false;
  for (int e = -1; e <= 2 && !found; ++e) {
    const double base = std::pow(10.0, p + e);
    for (double mult : {1.0, 2.0, 5.0}) {
      const double s = mult == 1.0 ? base : base * mult;
      if (!std::isfinite(s) || !(s > 0)) continue;
      // The small tolerance keeps rounding noise at a whole multiple from adding an interval.
      if (std::ceil(top / s - 1e-9) - std::floor(bottom / s + 1e-9) <= 8) {
        step = s;
        found = true;
        break;
      }
    }
  }
  double mn = std::floor(bottom / step + 1e-9) * step;
  double mx = std::ceil(top / step - 1e-9) * step;
  if (std::abs(mn) < 1e-9 * step) mn = 0;
  if (std::abs(mx) < 1e-9 * step) mx = 0;
  if (std::isfinite(mn) && std::isfinite(mx) && mn < mx) return {mn, mx, step};
  // Without usable rounded bounds the padded range becomes a single interval.
  return {bottom, top, span};
}

// Widens the extent by a pair, or by its second value alone. Folding (2, 5) into nothing gives
// 2..5, or 5..5 with `second_only`.
std::optional<Extent> fold_value_extent(bool second_only, std::optional<Extent> extent,
                                        std::optional<std::pair<double, double>> item) {
  if (!item) return extent;
  auto take = [&](double v) {
    if (!extent) {
      extent = Extent{v, v};
      return;
    }
    if (v < extent->lo) extent->lo = v;
    if (v > extent->hi) extent->hi = v;
  };
  if (!second_only) take(item->first);
  take(item->second);
  return extent;
}

AxisScale nice_axis_scale(double data_min, double data_max, bool include_zero, std::optional<double> fixed_min,
                          std::optional<double> fixed_max) {
  const double m0 = data_min;
  // Equal or reversed data gets a span of 1, so there is always something to divide.
  double hi = m0 < data_max ? data_max : m0 + 1;
  const double span = hi - m0;
  double lo = m0;
  if (include_zero) {
    lo = std::min(m0, 0.0);
    hi = std::max(hi, 0.0);
  }
  // Taken from the data's own span, before zero widened the range.
  const double pad = 0.05 * span;
  const double auto_min = lo < 0 ? lo - pad : lo;
  const double auto_max = hi > 0 ? hi + pad : hi;
  double mn = fixed_min.value_or(auto_min);
  double mx = fixed_max.value_or(auto_max);
  if (std::isfinite(mn) && std::isfinite(mx) && mx > mn) {
    // Aims at about 7.5 intervals: 0..105 gives 14, and the first of 10, 20, 25 and 50 to reach
    // that is 20.
    const double raw = (mx - mn) / 7.5;
    const double p = std::pow(10.0, std::floor(std::log10(raw)));
    double step = 10 * p;
    for (double k : {1.0, 2.0, 2.5, 5.0})
      if (k * p >= raw) {
        step = k * p;
        break;
      }
    // Only automatic ends are moved to a multiple of the step; fixed ones are kept exactly.
    if (!fixed_min) mn = std::floor(auto_min / step + 1e-9) * step;
    if (!fixed_max) mx = std::ceil(auto_max / step - 1e-9) * step;
    if (step > 0 && std::isfinite(step) && std::isfinite(mn) && std::isfinite(mx) && mx > mn) return {mn, mx, step};
  }
  return {0, 1, 0.2};
}

std::vector<double> axis_tick_values(double minimum, double step, double maximum, std::size_t h) {
  std::vector<double> out;
  for (std::size_t k = 0; k <= h; ++k) {
    const double v = minimum + double(k) * step;
    // `h` bounds the number of steps tried, and the tolerance keeps a last tick that rounding
    // pushed just past the maximum.
    if (v <= maximum + 1e-9) out.push_back(v);
  }
  return out;
}

std::vector<double> tick_values(double min, double step, long a, long b) {
  std::vector<double> out;
  if (b >= a) out.reserve(std::size_t(b - a + 1));
  for (long k = a; k <= b; ++k) {
    // Computed from k each time, so errors do not add up from tick to tick. The step must not be
    // zero; scale_ticks checks that.
    double t = std::round((double(k) * step + min) / step) * step;
    if (std::abs(t) < step * 1e-9) t = 0;
    out.push_back(t);
  }
  return out;
}

std::vector<double> scale_ticks(double min, double max, double step) {
  const double span = max - min;
  if (std::isfinite(span) && span > 0 && std::isfinite(step) && step > 0) {
    const double q = std::round(span / step);
    // Between 1 and 50 intervals, whatever the step: 0..120 by 20 gives 6, hence seven ticks.
    const long n = long(std::clamp(std::isfinite(q) ? q : 50.0, 1.0, 50.0));
    return tick_values(min, step, 0, n);
  }
  return {min};
}

}  // namespace tavix::chart
