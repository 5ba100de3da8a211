// The outline view's aids: one level per body block (1 to 9 headings, 10
// body text and tables), the hidden flags of collapsed headings and shown
// levels, the display copy of a paragraph and its marker items; and the
// hidden flags of a paragraph's inline objects. All are pure functions.
#pragma once

#include "word/doc/document.h"
#include "word/layout/layout.h"
#include "word/layout/pages.h"

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

namespace tavix::word::layout {

inline constexpr std::uint8_t BODY_TEXT_LEVEL = 10;

std::uint8_t paragraph_outline_level(const Document& doc, const Paragraph& paragraph);
std::vector<std::uint8_t> outline_block_levels(const Document& doc);

struct OutlineViewState {
  std::set<std::uint64_t> collapsed;  // block indexes of collapsed headings
  std::uint8_t show_level = 10;       // 1 to 9; anything else shows every level
};
// One byte per level, 1 = hidden.
std::vector<std::uint8_t> outline_hidden_blocks(const std::vector<std::uint8_t>& levels, const OutlineViewState& state);
// (end of the section that starts at `start`, exclusive; `start`).
std::pair<std::uint64_t, std::uint64_t> outline_section_end(const std::vector<std::uint8_t>& levels,
                                                            std::uint64_t start);
bool outline_has_children(const std::vector<std::uint8_t>& levels, std::uint64_t i);

// One flag per object index in [start, end): the caller's flag when set,
// else the hidden byte of a floating object's placement.
std::vector<std::uint8_t> hidden_inline_objects(std::vector<std::uint8_t> caller_flags, const Paragraph& paragraph,
                                                std::uint64_t start, std::uint64_t end);

// Only the language, link, hidden, proofing, direction, complex-script and
// revision fields of `props`.
CharProps essential_char_props(const CharProps& props);
// The paragraph as the outline view shows it: no indents, left aligned, no
// page break before, no drop cap; with `plain`, no formatting but its
// numbering and the essential character fields.
Paragraph prepare_outline_paragraph(const Document& doc, const Paragraph& paragraph, bool plain);
// The marker before a paragraph whose first line starts at (x, y), in page
// coordinates: a small square for body text, a square with a minus (and a
// plus bar when it has children) for a heading, and an underline below the
// first line of a collapsed heading.
std::vector<LayoutBlock> outline_marker_items(const ParaLayout& layout, std::uint8_t level, bool has_children,
                                              bool collapsed, float x, float y);

}  // namespace tavix::word::layout
