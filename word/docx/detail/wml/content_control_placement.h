// Where content controls stand, between the model's markers and the XML's
// nesting of "w:sdt": on reading, rows and cells found through any wrapping
// "w:sdt" and "w:customXml" with the controls around them; on writing, the
// plan of which controls of a story go around whole blocks and which stay
// inside their paragraph.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "word/doc/block.h"
#include "word/doc/content_control.h"
#include "word/docx/xml_tree.h"

namespace tavix {

struct WrappedElement {
  const XmlElement* element = nullptr;  // the "w:tr" or "w:tc"
  word::ControlWrap controls;
};

// Elements named `name` among the children of `parent`, looking through
// eight levels of wrappers at most. `pending` carries the controls opened
// by wrappers until the next found element takes them.
void collect_through_wrappers(const XmlElement& parent, std::string_view name, std::vector<WrappedElement>& out,
                              std::vector<word::ContentControl>& pending, std::uint32_t depth);

struct ControlPlan {
  std::vector<std::vector<word::ContentControl>> starts;  // per block, outermost first
  std::vector<std::uint32_t> ends;                         // per block
  std::set<std::pair<std::size_t, std::uint64_t>> inline_markers;  // (block, byte offset)
};

ControlPlan plan_story_controls(const word::BlockList& blocks);

// True when everything after the marker at `offset` is control-end markers.
bool only_control_ends_follow(const word::Paragraph& paragraph, std::size_t offset);

}  // namespace tavix
