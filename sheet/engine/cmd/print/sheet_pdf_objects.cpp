/*
 * Draws what floats over a band of cells: sparklines, pictures, shapes and charts, and separately
 * a picture held inside one cell. Anchors are first turned into rectangles in sheet pixels, tested
 * against the band, then mapped to page points, so an object that straddles two bands is drawn in
 * both and the clip keeps the right part of each. Charts and sparklines arrive as lists of
 * primitives that one painter turns into page drawing. The memory object passed in from page to
 * page keeps finished chart layouts and the pictures that failed, so neither is worked out twice.
 */
#include "sheet/engine/cmd/print/sheet_pdf_objects.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "sheet/calc/side_eval.h"
#include "sheet/chart/data.h"
#include "sheet/engine/edit_support.h"
#include "sheet/engine/file_access.h"
#include "sheet/model/ink.h"
#include "sheet/pdf/pdf_picture.h"
#include "sheet/pdf/std_fonts.h"

namespace tavix {

namespace {

constexpr PdfRgb kBlack{0, 0, 0};
constexpr std::size_t kMaxShapeTextLines = 500;
// Only the first 10,000 elements of an array source are plotted; the rest are dropped without
// notice.
constexpr std::size_t kMaxSparklineValues = 10'000;
constexpr chart::Rgba kSparklineDefault{0x15, 0x60, 0x82, 255};

// Charts on paper are measured with the metrics of the fonts the page
// writes, so a fitted label is exactly as wide as it prints.
struct PdfMeasurer : chart::TextMeasurer {
  float measure_text(std::string_view text, bool bold, float size) const override {
    // Must stay the same font choice as the text branch of paint_chart_items, or labels would be
    // fitted to one width and drawn at another.
    return text_width(std_font(FontFamily::Helvetica, bold, false), text, size);
  }
};

// A colour laid over the white paper.
PdfRgb flatten(chart::Rgba c) {
  // Integer blend against white, whatever has been drawn there before: v = 200 with alpha 128
  // gives (25600 + 32385) / 255 = 227. Alpha 255 returns v itself and alpha 0 returns 255.
  const auto ch = [&](uint8_t v) { return static_cast<uint8_t>((v * c.a + 255 * (255 - c.a)) / 255); };
  return {ch(c.r), ch(c.g), ch(c.b)};
}

std::optional<PdfStroke> stroke_of(const std::optional<chart::ChartStroke>& s, float scale) {
  if (!s) return std::nullopt;
  // The floor of 0.1 point keeps a thin stroke from shrinking to nothing at small scales. A
  // missing stroke stays missing, so the floor does not invent an outline.
  return PdfStroke{flatten(s->color), std::max(s->width * scale, 0.1f)};
}

std::optional<std::size_t> index_of(const Workbook& workbook, const Sheet& sheet) {
  // Matched by address, so the sheet must be the workbook's own object; a copy is not found, and
  // draw_page_objects then leaves out sparklines and charts.
  for (std::size_t i = 0; i < workbook.sheets.size(); ++i)
    if (workbook.sheet(i) == &sheet) return i;
  return std::nullopt;
}

// The sparkline's data evaluated at its cell: numbers, and a gap for
// anything else.
std::vector<std::optional<double>> sparkline_values(const Workbook& workbook, std::size_t sheet, const Sparkline& s) {
  // The source is formula text evaluated as if it stood in the sparkline's cell. An array gives
  // one entry per element in stored order, and a single value gives a list of one.
  const Value v = evaluate_formula_text(workbook, sheet, s.cell.row, s.cell.col, s.source);
  std::vector<std::optional<double>> out;
  const auto take = [&](const Value& e) {
    // A non-number still takes a slot, so the values after it keep their positions along the
    // sparkline.
    out.push_back(e.is_number() ? std::optional<double>(e.as_number()) : std::nullopt);
  };
  if (v.is_array()) {
    const auto& data = v.as_array().data;
    const std::size_t n = std::min(data.size(), kMaxSparklineValues);
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) take(data[i]);
  } else {
    take(v);
  }
  return out;
}

PdfRgb pdf_rgb(Rgb8 c) { return {c.r, c.g, c.b}; }

// Empty when the colour does not resolve against the theme. Callers choose what that means: ink
// and text fall back to black, while a closed shape goes without fill or outline.
std::optional<PdfRgb> themed(const Color& c, const Theme& theme) {
  if (auto rgb = c.to_rgb(theme)) return pdf_rgb(*rgb);
  return std::nullopt;
}

// The band in sheet units and its place on the page.
struct BandArea {
  // The right and bottom edges are those of the row and column just past the band, so they are
  // exclusive. Keeping both unit systems here lets page_rect convert without looking at the sheet
  // again.
  double left, top, right, bottom;  // sheet units
  float x0, y0;                     // page points of (left, top)
  float k;
};

struct ObjectRect {
  double left, top, width, height;  // sheet units
};

ObjectRect sheet_rect(const Sheet& sheet, const Anchor& a) {
  // The anchor is a cell plus an offset in pixels, so the object moves with its cell. A negative
  // size becomes 0, which overlaps then rejects.
  return {sheet_column_edge(sheet, a.cell.col) + a.dx, sheet_row_edge(sheet, a.cell.row) + a.dy,
          std::max(0.0, static_cast<double>(a.width)), std::max(0.0, static_cast<double>(a.height))};
}

// Drawn only when it has an area and overlaps the band.
bool overlaps(const ObjectRect& r, const BandArea& b) {
  // The comparisons are strict, so touching an edge does not count: with a band ending at 640, an
  // object starting at 640 belongs to the next band only.
  return r.width > 0 && r.height > 0 && r.left + r.width > b.left && r.left < b.right && r.top + r.height > b.top &&
         r.top < b.bottom;
}

PageRect page_rect(const ObjectRect& r, const BandArea& b) {
  // The distance from the band's corner is taken in double before narrowing to float, which keeps
  // precision far down a long sheet. With left = 640, x0 = 36 and k = 0.75, an object at 700 lands
  // at 36 + 60 × 0.75 = 81. An object that starts before the band gets a position left of x0 and
  // relies on the clip.
  return {b.x0 + static_cast<float>((r.left - b.left) * b.k), b.y0 + static_cast<float>((r.top - b.top) * b.k),
          static_cast<float>(r.width * b.k), static_cast<float>(r.height * b.k)};
}

// False when the picture does not decode.
bool draw_picture(PdfPage& page, const Image& image, const PageRect& at, const ObjectRect& r, float k) {
  const uint32_t tw = print_picture_target(static_cast<float>(r.width), k);
  const uint32_t th = print_picture_target(static_cast<float>(r.height), k);
  // Nothing decoded is kept by this function, so a picture spanning several bands is decoded once
  // for each of them. Only the failure is remembered, through the false return.
  std::optional<PrintPicture> picture = decode_print_picture(image.data.view());
  if (!picture) return false;
  const PrintPicture fitted = shrink_picture_to_fit(std::move(*picture), tw, th);
  // Stretched to the anchor's proportions, as the sheet shows it.
  draw_image(page, fitted.rgba, fitted.width, fitted.height, at.x, at.y, at.w, at.h);
  return true;
}

// An ink stroke prints as the grid draws it: a line through its points in
// its line colour at its stored width. Its fill holds that width and its
// text the points, so neither is painted.
void draw_ink(PdfPage& page, const Shape& shape, const PageRect& at, float k, const Theme& theme) {
  const std::vector<InkPoint> points = parse_ink_points(shape.text);
  // A line needs two points, so an empty or single-point stroke leaves no mark.
  if (points.size() < 2) return;
  std::vector<std::pair<float, float>> path;
  path.reserve(points.size());
  // Ink points are pixel offsets from the anchor's corner, so k alone converts them. The anchor's
  // width and height do not stretch the stroke.
  for (const InkPoint& p : points) path.emplace_back(at.x + p.x * k, at.y + p.y * k);
  const PdfRgb color = themed(shape.line, theme).value_or(kBlack);
  draw_polyline(page, path, color, std::max(ink_stroke_width(shape) * k, 0.1f), {});
}

void draw_shape_text(PdfPage& page, const Shape& shape, const PageRect& at, float k, float scale,
                     const Theme& theme) {
  const ShapeFormat& f = shape.format;
  // Font sizes are already in points, so they take the print scale, while the pixel insets below
  // take k. The clamp comes before scaling, so a printed size can still fall below 1.
  const float size = std::clamp(f.font_size.value_or(11.0f), 1.0f, 4000.0f) * scale;
  const StdFont font = std_font(font_family_for(f.font.value_or(std::string())), f.bold, f.italic);
  const PdfRgb color = f.text_color ? themed(*f.text_color, theme).value_or(kBlack) : kBlack;
  // The 4k is an inset of 2 pixels on each side. A shape narrower than that still gets a wrap
  // width of one font size, so the width handed to the wrapper stays positive.
  std::vector<std::string> lines = wrap_text_lines(shape.text, font, size, std::max(size, at.w - 4 * k));
  if (lines.size() > kMaxShapeTextLines) lines.resize(kMaxShapeTextLines);
  const float lh = 1.2f * size;
  const float block = static_cast<float>(lines.size()) * lh;
  const bool text_box = shape.kind == ShapeType::TextBox;
  const ShapeTextAnchor vertical = f.anchor.value_or(text_box ? ShapeTextAnchor::Top : ShapeTextAnchor::Middle);
  const ShapeTextAlign horizontal = f.align.value_or(text_box ? ShapeTextAlign::Left : ShapeTextAlign::Center);
  // The first baseline sits 0.8 of the font size below the top of the text block. For a height of
  // 60, size 10 and two lines, the block is 24, so the baseline is at.y + 18 + 8. A block taller
  // than the shape makes the first term negative, and the text runs past the top and bottom
  // equally.
  float baseline = at.y + (at.h - block) / 2 + 0.8f * size;
  if (vertical == ShapeTextAnchor::Top) baseline = at.y + 2 * k + 0.8f * size;
  if (vertical == ShapeTextAnchor::Bottom) baseline = at.y + at.h - 2 * k - block + 0.8f * size;
  for (const std::string& line : lines) {
    const float lw = text_width(font, line, size);
    float x = at.x + (at.w - lw) / 2;
    if (horizontal == ShapeTextAlign::Left) x = at.x + 2 * k;
    if (horizontal == ShapeTextAlign::Right) x = at.x + at.w - 2 * k - lw;
    draw_text(page, font, color, line, x, baseline, size);
    baseline += lh;
  }
}

void draw_shape(PdfPage& page, const Shape& shape, const PageRect& at, float k, float scale, const Theme& theme) {
  if (shape.kind == ShapeType::Ink) {
    draw_ink(page, shape, at, k, theme);
    return;
  }
  const std::optional<PdfRgb> fill = themed(shape.fill, theme);
  std::optional<PdfStroke> outline;
  // There is an outline only when the line colour resolves and the format does not switch it off.
  if (auto line = themed(shape.line, theme); line && !shape.format.no_line)
    outline = PdfStroke{*line, std::max(0.75f * k, 0.25f)};
  const float x = at.x, y = at.y, w = at.w, h = at.h;
  switch (shape.kind) {
    case ShapeType::Line:
    case ShapeType::Arrow: {
      // Lines and arrows have no interior, so without an outline they take the fill colour, then
      // black, and are still drawn.
      const PdfRgb color = outline ? outline->color : fill.value_or(kBlack);
      draw_line(page, color, x, y, x + w, y + h, std::max(k, 0.3f));
      if (shape.kind == ShapeType::Arrow) {
        // The head is a triangle with its tip at the line's end and two corners 8 pixels back,
        // turned 0.4 radians to either side of the line's direction. With k = 0.75 that is 6
        // points back, which puts each corner about 5.5 points behind the tip and 2.3 points off
        // the line.
        const float theta = std::atan2(h, w);
        const float back = 8 * k;
        const std::pair<float, float> head[] = {
            {x + w, y + h},
            {x + w - back * std::cos(theta + 0.4f), y + h - back * std::sin(theta + 0.4f)},
            {x + w - back * std::cos(theta - 0.4f), y + h - back * std::sin(theta - 0.4f)},
        };
        draw_polygon(page, head, color, std::nullopt);
      }
      break;
    }
    case ShapeType::Ellipse:
      draw_polygon(page, ellipse_points(x, y, w, h), fill, outline);
      break;
    case ShapeType::Triangle: {
      const std::pair<float, float> corners[] = {{x + w / 2, y}, {x + w, y + h}, {x, y + h}};
      draw_polygon(page, corners, fill, outline);
      break;
    }
    // Every kind without its own case, text boxes included, prints as a plain rectangle.
    default: {
      const std::pair<float, float> corners[] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
      draw_polygon(page, corners, fill, outline);
      break;
    }
  }
  // Text comes last so that the fill does not cover it. Ink has already returned above.
  if (!shape.text.empty()) draw_shape_text(page, shape, at, k, scale, theme);
}

}  // namespace

