/*
 * Flattens a diagram's shape tree into drawable items measured in points. A first pass pairs each
 * dsp:sp with the composed transform of its groups and an empty rect; drawing_shape_transforms
 * then returns the list whose rects the later steps use. The single shrink factor depends on the
 * extents of the whole list, so items are only produced in a second pass. There each shape appends
 * its picture or outline and then its text to one shared vector, whose size also sets how many
 * text lines may still be added.
 */
#include "word/docx/detail/drawingml/smartart_lists.h"
#include "word/docx/detail/drawingml/smartart_reader.h"

#include <algorithm>
#include <cmath>

#include "word/docx/detail/unicode.h"
#include "word/docx/detail/drawingml/drawing_colors.h"
#include "word/docx/detail/drawingml/preset_outlines.h"
#include "word/docx/detail/xml/xml_values.h"

namespace tavix {

using word::GraphicItem;
using word::Rgb;

namespace {

// Applied to EMU numbers before any arithmetic. Even 8 nested groups that each scale by 1e9 reach
// only about 1e72, well inside the range of double.
constexpr double kEmuLimit = 1e9;

// Accepts a null element so that callers can pass the result of a child lookup unchecked. A
// missing element, a missing attribute and an unreadable number all give the same empty result.
std::optional<int64_t> int_attr(const XmlElement* e, std::string_view name) {
  if (!e) return std::nullopt;
  const auto v = e->attr(name);
  return v ? parse_xml_int(*v) : std::nullopt;
}

double emu_or_zero(const XmlElement* e, std::string_view name) {
  const auto v = int_attr(e, name);
  return v ? std::clamp(double(*v), -kEmuLimit, kEmuLimit) : 0.0;
}

// NaN needs its own test because std::clamp hands it back unchanged; infinities are simply cut to
// the limit.
float clamp_points(double v) {
  if (std::isnan(v)) return 0;
  return float(std::clamp(v, -14400.0, 14400.0));
}

bool flag_attr(const XmlElement* e, std::string_view name) {
  if (!e) return false;
  const auto v = e->attr(name);
  return v == "1" || v == "true";
}

// Counts code points, not bytes, so that a two-byte letter such as é is as wide as an ASCII one in
// the wrap estimate.
std::size_t scalar_count(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size(); i += docx_detail::decode_utf8(s, i).len) ++n;
  return n;
}

// A style reference (a:fillRef, a:lnRef): none for idx "0", else its colour.
std::optional<Rgb> style_ref_colour(const XmlElement* style, std::string_view ref,
                                    std::span<const Rgb> theme_colors) {
  if (!style) return std::nullopt;
  const XmlElement* r = style->child(ref);
  // A missing idx is not treated as "0": the reference's colour is still read.
  if (!r || r->attr("idx") == "0") return std::nullopt;
  return read_drawing_color(*r, theme_colors);
}

// Document order decides which child is returned; the order of `names` has no influence.
const XmlElement* first_named(const XmlElement& e, std::initializer_list<std::string_view> names) {
  for (const XmlNode& n : e.children)
    if (const XmlElement* c = n.element())
      for (std::string_view name : names)
        if (c->name == name) return c;
  return nullptr;
}

// Maps two opposite corners and sorts them, so a negative scale still gives a non-negative width
// and height. `finite` is taken from the raw corners because the clamping would hide an overflow
// from the caller.
std::array<float, 4> mapped_box(const DiagramRect& r, const DiagramTransform& t, bool& finite) {
  const double x0 = r.x * t.sx + t.tx, y0 = r.y * t.sy + t.ty;
  const double x1 = (r.x + r.cx) * t.sx + t.tx, y1 = (r.y + r.cy) * t.sy + t.ty;
  finite = std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1);
  return {clamp_points(std::min(x0, x1)), clamp_points(std::min(y0, y1)), clamp_points(std::fabs(x1 - x0)),
          clamp_points(std::fabs(y1 - y0))};
}

