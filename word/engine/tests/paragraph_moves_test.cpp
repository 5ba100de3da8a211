// Moving paragraphs up and down, promoting and demoting them, and sorting
// them by their text.
#include <gtest/gtest.h>

#include "common/text/tests/expect_results.h"
#include "word/engine/detail/paragraphs.h"
#include "word/engine/tests/paragraph_fixture.h"
#include "word/engine/detail/session_state.h"

namespace tavix::word {
namespace {

using namespace paratest;

using Texts = std::vector<std::string>;

// The selection stays on the text that moved. When it ends at offset 0 of a further paragraph,
// that paragraph is not part of the move: from (1, 1) to (2, 0) only B goes down. If the moved
// text becomes the last block, no block follows for such an end, so the third case puts it at the
// end of C, at (3, 1).
TEST(ParagraphMoves, MovesTheSelectedBlocks) {
  struct Case {
    const char* name;
    const char* command;
    Pos anchor, focus;
    Texts want;
    Pos anchor_after, focus_after;
  };
  const std::vector<Case> cases = {
      {"down", "para.moveDown", at(1, 0), at(2, 1), {"A", "D", "B", "C"}, at(2, 0), at(3, 1)},
      {"end at offset 0 stays", "para.moveDown", at(1, 1), at(2, 0), {"A", "C", "B", "D"}, at(2, 1), at(3, 0)},
      {"end at offset 0 of the last", "para.moveDown", at(2, 1), at(3, 0), {"A", "B", "D", "C"}, at(3, 1), at(3, 1)},
      {"caret follows", "para.moveDown", at(2, 1), at(2, 1), {"A", "B", "D", "C"}, at(3, 1), at(3, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    load(s, "A\nB\nC\nD");
    select(s, c.anchor, c.focus);
    ASSERT_TRUE(s.execute(c.command, JsonValue::object()));
    EXPECT_EQ(texts(s), c.want);
    EXPECT_EQ(s.selection().anchor, c.anchor_after);
    EXPECT_EQ(s.selection().focus, c.focus_after);
  }
}

// Moving B and C up is the same as putting A below them, so both ends of the selection drop by one
// block and keep their offsets. A single undo step restores the order.
TEST(ParagraphMoves, UpMovesTheNeighbourBelowTheRange) {
  Session s;
  load(s, "A\nB\nC\nD");
  select(s, at(1, 0), at(2, 1));
  ASSERT_TRUE(s.execute("para.moveUp", JsonValue::object()));
  EXPECT_EQ(texts(s), (Texts{"B", "C", "A", "D"}));
  EXPECT_EQ(s.selection().anchor, at(0, 0));
  EXPECT_EQ(s.selection().focus, at(1, 1));
  ASSERT_TRUE(s.undo_step());
  EXPECT_EQ(texts(s), (Texts{"A", "B", "C", "D"}));
}

TEST(ParagraphMoves, Refusals) {
  // Each refusal leaves the text and the selection as they were.
  const auto refused = [](const char* name, const char* command, const Pos& anchor, const Pos& focus) {
    SCOPED_TRACE(name);
    Session s;
    load(s, "A\nB\nC");
    // The table pushes B and C to blocks 2 and 3, so block 2 has the table directly above it.
    insert_table(s, 1);  // A, table, B, C
    select(s, anchor, focus);
    const Texts before = texts(s);
    const std::string error = error_of(s.execute(command, JsonValue::object()));
    EXPECT_EQ(texts(s), before);
    // The selection is checked as well as the text, because a refused move must not shift the
    // caret.
    EXPECT_EQ(s.selection(), (Selection{anchor, focus}));
    return error;
  };
  // Points to the first paragraph of the table's first cell. A move is bounded by the cell's own
  // list of blocks, so this paragraph is already at the top even though A stands above the table.
  const Pos cell{StoryRef::body(), {1, 0, 0, 0}, 0};
  // Each row holds the four arguments of the function above, followed by the error text it must
  // return.
  expect_calls<const char*, const char*, Pos, Pos, std::string>(refused, {
      {"top", "para.moveUp", at(0, 1), at(0, 1), "already at the top"},
      {"bottom", "para.moveDown", at(3, 0), at(3, 0), "already at the bottom"},
      {"table", "para.moveUp", at(2, 0), at(2, 0), "a table is in the way"},
      {"first of a cell", "para.moveUp", cell, cell, "already at the top"},
      {"cell to body", "para.moveDown", cell, at(2, 0), "select paragraphs in one place (not across table cells) to move them"},
  });
}

// The section properties sit on A, which makes the break fall between A and B. Neither side may
// cross it: B can't go up and A can't go down. B and C have no break between them and may still
// swap.
TEST(ParagraphMoves, SectionBreaksStayPut) {
  Session s;
  load(s, "A\nB\nC");
  (*s.state().document.paragraph_at_or_err(at(0)))->section = SectionProps{};
  select(s, at(1), at(1));
  EXPECT_EQ(error_of(s.execute("para.moveUp", JsonValue::object())), "paragraphs don't move across a section break");
  select(s, at(0), at(0));
  EXPECT_EQ(error_of(s.execute("para.moveDown", JsonValue::object())),
            "paragraphs don't move across a section break");
  select(s, at(1), at(1));
  ASSERT_TRUE(s.execute("para.moveDown", JsonValue::object()));
  EXPECT_EQ(texts(s), (Texts{"A", "C", "B"}));
}

// A table is an obstacle only as the neighbour to be passed. Inside the moved range it travels
// with the paragraphs, while C goes to the top.
TEST(ParagraphMoves, TablesInsideTheRangeMoveAlong) {
  Session s;
  load(s, "A\nB\nC");
  insert_table(s, 1);  // A, table, B, C
  select(s, at(0), at(2, 1));
  ASSERT_TRUE(s.execute("para.moveDown", JsonValue::object()));
  EXPECT_EQ(texts(s), (Texts{"C", "A", "<table>", "B"}));
}

// Promoting lowers a heading's number and demoting raises it, within Heading1 to Heading9. List
// items change their level instead and keep their style. Body text takes the level of the heading
// above it, so under a Heading2 it becomes a Heading2, but it can't be demoted.
TEST(ParagraphPromote, HeadingsListsAndBodyText) {
  struct Case {
    const char* name;
    std::optional<std::string> style;
    std::optional<NumRef> numbering;
    bool promote;
    std::optional<std::string> style_after;
    std::optional<NumRef> numbering_after;
    const char* error;
  };
  const std::vector<Case> cases = {
      {"heading 2 up", "Heading2", std::nullopt, true, "Heading1", std::nullopt, nullptr},
      {"heading 2 down", "Heading2", std::nullopt, false, "Heading3", std::nullopt, nullptr},
      {"heading 1 up", "Heading1", std::nullopt, true, "Heading1", std::nullopt, "nothing to promote"},
      {"heading 9 down", "Heading9", std::nullopt, false, "Heading9", std::nullopt, "nothing to demote"},
      {"body up", std::nullopt, std::nullopt, true, "Heading2", std::nullopt, nullptr},  // after a Heading2
      {"body down", std::nullopt, std::nullopt, false, std::nullopt, std::nullopt, "nothing to demote"},
      {"list 4 level 0 up", std::nullopt, NumRef{4, 0}, true, std::nullopt, NumRef{4, 0}, "nothing to promote"},
      {"list 4 level 0 down", std::nullopt, NumRef{4, 0}, false, std::nullopt, NumRef{4, 1}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    load(s, "title\nitem");
    mut_props(s, 0).style = "Heading2";
    mut_props(s, 1).style = c.style;
    mut_props(s, 1).numbering = c.numbering;
    // Only paragraphs without a style get an outline level of 9. The body text that turns into a
    // heading then has a direct value that must be cleared, which the last check of the loop looks
    // for.
    mut_props(s, 1).outline_level = c.style ? std::optional<std::uint8_t>() : std::optional<std::uint8_t>(9);
    select(s, at(1, 2), at(1, 2));
    const auto r = s.execute(c.promote ? "para.promote" : "para.demote", JsonValue::object());
    EXPECT_EQ(error_of(r), c.error ? c.error : "ok");
    EXPECT_EQ(props_of(s, 1).style, c.style_after);
    EXPECT_EQ(props_of(s, 1).numbering, c.numbering_after);
    if (!c.error && !c.numbering) {
      EXPECT_FALSE(props_of(s, 1).outline_level);
    }
  }
}

// Texts that begin with a number are compared by its value, so 9 comes before 10, and numbers come
// before words. Descending turns the whole order round, which puts the words first.
TEST(ParagraphSort, NumbersFirstThenCollation) {
  for (bool descending : {false, true}) {
    SCOPED_TRACE(descending);
    Session s;
    load(s, "10 apples\n9 pears\nbanana\nApple");
    select(s, at(0), at(3, 2));
    ASSERT_TRUE(s.execute("para.sort", JsonValue{{"descending", descending}}));
    EXPECT_EQ(texts(s), (descending ? Texts{"banana", "Apple", "10 apples", "9 pears"}
                                    : Texts{"9 pears", "10 apples", "Apple", "banana"}));
    EXPECT_EQ(s.selection().anchor, at(0, 0));
  }
}

// Equal texts keep their original order in both directions, so a descending sort is not just the
// ascending result reversed. The marked paragraph stays ahead of its twin: index 2 when ascending,
// 0 when descending.
TEST(ParagraphSort, StableForEqualTexts) {
  for (bool descending : {false, true}) {
    Session s;
    load(s, "b\nsame\nsame\na");
    (*s.state().document.paragraph_at_or_err(at(1)))->props.mut().keep_next = true;  // marks the first "same"
    // Unlike the move commands, sorting includes a last paragraph whose selection ends at offset
    // 0; without it "a" would stay at the bottom.
    select(s, at(0), at(3, 0));  // the end's offset is not looked at
    ASSERT_TRUE(s.execute("para.sort", JsonValue{{"descending", descending}}));
    EXPECT_EQ(texts(s), (descending ? Texts{"same", "same", "b", "a"} : Texts{"a", "b", "same", "same"}));
    const std::size_t marked = descending ? 0 : 2;
    EXPECT_EQ(props_of(s, static_cast<std::uint32_t>(marked)).keep_next, true);
  }
}

// A table anywhere in the selected range stops the sort with an error.
TEST(ParagraphSort, RefusesTablesAndKeepsACaret) {
  Session s;
  load(s, "b\na");
  insert_table(s, 1);
  select(s, at(0), at(2, 1));
  EXPECT_EQ(error_of(s.execute("para.sort", JsonValue::object())),
            "sorting tables isn't supported here; use Table › Sort");
  Session t;
  load(t, "hello world\nabc");
  // A caret covers a single paragraph, so nothing is reordered, although "abc" would sort before
  // "hello world". The anchor still moves to the paragraph's start while the focus stays at offset
  // 5.
  select(t, at(0, 5), at(0, 5));
  ASSERT_TRUE(t.execute("para.sort", JsonValue::object()));
  EXPECT_EQ(texts(t), (Texts{"hello world", "abc"}));
  EXPECT_EQ(t.selection(), (Selection{at(0, 0), at(0, 5)}));
}

// A key holds a number when the text starts with one after optional spaces; digits later in the
// text, as in "x42", don't count. Comparing "2" with "10" as plain text would give the opposite
// order.
TEST(ParagraphSort, SortKeys) {
  const auto key = [](std::string_view text) { return paragraph_sort_key(text, std::nullopt); };
  EXPECT_EQ(key("  42 things").number, 42.0);
  EXPECT_FALSE(key("x42").number);
  EXPECT_TRUE(compare_sort_keys(key("2"), key("10")) < 0);
  EXPECT_TRUE(compare_sort_keys(key("99"), key("apple")) < 0);
  EXPECT_TRUE(compare_sort_keys(key("same"), key("same")) == 0);
  // Texts that differ only in case don't compare as equal, so their order doesn't depend on where
  // they stood before.
  EXPECT_TRUE(compare_sort_keys(key("Apple"), key("apple")) != 0);
  // Swedish puts "ö" after "z"; elsewhere it sorts with "o".
  EXPECT_TRUE(compare_sort_keys(paragraph_sort_key("öl", "sv-SE"), paragraph_sort_key("zebra", "sv-SE")) > 0);
  EXPECT_TRUE(compare_sort_keys(key("öl"), key("zebra")) < 0);
  // 400 nines are beyond the largest double, yet the key must still have a number, so that such a
  // text sorts among the numbers and not among the words.
  const std::string digits(400, '9');
  EXPECT_TRUE(key(digits).number.has_value());

  // A table block gets the key of the empty text.
  Table t = Table::new_grid(1, 1, 10);
  const std::vector<SharedBlock> blocks{Block::shared(Paragraph::from_text("b", {})), Block::shared(std::move(t))};
  const auto entries = paragraph_sort_entries(blocks, std::nullopt);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_TRUE(compare_sort_keys(entries[1].key, key("")) == 0);
  // An entry refers to the very same shared block and not to a copy of it.
  EXPECT_EQ(entries[0].block.get(), blocks[0].get());
}

using namespace paratest;

// Headings "A" (level 1) with "a1" (level 2) under it, then "B" (level 1)
// with body text "b1", in outline view with A collapsed.
void outline_with_a_collapsed(Session& s) {
  // Sets up both tests below: collapsing block 0 hides a1, so in the view B follows A directly.
  load(s, "A\na1\nB\nb1");
  mut_props(s, 0).style = "Heading1";
  mut_props(s, 1).style = "Heading2";
  mut_props(s, 2).style = "Heading1";
  ASSERT_TRUE(s.execute("view.outline", JsonValue::object()));
  ASSERT_TRUE(s.execute("outline.collapse", J(R"({"block": 0})")));
}

// B passes A and the hidden a1 in one step, from index 2 to 0. Passing a single block would drop
// it between A and its hidden text. Its own body text b1 is visible and not selected, so it stays
// behind.
TEST(ParagraphMovesInOutline, MovesAHeadingPastAGroupWithItsHiddenContent) {
  Session s;
  outline_with_a_collapsed(s);
  select(s, at(2, 0), at(2, 0));
  ASSERT_TRUE(s.execute("para.moveUp", JsonValue::object()));
  EXPECT_EQ(texts(s), (std::vector<std::string>{"B", "A", "a1", "b1"}));
}

// The selection covers only A, but the hidden a1 is demoted with it, which keeps a1 one level
// below. Promoting afterwards brings both back to their first levels.
TEST(ParagraphMovesInOutline, DemotingCarriesHiddenHeadingsAlong) {
  Session s;
  outline_with_a_collapsed(s);
  select(s, at(0, 0), at(0, 1));
  ASSERT_TRUE(s.execute("para.demote", JsonValue::object()));
  EXPECT_EQ(props_of(s, 0).style, "Heading2");
  EXPECT_EQ(props_of(s, 1).style, "Heading3");
  ASSERT_TRUE(s.execute("para.promote", JsonValue::object()));
  EXPECT_EQ(props_of(s, 0).style, "Heading1");
  EXPECT_EQ(props_of(s, 1).style, "Heading2");
}

}  // namespace
}  // namespace tavix::word
