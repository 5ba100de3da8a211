/*
 * Turns drawings given in 20 x 20 grid units into painter calls. icon_canvas fixes the origin and
 * unit once for a target rectangle, and the primitives convert grid points with IconCanvas::at
 * just before painting. Strokes other than rectangle borders end in icon_path, which takes their
 * width from the canvas; fills go straight to the painter. Larger pieces such as the page, the
 * magnifier and the picture are put together from these smaller ones. Nothing is kept between
 * calls: all state travels in the canvas and the arguments.
 */
#include "word/ui/icons/detail/icon_canvas.h"

#include <algorithm>
#include <cmath>

namespace tavix::word::ui {

namespace {

constexpr float kPi = 3.14159265f;

std::vector<ImVec2> screen_points(const IconCanvas& c, std::span<const std::array<float, 2>> points) {
  std::vector<ImVec2> out;
  out.reserve(points.size());
  for (const auto& p : points) out.push_back(c.at(p[0], p[1]));
  return out;
}

// The span only views the list's array, which lives as long as the caller's braced list, so it
// must be used within the call and not stored.
std::span<const std::array<float, 2>> as_span(IconPoints points) { return {points.begin(), points.size()}; }

}  // namespace

IconCanvas icon_canvas(Painter& painter, const Rect& rect, ImU32 ink, ImU32 accent) {
  const float w = rect.max.x - rect.min.x, h = rect.max.y - rect.min.y;
  // The shorter side sets the unit, so the icon fits and stays square: a 40 x 30 rectangle at (0,
  // 0) gives u = 1.5, centre (20, 15) and origin (5, 0), and grid point (10, 10) lands on the
  // centre again.
  float u = (std::isnan(h) || w < h) ? w / 20 : h / 20;
  // Written as a negated test so that NaN is caught along with zero and negative sizes. With u = 0
  // every grid point falls on the origin.
  if (!(u > 0)) u = 0;
  const ImVec2 centre{(rect.min.x + rect.max.x) / 2, (rect.min.y + rect.max.y) / 2};
  return {painter, rect, ink, accent, {centre.x - 10 * u, centre.y - 10 * u}, u};
}

// A stroke through the points: its segments, and at each corner a disc as
// wide as the stroke, so that thick corners stay closed at 200 %.
void icon_path(IconCanvas& c, std::span<const std::array<float, 2>> points, ImU32 colour, bool closed) {
  const std::vector<ImVec2> v = screen_points(c, points);
  const float width = c.stroke_width();
  const ImU32 ink = c.stroke_colour(colour);
  const std::size_t n = v.size();
  for (std::size_t i = 1; i < n; ++i) c.painter.line(v[i - 1], v[i], ink, width);
  // Two points are already joined by the loop above; closing them would only draw the same segment
  // back again.
  if (closed && n > 2) c.painter.line(v.back(), v.front(), ink, width);
  // Fewer than three points have no corner to cover. Leaving here also keeps n - 1 below from
  // wrapping round when n is 0.
  if (!(width > 0) || n < 3) return;
  const float r = width / 2;
  ImVec2 disc[8];
  // A closed path has a corner at every point. An open one skips its first and last point, so no
  // disc sticks out past its ends.
  for (std::size_t i = closed ? 0 : 1; i < (closed ? n : n - 1); ++i) {
    // The disc is an octagon of half the stroke width, its corners 45 degrees apart.
    for (int k = 0; k < 8; ++k)
      disc[k] = {v[i].x + r * std::cos(float(k) * kPi / 4), v[i].y + r * std::sin(float(k) * kPi / 4)};
    c.painter.fill_polygon(disc, ink);
  }
}

void icon_polyline(IconCanvas& c, IconPoints points, ImU32 colour) { icon_path(c, as_span(points), colour, false); }

void icon_closed_outline(IconCanvas& c, IconPoints points, ImU32 colour) {
  icon_path(c, as_span(points), colour, true);
}

void icon_fill_polygon(IconCanvas& c, IconPoints points, ImU32 colour) {
  const std::vector<ImVec2> v = screen_points(c, as_span(points));
  c.painter.fill_polygon(v, colour);
}

void icon_fill_star(IconCanvas& c, float cx, float cy, std::span<const std::array<float, 2>> points, ImU32 colour) {
  const ImVec2 centre = c.at(cx, cy);
  for (std::size_t i = 0; i < points.size(); ++i) {
    const auto& a = points[i];
    // The modulo joins the last point to the first, so callers pass the outline without repeating
    // its start. An empty span never gets here, so there is no division by zero.
    const auto& b = points[(i + 1) % points.size()];
    const ImVec2 tri[] = {centre, c.at(a[0], a[1]), c.at(b[0], b[1])};
    c.painter.fill_polygon(tri, colour);
  }
}

void icon_rect(IconCanvas& c, ImU32 colour, float x0, float y0, float x1, float y1) {
  // The corner radius, here and in the two functions below, is passed as a fixed number and does
  // not grow with the unit, unlike the stroke width.
  c.painter.stroke_rect({c.at(x0, y0), c.at(x1, y1)}, c.stroke_colour(colour), c.stroke_width(), 1);
}

void icon_fill_rect(IconCanvas& c, ImU32 colour, float x0, float y0, float x1, float y1) {
  c.painter.fill_rect({c.at(x0, y0), c.at(x1, y1)}, colour, 1);
}

void icon_round_rect(IconCanvas& c, ImU32 colour, float x0, float y0, float x1, float y1) {
  c.painter.stroke_rect({c.at(x0, y0), c.at(x1, y1)}, c.stroke_colour(colour), c.stroke_width(), 3);
}

std::vector<std::array<float, 2>> icon_arc_points(float cx, float cy, float rx, float ry, float from, float to,
                                                  int steps) {
  std::vector<std::array<float, 2>> out;
  // At least one step, since the loop divides by the count; zero or a negative count gives just
  // the two end points.
  steps = std::max(steps, 1);
  out.reserve(std::size_t(steps) + 1);
  for (int i = 0; i <= steps; ++i) {
    // From 0 to 90 degrees in 3 steps this gives 0, 30, 60 and 90. Because y grows downwards, a
    // growing angle turns clockwise on screen.
    const float t = (from + (to - from) * float(i) / float(steps)) * kPi / 180;
    out.push_back({cx + rx * std::cos(t), cy + ry * std::sin(t)});
  }
  return out;
}

std::vector<std::array<float, 2>> star_icon_points(std::size_t a, std::size_t b) {
  std::vector<std::array<float, 2>> out;
  for (std::size_t i = a; i < b; ++i) {
    // Even indices are tips at radius 8, odd ones inner corners at 3.3, each 36 degrees on from
    // the last. The -90 degrees puts index 0 at the top: (10, 2.8).
    const float r = i % 2 == 0 ? 8.f : 3.3f;
    const float theta = float(i) * kPi / 5 - kPi / 2;
    out.push_back({10 + r * std::cos(theta), 10.8f + r * std::sin(theta)});
  }
  return out;
}

std::vector<std::array<float, 2>> heart_icon_points(std::size_t a, std::size_t b) {
  std::vector<std::array<float, 2>> out;
  for (std::size_t i = a; i < b; ++i) {
    const float t = float(i) / 32 * 2 * kPi;
    const float s = std::sin(t);
    // The y term is subtracted because the curve is written for y upwards. Index 0 gives the notch
    // at (10, 7.4), index 16 the bottom tip at about (10, 17.1).
    out.push_back({10 + 0.44f * 16 * s * s * s,
                   9.6f - 0.44f * (13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t))});
  }
  return out;
}

