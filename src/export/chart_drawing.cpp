#include "src/export/detail/chart_drawing.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "sheet/chart/data.h"
#include "sheet/chart/layout.h"
#include "src/grid/chart_paint.h"
#include "src/grid/objects.h"
#include "word/doc/document.h"
#include "word/doc/inline_object.h"
#include "word/layout/display.h"
#include "word/render/render.h"

namespace tavix::exports {

namespace {

using word::GraphicItem;
using word::PathSeg;

using grid::kPointsPerPixel;
// The grid's frame: one pixel of #D7D7D7 inside the chart's box.
constexpr word::Rgb kFrameColour{0xD7, 0xD7, 0xD7};
constexpr float kFrameWidth = kPointsPerPixel;
// The grid's dashes: 4 points drawn, 3 left out.
constexpr float kDash = 4, kGap = 3;

word::Rgb over_white(chart::Rgba c) {
  const auto ch = [&](uint8_t v) { return static_cast<uint8_t>((v * c.a + 255 * (255 - c.a) + 127) / 255); };
  return {ch(c.r), ch(c.g), ch(c.b)};
}

std::optional<word::Rgb> over_white(const std::optional<chart::Rgba>& c) {
  if (!c) return std::nullopt;
  return over_white(*c);
}

PathSeg move_to(float x, float y) { return PathSeg{PathSeg::Move{x, y}}; }
PathSeg line_to(float x, float y) { return PathSeg{PathSeg::Line{x, y}}; }
PathSeg close_path() { return PathSeg{PathSeg::Close{}}; }

// The point of a circle at chart angle `a` (radians from 12 o'clock,
// clockwise with y growing downwards).
chart::Point on_circle(float cx, float cy, float r, float a) { return {cx + r * std::sin(a), cy - r * std::cos(a)}; }

// Cubic pieces of at most a quarter turn from angle `from` to `to`, the
// first point already reached.
void append_arc(std::vector<PathSeg>& segs, float cx, float cy, float r, float from, float to) {
  const float sweep = to - from;
  const int n = std::clamp(static_cast<int>(std::ceil(std::abs(sweep) / (std::numbers::pi_v<float> / 2))), 1, 8);
  const float step = sweep / static_cast<float>(n);
  const float k = 4.0f / 3.0f * std::tan(step / 4) * r;
  for (int i = 0; i < n; ++i) {
    const float a0 = from + step * static_cast<float>(i), a1 = a0 + step;
    const chart::Point p0 = on_circle(cx, cy, r, a0), p1 = on_circle(cx, cy, r, a1);
    segs.push_back(PathSeg{PathSeg::Cubic{p0.x + k * std::cos(a0), p0.y + k * std::sin(a0), p1.x - k * std::cos(a1),
                                          p1.y - k * std::sin(a1), p1.x, p1.y}});
  }
}

GraphicItem shape(word::ShapeKind kind, float x, float y, float w, float h, std::optional<word::Rgb> fill,
                  const std::optional<chart::ChartStroke>& outline) {
  GraphicItem::Shape s;
  s.rect = {x, y, w, h};
  s.kind = kind;
  s.fill = fill;
  if (outline) {
    s.stroke = over_white(outline->color);
    s.stroke_width = outline->width;
  }
  return GraphicItem{s};
}

GraphicItem path(std::vector<PathSeg> segs, std::optional<word::Rgb> fill,
                 const std::optional<chart::ChartStroke>& outline) {
  GraphicItem::Path p;
  p.segs = std::move(segs);
  p.fill = fill;
  if (outline) {
    p.stroke = over_white(outline->color);
    p.stroke_width = outline->width;
  }
  return GraphicItem{std::move(p)};
}

// A dashed polyline as separate dashes; the pattern runs on across corners.
std::vector<PathSeg> dashes(const std::vector<chart::Point>& points) {
  std::vector<PathSeg> segs;
  float phase = 0;  // distance into the current dash-and-gap period
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const chart::Point a = points[i], b = points[i + 1];
    const float length = std::hypot(b.x - a.x, b.y - a.y);
    if (!(length > 0)) continue;
    float at = 0;
    while (at < length) {
      const bool drawn = phase < kDash;
      const float left = drawn ? kDash - phase : kDash + kGap - phase;
      const float to = std::min(length, at + left);
      if (drawn) {
        const float t0 = at / length, t1 = to / length;
        segs.push_back(move_to(a.x + (b.x - a.x) * t0, a.y + (b.y - a.y) * t0));
        segs.push_back(line_to(a.x + (b.x - a.x) * t1, a.y + (b.y - a.y) * t1));
      }
      phase += to - at;
      if (phase >= kDash + kGap) phase = 0;
      at = to;
    }
  }
  return segs;
}

float align_factor(chart::TextAlign a) {
  return a == chart::TextAlign::Start ? 0.0f : a == chart::TextAlign::Centre ? 0.5f : 1.0f;
}

// A text placed as the grid places it: the anchor sits at the alignment's
// fractions of the text's width and line height, along the turned axes.
// The item is the unturned box centred where the turned one is, turned
// about its centre.
std::optional<GraphicItem> text_item(const chart::Text& t) {
  GraphicItem::Text out;
  out.text = t.text;
  out.size = t.size;
  out.color = over_white(t.color);
  out.bold = t.bold;
  out.font = std::string(kChartTextFont);
  out.align = word::GraphicTextAlign::Center;
  const std::optional<word::layout::GraphicTextExtent> extent = word::layout::graphic_text_extent("", out);
  if (!extent) return std::nullopt;
  const float w = extent->width, h = extent->ascent + extent->descent;
  const float u = w * (0.5f - align_factor(t.h_align)), v = h * (0.5f - align_factor(t.v_align));
  const float ca = std::cos(t.rotation), sa = std::sin(t.rotation);
  const float cx = t.x + ca * u - sa * v, cy = t.y + sa * u + ca * v;
  out.rect = {cx - w / 2, cy - h / 2, w, h};
  float degrees = t.rotation * 180.0f / std::numbers::pi_v<float>;
  degrees = std::fmod(degrees, 360.0f);
  if (degrees < 0) degrees += 360.0f;
  out.rotation = degrees;
  return GraphicItem{std::move(out)};
}

}  // namespace

