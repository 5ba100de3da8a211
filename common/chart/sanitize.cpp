// The final pass of every layout: nothing non-finite, nothing outside the
// canvas, nothing degenerate reaches a painter.
#include <algorithm>
#include <cmath>

#include "common/chart/primitives.h"

namespace tavix::chart {

namespace {

bool fin(float v) { return std::isfinite(v); }
float cx_clamp(float v, float limit) { return std::min(limit, std::max(0.0f, v)); }

// An unusable outline is dropped without dropping its shape. The test is written as a negation,
// and widths above 50 are reduced to 50.
std::optional<ChartStroke> clean_outline(const std::optional<ChartStroke>& s) {
  if (!s || !fin(s->width) || !(s->width > 0)) return std::nullopt;
  return ChartStroke{s->color, std::min(s->width, 50.0f)};
}

bool points_finite(const std::vector<Point>& pts) {
  return std::all_of(pts.begin(), pts.end(), [](const Point& p) { return fin(p.x) && fin(p.y); });
}

void clamp_points(std::vector<Point>& pts, float width, float height) {
  for (Point& p : pts) {
    p.x = cx_clamp(p.x, width);
    p.y = cx_clamp(p.y, height);
  }
}

// Clamps the extent start..start+size into 0..limit; false when empty.
bool clamp_extent(float& start, float& size, float limit) {
  // A negative size is accepted and turned round: start 10 with size -4 covers 6..10. With a limit
  // of 8 that leaves start 6 and size 2.
  const float a = cx_clamp(std::min(start, start + size), limit);
  const float b = cx_clamp(std::max(start, start + size), limit);
  start = a;
  size = b - a;
  return size > 0;
}

// Shrinks a radius to the distance from the centre to the nearest edge: 30 around x = 10 becomes
// 10. The centre must be clamped beforehand; the result can be 0 or negative, which callers
// reject.
float fit_radius(float r, float cx, float cy, float width, float height) {
  return std::min({r, cx, width - cx, cy, height - cy});
}

// Each overload works on its own copy and returns it cleaned, or nothing. Finiteness is checked
// before clamping because cx_clamp would quietly turn NaN into 0.
struct Visitor {
  float width, height;

  std::optional<ChartPrimitive> operator()(Rect r) const {
    if (!fin(r.x) || !fin(r.y) || !fin(r.width) || !fin(r.height)) return std::nullopt;
    if (!clamp_extent(r.x, r.width, width) || !clamp_extent(r.y, r.height, height)) return std::nullopt;
    const float radius = fin(r.radius) ? std::max(0.0f, r.radius) : 0.0f;
    // Uses the clamped width and height, so the corners still fit a rectangle that was cut at the
    // edge.
    r.radius = std::min(0.5f * std::min(r.width, r.height), radius);
    r.outline = clean_outline(r.outline);
    return r;
  }
  std::optional<ChartPrimitive> operator()(Polyline p) const {
    if (p.points.size() < 2 || !fin(p.width) || !points_finite(p.points)) return std::nullopt;
    // Points are moved one by one, not clipped: a stretch outside the canvas is flattened onto its
    // edge.
    clamp_points(p.points, width, height);
    // Zero and negative widths are raised to 0.1, so the line stays.
    p.width = std::clamp(p.width, 0.1f, 50.0f);
    return p;
  }
  std::optional<ChartPrimitive> operator()(Polygon p) const {
    if (p.points.size() < 3 || !points_finite(p.points)) return std::nullopt;
    clamp_points(p.points, width, height);
    p.outline = clean_outline(p.outline);
    return p;
  }
  std::optional<ChartPrimitive> operator()(Sector s) const {
    if (!fin(s.cx) || !fin(s.cy) || !fin(s.outer) || !fin(s.inner) || !fin(s.start) || !fin(s.end))
      return std::nullopt;
    s.cx = cx_clamp(s.cx, width);
    s.cy = cx_clamp(s.cy, height);
    s.outer = fit_radius(s.outer, s.cx, s.cy, width, height);
    if (!(s.outer > 0)) return std::nullopt;
    // Must follow the shrinking of `outer`, so that the hole is never larger than the ring.
    s.inner = std::min(s.outer, std::max(0.0f, s.inner));
    s.outline = clean_outline(s.outline);
    return s;
  }
  std::optional<ChartPrimitive> operator()(Circle c) const {
    if (!fin(c.cx) || !fin(c.cy) || !fin(c.radius)) return std::nullopt;
    c.cx = cx_clamp(c.cx, width);
    c.cy = cx_clamp(c.cy, height);
    c.radius = fit_radius(c.radius, c.cx, c.cy, width, height);
    if (!(c.radius > 0)) return std::nullopt;
    c.outline = clean_outline(c.outline);
    return c;
  }
  std::optional<ChartPrimitive> operator()(Text t) const {
    if (t.text.empty() || !fin(t.x) || !fin(t.y) || !fin(t.size) || !fin(t.rotation)) return std::nullopt;
    t.x = cx_clamp(t.x, width);
    t.y = cx_clamp(t.y, height);
    t.size = std::clamp(t.size, 1.0f, 200.0f);
    return t;
  }
};

}  // namespace

std::optional<ChartPrimitive> sanitize_primitive(ChartPrimitive primitive, float width, float height) {
  return std::visit(Visitor{width, height}, std::move(primitive));
}

ChartLayout sanitize_chart_primitives(ChartLayout primitives, float width, float height) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < primitives.size(); ++i) {
    // Compacts in place: `kept` never exceeds `i`, so a write lands only on a slot already moved
    // from. The order, and with it the painting order, is preserved.
    if (auto p = sanitize_primitive(std::move(primitives[i]), width, height)) primitives[kept++] = std::move(*p);
  }
  primitives.resize(kept);
  return primitives;
}

}  // namespace tavix::chart
