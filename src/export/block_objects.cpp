#include "src/export/detail/block_objects.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "common/icons/icon_catalogue.h"
#include "sheet/model/ink.h"
#include "src/export/detail/chart_drawing.h"
#include "src/export/detail/docx_charts.h"
#include "src/export/picture_png.h"
#include "src/grid/appearance.h"
#include "src/grid/layout.h"
#include "src/grid/objects.h"
#include "src/grid/slicers.h"
#include "word/doc/inline_object.h"
#include "word/layout/display.h"

namespace tavix::exports::detail {

// Named, not anonymous: the export's sources are compiled together.
namespace block_pieces {

using grid::kPointsPerPixel;

using word::GraphicItem;
using word::PathSeg;

// The grid's sizes, in pixels at zoom 1.
constexpr float kOutline = grid::kShapeOutlinePixels, kLine = grid::kShapeLinePixels,
                kRoundedRadius = grid::kRoundedCornerPixels, kTextInset = grid::kShapeTextInsetPixels,
                kDefaultTextPixels = grid::kShapeTextPixels;
constexpr float kIconShare = static_cast<float>(grid::kIconGlyphShare);

word::Rgb rgb_of(uint32_t rgb) {
  return {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb)};
}

PathSeg move_to(float x, float y) { return PathSeg{PathSeg::Move{x, y}}; }
PathSeg line_to(float x, float y) { return PathSeg{PathSeg::Line{x, y}}; }

GraphicItem stroked(std::vector<PathSeg> segs, std::optional<word::Rgb> fill, std::optional<word::Rgb> line,
                    float width) {
  GraphicItem::Path p;
  p.segs = std::move(segs);
  p.fill = fill;
  p.stroke = line;
  p.stroke_width = width;
  return GraphicItem{std::move(p)};
}

GraphicItem::Text text_look(const Shape& s, const Workbook& workbook, float points) {
  GraphicItem::Text t;
  t.size = points;
  t.bold = s.format.bold;
  t.font = s.format.font;
  std::optional<uint32_t> colour;
  if (s.format.text_color) colour = grid::resolve_colour(*s.format.text_color, workbook);
  t.color = rgb_of(colour.value_or(s.kind == ShapeType::TextBox ? 0x000000 : 0xFFFFFF));
  return t;
}

// The shape's text as the grid sets it: wrapped to the box less 4 pixels
// each side, in a text box from its top-left corner 4 pixels in, in any
// other shape centred.
void text_items(std::vector<GraphicItem>& items, const Shape& s, const Workbook& workbook, float w, float h) {
  if (s.text.empty()) return;
  const float points = (s.format.font_size ? *s.format.font_size : kDefaultTextPixels * kPointsPerPixel);
  if (!(points > 0) || !std::isfinite(points)) return;
  GraphicItem::Text look = text_look(s, workbook, points);
  const auto measure = [&](std::string_view text) {
    look.text = std::string(text);
    return word::layout::graphic_text_extent("", look);
  };
  const std::optional<word::layout::GraphicTextExtent> probe = measure("Ag");
  if (!probe) return;
  const float line_height = probe->ascent + probe->descent;
  const float room = std::max(w - 2 * kTextInset * kPointsPerPixel, kPointsPerPixel);
  std::vector<std::string> lines;
  std::string_view rest = s.text;
  while (true) {
    const std::size_t nl = rest.find('\n');
    std::string_view paragraph = rest.substr(0, nl);
    std::string line;
    while (!paragraph.empty()) {
      const std::size_t space = paragraph.find(' ');
      const std::string_view word = paragraph.substr(0, space == std::string_view::npos ? paragraph.size() : space + 1);
      const std::optional<word::layout::GraphicTextExtent> wider = measure(line + std::string(word));
      if (!line.empty() && wider && wider->width > room) {
        lines.push_back(std::move(line));
        line.clear();
      }
      line.append(word);
      paragraph.remove_prefix(word.size());
    }
    lines.push_back(std::move(line));
    if (nl == std::string_view::npos) break;
    rest.remove_prefix(nl + 1);
  }
  const bool box = s.kind == ShapeType::TextBox;
  const float inset = kTextInset * kPointsPerPixel;
  float y = box ? inset : (h - line_height * static_cast<float>(lines.size())) / 2;
  for (std::string& line : lines) {
    GraphicItem::Text t = look;
    t.text = std::move(line);
    t.align = box ? word::GraphicTextAlign::Left : word::GraphicTextAlign::Center;
    t.rect = {inset, y, room, line_height};
    if (!t.text.empty()) items.push_back(GraphicItem{std::move(t)});
    y += line_height;
  }
}

// A sheet shape as the grid draws it, in points from its own top-left
// corner: a closed shape filled and outlined 1 pixel inside its box, a line
// or an arrow 2 pixels wide from the box's top-left to its bottom-right
// corner, an ink stroke through its points, an icon its glyph in the fill
// colour; the outline without a colour of its own the grid's shape grey.
std::vector<GraphicItem> shape_items(const Shape& s, const Workbook& workbook) {
  const float w = s.anchor.width * kPointsPerPixel, h = s.anchor.height * kPointsPerPixel;
  std::optional<word::Rgb> fill, line;
  if (const std::optional<uint32_t> f = grid::resolve_colour(s.fill, workbook)) fill = rgb_of(*f);
  if (!s.format.no_line) line = rgb_of(grid::resolve_colour(s.line, workbook).value_or(grid::kObjectLineRgb));
  std::vector<GraphicItem> items;
  const float half = kOutline * kPointsPerPixel / 2;
  const float outline = kOutline * kPointsPerPixel, stroke = kLine * kPointsPerPixel;
  switch (s.kind) {
    case ShapeType::Rectangle:
    case ShapeType::TextBox:
    case ShapeType::RoundedRectangle: {
      const float radius = s.kind == ShapeType::RoundedRectangle ? kRoundedRadius * kPointsPerPixel : 0;
      if (fill) items.push_back(stroked(rounded_rect(0, 0, w, h, radius), fill, std::nullopt, 0));
      if (line)
        items.push_back(stroked(rounded_rect(half, half, w - outline, h - outline, std::max(radius - half, 0.0f)),
                                std::nullopt, line, outline));
      break;
    }
    case ShapeType::Ellipse:
    case ShapeType::Triangle: {
      GraphicItem::Shape shape;
      shape.kind = s.kind == ShapeType::Ellipse ? word::ShapeKind::Ellipse : word::ShapeKind::Triangle;
      shape.rect = {0, 0, w, h};
      shape.fill = fill;
      shape.stroke = line;
      shape.stroke_width = outline;
      items.push_back(GraphicItem{shape});
      break;
    }
    case ShapeType::Line:
    case ShapeType::Arrow: {
      if (!line) return items;
      items.push_back(stroked({move_to(0, 0), line_to(w, h)}, std::nullopt, line, stroke));
      const float length = std::hypot(w, h);
      if (s.kind == ShapeType::Line || !(length > 0)) return items;
      // The grid's head: 2.5 line widths and 4 pixels, its base 1.6 times
      // that back along the line, 0.8 times it to each side.
      const float x = (2.5f * kLine + 4) * kPointsPerPixel;
      const float ux = w / length, uy = h / length;
      const float bx = w - ux * 1.6f * x, by = h - uy * 1.6f * x, side = 0.8f * x;
      items.push_back(stroked({move_to(w, h), line_to(bx - uy * side, by + ux * side),
                               line_to(bx + uy * side, by - ux * side), PathSeg{PathSeg::Close{}}},
                              line, std::nullopt, 0));
      return items;
    }
    case ShapeType::Icon: {
      const float points = kIconShare * std::min(w, h);
      if (!(points > 0)) return items;
      GraphicItem::Text t;
      t.text = std::string(icons::icon_glyph(s.text));
      t.size = points;
      t.color = fill.value_or(word::Rgb{0, 0, 0});
      t.align = word::GraphicTextAlign::Center;
      t.rect = {0, 0, w, h};
      items.push_back(GraphicItem{std::move(t)});
      return items;
    }
    case ShapeType::Ink: {
      const std::vector<InkPoint> points = parse_ink_points(s.text);
      if (points.size() < 2 || !line) return items;
      std::vector<PathSeg> segs;
      segs.reserve(points.size());
      for (const InkPoint& p : points)
        segs.push_back(segs.empty() ? move_to(p.x * kPointsPerPixel, p.y * kPointsPerPixel)
                                    : line_to(p.x * kPointsPerPixel, p.y * kPointsPerPixel));
      items.push_back(stroked(std::move(segs), std::nullopt, line,
                              static_cast<float>(ink_stroke_width(s)) * kPointsPerPixel));
      return items;
    }
  }
  text_items(items, s, workbook, w, h);
  return items;
}

// A slicer panel as the grid draws it, in points from (x, y), the place
// of its box over the table in pixels: a white panel in a light frame, its
// caption in bold, the clear button's cross (dark while a filter is set),
// a button a value (the ones the filter lets through picked out), and the
// count of the values that did not fit in the bottom right corner.
std::vector<GraphicItem> slicer_items(const grid::SlicerPanel& panel, double x, double y) {
  const auto px = [&](float v, double from) { return static_cast<float>((v - from) * kPointsPerPixel); };
  const auto box = [&](const grid::Rect& r) {
    return std::array<float, 4>{px(r.left, x), px(r.top, y), r.width() * kPointsPerPixel,
                                r.height() * kPointsPerPixel};
  };
  constexpr float kRadius = 2, kLabelPixels = 12, kLabelInset = 6;
  const word::Rgb frame = rgb_of(grid::kSlicerFrameRgb), ink = rgb_of(grid::kSlicerTextRgb);
  const float half = kOutline * kPointsPerPixel / 2, outline = kOutline * kPointsPerPixel;
  std::vector<GraphicItem> items;
  const auto framed = [&](const grid::Rect& r, word::Rgb fill) {
    const std::array<float, 4> b = box(r);
    items.push_back(stroked(rounded_rect(b[0], b[1], b[2], b[3], kRadius * kPointsPerPixel), fill, std::nullopt, 0));
    items.push_back(stroked(rounded_rect(b[0] + half, b[1] + half, b[2] - outline, b[3] - outline,
                                    kRadius * kPointsPerPixel - half),
                            std::nullopt, frame, outline));
  };
  const auto label = [&](const grid::Rect& r, std::string_view text, bool bold) {
    if (text.empty()) return;
    GraphicItem::Text t;
    t.text = std::string(text);
    t.size = kLabelPixels * kPointsPerPixel;
    t.bold = bold;
    t.color = ink;
    t.rect = box(r);
    t.rect[0] += kLabelInset * kPointsPerPixel;
    t.rect[2] = std::max(t.rect[2] - kLabelInset * kPointsPerPixel, 0.0f);
    items.push_back(GraphicItem{std::move(t)});
  };
  const grid::Rect& r = panel.rect;
  framed(r, word::Rgb{255, 255, 255});
  label({r.left, r.top, panel.clear.left, r.top + grid::kSlicerCaptionHeight}, panel.caption, true);
  const grid::Rect& c = panel.clear;
  const float inset = c.width() * 0.3f;
  const word::Rgb cross = panel.filtered ? ink : frame;
  items.push_back(stroked({move_to(px(c.left + inset, x), px(c.top + inset, y)),
                           line_to(px(c.right - inset, x), px(c.bottom - inset, y)),
                           move_to(px(c.right - inset, x), px(c.top + inset, y)),
                           line_to(px(c.left + inset, x), px(c.bottom - inset, y))},
                          std::nullopt, cross, 1.5f * kPointsPerPixel));
  for (const grid::SlicerButton& b : panel.buttons) {
    framed(b.rect, rgb_of(b.picked ? grid::kSlicerPickedRgb : grid::kSlicerUnpickedRgb));
    label(b.rect, b.label, false);
  }
  if (panel.hidden > 0) {
    GraphicItem::Text t;
    t.text = "+" + std::to_string(panel.hidden);
    t.size = kLabelPixels * kPointsPerPixel;
    t.color = ink;
    t.align = word::GraphicTextAlign::Right;
    if (const std::optional<word::layout::GraphicTextExtent> e = word::layout::graphic_text_extent("", t)) {
      const float h = e->ascent + e->descent;
      t.rect = {px(r.left, x), px(r.bottom, y) - 2 * kPointsPerPixel - h,
                r.width() * kPointsPerPixel - kLabelInset * kPointsPerPixel, h};
      items.push_back(GraphicItem{std::move(t)});
    }
  }
  return items;
}

// The box the block shows of an object, as the web page's object: a
// picture's whole size kept beside it.
std::optional<BlockObject> object_box(const BlockRoom& room, const Anchor& a) {
  const std::optional<BlockRoom::Box> b = room.box(a);
  if (!b) return std::nullopt;
  BlockObject o;
  o.x = b->x;
  o.y = b->y;
  o.width = b->width;
  o.height = b->height;
  o.full_width = a.width;
  o.full_height = a.height;
  return o;
}

}  // namespace block_pieces

