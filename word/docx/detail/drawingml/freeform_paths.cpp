/*
 * Reads VML path text and DrawingML custom geometry into polylines scaled to the shape's size. For
 * VML, a tokenizer first splits the text into commands with their numbers, then a loop replays
 * them with a pen, a start point and the subpath being built. For DrawingML, the command elements
 * are walked directly, one a:path at a time. Both sample curves through the same helper, collect
 * finished subpaths, scale them and normalize the shape, and give none when no path is left.
 */
#include "word/docx/detail/xml/child_lists.h"
#include "word/docx/detail/drawingml/freeform_paths.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "word/docx/detail/drawingml/drawing_geometry.h"
#include "word/docx/detail/xml/xml_values.h"

namespace tavix {
namespace {

constexpr double kCoordClamp = 1e12;
constexpr std::size_t kMaxChars = 1'048'576;
// Counted over the whole VML path, not for each command.
constexpr std::size_t kMaxValues = 40000;
constexpr std::size_t kMaxSubpaths = 256;
constexpr std::size_t kMaxPoints = 5000;

double clamp_coord(double v) { return std::clamp(v, -kCoordClamp, kCoordClamp); }

struct Subpath {
  std::vector<PathPoint> points;
  bool closed = false;
};

// The eight samples of a curve, t = 1/8 .. 8/8.
template <class Add>
void flatten(std::span<const PathPoint> controls, Add&& add) {
  // Starts at 1/8 because the first control point is already the subpath's last point; k = 8 ends
  // on the last control point.
  for (int k = 1; k <= 8; ++k) add(bezier_point(controls, double(k) / 8.0));
}

struct VmlCommand {
  std::string name;
  std::vector<double> values;
};

// Splits a path into lower-case commands and their numbers, where an omitted number counts as 0:
// "l100,,5" gives l the values 100, 0, 5, and "m,l" gives m the values 0, 0. Numbers before the
// first command are dropped.
std::vector<VmlCommand> vml_commands(std::string_view text) {
  // Only these letter pairs are joined, so "xe" stays x then e. Without ae and al in the list,
  // their second letter would be read as the command e or l.
  static constexpr std::array<std::string_view, 11> kPairs{"nf", "ns", "ae", "al", "at", "ar", "wa", "wr", "qx", "qy", "qb"};
  std::vector<VmlCommand> out;
  std::size_t values = 0;
  bool pending = false;  // no number since the last separator or command
  const auto add = [&](double v) {
    if (values >= kMaxValues || out.empty()) return;
    ++values;
    out.back().values.push_back(v);
  };
  const std::size_t n = std::min(text.size(), kMaxChars);
  const auto lower = [](char c) { return char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); };
  const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  std::size_t i = 0;
  while (i < n) {
    const char c = text[i];
    if (letter(c)) {
      if (pending) add(0);
      std::string name(1, lower(c));
      if (i + 1 < n && letter(text[i + 1])) {
        const std::string two = name + lower(text[i + 1]);
        if (std::find(kPairs.begin(), kPairs.end(), two) != kPairs.end()) {
          name = two;
          ++i;
        }
      }
      out.push_back({std::move(name), {}});
      pending = true;
      ++i;
    } else if ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.') {
      // A sign counts only at the start of a number, so "10-5" reads as 10 and -5. Digits after
      // the point are consumed but dropped: "12.75" gives 12.
      bool negative = c == '-';
      bool fraction = c == '.';
      double v = 0;
      ++i;
      if (c >= '0' && c <= '9') v = c - '0';
      while (i < n) {
        const char d = text[i];
        if (d == '.') {
          fraction = true;
        } else if (d >= '0' && d <= '9') {
          // Limiting at every digit keeps a very long run of digits finite.
          if (!fraction) v = std::min(v * 10 + (d - '0'), kCoordClamp);
        } else {
          break;
        }
        ++i;
      }
      add(negative ? -v : v);
      pending = false;
    } else if (c == ',') {
      if (pending) add(0);
      pending = true;
      ++i;
    } else {
      // Spaces and other characters end a number without setting `pending`, so "1 2" is two values
      // with no 0 between them.
      ++i;
    }
  }
  // A trailing comma or a last command without numbers still gets its 0; commands such as x and e
  // ignore it.
  if (pending) add(0);
  return out;
}

}  // namespace

// Works for any number of control points, as each step leaves one fewer until a single point
// remains. One control point comes back unchanged, and none gives a default point.
PathPoint bezier_point(std::span<const PathPoint> controls, double t) {
  if (controls.empty()) return {};
  std::vector<GeomPoint> pts;
  pts.reserve(controls.size());
  for (const PathPoint& c : controls) pts.emplace_back(c.x, c.y);
  while (pts.size() > 1) pts = bezier_interpolation_step(pts, t);
  return {pts[0].first, pts[0].second};
}

