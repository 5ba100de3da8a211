// The table pen and eraser: strokes that draw tables or split cells, and
// the eraser that merges cells or hides the border between them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/text/tests/expect_results.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/table_pen.h"
#include "word/engine/tests/table_fixture.h"

namespace tavix::word {
namespace {

using tabletest::cell_texts_of;
using tabletest::error_of;
using test::J;

// Holds a session whose page 0 carries the fixture table at block 1, and turns pen and eraser
// gestures into command calls. Coordinates are page points, the same units the laid-out boxes use,
// so a test can aim at a cell by its box.
struct PenDoc {
  Session s;
  // The width is shared equally by the columns: the default 3 x 3 table at 300 pt has columns of
  // 100 pt.
  explicit PenDoc(std::uint32_t rows = 3, std::uint32_t columns = 3, float width = 300) {
    tabletest::load_table(s, rows, columns, width);
  }
  // The laid-out box of a cell of the table at block 1.
  TableCellBox box(std::uint32_t row, std::uint32_t cell) {
    // Asks for the layout on each call, so a box taken before an edit may no longer match the
    // page; fetch it again after a stroke that changes the table.
    for (const TableCellBox& b : page_table_cells(*s.layout(), s.document(), 0))
      if (b.table == IndexPath{1} && b.row == row && b.cell == cell) return b;
    // ADD_FAILURE records the miss but doesn't stop the test, so a default box still has to be
    // returned.
    ADD_FAILURE() << "no box " << row << "," << cell;
    return {};
  }
  // The corners go out as decimal text through std::to_string, which keeps six places; that is
  // fine enough for the 0.1 pt differences tested below.
  CommandResult draw(float x0, float y0, float x1, float y1) {
    return s.execute("table.draw", J(R"({"page": 0, "x0": )" + std::to_string(x0) + R"(, "y0": )" +
                                     std::to_string(y0) + R"(, "x1": )" + std::to_string(x1) + R"(, "y1": )" +
                                     std::to_string(y1) + "}"));
  }
  CommandResult erase(float x, float y) {
    return s.execute("table.eraser",
                     J(R"({"page": 0, "x": )" + std::to_string(x) + R"(, "y": )" + std::to_string(y) + "}"));
  }
  const Table& table() { return tabletest::table(s); }
};

// Probes the limits of stroke classification from both sides. Inside a table a stroke is judged by
// its length and straightness, outside it by the size of its rectangle.
TEST(TablePen, ClassifiesStrokesInsideAndOutsideTables) {
  PenDoc d;
  const TableCellBox c = d.box(1, 1);
  // 40 pt under the last row, so these strokes start clear of the table.
  const float below = d.box(2, 0).y + d.box(2, 0).height + 40;
  const float cx = c.x + c.width / 2, cy = c.y + c.height / 2;
  // The cases come in pairs around a limit. Over 100 pt a drift of 15 still counts as horizontal,
  // while 25 is too slanted; a line of 6 pt is long enough, 5 pt isn't; a rectangle 11.9 pt wide
  // misses the 12 pt minimum. A large rectangle is still unusable when it starts in a cell.
  expect_calls<const char*, float, float, float, float, PenStroke::Kind>(
      [&](const char*, float x0, float y0, float x1, float y1) {
        return classify_pen_stroke(*d.s.layout(), d.s.document(), 0, x0, y0, x1, y1).kind;
      },
      {
      {"12 x 12 outside", 100, below, 112, below + 12, PenStroke::Kind::Rectangle},
      {"11.9 wide outside", 100, below, 111.9f, below + 12, PenStroke::Kind::Unusable},
      {"rectangle starting in a cell", cx, cy, cx + 150, cy + 150, PenStroke::Kind::Unusable},
      {"100 x 15 inside", cx - 50, cy, cx + 50, cy + 15, PenStroke::Kind::HorizontalLine},
      {"100 x 25 inside", cx - 50, cy, cx + 50, cy + 25, PenStroke::Kind::Unusable},
      {"5 pt inside", cx, cy, cx, cy + 5, PenStroke::Kind::Unusable},
      {"6 pt inside", cx, cy, cx, cy + 6, PenStroke::Kind::VerticalLine},
      {"not finite", cx, NAN, cx, cy, PenStroke::Kind::Unusable},
  });
  // Drawn from the lower right corner to the upper left one: the result is normalised to the top
  // left corner with positive sizes, 112 - 100 = 12 each way.
  const PenStroke r = classify_pen_stroke(*d.s.layout(), d.s.document(), 0, 112, below + 12, 100, below);
  EXPECT_EQ(r, (PenStroke{PenStroke::Kind::Rectangle, 100, below, 12, 12}));
}

TEST(TablePen, RectangleMakesAOneCellTableSizedToIt) {
  PenDoc d;
  const TableCellBox first = d.box(0, 0);
  // Over the middle of "before": the paragraph splits around the new table.
  const float text_y = first.y - 6;
  // The stroke starts 18 pt in and runs 2000 pt, far past the margin. The width is cut to the 468
  // pt of text, and a table that fills the line leaves 468 - 468 = 0 for the indent, so the 18 pt
  // are dropped.
  const auto r = d.draw(first.x + 18, text_y, first.x + 18 + 2000, text_y + 40);
  ASSERT_TRUE(r) << error_of(r);
  const Table* t = d.s.document().table_at_path(StoryRef::body(), {1});
  ASSERT_TRUE(t);
  EXPECT_EQ(t->rows.size(), 1u);
  EXPECT_FLOAT_EQ(*t->props.width, 468);  // the text width
  EXPECT_EQ(t->props.indent.value_or(0), 0);  // no room left to indent
  // The drawn height is kept as a minimum, so the row can still grow with its text.
  EXPECT_FLOAT_EQ(*t->rows[0].props.height, 40);
  EXPECT_EQ(t->rows[0].props.height_rule, HeightRule::AtLeast);
  // The path reads block 1, row 0, cell 0, paragraph 0: the caret lands in the new cell, ready for
  // typing.
  EXPECT_EQ(d.s.selection().focus, (Pos{StoryRef::body(), {1, 0, 0, 0}, 0}));
  EXPECT_NE(d.s.document().paragraph_at_path(StoryRef::body(), {0})->text, "before");
  // Block 0 no longer holds the whole word, yet the story still opens with its first letters, so
  // the text ahead of the cut stays before the table.
  EXPECT_EQ(d.s.document().story_text(StoryRef::body()).substr(0, 3), "bef");
  // A small one below everything, 50 pt in: 18 pt wide, indented 50 pt.
  const float page_bottom = 700;
  // 122 is the 72 pt margin plus 50. The stroke is 134 - 122 = 12 pt wide, just enough for a
  // rectangle, and the table made from it is widened to 18.
  const auto small = d.draw(122, page_bottom, 134, page_bottom + 12);
  ASSERT_TRUE(small) << error_of(small);
  // Dropping the last three steps of the caret's path (row, cell, paragraph) gives the table's
  // path, whatever block index the new table got.
  const Table* s2 = d.s.document().table_at_path(d.s.selection().focus.story,
                                               IndexPath(d.s.selection().focus.path.begin(), d.s.selection().focus.path.end() - 3));
  ASSERT_TRUE(s2);
  EXPECT_FLOAT_EQ(*s2->props.width, 18);
  EXPECT_FLOAT_EQ(*s2->props.indent, 50);
}

// A horizontal stroke adds a row, since a row can't be split for some cells only. Crossed cells
// get separate upper and lower halves; the others are merged vertically over both rows to look
// unchanged.
TEST(TablePen, HorizontalLineSplitsTheCrossedCellsOfOneRow) {
  PenDoc d(2, 4, 400);
  const TableCellBox a = d.box(0, 1), b = d.box(0, 2);
  const float y = a.y + a.height / 2;
  // Stops 5 pt short of the outer edges, so it crosses cells 1 and 2 of row 0 and leaves 0 and 3
  // alone.
  const auto r = d.draw(a.x + 5, y, b.x + b.width - 5, y);
  ASSERT_TRUE(r) << error_of(r);
  const Table& t = d.table();
  ASSERT_EQ(t.rows.size(), 3u);
  // Restart and Continue pair up in columns 0 and 3, which keep their full height; None marks the
  // two columns really split.
  const std::vector<VMerge> upper = {VMerge::Restart, VMerge::None, VMerge::None, VMerge::Restart};
  const std::vector<VMerge> lower = {VMerge::Continue, VMerge::None, VMerge::None, VMerge::Continue};
  for (std::size_t c = 0; c < 4; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(t.rows[0].cells[c].props->vmerge, upper[c]);
    EXPECT_EQ(t.rows[1].cells[c].props->vmerge, lower[c]);
  }
  // The text stays in the upper half and the lower one starts empty.
  EXPECT_EQ(cell_texts_of(t.rows[0].cells[1]), "r0c1");
  EXPECT_EQ(cell_texts_of(t.rows[1].cells[1]), "");
  EXPECT_EQ(t.rows[0].props.height_rule, HeightRule::AtLeast);
  EXPECT_GE(*t.rows[1].props.height, 1.0f);
  // The caret goes to the lower half of the first crossed cell: row 1, cell 1.
  EXPECT_EQ(d.s.selection().focus.path, (IndexPath{1, 1, 1, 0}));
  // The split cell is merged no more; one continuing a merge is refused.
  const TableCellBox m = d.box(0, 0);
  // Cell (0, 0) wasn't crossed by the first stroke, so it now starts a two-row merge, and a stroke
  // through its middle must be refused.
  const auto refused = d.draw(m.x + 5, m.y + m.height / 2, m.x + m.width - 5, m.y + m.height / 2);
  EXPECT_EQ(error_of(refused), "splitting a vertically merged cell across rows isn't supported; erase its merge first");
}

TEST(TablePen, VerticalLineAddsAGridColumnOrUsesABoundary) {
  PenDoc d(2, 2, 200);
  const TableCellBox c = d.box(0, 0);
  // Halves the first 100 pt column, so the new grid columns must add up to 100 again and the table
  // keeps its width.
  const float x = c.x + c.width / 2;
  // Stays 1 pt inside row 0, so row 1 isn't crossed and answers the new grid column with a wider
  // span instead.
  const auto r = d.draw(x, c.y + 1, x, c.y + c.height - 1);
  ASSERT_TRUE(r) << error_of(r);
  const Table& t = d.table();
  ASSERT_EQ(t.grid.size(), 3u);
  ASSERT_EQ(t.rows[0].cells.size(), 3u);
  EXPECT_EQ(t.rows[0].cells[0].span(), 1u);
  EXPECT_EQ(t.rows[0].cells[1].span(), 1u);
  EXPECT_EQ(t.rows[1].cells.size(), 2u);
  EXPECT_EQ(t.rows[1].cells[0].span(), 2u);  // uncrossed: widened over both
  EXPECT_NEAR(t.grid[0] + t.grid[1], 100, 0.5);
  EXPECT_EQ(d.s.selection().focus.path, (IndexPath{1, 0, 1, 0}));
  // On the new boundary in row 1: its wide cell splits there.
  const TableCellBox wide = d.box(1, 0);
  // The left edge of the new cell in row 0. A stroke 1 pt beside it snaps to that boundary instead
  // of adding a sliver of a column.
  const float bx = d.box(0, 1).x;
  ASSERT_TRUE(d.draw(bx + 1, wide.y + 1, bx + 1, wide.y + wide.height - 1));
  EXPECT_EQ(d.table().rows[1].cells.size(), 3u);
  // Again on the same boundary, or 2.5 pt from a cell's own edge: the line
  // runs along a border and crosses no cell.
  EXPECT_EQ(error_of(d.draw(bx + 1, wide.y + 1, bx + 1, wide.y + wide.height - 1)), "the line doesn't cross a table cell");
  const TableCellBox last = d.box(0, 2);
  EXPECT_EQ(error_of(d.draw(last.x + last.width - 2.5f, last.y + 1, last.x + last.width - 2.5f, last.y + last.height - 1)),
            "the line doesn't cross a table cell");
  // Still three: neither the snapped split nor the refused strokes added a grid column.
  EXPECT_EQ(d.table().grid.size(), 3u);
}

TEST(TablePen, BadStrokesAndArguments) {
  PenDoc d;
  struct Case {
    const char* args;
    const char* error;
  };
  // The first two cases each leave out one argument, which the message names. The last stroke is
  // well formed but only 5 x 5 pt and outside the table, so the answer explains what can be drawn.
  for (const Case& c : std::vector<Case>{
           {R"({"x0": 1, "y0": 1, "x1": 2, "y1": 2})", "bad parameters: `page` (number) is required"},
           {R"({"page": 0, "y0": 1, "x1": 2, "y1": 2})", "bad parameters: `x0` (number) is required"},
           {R"({"page": 7, "x0": 1, "y0": 1, "x1": 2, "y1": 2})", "bad parameters: no page 7"},
           {R"({"page": 0, "x0": 100, "y0": 600, "x1": 105, "y1": 605})",
            "draw a rectangle (at least 12 pt each way) outside a table, or a straight horizontal or vertical line "
            "across table cells"},
       }) {
    SCOPED_TRACE(c.args);
    EXPECT_EQ(error_of(d.s.execute("table.draw", J(c.args))), c.error);
  }
  EXPECT_EQ(error_of(d.s.execute("table.eraser", J(R"({"page": 0, "x": 1})"))),
            "bad parameters: `y` (number) is required");
}

TEST(TableEraser, MergesSideBySideCellsAndFindsBordersWithinFourPoints) {
  PenDoc d;
  const TableCellBox a = d.box(0, 0);
  const float right = a.x + a.width, mid = a.y + a.height / 2;
  // Just past the 4 pt reach. This and the lookup below must come before the successful erase,
  // which removes the border.
  EXPECT_EQ(error_of(d.erase(right + 4.1f, mid)), "there's no border between two cells there");
  const auto border = find_cell_border(*d.s.layout(), d.s.document(), 0, right + 4, mid);
  ASSERT_TRUE(border);
  EXPECT_TRUE(border->vertical);
  // The border's own position is reported, not the point that was hit 4 pt away.
  EXPECT_FLOAT_EQ(border->at, right);
  ASSERT_TRUE(d.erase(right + 4, mid));
  const Table& t = d.table();
  ASSERT_EQ(t.rows[0].cells.size(), 2u);
  EXPECT_EQ(t.rows[0].cells[0].span(), 2u);
  EXPECT_EQ(cell_texts_of(t.rows[0].cells[0]), "r0c0|r0c1");
  // Only the row under the eraser loses a cell; the others keep three.
  EXPECT_EQ(t.rows[1].cells.size(), 3u);
}

// Cells in a vertical merge both stay in their rows: the upper one is marked Restart and takes
// both texts, the lower one Continue and is left empty. That is why a second erase still finds a
// border there and has to refuse.
TEST(TableEraser, MergesCellsAboveEachOtherOnce) {
  PenDoc d;
  const TableCellBox a = d.box(0, 1);
  const float bottom = a.y + a.height, cx = a.x + a.width / 2;
  ASSERT_TRUE(d.erase(cx, bottom + 1));
  const Table& t = d.table();
  EXPECT_EQ(t.rows[0].cells[1].props->vmerge, VMerge::Restart);
  EXPECT_EQ(t.rows[1].cells[1].props->vmerge, VMerge::Continue);
  EXPECT_EQ(cell_texts_of(t.rows[0].cells[1]), "r0c1|r1c1");
  EXPECT_EQ(cell_texts_of(t.rows[1].cells[1]), "");
  EXPECT_EQ(error_of(d.erase(cx, bottom + 1)), "those cells are already merged");
}

TEST(TableEraser, HidesABorderBetweenCellsThatDoNotLineUp) {
  PenDoc d(2, 2, 200);
  // Row 0 becomes one wide cell over both columns.
  tabletest::table_mut(d.s).merge_row_cells(0, 0, 1);
  // The merge above went straight to the table and not through a command, so the change is counted
  // by hand before the layout is asked for again.
  ++d.s.state().change_counter;
  const TableCellBox a = d.box(0, 0);
  const float bottom = a.y + a.height;
  // The wide cell spans two columns and the cell below it one, so they can't merge into a
  // rectangle; the border is hidden instead.
  ASSERT_TRUE(d.erase(a.x + 30, bottom));
  const Table& t = d.table();
  EXPECT_EQ(t.rows.size(), 2u);
  EXPECT_EQ(t.rows[0].cells.size(), 1u);
  ASSERT_TRUE(t.rows[0].cells[0].props->borders);
  // Hiding sets an explicit None style on both sides of the border, here and on the tops of both
  // cells below, including the one not under the pointer. The untouched top edge stays unset.
  EXPECT_EQ(t.rows[0].cells[0].props->borders->bottom->style, BorderStyle::None);
  EXPECT_FALSE(t.rows[0].cells[0].props->borders->top);
  for (std::size_t c = 0; c < 2; ++c) {
    ASSERT_TRUE(t.rows[1].cells[c].props->borders);
    EXPECT_EQ(t.rows[1].cells[c].props->borders->top->style, BorderStyle::None);
  }
}

}  // namespace
}  // namespace tavix::word
