/*
 * Turns raw path, colour and wrap numbers into values the drawing model can hold. The functions
 * share no state and build new lists; those that read untrimmed input cap the count, the range or
 * both before narrowing a number.
 */
#include "word/docx/detail/drawingml/drawing_geometry.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace tavix {

namespace {

constexpr double kCoordLimit = 1e12;
constexpr std::int64_t kWrapBound = 86400;

std::string_view trim_spaces(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// Accepts a piece only if the number uses it up, so "12px" is refused. NaN is refused as well,
// because std::clamp would let it through to the byte cast.
std::optional<float> whole_float(std::string_view s) {
  float v = 0;
  const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
  if (s.empty() || ec != std::errc() || p != s.data() + s.size() || std::isnan(v)) return std::nullopt;
  return v;
}

}  // namespace

std::vector<GeomPoint> bezier_interpolation_step(std::span<const GeomPoint> points, double t) {
  std::vector<GeomPoint> out;
  if (points.size() < 2) return out;
  out.reserve(points.size() - 1);
  for (std::size_t i = 0; i + 1 < points.size(); ++i)
    out.emplace_back(points[i].first + t * (points[i + 1].first - points[i].first),
                     points[i].second + t * (points[i + 1].second - points[i].second));
  return out;
}

std::vector<std::pair<float, float>> scale_path_points(std::span<const GeomPoint> points,
                                                       double path_width, double path_height, float shape_width,
                                                       float shape_height) {
  // Each axis chooses its scale alone: a path width of 0 beside a height of 21600 uses 1/12700 for
  // x only.
  const double fx = path_width > 0 ? double(shape_width) / path_width : 1.0 / 12700.0;
  const double fy = path_height > 0 ? double(shape_height) / path_height : 1.0 / 12700.0;
  std::vector<std::pair<float, float>> out;
  const std::size_t n = std::min<std::size_t>(points.size(), 5000);
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i)
    out.emplace_back(float(points[i].first * fx), float(points[i].second * fy));
  return out;
}

std::vector<GeomPoint> absolute_vml_points(const std::optional<GeomPoint>& leading, std::span<const GeomPoint> points,
                                           std::string_view command, GeomPoint pen) {
  std::vector<GeomPoint> out;
  if (leading) out.push_back(*leading);
  // Offsets all count from the same pen and do not add up: with the pen at (10,10), (5,0) and
  // (5,5) become (15,10) and (15,15).
  const bool relative = command == "v";
  for (const GeomPoint& p : points) {
    if (relative)
      out.emplace_back(std::clamp(pen.first + p.first, -kCoordLimit, kCoordLimit),
                       std::clamp(pen.second + p.second, -kCoordLimit, kCoordLimit));
    else
      out.push_back(p);
  }
  return out;
}

std::vector<std::uint8_t> parse_colour_components(std::string_view text) {
  std::vector<std::uint8_t> out;
  std::size_t from = 0;
  // A piece that is no number still uses up one of the three turns, so "1,x,3,4" gives two bytes.
  // After the last piece, `from` is set past the end, which stops the loop.
  for (int k = 0; k < 3 && from <= text.size(); ++k) {
    const std::size_t comma = text.find(',', from);
    const std::string_view piece =
        trim_spaces(text.substr(from, comma == std::string_view::npos ? std::string_view::npos : comma - from));
    from = comma == std::string_view::npos ? text.size() + 1 : comma + 1;
    std::optional<float> v;
    if (piece.ends_with('%')) {
      // Percentages are limited before scaling: "20%" gives 51 and "150%" gives 255.
      if (const auto p = whole_float(trim_spaces(piece.substr(0, piece.size() - 1))))
        v = std::clamp(*p, 0.0f, 100.0f) * 2.55f;
    } else if (const auto p = whole_float(piece)) {
      v = std::clamp(*p, 0.0f, 255.0f);
    }
    if (v) out.push_back(std::uint8_t(std::round(*v)));
  }
  return out;
}

std::vector<std::pair<std::int32_t, std::int32_t>> clamp_wrap_polygon_points(
    std::span<const std::pair<std::int64_t, std::int64_t>> points, std::size_t limit) {
  std::vector<std::pair<std::int32_t, std::int32_t>> out;
  // Clamping happens in 64 bits, before the cast, so a large coordinate such as 100000 becomes
  // 86400 and cannot wrap round in 32 bits.
  const std::size_t n = std::min(points.size(), limit);
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i)
    out.emplace_back(std::int32_t(std::clamp(points[i].first, -kWrapBound, kWrapBound)),
                     std::int32_t(std::clamp(points[i].second, -kWrapBound, kWrapBound)));
  return out;
}

}  // namespace tavix
