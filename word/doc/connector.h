// Connector geometry: the connection sites of each shape kind, the page
// position of a site on a moved, rotated or flipped shape, the site nearest
// to a pointer, re-routing connectors after their shapes moved, the path of
// each connector kind and the corner radius of a rounded rectangle.
//
// A drawing here is the list of a group's children: each shape child has a
// frame (the child's x, y and the shape's w, h, in points), a rotation (the
// float's angle and flips) and its extra record, whose `id` makes it a
// connection target and whose `start` and `end` glue a connector's ends.
// Sizes that are not finite count as 0 everywhere.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "word/doc/drawing.h"
#include "word/doc/inline_object.h"
#include "word/geom/length.h"

namespace tavix::word {

// The sites of a kind on a w x h frame, in the frame (origin top-left).
std::vector<Point> connection_sites(ShapeKind kind, float w, float h);

// The page position of site `index` of a shape at `frame`, turned about the
// frame's centre; none past the last site or when not finite.
std::optional<Point> connection_site_point(ShapeKind kind, const Rect& frame, const Rotation& rotation,
                                           std::size_t index);

struct NearestSite {
  Point point;
  std::size_t index = 0;
  float distance = 0;
};

// The site closest to `point`; the lower index wins a tie.
std::optional<NearestSite> nearest_connection_site(ShapeKind kind, const Rect& frame, const Rotation& rotation,
                                                   Point point);

// One target of a drawing: a shape child whose extra has a nonzero id.
struct ShapeTarget {
  std::uint32_t id = 0;
  Rect frame;
  ShapeKind kind{};
  Rotation rotation;
};

// The targets in child order.
std::vector<ShapeTarget> shape_target_table(std::span<const GroupChild> children);

// Moves every glued connector end onto its target's site and rewrites the
// connector's frame, flips and rotation to match; ends whose target or site
// is missing stay where the frame put them. True when a connector changed.
bool update_connector_frames(std::span<GroupChild> children);

// The segments drawn for a connector kind in its frame; none for any other
// kind.
std::optional<std::vector<PathSeg>> connector_path(ShapeKind kind, float w, float h);

// The corner radius of a rounded rectangle: the adjust value (capped at
// 50000, not finite as 0) / 100000, or 0.16 without one, times the shorter
// side; never negative.
float rounded_corner_radius(std::optional<float> corner, float w, float h);

}  // namespace tavix::word
