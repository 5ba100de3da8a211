/*
 * Carries a run's character properties between "w:rPr" elements and CharProps. The reader offers
 * each child to a shared flag table first and then to a chain of name tests, whose helpers assign
 * their own fields outright, except that the "w14:" effects gather in one record. Numbers are
 * scaled and clamped on the way in, and the writer clamps them again before scaling back, since a
 * record need not come from the reader. One routine writes the bare children, and two thin
 * wrappers around it decide whether "w:rPr" appears at all and whether it holds a tracked change.
 */
#include "word/docx/detail/wml/run_props_xml.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "word/doc/text_effects.h"
#include "word/docx/detail/wml/text_effects_xml.h"
#include "word/docx/detail/wml/border_xml.h"
#include "word/docx/detail/wml/prop_numbers.h"
#include "word/docx/detail/unicode.h"
#include "word/docx/detail/wml/paragraph_props_xml.h"
#include "word/docx/detail/xml/child_lists.h"
#include "word/docx/detail/xml/xml_values.h"
#include "word/docx/detail/xml/xml_write.h"

namespace tavix {

using word::CharProps;
using word::Rgb;
namespace dd = docx_detail;

namespace {

// A number from "w:val" divided by `divisor`, or none.
std::optional<float> val_number(const XmlElement& e, float divisor) {
  const auto v = e.attr("w:val");
  return v ? parse_xml_float(*v, divisor) : std::nullopt;
}

// An over-long value is dropped whole, not cut, because a shortened font name or language tag
// would mean something else. The limit counts the bytes of the converted text, not characters:
// with 63, a 64-byte tag gives none.
std::optional<std::string> text_within(std::optional<std::string_view> v, std::size_t max_bytes) {
  if (!v) return std::nullopt;
  std::string t = dd::carried_text(*v);
  if (t.empty() || t.size() > max_bytes) return std::nullopt;
  return t;
}

std::optional<std::string> nonempty(std::optional<std::string_view> v) {
  if (!v) return std::nullopt;
  std::string t = dd::carried_text(*v);
  if (t.empty()) return std::nullopt;
  return t;
}

// The single model font comes from the first source that yields a name: the ascii slot before the
// hAnsi slot, and within each the theme reference before the literal name. A theme reference that
// does not resolve falls through to the next source instead of ending the search.
void read_fonts(const ReadContext& context, const XmlElement& e, CharProps& p) {
  std::optional<std::string> font;
  const auto theme = [&](std::string_view attr) -> std::optional<std::string> {
    const auto name = e.attr(attr);
    if (!name) return std::nullopt;
    const auto f = theme_font(context, *name);
    return f ? nonempty(*f) : std::nullopt;
  };
  font = theme("w:asciiTheme");
  if (!font) font = nonempty(e.attr("w:ascii"));
  if (!font) font = theme("w:hAnsiTheme");
  if (!font) font = nonempty(e.attr("w:hAnsi"));
  // The hint counts only when neither Latin slot gave a name. With w:hint "eastAsia" and only
  // w:eastAsia present, that name ends up in both `font` and `font_ea`.
  if (!font) {
    const auto hint = e.attr("w:hint");
    if (hint == std::optional<std::string_view>("cs")) font = nonempty(e.attr("w:cs"));
    else if (hint == std::optional<std::string_view>("eastAsia")) font = nonempty(e.attr("w:eastAsia"));
  }
  // All three are assigned even when empty, so a second "w:rFonts" with fewer attributes clears
  // what the first one set.
  p.font = std::move(font);
  p.font_cs = text_within(e.attr("w:cs"), 255);
  p.font_ea = text_within(e.attr("w:eastAsia"), 255);
}

void read_color(const ReadContext& context, const XmlElement& e, CharProps& p) {
  // A theme colour that resolves wins over "w:val"; the literal value is only the fallback when
  // there is no usable theme reference.
  if (auto c = resolve_theme_color(context, e, "w:themeColor", "w:themeTint", "w:themeShade")) {
    p.color = word::Color::of(*c);
    return;
  }
  // Cleared before "w:val" is looked at, so a missing or unreadable value leaves the colour unset
  // and does not keep the one from an earlier child.
  p.color.reset();
  const auto v = e.attr("w:val");
  if (!v) return;
  if (dd::equals_ignore_ascii_case(*v, "auto")) p.color = word::Color::automatic();
  else if (const auto rgb = Rgb::parse_hex(*v)) p.color = word::Color::of(*rgb);
}

void read_underline(const ReadContext& context, const XmlElement& e, CharProps& p) {
  const auto v = e.attr("w:val");
  if (v) p.underline = word::underline_from_docx_name(*v);
  else p.underline.reset();
  // The colour is read whether or not a style was given, so "w:u" with a colour alone sets
  // `underline_color` and leaves `underline` unset. The writer relies on the two being
  // independent.
  p.underline_color = resolve_theme_color(context, e, "w:themeColor", "w:themeTint", "w:themeShade");
  if (!p.underline_color) {
    const auto c = e.attr("w:color");
    p.underline_color = c ? Rgb::parse_hex(*c) : std::nullopt;
  }
}

// "1", "on", "true" on; "0", "off", "false" off; anything else unset.
std::optional<bool> layout_flag(const XmlElement& e, std::string_view name) {
  const auto v = e.attr(name);
  if (!v) return std::nullopt;
  const std::string_view t = dd::trim_unicode(*v);
  if (dd::one_of(t, {"1", "on", "true"})) return true;
  if (dd::one_of(t, {"0", "off", "false"})) return false;
  return std::nullopt;
}

void read_east_asian_layout(const XmlElement& e, CharProps& p) {
  word::EastAsianLayout l;
  // The id is signed in the file and kept as the same 32 bits unsigned: "-1" is stored as
  // 4294967295, and the writer casts it back to print -1. A number outside the signed 32-bit range
  // is ignored.
  if (const auto id = dd::int_attr(e, "w:id"); id && *id >= INT32_MIN && *id <= INT32_MAX)
    l.id = static_cast<std::uint32_t>(static_cast<std::int32_t>(*id));
  l.combine = layout_flag(e, "w:combine");
  l.vert = layout_flag(e, "w:vert");
  l.vert_compress = layout_flag(e, "w:vertCompress");
  if (const auto b = e.attr("w:combineBrackets")) l.combine_brackets = word::combine_brackets_from_name(dd::trim_unicode(*b));
  // The layout is stored only when at least one attribute was understood. An element with none
  // clears a layout set by an earlier child.
  if (l.id || l.combine || l.vert || l.vert_compress || l.combine_brackets) p.east_asian_layout = l;
  else p.east_asian_layout.reset();
}

void read_effect(const ReadContext& context, const XmlElement& e, CharProps& p) {
  // Each effect is a child of its own, so the record is made at the first one and kept for the
  // rest; making a new one here would lose the effects already read.
  if (!p.text_effects) p.text_effects = word::Boxed<word::TextEffects>::make();
  read_text_effect(e, context.theme_colors, *p.text_effects);
  // An effect that read as nothing must not leave an empty record behind, but the record stays if
  // an earlier effect filled it.
  if (p.text_effects->is_empty()) p.text_effects.reset();
}

// Read by these names; written in this order.
constexpr dd::FlagField<CharProps> kFlags[] = {
    {"w:b", &CharProps::bold},         {"w:bCs", &CharProps::bold_cs},     {"w:i", &CharProps::italic},
    {"w:iCs", &CharProps::italic_cs},  {"w:caps", &CharProps::caps},       {"w:smallCaps", &CharProps::small_caps},
    {"w:strike", &CharProps::strike},  {"w:dstrike", &CharProps::double_strike},
    {"w:outline", &CharProps::outline}, {"w:shadow", &CharProps::shadow},  {"w:emboss", &CharProps::emboss},
    {"w:imprint", &CharProps::engrave}, {"w:noProof", &CharProps::no_proof}, {"w:vanish", &CharProps::hidden},
    {"w:rtl", &CharProps::rtl},        {"w:cs", &CharProps::cs},
};

}  // namespace

// The name is judged by its two ends, not looked up in a list: the prefix "major" picks the major
// fonts and the suffix "Bidi" the complex-script face, with minor and Latin for everything else.
// So "majorBidi" gives `major_cs` and "minorHAnsi" gives `minor_latin`.
std::optional<std::string> theme_font(const ReadContext& context, std::string_view name) {
  const bool major = name.size() > 4 && name.starts_with("major");
  const bool cs = name.ends_with("Bidi");
  const ThemeFonts& f = context.theme_fonts;
  if (major) return cs ? f.major_cs : f.major_latin;
  return cs ? f.minor_cs : f.minor_latin;
}

CharProps read_char_props(const ReadContext& context, const XmlElement& rpr) {
  CharProps p;
  for (const XmlElement& e : child_elements(rpr)) {
    const std::string_view n = e.name;
    if (dd::read_flag_child<CharProps>(kFlags, e, p)) continue;
    if (n == "w:rStyle") {
      p.style = style_reference(context, e);
    } else if (n == "w:rFonts") {
      read_fonts(context, e, p);
    } else if (n == "w:color") {
      read_color(context, e, p);
    } else if (n == "w:sz" || n == "w:szCs") {
      // The file counts half points: "24" gives 12. Zero, negative and unreadable sizes clear the
      // field, while a small positive one is raised: "1" gives 0.5 and is stored as 1.
      auto v = val_number(e, 2);
      std::optional<float> size;
      if (v && *v > 0) size = std::clamp(*v, 1.0f, 1638.0f);
      (n == "w:sz" ? p.size : p.size_cs) = size;
    } else if (n == "w:kern") {
      // Unlike a size, zero is a valid threshold here and stays set; a negative value becomes 0.
      const auto v = val_number(e, 2);
      p.kern = v ? std::optional(std::clamp(*v, 0.0f, 1638.0f)) : std::nullopt;
    } else if (n == "w:spacing") {
      // Twentieths of a point, and negative values are kept: "-40" gives -2.
      const auto v = val_number(e, 20);
      p.spacing = v ? std::optional(std::clamp(*v, -1584.0f, 1584.0f)) : std::nullopt;
    } else if (n == "w:position") {
      const auto v = val_number(e, 2);
      p.position = v ? std::optional(std::clamp(*v, -1584.0f, 1584.0f)) : std::nullopt;
    } else if (n == "w:w") {
      std::optional<float> v;
      if (const auto raw = e.attr("w:val")) {
        // The percent sign is optional, so "150%" and "150" both give 150.
        std::string_view t = dd::trim_unicode(*raw);
        if (t.ends_with('%')) t.remove_suffix(1);
        v = parse_xml_float(t, 1);
      }
      p.scale = v ? std::optional(std::clamp(*v, 1.0f, 600.0f)) : std::nullopt;
    } else if (n == "w:highlight") {
      const auto v = e.attr("w:val");
      p.highlight = v ? std::optional(word::highlight_from_docx_name(*v)) : std::nullopt;
    } else if (n == "w:u") {
      read_underline(context, e, p);
    } else if (n == "w:bdr") {
      p.border = read_border(e);
    } else if (n == "w:shd") {
      p.shading = read_shading(context, e);
    } else if (n == "w:vertAlign") {
      // An unknown value sets Baseline, which is not the same as unset: the writer puts out
      // "baseline" for it, but nothing for an unset field.
      const auto v = e.attr("w:val");
      if (!v) p.vert_align.reset();
      else if (*v == "superscript") p.vert_align = word::VertAlign::Superscript;
      else if (*v == "subscript") p.vert_align = word::VertAlign::Subscript;
      else p.vert_align = word::VertAlign::Baseline;
    } else if (n == "w:lang") {
      p.lang = text_within(e.attr("w:val"), 63);
      p.lang_bidi = text_within(e.attr("w:bidi"), 63);
    } else if (n == "w:eastAsianLayout") {
      read_east_asian_layout(e, p);
    } else if (n == "w14:ligatures") {
      // This test must stay ahead of the "w14:" prefix branch, which would otherwise take the
      // element for a text effect.
      const auto v = e.attr("w14:val");
      p.ligatures = v ? word::Ligatures::parse(*v) : std::nullopt;
    } else if (n.starts_with("w14:")) {
      read_effect(context, e, p);
    }
  }
  return p;
}

// The table is indexed by the enumerator's value, so its order must follow word::Underline. A
// value past its end gives "single".
std::string_view underline_token(word::Underline u) {
  static constexpr std::string_view tokens[] = {"none",  "single",  "words",      "double", "thick",     "dotted",
                                                "dash",  "dotDash", "dotDotDash", "wave",   "wavyDouble"};
  const auto i = static_cast<std::size_t>(u);
  return i < std::size(tokens) ? tokens[i] : "single";
}

void write_char_props_children(std::string& out, const CharProps& p) {
  if (p.style) write_val_element(out, "w:rStyle", *p.style);
  // The one model font fills both Latin slots. A font that was read through the theme goes out as
  // its literal name, so the link to the theme is not kept.
  if (p.font || p.font_ea || p.font_cs) {
    XmlAttrs a;
    if (p.font) {
      a.emplace_back("w:ascii", *p.font);
      a.emplace_back("w:hAnsi", *p.font);
    }
    if (p.font_ea) a.emplace_back("w:eastAsia", *p.font_ea);
    if (p.font_cs) a.emplace_back("w:cs", *p.font_cs);
    write_empty_element(out, "w:rFonts", a);
  }
  // Written in schema order, which differs from the reading table for the
  // two direction flags.
  for (const auto& f : kFlags) {
    if (f.name == "w:rtl" || f.name == "w:cs") continue;
    dd::write_on_off(out, f.name, p.*(f.field));
  }
  if (p.color) write_val_element(out, "w:color", p.color->is_auto ? std::string("auto") : p.color->rgb.to_hex());
  // The last argument undoes the reader's divisor and the limits match the reader's: a spacing of
  // -2 is written as -40.
  if (p.spacing) write_val_element(out, "w:spacing", dd::scaled_text(*p.spacing, -1584, 1584, 20));
  if (p.scale) write_val_element(out, "w:w", dd::scaled_text(*p.scale, 1, 600, 1));
  if (p.kern) write_val_element(out, "w:kern", dd::scaled_text(*p.kern, 0, 1638, 2));
  if (p.position) write_val_element(out, "w:position", dd::scaled_text(*p.position, -1584, 1584, 2));
  // Clamps before doubling, so 10.5 gives "21" and 0.2 gives "2". NaN is caught first because
  // std::clamp passes it through and it has no integer to round to.
  const auto half_points = [](float v) {
    return std::isnan(v) ? std::string("2") : docx_detail::decimal(std::max<std::int64_t>(2, dd::round_f32(std::clamp(v, 1.0f, 1638.0f) * 2)));
  };
  if (p.size) write_val_element(out, "w:sz", half_points(*p.size));
  if (p.size_cs) write_val_element(out, "w:szCs", half_points(*p.size_cs));
  if (p.highlight) write_val_element(out, "w:highlight", word::highlight_docx_name(*p.highlight));
  // A colour without a style still needs the element. It is then written without "w:val", which
  // `read_underline` takes back as an unset style.
  if (p.underline || p.underline_color) {
    XmlAttrs a;
    if (p.underline) a.emplace_back("w:val", std::string(underline_token(*p.underline)));
    if (p.underline_color) a.emplace_back("w:color", p.underline_color->to_hex());
    write_empty_element(out, "w:u", a);
  }
  if (p.border) write_border(out, "w:bdr", *p.border);
  if (p.shading) write_shading(out, *p.shading);
  if (p.vert_align) {
    static constexpr std::string_view names[] = {"baseline", "superscript", "subscript"};
    // The names follow the order of word::VertAlign, and the remainder keeps the index inside the
    // table for any value.
    write_val_element(out, "w:vertAlign", names[static_cast<std::size_t>(*p.vert_align) % 3]);
  }
  dd::write_on_off(out, "w:rtl", p.rtl);
  dd::write_on_off(out, "w:cs", p.cs);
  if (p.lang || p.lang_bidi) {
    XmlAttrs a;
    if (p.lang) a.emplace_back("w:val", *p.lang);
    if (p.lang_bidi) a.emplace_back("w:bidi", *p.lang_bidi);
    write_empty_element(out, "w:lang", a);
  }
  if (p.east_asian_layout) {
    const word::EastAsianLayout& l = *p.east_asian_layout;
    XmlAttrs a;
    const auto flag = [](bool b) { return std::string(b ? "1" : "0"); };
    if (l.id) a.emplace_back("w:id", dd::decimal(std::int64_t(static_cast<std::int32_t>(*l.id))));
    if (l.combine) a.emplace_back("w:combine", flag(*l.combine));
    if (l.combine_brackets) a.emplace_back("w:combineBrackets", std::string(word::enum_name(*l.combine_brackets)));
    if (l.vert) a.emplace_back("w:vert", flag(*l.vert));
    if (l.vert_compress) a.emplace_back("w:vertCompress", flag(*l.vert_compress));
    write_empty_element(out, "w:eastAsianLayout", a);
  }
  if (p.text_effects) write_text_effects(out, *p.text_effects);
  if (p.ligatures) write_empty_element(out, "w14:ligatures", {{"w14:val", p.ligatures->to_text()}});
}

void write_run_props(std::string& out, const CharProps& p) {
  // The copy serves only the emptiness test: the four fields reset here are not written by
  // `write_char_props_children`, so a record holding nothing else must not produce an empty
  // "w:rPr". A new field that the child writer skips has to be reset here too.
  CharProps rest = p;
  rest.link.reset();
  rest.ins.reset();
  rest.del.reset();
  rest.fmt_change.reset();
  if (rest.is_default()) return;
  write_start_tag(out, "w:rPr");
  write_char_props_children(out, p);
  write_end_tag(out, "w:rPr");
}

void write_run_props_with_change(std::string& out, const CharProps& p, const XmlAttrs* change) {
  if (!change || !p.fmt_change) {
    write_run_props(out, p);
    return;
  }
  // The record is a parameter of the lambda because the same child writer serves both the current
  // and the old properties.
  dd::write_with_change(out, "w:rPr", "w:rPrChange", p, change,
                        [&](std::string& o, const CharProps& props) { write_char_props_children(o, props); });
}

}  // namespace tavix
