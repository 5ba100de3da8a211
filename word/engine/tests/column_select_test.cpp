// The column selection: making a block, column mode, and the run step's
// handling of copy, cut, deletion, typing and per-row formatting.
#include "word/engine/tests/sections_fixture.h"

#include "word/engine/detail/column_select.h"
#include "word/engine/detail/session_state.h"

namespace tavix::word {
namespace {

using namespace sections_test;

// Hands back the raw result, not just its value, so a test can look at the error or at a null
// answer itself.
CommandResult run_column(Session& s, std::string_view id, std::string_view args = "{}") { return s.execute(id, J(args)); }

// Three short lines, one per paragraph, of equal characters.
Session three_lines() { return Session(Document::from_plain_text("abcdefghij\nklmnopqrst\nuvwxyzABCD")); }

// Selects between two text positions, the form that makes a block without turning column mode on.
// Tests that need the mode switch it on in the state afterwards.
JsonValue block_between(Session& s, const Pos& a, const Pos& f) {
  auto r = s.execute("select.column", JsonValue{{"anchor", pos_to_json(a)}, {"focus", pos_to_json(f)}});
  EXPECT_TRUE(r) << r.error().display();
  return r ? *r : JsonValue();
}

TEST(ColumnSelect, ToggleModeAndNotice) {
  Session s = three_lines();
  s.state().selection = {at(0, 2), at(0, 5)};
  auto r = run_column(s, "select.column");
  ASSERT_TRUE(r);
  EXPECT_TRUE(s.column_mode());
  EXPECT_EQ((*r)["columnMode"], true);
  // The block starts at the focus, not over the old selection, so it is one row of no width and
  // the 2 to 5 range collapses to 5.
  EXPECT_EQ((*r)["rows"], J(R"([""])"));
  EXPECT_EQ(s.selection(), Selection::collapsed_at(at(0, 5)));
  EXPECT_EQ(s.notice(), "Column selection: the arrow keys extend the block, Esc ends it");
  r = run_column(s, "select.column");
  ASSERT_TRUE(r);
  EXPECT_FALSE(s.column_mode());
  EXPECT_EQ(s.notice(), "");
  EXPECT_TRUE(s.rect_selection());  // the block stays
  // An explicit `on` sets the mode where a call without it would toggle; the second round would
  // otherwise switch it off again.
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(run_column(s, "select.column", R"({"on": true})"));
  EXPECT_TRUE(s.column_mode());
  // An anchor alone is the no-corner form.
  ASSERT_TRUE(s.execute("select.column", JsonValue{{"anchor", pos_to_json(at(0, 0))}}));
  EXPECT_FALSE(s.column_mode());
  EXPECT_TRUE(s.undo().empty());
}

TEST(ColumnSelect, BlocksFromPositionsAndPoints) {
  Session s = three_lines();
  // The positions are turned into a rectangle, and each line gives the characters between its left
  // and right edge: offsets 2 to 5 here.
  const JsonValue r = block_between(s, at(0, 2), at(2, 5));
  EXPECT_EQ(r["rows"], J(R"(["cde", "mno", "wxy"])"));
  EXPECT_FALSE(s.column_mode());
  EXPECT_EQ(s.selection(), (Selection{at(0, 2), at(2, 5)}));
  // Same x on both ends: one empty row per line.
  Session same(Document::from_plain_text("abcdef\nabcdef\nabcdef"));
  // Three identical lines make sure that offset 3 has the same x on the first and the last, which
  // different letters would not guarantee.
  EXPECT_EQ(block_between(same, at(0, 3), at(2, 3))["rows"], J(R"(["", "", ""])"));

  // Page points: the block between two corners.
  const auto laid = s.layout();
  // The corners are taken from the layout, so the test does not depend on fonts or margins. Adding
  // 2 to y moves the points from the top edge of the line into it.
  const auto a = laid->caret_box(at(0, 2), 0), f = laid->caret_box(at(1, 5), 0);
  ASSERT_TRUE(a && f);
  auto p = s.execute("select.column", JsonValue{{"from", {{"page", 0}, {"x", a->x}, {"y", a->y + 2}}},
                                                {"to", {{"page", 0}, {"x", f->x}, {"y", f->y + 2}}}});
  ASSERT_TRUE(p) << p.error().display();
  EXPECT_EQ((*p)["rows"], J(R"(["cde", "mno"])"));

  Document doc = Document::from_plain_text("abc");
  // A header story gives one refused case a position that is well formed but lies outside the
  // body.
  const std::uint32_t header = doc.add_part_id(PartKind::header, {Block::shared(Paragraph::make())});
  Session h(std::move(doc));
  const std::pair<JsonValue, const char*> refused[] = {
      {JsonValue{{"anchor", 5}, {"focus", pos_to_json(at(0, 0))}}, "bad parameters: bad `anchor`"},
      {JsonValue{{"anchor", pos_to_json(at(0, 0))}, {"focus", "x"}}, "bad parameters: bad `focus`"},
      {JsonValue{{"anchor", pos_to_json(at(0, 0))}, {"focus", pos_to_json(Pos{StoryRef::of_part(header), {0}, 0})}},
       "bad parameters: `anchor` and `focus` must be in the same story"},
      {J(R"({"from": {"page": -1, "x": 10, "y": 10}, "to": {"page": 0, "x": 10, "y": 10}})"),
       "bad parameters: `from` needs `page`, `x` and `y`"},
      {J(R"({"from": {"page": 0, "x": 10, "y": 10}, "to": {"page": 0, "x": "a", "y": 10}})"),
       "bad parameters: `to` needs `page`, `x` and `y`"},
      {J(R"({"from": {"page": 9, "x": 10, "y": 10}, "to": {"page": 0, "x": 10, "y": 10}})"),
       "bad parameters: no text at `from`"},
  };
  for (const auto& [args, error] : refused) {
    SCOPED_TRACE(args.dump());
    auto e = h.execute("select.column", args);
    ASSERT_FALSE(e);
    EXPECT_EQ(e.error().display(), error);
  }
}

TEST(ColumnSelect, CopyCutDeleteAndType) {
  {
    Session s = three_lines();
    block_between(s, at(0, 2), at(2, 5));
    auto r = run_column(s, "edit.copy");
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)["text"], "cde\nmno\nwxy");
    EXPECT_EQ(s.state().clipboard.text, "cde\nmno\nwxy");
    EXPECT_TRUE(s.rect_selection());
  }
  {
    Session s = three_lines();
    block_between(s, at(0, 2), at(2, 5));
    // Switched on by hand so that the checks below can tell that the deletion ended the mode as
    // well as the block.
    s.state().column_mode = true;
    auto r = run_column(s, "text.backspace");
    ASSERT_TRUE(r) << r.error().display();
    EXPECT_EQ(body_texts(s), (std::vector<std::string>{"abfghij", "klpqrst", "uvzABCD"}));
    // After the rows are gone the caret stands at the start of the first one, and the answer is
    // that ordinary selection, not a list of rows.
    EXPECT_EQ(s.selection(), Selection::collapsed_at(at(0, 2)));
    EXPECT_FALSE(s.column_mode());
    EXPECT_FALSE(s.rect_selection());
    EXPECT_EQ(*r, s.selection_value());
    // One undo step brings every row back.
    ASSERT_TRUE(run_column(s, "edit.undo"));
    EXPECT_EQ(body_texts(s), (std::vector<std::string>{"abcdefghij", "klmnopqrst", "uvwxyzABCD"}));
  }
  {
    Session s = three_lines();
    block_between(s, at(0, 2), at(2, 5));
    auto r = run_column(s, "edit.cut");
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)["text"], "cde\nmno\nwxy");
    EXPECT_EQ(body_texts(s), (std::vector<std::string>{"abfghij", "klpqrst", "uvzABCD"}));
  }
  {
    Session s = three_lines();
    block_between(s, at(0, 2), at(2, 5));
    ASSERT_TRUE(run_column(s, "text.insert", R"({"text": "Z"})"));
    // Typing deletes the block in all three rows but puts the new text in the first one only.
    EXPECT_EQ(body_texts(s), (std::vector<std::string>{"abZfghij", "klpqrst", "uvzABCD"}));
  }
  {
    // A modifying command of another family collapses to the first row's start.
    Session s = three_lines();
    block_between(s, at(0, 2), at(2, 5));
    s.state().column_mode = true;
    ASSERT_TRUE(run_column(s, "text.pageBreak").has_value());
    EXPECT_FALSE(s.column_mode());
  }
}

