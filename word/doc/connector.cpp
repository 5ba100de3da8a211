/*
 * Computes where connectors attach to shapes and re-routes them when those shapes have moved.
 * Sites are first laid out in a shape's own frame, then shifted and turned onto the page, and both
 * the nearest-site search and the re-routing go through that one conversion. Re-routing copies all
 * targets into a table, looks up each glued end there and writes the resulting frame back into the
 * children. The direction of a connector lives only in its flips, so its path is always built from
 * the top-left corner to the bottom-right.
 */
#include "word/doc/connector.h"
#include "word/geom/finite.h"

#include <algorithm>
#include <cmath>
#include <compare>

namespace tavix::word {
namespace {

constexpr float kCos45 = 0.70710677f;

// Relies on the declaration order of ShapeKind: a kind added after Freeform counts as a connector
// and is re-routed as one.
bool is_connector(ShapeKind kind) { return static_cast<std::uint8_t>(kind) > static_cast<std::uint8_t>(ShapeKind::Freeform); }

InlineObject::Shape* shape_of(GroupChild& child) { return std::get_if<InlineObject::Shape>(&child.obj.v); }
const InlineObject::Shape* shape_of(const GroupChild& child) { return std::get_if<InlineObject::Shape>(&child.obj.v); }

// The fallback is static so that the returned reference stays valid after the call.
const ShapeExtra& extra_of(const InlineObject::Shape& shape) {
  static const ShapeExtra kDefault;
  return shape.extra ? *shape.extra : kDefault;
}

Rect frame_of(const GroupChild& child, const InlineObject::Shape& shape) { return {child.x, child.y, shape.w, shape.h}; }

Rotation rotation_of(const InlineObject::Shape& shape) {
  return Rotation::make(shape.float_.flip_h, shape.float_.flip_v, shape.float_.rot);
}

}  // namespace

// The order of each list matters: a glued end stores its site as an index into it, so reordering
// would move existing connectors to other sites.
std::vector<Point> connection_sites(ShapeKind kind, float w, float h) {
  w = finite_or(w);
  h = finite_or(h);
  switch (kind) {
    case ShapeKind::Ellipse: {
      // The diagonal sites lie on the curve at 45 degrees, not on the frame's corners: with w =
      // 100, dx is about 35.4, which puts the left pair at x = 14.6.
      const float cx = w / 2, cy = h / 2, dx = kCos45 * w / 2, dy = kCos45 * h / 2;
      return {{cx, 0}, {cx - dx, cy - dy}, {0, cy}, {cx - dx, cy + dy},
              {cx, h}, {cx + dx, cy + dy}, {w, cy}, {cx + dx, cy - dy}};
    }
    case ShapeKind::Triangle:
      return {{w / 2, 0}, {w / 4, h / 2}, {0, h}, {w / 2, h}, {w, h}, {3 * w / 4, h / 2}};
    case ShapeKind::RightTriangle:
      return {{0, 0}, {0, h / 2}, {0, h}, {w / 2, h}, {w, h}, {w / 2, h / 2}};
    case ShapeKind::Line:
    case ShapeKind::StraightConnector:
    case ShapeKind::ElbowConnector:
    case ShapeKind::CurvedConnector:
      return {{0, 0}, {w, h}};
    default:
      return {{w / 2, 0}, {0, h / 2}, {w / 2, h}, {w, h / 2}};
  }
}

std::optional<Point> connection_site_point(ShapeKind kind, const Rect& frame, const Rotation& rotation,
                                           std::size_t index) {
  const std::vector<Point> sites = connection_sites(kind, frame.w, frame.h);
  if (index >= sites.size()) return std::nullopt;
  const float w = finite_or(frame.w), h = finite_or(frame.h);
  // Sites are relative to the frame, so its origin is added before turning. For a rectangle at
  // (10, 20) sized 100 x 60, site 1 is (0, 30), or (10, 50) on the page, turned about (60, 50).
  const Point p = rotation.apply_to_point(frame.x + w / 2, frame.y + h / 2, frame.x + sites[index].x,
                                          frame.y + sites[index].y);
  if (!std::isfinite(p.x) || !std::isfinite(p.y)) return std::nullopt;
  return p;
}

std::optional<NearestSite> nearest_connection_site(ShapeKind kind, const Rect& frame, const Rotation& rotation,
                                                   Point point) {
  const std::size_t count = connection_sites(kind, frame.w, frame.h).size();
  std::optional<NearestSite> best;
  for (std::size_t i = 0; i < count; ++i) {
    const std::optional<Point> p = connection_site_point(kind, frame, rotation, i);
    if (!p) continue;
    const float d = std::hypot(p->x - point.x, p->y - point.y);
    // strong_order ranks NaN as well, where a plain < would be false for it. Equal distances do
    // not replace the best, which keeps the lower index.
    if (!best || std::strong_order(d, best->distance) < 0) best = NearestSite{*p, i, d};
  }
  return best;
}

std::vector<ShapeTarget> shape_target_table(std::span<const GroupChild> children) {
  std::vector<ShapeTarget> out;
  for (const GroupChild& child : children) {
    const InlineObject::Shape* shape = shape_of(child);
    if (!shape) continue;
    const std::uint32_t id = extra_of(*shape).id;
    if (id == 0) continue;
    out.push_back({id, frame_of(child, *shape), shape->kind, rotation_of(*shape)});
  }
  return out;
}

bool update_connector_frames(std::span<GroupChild> children) {
  // The table holds copies taken before the loop, so a connector glued to another connector sees
  // that one's frame as it was on entry, whatever the child order.
  const std::vector<ShapeTarget> targets = shape_target_table(children);
  const auto site = [&targets](const ConnEnd& end) -> std::optional<Point> {
    // When several children share an id, the first one is the target.
    const auto it = std::find_if(targets.begin(), targets.end(), [&](const ShapeTarget& t) { return t.id == end.id; });
    if (it == targets.end()) return std::nullopt;
    return connection_site_point(it->kind, it->frame, it->rotation, end.site);
  };

  bool changed = false;
  for (GroupChild& child : children) {
    InlineObject::Shape* shape = shape_of(child);
    if (!shape || !is_connector(shape->kind)) continue;
    const ShapeExtra& extra = extra_of(*shape);
    if (!extra.start && !extra.end) continue;

    Float& fl = shape->float_;
    // Recovers the start a and the end b from the frame and flips. A 40 x 20 frame at (10, 10)
    // with flip_h set starts at (50, 10) and ends at (10, 30).
    Point a{child.x, child.y}, b{child.x + shape->w, child.y + shape->h};
    if (fl.flip_h) std::swap(a.x, b.x);
    if (fl.flip_v) std::swap(a.y, b.y);
    if (extra.start) {
      if (const auto p = site(*extra.start)) a = *p;
    }
    if (extra.end) {
      if (const auto p = site(*extra.end)) b = *p;
    }
    for (float* v : {&a.x, &a.y, &b.x, &b.y}) *v = finite_or(*v);

    const float x = std::min(a.x, b.x), y = std::min(a.y, b.y);
    const float w = std::fabs(a.x - b.x), h = std::fabs(a.y - b.y);
    const bool flip_h = a.x > b.x, flip_v = a.y > b.y;
    // A stored value that is NaN differs from everything and is rewritten.
    const auto moved = [](float stored, float v) { return !(std::fabs(stored - v) < 0.01f); };
    // Differences under 0.01 count as no change, so a second call on a settled drawing returns
    // false. A leftover rotation forces a rewrite even when the frame matches.
    if (moved(child.x, x) || moved(child.y, y) || moved(shape->w, w) || moved(shape->h, h) || fl.flip_h != flip_h ||
        fl.flip_v != flip_v || fl.rot != 0.0f) {
      child.x = x;
      child.y = y;
      shape->w = w;
      shape->h = h;
      fl.flip_h = flip_h;
      fl.flip_v = flip_v;
      fl.rot = 0;
      changed = true;
    }
  }
  return changed;
}

std::optional<std::vector<PathSeg>> connector_path(ShapeKind kind, float w, float h) {
  switch (kind) {
    case ShapeKind::StraightConnector:
      return std::vector<PathSeg>{{PathSeg::Move{0, 0}}, {PathSeg::Line{w, h}}};
    case ShapeKind::ElbowConnector:
      // Turns halfway across: for 100 x 40 the corners are (50, 0) and (50, 40).
      return std::vector<PathSeg>{
          {PathSeg::Move{0, 0}}, {PathSeg::Line{w / 2, 0}}, {PathSeg::Line{w / 2, h}}, {PathSeg::Line{w, h}}};
    case ShapeKind::CurvedConnector:
      return std::vector<PathSeg>{{PathSeg::Move{0, 0}}, {PathSeg::Cubic{w / 2, 0, w / 2, h, w, h}}};
    default:
      return std::nullopt;
  }
}

float rounded_corner_radius(std::optional<float> corner, float w, float h) {
  float factor = 0.16f;
  if (corner) factor = (std::isfinite(*corner) ? std::min(*corner, 50000.0f) : 0.0f) / 100000.0f;
  const float side = std::min(finite_or(w), finite_or(h));
  // A corner of 25000 on an 80 x 40 frame gives 0.25 * 40 = 10. The outer max turns a negative
  // adjust value into a square corner.
  return std::max(factor * std::max(side, 0.0f), 0.0f);
}

}  // namespace tavix::word