std::vector<std::array<float, 2>> arch_icon_points(std::size_t a, std::size_t b) {
  std::vector<std::array<float, 2>> out;
  // The end is inclusive, so with the largest size_t as b the test i <= b could never fail; that
  // value yields no points instead.
  for (std::size_t i = a; i <= b && b != std::size_t(-1); ++i) {
    // The angle runs from 180 degrees down to 0: index 0 is (2.5, 15), index 6 the apex (10, 6),
    // index 12 (17.5, 15).
    const float theta = (1 - float(i) / 12) * kPi;
    out.push_back({10 + 7.5f * std::cos(theta), 15 - 9 * std::sin(theta)});
  }
  return out;
}

void icon_ellipse(IconCanvas& c, ImU32 colour, float cx, float cy, float rx, float ry, bool filled) {
  // Enough sides that the outline stays round at 200 %.
  std::vector<std::array<float, 2>> pts = icon_arc_points(cx, cy, rx, ry, 0, 360, 28);
  // The arc includes both 0 and 360 degrees, which are the same point. Dropping the last leaves 28
  // distinct corners and avoids a side of no length when the path is closed.
  pts.pop_back();
  if (filled) {
    const std::vector<ImVec2> v = screen_points(c, pts);
    c.painter.fill_polygon(v, colour);
    return;
  }
  icon_path(c, pts, colour, true);
}

