// Small shared operations of the converters: typewriter fonts, colours as
// style sheets write them, equations turned into text for writers without
// equation markup, and copies and gatherings of flow content. All pure:
// they read their input and return new values.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "word/formats/flow_model.h"

namespace tavix::formats {

// True when the ASCII-lower-cased name holds "courier", "mono", "consolas",
// "menlo" or "code", or is exactly "monaco".
bool is_monospace_font(std::string_view name);

// "#rgb", "#rrggbb", "rgb(r, g, b)", "rgba(r, g, b, a)" (numbers or
// percentages) and twenty colour names; none for anything else.
std::optional<Rgb> parse_css_color(std::string_view text);
// The channel bytes of the first three comma-separated pieces of a CSS rgb()
// argument list; a piece that is not a number contributes nothing.
std::vector<std::uint8_t> css_rgb_components(std::string_view text);

// The inlines with every equation turned into text of the empty format
// (merged with its neighbours); the very same list when there is none.
const FlowInlines& normalize_inlines(const FlowInlines& inlines, FlowInlines& storage);

// "PAGE" or "NUMPAGES" for a field instruction naming that field (any case,
// switches after it); empty for any other field. These are the fields the
// converters carry as fields (FlowFormat::field).
std::string_view page_field_keyword(std::string_view instruction);

// The readers' open-element stacks: the top entry taken off the stack when
// the stack holds more than `keep` entries (the bottom ones belong to the
// document itself), otherwise a new empty entry.
template <class T>
T take_top(std::vector<T>& stack, std::size_t keep = 0) {
  if (stack.size() <= keep) return T{};
  T top = std::move(stack.back());
  stack.pop_back();
  return top;
}

// Deep copies (picture bytes shared).
inline FlowInlines clone_flow_inlines(const FlowInlines& inlines) { return inlines; }
inline FlowBlocks clone_flow_blocks(const FlowBlocks& blocks) { return blocks; }
inline std::vector<FlowRow> clone_flow_rows(const std::vector<FlowRow>& rows) { return rows; }

// Every block of the lists that is not a table, in order; the lists are taken.
FlowBlocks flatten_without_tables(std::vector<FlowBlocks> lists);
// Copies of the blocks of every cell, row by row, nested tables whole.
FlowBlocks table_cell_blocks(const std::vector<FlowRow>& rows);

// The plain text of each paragraph of the list; tables give nothing.
std::vector<std::string> paragraph_block_texts(const FlowBlocks& blocks);
// The plain text of every cell, row by row, an entry even when empty;
// `nesting`: the tables the rows' table stands in.
std::vector<std::string> table_cell_texts(const std::vector<FlowRow>& rows, std::size_t nesting = 0);
// The same with each cell's text made by `cell_text` (a writer that keeps
// what plain text cannot hold, such as pictures).
std::vector<std::string> table_cell_texts(const std::vector<FlowRow>& rows,
                                          const std::function<std::string(const FlowCell&)>& cell_text);
// The values above zero of all the lists, in order.
std::vector<std::int32_t> positive_values(const std::vector<std::vector<std::int32_t>>& lists);

// What the ODT writer lists over the paragraphs it writes as one: an inline
// of one of them, or the separator that ends a paragraph's inlines before
// the next one's (`inline_` null, `separator_of` the paragraph it ends).
struct WriterEntry {
  const FlowInline* inline_ = nullptr;
  const FlowParagraph* separator_of = nullptr;
};
// Copies of the inlines the entries refer to, in order (picture bytes
// shared); separators give nothing.
FlowInlines copy_referenced_inlines(std::span<const WriterEntry> entries);

}  // namespace tavix::formats
