// Small builders for the document tests: paragraphs, tables and documents
// written as nested initialisers, and the invariant check after each case.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "word/doc/document.h"

namespace tavix::word::testing {

inline Paragraph P(std::string_view text) { return Paragraph::from_text(text, CharProps{}); }

inline SharedBlock SP(std::string_view text) { return Block::shared(P(text)); }

// A table whose cell (r, c) holds one paragraph per text of texts[r][c].
inline Table T(const std::vector<std::vector<std::vector<std::string>>>& texts) {
  Table t;
  for (const auto& row_texts : texts) {
    Row row;
    for (const auto& cell_texts : row_texts) {
      Cell cell;
      for (const std::string& s : cell_texts) cell.blocks.push_back(SP(s));
      row.cells.push_back(std::move(cell));
    }
    t.rows.push_back(std::move(row));
  }
  return t;
}

inline SharedBlock ST(const std::vector<std::vector<std::vector<std::string>>>& texts) { return Block::shared(T(texts)); }

inline Document doc_of(BlockList body) {
  Document d;
  d.body = std::move(body);
  return d;
}

inline std::string text_at(const Document& d, StoryRef s, const IndexPath& path) {
  const Paragraph* p = d.paragraph_at_path(s, path);
  return p ? p->text : std::string("<none>");
}

inline std::string body_text(const Document& d) { return d.story_text(StoryRef::body()); }

inline Pos at(IndexPath path, std::uint64_t off) { return {StoryRef::body(), std::move(path), off}; }


#define EXPECT_DOC_OK(doc)                                                     \
  do {                                                                         \
    const auto broken_ = ::tavix::word::check_document(doc);                    \
    EXPECT_FALSE(broken_.has_value()) << broken_.value_or("");                 \
  } while (0)

}  // namespace tavix::word::testing
