// The ink shape recogniser: a deterministic geometric classifier of one
// stroke's points into a line, an arrow, a rectangle or square, an ellipse
// or circle, or a polygon of 3 to 8 corners.
#include <algorithm>
#include <cmath>
#include <limits>

#include "word/engine/ink.h"

#include "word/engine/detail/orderings.h"
#include "word/engine/detail/ink.h"

namespace tavix::word {

namespace {

constexpr float kInkInf = std::numeric_limits<float>::infinity();
// Degrees in one radian, as std::acos and std::atan2 answer in radians while the angle limits
// below are in degrees.
constexpr float kInkDeg = 57.29578f;

float ink_dist(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

float ink_segment_dist(Point p, Point a, Point b) { return ink_segment_distance(p, a, b); }

// Measures to the outline, not the area, so a point in the middle is as far off as its nearest
// edge. The modulo joins the last corner back to the first. An empty outline gives infinity, which
// fails a tolerance test.
float ink_polygon_dist(std::span<const Point> v, Point p) {
  float best = kInkInf;
  for (std::size_t i = 0; i < v.size(); ++i) best = std::min(best, ink_segment_dist(p, v[i], v[(i + 1) % v.size()]));
  return best;
}

struct InkBox {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  float w() const { return x1 - x0; }
  float h() const { return y1 - y0; }
};

// Starts from p[0], so the caller must pass at least one point.
InkBox ink_bounds(std::span<const Point> p) {
  InkBox b{p[0].x, p[0].y, p[0].x, p[0].y};
  for (const Point& q : p) {
    b.x0 = std::min(b.x0, q.x);
    b.y0 = std::min(b.y0, q.y);
    b.x1 = std::max(b.x1, q.x);
    b.y1 = std::max(b.y1, q.y);
  }
  return b;
}

// The box kept, or made a square of the mean side about the same centre.
void ink_snap_box(InkShape& s) {
  // ink_shape_name compares w and h with ==, so a shape is named a square or circle only if both
  // sides leave here as the same float.
  const EllipseBox b = snap_near_circle(EllipseBox{s.x, s.y, s.w, s.h});
  s.x = float(b.x);
  s.y = float(b.y);
  s.w = float(b.w);
  s.h = float(b.h);
}

InkShape ink_box_shape(InkShape::Kind kind, const InkBox& b) {
  InkShape s;
  s.kind = kind;
  s.x = b.x0;
  s.y = b.y0;
  s.w = b.w();
  s.h = b.h();
  ink_snap_box(s);
  return s;
}

InkShape ink_arrow(Point from, Point to) {
  InkShape s;
  s.kind = InkShape::Kind::Arrow;
  s.from = from;
  s.to = to;
  s.head_end = true;
  return s;
}

// The shaft runs from the first point to index tip. Its length is the straight distance between
// the two, not the length of the drawn path.
struct InkShaft {
  std::size_t tip = 0;
  Point at;
  float length = 0;
};

// Finds where the pen first stopped moving away from its starting point, and accepts that as the
// tip if the stroke up to there is straight. Both arrow readers start here and read the head from
// the points after the tip.
std::optional<InkShaft> ink_find_shaft(std::span<const Point> p) {
  const Point a = p[0];
  float maxd = 0;
  for (const Point& q : p) maxd = std::max(maxd, ink_dist(a, q));
  // The first point near the greatest distance starts the search, as the head may reach slightly
  // farther than the tip. With maxd 100 the threshold is 97; with maxd 20 the floor of 2 applies
  // and it is 18.
  const float threshold = maxd - std::max(0.03f * maxd, 2.0f);
  std::size_t i = 0;
  while (i < p.size() && ink_dist(a, p[i]) < threshold) ++i;
  if (i == p.size()) return std::nullopt;
  float run = ink_dist(a, p[i]);
  std::size_t tip = i;
  // Follows the distance while it grows and forgives dips of up to 0.5. Distances 97, 99, 98.7,
  // 100, 92 put the tip at 100: 98.7 is within 0.5 of 99, but 92 ends the walk.
  for (std::size_t k = i + 1; k < p.size(); ++k) {
    const float d = ink_dist(a, p[k]);
    if (d >= run) {
      run = d;
      tip = k;
    } else if (d < run - 0.5f) {
      break;
    }
  }
  const float shaft = ink_dist(p[tip], a);
  if (shaft < 6) return std::nullopt;
  // A shaft of 100 may stray 6 units from the straight line, and a short one 1.5. Points after the
  // tip aren't tested, since they belong to the head.
  const float tol = std::max(0.06f * shaft, 1.5f);
  for (std::size_t k = 0; k <= tip; ++k) {
    if (ink_segment_dist(p[k], a, p[tip]) > tol) return std::nullopt;
  }
  return InkShaft{tip, p[tip], shaft};
}

// Reads a head drawn as two separate barbs: out from the tip, back to it, and out again. Each trip
// away gives one barb, taken at its farthest point, and arrowhead_barbs_ok then judges the pair.
std::optional<InkShape> ink_open_head_arrow(std::span<const Point> p) {
  const auto shaft = ink_find_shaft(p);
  if (!shaft) return std::nullopt;
  const Point tip = shaft->at;
  float d = 0;
  for (std::size_t k = shaft->tip; k < p.size(); ++k) d = std::max(d, ink_dist(tip, p[k]));
  std::vector<Point> barbs;
  std::vector<float> barb_dist;
  bool in_run = false;
  float return_dist = kInkInf;
  for (std::size_t k = shaft->tip; k < p.size(); ++k) {
    const float dk = ink_dist(tip, p[k]);
    // A point counts as out on a barb beyond a quarter of the farthest reach d, so small wobbles
    // around the tip don't start a trip. A third trip rules the head out.
    if (dk > 0.25f * d) {
      if (!in_run) {
        if (barbs.size() == 2) return std::nullopt;
        barbs.push_back(p[k]);
        barb_dist.push_back(dk);
        in_run = true;
      } else if (dk > barb_dist.back()) {
        barbs.back() = p[k];
        barb_dist.back() = dk;
      }
    } else {
      in_run = false;
      // The closest return is tracked only between the first and second barb, because the size is
      // 0 before and 2 after.
      if (barbs.size() == 1) return_dist = std::min(return_dist, dk);
    }
  }
  if (barbs.size() != 2 || !(shaft->length > 0)) return std::nullopt;
  // With barbs of 20 and 18 the pen must have come back within 6.3 of the tip. This keeps out a
  // stroke that crosses from one barb to the other.
  if (!(return_dist <= 0.35f * std::min(barb_dist[0], barb_dist[1]))) return std::nullopt;
  if (!arrowhead_barbs_ok(p[0], tip, barbs[0], barbs[1])) return std::nullopt;
  return ink_arrow(p[0], tip);
}

// Reads a head drawn as a triangle: out to one barb, across to the other and back to the tip. The
// farthest point from the tip becomes b1, and the point farthest from the line between the tip and
// b1 becomes b2.
std::optional<InkShape> ink_closed_head_arrow(std::span<const Point> p) {
  const auto shaft = ink_find_shaft(p);
  if (!shaft || shaft->tip + 1 >= p.size()) return std::nullopt;
  const Point tip = shaft->at;
  Point b1 = p[shaft->tip + 1];
  float far1 = -1;
  for (std::size_t k = shaft->tip + 1; k < p.size(); ++k) {
    const float dk = ink_dist(tip, p[k]);
    if (dk > far1) {
      far1 = dk;
      b1 = p[k];
    }
  }
  Point b2 = b1;
  float far2 = -1;
  const bool same = b1.x == tip.x && b1.y == tip.y;
  for (std::size_t k = shaft->tip + 1; k < p.size(); ++k) {
    const float dk = same ? ink_dist(tip, p[k]) : ink_segment_dist(p[k], tip, b1);
    if (dk > far2) {
      far2 = dk;
      b2 = p[k];
    }
  }
  const float m = std::min(ink_dist(b1, tip), ink_dist(b2, tip));
  // The stroke must end near the tip, within 35% of the shorter barb, or the triangle isn't
  // closed.
  if (!(m > 0) || ink_dist(p.back(), tip) > 0.35f * m) return std::nullopt;
  const Point tri[3] = {tip, b1, b2};
  // The head has to follow the sides of the triangle as well as touch its corners. A first barb of
  // 20 allows a stray of 3.
  const float tol = std::max(0.15f * ink_dist(b1, tip), 1.5f);
  for (std::size_t k = shaft->tip; k < p.size(); ++k) {
    if (ink_polygon_dist(tri, p[k]) > tol) return std::nullopt;
  }
  if (!arrowhead_barbs_ok(p[0], tip, b1, b2)) return std::nullopt;
  return ink_arrow(p[0], tip);
}

// The change of heading at a corner: 0 is straight on, 90 a square corner, 180 a full turn back. A
// side of no length gives 0, so polygon_corners drops such a corner early. The clamp matters
// because rounding can push the cosine past 1, where acos gives NaN.
float ink_turn_angle(Point prev, Point at, Point next) {
  const float ax = at.x - prev.x, ay = at.y - prev.y, bx = next.x - at.x, by = next.y - at.y;
  const float la = std::hypot(ax, ay), lb = std::hypot(bx, by);
  if (!(la > 0) || !(lb > 0)) return 0;
  return std::acos(std::clamp((ax * bx + ay * by) / (la * lb), -1.0f, 1.0f)) * kInkDeg;
}

}  // namespace

float ink_segment_distance(Point p, Point a, Point b) {
  const float abx = b.x - a.x, aby = b.y - a.y;
  const float len2 = abx * abx + aby * aby;
  if (!(len2 > 0)) return ink_dist(p, a);
  // Clamping t keeps the nearest point between a and b. For p (12,3), a (0,0) and b (10,0), t is
  // 1.2 and becomes 1, so the distance is about 3.6 to b, not 3 to the endless line.
  const float t = std::clamp(((p.x - a.x) * abx + (p.y - a.y) * aby) / len2, 0.0f, 1.0f);
  return std::hypot(p.x - (a.x + t * abx), p.y - (a.y + t * aby));
}

std::vector<Point> clean_ink_points(std::span<const Point> points) {
  std::vector<Point> out;
  // The cap counts the input points, before any are dropped, so points past it aren't read even
  // when earlier ones are skipped.
  const std::size_t n = std::min(points.size(), kInkMaxStrokePoints);
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Point& p = points[i];
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || std::fabs(p.x) >= 1e6f || std::fabs(p.y) >= 1e6f) continue;
    // Compares with the last point kept, so a repeat on the far side of a dropped point goes too.
    // A later return to an old position stays, which closed shapes need.
    if (!out.empty() && out.back().x == p.x && out.back().y == p.y) continue;
    out.push_back(p);
  }
  return out;
}

