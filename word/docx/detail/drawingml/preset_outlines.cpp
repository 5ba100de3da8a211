/*
 * Turns DrawingML preset names and their adjust values into outlines made of straight segments.
 * outline_path has the points computed in a box whose corner is at 0,0, then flips, rotates and
 * moves them and writes the path segments. preset_shape_kind tells which presets map to a model
 * shape kind instead. The remaining functions supply points for arrows, arcs and pentagons, or
 * read texts from diagram XML.
 */
#include "word/docx/detail/drawingml/preset_outlines.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "word/docx/detail/drawingml/draw_text.h"
#include "word/docx/detail/unicode.h"

namespace tavix {

using word::ShapeKind;

namespace {

using Point = std::array<double, 2>;

// Limited to 0..m, or 0 when m is negative.
double clamp_up_to(double v, double m) {
  // Written as !(m > 0) so that NaN also gives 0; the same holds for `v` below.
  if (!(m > 0)) return 0;
  if (!(v > 0)) return 0;
  return std::min(v, m);
}

double radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

float clamp_coord(double v) {
  // std::clamp would return NaN unchanged, so it is caught first; infinities end at the limit.
  if (std::isnan(v)) return 0;
  return float(std::clamp(v, -14400.0, 14400.0));
}

std::vector<Point> ellipse_arc(double cx, double cy, double rx, double ry, double start, double sweep, bool reverse) {
  std::vector<Point> out;
  // Gives 37 points, both ends included. A 90 degree sweep steps by 2.5 degrees, and `reverse`
  // lists the same points from the other end.
  for (int i = 0; i <= 36; ++i) {
    const int k = reverse ? 36 - i : i;
    const double t = radians(start + k * sweep / 36.0);
    out.push_back({cx + rx * std::cos(t), cy + ry * std::sin(t)});
  }
  return out;
}

double sweep_of(double start, double end) {
  // std::fmod keeps the sign of the difference, so 270 to 90 gives -180 and becomes 180. Equal
  // angles give 0, not a full turn.
  double s = std::fmod(end - start, 360.0);
  if (s < 0) s += 360;
  return s;
}

// Gives the points before flipping, rotation and placing. `closed` stays true except for the two
// line presets, and a name without a branch gets the plain rectangle.
std::vector<Point> outline_points(std::string_view p, const XmlElement* g, double w, double h, bool& closed) {
  closed = true;
  const double ss = std::min(w, h);
  // Guides count in 100000ths, so 50000 reads as 0.5.
  auto t = [&](std::string_view guide, double fallback) { return read_adjust_value(g, guide, fallback) / 100000.0; };
  if (p == "diamond") return {{w / 2, 0}, {w, h / 2}, {w / 2, h}, {0, h / 2}};
  if (p == "triangle") return {{clamp_up_to(w * t("adj", 50000), w), 0}, {w, h}, {0, h}};
  if (p == "rtTriangle") return {{0, 0}, {0, h}, {w, h}};
  if (p == "parallelogram") {
    // In a 200 by 100 box the default slant is 100 * 0.25 = 25, which puts the top left corner at
    // (25,0) and the bottom right one at (175,100).
    const double a = clamp_up_to(ss * t("adj", 25000), w);
    return {{0, h}, {a, 0}, {w, 0}, {w - a, h}};
  }
  if (p == "trapezoid") {
    // The limit of half the width stops the top corners from crossing; at the limit they meet in
    // one point.
    const double a = clamp_up_to(ss * t("adj", 25000), w / 2);
    return {{0, h}, {a, 0}, {w - a, 0}, {w, h}};
  }
  if (p == "hexagon") {
    const double a = clamp_up_to(ss * t("adj", 25000), w / 2);
    return {{0, h / 2}, {a, 0}, {w - a, 0}, {w, h / 2}, {w - a, h}, {a, h}};
  }
  if (p == "chevron") {
    const double a = clamp_up_to(ss * t("adj", 50000), w);
    return {{0, 0}, {w - a, 0}, {w, h / 2}, {w - a, h}, {0, h}, {a, h / 2}};
  }
  if (p == "homePlate") {
    const double b = w - clamp_up_to(ss * t("adj", 50000), w);
    return {{0, 0}, {b, 0}, {w, h / 2}, {b, h}, {0, h}};
  }
  if (p == "pentagon") {
    const auto pts = pentagon_points(w / 2, h / 2);
    return {pts.begin(), pts.end()};
  }
  if (p == "roundRect") {
    const double r = clamp_up_to(ss * t("adj", 16667), ss / 2);
    // Corners run from the top right through bottom right and bottom left to the top left, each
    // with seven points 15 degrees apart. The order matters, because the straight sides are the
    // lines from one corner's last point to the next one's first.
    const Point centres[4] = {{w - r, r}, {w - r, h - r}, {r, h - r}, {r, r}};
    std::vector<Point> out;
    for (int c = 0; c < 4; ++c)
      for (int k = 0; k < 7; ++k) {
        const double a = radians(-90.0 + 90.0 * c + 15.0 * k);
        out.push_back({centres[c][0] + r * std::cos(a), centres[c][1] + r * std::sin(a)});
      }
    return out;
  }
  if (p == "rightArrow" || p == "leftArrow" || p == "upArrow" || p == "downArrow") {
    const bool horizontal = p == "rightArrow" || p == "leftArrow";
    // The arrow is built pointing right, so vertical ones pass the height as length;
    // orient_arrow_points then turns the result.
    const auto pts = arrow_outline(horizontal ? w : h, horizontal ? h : w, t("adj1", 50000), t("adj2", 50000));
    return orient_arrow_points(p, {pts.begin(), pts.end()}, w, h);
  }
  if (p == "leftRightArrow" || p == "upDownArrow") {
    const bool horizontal = p == "leftRightArrow";
    const double L = horizontal ? w : h, B = horizontal ? h : w;
    // `a` is the length of a head and `c` half the shaft's thickness. A 200 by 100 box with
    // default values gives 50 and 25, so the shaft runs from y = 25 to y = 75.
    const double a = clamp_up_to(ss * t("adj2", 50000), L / 2);
    const double c = clamp_up_to(t("adj1", 50000) * B / 2, B / 2);
    std::vector<Point> out{{0, B / 2},         {a, 0},     {a, B / 2 - c}, {L - a, B / 2 - c}, {L - a, 0},
                           {L, B / 2},         {L - a, B}, {L - a, B / 2 + c}, {a, B / 2 + c}, {a, B}};
    return transpose_up_down_arrow(p, std::move(out));
  }
  if (p == "pie") {
    // Angles count in 60000ths of a degree, so the default end of 16200000 is 270 degrees.
    const double start = read_adjust_value(g, "adj1", 0) / 60000.0;
    const double end = read_adjust_value(g, "adj2", 16200000) / 60000.0;
    // The centre comes first, so closing the path draws the second straight edge of the slice.
    std::vector<Point> out{{w / 2, h / 2}};
    for (const Point& q : ellipse_arc(w / 2, h / 2, w / 2, h / 2, start, sweep_of(start, end), false)) out.push_back(q);
    return out;
  }
  if (p == "blockArc") {
    const double start = read_adjust_value(g, "adj1", 10800000) / 60000.0;
    const double end = read_adjust_value(g, "adj2", 0) / 60000.0;
    // Limiting the ring's thickness to half the shorter side keeps both inner radii from going
    // below 0.
    const double d = clamp_up_to(ss * t("adj3", 25000), ss / 2);
    const double sweep = sweep_of(start, end);
    return block_arc_points(OutlineArc{start, sweep, w / 2, w / 2, h / 2, h / 2},
                            OutlineArc{start, sweep, w / 2, w / 2 - d, h / 2, h / 2 - d});
  }
  if (p == "line" || p == "straightConnector1") {
    // Left open, so outline_path adds no Close segment.
    closed = false;
    return {{0, 0}, {w, h}};
  }
  return {{0, 0}, {w, 0}, {w, h}, {0, h}};
}

}  // namespace

std::array<OutlinePoint, 5> pentagon_points(double rx, double ry) {
  std::array<OutlinePoint, 5> out;
  for (int i = 0; i < 5; ++i) {
    // Starts at -90 degrees, the top point (rx, 0), and goes on in steps of 72 degrees around the
    // centre (rx, ry).
    const double a = radians(72.0 * i - 90.0);
    out[std::size_t(i)] = {rx + rx * std::cos(a), ry + ry * std::sin(a)};
  }
  return out;
}

std::vector<OutlinePoint> block_arc_points(const std::optional<OutlineArc>& outer,
                                           const std::optional<OutlineArc>& inner) {
  std::vector<OutlinePoint> out;
  const auto point = [&](const OutlineArc& a, int k) {
    const double t = (a.start + a.sweep * k / 36.0) * 0.017453292519943295;
    out.push_back({a.cx + a.rx * std::cos(t), a.cy + a.ry * std::sin(t)});
  };
  if (outer)
    for (int k = 0; k <= 36; ++k) point(*outer, k);
  // The inner arc runs backwards, so it continues from the outer arc's end and the two form one
  // ring. Either arc may be absent and then adds no points.
  if (inner)
    for (int k = 36; k >= 0; --k) point(*inner, k);
  return out;
}

std::vector<OutlinePoint> transpose_up_down_arrow(std::string_view preset, std::vector<OutlinePoint> points) {
  if (preset == "upDownArrow")
    for (OutlinePoint& q : points) std::swap(q[0], q[1]);
  return points;
}

std::vector<OutlinePoint> orient_arrow_points(std::string_view preset, std::vector<OutlinePoint> points, double w,
                                              double h) {
  for (OutlinePoint& q : points) {
    // Expects points built with length `h` for vertical arrows: the tip (h, w/2) of an upArrow
    // becomes (w/2, 0). A rightArrow passes through unchanged.
    if (preset == "upArrow") q = {q[1], h - q[0]};
    else if (preset == "leftArrow") q = {w - q[0], q[1]};
    else if (preset == "downArrow") q = {q[1], q[0]};
  }
  return points;
}

std::string runs_text(std::span<const XmlNode> children, std::string_view name) {
  std::string out;
  // Looks at direct children only and joins their texts without a separator.
  for (const XmlNode& n : children) {
    const XmlElement* r = n.element();
    if (!r || r->name != name) continue;
    if (const XmlElement* t = r->child("a:t")) out += t->text();
  }
  return out;
}

// All or nothing: one point without a paragraph or without a number gives none for the whole list,
// while an empty list of points gives an empty result.
std::optional<std::vector<std::pair<std::string, std::uint8_t>>> diagram_point_texts(
    std::span<const XmlElement* const> points, std::span<const std::optional<std::uint8_t>> numbers) {
  std::vector<std::pair<std::string, std::uint8_t>> out;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const XmlElement* pt = points[i];
    const XmlElement* t = pt && !pt->children.empty() ? pt->child("dgm:t") : nullptr;
    const XmlElement* p = t && !t->children.empty() ? t->child("a:p") : nullptr;
    if (!p) return std::nullopt;
    if (i >= numbers.size() || !numbers[i]) return std::nullopt;
    out.emplace_back(runs_text(p->children, "a:r"), *numbers[i]);
  }
  return out;
}