std::optional<VmlFreeform> freeform_from_vml_path(std::string_view path, std::optional<std::string_view> coordsize,
                                                  std::optional<std::string_view> coordorigin, float width,
                                                  float height) {
  // An @ refers to a formula. The tokenizer would skip the sign and take the index in "@3" for the
  // coordinate 3, so the whole path is refused.
  if (path.find('@') != std::string_view::npos) return std::nullopt;
  double csx = 1000, csy = 1000, ox = 0, oy = 0;
  if (coordsize) {
    const std::size_t comma = coordsize->find(',');
    const auto x = parse_xml_int(coordsize->substr(0, comma));
    // Without a comma the whole text is x, and y keeps its default of 1000. Sizes that are not
    // positive are ignored too, since both are divisors below.
    const auto y = comma == std::string_view::npos ? std::nullopt : parse_xml_int(coordsize->substr(comma + 1));
    if (x && clamp_coord(double(*x)) > 0) csx = clamp_coord(double(*x));
    if (y && clamp_coord(double(*y)) > 0) csy = clamp_coord(double(*y));
  }
  if (coordorigin) {
    const std::size_t comma = coordorigin->find(',');
    if (const auto x = parse_xml_int(coordorigin->substr(0, comma))) {
      ox = clamp_coord(double(*x));
      if (comma != std::string_view::npos) {
        if (const auto y = parse_xml_int(coordorigin->substr(comma + 1))) oy = clamp_coord(double(*y));
      }
    }
  }
  VmlFreeform result;
  PathPoint pen, start;
  Subpath current;
  std::vector<Subpath> done;
  // `current` is reset because its points have been moved out. Subpaths beyond the limit are
  // discarded here.
  const auto finish = [&](bool closed) {
    if (!current.points.empty() && done.size() < kMaxSubpaths) done.push_back({std::move(current.points), closed});
    current = {};
  };
  const auto append = [&](PathPoint p) {
    // A line or curve that follows x or e has no points yet, so its subpath begins at the pen.
    if (current.points.empty()) current.points.push_back(pen);
    if (current.points.size() < kMaxPoints) current.points.push_back(p);
    // The pen moves even when the point limit drops the point, so later relative commands still
    // start from the right place.
    pen = p;
  };
  const auto start_subpath = [&](PathPoint p) {
    finish(false);
    current.points.push_back(p);
    pen = start = p;
  };
  const auto rel = [&](PathPoint base, double x, double y) { return PathPoint{clamp_coord(base.x + x), clamp_coord(base.y + y)}; };
  for (const VmlCommand& c : vml_commands(path)) {
    if (done.size() >= kMaxSubpaths) break;
    const std::vector<double>& v = c.values;
    // An odd value at the end is ignored, so an m with one number has no pair and does nothing.
    const std::size_t pairs = v.size() / 2;
    const auto pair = [&](std::size_t k) { return PathPoint{v[2 * k], v[2 * k + 1]}; };
    const std::string& n = c.name;
    if (n == "m" || n == "t") {
      if (pairs == 0) continue;
      const bool relative = n == "t";
      // Pairs after the first are lines. For t each offset counts from the point before it: with
      // the pen at (100,100), "t10,0,5,5" goes to (110,100) and then (115,105).
      start_subpath(relative ? rel(pen, v[0], v[1]) : pair(0));
      for (std::size_t k = 1; k < pairs; ++k) append(relative ? rel(pen, v[2 * k], v[2 * k + 1]) : pair(k));
    } else if (n == "l" || n == "r" || n == "qx" || n == "qy") {
      for (std::size_t k = 0; k < pairs; ++k) append(n == "r" ? rel(pen, v[2 * k], v[2 * k + 1]) : pair(k));
    } else if (n == "c" || n == "v") {
      // Takes three pairs per curve and leaves out an incomplete group. All of a v group's offsets
      // count from `base`, the pen before the curve; sampling then moves the pen to the curve's
      // end, which is the base of the next group.
      for (std::size_t g = 0; g + 3 <= pairs; g += 3) {
        const GeomPoint base{pen.x, pen.y};
        std::array<GeomPoint, 3> group;
        for (std::size_t k = 0; k < 3; ++k) group[k] = {v[2 * (g + k)], v[2 * (g + k) + 1]};
        const std::vector<GeomPoint> absolute = absolute_vml_points(base, group, n, base);
        std::array<PathPoint, 4> controls;
        for (std::size_t k = 0; k < controls.size(); ++k) controls[k] = {absolute[k].first, absolute[k].second};
        flatten(controls, append);
      }
    } else if (n == "qb") {
      // The curve becomes one straight line to its last point.
      if (pairs > 0) append(pair(pairs - 1));
    } else if (n == "at" || n == "wa") {
      // Of each four pairs the first two are skipped, and the last two are the arc's start and
      // end. Here a line joins the arc to the current subpath, whereas ar and wr begin a new one.
      for (std::size_t g = 0; g + 4 <= pairs; g += 4) {
        append(pair(g + 2));
        append(pair(g + 3));
      }
    } else if (n == "ar" || n == "wr") {
      for (std::size_t g = 0; g + 4 <= pairs; g += 4) {
        start_subpath(pair(g + 2));
        append(pair(g + 3));
      }
    } else if (n == "x") {
      finish(true);
      // With the pen back at the start, a line that follows without a new m begins there.
      pen = start;
    } else if (n == "e") {
      finish(false);
    } else if (n == "nf") {
      result.no_fill = true;
    } else if (n == "ns") {
      result.no_stroke = true;
    }
  }
  finish(false);
  // Model units for each path unit: a width of 200 over a coordinate size of 1000 gives 0.2.
  const double sx = double(width) / csx, sy = double(height) / csy;
  for (const Subpath& s : done) {
    word::FreePath fp;
    fp.closed = s.closed;
    fp.pts = map_vml_points(s.points, ox, oy, sx, sy);
    result.shape.paths.push_back(std::move(fp));
  }
  result.shape.w = width;
  result.shape.h = height;
  result.shape.alpha = 1;
  result.shape.normalize();
  // Tested after normalize(), so it judges the paths that are left at that point.
  if (result.shape.paths.empty()) return std::nullopt;
  return result;
}

