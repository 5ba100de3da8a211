// Content-control markers of block lists, and the text-box copy of a paste:
// the private steps that the editing primitives share.
#pragma once

#include <cstdint>
#include <vector>

#include "word/doc/control_markers.h"
#include "word/doc/document.h"

namespace tavix::word {

void collect_control_ranges(StoryRef story, IndexPath& prefix, const BlockList& blocks, std::uint32_t depth,
                            std::vector<ControlRange>& out);

struct DanglingControls {
  std::vector<std::pair<IndexPath, std::uint64_t>> inline_markers;
  std::vector<Document::TableControlEntry> table_markers;
  bool empty() const { return inline_markers.empty() && table_markers.empty(); }
};
DanglingControls collect_dangling_control_markers(const BlockList& blocks, IndexPath& prefix, std::uint32_t depth);

// Removes every control marker without its partner from fragment blocks.
void repair_fragment_controls(std::vector<Block>& blocks);

// Calls fn(const ContentControl&) for every control of a block list.
void for_each_content_control(const BlockList& blocks, const std::function<void(const ContentControl&)>& fn);

namespace detail {

// The content-control markers of a deletion range that must survive it:
// (path, offset) pairs sorted and without duplicates.
std::vector<std::pair<IndexPath, std::uint64_t>> kept_control_markers(const Document& doc, StoryRef story,
                                                                      const Pos& start, const Pos& end,
                                                                      const std::vector<IndexPath>& range);

// Gives every text-box reference of the paragraph a fresh copy of its story
// in `doc` (from the fragment's parts, else the document's own text box).
void copy_text_box_stories(Paragraph& p, Document& doc, const PartMap& fragment_parts, std::uint32_t depth,
                           std::uint32_t& budget);

}  // namespace detail
}  // namespace tavix::word
