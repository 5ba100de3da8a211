// Sheet shapes and slicer panels as Word shapes over a block's table. The
// looks follow the grid's drawing (src/grid/objects.cpp, src/grid/slicers.cpp):
// closed shapes with a 1-pixel outline, lines and arrows 2 pixels wide, an
// outline without a colour of its own in the grid's shape grey, text in white
// centred in a shape and in black from the top-left corner of a text box, 4
// pixels in from the sides.

#include "src/export/detail/docx_shapes.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string_view>
#include <utility>

#include "common/icons/icon_catalogue.h"
#include "common/package/xml_text.h"
#include "sheet/model/ink.h"
#include "sheet/xlsx/shape_geometry.h"
#include "src/export/docx.h"
#include "src/export/number_text.h"
#include "src/grid/appearance.h"
#include "src/grid/objects.h"
#include "src/grid/slicers.h"

namespace tavix::exports::detail {

// Named, not anonymous: the export's sources are compiled together, and
// these short names must not meet another file's.
namespace shape_pieces {

// The grid's sizes, in pixels at zoom 1.
constexpr double kShapeOutline = grid::kShapeOutlinePixels;
constexpr double kLineWidth = grid::kShapeLinePixels;
constexpr double kRoundedRadius = grid::kRoundedCornerPixels;
constexpr double kSlicerRadius = 2;
constexpr double kTextInset = grid::kShapeTextInsetPixels;
constexpr double kDefaultTextPixels = grid::kShapeTextPixels;
constexpr double kIconGlyphShare = grid::kIconGlyphShare;
constexpr int kEllipsePoints = 64;
// A path of a custom geometry holds at most this many points when read
// back; longer strokes go on in a new piece.
constexpr std::size_t kPointsPerPiece = 4000;

struct Pt {
  double x = 0, y = 0;
};

struct Stroke {
  uint32_t rgb = 0;
  double width = kShapeOutline;
  bool arrow = false;
};

struct TextLook {
  std::string_view text;
  std::optional<std::string_view> font;
  double pixels = kDefaultTextPixels;
  bool bold = false, italic = false;
  uint32_t colour = 0;
  std::string_view jc = "center";   // w:jc
  std::string_view anchor = "ctr";  // wps:bodyPr anchor
  double inset[4] = {kTextInset, 0, kTextInset, 0};  // left, top, right, bottom
};

// One shape as written: its box over the table, geometry, paint and text.
struct Piece {
  DrawingBox box;
  std::string geometry;
  std::optional<uint32_t> fill;
  std::optional<Stroke> line;
  std::optional<TextLook> text;
  bool text_box = false;
};

void append_emu(std::string& out, double pixels) { append_int(out, round_saturated(pixels * kEmuPerPixel)); }

std::string preset(std::string_view name) {
  return std::string(R"(<a:prstGeom prst=")").append(name).append(R"("><a:avLst/></a:prstGeom>)");
}

// A rounded rectangle whose corners have the grid's fixed radius whatever
// its size.
std::string rounded(double radius, double width, double height) {
  const double side = std::min(width, height);
  const double adj = side > 0 ? std::clamp(radius / side * 100000, 0.0, 50000.0) : 0;
  std::string out(R"(<a:prstGeom prst=")");
  out.append(shape_preset_geometry(ShapeType::RoundedRectangle)).append(R"("><a:avLst><a:gd name="adj" fmla="val )");
  append_int(out, round_saturated(adj));
  out.append(R"("/></a:avLst></a:prstGeom>)");
  return out;
}

// A custom geometry of the box's size: every run of points one piece,
// closed ones filled.
std::string custom(const std::vector<std::vector<Pt>>& runs, bool closed, double width, double height) {
  std::string out(R"(<a:custGeom><a:avLst/><a:gdLst/><a:ahLst/><a:cxnLst/><a:rect l="0" t="0" r="r" b="b"/><a:pathLst><a:path w=")");
  append_emu(out, std::max(width, 1.0 / kEmuPerPixel));
  out.append(R"(" h=")");
  append_emu(out, std::max(height, 1.0 / kEmuPerPixel));
  out.append(closed ? R"(">)" : R"(" fill="none">)");
  for (const std::vector<Pt>& run : runs) {
    for (std::size_t i = 0; i < run.size(); ++i) {
      out.append(i == 0 ? R"(<a:moveTo><a:pt x=")" : R"(<a:lnTo><a:pt x=")");
      append_emu(out, run[i].x);
      out.append(R"(" y=")");
      append_emu(out, run[i].y);
      out.append(i == 0 ? R"("/></a:moveTo>)" : R"("/></a:lnTo>)");
    }
    if (closed) out.append("<a:close/>");
  }
  out.append("</a:path></a:pathLst></a:custGeom>");
  return out;
}

// The polygon's part left of x = `right` and above y = `bottom`.
std::vector<Pt> clip_polygon(std::vector<Pt> points, double right, double bottom) {
  for (int axis = 0; axis < 2; ++axis) {
    const double limit = axis == 0 ? right : bottom;
    std::vector<Pt> kept;
    for (std::size_t i = 0; i < points.size(); ++i) {
      const Pt a = points[i], b = points[(i + 1) % points.size()];
      const double va = axis == 0 ? a.x : a.y, vb = axis == 0 ? b.x : b.y;
      if (va <= limit) kept.push_back(a);
      if ((va <= limit) != (vb <= limit)) {
        const double t = (limit - va) / (vb - va);
        kept.push_back({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)});
      }
    }
    points = std::move(kept);
  }
  return points;
}

// The part of the segment inside [0, right] x [0, bottom], if any.
std::optional<std::pair<Pt, Pt>> clip_segment(Pt a, Pt b, double right, double bottom) {
  double t0 = 0, t1 = 1;
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x, right - a.x, a.y, bottom - a.y};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return std::nullopt;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) t0 = std::max(t0, t);
    else t1 = std::min(t1, t);
    if (t0 > t1) return std::nullopt;
  }
  return std::pair{Pt{a.x + t0 * dx, a.y + t0 * dy}, Pt{a.x + t1 * dx, a.y + t1 * dy}};
}

