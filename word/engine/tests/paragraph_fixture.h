// Shared by the paragraph and list tests: a session over plain paragraphs,
// selections by block and offset, and a paragraph's direct properties.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/tests/command_error.h"
#include "word/engine/tests/test_json.h"

namespace tavix::word::paratest {

using test::J;
using test::error_of;

inline Pos at(std::uint32_t block, std::uint64_t off = 0) { return Pos{StoryRef::body(), IndexPath{block}, off}; }

// One paragraph per line of `text`, caret at the start.
inline void load(Session& s, std::string_view text) { s.load_document(Document::from_plain_text(text)); }

inline void select(Session& s, Pos anchor, Pos focus) { s.state().selection = Selection{std::move(anchor), std::move(focus)}; }

inline const ParaProps& props_of(const Session& s, const IndexPath& path) {
  return *s.document().paragraph_at_path(StoryRef::body(), path)->props;
}
inline const ParaProps& props_of(const Session& s, std::uint32_t block) { return props_of(s, IndexPath{block}); }

inline ParaProps& mut_props(Session& s, std::uint32_t block) {
  return (*s.state().document.paragraph_at_or_err(StoryRef::body(), {block}))->props.mut();
}

// The body's top-level paragraph texts.
inline std::vector<std::string> texts(const Session& s) {
  std::vector<std::string> out;
  for (const SharedBlock& b : s.document().body) out.push_back(b->para() ? b->para()->text : std::string("<table>"));
  return out;
}

// A 2 x 2 table whose cells read "r0c0" ... "r1c1", inserted at `block`.
inline void insert_table(Session& s, std::uint32_t block, std::uint32_t rows = 2, std::uint32_t columns = 2) {
  Table t = Table::new_grid(rows, columns, 200);
  for (std::uint32_t r = 0; r < rows; ++r) {
    for (std::uint32_t c = 0; c < columns; ++c) {
      t.rows[r].cells[c].blocks = BlockList{Block::shared(
          Paragraph::from_text("r" + std::to_string(r) + "c" + std::to_string(c), CharProps{}))};
    }
  }
  ASSERT_TRUE(s.state().document.insert_block(StoryRef::body(), {block}, Block(std::move(t))));
}

}  // namespace tavix::word::paratest