std::vector<PathSeg> rounded_rect(float x, float y, float w, float h, float radius) {
  const float r = std::min({radius, w / 2, h / 2});
  // A quarter circle's control points lie 0.5523 of the radius from its ends.
  const float c = r * (1 - 0.5522848f);
  return {move_to(x + r, y),
          line_to(x + w - r, y),
          PathSeg{PathSeg::Cubic{x + w - c, y, x + w, y + c, x + w, y + r}},
          line_to(x + w, y + h - r),
          PathSeg{PathSeg::Cubic{x + w, y + h - c, x + w - c, y + h, x + w - r, y + h}},
          line_to(x + r, y + h),
          PathSeg{PathSeg::Cubic{x + c, y + h, x, y + h - c, x, y + h - r}},
          line_to(x, y + r),
          PathSeg{PathSeg::Cubic{x, y + c, x + c, y, x + r, y}},
          close_path()};
}

ChartPoints chart_points(const Chart& chart) {
  return {std::max(chart.anchor.width * kPointsPerPixel, 1.0f), std::max(chart.anchor.height * kPointsPerPixel, 1.0f)};
}

float DrawingTextMeasurer::measure_text(std::string_view text, bool bold, float size) const {
  GraphicItem::Text t;
  t.text = std::string(text);
  t.size = size;
  t.bold = bold;
  t.font = std::string(kChartTextFont);
  const std::optional<word::layout::GraphicTextExtent> extent = word::layout::graphic_text_extent("", t);
  return extent ? extent->width : 0.0f;
}