// The pieces of a polyline inside [0, right] x [0, bottom].
std::vector<std::vector<Pt>> clip_polyline(std::span<const Pt> points, double right, double bottom) {
  std::vector<std::vector<Pt>> runs;
  bool joined = false;
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const auto segment = clip_segment(points[i], points[i + 1], right, bottom);
    if (!segment) {
      joined = false;
      continue;
    }
    const bool starts_inside = segment->first.x == points[i].x && segment->first.y == points[i].y;
    if (!joined || !starts_inside || runs.back().size() >= kPointsPerPiece) {
      runs.push_back({segment->first});
    }
    runs.back().push_back(segment->second);
    joined = segment->second.x == points[i + 1].x && segment->second.y == points[i + 1].y;
  }
  return runs;
}

std::vector<Pt> ellipse_points(double width, double height) {
  std::vector<Pt> pts;
  pts.reserve(kEllipsePoints);
  for (int i = 0; i < kEllipsePoints; ++i) {
    const double a = static_cast<double>(i) * 2 * 3.14159265358979323846 / kEllipsePoints;
    pts.push_back({width / 2 + width / 2 * std::cos(a), height / 2 + height / 2 * std::sin(a)});
  }
  return pts;
}

void append_solid_fill(std::string& out, uint32_t rgb) {
  out.append(R"(<a:solidFill><a:srgbClr val=")");
  append_rgb_hex(out, rgb);
  out.append(R"("/></a:solidFill>)");
}

void append_run_properties(std::string& out, const TextLook& t) {
  out.append("<w:rPr>");
  if (t.font) {
    out.append(R"(<w:rFonts w:ascii=")");
    const std::size_t at = out.size();
    append_escaped_xml_attr(out, *t.font);
    const std::string font(out, at);
    out.append(R"(" w:hAnsi=")").append(font).append(R"(" w:cs=")").append(font).append(R"("/>)");
  }
  if (t.bold) out.append("<w:b/>");
  if (t.italic) out.append("<w:i/>");
  out.append(R"(<w:color w:val=")");
  append_rgb_hex(out, t.colour);
  // Pixels at 96 per inch to half-points.
  const int64_t size = std::clamp<int64_t>(round_saturated(t.pixels * 1.5), 1, 3276);
  out.append(R"("/><w:sz w:val=")");
  append_int(out, size);
  out.append(R"("/><w:szCs w:val=")");
  append_int(out, size);
  out.append(R"("/></w:rPr>)");
}

