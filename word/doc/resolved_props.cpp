/*
 * Turns merged formatting records, whose fields may be absent, into records of concrete values.
 * The two resolvers fill gaps with defaults, clamp lengths and leave out settings without effect,
 * such as an invisible border. Character formatting carries a second set of font values for
 * complex scripts: uses_complex_script tells whether a character needs it, and
 * complex_script_variant swaps it in. Indents counted in characters need a font size that the
 * paragraph record lacks, so they are stored beside the point indents until apply_char_indents
 * converts them.
 */
#include "word/doc/resolved_props.h"

#include "word/doc/detail/text_util.h"
#include "word/doc/text_effects.h"
#include "word/geom/finite.h"

#include <algorithm>
#include <cmath>
#include <compare>

namespace tavix::word {

namespace {

// An absent value, NaN and infinity all give the fallback. The range clamp that follows then sees
// a finite number, so an infinite kern becomes 0 and is not pinned to 1638.
float finite_or(std::optional<float> v, float fallback) {
  return v && std::isfinite(*v) ? *v : fallback;
}

}  // namespace

std::optional<Rgb> highlight_rgb(Highlight h) {
  switch (h) {
    case Highlight::None: return std::nullopt;
    case Highlight::Yellow: return Rgb{0xFF, 0xFF, 0x00};
    case Highlight::BrightGreen: return Rgb{0x00, 0xFF, 0x00};
    case Highlight::Turquoise: return Rgb{0x00, 0xFF, 0xFF};
    case Highlight::Pink: return Rgb{0xFF, 0x00, 0xFF};
    case Highlight::Blue: return Rgb{0x00, 0x00, 0xFF};
    case Highlight::Red: return Rgb{0xFF, 0x00, 0x00};
    case Highlight::DarkBlue: return Rgb{0x00, 0x00, 0x80};
    case Highlight::Teal: return Rgb{0x00, 0x80, 0x80};
    case Highlight::Green: return Rgb{0x00, 0x80, 0x00};
    case Highlight::Violet: return Rgb{0x80, 0x00, 0x80};
    case Highlight::DarkRed: return Rgb{0x80, 0x00, 0x00};
    case Highlight::DarkYellow: return Rgb{0x80, 0x80, 0x00};
    case Highlight::Gray50: return Rgb{0x80, 0x80, 0x80};
    case Highlight::Gray25: return Rgb{0xC0, 0xC0, 0xC0};
    case Highlight::Black: return Rgb{0x00, 0x00, 0x00};
    case Highlight::White: return Rgb{0xFF, 0xFF, 0xFF};
  }
  // Reached when h matches none of the cases above; the result is then the same as for None.
  return std::nullopt;
}

ResolvedChar resolve_char_props(const CharProps& p) {
  ResolvedChar r;
  // A symbol font wins over the normal font, unless it is empty or only whitespace. The test trims
  // the name, but the name is stored as given.
  if (p.sym_font && !detail::trim_ws(*p.sym_font).empty()) r.font = *p.sym_font;
  else r.font = p.font.value_or("Aptos");
  // Falls back on p.font and not on r.font, so a symbol font chosen above does not spread to
  // complex-script text.
  r.font_cs = p.font_cs ? *p.font_cs : p.font.value_or("Aptos");
  r.font_ea = p.font_ea;
  r.size = clamp_or_low(p.size.value_or(11.0f), 1, 1638);
  r.spacing = clamp_or_low(p.spacing.value_or(0.0f), -100, 100);
  r.scale = clamp_or_low(p.scale.value_or(100.0f), 1, 600);
  r.position = clamp_or_low(p.position.value_or(0.0f), -800, 800);
  r.kern = clamp_or_low(finite_or(p.kern, 0), 0, 1638);
  // Without its own size, complex-script text follows the main size: a size of 14 and no size_cs
  // gives 14 for both, and 11 applies when neither is set.
  r.size_cs = clamp_or_low(p.size_cs ? *p.size_cs : p.size.value_or(11.0f), 1, 1638);
  r.bold = p.bold.value_or(false);
  r.italic = p.italic.value_or(false);
  // Reads r.bold, and the next line r.italic, so both must be resolved before this point.
  r.bold_cs = p.bold_cs.value_or(r.bold);
  r.italic_cs = p.italic_cs.value_or(r.italic);
  r.strike = p.strike.value_or(false);
  r.double_strike = p.double_strike.value_or(false);
  r.caps = p.caps.value_or(false);
  r.small_caps = p.small_caps.value_or(false);
  r.hidden = p.hidden.value_or(false);
  r.outline = p.outline.value_or(false);
  r.shadow = p.shadow.value_or(false);
  r.emboss = p.emboss.value_or(false);
  r.engrave = p.engrave.value_or(false);
  r.no_proof = p.no_proof.value_or(false);
  r.rtl = p.rtl.value_or(false);
  r.cs = p.cs.value_or(false);
  r.color = p.color.value_or(Color::automatic());
  r.underline = p.underline.value_or(Underline::None);
  r.vert_align = p.vert_align.value_or(VertAlign::Baseline);
  r.underline_color = p.underline_color;
  r.shading = p.shading;
  r.ligatures = p.ligatures;
  r.ins = p.ins;
  r.del = p.del;
  r.link = p.link;
  r.lang = p.lang;
  r.highlight = p.highlight ? highlight_rgb(*p.highlight) : std::nullopt;
  if (p.border && p.border->visible()) r.border = p.border;
  if (p.text_effects) {
    // Effects that resolve to nothing are not boxed, because an empty box is how ResolvedChar says
    // there are none.
    TextEffects fx = p.text_effects->resolve();
    if (!fx.is_empty()) r.text_effects = Boxed<TextEffects>::make(std::move(fx));
  }
  if (p.fmt_change) r.fmt = p.fmt_change->rev;
  return r;
}

// The run's rtl and cs flags decide for any character, even a Latin letter. Without them the code
// point decides: Hebrew and Arabic with their presentation forms, the Indic scripts, Thai and Lao,
// and the right-to-left blocks above U+10000 count as complex. U+05D0 gives true and U+0041 false.
bool ResolvedChar::uses_complex_script(char32_t c) const {
  if (rtl || cs) return true;
  return (c >= 0x0590 && c <= 0x08FF) || (c >= 0x0900 && c <= 0x0EFF) ||
         (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) ||
         (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF);
}

// Works on a copy and leaves the _cs fields in place, so calling it on its own result changes
// nothing more.
ResolvedChar ResolvedChar::complex_script_variant() const {
  ResolvedChar r = *this;
  r.font = font_cs;
  r.size = size_cs;
  r.bold = bold_cs;
  r.italic = italic_cs;
  return r;
}

void sort_tab_stops(std::vector<TabStop>& tabs) {
  std::stable_sort(tabs.begin(), tabs.end(), [](const TabStop& a, const TabStop& b) {
    // std::stable_sort needs a strict weak ordering, which a plain < on floats does not give once
    // a NaN is present. The total order ranks NaN as well and puts -0 before +0.
    return std::strong_order(a.pos, b.pos) < 0;
  });
}

ResolvedPara resolve_para_props(const ParaProps& p, std::string_view style_id) {
  ResolvedPara r;
  r.style = std::string(style_id);
  if (p.tabs) {
    // Clear entries and stops without a finite position are left out, so the list holds only stops
    // that have a place on the line.
    for (const auto& t : *p.tabs)
      if (std::isfinite(t.pos) && t.align != TabAlign::Clear) r.tabs.push_back(t);
    sort_tab_stops(r.tabs);
  }
  r.before_auto = p.space_before_auto.value_or(false);
  r.after_auto = p.space_after_auto.value_or(false);
  // Automatic spacing is a fixed 14 points and overrides a given length: with space_before 30 and
  // the auto flag set, the result is 14. The flags must therefore be resolved first.
  r.space_before = r.before_auto ? 14.0f : clamp_or_low(p.space_before.value_or(0.0f), 0, 1584);
  r.space_after = r.after_auto ? 14.0f : clamp_or_low(p.space_after.value_or(0.0f), 0, 1584);
  if (p.line_spacing) {
    const float v = p.line_spacing->value;
    // The fallback for a value that is not finite depends on the rule, since Multiple is a factor
    // while the other two are points: 1 line, 0 points or 12 points.
    const bool fin = std::isfinite(v);
    r.line_spacing.rule = p.line_spacing->rule;
    switch (p.line_spacing->rule) {
      case LineRule::Multiple: r.line_spacing.value = fin ? clamp_or_low(v, 0.06f, 132) : 1; break;
      case LineRule::AtLeast: r.line_spacing.value = fin ? clamp_or_low(v, 0, 1584) : 0; break;
      case LineRule::Exactly: r.line_spacing.value = fin ? clamp_or_low(v, 0.7f, 1584) : 12; break;
    }
  }
  if (p.borders && p.borders->any_visible()) r.borders = p.borders;
  r.indent_left = clamp_or_low(p.indent_left.value_or(0.0f), -1584, 1584);
  r.indent_right = clamp_or_low(p.indent_right.value_or(0.0f), -1584, 1584);
  r.indent_first = clamp_or_low(p.indent_first.value_or(0.0f), -1584, 1584);
  r.drop_cap_distance = clamp_or_low(finite_or(p.drop_cap_distance, 0), 0, 1584);
  // The order left, right, first must match the pointer array in apply_char_indents.
  r.indent_chars = {clamp_or_low(finite_or(p.indent_left_chars, 0), -1584, 1584),
                    clamp_or_low(finite_or(p.indent_right_chars, 0), -1584, 1584),
                    clamp_or_low(finite_or(p.indent_first_chars, 0), -1584, 1584)};
  // Levels 0 to 8 are kept; 9 and above leave the paragraph without an outline level.
  if (p.outline_level && *p.outline_level < 9) r.outline_level = p.outline_level;
  // A reference to number 0 resolves to no numbering at all.
  if (p.numbering && p.numbering->num != 0) r.numbering = p.numbering;
  r.drop_cap = p.drop_cap ? std::min<std::uint8_t>(*p.drop_cap, 10) : 0;
  if (p.drop_cap_font && !detail::trim_ws(*p.drop_cap_font).empty())
    r.drop_cap_font = p.drop_cap_font;
  // A drop cap takes precedence over a frame: with a nonzero drop_cap the frame is left out.
  if (p.frame && !(p.drop_cap && *p.drop_cap != 0)) r.frame = *p.frame;
  r.shading = p.shading;
  r.align = p.align.value_or(Align::Left);
  r.bidi = p.bidi.value_or(false);
  r.drop_cap_margin = p.drop_cap_margin.value_or(false);
  r.contextual_spacing = p.contextual_spacing.value_or(false);
  r.mirror_indents = p.mirror_indents.value_or(false);
  r.keep_next = p.keep_next.value_or(false);
  r.keep_lines = p.keep_lines.value_or(false);
  r.page_break_before = p.page_break_before.value_or(false);
  // Widow control is on when unset, as are several typography switches below. The member
  // initialisers in ResolvedPara repeat these defaults, so change both together.
  r.widow_control = p.widow_control.value_or(true);
  r.suppress_hyphens = p.suppress_hyphens.value_or(false);
  r.suppress_line_numbers = p.suppress_line_numbers.value_or(false);
  r.kinsoku = p.kinsoku.value_or(true);
  r.word_wrap = p.word_wrap.value_or(true);
  r.overflow_punct = p.overflow_punct.value_or(true);
  r.top_line_punct = p.top_line_punct.value_or(false);
  r.auto_space_de = p.auto_space_de.value_or(true);
  r.auto_space_dn = p.auto_space_dn.value_or(true);
  r.snap_to_grid = p.snap_to_grid.value_or(true);
  return r;
}

// Replaces a point indent wherever a character count is given: a first-line count of 2 at size
// 10.5 gives 21 points. A count of 0 keeps the point value. The counts themselves stay, so a
// second call with another size starts from them again and does not add up.
void ResolvedPara::apply_char_indents(float font_size) {
  // NaN must be caught before the comparisons, which would let it through; infinity ends at 1638.
  const float m = std::isnan(font_size) ? 12.0f : std::min(std::max(font_size, 1.0f), 1638.0f);
  float* pts[3] = {&indent_left, &indent_right, &indent_first};
  for (int i = 0; i < 3; ++i)
    if (indent_chars[i] != 0) *pts[i] = clamp_or_low(indent_chars[i] * m, -1584, 1584);
}

}  // namespace tavix::word
