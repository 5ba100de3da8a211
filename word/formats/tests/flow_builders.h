// Small builders of flow paragraphs for the converters' tests: a plain
// paragraph of one run, a list item, a paragraph of a kind.
#pragma once

#include <cstdint>
#include <string_view>

#include "word/formats/flow_model.h"

namespace tavix::formats::test {

inline FlowParagraph para(std::string_view text, FlowFormat f = {}) {
  FlowParagraph p;
  FlowParagraph::push_text(p.inlines, text, f);
  return p;
}

inline FlowParagraph item(std::string_view text, bool ordered, std::uint8_t level = 0, std::uint32_t start = 1) {
  FlowParagraph p = para(text);
  p.list = FlowList{start, level, ordered};
  return p;
}

inline FlowParagraph kind(std::string_view text, FlowParagraphKind k, std::uint8_t level = 0) {
  FlowParagraph p = para(text);
  p.kind = k;
  p.heading_level = level;
  return p;
}

}  // namespace tavix::formats::test
