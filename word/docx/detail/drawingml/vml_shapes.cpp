/*
 * Reads position, wrapping, rotation, text boxes and watermarks out of VML shapes, whose layout
 * sits largely in a CSS-like style attribute. css_property is the common base: the length,
 * keyword, rotation and float readers each search the style text anew through it, so no parsed
 * state is shared and the functions can be called in any order. Unreadable lengths and angles
 * count as zero, while readers with an optional result return nothing. The float and watermark
 * readers both get their angle from rotation_from_vml_style.
 */
#include "word/docx/detail/drawingml/vml_shapes.h"

#include <algorithm>
#include <cmath>

#include "word/docx/detail/drawingml/draw_text.h"
#include "word/docx/detail/unicode.h"
#include "word/docx/detail/drawingml/drawing_anchor_xml.h"
#include "word/docx/detail/drawingml/shapes.h"
#include "word/docx/detail/xml/xml_values.h"

namespace tavix {

namespace {

using docx_detail::equals_ignore_ascii_case;
using docx_detail::trim_unicode;

// Bounds the recursion, so deeply nested input cannot use up the stack.
constexpr std::size_t kTextboxDepth = 257;

// Missing, unreadable and non-finite values all come out as zero, which lets callers add two
// properties without checking either.
float style_length(std::string_view style, std::string_view name) {
  const auto v = css_property(style, name);
  if (!v) return 0;
  const auto f = parse_xml_float(*v, 1.0f);
  return f && std::isfinite(*f) ? *f : 0.0f;
}

bool property_is(std::string_view style, std::string_view name, std::string_view value) {
  const auto v = css_property(style, name);
  return v && equals_ignore_ascii_case(*v, value);
}

std::optional<uint32_t> unsigned_number(std::optional<std::string_view> text) {
  if (!text) return std::nullopt;
  std::string_view t = trim_unicode(*text);
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  // At most 10 digits cannot overflow the 64-bit sum, so one range check after the loop is enough;
  // 4294967296 passes here and is refused there.
  if (t.empty() || t.size() > 10) return std::nullopt;
  uint64_t v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + uint64_t(c - '0');
  }
  if (v > UINT32_MAX) return std::nullopt;
  return uint32_t(v);
}

// Strips quotes and blanks at the ends only, in any mix, so the spaces inside 'Times New Roman'
// survive.
std::string_view strip_font_name(std::string_view s) {
  auto junk = [](char c) { return c == '"' || c == '\'' || c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!s.empty() && junk(s.front())) s.remove_prefix(1);
  while (!s.empty() && junk(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

// The result is a view of text the caller owns, so `style` has to outlive it. The first match
// wins, and items without a colon are passed over.
std::optional<std::string_view> css_property(std::string_view style, std::string_view name) {
  std::size_t start = 0;
  while (start <= style.size()) {
    std::size_t end = style.find(';', start);
    if (end == std::string_view::npos) end = style.size();
    const std::string_view item = style.substr(start, end - start);
    const std::size_t colon = item.find(':');
    if (colon != std::string_view::npos) {
      const std::string_view n = trim_unicode(item.substr(0, colon));
      // The item is split at its first colon only, so a value may contain further colons.
      if (n.size() == name.size() && equals_ignore_ascii_case(n, name)) return trim_unicode(item.substr(colon + 1));
    }
    start = end + 1;
  }
  return std::nullopt;
}

word::Float float_from_vml_style(const XmlElement& shape, std::string_view style, bool outside_cell) {
  word::Float f;
  f.hidden = property_is(style, "visibility", "hidden");
  // Anything but an absolute position is inline: offsets, alignment, wrap distances and
  // `outside_cell` are then not applied.
  if (!property_is(style, "position", "absolute")) {
    f.wrap = word::WrapKind::Inline;
    f.wrap_text = word::WrapText::BothSides;
    f.h_rel = word::RelativeFrom::Column;
    f.v_rel = word::RelativeFrom::Column;
  } else {
    const auto z = css_property(style, "z-index");
    const auto zi = z ? parse_xml_int(*z) : std::nullopt;
    // The sign of z-index only chooses between behind and in front of the text. A w10:wrap with
    // one of the types below replaces that choice; another type leaves it standing.
    f.wrap = zi && *zi < 0 ? word::WrapKind::BehindText : word::WrapKind::InFrontOfText;
    if (const XmlElement* w = shape.child("w10:wrap")) {
      const std::string_view t = w->attr("type").value_or("");
      if (t == "square") f.wrap = word::WrapKind::Square;
      else if (t == "tight") f.wrap = word::WrapKind::Tight;
      else if (t == "through") f.wrap = word::WrapKind::Through;
      else if (t == "topAndBottom") f.wrap = word::WrapKind::TopAndBottom;
    }
    f.h_rel = position_reference(css_property(style, "mso-position-horizontal-relative"), true).h;
    f.v_rel = position_reference(css_property(style, "mso-position-vertical-relative"), true).v;
    // Both properties move the shape, so they add up: "left:10pt;margin-left:5pt" gives 15.
    f.x = std::clamp(style_length(style, "left") + style_length(style, "margin-left"), -kXmlMaxPoints, kXmlMaxPoints);
    f.y = std::clamp(style_length(style, "top") + style_length(style, "margin-top"), -kXmlMaxPoints, kXmlMaxPoints);
    if (auto a = css_property(style, "mso-position-horizontal")) f.h_align = parse_float_align(*a);
    if (auto a = css_property(style, "mso-position-vertical")) f.v_align = parse_float_align(*a);
    auto dist = [&](std::string_view name) { return std::clamp(style_length(style, name), 0.0f, 1584.0f); };
    // One value serves both sides, so the larger distance is taken.
    f.dist = std::max(dist("mso-wrap-distance-left"), dist("mso-wrap-distance-right"));
    f.dist_top = dist("mso-wrap-distance-top");
    f.dist_bottom = dist("mso-wrap-distance-bottom");
    f.wrap_text = word::WrapText::BothSides;
    f.outside_cell = outside_cell;
  }
  f.set_rotation(rotation_from_vml_style(style));
  return f;
}

word::Rotation rotation_from_vml_style(std::string_view style) {
  float angle = 0;
  if (const auto r = css_property(style, "rotation")) {
    std::optional<double> v;
    // The "fd" suffix marks 65536ths of a degree: "2949120fd" is 45. Without it the number is
    // already in degrees.
    if (r->ends_with("fd")) {
      v = docx_detail::parse_decimal(trim_unicode(r->substr(0, r->size() - 2)));
      if (v) *v /= 65536.0;
    } else {
      v = docx_detail::parse_decimal(trim_unicode(*r));
    }
    if (v && std::isfinite(*v)) angle = float(*v);
  }
  bool fh = false, fv = false;
  if (const auto f = css_property(style, "flip")) {
    // Looks for the letters anywhere in the value, so "x y" and "y x" both set the two flips.
    fh = f->find('x') != std::string_view::npos;
    fv = f->find('y') != std::string_view::npos;
  }
  return word::Rotation::make(fh, fv, angle);
}

// Asks the shape itself first, then its shapetype, then the name of the type. An unreadable number
// falls through to the next source.
std::optional<uint32_t> vml_shape_type_number(const XmlElement& shape, const XmlElement* shapetype,
                                              std::string_view type_ref) {
  if (auto v = unsigned_number(shape.attr("o:spt"))) return v;
  if (shapetype)
    if (auto v = unsigned_number(shapetype->attr("o:spt"))) return v;
  // "_x0000_t75" gives 75. The prefix has to come first, so a reference that still has its leading
  // "#" gives nothing.
  if (type_ref.size() >= 8 && type_ref.starts_with("_x0000_t")) return unsigned_number(type_ref.substr(8));
  return std::nullopt;
}

std::optional<VmlTextbox> find_vml_textbox(const XmlElement& element, std::size_t depth) {
  if (depth >= kTextboxDepth) return std::nullopt;
  for (const XmlNode& node : element.children) {
    const XmlElement* c = node.element();
    if (!c) continue;
    if (c->name == "v:textbox") {
      // A v:textbox without w:txbxContent does not end the search; its own children are still
      // looked through below.
      if (const XmlElement* content = c->child("w:txbxContent")) return VmlTextbox{c, content};
    }
    if (auto found = find_vml_textbox(*c, depth + 1)) return found;
  }
  return std::nullopt;
}

std::optional<word::Watermark> read_vml_watermark(const XmlElement& shape) {
  const XmlElement* path = shape.child("v:textpath");
  if (!path) return std::nullopt;
  // Only an explicit "off" value rejects the shape; a missing attribute counts as on.
  if (const auto on = path->attr("on"); on && (*on == "false" || *on == "0" || *on == "f")) return std::nullopt;
  const std::string_view style = shape.attr("style").value_or("");
  const std::string_view id = shape.attr("id").value_or("");
  const bool named = id.size() >= 24 && id.starts_with("PowerPlusWaterMarkObject");
  const bool centred = property_is(style, "position", "absolute") &&
                       property_is(style, "mso-position-horizontal", "center") &&
                       property_is(style, "mso-position-vertical", "center");
  // Either sign is enough: the id prefix, or an absolute position centred on both axes. Other text
  // paths are not taken for watermarks.
  if (!named && !centred) return std::nullopt;
  const auto string = path->attr("string");
  if (!string) return std::nullopt;
  const std::string_view text = docx_detail::first_chars(*string, 200);
  if (trim_unicode(text).empty()) return std::nullopt;
  word::Watermark w = word::Watermark::default_draft();
  w.text = std::string(text);
  if (const auto family = css_property(path->attr("style").value_or(""), "font-family")) {
    const std::string_view font = docx_detail::first_chars(strip_font_name(*family), 100);
    if (!font.empty()) w.font = std::string(font);
  }
  if (const auto fill = shape.attr("fillcolor"))
    if (const auto c = parse_vml_colour(*fill)) w.color = *c;
  // Replaces the preset's value, so a shape without a readable opacity counts as opaque.
  w.semitransparent = false;
  if (const XmlElement* fill = shape.child("v:fill"))
    if (const auto op = fill->attr("opacity"))
      if (const auto v = parse_vml_fraction(*op)) w.semitransparent = *v < 1;
  w.diagonal = rotation_from_vml_style(style).angle != 0;
  return w;
}

std::optional<float> parse_vml_fraction(std::string_view text) {
  const std::string_view t = trim_unicode(text);
  std::optional<double> v;
  // The suffix picks the unit: "25%" and "16384f" both give 0.25. Values outside the range are
  // cut, so "150%" gives 1, while unreadable text gives nothing.
  if (t.ends_with('%')) {
    v = docx_detail::parse_decimal(trim_unicode(t.substr(0, t.size() - 1)));
    if (v) *v /= 100.0;
  } else if (t.ends_with('f')) {
    v = docx_detail::parse_decimal(trim_unicode(t.substr(0, t.size() - 1)));
    if (v) *v *= 1.0 / 65536.0;
  } else {
    v = docx_detail::parse_decimal(t);
  }
  if (!v || !std::isfinite(*v)) return std::nullopt;
  return float(std::clamp(*v, 0.0, 1.0));
}

std::optional<std::pair<float, float>> parse_number_pair(const XmlElement& element, std::string_view attribute) {
  const auto v = element.attr(attribute);
  if (!v) return std::nullopt;
  const std::size_t comma = v->find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  const auto a = parse_xml_float(trim_unicode(v->substr(0, comma)), 1.0f);
  const auto b = parse_xml_float(trim_unicode(v->substr(comma + 1)), 1.0f);
  // Both halves must be readable; there is no default for a missing one.
  if (!a || !b || !std::isfinite(*a) || !std::isfinite(*b)) return std::nullopt;
  return std::pair{std::clamp(*a, -kXmlMaxPoints, kXmlMaxPoints), std::clamp(*b, -kXmlMaxPoints, kXmlMaxPoints)};
}

std::vector<word::Point> map_vml_points(std::span<const VmlPoint> points, double ox, double oy, double sx,
                                        double sy) {
  std::vector<word::Point> out;
  out.reserve(points.size());
  // The arithmetic stays in double until the end: with ox 0 and sx 100/21600, an x of 10800
  // becomes 50.
  for (const VmlPoint& p : points) out.push_back({float((p.x - ox) * sx), float((p.y - oy) * sy)});
  return out;
}

}  // namespace tavix
