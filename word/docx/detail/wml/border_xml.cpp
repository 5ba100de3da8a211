/*
 * Carries borders, shading and theme colours between WordprocessingML attributes and the model. A
 * theme colour name becomes a slot number, through the document's colour mapping where the name
 * depends on it, then a colour whose lightness is scaled by tint and shade. Shading tries that
 * route before its plain attributes; borders read only plain ones. Widths are held to 0..12 and
 * spaces to 0..31 on both reading and writing, so the two sets of limits must change together.
 */
#include "word/docx/detail/wml/border_xml.h"

#include <algorithm>
#include <cmath>

#include "word/docx/detail/wml/prop_numbers.h"
#include "word/docx/detail/unicode.h"
#include "word/docx/detail/drawingml/drawing_colors.h"
#include "word/docx/detail/xml/xml_values.h"

namespace tavix {

using word::Rgb;

namespace {

// The theme slot a colour name stands for; the colour-scheme mapping
// decides for the names that depend on it.
std::optional<std::size_t> theme_index(const ReadContext& context, std::string_view name) {
  // These four names give slots 0 to 3 directly, so "dark1" is slot 0 even when the colour mapping
  // sends "text1" elsewhere.
  static constexpr std::string_view fixed[] = {"dark1", "light1", "dark2", "light2"};
  for (std::size_t i = 0; i < 4; ++i)
    if (name == fixed[i]) return i;
  // A name's position is both its entry in the colour mapping and its slot when there is no
  // mapping: "text2" is 2, "hyperlink" is 10. Reordering the list would change colours.
  static constexpr std::string_view mapped[] = {"text1",   "background1", "text2",   "background2",
                                                "accent1", "accent2",     "accent3", "accent4",
                                                "accent5", "accent6",     "hyperlink", "followedHyperlink"};
  for (std::size_t i = 0; i < 12; ++i) {
    if (name != mapped[i]) continue;
    if (context.color_map) return (*context.color_map)[i];
    return i;
  }
  return std::nullopt;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<double> parse_theme_fraction(const XmlElement& element, std::string_view attr) {
  const auto raw = element.attr(attr);
  if (!raw) return std::nullopt;
  std::string_view s = docx_detail::trim_unicode(*raw);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  unsigned value = 0;
  // At most 255 is carried into the next step, so a long string cannot overflow. "BF" gives 11,
  // then 11 * 16 + 15 = 191, about 0.749; "100" reaches 256 and gives none.
  for (char c : s) {
    const int d = hex_digit(c);
    if (d < 0) return std::nullopt;
    value = value * 16 + unsigned(d);
    if (value > 255) return std::nullopt;
  }
  return value / 255.0;
}

std::optional<Rgb> resolve_theme_color(const ReadContext& context, const XmlElement& element,
                                       std::string_view color_attr, std::string_view tint_attr,
                                       std::string_view shade_attr) {
  const auto name = element.attr(color_attr);
  if (!name) return std::nullopt;
  const auto index = theme_index(context, *name);
  if (!index || *index >= context.theme_colors.size()) return std::nullopt;
  Rgb colour = context.theme_colors[*index];
  if (const auto t = parse_theme_fraction(element, tint_attr)) {
    Hsl hsl = rgb_to_hsl(colour);
    // Tint is the share of the colour kept against white: lightness 0.2 with tint 0.6 becomes 0.4
    // + 0.12 = 0.52, and tint 1 changes nothing. The shade step below starts from this result.
    hsl.l = std::clamp(1 - *t + hsl.l * *t, 0.0, 1.0);
    colour = hsl_to_rgb(hsl.h, hsl.s, hsl.l);
  }
  if (const auto s = parse_theme_fraction(element, shade_attr)) {
    Hsl hsl = rgb_to_hsl(colour);
    hsl.l = std::clamp(hsl.l * *s, 0.0, 1.0);
    colour = hsl_to_rgb(hsl.h, hsl.s, hsl.l);
  }
  return colour;
}

word::Border read_border(const XmlElement& element) {
  word::Border b;
  b.style = word::border_style_from_docx_name(element.attr("w:val").value_or("single"));
  const auto sz = element.attr("w:sz");
  // w:sz counts eighths of a point, hence the 8 that write_border passes too. A missing or
  // unreadable width becomes 0.5, not 0.
  const auto width = sz ? parse_xml_float(*sz, 8.0f) : std::nullopt;
  b.width = width ? std::clamp(*width, 0.0f, 12.0f) : 0.5f;
  const auto sp = element.attr("w:space");
  const auto space = sp ? parse_xml_float(*sp, 1.0f) : std::nullopt;
  b.space = space ? std::clamp(*space, 0.0f, 31.0f) : 0.0f;
  if (const auto c = element.attr("w:color")) b.color = Rgb::parse_hex(*c);
  return b;
}

word::Borders read_borders(const XmlElement& element) {
  word::Borders out;
  for (const XmlNode& node : element.children) {
    const XmlElement* child = node.element();
    if (!child) continue;
    const std::string_view local = child->local_name();
    std::optional<word::Border>* slot = nullptr;
    // A table's insideH and a paragraph's between line share one slot. A child with another name
    // leaves the pointer null and is ignored.
    if (local == "top") slot = &out.top;
    else if (local == "left" || local == "start") slot = &out.left;
    else if (local == "bottom") slot = &out.bottom;
    else if (local == "right" || local == "end") slot = &out.right;
    else if (local == "between" || local == "insideH") slot = &out.between;
    else if (local == "insideV") slot = &out.inside_v;
    if (slot) *slot = read_border(*child);
  }
  return out;
}

std::optional<Rgb> read_shading(const ReadContext& context, const XmlElement& element) {
  if (auto c = resolve_theme_color(context, element, "w:themeFill", "w:themeFillTint", "w:themeFillShade")) return c;
  const bool solid = element.attr("w:val") == std::optional<std::string_view>("solid");
  const auto fill_attr = element.attr("w:fill");
  const auto fill = fill_attr ? Rgb::parse_hex(*fill_attr) : std::nullopt;
  // The pattern colour counts only for "solid" without a usable fill: solid with w:color "FF0000"
  // gives red, while "clear" with that colour and no fill gives none.
  if (solid && !fill) {
    if (auto c = resolve_theme_color(context, element, "w:themeColor", "w:themeTint", "w:themeShade")) return c;
  }
  if (fill) return fill;
  if (solid) {
    if (const auto c = element.attr("w:color")) return Rgb::parse_hex(*c);
  }
  return std::nullopt;
}

std::optional<word::Color> read_shading_color(const ReadContext& context, const XmlElement& element) {
  const auto c = read_shading(context, element);
  return c ? std::optional(word::Color::of(*c)) : std::nullopt;
}

std::string_view border_style_token(word::BorderStyle style) {
  // Indexed by the enumerator's value, so the order must follow word::BorderStyle; a value past
  // the end is written as "single".
  static constexpr std::string_view tokens[] = {"nil",    "single", "double",  "dotted", "dashed",
                                                "thick",  "triple", "dotDash", "wave"};
  const auto i = static_cast<std::size_t>(style);
  return i < std::size(tokens) ? tokens[i] : "single";
}

void write_border(std::string& out, std::string_view name, const word::Border& border) {
  write_empty_element(out, name,
                      {{"w:val", std::string(border_style_token(border.style))},
                       {"w:sz", docx_detail::scaled_text(border.width, 0, 12, 8)},
                       {"w:space", docx_detail::scaled_text(border.space, 0, 31, 1)},
                       {"w:color", border.color ? border.color->to_hex() : std::string("auto")}});
}

void write_borders(std::string& out, std::string_view name, const word::Borders& borders,
                   std::optional<std::string_view> fifth_name, const XmlAttrs& attrs) {
  // The element is written even when no line is set. The lines follow the schema's order, the
  // inner ones last.
  write_start_tag(out, name, attrs);
  if (borders.top) write_border(out, "w:top", *borders.top);
  if (borders.left) write_border(out, "w:left", *borders.left);
  if (borders.bottom) write_border(out, "w:bottom", *borders.bottom);
  if (borders.right) write_border(out, "w:right", *borders.right);
  if (fifth_name) {
    if (borders.between) write_border(out, *fifth_name, *borders.between);
    if (*fifth_name == "w:insideH" && borders.inside_v) write_border(out, "w:insideV", *borders.inside_v);
  }
  write_end_tag(out, name);
}

void write_shading(std::string& out, const Rgb& fill) {
  write_empty_element(out, "w:shd", {{"w:val", "clear"}, {"w:color", "auto"}, {"w:fill", fill.to_hex()}});
}

}  // namespace tavix
