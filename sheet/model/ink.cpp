/*
 * Turns the points and width of an ink stroke into the text and fill colour a Shape holds, and
 * back. Each position is written as an offset with one decimal, so reading gives rounded offsets
 * and does not add the box corner again. The functions share no state.
 */
#include "sheet/model/ink.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace tavix {

namespace {

// Rounding comes before the sign test: -0.04 prints as "-0.0" and is appended as "0.0".
void append_one_decimal(std::string& out, double v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 1);
  std::string_view s(buf, static_cast<std::size_t>(r.ptr - buf));
  if (s == "-0.0") s = "0.0";  // a point on the box's edge is never "-0.0"
  out.append(s);
}

bool read_float(std::string_view s, float& out) {
  if (s.empty()) return false;
  double v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  // Parsing stops at the first unusable character, so "3.0px" is refused only by the end check.
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
  out = static_cast<float>(v);
  return true;
}

}  // namespace

std::string format_ink_points(std::span<const InkPoint> points, double left, double top) {
  std::string out;
  out.reserve(points.size() * 10);
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (i) out.push_back(';');
    append_one_decimal(out, static_cast<double>(points[i].x) - left);
    out.push_back(',');
    append_one_decimal(out, static_cast<double>(points[i].y) - top);
  }
  return out;
}

std::vector<InkPoint> parse_ink_points(std::string_view text) {
  std::vector<InkPoint> points;
  while (!text.empty()) {
    const auto semi = text.find(';');
    // With no ";" left, this is the whole rest and the loop then ends.
    const std::string_view piece = text.substr(0, semi);
    text = semi == std::string_view::npos ? std::string_view{} : text.substr(semi + 1);
    const auto comma = piece.find(',');
    if (comma == std::string_view::npos) continue;
    InkPoint p;
    if (read_float(piece.substr(0, comma), p.x) && read_float(piece.substr(comma + 1), p.y)) points.push_back(p);
  }
  return points;
}

int ink_stroke_width(const Shape& shape) noexcept {
  if (shape.fill.kind != ColorKind::Rgb) return 2;
  return std::max(1, static_cast<int>((shape.fill.rgb >> 16) & 0xFF));
}

Color ink_width_fill(double width) noexcept {
  if (!(width >= 0.5)) width = 0.5;  // also NaN
  width = std::min(width, 40.0);
  // The clamp makes this 1 to 40: a width of 2.5 gives 3, stored as 0x030000.
  const auto red = static_cast<uint32_t>(std::round(width));
  return Color::from_rgb(red << 16);
}

}  // namespace tavix