// Works in two steps: all lines are gathered with their final sizes first, because vertical
// centring needs the total height, and only then turned into items. `rect` is in the units that
// `transform` takes as input.
void text_items(const XmlElement& shape, const DiagramTransform& transform, const DiagramRect& rect, bool filled,
                const XmlElement* style, std::span<const Rgb> theme_colors, float scale,
                std::vector<GraphicItem>& items) {
  const XmlElement* body = shape.child("dsp:txBody");
  if (!body) return;
  const XmlElement* body_pr = body->child("a:bodyPr");
  DiagramRect tr;
  const XmlElement* tx_xfrm = shape.child("dsp:txXfrm");
  // A readable dsp:txXfrm is used as it stands, without insets; they apply only when the text area
  // has to be derived from the shape's rect.
  if (auto read = tx_xfrm ? read_xfrm(*tx_xfrm) : std::nullopt) {
    tr = *read;
  } else {
    auto inset = [&](std::string_view name, double fallback) {
      const auto v = int_attr(body_pr, name);
      return v ? std::clamp(double(*v), 0.0, kEmuLimit) : fallback;
    };
    const double l = inset("lIns", 91440), t = inset("tIns", 45720), r = inset("rIns", 91440), b = inset("bIns", 45720);
    // With the default insets a shape 1270000 wide leaves 1270000 - 91440 - 91440 = 1087120 for
    // text. Insets larger than the shape give a zero size, not a negative one.
    tr = {rect.x + l, rect.y + t, std::max(0.0, rect.cx - l - r), std::max(0.0, rect.cy - t - b)};
  }
  bool finite = true;
  const auto box = mapped_box(tr, transform, finite);
  float font_scale = 1;
  // fontScale counts in thousandths of a percent, so 62500 gives 0.625. The upper bound of 1 means
  // that autofit can only shrink text.
  if (const XmlElement* fit = body_pr ? body_pr->child("a:normAutofit") : nullptr)
    if (auto v = int_attr(fit, "fontScale")) font_scale = float(std::clamp(double(*v) / 100000.0, 0.1, 1.0));
  // The weakest of the colour sources: a readable a:fontRef colour replaces it for the whole
  // shape, and a run's own a:solidFill replaces both for its paragraph.
  Rgb default_colour = filled ? (theme_colors.size() > 1 ? theme_colors[1] : Rgb{255, 255, 255})
                              : (!theme_colors.empty() ? theme_colors[0] : Rgb{0, 0, 0});
  if (style)
    if (const XmlElement* font = style->child("a:fontRef"))
      if (auto c = read_drawing_color(*font, theme_colors)) default_colour = *c;

  // The shape's own picture or outline is already in `items`, so it counts against the room left
  // for text.
  const std::size_t budget = items.size() < kDiagramMaxItems ? kDiagramMaxItems - items.size() : 0;
  struct Line {
    std::string text;
    float size;
    Rgb colour;
    bool bold;
    word::GraphicTextAlign align;
    std::optional<std::string> font;
  };
  std::vector<Line> lines;
  for (const XmlNode& n : body->children) {
    const XmlElement* p = n.element();
    if (!p || p->name != "a:p") continue;
    if (lines.size() >= budget) break;
    std::string text;
    const XmlElement* first_run = nullptr;
    for (const XmlNode& rn : p->children) {
      const XmlElement* r = rn.element();
      if (!r || r->name != "a:r") continue;
      if (const XmlElement* t = r->child("a:t")) {
        text += t->text();
        // The first run with an a:t sets size, colour, weight and font for the whole paragraph,
        // since a Line has just one of each.
        if (!first_run) first_run = r;
      }
    }
    const std::string trimmed(docx_detail::trim_unicode(text));
    // Blank paragraphs are skipped altogether, so they add no height to the centred block.
    if (trimmed.empty()) continue;
    float size = 18;
    Rgb colour = default_colour;
    bool bold = false;
    std::optional<std::string> family;
    if (const XmlElement* rpr = first_run ? first_run->child("a:rPr") : nullptr) {
      // sz is in hundredths of a point: 1200 gives 12.
      if (auto sz = int_attr(rpr, "sz")) size = float(std::clamp(double(*sz) / 100.0, 1.0, 400.0));
      if (const XmlElement* fill = rpr->child("a:solidFill"))
        if (auto c = read_drawing_color(*fill, theme_colors)) colour = *c;
      bold = flag_attr(rpr, "b");
      // A face starting with "+" refers to a theme font and is not a usable family name, so the
      // font stays unset.
      if (const XmlElement* latin = rpr->child("a:latin"))
        if (auto face = latin->attr("typeface"); face && !face->empty() && !face->starts_with("+"))
          family = std::string(*face);
    }
    word::GraphicTextAlign align = word::GraphicTextAlign::Center;
    if (const XmlElement* ppr = p->child("a:pPr")) {
      const auto a = ppr->attr("algn");
      if (a == "l" || a == "just" || a == "dist") align = word::GraphicTextAlign::Left;
      else if (a == "r") align = word::GraphicTextAlign::Right;
    }
    // Wrapping has to use the size the line is drawn at, or the breaks would not match the box.
    // The check at the top of the loop guarantees that the remaining budget passed on is at least
    // 1.
    const float effective = size * font_scale * scale;
    for (std::string& l : wrap_text_lines(trimmed, budget - lines.size(), effective, box[2]))
      lines.push_back({std::move(l), effective, colour, bold, align, family});
  }
  double total = 0;
  for (const Line& l : lines) total += double(l.size) * 1.2;
  // Two lines of size 10 take 24 points, so in a box 100 high they start 38 below its top. Text
  // taller than the box makes the offset negative and sticks out equally above and below.
  double top = box[1] + (box[3] - total) / 2;
  for (Line& l : lines) {
    const double h = double(l.size) * 1.2;
    GraphicItem::Text t;
    t.rect = {box[0], clamp_points(top), box[2], clamp_points(h)};
    t.text = std::move(l.text);
    t.size = l.size;
    t.color = l.colour;
    t.bold = l.bold;
    t.align = l.align;
    t.font = std::move(l.font);
    items.push_back({std::move(t)});
    top += h;
  }
}

}  // namespace