void draw_cell_picture(PdfPage& page, const CellPicture& picture, const PageRect& cell, float k) {
  static constexpr std::size_t kMaxCellPictureBytes = 16u << 20;
  static constexpr PictureLimits kCellLimits{8192, 16'000'000};
  const float bx = cell.x + 2 * k, by = cell.y + 2 * k, bw = cell.w - 4 * k, bh = cell.h - 4 * k;
  // Checks run from cheap to costly: the box, the byte count, the size in the picture's header,
  // and only then the decoding. Written as !(bw > 0), the test also turns away NaN. A picture that
  // fails at any step leaves the cell without one.
  if (!(bw > 0) || !(bh > 0) || picture.data.size() > kMaxCellPictureBytes) return;
  const auto size = image_pixel_size(picture.data);
  if (!size || !print_picture_size_allowed(size->first, size->second, kCellLimits)) return;
  std::optional<PrintPicture> decoded = decode_print_picture(picture.data, kCellLimits);
  if (!decoded) return;
  const auto target = [](float points) {
    // The box is already in points, unlike the pixel side that print_picture_target takes, so k
    // must not be applied again. A box 144 points wide asks for 300 pixels.
    return static_cast<uint32_t>(std::clamp(std::ceil(static_cast<double>(points) / 72.0 * 150.0), 1.0, 4000.0));
  };
  const PrintPicture fitted = shrink_picture_to_fit(std::move(*decoded), target(bw), target(bh));
  // The smaller ratio fits the whole picture inside the box without distortion: 400 × 200 pixels
  // in a 100 × 100 box gives s = 0.25, so it draws at 100 × 50 and is centred with 25 points above
  // and below. The original size is used, so rounding in the shrunken copy cannot change the
  // proportions.
  const float s = std::min(bw / static_cast<float>(size->first), bh / static_cast<float>(size->second));
  const float w = static_cast<float>(size->first) * s, h = static_cast<float>(size->second) * s;
  draw_image(page, fitted.rgba, fitted.width, fitted.height, bx + (bw - w) / 2, by + (bh - h) / 2, w, h);
}

