/*
 * Turns point lengths into display text, and turns, flips and bounds objects about their centre.
 * The rotation methods share one matrix, built from the normalised angle and a sign of 1 or -1 per
 * flip: it is applied to a point, transposed to go back, written out with a translation, or
 * reduced to absolute values for a box. An angle stored without `make` is normalised again
 * wherever it is used. The pixel functions at the end compute in 64 bits.
 */
#include "word/geom/length.h"
#include "word/geom/finite.h"

#include "common/text/decimal.h"

#include <algorithm>
#include <cmath>

namespace tavix::word {

float points_per_unit(LengthUnit unit) {
  switch (unit) {
    case LengthUnit::Inches: return 72.0f;
    case LengthUnit::Centimeters: return 28.346457f;
    case LengthUnit::Millimeters: return 2.8346457f;
    case LengthUnit::Points: return 1.0f;
    case LengthUnit::Picas: return 12.0f;
  }
  return 1.0f;
}

std::string_view unit_suffix(LengthUnit unit) {
  switch (unit) {
    case LengthUnit::Inches: return "\"";
    case LengthUnit::Centimeters: return " cm";
    case LengthUnit::Millimeters: return " mm";
    case LengthUnit::Points: return " pt";
    case LengthUnit::Picas: return " pi";
  }
  return "";
}

std::string format_length(LengthUnit unit, char decimal_separator, float points) {
  const float value = finite_or(points) / points_per_unit(unit);
  std::string text = ascii::two_decimal_text(static_cast<double>(value));
  if (const auto dot = text.find('.'); dot != std::string::npos) text[dot] = decimal_separator;
  return text;
}

std::string format_length_label(LengthUnit unit, char decimal_separator, float points) {
  std::string text = format_length(unit, decimal_separator, points);
  text += unit_suffix(unit);
  return text;
}

std::string format_length_label_dot(LengthUnit unit, float points) {
  return format_length_label(unit, '.', points);
}

float normalize_angle(float degrees) {
  if (!std::isfinite(degrees)) return 0.0f;
  // fmod keeps the sign of its first operand: -90 stays -90 here and becomes 270 only by the
  // addition below.
  float r = std::fmod(degrees, 360.0f);
  if (r < 0.0f) r += 360.0f;
  // A tiny negative remainder plus 360 rounds to exactly 360.
  if (!(r >= 0.0f && r < 360.0f)) return 0.0f;
  return r;
}

Rect Rect::inflate(float d) const {
  return {finite_or(x - d), finite_or(y - d), finite_or(std::max(w + 2 * d, 0.0f)),
          finite_or(std::max(h + 2 * d, 0.0f))};
}

Rotation Rotation::make(bool flip_h, bool flip_v, float degrees) {
  return {normalize_angle(degrees), flip_h, flip_v};
}

bool Rotation::is_identity() const { return normalize_angle(angle) == 0.0f && !flip_h && !flip_v; }

Point Rotation::apply_to_point(float cx, float cy, float px, float py) const {
  const float a = normalize_angle(angle) * kDegToRad;
  const float cs = std::cos(a), sn = std::sin(a);
  // The flip signs act on the offset before the turn. At 90 degrees about (5, 5), point (6, 5) has
  // offset (1, 0) and lands on (5, 6), below the centre.
  const float sx = flip_h ? -1.0f : 1.0f, sy = flip_v ? -1.0f : 1.0f;
  const float dx = px - cx, dy = py - cy;
  return {cx + cs * sx * dx - sn * sy * dy, cy + sn * sx * dx + cs * sy * dy};
}

// Undoes the steps in reverse order: the transposed rotation turns the offset back, then the flip
// signs, each its own inverse, multiply the result.
Point Rotation::apply_to_point_inverse(float cx, float cy, float px, float py) const {
  const float a = normalize_angle(angle) * kDegToRad;
  const float cs = std::cos(a), sn = std::sin(a);
  const float sx = flip_h ? -1.0f : 1.0f, sy = flip_v ? -1.0f : 1.0f;
  const float dx = px - cx, dy = py - cy;
  return {cx + sx * (cs * dx + sn * dy), cy + sy * (cs * dy - sn * dx)};
}

Affine Rotation::to_affine(float cx, float cy) const {
  cx = finite_or(cx);
  cy = finite_or(cy);
  const float ang = normalize_angle(angle) * kDegToRad;
  const float cs = std::cos(ang), sn = std::sin(ang);
  const float sx = flip_h ? -1.0f : 1.0f, sy = flip_v ? -1.0f : 1.0f;
  Affine m;
  m.a = cs * sx;
  m.b = sn * sx;
  m.c = -sn * sy;
  m.d = cs * sy;
  // The translation keeps the centre fixed. For 90 degrees about (10, 20), b is 1 and c is -1, so
  // e = 10 + 20 = 30 and f = 20 - 10 = 10.
  m.e = cx - (m.a * cx + m.c * cy);
  m.f = cy - (m.b * cx + m.d * cy);
  return m;
}

Size Rotation::rotated_size(float width, float height) const {
  const float w = std::fabs(finite_or(width)), h = std::fabs(finite_or(height));
  const float a = normalize_angle(angle) * kDegToRad;
  // Absolute values make the formula hold in every quadrant; flips are left out because mirroring
  // does not change the extent.
  const float c = std::fabs(std::cos(a)), s = std::fabs(std::sin(a));
  return {w * c + h * s, w * s + h * c};
}

Rect Rotation::bounding_box(const Rect& rect) const {
  const Size box = rotated_size(rect.w, rect.h);
  return {finite_or(rect.x + (rect.w - box.w) / 2), finite_or(rect.y + (rect.h - box.h) / 2),
          finite_or(std::max(box.w, 0.0f)), finite_or(std::max(box.h, 0.0f))};
}

Rotation Rotation::compose(const Rotation& inner, const Rotation& outer) {
  // A single outer flip reverses the inner turn, so that angle is subtracted. Two outer flips
  // equal a half turn and leave its direction alone. The result holds only when both transforms
  // share one centre.
  const bool one_flip = outer.flip_h != outer.flip_v;
  const float in = normalize_angle(inner.angle), out = normalize_angle(outer.angle);
  return {normalize_angle(one_flip ? out - in : out + in), inner.flip_h != outer.flip_h,
          inner.flip_v != outer.flip_v};
}

PixelSize fit_pixel_budget(std::uint32_t width, std::uint32_t height, std::uint64_t max_pixels) {
  const std::uint64_t w = std::max<std::uint32_t>(width, 1), h = std::max<std::uint32_t>(height, 1);
  const std::uint64_t budget = std::max<std::uint64_t>(max_pixels, 1);
  if (w * h <= budget) return {static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h)};
  const double s = std::sqrt(static_cast<double>(budget) / (static_cast<double>(w) * static_cast<double>(h)));
  const auto scaled = [s](std::uint64_t v) {
    const double f = std::floor(static_cast<double>(v) * s);
    return std::clamp<std::uint64_t>(f < 1 ? 1 : static_cast<std::uint64_t>(f), 1, v);
  };
  const std::uint64_t h1 = scaled(h), w1 = scaled(w);
  // Raising a side to 1 can exceed the budget: 100000 x 1 in 10 pixels scales to about 1000 x 1,
  // so the width is cut to 10 / 1 = 10. For a tall image budget / h1 can be 0, hence the floor of
  // 1.
  const std::uint64_t w2 = std::max<std::uint64_t>(std::min(budget / h1, w1), 1);
  const std::uint64_t h2 = std::max<std::uint64_t>(std::min(budget / w2, h1), 1);
  return {static_cast<std::uint32_t>(w2), static_cast<std::uint32_t>(h2)};
}

bool pixel_buffer_fits(std::uint64_t width, std::uint64_t height, std::uint64_t byte_budget) {
  if (width == 0 || height == 0) return false;
  std::uint64_t pixels = 0;
  // 2^61 pixels of 8 bytes would be 2^64 bytes, so this limit keeps the multiplication below from
  // wrapping.
  if (__builtin_mul_overflow(width, height, &pixels) || pixels >= (std::uint64_t{1} << 61)) return false;
  return pixels * 8 <= byte_budget;
}

}  // namespace tavix::word