std::vector<std::string> wrap_text_lines(std::string_view text, std::size_t max_lines, float size, float width) {
  std::vector<std::string> lines;
  if (max_lines == 0) return lines;
  // Without a positive size and width there is nothing to measure against, so all words go on one
  // line.
  const bool limited = size > 0 && width > 0;
  const double space = double(size) * 0.55;
  std::string line;
  double line_w = 0;
  bool open = false;
  docx_detail::for_each_token(text, [&](std::string_view word) {
    const double w = double(scalar_count(word)) * size * 0.55;
    // At size 10 and width 60, "hello world" measures 27.5 + 5.5 + 27.5 = 60.5 and breaks after
    // "hello". A word wider than the whole width is not split but gets a line of its own.
    if (open && (!limited || line_w + space + w <= width)) {
      line += ' ';
      line += word;
      line_w += space + w;
      return true;
    }
    if (open) {
      lines.push_back(std::move(line));
      if (lines.size() >= max_lines) {
        // The finished line has been moved out; clearing the flag keeps the final push from adding
        // one line too many.
        open = false;
        return false;
      }
    }
    line.assign(word);
    line_w = w;
    open = true;
    return true;
  });
  if (open) lines.push_back(std::move(line));
  return lines;
}

std::optional<DiagramRect> read_xfrm(const XmlElement& xfrm) {
  const XmlElement* off = xfrm.child("a:off");
  const XmlElement* ext = xfrm.child("a:ext");
  const auto x = int_attr(off, "x"), y = int_attr(off, "y");
  const auto cx = int_attr(ext, "cx"), cy = int_attr(ext, "cy");
  // All four numbers are needed, with no defaults. Offsets may be negative, while negative extents
  // become zero.
  if (!x || !y || !cx || !cy) return std::nullopt;
  return DiagramRect{std::clamp(double(*x), -kEmuLimit, kEmuLimit), std::clamp(double(*y), -kEmuLimit, kEmuLimit),
                     std::clamp(double(*cx), 0.0, kEmuLimit), std::clamp(double(*cy), 0.0, kEmuLimit)};
}

