// Hue, saturation and lightness: the conversion to and from red, green and
// blue, every component a fraction from 0 to 1 (hue a turn). Theme tints,
// drawing colour modifiers and the colour pickers all convert here.
#pragma once

#include <algorithm>

namespace tavix::colour {

struct Hsl {
  double h = 0, s = 0, l = 0;
};

struct RgbUnits {
  double r = 0, g = 0, b = 0;
};

// A grey has hue and saturation 0.
constexpr Hsl hsl_of(RgbUnits c) noexcept {
  const double mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
  Hsl out;
  out.l = (mx + mn) / 2;
  const double d = mx - mn;
  if (d <= 0) return out;
  out.s = out.l > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
  double h = 0;
  if (mx == c.r) h = (c.g - c.b) / d + (c.g < c.b ? 6 : 0);
  else if (mx == c.g) h = (c.b - c.r) / d + 2;
  else h = (c.r - c.g) / d + 4;
  out.h = h / 6;
  return out;
}

// Saturation 0 (or below, or not a number) gives the grey of the lightness. The hue may lie up to a
// turn outside 0..1; the components are not clamped.
constexpr RgbUnits rgb_of(Hsl c) noexcept {
  if (!(c.s > 0)) return {c.l, c.l, c.l};
  const double q = c.l < 0.5 ? c.l * (1 + c.s) : c.l + c.s - c.l * c.s;
  const double p = 2 * c.l - q;
  const auto channel = [p, q](double t) {
    if (t < 0) t += 1;
    if (t > 1) t -= 1;
    if (t < 1.0 / 6) return p + (q - p) * 6 * t;
    if (t < 0.5) return q;
    if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
  };
  return {channel(c.h + 1.0 / 3), channel(c.h), channel(c.h - 1.0 / 3)};
}

}  // namespace tavix::colour