uint32_t print_picture_target(float side, float k) noexcept {
  // Aims at 150 pixels per printed inch: a side of 192 pixels at k = 0.75 is 144 points, or 2
  // inches, giving 300.
  const double px = std::ceil(static_cast<double>(side) * k / 72.0 * 150.0);
  // This form also catches NaN, which would make the integer cast below undefined. The result is
  // always between 1 and 4000.
  if (!(px >= 1)) return 1;
  return static_cast<uint32_t>(std::min(px, 4000.0));
}

std::vector<std::pair<float, float>> ellipse_points(float x, float y, float w, float h) {
  std::vector<std::pair<float, float>> out;
  out.reserve(72);
  for (int i = 0; i < 72; ++i) {
    // One point every 5 degrees, starting at the rightmost point; with y downward, i = 18 is the
    // bottom. The first point is not repeated at the end, so the list must be drawn as a closed
    // polygon.
    const double t = 2 * std::numbers::pi * i / 72;
    out.emplace_back(static_cast<float>(x + w / 2.0 + (w / 2.0) * std::cos(t)),
                     static_cast<float>(y + h / 2.0 + (h / 2.0) * std::sin(t)));
  }
  return out;
}

namespace {

// A box in chart units, for leaving out what a page does not show.
struct ChartBox {
  float left, top, right, bottom;
  // Edges count as meeting, unlike in overlaps, so a borderline item is kept.
  bool meets(float l, float t, float r, float b) const { return r >= left && l <= right && b >= top && t <= bottom; }
};

// The full stroke width is used although half would reach the edge of a centred stroke; the extra
// margin leaves room at corners.
float stroke_reach(const std::optional<chart::ChartStroke>& s) { return s ? s->width : 0.0f; }

template <class Points>
bool points_meet(const ChartBox& box, const Points& points, float reach) {
  // Tests only the bounding box of the points, so a diagonal line that passes outside a corner may
  // be kept. That costs a little output but loses nothing visible.
  if (points.empty()) return false;
  float l = points.front().x, r = l, t = points.front().y, b = t;
  for (const chart::Point& q : points) {
    l = std::min(l, q.x);
    r = std::max(r, q.x);
    t = std::min(t, q.y);
    b = std::max(b, q.y);
  }
  return box.meets(l - reach, t - reach, r + reach, b + reach);
}

// Whether the primitive can show inside the box; texts are always kept.
bool may_show(const ChartBox& box, const chart::ChartPrimitive& item) {
  if (const auto* r = std::get_if<chart::Rect>(&item)) {
    const float w = stroke_reach(r->outline);
    // Width and height may be negative, so both corners are sorted before the test.
    return box.meets(std::min(r->x, r->x + r->width) - w, std::min(r->y, r->y + r->height) - w,
                     std::max(r->x, r->x + r->width) + w, std::max(r->y, r->y + r->height) + w);
  }
  if (const auto* l = std::get_if<chart::Polyline>(&item)) return points_meet(box, l->points, l->width);
  if (const auto* g = std::get_if<chart::Polygon>(&item)) return points_meet(box, g->points, stroke_reach(g->outline));
  if (const auto* sec = std::get_if<chart::Sector>(&item)) {
    // A sector is tested as its whole circle, which avoids working out the extent of the arc.
    const float r = std::abs(sec->outer) + stroke_reach(sec->outline);
    return box.meets(sec->cx - r, sec->cy - r, sec->cx + r, sec->cy + r);
  }
  if (const auto* c = std::get_if<chart::Circle>(&item)) {
    const float r = std::abs(c->radius) + stroke_reach(c->outline);
    return box.meets(c->cx - r, c->cy - r, c->cx + r, c->cy + r);
  }
  return true;
}

}  // namespace