// All three vectors start at the tip: back points to the tail, w1 and w2 to the barb ends. Each
// barb must lie 15 to 75 degrees off the shaft and measure 5% to 50% of it, so a shaft of 100
// takes barbs of 5 to 50.
bool arrowhead_barbs_fit(Point back, float shaft, Point w1, Point w2) {
  const Point w[2] = {w1, w2};
  const float L = shaft;
  float l[2], theta[2], cross[2];
  for (int i = 0; i < 2; ++i) {
    l[i] = std::hypot(w[i].x, w[i].y);
    if (!(L > 0) || !(l[i] > 0)) return false;
    const float vl = std::hypot(back.x, back.y);
    if (!(vl > 0)) return false;
    theta[i] = std::acos(std::clamp((back.x * w[i].x + back.y * w[i].y) / (vl * l[i]), -1.0f, 1.0f)) * kInkDeg;
    if (theta[i] < 15 || theta[i] > 75) return false;
    if (l[i] < 0.05f * L || l[i] > 0.5f * L) return false;
    cross[i] = back.x * w[i].y - back.y * w[i].x;
  }
  // Cross products of opposite sign put the barbs on opposite sides of the shaft.
  if (!(cross[0] * cross[1] < 0)) return false;
  // The barbs may be uneven, as hand drawing is: 20 and 45 pass with a ratio of 2.25, while 15 and
  // 45 fail with 3.
  if (std::max(l[0], l[1]) > 2.5f * std::min(l[0], l[1])) return false;
  return std::fabs(theta[0] - theta[1]) <= 35;
}

