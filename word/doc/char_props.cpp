/*
 * Turns colour, underline, highlight, border and ligature text into the model's values, some of
 * them back again, and combines CharProps records field by field. `apply` undoes `remove_same_as`:
 * a field cleared because it matched the base comes back when the record is laid over that base.
 * Both list the fields by hand, whereas == is defaulted, so a new field must be added to each
 * list.
 */
#include "word/doc/char_props.h"

#include "common/text/hex.h"
#include "word/doc/detail/props_hash.h"
#include "word/doc/detail/text_util.h"
#include "word/doc/text_filters.h"
#if __has_include("word/doc/text_effects.h")
#include "word/doc/text_effects.h"
// Set only where the TextEffects type is complete. `apply` then merges effects member by member;
// without it the box can still be copied whole through its function table.
#define TAVIX_HAVE_TEXT_EFFECTS 1
#endif

#include <functional>
#include <iterator>
#include <type_traits>
#include <utility>

namespace tavix::word {

namespace {

using detail::overlay;

template <class T>
void clear_same(std::optional<T>& field, const std::optional<T>& base) {
  // Unset equals unset, so the reset changes nothing there. A NaN never equals the base and
  // therefore stays set.
  if (field == base) field.reset();
}

}  // namespace

std::string Rgb::to_hex() const {
  std::string s;
  s.reserve(6);
  for (const std::uint8_t c : {r, g, b}) ascii::append_hex(s, c, 2);
  return s;
}

// White space is trimmed before the '#' signs go, so "# 1A2B3C" leaves seven characters and is
// refused, as is the short form "#FFF". "#1A2B3C" gives 26, 43, 60.
std::optional<Rgb> Rgb::parse_hex(std::string_view text) {
  std::string_view s = detail::trim_ws(text);
  while (!s.empty() && s.front() == '#') s.remove_prefix(1);
  if (s.size() != 6) return std::nullopt;
  std::uint8_t c[3];
  for (int i = 0; i < 3; ++i) {
    const int hi = hex_digit_value(s[2 * i]), lo = hex_digit_value(s[2 * i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    c[i] = static_cast<std::uint8_t>(hi * 16 + lo);
  }
  return Rgb{c[0], c[1], c[2]};
}

std::optional<Color> Color::parse(std::string_view text) {
  if (detail::ascii_iequal(text, "auto") || detail::ascii_iequal(text, "automatic"))
    return Color::automatic();
  if (auto c = Rgb::parse_hex(text)) return Color::of(*c);
  return std::nullopt;
}

// Heavy and long variants fold into the plain pattern, so "dashLongHeavy" becomes Dash and its
// weight is not kept. Names not listed, "single" and the empty string among them, become Single.
Underline underline_from_docx_name(std::string_view s) {
  if (s == "none") return Underline::None;
  if (s == "words") return Underline::Words;
  if (s == "double") return Underline::Double;
  if (s == "thick") return Underline::Thick;
  if (s == "dotted" || s == "dottedHeavy") return Underline::Dotted;
  if (s == "dash" || s == "dashedHeavy" || s == "dashLong" || s == "dashLongHeavy" ||
      s == "thickDash")
    return Underline::Dash;
  if (s == "dotDash" || s == "dashDotHeavy") return Underline::DotDash;
  if (s == "dotDotDash" || s == "dashDotDotHeavy") return Underline::DotDotDash;
  if (s == "wave" || s == "wavyHeavy") return Underline::Wave;
  if (s == "wavyDouble") return Underline::DoubleWave;
  return Underline::Single;
}

namespace {

// The DOCX names of the highlight colours, in the order of Highlight.
constexpr std::string_view kHighlightDocxNames[] = {
    "none",      "yellow",      "green",   "cyan",       "magenta",  "blue",      "red",   "darkBlue", "darkCyan",
    "darkGreen", "darkMagenta", "darkRed", "darkYellow", "darkGray", "lightGray", "black", "white"};
// Checks the count only. The order matters just as much, since lookups cast an index to the enum:
// "green" at index 2 is BrightGreen, and "darkGreen" at index 9 is Green.
static_assert(std::size(kHighlightDocxNames) == std::size_t(Highlight::White) + 1);

}  // namespace

Highlight highlight_from_docx_name(std::string_view s) {
  for (std::size_t i = 0; i < std::size(kHighlightDocxNames); ++i)
    if (kHighlightDocxNames[i] == s) return static_cast<Highlight>(i);
  return Highlight::None;
}

// A value cast from outside the enum's range reads as "none" instead of indexing past the table.
std::string_view highlight_docx_name(Highlight h) {
  const auto i = static_cast<std::size_t>(h);
  return i < std::size(kHighlightDocxNames) ? kHighlightDocxNames[i] : "none";
}

// Several names share one style, so "dotDotDash" cannot be told from "dotDash" afterwards. An
// unknown name gives Single, not None.
BorderStyle border_style_from_docx_name(std::string_view s) {
  if (s == "nil" || s == "none") return BorderStyle::None;
  if (s == "double") return BorderStyle::Double;
  if (s == "dotted") return BorderStyle::Dotted;
  if (s == "dashed" || s == "dashSmallGap") return BorderStyle::Dashed;
  if (s == "thick") return BorderStyle::Thick;
  if (s == "triple") return BorderStyle::Triple;
  if (s == "dotDash" || s == "dotDotDash") return BorderStyle::DotDash;
  if (s == "wave" || s == "doubleWave") return BorderStyle::Wave;
  return BorderStyle::Single;
}

// Joins the set names in fixed order and camel case: contextual with historical gives
// "contextualHistorical". The first word keeps its small letter because `out` is still empty when
// it is added.
std::string Ligatures::to_text() const {
  const bool f[4] = {standard, contextual, historical, discretional};
  static constexpr std::string_view names[4] = {"standard", "contextual", "historical",
                                                "discretional"};
  int n = 0;
  for (bool b : f) n += b;
  if (n == 0) return "none";
  if (n == 4) return "all";
  std::string out;
  for (int i = 0; i < 4; ++i) {
    if (!f[i]) continue;
    std::string w(names[i]);
    if (!out.empty()) w[0] = static_cast<char>(w[0] - 'a' + 'A');
    out += w;
  }
  return out;
}

// Compares the text of all 16 combinations, so it accepts exactly what `to_text` writes:
// "standardContextual" matches at v = 3, "contextualStandard" never does.
std::optional<Ligatures> Ligatures::parse(std::string_view text) {
  for (int v = 0; v < 16; ++v) {
    Ligatures l{(v & 1) != 0, (v & 2) != 0, (v & 4) != 0, (v & 8) != 0};
    if (l.to_text() == text) return l;
  }
  return std::nullopt;
}

bool CharProps::is_default() const { return *this == CharProps{}; }

void CharProps::apply(const CharProps& o) {
  overlay(style, o.style);
  overlay(font, o.font);
  overlay(sym_font, o.sym_font);
  overlay(size, o.size);
  overlay(bold, o.bold);
  overlay(italic, o.italic);
  overlay(underline, o.underline);
  overlay(underline_color, o.underline_color);
  overlay(strike, o.strike);
  overlay(double_strike, o.double_strike);
  overlay(color, o.color);
  overlay(highlight, o.highlight);
  overlay(shading, o.shading);
  overlay(border, o.border);
  overlay(vert_align, o.vert_align);
  overlay(caps, o.caps);
  overlay(small_caps, o.small_caps);
  overlay(hidden, o.hidden);
  overlay(spacing, o.spacing);
  overlay(scale, o.scale);
  overlay(position, o.position);
  overlay(kern, o.kern);
  overlay(ligatures, o.ligatures);
  overlay(outline, o.outline);
  overlay(shadow, o.shadow);
  overlay(emboss, o.emboss);
  overlay(engrave, o.engrave);
  if (o.text_effects) {
#ifdef TAVIX_HAVE_TEXT_EFFECTS
    if (!text_effects) text_effects = Boxed<TextEffects>::make();
    text_effects->overlay(*o.text_effects);
#else
    text_effects = o.text_effects;
#endif
  }
  overlay(lang, o.lang);
  overlay(no_proof, o.no_proof);
  overlay(rtl, o.rtl);
  overlay(cs, o.cs);
  overlay(font_cs, o.font_cs);
  overlay(font_ea, o.font_ea);
  overlay(size_cs, o.size_cs);
  overlay(bold_cs, o.bold_cs);
  overlay(italic_cs, o.italic_cs);
  overlay(lang_bidi, o.lang_bidi);
  overlay(east_asian_layout, o.east_asian_layout);
  overlay(link, o.link);
  overlay(ins, o.ins);
  overlay(del, o.del);
  // A box is not an optional, so it is handled apart: a deep copy of the whole former record, made
  // only when the other side has one.
  if (o.fmt_change) fmt_change = o.fmt_change;
}

// Works on its own copy of `p`. Against a base size of 12, a size of 12 is cleared and 14 stays; a
// field set only in the base stays unset.
CharProps CharProps::remove_same_as(CharProps p, const CharProps& b) {
  clear_same(p.style, b.style);
  clear_same(p.font, b.font);
  clear_same(p.sym_font, b.sym_font);
  clear_same(p.size, b.size);
  clear_same(p.bold, b.bold);
  clear_same(p.italic, b.italic);
  clear_same(p.underline, b.underline);
  clear_same(p.underline_color, b.underline_color);
  clear_same(p.strike, b.strike);
  clear_same(p.double_strike, b.double_strike);
  clear_same(p.color, b.color);
  clear_same(p.highlight, b.highlight);
  clear_same(p.shading, b.shading);
  clear_same(p.border, b.border);
  clear_same(p.vert_align, b.vert_align);
  clear_same(p.caps, b.caps);
  clear_same(p.small_caps, b.small_caps);
  clear_same(p.hidden, b.hidden);
  clear_same(p.spacing, b.spacing);
  clear_same(p.scale, b.scale);
  clear_same(p.position, b.position);
  clear_same(p.kern, b.kern);
  clear_same(p.ligatures, b.ligatures);
  clear_same(p.outline, b.outline);
  clear_same(p.shadow, b.shadow);
  clear_same(p.emboss, b.emboss);
  clear_same(p.engrave, b.engrave);
  clear_same(p.lang, b.lang);
  clear_same(p.no_proof, b.no_proof);
  clear_same(p.rtl, b.rtl);
  clear_same(p.cs, b.cs);
  clear_same(p.font_cs, b.font_cs);
  clear_same(p.font_ea, b.font_ea);
  clear_same(p.size_cs, b.size_cs);
  clear_same(p.bold_cs, b.bold_cs);
  clear_same(p.italic_cs, b.italic_cs);
  clear_same(p.lang_bidi, b.lang_bidi);
  clear_same(p.east_asian_layout, b.east_asian_layout);
  clear_same(p.link, b.link);
  clear_same(p.ins, b.ins);
  clear_same(p.del, b.del);
  return p;
}

// The link goes along with the insertion, deletion and formatting-change marks; a caller that
// needs it must take it from the original record.
CharProps CharProps::without_revisions() const {
  CharProps c = *this;
  c.link.reset();
  c.ins.reset();
  c.del.reset();
  c.fmt_change.reset();
  return c;
}

// Starts from an empty record and copies the survivors in, so a field not named here, including
// one added later, is dropped.
CharProps CharProps::kept_on_clear() const {
  CharProps c;
  c.sym_font = sym_font;
  c.link = link;
  c.ins = ins;
  c.del = del;
  c.fmt_change = fmt_change;
  return c;
}

// The style goes only together with a link: a record with the "Hyperlink" style but no link keeps
// it, and other styles stay.
CharProps CharProps::without_link() const {
  CharProps c = *this;
  if (c.link) {
    c.link.reset();
    if (c.style && *c.style == "Hyperlink") c.style.reset();
  }
  return c;
}

std::optional<std::string> CharProps::display_font() const {
  if (sym_font && !detail::trim_ws(*sym_font).empty()) return sym_font;
  return font;
}

// Hashes a few fields that tell most formattings apart (see props_hash.h).
std::size_t cow_hash(const CharProps& p) {
  std::size_t h = 0;
  detail::hash_mix_optional(h, p.style);
  detail::hash_mix_optional(h, p.font);
  detail::hash_mix_optional(h, p.size);
  detail::hash_mix_optional(h, p.bold);
  detail::hash_mix_optional(h, p.italic);
  detail::hash_mix_optional(h, p.underline);
  detail::hash_mix_optional(h, p.strike);
  detail::hash_mix_optional(h, p.highlight);
  detail::hash_mix_optional(h, p.vert_align);
  detail::hash_mix_optional(h, p.hidden);
  detail::hash_mix_optional(h, p.lang);
  detail::hash_mix_optional(h, p.link);
  detail::hash_mix_optional(h, p.ins);
  detail::hash_mix_optional(h, p.del);
  // Unset gives 0, automatic 3 and a colour 4 plus its 24-bit value, so black (4) differs from
  // both. The rgb of an automatic colour stays out, because == ignores it and equal records must
  // hash alike.
  detail::hash_mix(h, p.color ? (p.color->is_auto ? 3u : 4u + (p.color->rgb.r << 16 | p.color->rgb.g << 8 | p.color->rgb.b)) : 0u);
  return h;
}

}  // namespace tavix::word