void paint_chart_items(PdfPage& page, const chart::ChartLayout& items, float ox, float oy, float scale,
                       const PageRect* visible) {
  using Pt = std::pair<float, float>;
  // Every primitive goes through this mapping from chart units to page points, while lengths such
  // as widths and radii are multiplied by the scale alone.
  const auto at = [&](float x, float y) { return Pt{ox + scale * x, oy + scale * y}; };
  std::optional<ChartBox> shown;
  if (visible != nullptr && scale > 0 && std::isfinite(scale)) {
    // A point of slack on each side for joins and antialiasing.
    shown = ChartBox{(visible->x - ox - 1) / scale, (visible->y - oy - 1) / scale,
                     (visible->x + visible->w - ox + 1) / scale, (visible->y + visible->h - oy + 1) / scale};
  }
  for (const chart::ChartPrimitive& item : items) {
    // Skipping only keeps the page small; an item partly outside is drawn whole, and the caller's
    // clip trims it.
    if (shown && !may_show(*shown, item)) continue;
    if (const auto* r = std::get_if<chart::Rect>(&item)) {
      const Pt p = at(r->x, r->y);
      if (r->fill) fill_rect(page, flatten(*r->fill), p.first, p.second, r->width * scale, r->height * scale);
      if (auto st = stroke_of(r->outline, scale))
        stroke_rect(page, st->color, p.first, p.second, r->width * scale, r->height * scale, st->width);
    } else if (const auto* l = std::get_if<chart::Polyline>(&item)) {
      std::vector<Pt> pts;
      pts.reserve(l->points.size());
      for (const chart::Point& q : l->points) pts.push_back(at(q.x, q.y));
      const float dash[] = {3 * scale, 2 * scale};
      draw_polyline(page, pts, flatten(l->color), std::max(l->width * scale, 0.1f),
                    l->dashed ? std::span<const float>(dash) : std::span<const float>());
    } else if (const auto* g = std::get_if<chart::Polygon>(&item)) {
      std::vector<Pt> pts;
      pts.reserve(g->points.size());
      for (const chart::Point& q : g->points) pts.push_back(at(q.x, q.y));
      draw_polygon(page, pts, flatten(g->fill), stroke_of(g->outline, scale));
    } else if (const auto* sec = std::get_if<chart::Sector>(&item)) {
      const float sweep = std::min(std::abs(sec->end - sec->start), 2 * std::numbers::pi_v<float>);
      // Steps of at most about 5 degrees: a sweep of 92 degrees gives ceil(18.4) = 19. At least 2
      // steps are used, so a very thin slice still has a curved edge.
      int n = static_cast<int>(std::ceil(sweep / (5 * std::numbers::pi_v<float> / 180)));
      n = std::min(std::max(n, 2), 400);
      const auto steps = static_cast<uint32_t>(n);
      std::vector<Pt> pts;
      pts.reserve(2 * (steps + 1));
      // The outline is one ring: the outer arc from start to end, then the inner arc back from end
      // to start. Running the inner arc the same way would make the outline cross itself. Without
      // an inner radius the centre point closes the slice. The points stay in chart units until
      // the loop below maps them.
      arc_points(sec->cx, sec->cy, sec->outer, sec->start, sec->end, steps, 0, steps, pts);
      if (sec->inner > 0) {
        arc_points(sec->cx, sec->cy, sec->inner, sec->end, sec->start, steps, 0, steps, pts);
      } else {
        pts.emplace_back(sec->cx, sec->cy);
      }
      for (Pt& q : pts) q = at(q.first, q.second);
      draw_polygon(page, pts, flatten(sec->fill), stroke_of(sec->outline, scale));
    } else if (const auto* c = std::get_if<chart::Circle>(&item)) {
      const Pt p = at(c->cx, c->cy);
      std::optional<PdfRgb> fill;
      if (c->fill) fill = flatten(*c->fill);
      draw_circle(page, p.first, p.second, c->radius * scale, fill, stroke_of(c->outline, scale));
    } else if (const auto* t = std::get_if<chart::Text>(&item)) {
      const StdFont font = std_font(FontFamily::Helvetica, t->bold, false);
      const float size = t->size * scale;
      const float w = text_width(font, t->text, size);
      // The text is drawn from its left end on the baseline, so alignment becomes an offset: dx
      // from the measured width, dy from fractions of the size. At size 10 the baseline lies 7.8
      // below the anchor for Start, 3.5 below for Centre and 2.1 above for the remaining case.
      const float dx = t->h_align == chart::TextAlign::Start ? 0 : t->h_align == chart::TextAlign::Centre ? -w / 2 : -w;
      const float dy = (t->v_align == chart::TextAlign::Start    ? 0.78f
                        : t->v_align == chart::TextAlign::Centre ? 0.35f
                                                                 : -0.21f) *
                       size;
      const Pt p = at(t->x, t->y);
      const float a = t->rotation, ca = std::cos(a), sa = std::sin(a);
      // The offset is turned by the same angle as the text, so a rotated label pivots about its
      // anchor point. Adding dx and dy unrotated would shift slanted labels away from it.
      draw_text_rotated(page, font, flatten(t->color), t->text, p.first + dx * ca - dy * sa, p.second + dx * sa + dy * ca,
                        size, a);
    }
  }
}

