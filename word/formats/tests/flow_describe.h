// A flow block as one line for the readers' tests: "h2:" for headings, "q:"
// quotes, "code:", "hr", "ul0:"/"ol1@3:" list items (level, start when not
// 1), "^" before a page break, "[table r x c]"; then the paragraph's plain
// text.
#pragma once

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "word/formats/flow_convert.h"
#include "word/formats/flow_model.h"

namespace tavix::formats::test {

inline std::string describe(const FlowBlock& b) {
  if (const FlowTable* t = b.table()) {
    return "[table " + std::to_string(t->rows.size()) + "x" + std::to_string(t->rows.empty() ? 0 : t->rows[0].size()) +
           "]";
  }
  const FlowParagraph& p = *b.paragraph();
  std::string prefix;
  switch (p.kind) {
    case FlowParagraphKind::Heading: prefix = "h" + std::to_string(p.heading_level) + ":"; break;
    case FlowParagraphKind::Quote: prefix = "q:"; break;
    case FlowParagraphKind::Code: prefix = "code:"; break;
    case FlowParagraphKind::Rule: prefix = "hr"; break;
    default: break;
  }
  if (p.list) {
    prefix += (p.list->ordered ? "ol" : "ul") + std::to_string(p.list->level);
    if (p.list->start != 1) prefix += "@" + std::to_string(p.list->start);
    prefix += ":";
  }
  if (p.page_break_before) prefix = "^" + prefix;
  return prefix + FlowParagraph::plain_text(p.inlines);
}

inline std::vector<std::string> describe_blocks(const FlowDocument& doc) {
  std::vector<std::string> out;
  for (const FlowBlock& b : doc.blocks) out.push_back(describe(b));
  return out;
}

// A reader's input and the lines of the blocks it reads.
struct BlocksCase {
  std::string input;
  std::vector<std::string> expected;
};

template <class Read>
void expect_blocks(std::span<const BlocksCase> cases, Read read) {
  for (const BlocksCase& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(describe_blocks(read(c.input)), c.expected);
  }
}

}  // namespace tavix::formats::test

namespace tavix::formats {

// The list labels of the body's paragraphs in order, "" for a paragraph in
// no list, and the number form of each numbered level the document built
// from the flow gives the first list.
struct ListLabels {
  std::vector<std::string> labels;
  std::vector<word::NumFormat> document_formats;
};

// The list labels the document's body paragraphs show, counted as the pages
// count them; "" for a paragraph in no list.
inline std::vector<std::string> document_labels(const word::Document& document) {
  std::vector<std::string> out;
  word::ListCounters counters;
  for (const word::SharedBlock& block : document.body) {
    const word::Paragraph* p = block->para();
    if (!p) continue;
    std::string label;
    if (const auto n = document.styles->resolved_para_props_wrapper(*p->props).numbering) {
      if (auto text = document.numbering->label_text(counters, n->num, n->level)) label = text->first;
    }
    out.push_back(std::move(label));
  }
  return out;
}

inline ListLabels list_labels(const FlowDocument& flow) {
  ListLabels out;
  FlowListCounters counters;
  for (const FlowBlock& b : flow.blocks) {
    const FlowParagraph* p = b.paragraph();
    if (!p) continue;
    out.labels.push_back(p->list ? list_marker_text(counters, *p->list) : std::string());
  }
  const word::Document doc = document_from_flow_default(flow);
  if (!doc.numbering->abstracts.empty()) {
    for (const word::Level& level : doc.numbering->abstracts.front().levels) {
      if (level.format != word::NumFormat::Bullet) out.document_formats.push_back(level.format);
      if (out.document_formats.size() == 3) break;
    }
  }
  return out;
}

}  // namespace tavix::formats
