/*
 * Places a sheet's floating objects on screen, paints them over the grid and turns a dragged
 * rectangle back into command arguments. object_rect is the shared geometry: painting and
 * object_rects both take their rectangles from it, so what is drawn and what is listed for the
 * pointer agree. A drag starts from such a rectangle, passes through dragged_object_rect, and ends
 * in object_move_args, which finds the cell with object_move_cell and divides the zoom back out.
 * The functions keep no state between calls, and they only read the workbook.
 */
#include "src/grid/objects.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "sheet/chart/data.h"
#include "sheet/model/ink.h"
#include "src/grid/chart_paint.h"
#include "src/oggetti/figures.h"

namespace tavix::grid {

namespace {

using paint::Painter;

// A colour that the theme cannot resolve stays empty, so each caller picks its own fallback: no
// fill, the grey line, or black or white text. A resolved colour has alpha 255, which is why
// paint_shape can use alpha 0 to mean "do not draw".
std::optional<paint::Rgba> resolved(const Color& c, const Theme& theme) {
  const std::optional<Rgb8> rgb = c.to_rgb(theme);
  if (!rgb) return std::nullopt;
  return paint::Rgba{rgb->r, rgb->g, rgb->b, 255};
}

bool overlaps(const Rect& a, const Rect& b) { return !a.intersect(b).empty(); }

// The points of a closed ellipse inscribed in `r`.
std::vector<Vec2> ellipse_points(const Rect& r) {
  constexpr int kPoints = 64;
  std::vector<Vec2> pts;
  pts.reserve(kPoints);
  const float cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2, rx = r.width() / 2, ry = r.height() / 2;
  // The angle grows by a 64th of a turn and y points down, so the points run clockwise on screen.
  // For a rectangle from (0, 0) to (100, 50), i = 0 gives (100, 25) and i = 16 gives (50, 50). The
  // loop stops before 64, which would repeat the first point.
  for (int i = 0; i < kPoints; ++i) {
    const float a = static_cast<float>(i) * 6.2831855f / kPoints;
    pts.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
  }
  return pts;
}

// Draws the text a closed shape carries, cut to the shape's rectangle: from the top-left inset in
// a text box, centred in the other kinds.
void shape_text_of(Painter& p, const Shape& s, const Rect& r, float zoom, const Theme& theme) {
  if (s.text.empty()) return;
  const bool box = s.kind == ShapeType::TextBox;
  paint::FontSpec font;
  // The shape's own size is in points and the default is already in pixels, so only the former is
  // converted: 12 points become 16 pixels at zoom 1 and 32 at zoom 2.
  font.size = (s.format.font_size ? *s.format.font_size * 96.0f / 72.0f : kShapeTextPixels) * zoom;
  // Written as a negation so that a NaN size returns here too, along with zero and negative ones.
  if (!(font.size > 0)) return;
  std::optional<paint::Rgba> colour;
  if (s.format.text_color) colour = resolved(*s.format.text_color, theme);
  // Black suits the text box and white the filled shapes; a text colour that does not resolve ends
  // at the same default as a missing one.
  paint::TextJob job = paint::single_section_job(s.text, font, colour.value_or(paint::opaque(box ? 0x000000 : 0xFFFFFF)));
  // Keeps the wrap width positive: a shape 6 wide less two insets of 4 would otherwise give -2.
  job.wrap_width = std::max(r.width() - 2 * kShapeTextInsetPixels, 1.0f);
  const paint::TextSize size = p.measure(job);
  if (size.rows == 0) return;
  paint::ClipScope clip(p, r);
  if (box) {
    p.text({r.left + kShapeTextInsetPixels, r.top + kShapeTextInsetPixels}, job);
  } else {
    p.text({(r.left + r.right) / 2 - size.width / 2, (r.top + r.bottom) / 2 - size.height / 2}, job);
  }
}

// Settles the colours once, then draws by kind. Closed shapes leave the switch with break and get
// their text at the end. Lines, arrows, icons and ink return instead; for icons and ink this
// matters because s.text holds their glyph name or points, which must not be printed as text.
void paint_shape(Painter& p, const Shape& s, const Rect& r, float zoom, const Theme& theme) {
  const paint::Rgba none{0, 0, 0, 0};
  const paint::Rgba fill = resolved(s.fill, theme).value_or(none);
  const paint::Rgba line = s.format.no_line ? none : resolved(s.line, theme).value_or(paint::opaque(kObjectLineRgb));
  // The stroke stops thinning below zoom 0.5: it is 4 pixels at zoom 2, and 1 pixel at both 0.5
  // and 0.25.
  const float stroke = std::max(zoom, 0.5f) * kShapeLinePixels;
  switch (s.kind) {
    case ShapeType::Rectangle:
    case ShapeType::TextBox:
    case ShapeType::RoundedRectangle: {
      const float radius =
          s.kind == ShapeType::RoundedRectangle ? std::clamp(std::round(zoom * kRoundedCornerPixels), 0.0f, 255.0f) : 0.0f;
      if (fill.a != 0) p.fill_rect(r, fill, radius);
      if (line.a != 0) paint::stroke_inside(p, r, line, kShapeOutlinePixels, radius);
      break;
    }
    case ShapeType::Ellipse:
    case ShapeType::Triangle: {
      // The triangle's points are the middle of the top edge, then the bottom-right and
      // bottom-left corners, the same clockwise order as the ellipse's.
      const std::vector<Vec2> pts = s.kind == ShapeType::Ellipse
                                        ? ellipse_points(r)
                                        : std::vector<Vec2>{{(r.left + r.right) / 2, r.top}, r.max(), {r.left, r.bottom}};
      if (fill.a != 0) p.fill_polygon(pts, fill);
      if (line.a != 0) p.stroke_polygon(pts, line, kShapeOutlinePixels);
      break;
    }
    case ShapeType::Line:
      // Runs from the top-left to the bottom-right corner, so a height of 0, which object_rect
      // permits, gives a horizontal line.
      if (line.a != 0) p.line(r.min(), r.max(), line, stroke);
      return;
    case ShapeType::Arrow:
      if (line.a != 0) oggetti::paint_arrow(p, r.min(), r.max(), line, stroke);
      return;
    case ShapeType::Icon: {
      paint::FontSpec font;
      // No zoom factor here, because r is already zoomed: a 40 x 30 box gives a glyph of 0.82 * 30
      // = 24.6.
      font.size = static_cast<float>(kIconGlyphShare * std::min(r.width(), r.height()));
      if (!(font.size > 0)) return;
      const paint::TextJob job = paint::single_section_job(std::string(oggetti::icon_glyph(s.text)), font,
                                                           resolved(s.fill, theme).value_or(paint::opaque(0x000000)));
      const paint::TextSize size = p.measure(job);
      p.text({(r.left + r.right) / 2 - size.width / 2, (r.top + r.bottom) / 2 - size.height / 2}, job);
      return;
    }
    case ShapeType::Ink: {
      // Ink points are unzoomed offsets from the rectangle's top-left corner. Each neighbouring
      // pair makes one segment, so a stroke needs at least two points, and five points give four
      // segments.
      const std::vector<InkPoint> points = parse_ink_points(s.text);
      if (points.size() < 2 || line.a == 0) return;
      const float width = zoom * static_cast<float>(ink_stroke_width(s));
      for (std::size_t i = 0; i + 1 < points.size(); ++i)
        p.line({r.left + zoom * points[i].x, r.top + zoom * points[i].y},
               {r.left + zoom * points[i + 1].x, r.top + zoom * points[i + 1].y}, line, width);
      return;
    }
  }
  shape_text_of(p, s, r, zoom, theme);
}

// Texture 0 means the picture has no image to show, and a grey box with a centred picture glyph
// takes its place.
void paint_picture(Painter& p, const Rect& r, uintptr_t texture) {
  if (texture != 0) {
    p.image(r, texture, paint::opaque(0xFFFFFF));
    return;
  }
  p.fill_rect(r, paint::opaque(kPlaceholderRgb));
  paint::FontSpec font;
  font.size = 24;
  const paint::TextJob job = paint::single_section_job("\U0001F5BC", font, paint::opaque(kPlaceholderGlyphRgb));
  const paint::TextSize size = p.measure(job);
  p.text({(r.left + r.right) / 2 - size.width / 2, (r.top + r.bottom) / 2 - size.height / 2}, job);
}

// The source ranges of a selected chart that lie on its own sheet.
void paint_chart_sources(Painter& p, const Chart& c, const Workbook& wb, std::size_t sheet, Vec2 origin,
                         const GridLayout& layout) {
  // Draws nothing when the text is absent, does not parse as a reference, points at another sheet,
  // or names a range for which the layout has no rectangle.
  auto outline = [&](const std::optional<std::string>& text) {
    if (!text) return;
    const std::optional<chart::SeriesRef> ref = chart::parse_series_ref(wb, sheet, *text);
    if (!ref || ref->sheet != sheet) return;
    if (const std::optional<Rect> r = range_rect(origin, layout, ref->range))
      paint::stroke_inside(p, *r, paint::opaque(kChartSourceRgb), 1.5f);
  };
  for (const Series& s : c.series) {
    outline(s.name);
    outline(s.categories);
    outline(s.values);
    outline(s.bubble_sizes);
  }
}

// The kind is compared along with the id, so a shape and a chart that share a number are not both
// framed. A null selection matches nothing.
bool is_selected(const ObjectSelection* selected, std::string_view sheet, std::string_view kind, uint32_t id) {
  return selected != nullptr && selected->sheet == sheet && selected->kind == kind && selected->id == id;
}

}  // namespace

Vec2 object_anchor_position(const GridLayout& layout, const Sheet& sheet, uint32_t row, uint32_t col, Vec2 origin,
                            float zoom) {
  float x = 0, y = 0;
  // The layout's edges are measured from the origin with the header included, so inside them the
  // edge is the answer as it stands.
  if (col < layout.xs.size()) {
    x = layout.xs[col];
  } else {
    const uint32_t shown = layout.cols();
    // Past the shown columns only the distance beyond the last edge is scaled. With 10 columns
    // shown, column 12 lying 160 units after column 10, and zoom 1.5, the result is last_x plus
    // 240. The rows below work the same way.
    x = layout.last_x() + zoom * static_cast<float>(sheet.column_offset(col) - sheet.column_offset(shown));
  }
  if (row < layout.ys.size()) {
    y = layout.ys[row];
  } else {
    const uint32_t shown = layout.rows();
    y = layout.last_y() + zoom * static_cast<float>(sheet.row_offset(row) - sheet.row_offset(shown));
  }
  return {origin.x + x, origin.y + y};
}

namespace {

// The distance from the first line to line `index` with every line at its
// own size, hidden ones included.
double unhidden_offset(const std::map<uint32_t, LineInfo>& lines, uint32_t index, float fallback) {
  // Starts as if each line had the fallback size, then corrects for the lines that have an entry,
  // so the cost depends on the entries and not on the index. With index 5, fallback 64 and one
  // earlier column of 100, it is 320 + 36 = 356. The map is ordered by line, which lets the loop
  // stop at the index.
  double offset = static_cast<double>(index) * fallback;
  for (auto it = lines.begin(); it != lines.end() && it->first < index; ++it) {
    const float size = it->second.size.value_or(fallback);
    // A size that is not finite is skipped and the line keeps the fallback; adding it would spoil
    // the whole sum.
    if (std::isfinite(size)) offset += static_cast<double>(size) - fallback;
  }
  return offset;
}

}  // namespace

Rect object_rect(const GridLayout& layout, const Sheet& sheet, const Anchor& a, Vec2 origin, float zoom) {
  Vec2 corner = object_anchor_position(layout, sheet, a.cell.row, a.cell.col, origin, zoom);
  // Replaces the corner found above. The header size is added here because unhidden_offset counts
  // from the first line, whereas the layout's edges already include the header.
  if (a.mode == AnchorMode::Absolute) {
    // An absolute object keeps its place on the sheet: rows and columns
    // hidden before it (a filter's, or the user's) do not move it.
    corner.x = origin.x + layout.header_width +
               zoom * static_cast<float>(unhidden_offset(sheet.cols, a.cell.col, sheet.default_col_width));
    corner.y = origin.y + layout.header_height +
               zoom * static_cast<float>(unhidden_offset(sheet.rows, a.cell.row, sheet.default_row_height));
  }
  // The finite test comes first because std::max(NaN, 1.0f) returns NaN. Width is at least 1 but
  // height may be 0, which keeps horizontal lines flat. Both floors apply before the zoom.
  const float w = std::isfinite(a.width) ? std::max(a.width, 1.0f) : 1.0f;
  const float h = std::isfinite(a.height) ? std::max(a.height, 0.0f) : 0.0f;
  const float dx = std::isfinite(a.dx) ? a.dx : 0.0f, dy = std::isfinite(a.dy) ? a.dy : 0.0f;
  const float left = corner.x + zoom * dx, top = corner.y + zoom * dy;
  return {left, top, left + zoom * w, top + zoom * h};
}

// Shapes, pictures and charts come in the order paint_sheet_objects draws them, so where two of
// these overlap, the later entry is the one on top.
std::vector<ObjectSpot> object_rects(const GridLayout& layout, const Sheet& sheet, Vec2 origin, float zoom) {
  std::vector<ObjectSpot> out;
  out.reserve(sheet.shapes.size() + sheet.images.size() + sheet.charts.size() + sheet.slicers.size());
  for (const Shape& s : sheet.shapes)
    out.push_back({kShapeObject, object_rect(layout, sheet, s.anchor, origin, zoom), s.id, s.kind == ShapeType::TextBox});
  for (const Image& i : sheet.images)
    out.push_back({kImageObject, object_rect(layout, sheet, i.anchor, origin, zoom), i.id, false});
  for (const Chart& c : sheet.charts)
    out.push_back({kChartObject, object_rect(layout, sheet, c.anchor, origin, zoom), c.id, false});
  for (const Slicer& c : sheet.slicers)
    out.push_back({kSlicerObject, object_rect(layout, sheet, c.anchor, origin, zoom), c.id, false});
  return out;
}

void draw_selection_frame(Painter& painter, const Rect& r) {
  const paint::Rgba green = paint::opaque(kObjectSelectionRgb);
  paint::stroke_outside(painter, r, green, 1.5f);
  // The corner squares come after the outline so that they cover it where they meet; 3.5 to each
  // side of the corner makes them 7 wide.
  for (const Vec2 c : {r.min(), Vec2{r.right, r.top}, r.max(), Vec2{r.left, r.bottom}}) {
    const Rect square{c.x - 3.5f, c.y - 3.5f, c.x + 3.5f, c.y + 3.5f};
    painter.fill_rect(square, paint::opaque(0xFFFFFF), 1);
    paint::stroke_inside(painter, square, green, 1, 1);
  }
}

// Later objects cover earlier ones, and each frame is drawn right after its own object, so an
// object painted later can cover it. Slicers appear in object_rects but are not drawn here;
// paint_sheet_slicers does that.
void paint_sheet_objects(Painter& painter, Vec2 origin, const GridLayout& layout, const Workbook& workbook,
                         std::size_t sheet_index, float zoom, const ObjectSelection* selected,
                         const PictureTextures& textures, bool italian) {
  const Sheet* sheet = workbook.sheet(sheet_index);
  if (sheet == nullptr) return;
  const std::string_view name = sheet->name;
  const Rect visible = painter.clip();
  for (const Shape& s : sheet->shapes) {
    const Rect r = object_rect(layout, *sheet, s.anchor, origin, zoom);
    // Grown by 4 because a horizontal line has no height, and its rectangle alone would have no
    // area to meet the clip. The margin also takes in strokes and arrow heads that reach a little
    // outside.
    if (!overlaps(r.grown(4), visible)) continue;
    paint_shape(painter, s, r, zoom, workbook.theme);
    if (is_selected(selected, name, kShapeObject, s.id)) draw_selection_frame(painter, r);
  }
  for (const Image& i : sheet->images) {
    const Rect r = object_rect(layout, *sheet, i.anchor, origin, zoom);
    if (!overlaps(r, visible)) continue;
    // Calling an empty std::function throws, so a missing texture source is turned into 0, which
    // draws the placeholder.
    paint_picture(painter, r, textures ? textures(i) : 0);
    if (is_selected(selected, name, kImageObject, i.id)) draw_selection_frame(painter, r);
  }
  for (const Chart& c : sheet->charts) {
    const Rect r = object_rect(layout, *sheet, c.anchor, origin, zoom);
    if (!overlaps(r, visible)) continue;
    paint_chart_object(painter, r, workbook, sheet_index, c, zoom, italian);
    // Only the selected chart goes on to the frame and the outlines of its source ranges, both
    // drawn over the chart itself.
    if (!is_selected(selected, name, kChartObject, c.id)) continue;
    draw_selection_frame(painter, r);
    paint_chart_sources(painter, c, workbook, sheet_index, origin, layout);
  }
}

Rect object_hit_area(const Rect& object, const Rect& grid) {
  // Only the height decides: a line of height 0 gets a band 10 high, while an object 8 high or
  // more keeps its exact rectangle. The cut to the grid comes last, so the growth cannot reach
  // outside it.
  const Rect area = object.height() < 8 ? object.grown(5) : object;
  return area.intersect(grid);
}

Rect object_resize_handle(const Rect& object) {
  return {object.right - 6, object.bottom - 6, object.right + 6, object.bottom + 6};
}

Rect dragged_object_rect(const DragObject& drag, std::optional<Vec2> pointer) {
  if (!pointer) return drag.start;
  // Travel is measured from the press and applied to the start rectangle, so calling this every
  // frame does not add up. Resizing a 100 x 50 object by (-95, 10) gives 12 x 60, with the
  // top-left corner fixed.
  const float dx = pointer->x - drag.press.x, dy = pointer->y - drag.press.y;
  const Rect& s = drag.start;
  if (!drag.resize) return {s.left + dx, s.top + dy, s.right + dx, s.bottom + dy};
  return {s.left, s.top, s.left + std::max(s.width() + dx, 12.0f), s.top + std::max(s.height() + dy, 12.0f)};
}

void paint_object_drag(Painter& painter, const Rect& r) {
  const paint::Rgba green = paint::opaque(kObjectSelectionRgb);
  const Vec2 tl = r.min(), tr{r.right, r.top}, br = r.max(), bl{r.left, r.bottom};
  paint::dashed_line(painter, tl, tr, green, 1.5f, 5, 3);
  paint::dashed_line(painter, tr, br, green, 1.5f, 5, 3);
  paint::dashed_line(painter, br, bl, green, 1.5f, 5, 3);
  paint::dashed_line(painter, bl, tl, green, 1.5f, 5, 3);
}

CellRef object_move_cell(const GridLayout& layout, Vec2 origin, const Rect& r) {
  // An object dragged over the headers is treated as starting at the first shown column or row.
  const float x = std::max(r.left, origin.x + layout.header_width);
  const float y = std::max(r.top, origin.y + layout.header_height);
  const auto line_at = [](const std::vector<float>& edges, float offset) -> uint32_t {
    if (edges.size() < 2) return 0;
    // The first line whose next edge lies past the offset, else the last.
    const auto next = std::upper_bound(edges.begin() + 1, edges.end() - 1, offset);
    return static_cast<uint32_t>(next - edges.begin() - 1);
  };
  return {line_at(layout.ys, y - origin.y), line_at(layout.xs, x - origin.x)};
}

JsonValue object_move_args(const GridLayout& layout, const Sheet& sheet, Vec2 origin, float zoom,
                           std::string_view kind, uint32_t id, const Rect& r) {
  // Guards the divisions below against a zero, negative or NaN zoom.
  const float z = zoom > 0 ? zoom : 1.0f;
  // The same clamp as in object_move_cell; both must agree, or the offsets would be measured from
  // a point outside the chosen cell.
  const float x = std::max(r.left, origin.x + layout.header_width);
  const float y = std::max(r.top, origin.y + layout.header_height);
  const CellRef cell = object_move_cell(layout, origin, r);
  const Vec2 c = object_anchor_position(layout, sheet, cell.row, cell.col, origin, zoom);
  JsonValue args = JsonValue::object();
  args["kind"] = kind;
  args["id"] = id;
  args["at"] = cell.to_a1();
  // Screen distances go back to grid units: at zoom 2, a corner 40 pixels right of its cell gives
  // dx 20.
  args["dx"] = std::max(0.0f, (x - c.x) / z);
  args["dy"] = std::max(0.0f, (y - c.y) / z);
  // The same floors as in object_rect, so a flat line keeps its height of 0 through a move.
  args["width"] = std::max(1.0f, r.width() / z);
  args["height"] = std::max(0.0f, r.height() / z);
  return args;
}

std::string shape_text(const Sheet& sheet, uint32_t id) {
  for (const Shape& s : sheet.shapes)
    if (s.id == id) return s.text;
  return {};
}

}  // namespace tavix::grid
