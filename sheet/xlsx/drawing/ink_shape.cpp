/*
 * Turns ink strokes into custom-geometry shape XML and recognises that form when it is read back.
 * write_ink_shape_xml makes all its checks before it builds any text, so a refusal leaves the
 * caller free to write the shape another way. read_ink_shape_xml walks the parsed element, with
 * one helper each for the transform, the path and the outline, and gives up at the first thing
 * that does not fit. Both directions share the limits on width, size and point count and the rule
 * that ties opacity to width, so a change to one side has to be matched on the other.
 */
#include "sheet/xlsx/drawing/ink_shape.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <string_view>
#include <vector>

#include "sheet/model/ink.h"
#include "sheet/xlsx/drawing/drawing_writer.h"

namespace tavix {
namespace {

// 914400 EMUs to the inch at 96 pixels to the inch.
constexpr double kEmuPerPixel = 9525;
constexpr double kLargest = 10'000'000;  // pixels, for every coordinate and size
constexpr int kMaxWidth = 40;
constexpr int kWidestOpaque = 8;  // broader strokes are drawn at 45 % opacity
constexpr std::size_t kMinPoints = 2;

void append_signed(std::string& out, int64_t v) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

// The width a fill stores (red 1..40, green and blue 0); none for a fill
// that is a colour of its own or a width past 40. No fill is the default 2.
std::optional<int> stored_width(const Shape& shape) {
  if (shape.fill.is_auto()) return ink_stroke_width(shape);
  // The mask keeps green and blue: 0x030000 passes as a width, while 0xFFF2CC leaves 0xF2CC and
  // counts as a colour.
  if (shape.fill.kind != ColorKind::Rgb || (shape.fill.rgb & 0xFFFF) != 0) return std::nullopt;
  const int width = ink_stroke_width(shape);
  if (width > kMaxWidth) return std::nullopt;
  return width;
}

bool within_limit(double v) { return std::isfinite(v) && std::fabs(v) <= kLargest; }

// --- recognising

bool only_attributes(const SheetXmlElement& e, std::initializer_list<std::string_view> allowed) {
  // Checks only that nothing else is present; a caller that needs an attribute must test for it
  // separately.
  for (const auto& [name, value] : e.attributes)
    if (std::find(allowed.begin(), allowed.end(), name) == allowed.end()) return false;
  return true;
}

bool only_children(const SheetXmlElement& e, std::initializer_list<std::string_view> allowed) {
  for (const SheetXmlElement& c : e.children)
    if (std::find(allowed.begin(), allowed.end(), c.name) == allowed.end()) return false;
  return true;
}

bool bare(const SheetXmlElement& e) { return e.attributes.empty() && e.children.empty(); }

// The one child of that name; none when there are none or several.
const SheetXmlElement* unique_child(const SheetXmlElement& e, std::string_view name) {
  const SheetXmlElement* found = nullptr;
  for (const SheetXmlElement& c : e.children) {
    if (c.name != name) continue;
    if (found) return nullptr;
    found = &c;
  }
  return found;
}

// Anchor sizes are floats, so a size read back may be off by a few units in the last place. The
// relative term allows for that and takes over from the fixed 0.001 pixel above about 4194 pixels.
// For 90 pixels the fixed term rules: 857250 EMUs match, and so does anything up to 9 EMUs away.
bool size_matches(int64_t emu, double pixels) {
  const double tolerance = std::max(2 * pixels * std::ldexp(1.0, -23), 0.001);
  return std::fabs(static_cast<double>(emu) / kEmuPerPixel - pixels) <= tolerance;
}

bool read_transform(const SheetXmlElement& xfrm, const Anchor& anchor) {
  if (!xfrm.attributes.empty() || !only_children(xfrm, {"off", "ext"})) return false;
  const SheetXmlElement* off = unique_child(xfrm, "off");
  const SheetXmlElement* ext = unique_child(xfrm, "ext");
  if (!off || !ext) return false;
  // A missing x or y is refused too, because an empty optional compares unequal to 0.
  if (off->attr_number("x") != 0 || off->attr_number("y") != 0) return false;
  const auto cx = ext->attr_number("cx");
  const auto cy = ext->attr_number("cy");
  if (!cx || !cy || *cx <= 0 || *cy <= 0) return false;
  const double w = anchor.width, h = anchor.height;
  // Written as a negated test so that a NaN size, for which each comparison is false, is refused
  // as well.
  if (!(w > 0 && w <= kLargest && h > 0 && h <= kLargest)) return false;
  return size_matches(*cx, w) && size_matches(*cy, h);
}

const SheetXmlElement* read_geometry_path(const SheetXmlElement& geom) {
  if (!geom.attributes.empty() || !only_children(geom, {"rect", "avLst", "gdLst", "ahLst", "cxnLst", "pathLst"}))
    return nullptr;
  int rects = 0;
  for (const SheetXmlElement& c : geom.children) {
    if (c.name == "pathLst") continue;
    if (c.name == "rect") {
      // One childless rect is accepted although write_ink_shape_xml does not write it; a second
      // one is refused.
      if (++rects > 1 || !c.children.empty() || !only_attributes(c, {"l", "t", "r", "b"})) return nullptr;
    } else if (!bare(c)) {
      return nullptr;
    }
  }
  const SheetXmlElement* list = unique_child(geom, "pathLst");
  if (!list || list->children.size() != 1) return nullptr;
  const SheetXmlElement* path = unique_child(*list, "path");
  if (!path) return nullptr;
  if (!only_attributes(*path, {"w", "h", "fill", "stroke", "extrusionOk"})) return nullptr;
  const auto w = path->attr_number("w");
  const auto h = path->attr_number("h");
  // A missing fill fails like a wrong one, whereas stroke and extrusionOk may be left out. The
  // positive w and h are what lets read_ink_shape_xml divide by them without a further test.
  if (!w || !h || *w <= 0 || *h <= 0 || path->attr_text("fill") != "none") return nullptr;
  if (path->attr_text("stroke") && path->attr_flag("stroke") != true) return nullptr;
  if (path->attr_text("extrusionOk") && path->attr_flag("extrusionOk") != false) return nullptr;
  if (path->children.size() < kMinPoints || path->children.size() > kMaxInkPoints) return nullptr;
  return path;
}

struct Outline {
  int width = 0;
  uint32_t rgb = 0;
};

std::optional<Outline> read_outline(const SheetXmlElement& ln) {
  if (!only_attributes(ln, {"cmpd", "algn", "cap", "w"}) || ln.attr_text("cap") != "flat") return std::nullopt;
  if (const auto cmpd = ln.attr_text("cmpd"); cmpd && *cmpd != "sng") return std::nullopt;
  if (const auto algn = ln.attr_text("algn"); algn && *algn != "ctr") return std::nullopt;
  const auto w = ln.attr_number("w");
  // The width must be a whole number of pixels from 1 to 40: 28575 gives 3, while 12700 leaves a
  // remainder of 3175 and is refused.
  if (!w || *w % 9525 != 0 || *w / 9525 < 1 || *w / 9525 > kMaxWidth) return std::nullopt;
  Outline outline;
  outline.width = static_cast<int>(*w / 9525);
  if (!only_children(ln, {"miter", "solidFill"})) return std::nullopt;
  const SheetXmlElement* miter = unique_child(ln, "miter");
  const SheetXmlElement* fill = unique_child(ln, "solidFill");
  if (!miter || !bare(*miter) || !fill || fill->children.size() != 1) return std::nullopt;
  const SheetXmlElement* colour = unique_child(*fill, "srgbClr");
  if (!colour || !only_attributes(*colour, {"val"})) return std::nullopt;
  // The opacity follows from the width; any other opacity is not ours.
  if (outline.width <= kWidestOpaque) {
    // A stroke up to 8 wide may spell out full opacity or leave it out; a broader one must carry
    // exactly the 45000 that the writer gives it.
    if (!colour->children.empty()) {
      const SheetXmlElement* alpha = unique_child(*colour, "alpha");
      if (!only_children(*colour, {"alpha"}) || !alpha || alpha->attr_number("val") != 100000) return std::nullopt;
    }
  } else {
    const SheetXmlElement* alpha = unique_child(*colour, "alpha");
    if (colour->children.size() != 1 || !alpha || !alpha->children.empty() || !only_attributes(*alpha, {"val"}) ||
        alpha->attr_number("val") != 45000)
      return std::nullopt;
  }
  const auto val = colour->attr_text("val");
  const auto rgb = val ? parse_rgb_hex(*val) : std::nullopt;
  if (!rgb) return std::nullopt;
  outline.rgb = *rgb;
  return outline;
}

}  // namespace

int64_t round_to_emu(double pixels) noexcept {
  const double v = std::round(pixels * kEmuPerPixel);
  if (std::isnan(v)) return 0;
  // As a double this constant rounds up to 2^63, one past the largest int64_t, so >= catches each
  // value that does not fit. Both bounds have to be tested before the cast, which is undefined for
  // values out of range.
  if (v >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
  if (v <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(v);
}

std::optional<std::string> write_ink_shape_xml(const Shape& shape, const Theme& theme, uint32_t id) {
  if (shape.kind != ShapeType::Ink) return std::nullopt;
  const std::optional<int> width = stored_width(shape);
  if (!width) return std::nullopt;
  const Anchor& a = shape.anchor;
  if (!(a.width > 0 && a.width <= kLargest && a.height > 0 && a.height <= kLargest)) return std::nullopt;
  if (!std::isfinite(a.dx) || !std::isfinite(a.dy)) return std::nullopt;

  // Every piece must read: a list that loses a point is not saved as ink.
  const std::size_t pieces = static_cast<std::size_t>(std::count(shape.text.begin(), shape.text.end(), ';')) + 1;
  // Pieces are semicolons plus one, so an empty text counts as 1 and is refused. Testing the count
  // first also avoids parsing a list that is too long.
  if (pieces < kMinPoints || pieces > kMaxInkPoints) return std::nullopt;
  const std::vector<InkPoint> points = parse_ink_points(shape.text);
  if (points.size() != pieces) return std::nullopt;
  for (const InkPoint& p : points)
    if (!within_limit(p.x) || !within_limit(p.y)) return std::nullopt;

  const std::optional<std::string> colour = shape.line.to_hex(theme);  // "#RRGGBB"
  if (!colour) return std::nullopt;

  std::string out;
  out.reserve(400 + points.size() * 48);
  out += "<xdr:sp macro=\"\" textlink=\"\"><xdr:nvSpPr><xdr:cNvPr id=\"";
  append_signed(out, id);
  out += "\" name=\"Ink ";
  append_signed(out, id);
  out += "\"/><xdr:cNvSpPr/></xdr:nvSpPr><xdr:spPr>";
  out += format_xfrm("a:xfrm", a);
  out += "<a:custGeom><a:avLst/><a:gdLst/><a:ahLst/><a:cxnLst/><a:pathLst><a:path w=\"";
  // Path units are EMUs of the box, so points need no scaling of their own: in a box 90 pixels
  // wide, w is 857250 and a point at x = 30 is written as 285750. The minimum of 1 covers a tiny
  // box that rounds to 0, which would leave the path no scale.
  append_signed(out, std::max<int64_t>(round_to_emu(a.width), 1));
  out += "\" h=\"";
  append_signed(out, std::max<int64_t>(round_to_emu(a.height), 1));
  out += "\" fill=\"none\">";
  for (std::size_t i = 0; i < points.size(); ++i) {
    out += i == 0 ? "<a:moveTo><a:pt x=\"" : "<a:lnTo><a:pt x=\"";
    append_signed(out, round_to_emu(points[i].x));
    out += "\" y=\"";
    append_signed(out, round_to_emu(points[i].y));
    out += i == 0 ? "\"/></a:moveTo>" : "\"/></a:lnTo>";
  }
  out += "</a:path></a:pathLst></a:custGeom><a:noFill/><a:ln w=\"";
  append_signed(out, int64_t{*width} * 9525);
  out += "\" cap=\"flat\"><a:solidFill><a:srgbClr val=\"";
  out.append(*colour, 1);
  out += *width > kWidestOpaque ? "\"><a:alpha val=\"45000\"/></a:srgbClr>" : "\"></a:srgbClr>";
  out += "</a:solidFill><a:miter/></a:ln></xdr:spPr></xdr:sp>";
  return out;
}

std::optional<Shape> read_ink_shape_xml(const SheetXmlElement& sp, const Anchor& anchor) {
  // A style or text body makes the element an ordinary shape. The id and name inside nvSpPr are
  // not looked at, so a program that renames the stroke does not stop it from being recognised.
  if (sp.name != "sp" || !only_children(sp, {"spPr", "nvSpPr"})) return std::nullopt;
  for (const auto& [name, value] : sp.attributes)
    if ((name != "macro" && name != "textlink") || !value.empty()) return std::nullopt;
  if (const SheetXmlElement* nv = sp.child("nvSpPr"))
    if (const SheetXmlElement* c = nv->child("cNvSpPr"); c && c->attr_flag("txBox") == true) return std::nullopt;

  const SheetXmlElement* pr = unique_child(sp, "spPr");
  if (!pr || !pr->attributes.empty() || !only_children(*pr, {"ln", "xfrm", "noFill", "custGeom"})) return std::nullopt;
  const SheetXmlElement* no_fill = unique_child(*pr, "noFill");
  if (!no_fill || !bare(*no_fill)) return std::nullopt;
  const SheetXmlElement* xfrm = unique_child(*pr, "xfrm");
  if (!xfrm || !read_transform(*xfrm, anchor)) return std::nullopt;
  const SheetXmlElement* geom = unique_child(*pr, "custGeom");
  const SheetXmlElement* path = geom ? read_geometry_path(*geom) : nullptr;
  if (!path) return std::nullopt;
  const SheetXmlElement* ln = unique_child(*pr, "ln");
  const std::optional<Outline> outline = ln ? read_outline(*ln) : std::nullopt;
  if (!outline) return std::nullopt;

  // The path's own units are mapped onto the anchor's size, so a path box in other units still
  // reads. With a width of 90 pixels, x = 285750 of w = 857250 gives 30, and so does x = 300 of w
  // = 900.
  const double scale_x = static_cast<double>(anchor.width) / static_cast<double>(*path->attr_number("w"));
  const double scale_y = static_cast<double>(anchor.height) / static_cast<double>(*path->attr_number("h"));
  std::vector<InkPoint> points;
  points.reserve(path->children.size());
  for (std::size_t i = 0; i < path->children.size(); ++i) {
    const SheetXmlElement& step = path->children[i];
    // One moveTo followed only by lnTo steps: a second subpath, a curve or a close element means
    // this is no stroke.
    if (step.name != (i == 0 ? "moveTo" : "lnTo") || !step.attributes.empty() || step.children.size() != 1)
      return std::nullopt;
    const SheetXmlElement& pt = step.children.front();
    if (pt.name != "pt" || !pt.children.empty() || !only_attributes(pt, {"x", "y"})) return std::nullopt;
    const auto x = pt.attr_number("x");
    const auto y = pt.attr_number("y");
    if (!x || !y) return std::nullopt;
    const double px = static_cast<double>(*x) * scale_x, py = static_cast<double>(*y) * scale_y;
    // Tested while still in double, before the narrowing to float, and with the same limit the
    // writer applies to its points.
    if (!within_limit(px) || !within_limit(py)) return std::nullopt;
    points.push_back({static_cast<float>(px), static_cast<float>(py)});
  }

  Shape shape;
  shape.kind = ShapeType::Ink;
  shape.anchor = anchor;
  // Width goes back into the fill and colour into the line, the fields from which
  // write_ink_shape_xml takes them.
  shape.fill = ink_width_fill(outline->width);
  shape.line = Color::from_rgb(outline->rgb);
  shape.text = format_ink_points(points, 0, 0);
  return shape;
}

}  // namespace tavix
