/*
 * Draws small chart and shape icons with plain vector calls on a painter the caller passes in.
 * Both painting routines shrink the given rectangle by a share of its width, compare the type or
 * kind word, and place their marks at fractions of the area left, so positions follow the size of
 * the box. A word that matches no branch ends in a default drawing instead of an error. Nothing is
 * kept between calls, and later marks cover earlier ones, so the order of the paint calls matters.
 */
#include "src/ribbon/thumbnails.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "src/oggetti/figures.h"

namespace tavix::ribbon {

namespace {

using paint::Rect;
using paint::Rgba;
using paint::Vec2;

constexpr Rgba kBlue = paint::opaque(0x2B7CD3);
constexpr Rgba kOrange = paint::opaque(0xE87D2B);
constexpr Rgba kGreen = paint::opaque(0x107C41);
constexpr Rgba kPurple = paint::opaque(0x8855C8);
constexpr Rgba kAxis = paint::opaque(0x5A5A5A);

// A point of `r` at fractions (fx, fy) of its width and height.
Vec2 at(const Rect& r, float fx, float fy) noexcept {
  // `fy` runs downward, 0 at the top edge and 1 at the bottom: the opposite of the heights given
  // to `bar`.
  return {r.left + fx * r.width(), r.top + fy * r.height()};
}

void axes(paint::Painter& p, const Rect& in) {
  p.line({in.left, in.top}, {in.left, in.bottom}, kAxis, 1);
  p.line({in.left, in.bottom}, {in.right, in.bottom}, kAxis, 1);
}

// A bar from the fraction `x0` to `x1` of the width, between the heights
// `y_low` and `y_high` (fractions from the bottom).
void bar(paint::Painter& p, const Rect& in, float x0, float x1, float y_low, float y_high, Rgba c) {
  // y grows downward, so `y_high` gives the top edge: heights 0.5 to 0.8 in a box 100 tall fill
  // from 80 to 50 above its bottom.
  p.fill_rect({in.left + x0 * in.width(), in.bottom - y_high * in.height(), in.left + x1 * in.width(),
               in.bottom - y_low * in.height()},
              c);
}

}  // namespace

std::vector<Vec2> chart_icon_arc_points(Vec2 centre, float radius, int first, int last) {
  std::vector<Vec2> out;
  for (int i = first; i <= last; ++i) {
    // The cast must come before the division: whole numbers would give 0 for steps 0 to 11. Step 6
    // gives 58.5 degrees.
    const float a = static_cast<float>(i) / 12 * (std::numbers::pi_v<float> / 2) * 1.3f;
    out.push_back({centre.x + radius * std::sin(a), centre.y - radius * std::cos(a)});
  }
  return out;
}

void paint_chart_type_icon(paint::Painter& p, const Rect& r, std::string_view type) {
  const float d = 0.12f * r.width();
  const Rect in = r.shrunk(d);
  if (type == "pie") {
    const Vec2 c = at(in, 0.5f, 0.5f);
    const float radius = std::min(in.width(), in.height()) / 2;
    p.fill_circle(c, radius, kBlue);
    // A wedge from twelve o'clock clockwise, as a fan of points.
    std::vector<Vec2> wedge{c};
    // The centre and 13 arc points make a slice of 117 degrees, laid over the full disc.
    for (const Vec2 v : chart_icon_arc_points(c, radius, 0, 12)) wedge.push_back(v);
    p.fill_polygon(wedge, kOrange);
    return;
  }
  if (type == "treemap") {
    const float w = in.width(), h = in.height();
    auto tile = [&](float x0, float y0, float x1, float y1, Rgba c) {
      p.fill_rect(Rect{in.left + x0, in.top + y0, in.left + x1, in.top + y1}.shrunk(0.75f), c, 1);
    };
    // The four tiles share their edges and together cover the whole area; the shrink in `tile`
    // makes the gaps.
    tile(0, 0, 0.55f * w, h, kBlue);
    tile(0.55f * w, 0, w, 0.55f * h, kOrange);
    tile(0.55f * w, 0.55f * h, 0.8f * w, h, kGreen);
    tile(0.8f * w, 0.55f * h, w, h, kPurple);
    return;
  }
  // Pie and treemap have returned by now; the other types, the default columns included, are drawn
  // over these axes.
  axes(p, in);
  if (type == "line") {
    const std::vector<Vec2> blue{at(in, 0.08f, 0.7f), at(in, 0.36f, 0.45f), at(in, 0.64f, 0.55f), at(in, 0.94f, 0.15f)};
    const std::vector<Vec2> green{at(in, 0.08f, 0.9f), at(in, 0.36f, 0.75f), at(in, 0.64f, 0.8f), at(in, 0.94f, 0.5f)};
    for (std::size_t k = 1; k < blue.size(); ++k) p.line(blue[k - 1], blue[k], kBlue, 1.8f);
    for (std::size_t k = 1; k < green.size(); ++k) p.line(green[k - 1], green[k], kGreen, 1.8f);
    return;
  }
  if (type == "scatter") {
    // Below a width of 25 the floor of 1.5 takes over and keeps the dots from fading away.
    const float radius = std::max(0.06f * in.width(), 1.5f);
    constexpr float kDots[6][2] = {{0.2f, 0.7f}, {0.35f, 0.5f}, {0.5f, 0.6f}, {0.65f, 0.3f}, {0.85f, 0.2f}, {0.75f, 0.65f}};
    for (int k = 0; k < 6; ++k) p.fill_circle(at(in, kDots[k][0], kDots[k][1]), radius, k == 5 ? kGreen : kBlue);
    return;
  }
  if (type == "waterfall") {
    // The bars follow a running total: 0.5, up 0.3 to 0.8, down 0.2 to 0.6, then a full column of
    // 0.6. Changing one height means changing its neighbours.
    bar(p, in, 0.08f, 0.28f, 0.0f, 0.5f, kBlue);
    bar(p, in, 0.30f, 0.50f, 0.5f, 0.8f, kGreen);
    bar(p, in, 0.52f, 0.72f, 0.6f, 0.8f, kOrange);
    bar(p, in, 0.74f, 0.94f, 0.0f, 0.6f, kBlue);
    return;
  }
  bar(p, in, 0.10f, 0.32f, 0, 0.55f, kBlue);
  bar(p, in, 0.40f, 0.62f, 0, 0.9f, kGreen);
  bar(p, in, 0.70f, 0.92f, 0, 0.4f, kOrange);
}

Rgba shape_icon_fill(Rgba c) noexcept {
  // Alpha shrinks with the colours, as premultiplied values need: opaque (43, 124, 211, 255)
  // becomes (8, 22, 38, 46).
  auto ch = [](uint8_t v) { return static_cast<uint8_t>(std::lround(static_cast<float>(v) * 0.18f)); };
  return Rgba{ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
}

void paint_shape_icon(paint::Painter& p, const Rect& r, std::string_view kind, Rgba c) {
  const float inset = 0.15f * r.width();
  const Rect in = r.shrunk(inset);
  const Rgba fill = shape_icon_fill(c);
  constexpr float kWidth = 1.4f;
  const Vec2 bottom_left{in.left, in.bottom}, top_right{in.right, in.top};
  if (kind == "line") {
    p.line(bottom_left, top_right, c, kWidth);
  } else if (kind == "arrow") {
    oggetti::paint_arrow(p, bottom_left, top_right, c, kWidth);
  } else if (kind == "ellipse") {
    std::vector<Vec2> points;
    const Vec2 o = at(in, 0.5f, 0.5f);
    // Stops at 63, since point 64 would repeat point 0.
    for (int k = 0; k < 64; ++k) {
      const float a = static_cast<float>(k) * 2 * std::numbers::pi_v<float> / 64;
      points.push_back({o.x + in.width() / 2 * std::cos(a), o.y + in.height() / 2 * std::sin(a)});
    }
    p.fill_polygon(points, fill);
    p.stroke_polygon(points, c, kWidth);
  } else if (kind == "textBox") {
    p.stroke_rect(in, c, kWidth);
    paint::FontSpec font;
    font.size = 0.7f * in.height();
    const paint::TextJob job = paint::single_section_job("A", font, c);
    const paint::TextSize size = p.measure(job);
    p.text({in.left + (in.width() - size.width) / 2, in.top + (in.height() - size.height) / 2}, job);
  } else if (kind == "triangle") {
    const std::vector<Vec2> points{at(in, 0.5f, 0), {in.right, in.bottom}, bottom_left};
    p.fill_polygon(points, fill);
    p.stroke_polygon(points, c, kWidth);
  } else {
    // A height of 20 gives a radius of 6; kinds without a branch of their own get square corners.
    const float radius =
        kind == "roundedRectangle" ? std::clamp(std::round(0.3f * in.height()), 0.0f, 255.0f) : 0.0f;
    p.fill_rect(in, fill, radius);
    p.stroke_rect(in, c, kWidth, radius);
  }
}

}  // namespace tavix::ribbon
