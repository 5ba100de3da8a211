// Paragraph formatting: the ParaProps overlay record with its alignment,
// spacing, tab stops, list membership, borders and text frame.
//
// As with CharProps every field is optional and an overlay replaces
// composite values whole (tabs, borders, line spacing, numbering, frame).
// Tracked changes (num_change, fmt_change) are never carried by an overlay,
// so resolving styles never brings revision records into a paragraph.
#pragma once

#include "word/doc/char_props.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavix::word {

enum class Align : std::uint8_t { Left, Center, Right, Justify, Distribute };
TAVIX_WORD_ENUM_NAMES(Align, "left", "center", "right", "justify", "distribute");

enum class LineRule : std::uint8_t { Multiple, AtLeast, Exactly };
TAVIX_WORD_ENUM_NAMES(LineRule, "multiple", "atLeast", "exactly");

struct LineSpacing {
  LineRule rule = LineRule::Multiple;
  float value = 1.0f;
  friend bool operator==(const LineSpacing&, const LineSpacing&) = default;
};

enum class TabAlign : std::uint8_t { Left, Center, Right, Decimal, Bar, Clear };
TAVIX_WORD_ENUM_NAMES(TabAlign, "left", "center", "right", "decimal", "bar", "clear");

enum class TabLeader : std::uint8_t { None, Dot, Hyphen, Underscore, MiddleDot };
TAVIX_WORD_ENUM_NAMES(TabLeader, "none", "dot", "hyphen", "underscore", "middleDot");

struct TabStop {
  float pos = 0;
  TabAlign align = TabAlign::Left;
  TabLeader leader = TabLeader::None;
  friend bool operator==(const TabStop&, const TabStop&) = default;
};

struct NumRef {
  std::uint32_t num = 0;
  std::uint8_t level = 0;
  friend bool operator==(const NumRef&, const NumRef&) = default;
};

struct Borders {
  std::optional<Border> top, left, bottom, right, between, inside_v;
  friend bool operator==(const Borders&, const Borders&) = default;

  // At least one side set with a style other than none and a width above 0.
  bool any_visible() const;
  // The six sides in declaration order.
  std::array<const std::optional<Border>*, 6> sides() const {
    return {&top, &left, &bottom, &right, &between, &inside_v};
  }
  std::array<std::optional<Border>*, 6> sides() {
    return {&top, &left, &bottom, &right, &between, &inside_v};
  }
};

struct TextFrame {
  std::optional<float> w;
  std::optional<float> h;
  bool h_exact = false;
  float x = 0;
  float y = 0;
  std::optional<std::string> x_align;
  std::optional<std::string> y_align;
  std::string h_anchor;
  std::string v_anchor;
  std::string wrap;
  float h_space = 0;
  float v_space = 0;
  friend bool operator==(const TextFrame&, const TextFrame&) = default;
};

struct NumChange {
  std::uint32_t rev = 0;
  std::string original;
  friend bool operator==(const NumChange&, const NumChange&) = default;
};

struct ParaProps {
  std::optional<std::string> style;
  std::optional<Align> align;
  std::optional<float> indent_left;
  std::optional<float> indent_right;
  std::optional<float> indent_first;
  std::optional<float> indent_left_chars;
  std::optional<float> indent_right_chars;
  std::optional<float> indent_first_chars;
  std::optional<float> space_before;
  std::optional<float> space_after;
  std::optional<bool> space_before_auto;
  std::optional<bool> space_after_auto;
  std::optional<LineSpacing> line_spacing;
  std::optional<bool> contextual_spacing;
  std::optional<bool> mirror_indents;
  std::optional<bool> keep_next;
  std::optional<bool> keep_lines;
  std::optional<bool> page_break_before;
  std::optional<bool> widow_control;
  std::optional<std::uint8_t> outline_level;
  std::optional<NumRef> numbering;
  std::optional<std::vector<TabStop>> tabs;
  std::optional<Rgb> shading;
  std::optional<Borders> borders;
  std::optional<bool> suppress_hyphens;
  std::optional<bool> suppress_line_numbers;
  std::optional<bool> bidi;
  std::optional<std::uint8_t> drop_cap;
  std::optional<bool> drop_cap_margin;
  std::optional<float> drop_cap_distance;
  std::optional<std::string> drop_cap_font;
  Boxed<TextFrame> frame;  // empty: unset
  std::optional<bool> kinsoku;
  std::optional<bool> word_wrap;
  std::optional<bool> overflow_punct;
  std::optional<bool> top_line_punct;
  std::optional<bool> auto_space_de;
  std::optional<bool> auto_space_dn;
  Boxed<NumChange> num_change;              // empty: unset
  Boxed<PropChange<ParaProps>> fmt_change;  // empty: unset
  std::optional<bool> snap_to_grid;

  friend bool operator==(const ParaProps&, const ParaProps&) = default;

  bool is_default() const;
  void apply(const ParaProps& overlay);
  static ParaProps merged(ParaProps base, const ParaProps& overlay) {
    base.apply(overlay);
    return base;
  }
  ParaProps without_changes() const;
  void zero_char_indents(bool left, bool right, bool first);
};

// A hash agreeing with ==, for interning records (word/doc/cow.h).
std::size_t cow_hash(const ParaProps& p);

}  // namespace tavix::word