BlockRoom::BlockRoom(const Sheet& sheet, uint32_t rows, uint32_t cols)
    : sheet_(sheet), rows_(rows), cols_(cols), layout_(grid::grid_layout(&sheet, rows, cols, 1.0f)) {
  for (uint32_t c = 0; c < cols; ++c) width_ += sheet.column_width(c);
  for (uint32_t r = 0; r < rows; ++r)
    if (!sheet.row_hidden(r)) height_ += sheet.row_height(r);
}

std::optional<std::pair<double, double>> BlockRoom::corner(const Anchor& a) const {
  if (a.cell.row >= rows_ || a.cell.col >= cols_ || sheet_.row_hidden(a.cell.row)) return std::nullopt;
  if (!std::isfinite(a.dx) || !std::isfinite(a.dy)) return std::nullopt;
  const grid::Rect r = grid::object_rect(layout_, sheet_, a, {-layout_.header_width, -layout_.header_height}, 1.0f);
  return std::pair{std::max(0.0, double{r.left}), std::max(0.0, double{r.top})};
}

std::optional<BlockRoom::Box> BlockRoom::box(const Anchor& a) const {
  if (!(a.width > 0) || !(a.height > 0)) return std::nullopt;
  const std::optional<std::pair<double, double>> c = corner(a);
  if (!c) return std::nullopt;
  Box b{c->first, c->second, std::min(double{a.width}, width_ - c->first), std::min(double{a.height}, height_ - c->second)};
  if (!(b.width >= 1) || !(b.height >= 1)) return std::nullopt;
  return b;
}