std::optional<ShapeKind> preset_shape_kind(std::string_view p) {
  if (p == "roundRect") return ShapeKind::RoundedRectangle;
  if (p == "ellipse") return ShapeKind::Ellipse;
  if (p == "triangle") return ShapeKind::Triangle;
  if (p == "diamond") return ShapeKind::Diamond;
  if (p == "rightArrow") return ShapeKind::Arrow;
  if (p == "star4" || p == "star5" || p == "star6") return ShapeKind::Star;
  if (p == "heart") return ShapeKind::Heart;
  // These presets have no kind, and none tells the caller so. Each needs its branch in
  // outline_points, or outline_path would draw it as a rectangle.
  static constexpr std::string_view kOutlines[] = {
      "pie",       "line",      "upArrow",    "chevron",     "hexagon",       "pentagon",
      "blockArc",  "leftArrow", "downArrow",  "homePlate",   "trapezoid",     "rtTriangle",
      "upDownArrow", "parallelogram", "leftRightArrow", "straightConnector1"};
  for (std::string_view o : kOutlines)
    if (o == p) return std::nullopt;
  return ShapeKind::Rectangle;
}

double read_adjust_value(const XmlElement* prst_geom, std::string_view guide, double fallback) {
  if (!prst_geom) return fallback;
  const XmlElement* list = prst_geom->child("a:avLst");
  if (!list) return fallback;
  for (const XmlNode& n : list->children) {
    const XmlElement* gd = n.element();
    if (!gd || gd->name != "a:gd" || gd->attr("name") != guide) continue;
    const auto fmla = gd->attr("fmla");
    // The first guide with the right name decides. Only a constant such as "val 25000" is read;
    // another formula gives the fallback.
    if (!fmla || !fmla->starts_with("val ")) return fallback;
    const auto v = docx_detail::parse_decimal(docx_detail::trim_unicode(fmla->substr(4)));
    if (!v || !std::isfinite(*v)) return fallback;
    return std::clamp(*v, -1e9, 1e9);
  }
  return fallback;
}