void draw_page_objects(PdfPage& page, const PageTile& band_tile, float scale, const Workbook& workbook,
                       const Sheet& sheet, ObjectPassMemory& memory) {
  if (sheet.images.empty() && sheet.shapes.empty() && sheet.charts.empty() && sheet.sparklines.empty()) return;
  // The front() and back() calls below need at least one edge in each list.
  if (band_tile.col_lefts.empty() || band_tile.row_tops.empty()) return;
  const float k = band_tile.scale;
  const BandArea band{sheet_column_edge(sheet, band_tile.first_col), sheet_row_edge(sheet, band_tile.first_row),
                  sheet_column_edge(sheet, band_tile.last_col + 1), sheet_row_edge(sheet, band_tile.last_row + 1),
                  band_tile.col_lefts.front(), band_tile.row_tops.front(), k};
  const float x0 = band_tile.col_lefts.front(), x1 = band_tile.col_lefts.back();
  const float y0 = band_tile.row_tops.front(), y1 = band_tile.row_tops.back();
  save_state(page);
  // Everything below may draw beyond the band and depends on this clip. It lasts until
  // restore_state, so a return added in between would leave the clip on for the headings and other
  // later passes.
  clip_rect(page, x0, y0, x1 - x0, y1 - y0);
  const std::optional<std::size_t> sheet_index = index_of(workbook, sheet);
  if (sheet_index) {
    for (const Sparkline& sp : sheet.sparklines) {
      if (sp.cell.row < band_tile.first_row || sp.cell.row > band_tile.last_row || sp.cell.col < band_tile.first_col ||
          sp.cell.col > band_tile.last_col)
        continue;
      chart::Rgba color = kSparklineDefault;
      if (auto rgb = sp.color.to_rgb(workbook.theme)) color = {rgb->r, rgb->g, rgb->b, 255};
      const PageRect cell = cell_rect(band_tile, RangeRef::single(sp.cell));
      // Laid out in pixels by dividing the cell's page size by k, then painted with k, so strokes
      // and markers shrink with the print scale.
      const auto items = chart::layout_sparkline(sp.kind, sparkline_values(workbook, *sheet_index, sp), color,
                                                 sp.markers, cell.w / k, cell.h / k);
      paint_chart_items(page, items, cell.x, cell.y, k);
    }
  }
  // Flags and chart layouts are stored by position in the sheet's lists, so one memory object must
  // serve a single sheet whose lists do not change between pages. Resizing keeps the flags set on
  // earlier pages.
  memory.undecodable.resize(sheet.images.size(), false);
  for (std::size_t i = 0; i < sheet.images.size(); ++i) {
    const Image& image = sheet.images[i];
    const ObjectRect r = sheet_rect(sheet, image.anchor);
    if (!overlaps(r, band) || memory.undecodable[i]) continue;
    // The header's size decides before anything is decoded.
    const auto size = image_pixel_size(image.data.view());
    if (!size || !print_picture_size_allowed(size->first, size->second)) {
      memory.undecodable[i] = true;
      continue;
    }
    if (!draw_picture(page, image, page_rect(r, band), r, k)) memory.undecodable[i] = true;
  }
  // Drawing order sets what covers what: sparklines lie lowest, then pictures, shapes and charts,
  // each kind in its stored order.
  for (const Shape& shape : sheet.shapes) {
    const ObjectRect r = sheet_rect(sheet, shape.anchor);
    if (!overlaps(r, band)) continue;
    draw_shape(page, shape, page_rect(r, band), k, scale, workbook.theme);
  }
  if (sheet_index) {
    const PdfMeasurer measurer;
    const PageRect visible{x0, y0, x1 - x0, y1 - y0};
    memory.chart_layouts.resize(sheet.charts.size());
    for (std::size_t i = 0; i < sheet.charts.size(); ++i) {
      const Chart& c = sheet.charts[i];
      const ObjectRect r = sheet_rect(sheet, c.anchor);
      if (!overlaps(r, band)) continue;
      std::optional<chart::ChartLayout>& items = memory.chart_layouts[i];
      // Laid out on the first band that shows the chart and reused afterwards. This works because
      // the layout depends on the anchor's size and not on the page or print scale.
      if (!items) {
        const chart::ChartData data = chart::build_chart_data(workbook, *sheet_index, c);
        // Laid out in points on the anchor's pixel size.
        items = chart::layout_chart(c, data, measurer, static_cast<float>(r.width) * 0.75f,
                                    static_cast<float>(r.height) * 0.75f);
      }
      const PageRect at = page_rect(r, band);
      // Dividing by 0.75 undoes the conversion already made in the layout. At k = 0.6, a chart 400
      // pixels wide is laid out at 300 points and painted at 0.8, giving 240, the same as 400 ×
      // 0.6 from page_rect.
      paint_chart_items(page, *items, at.x, at.y, k / 0.75f, &visible);
    }
  }
  restore_state(page);
}

}  // namespace tavix