std::vector<BlockObject> block_objects(const Workbook& workbook, std::size_t sheet_index, const Sheet& sheet,
                                       uint32_t rows, uint32_t cols, bool italian) {
  std::vector<BlockObject> out;
  if (sheet.shapes.empty() && sheet.images.empty() && sheet.charts.empty() && sheet.slicers.empty()) return out;
  const BlockRoom room(sheet, rows, cols);
  // A drawn object's picture: the part the block shows, two pixels a point.
  const auto drawn = [&](BlockObject& o, const std::vector<word::GraphicItem>& items) {
    o.bytes = chart_fallback_png(items, {static_cast<float>(o.width * block_pieces::kPointsPerPixel),
                                         static_cast<float>(o.height * block_pieces::kPointsPerPixel)});
    if (o.bytes.empty()) return false;
    o.mime = "image/png";
    o.full_width = o.width;
    o.full_height = o.height;
    return true;
  };
  for (const Shape& shape : sheet.shapes) {
    std::optional<BlockObject> o = block_pieces::object_box(room, shape.anchor);
    if (o && drawn(*o, block_pieces::shape_items(shape, workbook))) out.push_back(std::move(*o));
  }
  for (const Image& image : sheet.images) {
    std::optional<BlockObject> o = block_pieces::object_box(room, image.anchor);
    if (!o) continue;
    auto stored = picture_for_export(image.data.view(), image.mime);
    if (!stored) continue;
    o->mime = oggetti::picture_mime(stored->format);
    o->bytes = std::move(stored->bytes);
    out.push_back(std::move(*o));
  }
  for (const Chart& chart : sheet.charts) {
    std::optional<BlockObject> o = block_pieces::object_box(room, chart.anchor);
    if (o && drawn(*o, chart_drawing_items(workbook, sheet_index, chart, italian))) out.push_back(std::move(*o));
  }
  if (sheet.slicers.empty()) return out;
  const grid::GridLayout& layout = room.layout();
  const std::vector<grid::SlicerPanel> panels =
      grid::slicer_panels(layout, workbook, sheet_index, {-layout.header_width, -layout.header_height}, 1.0f, italian);
  for (std::size_t k = 0; k < panels.size() && k < sheet.slicers.size(); ++k) {
    std::optional<BlockObject> o = block_pieces::object_box(room, sheet.slicers[k].anchor);
    if (o && drawn(*o, block_pieces::slicer_items(panels[k], o->x, o->y))) out.push_back(std::move(*o));
  }
  return out;
}

}  // namespace tavix::exports::detail