void collect_diagram_shapes(const XmlElement& tree, const DiagramTransform& t, std::size_t depth,
                            std::vector<CollectedShape>& out) {
  for (const XmlNode& n : tree.children) {
    const XmlElement* c = n.element();
    if (!c) continue;
    if (c->name == "dsp:sp") {
      if (c->attr("modelId") == kDiagramFrameModelId) continue;
      if (out.size() < kDiagramMaxShapes) out.push_back({t, c, {}});
    } else if (c->name == "dsp:grpSp" && depth < kDiagramMaxGroupDepth) {
      DiagramTransform inner = t;
      const XmlElement* props = c->child("dsp:grpSpPr");
      if (const XmlElement* xfrm = props ? props->child("a:xfrm") : nullptr) {
        const XmlElement* ext = xfrm->child("a:ext");
        const XmlElement* ch_ext = xfrm->child("a:chExt");
        const XmlElement* off = xfrm->child("a:off");
        const XmlElement* ch_off = xfrm->child("a:chOff");
        const double ecx = emu_or_zero(ext, "cx"), ecy = emu_or_zero(ext, "cy");
        const double ccx = emu_or_zero(ch_ext, "cx"), ccy = emu_or_zero(ch_ext, "cy");
        // A missing or zero child extent leaves the scale at 1 and so avoids a division by zero.
        const double gx = ecx >= 0 && ccx > 0 ? ecx / ccx : 1;
        const double gy = ecy >= 0 && ccy > 0 ? ecy / ccy : 1;
        // Chosen so that the child origin lands on the group's offset. With off 100, chOff 50, ext
        // 200 and chExt 100 the scale is 2 and the shift 100 - 50 * 2 = 0, so a child at 50 maps
        // to 100.
        const double bx = emu_or_zero(off, "x") - emu_or_zero(ch_off, "x") * gx;
        const double by = emu_or_zero(off, "y") - emu_or_zero(ch_off, "y") * gy;
        // The group's own mapping runs first and the parent's second; swapping them would scale
        // the parent's shift by the group's factor.
        inner = {gx * t.sx, bx * t.sx + t.tx, gy * t.sy, by * t.sy + t.ty};
      }
      collect_diagram_shapes(*c, inner, depth + 1, out);
    }
  }
}

