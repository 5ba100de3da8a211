// The content-control markers of a block list and how they pair up: what
// the editing primitives and the Word reader's placement of controls read.
#pragma once

#include <cstddef>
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

}  // namespace tavix::word
