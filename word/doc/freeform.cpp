/*
 * Brings polyline drawings into a bounded form and fits them into a box for painting and
 * hit-testing. A stroke becomes a freeform through from_stroke, which ends in normalize.
 * ink_points_to_box works out one scale for each axis and lets map_ink_paths move the points.
 * ink_distance_in_box measures on those same mapped points, so its distances are in the box's
 * coordinates and not in the drawing's own.
 */
#include "word/doc/freeform.h"

#include <algorithm>
#include <cmath>

namespace tavix::word {
namespace {

constexpr float kCoordLimit = 1000000.0f;

float scale_for(float target, float extent) {
  // A drawing without extent on an axis, such as a level line of height 0, keeps its coordinates
  // at scale 1. So does one so small that the division overflows; otherwise a target of 200 over
  // an extent of 50 gives 4.
  const float s = extent > 0 ? target / extent : 1.0f;
  return std::isfinite(s) ? s : 1.0f;
}

float segment_distance(Point p, Point a, Point b) {
  const float abx = b.x - a.x, aby = b.y - a.y;
  const float len2 = abx * abx + aby * aby;
  float t = 0;
  // t is the place of the projection along the segment, held to its ends. For a (0,0), b (10,0)
  // and p (13,4), t is 130 / 100, cut to 1, so the distance runs to b and is 5. When a and b
  // coincide t stays 0, which also avoids dividing by zero.
  if (len2 > 0) t = std::clamp(((p.x - a.x) * abx + (p.y - a.y) * aby) / len2, 0.0f, 1.0f);
  const float qx = a.x + t * abx, qy = a.y + t * aby;
  return std::hypot(p.x - qx, p.y - qy);
}

}  // namespace

std::optional<InkTool> ink_tool_from_name(std::string_view name) {
  const auto& names = EnumNames<InkTool>::names;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (name.size() != names[i].size()) continue;
    bool same = true;
    for (std::size_t k = 0; k < name.size() && same; ++k) {
      // Only the given name is lowered, so the table's names must be lower case. Their order must
      // be that of the enumerators, since the index becomes the tool.
      const char c = (name[k] >= 'A' && name[k] <= 'Z') ? static_cast<char>(name[k] - 'A' + 'a') : name[k];
      same = c == names[i][k];
    }
    if (same) return static_cast<InkTool>(i);
  }
  return std::nullopt;
}

float ink_tool_default_alpha(InkTool tool) {
  switch (tool) {
    case InkTool::Pen: return 1.0f;
    case InkTool::Pencil: return 0.85f;
    case InkTool::Highlighter: return 0.5f;
  }
  return 1.0f;
}

Freeform Freeform::from_stroke(InkTool tool, std::vector<Point> points, float w, float h) {
  Freeform f;
  f.paths.push_back({std::move(points), false});
  f.w = w;
  f.h = h;
  f.alpha = ink_tool_default_alpha(tool);
  f.ink = tool;
  f.normalize();
  return f;
}

Freeform& Freeform::normalize() {
  // Finiteness is tested first because clamp passes NaN through. An infinite size becomes 0, not
  // the limit.
  w = std::isfinite(w) ? std::clamp(w, 0.0f, kCoordLimit) : 0.0f;
  h = std::isfinite(h) ? std::clamp(h, 0.0f, kCoordLimit) : 0.0f;
  alpha = std::isfinite(alpha) ? std::clamp(alpha, 0.0f, 1.0f) : 1.0f;
  // The cut comes before empty paths are dropped, so those use up places: of 300 paths whose first
  // 10 alone are empty, 246 remain.
  if (paths.size() > FREEFORM_MAX_PATHS) paths.resize(FREEFORM_MAX_PATHS);
  for (FreePath& path : paths) {
    // Points that are not finite go before the cut to the maximum, so they take no place from
    // usable ones.
    std::erase_if(path.pts, [](const Point& p) { return !std::isfinite(p.x) || !std::isfinite(p.y); });
    if (path.pts.size() > FREEFORM_MAX_POINTS) path.pts.resize(FREEFORM_MAX_POINTS);
    for (Point& p : path.pts) {
      p.x = std::clamp(p.x, -kCoordLimit, kCoordLimit);
      p.y = std::clamp(p.y, -kCoordLimit, kCoordLimit);
    }
  }
  // Must come last, since removing points above can leave a path empty.
  std::erase_if(paths, [](const FreePath& p) { return p.pts.empty(); });
  return *this;
}

std::vector<Point> map_points(std::span<const Point> points, std::size_t max_points, float sx, float sy, float ox,
                              float oy) {
  const std::size_t m = std::min(max_points, points.size());
  std::vector<Point> out;
  out.reserve(m);
  for (std::size_t i = 0; i < m; ++i) {
    // Each product is rounded to a float before the addition, so painting
    // and hit-testing agree to the bit; the build compiles in ISO mode,
    // where the compiler does not contract this into a fused multiply-add.
    const float px = points[i].x * sx;
    const float py = points[i].y * sy;
    out.push_back({px + ox, py + oy});
  }
  return out;
}

std::vector<FreePath> map_ink_paths(std::span<const FreePath> paths, std::size_t max_paths, float sx, float sy,
                                    float ox, float oy) {
  const std::size_t n = std::min(max_paths, paths.size());
  std::vector<FreePath> out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    out.push_back({map_points(paths[i].pts, FREEFORM_MAX_POINTS, sx, sy, ox, oy), paths[i].closed});
  }
  return out;
}

std::vector<FreePath> ink_points_to_box(const Freeform& freeform, float x, float y, float width, float height) {
  return map_ink_paths(freeform.paths, FREEFORM_MAX_PATHS, scale_for(width, freeform.w), scale_for(height, freeform.h),
                       x, y);
}

std::optional<float> ink_distance_in_box(const Freeform& freeform, float x, float y, float width, float height,
                                         float px, float py) {
  const std::vector<FreePath> paths = ink_points_to_box(freeform, x, y, width, height);
  const Point p{px, py};
  std::optional<float> best;
  const auto consider = [&best](float d) {
    // Distances that overflowed or came from a box that is not finite are ignored; if no other is
    // left, the result is none.
    if (std::isfinite(d) && (!best || d < *best)) best = d;
  };
  for (const FreePath& path : paths) {
    const auto& pts = path.pts;
    // A single point has no segment, so the loop below would miss it.
    if (pts.size() == 1) {
      consider(std::hypot(px - pts[0].x, py - pts[0].y));
      continue;
    }
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) consider(segment_distance(p, pts[i], pts[i + 1]));
    // With two points the closing segment would be the one already measured.
    if (path.closed && pts.size() > 2) consider(segment_distance(p, pts.back(), pts.front()));
  }
  return best;
}

}  // namespace tavix::word
