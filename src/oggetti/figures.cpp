/*
 * Builds shape, icon and picture figures with their starting size and colours, works out their
 * size and place on screen, and draws them. Sizes are stored unzoomed: figure_screen_size
 * multiplies by the zoom, and resize_figure divides a drag by it before changing the figure.
 * paint_figure takes a rectangle already in screen units and branches on the variant the figure
 * holds. Shapes are told apart by their kind string, so the table, new_shape_figure and
 * paint_figure must agree on the spelling.
 */
#include "src/oggetti/figures.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tavix::oggetti {

namespace {

// Kinds are compared as exact strings when painting; one that paint_figure has no branch for is
// drawn as a plain rectangle with square corners.
constexpr std::array<ShapeKind, 7> kShapes{{
    {"rectangle", "Rettangolo"},
    {"roundedRectangle", "Rettangolo arrotondato"},
    {"ellipse", "Ovale"},
    {"triangle", "Triangolo"},
    {"line", "Linea"},
    {"arrow", "Freccia"},
    {"textBox", "Casella di testo"},
}};

paint::Rgba rgb(doc::Colour c) { return paint::opaque(c & 0xFFFFFF); }

// Red takes the high byte of the 24 bits: pack(68, 114, 196) gives 0x4472C4.
constexpr doc::Colour pack(uint8_t r, uint8_t g, uint8_t b) {
  return (doc::Colour{r} << 16) | (doc::Colour{g} << 8) | b;
}

paint::TextJob figure_text(std::string text, float size, paint::Rgba colour, float wrap) {
  paint::FontSpec font;
  font.size = size;
  paint::TextJob job = paint::single_section_job(std::move(text), font, colour);
  job.wrap_width = wrap;
  return job;
}

}  // namespace

std::span<const ShapeKind> shape_kinds() noexcept { return kShapes; }

doc::Figure new_shape_figure(std::string_view kind, std::string_view text_box_text) {
  doc::FigShape shape;
  shape.kind = std::string(kind);
  if (kind == "textBox") {
    shape.fill = pack(255, 255, 255);
    shape.line = pack(128, 128, 128);
    shape.text = std::string(text_box_text);
  } else {
    shape.fill = pack(68, 114, 196);
    shape.line = pack(47, 82, 143);
  }
  doc::Figure f{std::move(shape)};
  f.width = 144;
  f.height = kind == "line" || kind == "arrow" ? 12 : 96;
  return f;
}

doc::Figure new_icon_figure(std::string_view name) {
  doc::Figure f{doc::FigIcon{std::string(name), pack(36, 41, 47)}};
  f.width = 48;
  f.height = 48;
  return f;
}

doc::Figure new_picture_figure(std::vector<uint8_t> bytes, std::string mime, uint32_t pixel_width,
                               uint32_t pixel_height, float text_width) {
  const float w = static_cast<float>(pixel_width) * 0.75f;
  const float h = static_cast<float>(pixel_height) * 0.75f;
  // The factor is capped at 1, so small pictures are not enlarged, and the inner max avoids
  // dividing by zero for an empty picture. 2000 x 1000 pixels become 1500 x 750; with a text width
  // of 480 the factor is 0.32 and the figure 480 x 240.
  const float s = std::min(1.0f, text_width / std::max(w, 1.0f));
  doc::Figure f{doc::FigImage{std::move(bytes), std::move(mime)}};
  f.width = w * s;
  f.height = h * s;
  return f;
}

ScreenSize figure_screen_size(const doc::Figure& figure, float zoom, float available) {
  // The floor of 6 applies before the zoom and the ceiling of 4000 after it. Cutting the width to
  // the available space leaves the height as it is.
  return {std::min(figure.width * zoom, available), std::min(std::max(figure.height, 6.0f) * zoom, 4000.0f)};
}

float figure_lead(doc::ParaAlign align, float available, float width) {
  float lead = 0;
  if (align == doc::ParaAlign::Right) lead = available - width;
  if (align == doc::ParaAlign::Center) lead = (available - width) / 2;
  // A figure wider than the space gives a negative lead, which becomes 0 so that it starts at the
  // left edge.
  return std::round(std::max(lead, 0.0f) * 32) / 32;
}

// The zoom must not be zero, since the drag is divided by it. A 300 x 150 picture dragged 60 units
// at zoom 2 gains 30 in width, so the ratio is 1.1 and the result 330 x 165; dy counts for shapes
// only.
void resize_figure(doc::Figure& figure, float dx, float dy, float zoom) {
  const float old_width = figure.width;
  const float width = std::max(12.0f, figure.width + dx / zoom);
  if (std::holds_alternative<doc::FigShape>(figure.kind)) {
    figure.height = std::max(6.0f, figure.height + dy / zoom);
  } else {
    // Proportions kept; a degenerate old width keeps the height.
    const float ratio = old_width > 0 ? width / old_width : 1.0f;
    // The ratio uses the width after its floor of 12, so the height follows the size really
    // reached and not the raw drag.
    figure.height = std::max(6.0f, figure.height * ratio);
  }
  figure.width = width;
}

