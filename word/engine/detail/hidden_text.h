// Read-only walks that the document inspector and document comparison
// share: the stretches of hidden text, the plain text of a block, a copy of
// a block with one character-format change over all of its text, and the
// JSON row of one hidden stretch.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "word/doc/document.h"
#include "word/json/doc_json_value.h"

namespace tavix::word {

struct HiddenTextItem {
  StoryRef story;
  IndexPath path;
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  bool whole = false;  // the mark is hidden too: the item stands for the paragraph
  friend bool operator==(const HiddenTextItem&, const HiddenTextItem&) = default;
};

// Tables nested this deep give no text and are copied unmarked.
inline constexpr std::uint32_t kBlockDepthLimit = 16;

// Body first, then the parts by ascending id; paragraphs in reading order.
std::vector<HiddenTextItem> hidden_text_ranges(const Document& doc);
// A paragraph's visible text; a table's cell texts joined by tabs.
std::string block_text(const Block& block, std::uint32_t depth);
Block mark_block(const Block& block, const std::function<void(CharProps&)>& change, std::uint32_t depth);
// {"story", "text"} and, for a part, "part".
JsonValue hidden_text_row(const HiddenTextItem& item, const Document& doc);
// "body", the part's kind name, or "unknown".
std::string story_kind_name(const Document& doc, StoryRef story);

}  // namespace tavix::word