bool arrowhead_barbs_ok(Point a, Point t, Point b1, Point b2) {
  return arrowhead_barbs_fit({a.x - t.x, a.y - t.y}, std::hypot(a.x - t.x, a.y - t.y), {b1.x - t.x, b1.y - t.y},
                             {b2.x - t.x, b2.y - t.y});
}

// Keeps both ends, then splits each span at its farthest point until no point strays more than
// tol. The flags are set by index, so the order in which spans leave the stack doesn't change the
// result.
std::vector<Point> simplify_polyline(std::span<const Point> chain, float tol) {
  if (chain.size() < 3) return {chain.begin(), chain.end()};
  std::vector<bool> keep(chain.size(), false);
  keep.front() = keep.back() = true;
  std::vector<std::pair<std::size_t, std::size_t>> spans{{0, chain.size() - 1}};
  while (!spans.empty()) {
    const auto [a, b] = spans.back();
    spans.pop_back();
    if (b <= a + 1) continue;
    float far = -1;
    std::size_t at = a;
    for (std::size_t k = a + 1; k < b; ++k) {
      const float d = ink_segment_dist(chain[k], chain[a], chain[b]);
      if (d > far) {
        far = d;
        at = k;
      }
    }
    if (far > tol) {
      keep[at] = true;
      spans.push_back({a, at});
      spans.push_back({at, b});
    }
  }
  std::vector<Point> out;
  for (std::size_t k = 0; k < chain.size(); ++k)
    if (keep[k]) out.push_back(chain[k]);
  return out;
}

