/*
 * Builds the outlines that text wraps around and converts them between unit points and the stored
 * integer square. Preset outlines come from fixed points or sampled curves, and only the rounded
 * rectangle and the arrow depend on the real size of the box. For integer points, one cross
 * product serves two ends: its sign tells the hull which way a corner turns, and its magnitude
 * ranks vertices for simplification. The functions share no state and can be called in any order.
 */
#include "word/doc/wrap.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "word/doc/inline_object.h"

namespace tavix::word {
namespace {

// Cross products of 32-bit coordinates need 66 bits: differences span 33
// bits and their products 66, so 64-bit arithmetic could overflow on
// hostile points. Where 64 bits suffice the results are the same.
__extension__ typedef __int128 Wide;

constexpr float kPi = 3.14159265f;
// A whole number that float holds exactly, so clamped coordinates convert to integers without
// loss.
constexpr float kCoordLimit = 86400.0f;

// Twice the signed area of the triangle o, a, b. With y growing downwards a positive result is a
// clockwise turn on the page: (0, 0), (1, 0), (1, 1) gives 1.
Wide cross(WrapPoint o, WrapPoint a, WrapPoint b) {
  const Wide ax = Wide{a.x} - o.x, ay = Wide{a.y} - o.y;
  const Wide bx = Wide{b.x} - o.x, by = Wide{b.y} - o.y;
  return ax * by - ay * bx;
}

float clamp_size(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1000000.0f) : 0.0f; }

std::vector<Point> rounded_rectangle(std::optional<float> corner, float w, float h) {
  float f = 0.16f;
  if (corner) {
    // A value that is not finite counts as 0, as every number read from a
    // file does; a negative one is no radius at all.
    const float v = std::isfinite(*corner) ? std::clamp(*corner, 0.0f, 50000.0f) : 0.0f;
    f = v / 100000.0f;
  }
  // The radius is a share of the shorter side and is then divided by each side, so that the corner
  // is round on the page and not in the unit square. A 200 x 100 box with no corner value has r =
  // 16, hence rx = 0.08 and ry = 0.16.
  const float r = std::max(std::min(w, h), 0.0f) * f;
  // With a side of 0 the radii stay 0, and each arc shrinks to seven copies of its corner instead
  // of dividing by zero.
  float rx = 0, ry = 0;
  if (w > 0 && h > 0) {
    rx = r / w;
    ry = r / h;
  }
  const struct {
    float cx, cy, start;
  } corners[] = {{1 - rx, 1 - ry, 0}, {rx, 1 - ry, kPi / 2}, {rx, ry, kPi}, {1 - rx, ry, 3 * kPi / 2}};
  std::vector<Point> out;
  out.reserve(28);
  for (const auto& c : corners) {
    // Seven samples, 15 degrees apart, cover a quarter turn with both ends. The corners run from
    // the bottom right clockwise on the page, so the arcs join in order.
    for (int k = 0; k <= 6; ++k) {
      const float t = c.start + static_cast<float>(k) * kPi / 12;
      out.push_back({c.cx + rx * std::cos(t), c.cy + ry * std::sin(t)});
    }
  }
  return out;
}

std::vector<Point> ellipse() {
  std::vector<Point> out;
  out.reserve(48);
  // The last sample stops one step short of the full turn, because the polygon closes by itself.
  for (int k = 0; k < 48; ++k) {
    const float t = static_cast<float>(k) * 6.2831855f / 48;
    out.push_back({0.5f + 0.5f * std::cos(t), 0.5f + 0.5f * std::sin(t)});
  }
  return out;
}

// Four cubic Bezier segments, each starting where the one before ends. The sample at t = 1 is left
// out, since it would repeat the next segment's first point; that makes 40 points.
std::vector<Point> heart() {
  // Bernstein weights of the ten samples t = 0, 0.1, ..., 0.9.
  static constexpr float kWeights[10][4] = {
      {1, 0, 0, 0},               {0.729f, 0.243f, 0.027f, 0.001f}, {0.512f, 0.384f, 0.096f, 0.008f},
      {0.343f, 0.441f, 0.189f, 0.027f}, {0.216f, 0.432f, 0.288f, 0.064f}, {0.125f, 0.375f, 0.375f, 0.125f},
      {0.064f, 0.288f, 0.432f, 0.216f}, {0.027f, 0.189f, 0.441f, 0.343f}, {0.008f, 0.096f, 0.384f, 0.512f},
      {0.001f, 0.027f, 0.243f, 0.729f}};
  static constexpr Point kSegments[4][4] = {
      {{0.5f, 0.3f}, {0.5f, 0}, {0, 0}, {0, 0.3f}},
      {{0, 0.3f}, {0, 0.6f}, {0.4f, 0.75f}, {0.5f, 1}},
      {{0.5f, 1}, {0.6f, 0.75f}, {1, 0.6f}, {1, 0.3f}},
      {{1, 0.3f}, {1, 0}, {0.5f, 0}, {0.5f, 0.3f}},
  };
  std::vector<Point> out;
  out.reserve(40);
  for (const auto& seg : kSegments) {
    for (const auto& wt : kWeights) {
      Point p;
      for (int i = 0; i < 4; ++i) {
        p.x += wt[i] * seg[i].x;
        p.y += wt[i] * seg[i].y;
      }
      out.push_back(p);
    }
  }
  return out;
}

}  // namespace

