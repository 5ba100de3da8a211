// Aids of text-box and glyph painting that pagination and the painters
// call: the index of linked text-box chains, and glyph outline paths moved
// to their place on the page.
#pragma once

#include "word/doc/document.h"
#include "word/layout/pages.h"

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tavix::word::layout {

// The document's chains of linked text boxes, built once on first use and
// never refreshed: it describes the document as it was at that first call
// for as long as the pagination that owns it lives.
struct TextBoxChainIndex {
  std::vector<std::vector<std::uint32_t>> chains;  // part ids in link order
  // part id -> (chain index, position); an id in two chains names the later.
  std::unordered_map<std::uint32_t, std::pair<std::uint64_t, std::uint64_t>> positions;
  bool built = false;

  void ensure_built(const Document& doc);
};

// The box the text of a text-box shape is laid out in: the placed box
// moved so that its centre follows the anchor's turn about (cx, cy), the
// box itself kept upright; with the text-box story's part id. None unless
// the object is a shape whose story is a text box of the document.
std::optional<std::pair<std::uint32_t, Rect>> text_box_frame(const Document& doc, const Float& anchor, float cx,
                                                             float cy, Rect box, const InlineObject& object);

// The lowest finite bottom edge of the items, 0 when there is none.
float items_content_bottom(const std::vector<LayoutBlock>& items);

}  // namespace tavix::word::layout