std::vector<GraphicItem> chart_layout_items(const chart::ChartLayout& layout, float width, float height) {
  std::vector<GraphicItem> items;
  items.reserve(layout.size() + 2);
  items.push_back(shape(word::ShapeKind::Rectangle, 0, 0, width, height, word::Rgb{255, 255, 255}, std::nullopt));
  items.push_back(shape(word::ShapeKind::Rectangle, kFrameWidth / 2, kFrameWidth / 2, width - kFrameWidth,
                        height - kFrameWidth, std::nullopt, chart::ChartStroke{{0xD7, 0xD7, 0xD7, 255}, kFrameWidth}));
  for (const chart::ChartPrimitive& primitive : layout) {
    if (const auto* r = std::get_if<chart::Rect>(&primitive)) {
      if (r->radius > 0) {
        items.push_back(path(rounded_rect(r->x, r->y, r->width, r->height, r->radius), over_white(r->fill), r->outline));
      } else {
        items.push_back(shape(word::ShapeKind::Rectangle, r->x, r->y, r->width, r->height, over_white(r->fill),
                              r->outline));
      }
    } else if (const auto* l = std::get_if<chart::Polyline>(&primitive)) {
      if (l->points.size() < 2) continue;
      std::vector<PathSeg> segs;
      if (l->dashed) {
        segs = dashes(l->points);
      } else {
        segs.reserve(l->points.size());
        segs.push_back(move_to(l->points.front().x, l->points.front().y));
        for (std::size_t i = 1; i < l->points.size(); ++i) segs.push_back(line_to(l->points[i].x, l->points[i].y));
      }
      if (segs.empty()) continue;
      items.push_back(path(std::move(segs), std::nullopt, chart::ChartStroke{l->color, l->width}));
    } else if (const auto* g = std::get_if<chart::Polygon>(&primitive)) {
      if (g->points.size() < 3) continue;
      std::vector<PathSeg> segs;
      segs.reserve(g->points.size() + 1);
      segs.push_back(move_to(g->points.front().x, g->points.front().y));
      for (std::size_t i = 1; i < g->points.size(); ++i) segs.push_back(line_to(g->points[i].x, g->points[i].y));
      segs.push_back(close_path());
      items.push_back(path(std::move(segs), over_white(g->fill), g->outline));
    } else if (const auto* s = std::get_if<chart::Sector>(&primitive)) {
      std::vector<PathSeg> segs;
      const chart::Point start = on_circle(s->cx, s->cy, s->outer, s->start);
      segs.push_back(move_to(start.x, start.y));
      append_arc(segs, s->cx, s->cy, s->outer, s->start, s->end);
      if (s->inner > 0) {
        const chart::Point back = on_circle(s->cx, s->cy, s->inner, s->end);
        segs.push_back(line_to(back.x, back.y));
        append_arc(segs, s->cx, s->cy, s->inner, s->end, s->start);
      } else {
        segs.push_back(line_to(s->cx, s->cy));
      }
      segs.push_back(close_path());
      items.push_back(path(std::move(segs), over_white(s->fill), s->outline));
    } else if (const auto* c = std::get_if<chart::Circle>(&primitive)) {
      items.push_back(shape(word::ShapeKind::Ellipse, c->cx - c->radius, c->cy - c->radius, 2 * c->radius,
                            2 * c->radius, over_white(c->fill), c->outline));
    } else if (const auto* t = std::get_if<chart::Text>(&primitive)) {
      if (std::optional<GraphicItem> item = text_item(*t)) items.push_back(std::move(*item));
    }
  }
  return items;
}

std::vector<GraphicItem> chart_drawing_items(const Workbook& workbook, std::size_t sheet, const Chart& given,
                                             bool italian) {
  std::optional<Chart> local;
  const Chart& chart = grid::chart_as_shown(given, italian, local);
  const ChartPoints size = chart_points(chart);
  const chart::ChartData data = chart::build_chart_data(workbook, sheet, chart, grid::unnamed_series_word(italian), italian);
  const DrawingTextMeasurer measurer;
  return chart_layout_items(chart::layout_chart(chart, data, measurer, size.width, size.height), size.width,
                            size.height);
}

std::vector<uint8_t> chart_drawing_png(const std::vector<GraphicItem>& items, float width, float height,
                                       float pixels_per_point) {
  if (!(width >= 1) || !(height >= 1) || !(pixels_per_point > 0)) return {};
  // The picture's own edges cut what lies past them; drawn as a chart, a
  // drawing larger than its frame would first be cut to the frame by a
  // clipping group, which is not needed here.
  word::Graphic graphic;
  graphic.kind = word::GraphicKind::Diagram;
  graphic.items = items;
  graphic.w = width;
  graphic.h = height;
  const word::layout::Rect frame{0, 0, width, height};
  const word::layout::DisplayList list = word::layout::paint_graphic_object("", graphic, frame, 1);
  const word::Document document;
  const word::render::PagePixmap pixmap =
      word::render::render_items_region(document, list, {}, 0, 0, width, height, pixels_per_point);
  return word::render::pixmap_to_png(pixmap);
}

}  // namespace tavix::exports