std::string wsp_of(const Piece& p) {
  std::string out("<wps:wsp>");
  out.append(p.text_box ? R"(<wps:cNvSpPr txBox="1"/>)" : "<wps:cNvSpPr/>");
  out.append(R"(<wps:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx=")");
  append_emu(out, p.box.width);
  out.append(R"(" cy=")");
  append_emu(out, p.box.height);
  out.append(R"("/></a:xfrm>)").append(p.geometry);
  if (p.fill) append_solid_fill(out, *p.fill);
  else out.append("<a:noFill/>");
  if (p.line) {
    out.append(R"(<a:ln w=")");
    append_emu(out, p.line->width);
    out.append(R"(">)");
    append_solid_fill(out, p.line->rgb);
    if (p.line->arrow) out.append(R"(<a:tailEnd type="triangle" w="lg" len="lg"/>)");
    out.append("</a:ln>");
  } else {
    out.append("<a:ln><a:noFill/></a:ln>");
  }
  out.append("</wps:spPr>");
  if (p.text) {
    const TextLook& t = *p.text;
    out.append(R"(<wps:txbx><w:txbxContent><w:p><w:pPr><w:spacing w:before="0" w:after="0" w:line="240" w:lineRule="auto"/><w:jc w:val=")");
    out.append(t.jc).append(R"("/>)");
    append_run_properties(out, t);
    out.append("</w:pPr><w:r>");
    append_run_properties(out, t);
    run_content_xml(out, t.text);
    out.append("</w:r></w:p></w:txbxContent></wps:txbx>");
  }
  out.append(R"(<wps:bodyPr rot="0" vert="horz" wrap="square")");
  static constexpr std::string_view kInsets[4] = {" lIns=\"", " tIns=\"", " rIns=\"", " bIns=\""};
  for (int i = 0; i < 4; ++i) {
    out.append(kInsets[i]);
    append_emu(out, p.text ? p.text->inset[i] : 0);
    out.append("\"");
  }
  out.append(R"( anchor=")").append(p.text ? p.text->anchor : "t").append(R"(" anchorCtr="0"><a:noAutofit/></wps:bodyPr></wps:wsp>)");
  return out;
}

WordShape shape_of(const Piece& p) { return {p.box, wsp_of(p)}; }

std::optional<uint32_t> colour_of(const Color& c, const Workbook& workbook) { return grid::resolve_colour(c, workbook); }

// The text of a closed shape as the grid draws it, the shape's own text
// format laid over it.
TextLook shape_text(const Shape& s, const Workbook& workbook) {
  const bool box = s.kind == ShapeType::TextBox;
  const ShapeFormat& f = s.format;
  TextLook t;
  t.text = s.text;
  if (f.font && !f.font->empty()) t.font = *f.font;
  if (f.font_size && std::isfinite(*f.font_size) && *f.font_size > 0) t.pixels = double{*f.font_size} * 96 / 72;
  t.bold = f.bold;
  t.italic = f.italic;
  std::optional<uint32_t> colour;
  if (f.text_color) colour = colour_of(*f.text_color, workbook);
  t.colour = colour.value_or(box ? 0x000000 : 0xFFFFFF);
  const ShapeTextAlign align = f.align.value_or(box ? ShapeTextAlign::Left : ShapeTextAlign::Center);
  t.jc = align == ShapeTextAlign::Left ? "left" : align == ShapeTextAlign::Right ? "right" : "center";
  const ShapeTextAnchor anchor = f.anchor.value_or(box ? ShapeTextAnchor::Top : ShapeTextAnchor::Middle);
  t.anchor = anchor == ShapeTextAnchor::Top ? "t" : anchor == ShapeTextAnchor::Bottom ? "b" : "ctr";
  if (box) std::fill(std::begin(t.inset), std::end(t.inset), kTextInset);
  return t;
}

// The box of (x, y, width, height) cut at the table's right and bottom
// edges; none when less than a pixel of it shows.
std::optional<DrawingBox> cut_box(double x, double y, double width, double height, TableRoom room) {
  DrawingBox b{x, y, std::min(width, room.width - x), std::min(height, room.height - y)};
  if (!(b.width >= 1) || !(b.height >= 1)) return std::nullopt;
  return b;
}

