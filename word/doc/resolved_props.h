// Resolved formats: character and paragraph formatting in which every field
// has a value and every length lies in its range, made from the merged
// overlay records that the style sheet builds. Layout works from these.
#pragma once

#include "word/doc/char_props.h"
#include "word/doc/para_props.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavix::word {

struct ResolvedChar {
  std::string font;
  float size = 11;
  bool bold = false, italic = false;
  Underline underline = Underline::None;
  std::optional<Rgb> underline_color;
  bool strike = false, double_strike = false;
  Color color;
  std::optional<Rgb> highlight;
  std::optional<Rgb> shading;
  std::optional<Border> border;
  VertAlign vert_align = VertAlign::Baseline;
  bool caps = false, small_caps = false, hidden = false;
  float spacing = 0;
  float scale = 100;
  float position = 0;
  float kern = 0;
  std::optional<Ligatures> ligatures;
  bool outline = false, shadow = false, emboss = false, engrave = false;
  Boxed<TextEffects> text_effects;  // empty: none
  std::optional<std::string> link;
  std::optional<std::uint32_t> ins, del, fmt;
  bool no_proof = false;
  std::optional<std::string> lang;
  bool rtl = false, cs = false;
  std::string font_cs;
  std::optional<std::string> font_ea;
  float size_cs = 11;
  bool bold_cs = false, italic_cs = false;
  friend bool operator==(const ResolvedChar&, const ResolvedChar&) = default;

  bool uses_complex_script(char32_t c) const;
  ResolvedChar complex_script_variant() const;
};

ResolvedChar resolve_char_props(const CharProps& merged);
std::optional<Rgb> highlight_rgb(Highlight h);

struct ResolvedPara {
  std::string style;
  Align align = Align::Left;
  float indent_left = 0, indent_right = 0, indent_first = 0;
  float space_before = 0, space_after = 0;
  bool before_auto = false, after_auto = false;
  LineSpacing line_spacing;
  bool contextual_spacing = false, mirror_indents = false, keep_next = false,
       keep_lines = false, page_break_before = false, widow_control = true;
  std::optional<std::uint8_t> outline_level;
  std::optional<NumRef> numbering;
  std::vector<TabStop> tabs;
  std::optional<Rgb> shading;
  std::optional<Borders> borders;
  bool bidi = false;
  std::uint8_t drop_cap = 0;
  bool drop_cap_margin = false;
  float drop_cap_distance = 0;
  std::optional<std::string> drop_cap_font;
  std::optional<TextFrame> frame;
  bool suppress_hyphens = false, suppress_line_numbers = false, kinsoku = true,
       word_wrap = true, overflow_punct = true, top_line_punct = false, auto_space_de = true,
       auto_space_dn = true, snap_to_grid = true;
  std::array<float, 3> indent_chars{};  // left, right, first; 0: not given
  friend bool operator==(const ResolvedPara&, const ResolvedPara&) = default;

  void apply_char_indents(float font_size);
};

ResolvedPara resolve_para_props(const ParaProps& merged, std::string_view style_id);

// Tab stops by position, ascending and stable, positions in the total order
// of floats.
void sort_tab_stops(std::vector<TabStop>& tabs);

}  // namespace tavix::word
