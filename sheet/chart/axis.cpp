// Axis scales and chart number texts.
#include "sheet/chart/detail/axis.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "sheet/core/text.h"
#include "common/text/utf8.h"
#include "sheet/core/value.h"
#include "sheet/numfmt/render.h"

namespace tavix::chart {

namespace {

double clean(double v) { return std::isfinite(v) ? std::clamp(v, -1e300, 1e300) : 0.0; }

std::string fixed_text(double v, int decimals) {
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string("0");
}

}  // namespace

double value_fraction(double v, double min, double max) {
  const double span = max - min;
  if (!std::isfinite(v) || !std::isfinite(span) || !(span > 0)) return 0;
  return std::min(std::max((v - min) / span, -0.5), 1.5);
}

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
  if (lo == hi) return fallback;
  const double m = 0.05 * (hi - lo);
  const double top = hi > 0 ? hi + m : hi;
  const double bottom = lo < 0 ? lo - m : lo;
  const double span = top - bottom;
  if (!std::isfinite(span) || !(span > 0)) return fallback;
  const double p = std::floor(std::log10(0.125 * span));
  double step = span;
  bool found = false;
  for (int e = -1; e <= 2 && !found; ++e) {
    const double base = std::pow(10.0, p + e);
    for (double mult : {1.0, 2.0, 5.0}) {
      const double s = mult == 1.0 ? base : base * mult;
      if (!std::isfinite(s) || !(s > 0)) continue;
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
  return {bottom, top, span};
}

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

ChartNumberFormat chart_number_format(std::string_view code) {
  const std::string_view t = trim_unicode(code);
  if (t.empty() || equals_ascii_caseless(t, "general")) return {parse_number_format("General"), true};
  return {parse_number_format(t), false};
}

std::string chart_number_text(const ChartNumberFormat& format, std::optional<double> step, double value) {
  value = clean(value);
  if (step && *step > 0 && std::abs(value / *step) < 1e-9) value = 0;
  if (format.general) {
    if (value == 0) return "0";
    const double a = std::abs(value);
    if (step && std::isfinite(*step) && *step > 0 && a >= 1e-9 && a < 1e11) {
      const int d = int(std::clamp(-std::floor(std::log10(*step)), 0.0, 10.0));
      std::string text = fixed_text(value, d);
      const std::string_view digits = std::string_view(text).substr(text.find_first_not_of('-') == std::string::npos
                                                                        ? text.size()
                                                                        : text.find_first_not_of('-'));
      if (digits.find_first_not_of("0.") == std::string_view::npos) return "0";
      return text;
    }
    return format_general_number(value);
  }
  std::string text = format_value(Value::number(value), *format.format, false).text;
  // Cut to 40 characters, never inside one.
  std::size_t pos = 0, count = 0;
  while (pos < text.size() && count < 40) {
    pos += utf8::decode(text, pos).length;
    ++count;
  }
  text.resize(pos);
  return text;
}

std::vector<double> tick_values(double min, double step, long a, long b) {
  std::vector<double> out;
  if (b >= a) out.reserve(std::size_t(b - a + 1));
  for (long k = a; k <= b; ++k) {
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
    const long n = long(std::clamp(std::isfinite(q) ? q : 50.0, 1.0, 50.0));
    return tick_values(min, step, 0, n);
  }
  return {min};
}

}  // namespace tavix::chart