// The outline the grid draws of a rectangle with rounded corners.
std::vector<Pt> rounded_points(double radius, double width, double height) {
  const double r = std::max(0.0, std::min({radius, width / 2, height / 2}));
  constexpr int kArcPoints = 8;
  constexpr double kQuarter = 3.14159265358979323846 / 2;
  // The corners' centres clockwise from the top right, each arc a quarter
  // turn on from the one before.
  const Pt centres[4] = {{width - r, r}, {width - r, height - r}, {r, height - r}, {r, r}};
  std::vector<Pt> pts;
  pts.reserve(4 * (kArcPoints + 1));
  for (int corner = 0; corner < 4; ++corner) {
    const double start = -kQuarter + corner * kQuarter;
    for (int i = 0; i <= kArcPoints; ++i) {
      const double a = start + kQuarter * i / kArcPoints;
      pts.push_back({centres[corner].x + r * std::cos(a), centres[corner].y + r * std::sin(a)});
    }
  }
  return pts;
}

// The sides of a cut outline that the cut did not make, as open runs.
std::vector<std::vector<Pt>> kept_sides(const std::vector<Pt>& outline, double right, double bottom, bool cut_right,
                                        bool cut_bottom) {
  constexpr double kOnCut = 1e-6;
  const std::size_t n = outline.size();
  const auto on_cut = [&](std::size_t i) {
    const Pt a = outline[i], b = outline[(i + 1) % n];
    return (cut_right && a.x >= right - kOnCut && b.x >= right - kOnCut) ||
           (cut_bottom && a.y >= bottom - kOnCut && b.y >= bottom - kOnCut);
  };
  // Start after a side on the cut, so that no run goes round the end.
  std::size_t start = n;
  for (std::size_t i = 0; i < n && start == n; ++i)
    if (on_cut(i)) start = (i + 1) % n;
  if (start == n) {
    std::vector<Pt> whole = outline;
    whole.push_back(outline.front());
    return {whole};
  }
  std::vector<std::vector<Pt>> runs;
  std::vector<Pt> run;
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t i = (start + k) % n;
    if (on_cut(i)) {
      if (run.size() >= 2) runs.push_back(std::move(run));
      run.clear();
      continue;
    }
    if (run.empty()) run.push_back(outline[i]);
    run.push_back(outline[(i + 1) % n]);
  }
  if (run.size() >= 2) runs.push_back(std::move(run));
  return runs;
}

// A closed shape whose whole outline (of a `width` by `height` box) is
// `outline`: as the piece's own geometry while nothing of it is cut; cut at
// the table's edge, the part inside filled and without a line, then the
// sides the cut left drawn over it, so that no line runs along the cut.
void closed_pieces(std::vector<WordShape>& out, Piece p, const std::vector<Pt>& outline, double width, double height) {
  const bool cut_right = p.box.width < width, cut_bottom = p.box.height < height;
  if (!cut_right && !cut_bottom) {
    out.push_back(shape_of(p));
    return;
  }
  const std::vector<Pt> inside = clip_polygon(outline, p.box.width, p.box.height);
  if (inside.size() < 3) return;
  const std::optional<Stroke> line = p.line;
  p.geometry = custom({inside}, true, p.box.width, p.box.height);
  p.line.reset();
  if (p.fill || p.text) out.push_back(shape_of(p));
  if (!line) return;
  const std::vector<std::vector<Pt>> sides = kept_sides(inside, p.box.width, p.box.height, cut_right, cut_bottom);
  if (sides.empty()) return;
  Piece edge;
  edge.box = p.box;
  edge.geometry = custom(sides, false, p.box.width, p.box.height);
  edge.line = line;
  out.push_back(shape_of(edge));
}

}  // namespace shape_pieces

using namespace shape_pieces;