void icon_circle(IconCanvas& c, ImU32 colour, float cx, float cy, float r) { icon_ellipse(c, colour, cx, cy, r, r, false); }

void icon_disc(IconCanvas& c, ImU32 colour, float cx, float cy, float r) { icon_ellipse(c, colour, cx, cy, r, r, true); }

float icon_font_size(Painter& painter, std::string_view text, float pixels) {
  // A painter's text sizes are in the units of its interface font, which
  // the window may have loaded larger than it shows it: one line of the
  // text at `pixels` tells how many pixels a unit is.
  if (!(pixels > 0) || text.empty()) return 0;
  const float line = painter.sized_text_size(text, pixels).y;
  // Scales the request by wanted over measured height: if text asked for at 10 measures 20 high, 5
  // is returned. This takes height to grow in proportion to size. Without a usable measurement the
  // request is passed on unchanged.
  return line > 0 ? pixels * pixels / line : pixels;
}

void icon_text(IconCanvas& c, std::string_view text, ImU32 colour, bool semibold, float x, float y, float size) {
  const float px = icon_font_size(c.painter, text, size * c.unit);
  if (!(px > 0) || text.empty()) return;
  const ImVec2 extent = c.painter.sized_text_size(text, px);
  const ImVec2 p = c.at(x, y);
  // The top-left corner is rounded to whole pixels, so the text may sit up to half a pixel off the
  // exact centre.
  const ImVec2 at{std::round(p.x - extent.x / 2), std::round(p.y - extent.y / 2)};
  if (semibold && c.painter.has_semibold()) {
    c.painter.semibold_text(at, text, colour, px);
    return;
  }
  c.painter.sized_text(at, text, colour, px);
  // Without a semi-bold face the plain one is drawn again a hair to the
  // right.
  if (semibold) c.painter.sized_text({at.x + std::max(0.5f, px * 0.04f), at.y}, text, colour, px);
}

void icon_page(IconCanvas& c, float x0, float y0, float x1, float y1) {
  icon_closed_outline(c, {{x0, y0}, {x1 - 4, y0}, {x1, y0 + 4}, {x1, y1}, {x0, y1}}, c.ink);
  // The outline above only cuts the corner off; these two edges, meeting at (x1 - 4, y0 + 4),
  // complete the folded flap.
  icon_polyline(c, {{x1 - 4, y0}, {x1 - 4, y0 + 4}, {x1, y0 + 4}}, c.ink);
}

void icon_caret(IconCanvas& c, ImU32 colour, float y) {
  // The horizontal position is fixed at the right of the grid, 12.75 to 17.75; only the height is
  // the caller's choice.
  icon_fill_polygon(c, {{12.75f, y - 1.2f}, {17.75f, y - 1.2f}, {15.25f, y + 1.5f}}, colour);
}

