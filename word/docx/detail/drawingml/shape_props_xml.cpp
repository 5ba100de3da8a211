/*
 * Turns the transform, colour, effect, text warp and custom path parts of DrawingML properties
 * into model values and back into XML text. The readers take parsed elements, and a missing or
 * unreadable part leaves a default or gives nullopt. The writers append to the caller's string, so
 * their calls must come in document order and each start tag needs its end tag. Lengths are
 * written through position_to_emu or extent_to_emu, and colours meet in read_drawing_color and
 * write_srgb_color. Nothing is kept between calls.
 */
#include "word/docx/detail/drawingml/shape_props_xml.h"

#include <algorithm>
#include <cmath>

#include "common/text/ascii.h"
#include "word/docx/detail/drawingml/draw_text.h"
#include "word/docx/detail/unicode.h"
#include "word/docx/detail/xml/xml_values.h"

namespace tavix {

namespace {

using docx_detail::decimal;
using docx_detail::emu_points;

// 360 degrees in 60000ths: 360 * 60000 = 21600000.
constexpr int64_t kFullTurn = 21'600'000;

// 60000ths of a degree as degrees in [0, 360); not an integer gives 0.
float angle_of(std::optional<std::string_view> text) {
  if (!text) return 0;
  const auto v = docx_detail::parse_strict_int(ascii::trim(*text));
  if (!v) return 0;
  // C++ % keeps the sign of the dividend, so a negative angle needs one more full turn: -5400000
  // becomes 16200000 and reads as 270 degrees.
  int64_t r = *v % kFullTurn;
  if (r < 0) r += kFullTurn;
  return float(r) / 60000.0f;
}

std::string emu_text(int64_t v) { return decimal(v); }

}  // namespace

// Signed, so offsets left of or above the origin survive: -1.5 points gives -19050. The finite
// test is needed because std::clamp passes NaN through.
int64_t position_to_emu(float points) {
  const float p = std::isfinite(points) ? std::clamp(points, -kXmlMaxPoints, kXmlMaxPoints) : 0.0f;
  return docx_detail::round_double_i64(double(p) * 12700.0);
}

// The comparison is false for NaN as well as for zero and negative sizes, so these give 0; 2
// points give 25400.
int64_t extent_to_emu(float points) {
  const float p = points > 0 ? std::min(points, kXmlMaxPoints) : 0.0f;
  return docx_detail::round_double_i64(double(p) * 12700.0);
}

// Offsets may be negative, extents may not, hence the two clamps. ch_off and ch_ext stay empty
// when their element is absent, so a caller can tell a missing child space from one at zero.
XfrmBox read_xfrm(const XmlElement* properties) {
  XfrmBox box;
  if (!properties) return box;
  const XmlElement* x = properties->child("a:xfrm");
  if (!x) x = properties->child("w14:xfrm");
  if (!x) return box;
  auto pos = [](float v) { return std::clamp(v, -kXmlMaxPoints, kXmlMaxPoints); };
  auto ext = [](float v) { return std::clamp(v, 0.0f, kXmlMaxPoints); };
  if (const XmlElement* off = x->child("a:off")) {
    box.x = pos(emu_points(off->attr("x")));
    box.y = pos(emu_points(off->attr("y")));
  }
  if (const XmlElement* e = x->child("a:ext")) {
    box.cx = ext(emu_points(e->attr("cx")));
    box.cy = ext(emu_points(e->attr("cy")));
  }
  if (const XmlElement* off = x->child("a:chOff"))
    box.ch_off = std::pair{pos(emu_points(off->attr("x"))), pos(emu_points(off->attr("y")))};
  if (const XmlElement* e = x->child("a:chExt"))
    box.ch_ext = std::pair{ext(emu_points(e->attr("cx"))), ext(emu_points(e->attr("cy")))};
  return box;
}

// nullopt means there is no transform element; one without rot or flips still goes to
// Rotation::make with angle 0. Unlike in read_xfrm, a w14:xfrm counts only when it is the element
// itself, not as a child.
std::optional<word::Rotation> read_xfrm_rotation(const XmlElement& element) {
  const XmlElement* x = &element;
  if (element.name != "a:xfrm" && element.name != "w14:xfrm") x = element.child("a:xfrm");
  if (!x) return std::nullopt;
  return word::Rotation::make(docx_detail::attr_true(*x, "flipH"), docx_detail::attr_true(*x, "flipV"),
                              angle_of(x->attr("rot")));
}

// hslClr, scrgbClr and schemeClr are recognised but leave color empty, as do preset names other
// than gray, grey, black and white. Their alpha still counts, so callers must treat color and
// transparency separately, as coloured_effect does.
DrawingColor read_drawing_color(std::span<const XmlNode> children) {
  DrawingColor out;
  const XmlElement* c = nullptr;
  for (const XmlNode& node : children) {
    const XmlElement* e = node.element();
    if (!e) continue;
    const std::string_view n = e->name;
    if (n == "a:sysClr" || n == "a:hslClr" || n == "a:srgbClr" || n == "a:prstClr" || n == "a:scrgbClr" ||
        n == "a:schemeClr") {
      c = e;
      break;
    }
  }
  if (!c) return out;
  if (c->name == "a:sysClr") {
    if (auto v = c->attr("lastClr")) out.color = word::Rgb::parse_hex(*v);
  } else if (c->name == "a:srgbClr") {
    if (auto v = c->attr("val")) out.color = word::Rgb::parse_hex(*v);
  } else if (c->name == "a:prstClr") {
    const std::string_view v = c->attr("val").value_or("");
    if (v == "gray" || v == "grey") out.color = word::Rgb{0x80, 0x80, 0x80};
    else if (v == "black") out.color = word::Rgb{0, 0, 0};
    else if (v == "white") out.color = word::Rgb{0xFF, 0xFF, 0xFF};
  }
  if (const XmlElement* a = c->child("a:alpha")) {
    if (const auto v = a->attr("val")) {
      if (const auto n = parse_xml_int(*v)) {
        // alpha states opacity and the model holds the opposite: 40000 is 40 percent opaque, so 60
        // percent transparent. Clamping first keeps the result within 0 to 100.
        const float opacity = float(std::clamp<int64_t>(*n, 0, 100000)) / 1000.0f;
        out.transparency = 100.0f - opacity;
      }
    }
  }
  return out;
}

namespace {

// An effect with the colour and transparency its element names, `fallback`
// when it names no colour.
template <class Effect>
Effect coloured_effect(const XmlElement& e, word::Rgb fallback) {
  const DrawingColor col = read_drawing_color(e.children);
  Effect effect;
  effect.color = col.color.value_or(fallback);
  effect.transparency = col.transparency;
  return effect;
}

}  // namespace

word::ShapeEffects read_effect_list(const XmlElement& effect_list) {
  word::ShapeEffects fx;
  if (const XmlElement* s = effect_list.child("a:outerShdw")) {
    word::Shadow sh = coloured_effect<word::Shadow>(*s, word::Rgb{0, 0, 0});
    sh.angle = angle_of(s->attr("dir"));
    const auto rws = s->attr("rotWithShape");
    // An absent attribute counts as true; only a value that is_false_token accepts turns it off.
    sh.rot_with_shape = !rws || !docx_detail::is_false_token(*rws);
    sh.blur = emu_points(s->attr("blurRad"));
    sh.distance = emu_points(s->attr("dist"));
    fx.shadow = sh;
  }
  if (const XmlElement* g = effect_list.child("a:glow")) {
    word::Glow glow = coloured_effect<word::Glow>(*g, word::Rgb{0x15, 0x60, 0x82});
    glow.size = emu_points(g->attr("rad"));
    fx.glow = glow;
  }
  if (const XmlElement* se = effect_list.child("a:softEdge")) fx.soft_edge = emu_points(se->attr("rad"));
  // write_effect_list passes its effects through shadow_params too, so both directions apply the
  // same step.
  return word::shadow_params(fx);
}

std::optional<int64_t> avlst_guide_value(const XmlElement& element, std::string_view name) {
  const XmlElement* list = element.child("a:avLst");
  if (!list) return std::nullopt;
  for (const XmlNode& node : list->children) {
    const XmlElement* gd = node.element();
    if (!gd || gd->name != "a:gd" || gd->attr("name") != name) continue;
    const std::string_view f = docx_detail::trim_unicode(gd->attr("fmla").value_or(""));
    // The first guide of that name decides: a formula other than val ends the search with nullopt,
    // and later guides are not tried. "val 50000" leaves " 50000" after the prefix, which is
    // trimmed and parsed.
    if (!f.starts_with("val")) return std::nullopt;
    return docx_detail::parse_strict_int(docx_detail::trim_unicode(f.substr(3)));
  }
  return std::nullopt;
}

// The preset must be one that from_preset knows; the guides then only refine it. A guide without a
// name or a readable val formula is skipped, and the remaining ones are still applied.
std::optional<word::TextWarp> read_text_warp(const XmlElement& warp) {
  const auto preset = warp.attr("prst");
  if (!preset) return std::nullopt;
  auto out = word::TextWarp::from_preset(*preset);
  if (!out) return std::nullopt;
  if (const XmlElement* list = warp.child("a:avLst")) {
    for (const XmlNode& node : list->children) {
      const XmlElement* gd = node.element();
      if (!gd || gd->name != "a:gd") continue;
      const auto name = gd->attr("name"), fmla = gd->attr("fmla");
      if (!name || !fmla) continue;
      const std::string_view f = docx_detail::trim_unicode(*fmla);
      if (!f.starts_with("val")) continue;
      if (const auto v = docx_detail::parse_strict_int(docx_detail::trim_unicode(f.substr(3))))
        out->set_adj(*name, *v);
    }
  }
  return out;
}

XmlAttrs xfrm_rotation_attrs(const word::Rotation& rotation) {
  XmlAttrs attrs;
  const double turned = double(word::normalize_angle(rotation.angle)) * 60000.0;
  // The remainder is taken after rounding because an angle just under 360 can round up to
  // 21600000; it then becomes 0 and rot is left out, as for no rotation.
  const int64_t rot = docx_detail::round_double_i64(turned) % kFullTurn;
  if (rot != 0) attrs.emplace_back("rot", decimal(rot));
  if (rotation.flip_h) attrs.emplace_back("flipH", "1");
  if (rotation.flip_v) attrs.emplace_back("flipV", "1");
  return attrs;
}

void write_xfrm(std::string& out, const word::Rotation& rotation, float x, float y, float cx, float cy) {
  write_start_tag(out, "a:xfrm", xfrm_rotation_attrs(rotation));
  write_empty_element(out, "a:off", {{"x", emu_text(position_to_emu(x))}, {"y", emu_text(position_to_emu(y))}});
  write_empty_element(out, "a:ext", {{"cx", emu_text(extent_to_emu(cx))}, {"cy", emu_text(extent_to_emu(cy))}});
  write_end_tag(out, "a:xfrm");
}

void write_xfrm_rotation_only(std::string& out, const word::Rotation& rotation) {
  write_empty_element(out, "a:xfrm", xfrm_rotation_attrs(rotation));
}

void write_srgb_color(std::string& out, word::Rgb color, float transparency) {
  write_start_tag(out, "a:srgbClr", {{"val", color.to_hex()}});
  // NaN would pass through std::clamp, so it keeps this 0, fully transparent. Otherwise a
  // transparency of 60 gives (100 - 60) * 1000 = 40000, the reverse of read_drawing_color.
  int64_t alpha = 0;
  if (!std::isnan(transparency))
    alpha = docx_detail::round_float_i64((100.0f - std::clamp(transparency, 0.0f, 100.0f)) * 1000.0f);
  write_empty_element(out, "a:alpha", {{"val", decimal(alpha)}});
  write_end_tag(out, "a:srgbClr");
}

namespace {

// Names the corner or side opposite to where the shadow falls: an offset of (3, 3), right and
// down, gives column 0, row 0 and "tl". An offset within 0.01 of zero counts as centred on that
// axis, so no offset at all gives "ctr".
std::string_view shadow_alignment(word::Point d) {
  const int col = d.x > 0.01f ? 0 : (d.x < -0.01f ? 2 : 1);
  const int row = d.y > 0.01f ? 0 : (d.y < -0.01f ? 2 : 1);
  static constexpr std::string_view table[3][3] = {{"tl", "t", "tr"}, {"l", "ctr", "r"}, {"bl", "b", "br"}};
  return table[row][col];
}

}  // namespace

void write_effect_list(std::string& out, const word::ShapeEffects& effects) {
  word::ShapeEffects fx = word::shadow_params(effects);
  // A glow or soft edge whose radius rounds to 0 EMU would read back as
  // none: it is left out, so that writing what was read changes nothing.
  if (fx.glow && position_to_emu(fx.glow->size) == 0) fx.glow.reset();
  if (fx.soft_edge && position_to_emu(*fx.soft_edge) == 0) fx.soft_edge.reset();
  // With no effect left, the element is omitted instead of being written empty.
  if (!fx.glow && !fx.shadow && !fx.soft_edge) return;
  write_start_tag(out, "a:effectLst");
  // The schema fixes the order of the children: glow, outer shadow, soft edge.
  if (fx.glow) {
    write_start_tag(out, "a:glow", {{"rad", emu_text(position_to_emu(fx.glow->size))}});
    write_srgb_color(out, fx.glow->color, fx.glow->transparency);
    write_end_tag(out, "a:glow");
  }
  if (fx.shadow) {
    const word::Shadow& s = *fx.shadow;
    write_start_tag(out, "a:outerShdw",
                    {{"blurRad", emu_text(position_to_emu(s.blur))},
                     {"dist", emu_text(position_to_emu(s.distance))},
                     {"dir", decimal(docx_detail::round_float_i64(s.angle * 60000.0f))},
                     {"algn", std::string(shadow_alignment(s.offset()))},
                     {"rotWithShape", s.rot_with_shape ? "1" : "0"}});
    write_srgb_color(out, s.color, s.transparency);
    write_end_tag(out, "a:outerShdw");
  }
  if (fx.soft_edge) write_empty_element(out, "a:softEdge", {{"rad", emu_text(position_to_emu(*fx.soft_edge))}});
  write_end_tag(out, "a:effectLst");
}

void write_text_warp(std::string& out, const word::TextWarp& warp) {
  write_start_tag(out, "a:prstTxWarp", {{"prst", warp.preset}});
  if (warp.adj.empty()) {
    write_empty_element(out, "a:avLst");
  } else {
    write_start_tag(out, "a:avLst");
    for (const auto& [name, value] : warp.adj)
      write_empty_element(out, "a:gd", {{"name", name}, {"fmla", "val " + decimal(value)}});
    write_end_tag(out, "a:avLst");
  }
  write_end_tag(out, "a:prstTxWarp");
}

// command is the element put around the a:pt, so moves and lines share this code. Coordinates keep
// their sign, so a point may lie left of or above the path's origin.
void write_path_point(std::string& out, std::string_view command, word::Point point) {
  write_start_tag(out, command);
  write_empty_element(out, "a:pt",
                      {{"x", emu_text(position_to_emu(point.x))}, {"y", emu_text(position_to_emu(point.y))}});
  write_end_tag(out, command);
}

void write_custom_geometry(std::string& out, const word::Freeform& freeform, float width, float height) {
  write_start_tag(out, "a:custGeom");
  write_empty_element(out, "a:avLst");
  write_empty_element(out, "a:gdLst");
  write_empty_element(out, "a:ahLst");
  write_empty_element(out, "a:cxnLst");
  write_empty_element(out, "a:rect", {{"l", "0"}, {"t", "0"}, {"r", "r"}, {"b", "b"}});
  write_start_tag(out, "a:pathLst");
  // w and h span the coordinate space of the path points, so they must be in the same unit as the
  // points. The freeform's own size wins over the drawn size: freeform.w 0 with width 72 gives
  // 914400.
  const float w = freeform.w > 0 ? freeform.w : (width > 0 ? width : 0.0f);
  const float h = freeform.h > 0 ? freeform.h : (height > 0 ? height : 0.0f);
  const std::string ws = emu_text(extent_to_emu(w)), hs = emu_text(extent_to_emu(h));
  const std::size_t paths = std::min(freeform.paths.size(), word::FREEFORM_MAX_PATHS);
  for (std::size_t i = 0; i < paths; ++i) {
    const word::FreePath& path = freeform.paths[i];
    XmlAttrs attrs{{"w", ws}, {"h", hs}};
    // Only a closed path that is not ink takes the shape's fill; without this mark an open stroke
    // would have the area it spans filled.
    if (!(path.closed && !freeform.ink)) attrs.emplace_back("fill", "none");
    write_start_tag(out, "a:path", attrs);
    const std::size_t n = std::min(path.pts.size(), word::FREEFORM_MAX_POINTS);
    for (std::size_t k = 0; k < n; ++k) write_path_point(out, k == 0 ? "a:moveTo" : "a:lnTo", path.pts[k]);
    // A lone moveTo has no segment to stroke, so a single point gets a line to itself.
    if (n == 1) write_path_point(out, "a:lnTo", path.pts[0]);
    if (path.closed) write_empty_element(out, "a:close");
    write_end_tag(out, "a:path");
  }
  write_end_tag(out, "a:pathLst");
  write_end_tag(out, "a:custGeom");
}

}  // namespace tavix