std::vector<WordShape> sheet_shape(const Shape& s, double x, double y, TableRoom room, const Workbook& workbook) {
  std::vector<WordShape> out;
  const double w = std::isfinite(s.anchor.width) ? std::max(double{s.anchor.width}, 0.0) : 0;
  const double h = std::isfinite(s.anchor.height) ? std::max(double{s.anchor.height}, 0.0) : 0;
  const double right = room.width - x, bottom = room.height - y;  // the room the table leaves it
  if (!(right > 0) || !(bottom > 0)) return out;
  const std::optional<uint32_t> fill = colour_of(s.fill, workbook);
  std::optional<Stroke> line;
  if (!s.format.no_line) line = Stroke{colour_of(s.line, workbook).value_or(grid::kObjectLineRgb)};
  Piece p;
  switch (s.kind) {
    case ShapeType::Line:
    case ShapeType::Arrow: {
      if (!line || (w == 0 && h == 0)) return out;
      // The grid draws it from the top-left to the bottom-right corner;
      // cut, it ends at the edge, and an arrow's head goes with the rest.
      const double t = std::min({1.0, w > 0 ? right / w : 1.0, h > 0 ? bottom / h : 1.0});
      p.box = {x, y, w * t, h * t};
      p.geometry = preset(shape_preset_geometry(s.kind));
      line->width = kLineWidth;
      line->arrow = s.kind == ShapeType::Arrow && t == 1;
      p.line = line;
      out.push_back(shape_of(p));
      return out;
    }
    case ShapeType::Ink: {
      if (!line) return out;
      std::vector<Pt> points;
      for (const InkPoint& i : parse_ink_points(s.text)) points.push_back({i.x, i.y});
      const std::optional<DrawingBox> box = cut_box(x, y, w, h, room);
      if (!box) return out;
      const std::vector<std::vector<Pt>> runs = clip_polyline(points, box->width, box->height);
      if (runs.empty()) return out;
      p.box = *box;
      p.geometry = custom(runs, false, box->width, box->height);
      line->width = ink_stroke_width(s);
      p.line = line;
      out.push_back(shape_of(p));
      return out;
    }
    case ShapeType::Icon: {
      const std::optional<DrawingBox> box = cut_box(x, y, w, h, room);
      if (!box) return out;
      p.box = *box;
      p.geometry = preset("rect");
      TextLook t;
      t.text = icons::icon_glyph(s.text);
      t.pixels = kIconGlyphShare * std::min(w, h);
      t.colour = fill.value_or(0x000000);
      std::fill(std::begin(t.inset), std::end(t.inset), 0.0);
      p.text = t;
      out.push_back(shape_of(p));
      return out;
    }
    case ShapeType::Rectangle:
    case ShapeType::RoundedRectangle:
    case ShapeType::TextBox:
    case ShapeType::Ellipse:
    case ShapeType::Triangle: break;
  }
  const double width = std::max(w, 1.0);
  const std::optional<DrawingBox> box = cut_box(x, y, width, h, room);
  if (!box) return out;
  p.box = *box;
  p.geometry = s.kind == ShapeType::RoundedRectangle ? rounded(kRoundedRadius, box->width, box->height)
                                                     : preset(shape_preset_geometry(s.kind));
  p.fill = fill;
  p.line = line;
  p.text_box = s.kind == ShapeType::TextBox;
  if (!s.text.empty()) p.text = shape_text(s, workbook);
  std::vector<Pt> outline;
  switch (s.kind) {
    case ShapeType::RoundedRectangle: outline = rounded_points(kRoundedRadius, width, h); break;
    case ShapeType::Ellipse: outline = ellipse_points(width, h); break;
    case ShapeType::Triangle: outline = {{width / 2, 0}, {width, h}, {0, h}}; break;
    default: outline = {{0, 0}, {width, 0}, {width, h}, {0, h}}; break;
  }
  closed_pieces(out, std::move(p), outline, width, h);
  return out;
}