void icon_arrowhead(IconCanvas& c, std::array<float, 2> from, std::array<float, 2> tip, float length, float half,
                    ImU32 colour) {
  float dx = tip[0] - from[0], dy = tip[1] - from[1];
  // The floor avoids dividing by zero when both points coincide; the direction is then (0, 0) and
  // the head shrinks to the tip.
  const float len = std::max(std::hypot(dx, dy), 0.01f);
  dx /= len;
  dy /= len;
  // (nx, ny) is the direction turned by 90 degrees. From (0, 0) to (10, 0) with length 4.5 and
  // half 2.5, the base corners are (5.5, 2.5) and (5.5, -2.5).
  const float nx = -dy, ny = dx;
  const float bx = tip[0] - length * dx, by = tip[1] - length * dy;
  icon_fill_polygon(c, {{tip[0], tip[1]}, {bx + half * nx, by + half * ny}, {bx - half * nx, by - half * ny}}, colour);
}

void icon_connector(IconCanvas& c, std::span<const std::array<float, 2>> points, bool arrow) {
  if (points.empty()) return;
  icon_path(c, points, c.ink, false);
  icon_disc(c, c.accent, points.front()[0], points.front()[1], 1.6f);
  // An arrowhead needs a segment for its direction, so a single point gets the disc even when an
  // arrow is asked for; this also keeps size() - 2 from wrapping round.
  if (!arrow || points.size() < 2) {
    icon_disc(c, c.accent, points.back()[0], points.back()[1], 1.6f);
    return;
  }
  icon_arrowhead(c, points[points.size() - 2], points.back(), 4.5f, 2.5f, c.ink);
}

void icon_lines(IconCanvas& c, std::initializer_list<std::array<float, 3>> rows, ImU32 colour) {
  for (const auto& r : rows) icon_polyline(c, {{r[0], r[2]}, {r[1], r[2]}}, colour);
}

void icon_open_arrow(IconCanvas& c, std::array<float, 2> from, std::array<float, 2> tip, ImU32 colour) {
  icon_polyline(c, {{from[0], from[1]}, {tip[0], tip[1]}}, colour);
  float dx = tip[0] - from[0], dy = tip[1] - from[1];
  const float len = std::max(std::hypot(dx, dy), 0.01f);
  dx /= len;
  dy /= len;
  const float bx = tip[0] - 3 * dx, by = tip[1] - 3 * dy;
  // The barbs end 3 units back and 3 to each side, so each stands at 45 degrees to the shaft: an
  // arrow from (0, 0) to (10, 0) has them at (7, 3) and (7, -3).
  icon_polyline(c, {{bx - 3 * dy, by + 3 * dx}, {tip[0], tip[1]}, {bx + 3 * dy, by - 3 * dx}}, colour);
}

void icon_check_mark(IconCanvas& c, float x0, float y0, float x1, float y1, ImU32 colour) {
  const float w = x1 - x0, h = y1 - y0;
  // In a box from (0, 0) to (10, 10) the stroke runs (0, 5.5), (3.5, 10), (10, 0).
  icon_polyline(c, {{x0, y0 + h * 0.55f}, {x0 + w * 0.35f, y1}, {x1, y0}}, colour);
}

void icon_cross(IconCanvas& c, float x0, float y0, float x1, float y1, ImU32 colour) {
  // Two separate strokes, as one polyline would also join the ends of the diagonals.
  icon_polyline(c, {{x0, y0}, {x1, y1}}, colour);
  icon_polyline(c, {{x1, y0}, {x0, y1}}, colour);
}

void icon_plus(IconCanvas& c, float cx, float cy, float half, ImU32 colour) {
  icon_polyline(c, {{cx - half, cy}, {cx + half, cy}}, colour);
  icon_polyline(c, {{cx, cy - half}, {cx, cy + half}}, colour);
}

