/*
 * Answers two separate questions about text boxes: which linked chain a story belongs to, through
 * an index filled at most once, and where the upright text frame of a shape sits after its anchor
 * has turned. The two share no state, and only the index keeps anything between calls.
 */
#include "word/layout/text_boxes.h"

namespace tavix::word::layout {

void TextBoxChainIndex::ensure_built(const Document& doc) {
  if (built) return;
  // Set first: the walk below happens at most once even when it finds nothing.
  built = true;
  bool any_link = false;
  for (const auto& [id, part] : doc.parts) {
    if (part.body.next) {
      any_link = true;
      break;
    }
  }
  if (!any_link) return;
  chains = doc.text_box_chains();
  positions.clear();
  for (std::size_t k = 0; k < chains.size(); ++k)
    for (std::size_t j = 0; j < chains[k].size(); ++j) positions[chains[k][j]] = {k, j};
}

std::optional<std::pair<std::uint32_t, Rect>> text_box_frame(const Document& doc, const Float& anchor, float cx,
                                                             float cy, Rect box, const InlineObject& object) {
  const auto* shape = object.as<InlineObject::Shape>();
  if (!shape || !shape->story) return std::nullopt;
  const auto part = doc.parts.find(*shape->story);
  if (part == doc.parts.end() || part->second.kind != PartKind::textBox) return std::nullopt;
  // A negative or NaN side becomes 0 in the result, while the centre below is still taken from the
  // box as given.
  const float w = box.width > 0 ? box.width : 0, h = box.height > 0 ? box.height : 0;
  const auto c = anchor.rotation().apply_to_point(cx, cy, box.x + box.width / 2, box.y + box.height / 2);
  return std::pair{*shape->story, make_rect(c.x - w / 2, c.y - h / 2, w, h)};
}

}  // namespace tavix::word::layout