std::vector<WordShape> slicer_shapes(const Workbook& workbook, std::size_t sheet_index,
                                     const grid::GridLayout& layout, TableRoom room, float zoom, bool italian) {
  std::vector<WordShape> out;
  const Sheet* sheet = workbook.sheet(sheet_index);
  if (sheet == nullptr || sheet->slicers.empty()) return out;
  // The grid's panels with the first shown cell's corner at (0, 0).
  const uint32_t rows = layout.rows(), cols = layout.cols();
  const grid::Vec2 origin{-layout.header_width, -layout.header_height};
  const std::vector<grid::SlicerPanel> panels = grid::slicer_panels(layout, workbook, sheet_index, origin, zoom, italian);
  for (std::size_t k = 0; k < panels.size() && k < sheet->slicers.size(); ++k) {
    const Anchor& a = sheet->slicers[k].anchor;
    if (a.cell.row >= rows || a.cell.col >= cols || sheet->row_hidden(a.cell.row)) continue;
    const grid::SlicerPanel& panel = panels[k];
    const grid::Rect& r = panel.rect;
    auto boxed = [&](const grid::Rect& rect) {
      return cut_box(rect.left, rect.top, rect.width(), rect.height(), room);
    };
    auto label = [&](std::string_view text, bool bold) {
      TextLook t;
      t.text = text;
      t.pixels = 12;
      t.bold = bold;
      t.colour = grid::kSlicerTextRgb;
      t.jc = "left";
      t.inset[0] = 6;
      t.inset[2] = 0;
      return t;
    };
    const std::optional<DrawingBox> frame = boxed(r);
    if (!frame) continue;
    Piece back;
    back.box = *frame;
    back.geometry = rounded(kSlicerRadius, frame->width, frame->height);
    back.fill = 0xFFFFFF;
    back.line = Stroke{grid::kSlicerFrameRgb};
    closed_pieces(out, std::move(back), rounded_points(kSlicerRadius, r.width(), r.height()), r.width(), r.height());
    const grid::Rect caption{r.left, r.top, panel.clear.left, r.top + grid::kSlicerCaptionHeight};
    if (const std::optional<DrawingBox> box = boxed(caption); box && !panel.caption.empty()) {
      Piece p;
      p.box = *box;
      p.geometry = preset("rect");
      p.text = label(panel.caption, true);
      p.text_box = true;
      out.push_back(shape_of(p));
    }
    // The clear button's cross, dark while a filter is set.
    const grid::Rect& c = panel.clear;
    const double inset = c.width() * 0.3;
    const double side = c.width() - 2 * inset;
    if (const std::optional<DrawingBox> box = cut_box(c.left + inset, c.top + inset, side, side, room)) {
      const std::vector<Pt> down{{0, 0}, {side, side}}, up{{side, 0}, {0, side}};
      std::vector<std::vector<Pt>> runs = clip_polyline(down, box->width, box->height);
      for (std::vector<Pt>& run : clip_polyline(up, box->width, box->height)) runs.push_back(std::move(run));
      if (!runs.empty()) {
        Piece p;
        p.box = *box;
        p.geometry = custom(runs, false, box->width, box->height);
        p.line = Stroke{panel.filtered ? grid::kSlicerTextRgb : grid::kSlicerFrameRgb, 1.5};
        out.push_back(shape_of(p));
      }
    }
    for (const grid::SlicerButton& b : panel.buttons) {
      const std::optional<DrawingBox> box = boxed(b.rect);
      if (!box) continue;
      Piece p;
      p.box = *box;
      p.geometry = rounded(kSlicerRadius, box->width, box->height);
      p.fill = b.picked ? grid::kSlicerPickedRgb : grid::kSlicerUnpickedRgb;
      p.line = Stroke{grid::kSlicerFrameRgb};
      if (!b.label.empty()) p.text = label(b.label, false);
      const double w = b.rect.width(), h = b.rect.height();
      closed_pieces(out, std::move(p), rounded_points(kSlicerRadius, w, h), w, h);
    }
    if (panel.hidden > 0) {
      // The count of values that did not fit, in the bottom right corner.
      const grid::Rect corner{r.left, r.bottom - grid::kSlicerButtonHeight, r.right, r.bottom};
      if (const std::optional<DrawingBox> box = boxed(corner)) {
        Piece p;
        p.box = *box;
        p.geometry = preset("rect");
        const std::string count = "+" + std::to_string(panel.hidden);
        TextLook t = label(count, false);
        t.jc = "right";
        t.anchor = "b";
        t.inset[0] = 0;
        t.inset[2] = 6;
        t.inset[3] = 2;
        p.text = t;
        p.text_box = true;
        out.push_back(shape_of(p));
      }
    }
  }
  return out;
}

}  // namespace tavix::exports::detail
