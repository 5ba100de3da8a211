// Content-control markers of block lists, and the text-box copy of a paste:
// the private steps that the editing primitives share.
#pragma once

#include <cstdint>
#include <vector>

#include "word/doc/document.h"

namespace tavix::word {

// One content-control marker of a block list (not descending into cells).
struct ControlMarker {
  enum class Kind : std::uint8_t { TableStart, InlineStart, End };
  Kind kind = Kind::End;
  bool inline_end = false;             // ends: a ControlEnd object (true) or a close counted at a table
  std::uint64_t offset = 0;            // inline markers: byte offset in the paragraph
  const ContentControl* control = nullptr;  // starts
  std::uint32_t block = 0;
  std::uint32_t table_index = 0;       // table starts: index among the table's own starts
};

struct ControlPairing {
  struct Pair {
    std::size_t start = 0;
    std::size_t end = 0;
    std::uint32_t depth = 0;
  };
  std::vector<Pair> pairs;           // in the order of their end markers
  std::vector<std::size_t> unmatched;  // ascending
};

std::vector<ControlMarker> collect_control_markers(const BlockList& blocks);
ControlPairing pair_control_markers(const std::vector<ControlMarker>& markers);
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
