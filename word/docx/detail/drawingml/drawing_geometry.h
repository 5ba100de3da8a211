// Small conversions the DrawingML and VML readers share: one step of de
// Casteljau's interpolation, path coordinates scaled into points, relative
// VML curve points made absolute, the components of an "rgb(...)" colour
// and wrap-polygon points within their bounds. Each is a pure function.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace tavix {

using GeomPoint = std::pair<double, double>;

// One point fewer: p[i] + t (p[i+1] - p[i]) for each pair of neighbours;
// empty below two points.
std::vector<GeomPoint> bezier_interpolation_step(std::span<const GeomPoint> points, double t);
// The first 5000 points scaled by shape size / path size on each axis (a
// path size that is not positive means EMU: 1/12700).
std::vector<std::pair<float, float>> scale_path_points(std::span<const GeomPoint> points,
                                                       double path_width, double path_height, float shape_width,
                                                       float shape_height);
// The leading point unchanged, then the points: relative to the pen (and
// within +-1e12) for the command "v", unchanged for any other.
std::vector<GeomPoint> absolute_vml_points(const std::optional<GeomPoint>& leading, std::span<const GeomPoint> points,
                                           std::string_view command, GeomPoint pen);
// The bytes of the first three comma-separated pieces that are numbers
// (0..255, or a percentage of 255); a caller takes the colour only when
// three come back.
std::vector<std::uint8_t> parse_colour_components(std::string_view text);
// The first `limit` points, each coordinate within +-86400.
std::vector<std::pair<std::int32_t, std::int32_t>> clamp_wrap_polygon_points(
    std::span<const std::pair<std::int64_t, std::int64_t>> points, std::size_t limit);

}  // namespace tavix