void icon_chevron(IconCanvas& c, float cx, float cy, char direction, float half, ImU32 colour) {
  // `half` is half the chevron's length; it is half as deep as it is long.
  const float d = half / 2;
  switch (direction) {
    case 'r': icon_polyline(c, {{cx - d, cy - half}, {cx + d, cy}, {cx - d, cy + half}}, colour); break;
    case 'l': icon_polyline(c, {{cx + d, cy - half}, {cx - d, cy}, {cx + d, cy + half}}, colour); break;
    case 'u': icon_polyline(c, {{cx - half, cy + d}, {cx, cy - d}, {cx + half, cy + d}}, colour); break;
    // Every other letter points down. With half = 4 at (10, 10) the points are (6, 8), (10, 12),
    // (14, 8).
    default: icon_polyline(c, {{cx - half, cy - d}, {cx, cy + d}, {cx + half, cy - d}}, colour); break;
  }
}

void icon_magnifier(IconCanvas& c, float cx, float cy, float r, ImU32 handle) {
  icon_circle(c, c.ink, cx, cy, r);
  // cos 45 degrees times r is the rim's offset on each axis at the lower right. The extra 0.6 on
  // both axes starts the handle about 0.85 units outside the rim, clear of its half stroke of
  // 0.625. The handle's length does not depend on r.
  const float k = r * 0.7071f;
  icon_polyline(c, {{cx + k + 0.6f, cy + k + 0.6f}, {cx + k + 5.6f, cy + k + 5.6f}}, handle);
}

void icon_gear(IconCanvas& c, float cx, float cy, float scale, ImU32 colour) {
  for (int i = 0; i < 8; ++i) {
    const float t = float(i) * kPi / 4;
    auto p = [&](float a, float r) -> std::array<float, 2> {
      return {cx + r * scale * std::cos(t + a), cy + r * scale * std::sin(t + a)};
    };
    // One tooth is a trapezoid from radius 5 to 8.2, narrower outside. The corners are listed
    // round its edge, as the fill needs a convex outline. Nothing is painted inside radius 5, so a
    // hub has to be drawn separately.
    const auto a = p(-0.28f, 5), b = p(-0.17f, 8.2f), d = p(0.17f, 8.2f), e = p(0.28f, 5);
    icon_fill_polygon(c, {a, b, d, e}, colour);
  }
}

void icon_bubble(IconCanvas& c) {
  icon_closed_outline(c, {{2.5f, 3.5f}, {17.5f, 3.5f}, {17.5f, 13.5f}, {9, 13.5f}, {5, 17}, {5, 13.5f}, {2.5f, 13.5f}},
                      c.ink);
}

void icon_picture_body(IconCanvas& c, float x0, float y0, float x1, float y1) {
  const float w = x1 - x0, h = y1 - y0;
  // X and Y turn fractions of the frame into grid positions, so the whole scene stretches with it.
  auto X = [&](float f) { return x0 + w * f; };
  auto Y = [&](float f) { return y0 + h * f; };
  icon_rect(c, c.ink, x0, y0, x1, y1);
  icon_fill_polygon(c, {{X(0.1f), Y(0.875f)}, {X(0.4f), Y(0.33f)}, {X(0.633f), Y(0.875f)}}, c.accent);
  icon_fill_polygon(c, {{X(0.467f), Y(0.875f)}, {X(0.7f), Y(0.5f)}, {X(0.9f), Y(0.875f)}}, kIconGreen);
  // The radius follows the shorter side, so the disc stays round in a frame that is not square:
  // 1.5 units in one of 15 x 12.
  icon_disc(c, kIconYellow, X(0.733f), Y(0.25f), 0.125f * std::min(w, h));
}

std::vector<IconDrawing> join_icon_families(std::initializer_list<std::span<const IconDrawing>> families) {
  std::vector<IconDrawing> out;
  // Rows are copied, but their names remain views of the families' own characters, which must
  // outlive the result.
  for (std::span<const IconDrawing> family : families) out.insert(out.end(), family.begin(), family.end());
  return out;
}

}  // namespace tavix::word::ui