// Treats the stroke as a closed loop and cuts it at the point farthest from the start, which gives
// each half two distinct ends to simplify between. The corners found are then thinned, but not
// below three.
std::vector<Point> polygon_corners(std::span<const Point> p, float diag) {
  if (p.empty()) return {};
  const float tol = 0.05f * diag;
  std::size_t f = 0;
  float far = -1;
  for (std::size_t k = 0; k < p.size(); ++k) {
    const float d = ink_dist(p[0], p[k]);
    if (d > far) {
      far = d;
      f = k;
    }
  }
  std::vector<Point> first(p.begin(), p.begin() + static_cast<std::ptrdiff_t>(f) + 1);
  std::vector<Point> second(p.begin() + static_cast<std::ptrdiff_t>(f), p.end());
  // Going back to the start closes the loop, so the gap between the last and first points is
  // simplified as a side too.
  second.push_back(p[0]);
  std::vector<Point> s1 = simplify_polyline(first, tol), s2 = simplify_polyline(second, tol);
  std::vector<Point> v;
  // Each half drops its last point because the other half begins with it; otherwise both joints
  // would appear twice.
  v.insert(v.end(), s1.begin(), s1.end() - 1);
  v.insert(v.end(), s2.begin(), s2.end() - 1);
  // One corner goes per pass, as its removal changes the turns of its neighbours. Nearly straight
  // corners under 30 degrees go first, and short sides are looked at once none of those remain.
  while (v.size() > 3) {
    const std::size_t n = v.size();
    std::vector<float> turn(n);
    for (std::size_t i = 0; i < n; ++i) turn[i] = ink_turn_angle(v[(i + n - 1) % n], v[i], v[(i + 1) % n]);
    const std::size_t least = static_cast<std::size_t>(std::min_element(turn.begin(), turn.end()) - turn.begin());
    if (turn[least] < 30) {
      v.erase(v.begin() + static_cast<std::ptrdiff_t>(least));
      continue;
    }
    bool removed = false;
    for (std::size_t i = 0; i < n && !removed; ++i) {
      const std::size_t j = (i + 1) % n;
      // Two corners closer than a tenth of the diagonal are taken as one rounded corner, and the
      // one with the sharper turn stays.
      if (ink_dist(v[i], v[j]) < 0.1f * diag) {
        const std::size_t drop = turn[i] < turn[j] ? i : j;
        v.erase(v.begin() + static_cast<std::ptrdiff_t>(drop));
        removed = true;
      }
    }
    if (!removed) break;
  }
  return v;
}

EdgeDirection edge_direction_class(Point from, Point to) {
  float a = std::atan2(to.y - from.y, to.x - from.x) * kInkDeg;
  // An edge has the same class whichever way it was drawn. From (0,0) to (-10,-1) the angle is
  // about -174.3, which becomes 5.7 after adding 180 and so is Horizontal.
  a = std::fmod(a, 180.0f);
  if (a < 0) a += 180;
  if (a <= 15 || a >= 165) return EdgeDirection::Horizontal;
  if (a >= 75 && a <= 105) return EdgeDirection::Vertical;
  return EdgeDirection::Other;
}

bool is_axis_rectangle(std::span<const Point> v) {
  if (v.size() != 4) return false;
  EdgeDirection c[4];
  for (std::size_t i = 0; i < 4; ++i) {
    c[i] = edge_direction_class(v[i], v[(i + 1) % 4]);
    if (c[i] == EdgeDirection::Other) return false;
  }
  // Directions must alternate; two horizontal edges in a row would mean a side folded or bent, not
  // a rectangle.
  for (std::size_t i = 0; i < 4; ++i)
    if (c[i] == c[(i + 1) % 4]) return false;
  return true;
}

