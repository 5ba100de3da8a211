// The text of text boxes laid out inside their shapes during pagination:
// insets, vertical text, clipping, vertical alignment, and one text flowed
// through the boxes of a linked chain.
#pragma once

#include "word/layout/detail/pagination.h"
#include "word/layout/text_boxes.h"

#include <unordered_map>

namespace tavix::word::layout::detail {

// The text boxes being laid out, innermost last: at most 4 nested, and at
// most 64 entries under one outermost box.
struct TextBoxLayoutGuard {
  std::vector<std::uint32_t> stack;
  std::uint32_t entries = 0;
  bool push(std::uint32_t part);
  void pop();
};

// What one pagination keeps about text boxes.
struct TextBoxState {
  TextBoxChainIndex chains;
  // chain index -> per box of the chain, its items relative to its frame
  std::unordered_map<std::uint64_t, std::vector<std::vector<LayoutBlock>>> chain_layouts;
  TextBoxLayoutGuard guard;
};

// The blocks of a text-box part laid out at a line length, relative to the
// top left of the flow frame; stacked text (vert 3) one character a line.
std::vector<LayoutBlock> layout_text_box_blocks(Context& ctx, std::uint32_t part, const BlockList& blocks,
                                                std::uint8_t vert, std::uint64_t depth, float line_length);
// The items of a text box's text placed in its shape's rectangle on the
// page; empty when the guard refuses the box.
std::vector<LayoutBlock> layout_text_box_content(Context& ctx, TextBoxState& state, std::uint32_t part, Rect box,
                                                 std::uint64_t depth);
// The height an auto-fitting, unlinked, horizontal or stacked text box
// needs at a width; fits is false when the box does not grow with its text.
std::pair<bool, float> fit_text_box_height(Context& ctx, TextBoxState& state, std::uint32_t part, float width);
// The first box of the chain that holds the box, or the box itself.
std::uint32_t text_box_chain_head(const Document& doc, TextBoxState& state, std::uint32_t part);

}  // namespace tavix::word::layout::detail