void paint_arrow(paint::Painter& p, paint::Vec2 from, paint::Vec2 to, paint::Rgba colour, float width) {
  p.line(from, to, colour, width);
  const float x = 2.5f * width + 4;
  const float dx = to.x - from.x, dy = to.y - from.y;
  const float len = std::hypot(dx, dy);
  // Written as a negated test so that a NaN length also stops here, before the division by len.
  if (!(len > 0)) return;  // no direction: no head
  const float ux = dx / len, uy = dy / len;
  const paint::Vec2 base{to.x - ux * 1.6f * x, to.y - uy * 1.6f * x};
  const float half = 0.8f * x;
  // (-uy, ux) is the unit direction turned by a right angle; adding and subtracting it from the
  // base gives the two back corners, with the tip exactly on `to`.
  p.fill_polygon({to, {base.x - uy * half, base.y + ux * half}, {base.x + uy * half, base.y - ux * half}}, colour);
}

void paint_figure(paint::Painter& p, const paint::Rect& r, const doc::FigKind& kind, uintptr_t texture, float zoom) {
  // The floor of 0.5 keeps lines and arrows at least 1 unit thick at small zooms; the outlines of
  // the other shapes stay at 1 at any zoom.
  const float m = std::max(zoom, 0.5f);
  if (std::holds_alternative<doc::FigImage>(kind)) {
    if (texture != 0) {
      p.image(r, texture, paint::opaque(0xFFFFFF));
      return;
    }
    p.fill_rect(r, paint::opaque(0xE6E6E6));
    paint::FontSpec font;
    font.size = 24;
    const paint::TextJob job = paint::single_section_job("\U0001F5BC", font, paint::opaque(0x8C8C8C));
    const paint::TextSize s = p.measure(job);
    p.text({r.left + (r.width() - s.width) / 2, r.top + (r.height() - s.height) / 2}, job);
    return;
  }
  if (const auto* icon = std::get_if<doc::FigIcon>(&kind)) {
    paint::FontSpec font;
    font.size = 0.82f * std::min(r.width(), r.height());
    const paint::TextJob job = paint::single_section_job(std::string(icon_glyph(icon->name)), font, rgb(icon->color));
    const paint::TextSize s = p.measure(job);
    p.text({r.left + (r.width() - s.width) / 2, r.top + (r.height() - s.height) / 2}, job);
    return;
  }
  // Pictures and icons have returned by now, so std::get relies on the variant holding a shape; it
  // throws for another alternative.
  const auto& shape = std::get<doc::FigShape>(kind);
  const paint::Rgba fill = rgb(shape.fill);
  const paint::Rgba line = rgb(shape.line);
  const float mid_y = (r.top + r.bottom) / 2;
  // Lines and arrows return before the text step, so text stored in such a shape is not drawn.
  if (shape.kind == "line") {
    p.line({r.left, mid_y}, {r.right, mid_y}, line, 2 * m);
    return;
  }
  if (shape.kind == "arrow") {
    paint_arrow(p, {r.left, mid_y}, {r.right, mid_y}, line, 2 * m);
    return;
  }
  if (shape.kind == "ellipse") {
    std::vector<paint::Vec2> pts;
    constexpr int kSegments = 48;
    const float cx = (r.left + r.right) / 2, rx = r.width() / 2, ry = r.height() / 2;
    // 48 points at steps of 7.5 degrees; the last point is not a repeat of the first, so the
    // outline depends on stroke_polygon closing the loop.
    for (int i = 0; i < kSegments; ++i) {
      const float a = static_cast<float>(i) * 6.2831853f / kSegments;
      pts.push_back({cx + rx * std::cos(a), mid_y + ry * std::sin(a)});
    }
    p.fill_polygon(pts, fill);
    p.stroke_polygon(pts, line, 1.0f);
  } else if (shape.kind == "triangle") {
    const std::vector<paint::Vec2> pts{{(r.left + r.right) / 2, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
    p.fill_polygon(pts, fill);
    p.stroke_polygon(pts, line, 1.0f);
  } else {
    // Rectangles, text boxes and unknown kinds get radius 0. The rounded corner grows with the
    // zoom, 15 at zoom 1.5, and stops at 255.
    const float radius = shape.kind == "roundedRectangle" ? std::clamp(std::round(10 * zoom), 0.0f, 255.0f) : 0.0f;
    p.fill_rect(r, fill, radius);
    p.stroke_rect(r, line, 1.0f, radius);
  }
  if (shape.text.empty()) return;
  const bool text_box = shape.kind == "textBox";
  // The wrap width leaves 4 units on both sides and stays at least 1 for very narrow rectangles.
  const paint::TextJob job =
      figure_text(shape.text, 14 * zoom, paint::opaque(text_box ? 0x000000 : 0xFFFFFF), std::max(1.0f, r.width() - 8));
  if (text_box) {
    p.text({r.left + 4, r.top + 4}, job);
  } else {
    const paint::TextSize s = p.measure(job);
    p.text({r.left + (r.width() - s.width) / 2, r.top + (r.height() - s.height) / 2}, job);
  }
}

void paint_figure_selection(paint::Painter& p, const paint::Rect& r) {
  const paint::Rgba blue = paint::opaque(0x2B579A);
  p.stroke_rect(r.grown(3.5f), blue, 1.5f);
  // The handles come after the frame so that their white fill covers it. They are centred on the
  // corners of r itself, and reaching 3.5 outwards they meet the corners of the grown frame.
  for (const paint::Vec2 c : {r.min(), paint::Vec2{r.right, r.top}, paint::Vec2{r.left, r.bottom}, r.max()}) {
    const paint::Rect square{c.x - 3.5f, c.y - 3.5f, c.x + 3.5f, c.y + 3.5f};
    p.fill_rect(square, paint::opaque(0xFFFFFF), 1);
    p.stroke_rect(square, blue, 1.0f, 1);
  }
}

}  // namespace tavix::oggetti