void diagram_shape_items(const XmlElement& shape, const DiagramTransform& transform, const DiagramRect& rect,
                         std::span<const Rgb> theme_colors, float scale, const DiagramPictureLookup& pictures,
                         std::vector<GraphicItem>& items) {
  bool finite = true;
  const auto box = mapped_box(rect, transform, finite);
  if (!finite) return;
  const XmlElement* sp_pr = shape.child("dsp:spPr");
  const XmlElement* style = shape.child("dsp:style");
  const XmlElement* xfrm = sp_pr ? sp_pr->child("a:xfrm") : nullptr;
  double rotation = 0;
  if (auto rot = int_attr(xfrm, "rot")) {
    // The angle is in 60000ths of a degree. The remainder keeps its sign in C++, so negative
    // values are moved up: -5400000 becomes 16200000, which is 270 degrees.
    int64_t r = *rot % 21600000;
    if (r < 0) r += 21600000;
    rotation = double(r) / 60000.0;
  }
  const bool flip_h = flag_attr(xfrm, "flipH"), flip_v = flag_attr(xfrm, "flipV");

  std::optional<Rgb> fill;
  bool picture = false;
  if (sp_pr)
    if (const XmlElement* blip_fill = sp_pr->child("a:blipFill"))
      if (const XmlElement* blip = blip_fill->find("a:blip")) {
        // Set before the lookup, so a picture that cannot be found does not turn into a filled
        // outline. `fill` also stays empty, which gives the text its unfilled default colour.
        picture = true;
        if (auto id = blip->attr("r:embed"); id && pictures)
          if (auto media = pictures(*id)) items.push_back({GraphicItem::Image{box, std::move(*media)}});
      }
  if (!picture) {
    // Any of these elements, a:noFill included, takes precedence and keeps the style's fill from
    // being consulted.
    if (const XmlElement* f = sp_pr ? first_named(*sp_pr, {"a:noFill", "a:gradFill", "a:pattFill", "a:solidFill"}) : nullptr)
      fill = read_fill_color(*f, theme_colors);
    else
      fill = style_ref_colour(style, "a:fillRef", theme_colors);
    const XmlElement* ln = sp_pr ? sp_pr->child("a:ln") : nullptr;
    float width = 0.75f;
    // 12700 EMU make a point, so a width of 9525 gives 0.75, the same as the default.
    if (auto w = int_attr(ln, "w")) width = float(std::clamp(double(*w) / 12700.0, 0.0, 100.0));
    std::optional<Rgb> stroke;
    if (const XmlElement* f = ln ? first_named(*ln, {"a:noFill", "a:gradFill", "a:solidFill"}) : nullptr)
      stroke = read_fill_color(*f, theme_colors);
    else
      stroke = style_ref_colour(style, "a:lnRef", theme_colors);
    const XmlElement* geom = sp_pr ? sp_pr->child("a:prstGeom") : nullptr;
    const std::string preset(geom && geom->attr("prst") ? *geom->attr("prst") : std::string_view("rect"));
    const auto kind = preset_shape_kind(preset);
    const bool always_plain =
        preset == "ellipse" || preset == "heart" || preset == "star4" || preset == "star5" || preset == "star6";
    if (always_plain || (kind && rotation == 0 && !flip_h && !flip_v)) {
      items.push_back({GraphicItem::Shape{box, *kind, fill, stroke, width}});
    } else {
      Outline o = outline_path(preset, geom, {box[0], box[1], box[2], box[3]}, rotation, flip_h, flip_v);
      items.push_back({GraphicItem::Path{std::move(o.segs), o.closed ? fill : std::nullopt, stroke, width}});
    }
  }
  text_items(shape, transform, rect, fill.has_value(), style, theme_colors, scale, items);
}

std::vector<GraphicItem> diagram_items_from_drawing(const XmlElement& root, std::span<const Rgb> theme_colors,
                                                    const DiagramPictureLookup& pictures, float width, float height) {
  std::vector<GraphicItem> items;
  const XmlElement* tree = root.find("dsp:spTree");
  if (!tree) return items;
  std::vector<CollectedShape> shapes;
  collect_diagram_shapes(*tree, {}, 0, shapes);
  // Has to run before the extents are measured, since the collected rects are still all zero.
  shapes = drawing_shape_transforms(shapes);
  double max_x = 0, max_y = 0;
  for (const CollectedShape& s : shapes) {
    const DiagramTransform& t = s.transform;
    for (double v : {(s.rect.x + s.rect.cx) * t.sx + t.tx, s.rect.x * t.sx + t.tx})
      if (!std::isnan(v)) max_x = std::max(max_x, v);
    for (double v : {(s.rect.y + s.rect.cy) * t.sy + t.ty, s.rect.y * t.sy + t.ty})
      if (!std::isnan(v)) max_y = std::max(max_y, v);
  }
  const double W = std::isfinite(width) && width > 0 ? double(width) * 12700 : 0;
  const double H = std::isfinite(height) && height > 0 ? double(height) * 12700 : 0;
  double scale = 1;
  // A frame 1270000 wide around content reaching 2540000 gives 0.5. The smaller ratio of the two
  // axes wins, so proportions are kept; an unusable frame size places no limit.
  if (W > 0 && max_x > 0) scale = std::min(scale, W / max_x);
  if (H > 0 && max_y > 0) scale = std::min(scale, H / max_y);
  // Joins the shrink factor and the change from EMU to points in one step. Font sizes are already
  // in points, which is why the plain `scale` is passed on separately.
  const double k = scale / 12700;
  for (const CollectedShape& s : shapes) {
    if (items.size() >= kDiagramMaxItems) break;
    const DiagramTransform t{s.transform.sx * k, s.transform.tx * k, s.transform.sy * k, s.transform.ty * k};
    diagram_shape_items(*s.shape, t, s.rect, theme_colors, float(scale), pictures, items);
  }
  return items;
}

}  // namespace tavix
