/*
 * Combines, compares and hashes paragraph formatting records in which an unset field means
 * "inherit". Resolving a style chain goes through `apply`, field by field, and leaves tracked
 * changes where they are. `cow_hash` looks at a subset of the fields, so unequal records can share
 * a hash and equality has to decide between them.
 */
#include "word/doc/para_props.h"

#include "word/doc/detail/props_hash.h"

#include <functional>
#include <string>
#include <type_traits>

namespace tavix::word {

namespace {
using detail::overlay;
}  // namespace

bool Borders::any_visible() const {
  // `sides()` gives pointers to optionals, so the first dereference asks whether the side is set
  // and the second reaches its border.
  for (const auto* s : sides())
    if (*s && (*s)->visible()) return true;
  return false;
}

// Compares tracked changes too, and a field set to its usual value still counts: `align` = Left is
// not default, since unset means inherit.
bool ParaProps::is_default() const { return *this == ParaProps{}; }

// A new field needs its line here, or merging styles silently loses it. Point and character
// indents are overlaid separately, so an `indent_left` from `o` leaves an older
// `indent_left_chars` standing.
void ParaProps::apply(const ParaProps& o) {
  overlay(style, o.style);
  overlay(align, o.align);
  overlay(indent_left, o.indent_left);
  overlay(indent_right, o.indent_right);
  overlay(indent_first, o.indent_first);
  overlay(indent_left_chars, o.indent_left_chars);
  overlay(indent_right_chars, o.indent_right_chars);
  overlay(indent_first_chars, o.indent_first_chars);
  overlay(space_before, o.space_before);
  overlay(space_after, o.space_after);
  overlay(space_before_auto, o.space_before_auto);
  overlay(space_after_auto, o.space_after_auto);
  overlay(line_spacing, o.line_spacing);
  overlay(contextual_spacing, o.contextual_spacing);
  overlay(mirror_indents, o.mirror_indents);
  overlay(keep_next, o.keep_next);
  overlay(keep_lines, o.keep_lines);
  overlay(page_break_before, o.page_break_before);
  overlay(widow_control, o.widow_control);
  overlay(outline_level, o.outline_level);
  overlay(numbering, o.numbering);
  overlay(tabs, o.tabs);
  overlay(shading, o.shading);
  overlay(borders, o.borders);
  overlay(suppress_hyphens, o.suppress_hyphens);
  overlay(suppress_line_numbers, o.suppress_line_numbers);
  overlay(bidi, o.bidi);
  overlay(drop_cap, o.drop_cap);
  overlay(drop_cap_margin, o.drop_cap_margin);
  overlay(drop_cap_distance, o.drop_cap_distance);
  overlay(drop_cap_font, o.drop_cap_font);
  // An empty box means unset, so it must not overwrite the frame already here.
  if (o.frame) frame = o.frame;
  overlay(kinsoku, o.kinsoku);
  overlay(word_wrap, o.word_wrap);
  overlay(overflow_punct, o.overflow_punct);
  overlay(top_line_punct, o.top_line_punct);
  overlay(auto_space_de, o.auto_space_de);
  overlay(auto_space_dn, o.auto_space_dn);
  // num_change and fmt_change stay: an overlay never carries revisions.
  overlay(snap_to_grid, o.snap_to_grid);
}

ParaProps ParaProps::without_changes() const {
  ParaProps p = *this;
  p.num_change.reset();
  p.fmt_change.reset();
  return p;
}

// Stores an explicit 0 instead of unsetting the field, because an unset one would let a style's
// character indent through again.
void ParaProps::zero_char_indents(bool left, bool right, bool first) {
  if (left) indent_left_chars = 0.0f;
  if (right) indent_right_chars = 0.0f;
  if (first) indent_first_chars = 0.0f;
}

// Hashes the fields that tell most paragraph formattings apart; equal
// records hash equal.
std::size_t cow_hash(const ParaProps& p) {
  std::size_t h = 0;
  detail::hash_mix_optional(h, p.style);
  detail::hash_mix_optional(h, p.align);
  detail::hash_mix_optional(h, p.indent_left);
  detail::hash_mix_optional(h, p.indent_first);
  detail::hash_mix_optional(h, p.space_before);
  detail::hash_mix_optional(h, p.space_after);
  detail::hash_mix_optional(h, p.outline_level);
  detail::hash_mix_optional(h, p.keep_next);
  // The level fills the low 8 bits below the list number, and adding 2 keeps a present value apart
  // from the 0 of an absent one: num 3, level 1 gives 769 + 2 = 771.
  detail::hash_mix(h, p.numbering ? (std::size_t{p.numbering->num} << 8 | p.numbering->level) + 2 : 0u);
  return h;
}

}  // namespace tavix::word