// Tries the shapes in a fixed order, and the first match wins: line, arrow, close ellipse,
// rectangle or polygon, then loose ellipse. A stroke under 6 units in both directions, or one that
// fits nothing, gives a default InkShape.
InkShape recognize_ink_shape(std::span<const Point> points) {
  const std::vector<Point> p = clean_ink_points(points);
  const std::size_t n = p.size();
  if (n < 2) return {};
  const InkBox box = ink_bounds(p);
  const float w = box.w(), h = box.h();
  const float size = std::max(w, h), diag = std::hypot(w, h);
  if (size < 6) return {};
  float length = 0;
  for (std::size_t k = 1; k < n; ++k) length += ink_dist(p[k - 1], p[k]);
  const Point first = p.front(), last = p.back();
  const float chord = ink_dist(first, last);
  // A line's ends lie nearly as far apart as the path is long: a chord of 100 passes with a path
  // of 110 but not with 120.
  if (chord > 0.85f * length && chord >= 6) {
    const float tol = std::max(0.06f * chord, 1.5f);
    if (std::all_of(p.begin(), p.end(), [&](Point q) { return ink_segment_dist(q, first, last) <= tol; })) {
      InkShape s;
      s.kind = InkShape::Kind::Line;
      s.from = first;
      s.to = last;
      return s;
    }
  }
  // An arrow may be drawn from its head. Reading the points backwards lets the same code find it,
  // and from and to still run from tail to head.
  const std::vector<Point> reversed(p.rbegin(), p.rend());
  if (auto a = ink_open_head_arrow(p)) return *a;
  if (auto a = ink_open_head_arrow(reversed)) return *a;
  if (auto a = ink_closed_head_arrow(p)) return *a;
  if (auto a = ink_closed_head_arrow(reversed)) return *a;
  // From here on the stroke must be closed. A loop is at least twice as long as its larger side,
  // and its ends must meet within 20% of that side.
  if (2 * size > length || chord > 0.2f * size) return {};
  float err = kInkInf;
  const float rx = w / 2, ry = h / 2;
  if (rx > 0 && ry > 0) {
    const float cx = box.x0 + rx, cy = box.y0 + ry;
    double sum = 0;
    for (const Point& q : p) {
      // Scaled by the two radii, a point on the ellipse that fills the box lies at exactly 1, so e
      // is its relative error. An evenly drawn square scores about 0.19 overall, well above both
      // ellipse limits.
      const double e = std::hypot((q.x - cx) / rx, (q.y - cy) / ry) - 1.0;
      sum += e * e;
    }
    err = static_cast<float>(std::sqrt(sum / static_cast<double>(n)));
  }
  const bool round_enough = w > 0.2f * size && h > 0.2f * size;
  if (round_enough && err < 0.06f) return ink_box_shape(InkShape::Kind::Ellipse, box);
  std::vector<Point> v = polygon_corners(p, diag);
  if (v.size() >= 3 &&
      std::all_of(p.begin(), p.end(), [&](Point q) { return ink_polygon_dist(v, q) <= 0.08f * diag; })) {
    // The box comes from the four corners, so a bulge along a side doesn't widen the rectangle,
    // and a slight tilt is straightened.
    if (v.size() == 4 && is_axis_rectangle(v)) return ink_box_shape(InkShape::Kind::Rectangle, ink_bounds(v));
    if (v.size() <= 8) {
      InkShape s;
      s.kind = InkShape::Kind::Polygon;
      s.vertices = std::move(v);
      return s;
    }
  }
  // A rough ellipse waits until the polygons have been refused, since an error between 0.06 and
  // 0.1 could also be a shape with many corners.
  if (round_enough && err < 0.1f) return ink_box_shape(InkShape::Kind::Ellipse, box);
  return {};
}

std::string_view ink_shape_name(const InkShape& s) {
  switch (s.kind) {
    case InkShape::Kind::None: return "";
    case InkShape::Kind::Line: return "line";
    case InkShape::Kind::Arrow: return "arrow";
    case InkShape::Kind::Rectangle: return s.w == s.h ? "square" : "rectangle";
    case InkShape::Kind::Ellipse: return s.w == s.h ? "circle" : "ellipse";
    case InkShape::Kind::Polygon: return s.vertices.size() == 3 ? "triangle" : "polygon";
  }
  return "";
}

}  // namespace tavix::word
