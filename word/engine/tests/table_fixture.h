// Shared by the table command tests: a body with a table of named cells,
// carets in cells, and the texts of a table's cells.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/tests/command_error.h"
#include "word/engine/tests/test_json.h"

namespace tavix::word::tabletest {

using test::J;
using test::error_of;

// "before", a rows x columns table whose cells read "r0c0" ..., "after".
inline void load_table(Session& s, std::uint32_t rows = 3, std::uint32_t columns = 3, float width = 300) {
  // The two paragraphs become blocks 0 and 2 once the table goes in at 1, the block that the
  // helpers below use by default.
  Document doc = Document::from_plain_text("before\nafter");
  Table t = Table::new_grid(rows, columns, width);
  for (std::uint32_t r = 0; r < rows; ++r) {
    for (std::uint32_t c = 0; c < columns; ++c) {
      t.rows[r].cells[c].blocks = BlockList{Block::shared(
          Paragraph::from_text("r" + std::to_string(r) + "c" + std::to_string(c), CharProps{}))};
    }
  }
  // A fatal assertion needs a function that returns void, and it leaves only this helper, not the
  // calling test.
  ASSERT_TRUE(doc.insert_block(StoryRef::body(), {1}, Block(std::move(t))));
  s.load_document(std::move(doc));
}

// The last path step is 0, the cell's first block, so that block must be a paragraph.
inline Pos in_cell(std::uint32_t row, std::uint32_t cell, std::uint64_t off = 0, std::uint32_t table = 1) {
  return Pos{StoryRef::body(), IndexPath{table, row, cell, 0}, off};
}

inline void caret(Session& s, std::uint32_t row, std::uint32_t cell) {
  s.state().selection = Selection::collapsed_at(in_cell(row, cell));
}

inline const Table& table(const Session& s, const IndexPath& path = {1}) {
  const Table* t = s.document().table_at_path(StoryRef::body(), path);
  EXPECT_NE(t, nullptr);
  // Static, because the function returns a reference that must outlive the call.
  static const Table empty;
  return t ? *t : empty;
}

// Dereferences the result unchecked, so the path must lead to a table. Edits made through it
// bypass the commands.
inline Table& table_mut(Session& s, const IndexPath& path = {1}) {
  return **s.state().document.table_at_or_err(StoryRef::body(), path);
}

inline std::string cell_texts_of(const Cell& c) {
  std::string out;
  for (const SharedBlock& b : c.blocks) {
    // Tests the text so far, not the block index, so a leading empty paragraph leaves no mark: ""
    // and "x" give "x".
    if (!out.empty()) out += "|";
    out += b->para() ? b->para()->text : std::string("<table>");
  }
  return out;
}

// Each row's cells' texts, "a,b,c".
inline std::vector<std::string> rows_of(const Table& t) {
  std::vector<std::string> out;
  for (std::size_t r = 0; r < t.rows.size(); ++r) {
    std::string row;
    for (std::size_t k = 0; k < t.rows[r].cells.size(); ++k) {
      if (k) row += ",";
      row += cell_texts_of(t.rows[r].cells[k]);
    }
    out.push_back(row);
  }
  return out;
}

inline void set_cell_text(Session& s, std::uint32_t row, std::uint32_t cell, std::string_view text) {
  // Replaces the cell's whole content, so any language or alignment set on its old paragraphs is
  // lost. Set those afterwards.
  table_mut(s).rows[row].cells[cell].blocks = BlockList{Block::shared(Paragraph::from_text(text, CharProps{}))};
}

}  // namespace tavix::word::tabletest