std::optional<WrapPolygon> WrapPolygon::from_unit_points(std::span<const Point> points, bool edited) {
  WrapPolygon poly;
  poly.edited = edited;
  for (const Point& p : points) {
    // The limit is on the points kept, so skipped ones do not use it up.
    if (poly.points.size() == WRAP_POLYGON_MAX_VERTICES) break;
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
    // Clamping comes before the cast, since converting a float outside the integer's range is
    // undefined. 0.5 becomes 10800, and 5 would be 108000 but stops at 86400.
    const auto scale = [](float c) {
      // std::round takes halves away from zero.
      return static_cast<std::int32_t>(std::clamp(std::round(c * 21600.0f), -kCoordLimit, kCoordLimit));
    };
    poly.points.push_back({scale(p.x), scale(p.y)});
  }
  if (poly.points.size() < 3) return std::nullopt;
  return poly;
}

std::vector<Point> WrapPolygon::unit_points() const {
  const std::size_t n = std::min(points.size(), WRAP_POLYGON_MAX_VERTICES);
  std::vector<Point> out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    out.push_back({static_cast<float>(points[i].x) / 21600.0f, static_cast<float>(points[i].y) / 21600.0f});
  }
  return out;
}

std::optional<std::vector<Point>> preset_wrap_outline(ShapeKind kind, std::optional<float> corner, float w, float h) {
  w = clamp_size(w);
  h = clamp_size(h);
  switch (kind) {
    case ShapeKind::RoundedRectangle:
      return rounded_rectangle(corner, w, h);
    case ShapeKind::Ellipse:
    case ShapeKind::FlowchartOr:
      return ellipse();
    case ShapeKind::Triangle:
      return std::vector<Point>{{0.5f, 0}, {1, 1}, {0, 1}};
    case ShapeKind::RightTriangle:
      return std::vector<Point>{{0, 0}, {1, 1}, {0, 1}};
    case ShapeKind::Diamond:
      return std::vector<Point>{{0.5f, 0}, {1, 0.5f}, {0.5f, 1}, {0, 0.5f}};
    case ShapeKind::Arrow: {
      // The head is half the height long, as a share of the width: a 200 x 100 arrow has a = 0.75.
      // The cap keeps a from going below 0 on tall boxes, where the head takes the whole width.
      const float a = w > 0 ? 1 - std::min(0.5f * h / w, 1.0f) : 0.5f;
      return std::vector<Point>{{0, 0.3f}, {a, 0.3f}, {a, 0}, {1, 0.5f}, {a, 1}, {a, 0.7f}, {0, 0.7f}};
    }
    case ShapeKind::Star:
      return std::vector<Point>{{0.5f, 0},           {0.617557f, 0.338197f}, {0.975528f, 0.345491f},
                                {0.690211f, 0.561803f}, {0.793893f, 0.904508f}, {0.5f, 0.7f},
                                {0.206107f, 0.904508f}, {0.309789f, 0.561803f}, {0.024472f, 0.345492f},
                                {0.382443f, 0.338197f}};
    case ShapeKind::Heart:
      return heart();
    default:
      return std::nullopt;
  }
}