std::optional<word::Freeform> freeform_from_custom_geometry(const XmlElement& shape_properties, float width,
                                                            float height) {
  const XmlElement* geom = shape_properties.child("a:custGeom");
  const XmlElement* list = geom ? geom->child("a:pathLst") : nullptr;
  if (!list) return std::nullopt;
  word::Freeform out;
  std::size_t paths_read = 0;
  for (const XmlNode& node : list->children) {
    const XmlElement* path = node.element();
    if (!path || path->name != "a:path") continue;
    // Counts a:path elements as well as stored paths, so a long list of empty ones is also cut
    // off.
    if (++paths_read > kMaxSubpaths || out.paths.size() >= kMaxSubpaths) break;
    const auto pw_attr = path->attr("w");
    const auto ph_attr = path->attr("h");
    const auto pw_int = pw_attr ? parse_xml_int(*pw_attr) : std::nullopt;
    const auto ph_int = ph_attr ? parse_xml_int(*ph_attr) : std::nullopt;
    // A missing or unreadable size becomes 0, which scale_path_points takes to mean EMU.
    const double pw = pw_int ? double(*pw_int) : 0.0;
    const double ph = ph_int ? double(*ph_int) : 0.0;
    const bool filled = path->attr("fill") != "none";
    Subpath current;
    std::vector<Subpath> done;
    // Does not check for an empty subpath; each caller does so first.
    const auto finish = [&](bool closed) {
      done.push_back({std::move(current.points), closed});
      current = {};
    };
    for (const XmlNode& cn : path->children) {
      const XmlElement* cmd = cn.element();
      if (!cmd) continue;
      // Checked before a command, not within it, so a curve may run a few points past the limit;
      // the copy below cuts the list to kMaxPoints.
      if (current.points.size() > kMaxPoints - 1 || done.size() >= kMaxSubpaths) break;
      std::vector<PathPoint> pts;
      for (const auto& [x, y] : read_path_points(*cmd)) pts.push_back({x, y});
      const std::string_view local = cmd->local_name();
      if (local == "lnTo") {
        if (!pts.empty()) current.points.push_back(pts[0]);
      } else if (local == "moveTo") {
        if (!current.points.empty()) finish(false);
        if (!pts.empty()) current.points.push_back(pts[0]);
      } else if (local == "close") {
        if (!current.points.empty()) finish(true);
      } else if (local == "cubicBezTo" || local == "quadBezTo") {
        if (!current.points.empty()) {
          // The last point plus those listed decide the degree, so three points make a cubic and
          // two a quadratic through the same code.
          std::vector<PathPoint> controls{current.points.back()};
          controls.insert(controls.end(), pts.begin(), pts.end());
          flatten(controls, [&](PathPoint p) { current.points.push_back(p); });
        } else if (!pts.empty()) {
          // With no point to start from, only the curve's end is kept.
          current.points.push_back(pts.back());
        }
      }
    }
    if (!current.points.empty()) {
      const auto& p = current.points;
      // A subpath without a close element still counts as closed when it has at least three points
      // and ends exactly where it began.
      const bool loop = p.size() >= 3 && p.front().x == p.back().x && p.front().y == p.back().y;
      finish(loop);
    }
    for (const Subpath& s : done) {
      if (out.paths.size() >= kMaxSubpaths) break;
      std::vector<GeomPoint> points;
      points.reserve(std::min(s.points.size(), kMaxPoints));
      for (std::size_t k = 0; k < s.points.size() && k < kMaxPoints; ++k) points.emplace_back(s.points[k].x, s.points[k].y);
      word::FreePath fp;
      fp.closed = s.closed && filled;
      for (const auto& [x, y] : scale_path_points(points, pw, ph, width, height)) fp.pts.push_back({x, y});
      out.paths.push_back(std::move(fp));
    }
  }
  out.w = width;
  out.h = height;
  out.alpha = 1;
  out.normalize();
  if (out.paths.empty()) return std::nullopt;
  return out;
}

}  // namespace tavix