TEST(ColumnSelect, PerRowFormattingKeepsTheBlock) {
  Session s = three_lines();
  block_between(s, at(0, 2), at(2, 5));
  s.state().column_mode = true;
  auto r = s.execute("format.changeCase", J(R"({"case": "upper"})"));
  ASSERT_TRUE(r) << r.error().display();
  // The command runs on the three rows separately; one range from the first corner to the last
  // would also have changed the text between them.
  EXPECT_EQ(body_texts(s), (std::vector<std::string>{"abCDEfghij", "klMNOpqrst", "uvWXYzABCD"}));
  // Capitals can differ in width from small letters, so the answer is checked to still cover the
  // same three characters in each row.
  EXPECT_EQ((*r)["rows"], J(R"(["CDE", "MNO", "WXY"])"));
  EXPECT_TRUE(s.column_mode());
  ASSERT_TRUE(run_column(s, "format.bold"));
  EXPECT_TRUE(s.column_mode());
  EXPECT_TRUE(s.rect_selection());
  // Collapsing is a plain selection command and ends both the block and the mode, unlike the
  // formatting above.
  ASSERT_TRUE(run_column(s, "select.collapse"));
  EXPECT_FALSE(s.column_mode());
  EXPECT_FALSE(s.rect_selection());
}

TEST(ColumnSelect, CaretMovesExtendInColumnMode) {
  Session s = three_lines();
  s.state().selection = Selection::collapsed_at(at(0, 3));
  ASSERT_TRUE(run_column(s, "select.column", R"({"on": true})"));
  auto r = s.execute("caret.down", JsonValue(5));
  ASSERT_TRUE(r) << r.error().display();
  ASSERT_TRUE(s.rect_selection());
  // In column mode the move keeps the anchor and stretches the block to the second line. Both rows
  // are still empty until the step to the right takes in one character of each, "d" and "n".
  EXPECT_EQ((*r)["rows"].size(), 2u);
  r = run_column(s, "caret.right");
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_EQ((*r)["rows"], J(R"(["d", "n"])"));
  EXPECT_TRUE(s.column_mode());
}

TEST(ColumnSelect, RowLimit) {
  std::string text;
  for (int i = 0; i < 30; ++i) text += "line\n";
  Session s(Document::from_plain_text(text));
  const JsonValue r = block_between(s, at(0, 1), at(29, 3));
  EXPECT_EQ(r["rows"].size(), 30u);
  // A taller block keeps its first rows only.
  const auto laid = s.layout();
  const auto a = laid->caret_box(at(0, 1), 0), f = laid->caret_box(at(29, 3), 0);
  ASSERT_TRUE(a && f);
  // The limit is passed in, so cutting off can be tested with 7 rows out of 30. Counting starts at
  // the top, which makes paragraph 6 the last one kept.
  const auto rows = block_rows(*laid, at(0, 1), at(29, 3), a->x, f->x, 7);
  ASSERT_EQ(rows.size(), 7u);
  EXPECT_EQ(rows.back().first.path, IndexPath{6});
  EXPECT_EQ(kMaxBlockRows, 100000u);
}

}  // namespace
}  // namespace tavix::word