// Sorts the points, then builds the hull in two passes, out along the top of the page and back
// along the bottom. Each pass drops the last vertex while it does not turn clockwise. The corners
// of a square and its middle give just the four corners; points on one line give its two ends.
std::vector<WrapPoint> convex_hull(std::vector<WrapPoint> points) {
  std::sort(points.begin(), points.end(), [](WrapPoint a, WrapPoint b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
  points.erase(std::unique(points.begin(), points.end()), points.end());
  if (points.size() <= 2) return points;

  std::vector<WrapPoint> hull;
  hull.reserve(points.size() + 1);
  for (const WrapPoint& p : points) {
    while (hull.size() >= 2 && cross(hull[hull.size() - 2], hull.back(), p) <= 0) hull.pop_back();
    hull.push_back(p);
  }
  // The far end is taken off because the way back starts by adding it again.
  hull.pop_back();
  const std::size_t lower = hull.size();
  // The bound on the size keeps this pass from removing vertices of the first one.
  for (auto it = points.rbegin(); it != points.rend(); ++it) {
    while (hull.size() > lower + 1 && cross(hull[hull.size() - 2], hull.back(), *it) <= 0) hull.pop_back();
    hull.push_back(*it);
  }
  // The way back ends on the starting point, which is already the first vertex.
  hull.pop_back();
  return hull;
}

std::vector<WrapPoint> simplify_polygon(std::vector<WrapPoint> points, std::size_t max_vertices) {
  const std::size_t limit = std::max<std::size_t>(max_vertices, 3);
  const std::size_t n = points.size();
  if (n <= limit) return points;

  // A doubly linked ring with every vertex's measure in an ordered set:
  // removing a vertex changes only its two neighbours' measures, so the
  // whole reduction costs O(n log n) instead of a scan per removal. The
  // set orders equal measures by original index, which is the current
  // order too, since removal keeps the order of the rest.
  std::vector<std::size_t> prev(n), next(n);
  for (std::size_t i = 0; i < n; ++i) {
    prev[i] = (i + n - 1) % n;
    next[i] = (i + 1) % n;
  }
  // Twice the triangle's area; the factor does not change the order. A vertex in the middle of a
  // straight edge measures 0 and goes first.
  const auto measure = [&](std::size_t i) {
    const Wide c = cross(points[prev[i]], points[i], points[next[i]]);
    return c < 0 ? -c : c;
  };
  std::vector<Wide> current(n);
  std::set<std::pair<Wide, std::size_t>> order;
  for (std::size_t i = 0; i < n; ++i) {
    current[i] = measure(i);
    order.insert({current[i], i});
  }
  std::vector<bool> removed(n, false);
  for (std::size_t left = n; left > limit; --left) {
    const std::size_t i = order.begin()->second;
    order.erase(order.begin());
    removed[i] = true;
    const std::size_t p = prev[i], q = next[i];
    next[p] = q;
    prev[q] = p;
    // At least four vertices were left before this removal, so p and q are two different vertices.
    for (std::size_t k : {p, q}) {
      // The entry must be erased under its old measure before that changes, or a stale key would
      // stay in the set and be picked later.
      order.erase({current[k], k});
      current[k] = measure(k);
      order.insert({current[k], k});
    }
  }
  std::vector<WrapPoint> out;
  out.reserve(limit);
  for (std::size_t i = 0; i < n; ++i) {
    if (!removed[i]) out.push_back(points[i]);
  }
  return out;
}

}  // namespace tavix::word