std::array<std::array<double, 2>, 7> arrow_outline(double L, double B, double t1, double t2) {
  // For L = 200, B = 100 and both ratios 0.5, half the shaft is 25 and the head 50, so the shaft
  // ends at x = 150 and the tip is (200,50).
  const double c = clamp_up_to(t1 * B / 2, B / 2);
  const double head = clamp_up_to(std::min(L, B) * t2, L / 2);
  const double d = L - head;
  return {{{0, B / 2 - c}, {d, B / 2 - c}, {d, 0}, {L, B / 2}, {d, B}, {d, B / 2 + c}, {0, B / 2 + c}}};
}

Outline outline_path(std::string_view preset, const XmlElement* prst_geom, const OutlineBox& box, double rotation,
                     bool flip_h, bool flip_v) {
  Outline out;
  const double w = box.w, h = box.h;
  const auto points = outline_points(preset, prst_geom, w, h, out.closed);
  // A rotation that is not finite counts as 0, since its sine and cosine would spoil every point.
  const double th = radians(std::isfinite(rotation) ? rotation : 0);
  const double cs = std::cos(th), sn = std::sin(th);
  bool first = true;
  for (Point q : points) {
    // Flips come before the rotation, and swapping them would change the result. Both work about
    // the box centre: in a 200 by 100 box at 0,0, a rotation of 90 takes (0,0) to (150,-50).
    if (flip_h) q[0] = w - q[0];
    if (flip_v) q[1] = h - q[1];
    const double x = box.left + w / 2 + cs * (q[0] - w / 2) - sn * (q[1] - h / 2);
    const double y = box.top + h / 2 + sn * (q[0] - w / 2) + cs * (q[1] - h / 2);
    if (first) out.segs.push_back({word::PathSeg::Move{clamp_coord(x), clamp_coord(y)}});
    else out.segs.push_back({word::PathSeg::Line{clamp_coord(x), clamp_coord(y)}});
    first = false;
  }
  if (out.closed && !points.empty()) out.segs.push_back({word::PathSeg::Close{}});
  return out;
}

}  // namespace tavix
