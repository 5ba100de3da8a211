// Wrap polygons: the outline around which text flows when a floating object
// is wrapped tightly ("tight" or "through").
//
// A stored polygon measures its vertices in a 21600 x 21600 square laid over
// the object's box, whatever the box's real size: (0, 0) is the top-left
// corner, (21600, 21600) the bottom-right one, y grows downwards, and the
// polygon closes from its last vertex back to its first. Polygons built here
// hold 3 to 1024 vertices, each coordinate in [-86400, 86400] (four box
// sizes); a polygon read from a file may hold any number, and every reader
// here uses at most its first 1024.
//
// Objects without a stored polygon get one computed: the default outline of a
// preset shape, or, for pictures, the convex hull of traced pixels reduced to
// a bounded vertex count. Outlines are in unit points: 0 to 1 spans the box.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "word/geom/length.h"

namespace tavix::word {

enum class ShapeKind : std::uint8_t;

inline constexpr std::int32_t WRAP_POLYGON_SCALE = 21600;
inline constexpr std::size_t WRAP_POLYGON_MAX_VERTICES = 1024;

// A vertex in the 21600 space, or any integer point of the hull and
// simplification below.
struct WrapPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend bool operator==(const WrapPoint&, const WrapPoint&) = default;
};

struct WrapPolygon {
  bool edited = false;  // edited by hand; computed polygons carry false
  std::vector<WrapPoint> points;

  friend bool operator==(const WrapPolygon&, const WrapPolygon&) = default;

  // Skips points with a coordinate that is not finite, takes the first 1024
  // that remain, scales them by 21600 (halves away from zero) and clamps to
  // [-86400, 86400]. None when fewer than 3 points remain.
  static std::optional<WrapPolygon> from_unit_points(std::span<const Point> points, bool edited);

  // The first 1024 vertices divided by 21600.
  std::vector<Point> unit_points() const;
};

// The default outline of a preset shape in unit points, or none for the
// kinds whose outline is their box (rectangle, line, text box, freeform and
// the connectors). `corner` is the rounded rectangle's adjust value in
// 1/100000 of the shorter side.
std::optional<std::vector<Point>> preset_wrap_outline(ShapeKind kind, std::optional<float> corner, float w,
                                                      float h);

// The hull's vertices from the smallest point (least x, then y), clockwise
// on the page; collinear edge points dropped. Two points or fewer come back
// sorted and without duplicates.
std::vector<WrapPoint> convex_hull(std::vector<WrapPoint> points);

// Removes the vertex of least area with its neighbours (lowest index on
// ties) until at most max(max_vertices, 3) remain.
std::vector<WrapPoint> simplify_polygon(std::vector<WrapPoint> points, std::size_t max_vertices);

}  // namespace tavix::word
