/*
 * Exercises the table commands of a session: which table they act on, how they insert, delete,
 * merge, split and select, and where they leave the caret. A typical test loads the fixture table
 * at block 1, reshapes it directly, sets the selection, runs a command by its id and reads back
 * the document. The order counts, because commands take their target from the selection. Paths
 * read block, row, cell, paragraph. Once a cell spans columns, its index in the row and its grid
 * column differ, and much of what is checked here turns on that difference.
 */
#include <gtest/gtest.h>

#include "word/engine/detail/tables.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/tables.h"
#include "word/engine/tests/table_fixture.h"

namespace tavix::word {
namespace {

using namespace tabletest;

// The caret sits in block 2, the paragraph after the table. Being next to a table isn't enough,
// and the refusal names the command that was asked for.
TEST(TableContext, CommandsNeedTheCaretInACell) {
  Session s;
  load_table(s);
  s.state().selection = Selection::collapsed_at(Pos{StoryRef::body(), {2}, 0});
  for (const std::string_view id : {"table.insertRowAbove", "table.deleteTable", "table.merge", "table.sort",
                                    "table.properties", "table.selectColumn"}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(error_of(s.execute(id, J("{}"))), "not available: " + std::string(id) + ": the cursor isn't in a table");
  }
  // Converting text to a table and quick tables run anywhere.
  EXPECT_TRUE(s.execute("table.quick", J("{}")));
}

// With one table inside another, the innermost one around the caret is the target: the inner table
// grows from one row to two while the outer one keeps its two.
TEST(TableContext, NestedTableIsTheCaretsTable) {
  Session s;
  load_table(s, 2, 2);
  Table inner = Table::new_grid(1, 2, 100);
  Cell& host = table_mut(s).rows[1].cells[1];
  host.blocks.push_back(Block::shared(std::move(inner)));
  // A paragraph follows the nested table so that the cell doesn't end in a table.
  host.blocks.push_back(Block::shared(Paragraph()));
  // The path goes down twice: block 1, row 1, cell 1, then block 1 of that cell (its own paragraph
  // is block 0), row 0, cell 0, paragraph 0.
  s.state().selection = Selection::collapsed_at(Pos{StoryRef::body(), {1, 1, 1, 1, 0, 0, 0}, 0});
  ASSERT_TRUE(s.execute("table.insertRowBelow", J("{}")));
  EXPECT_EQ(table(s, {1, 1, 1, 1}).rows.size(), 2u);
  EXPECT_EQ(table(s).rows.size(), 2u);
}

TEST(TableContext, SyncCellWidthsSkipsCellsPastTheGrid) {
  Table t = Table::new_grid(1, 2, 200);
  t.rows[0].cells.push_back(Cell::new_empty());
  t.rows[0].cells[2].props.mut().width = 33;
  // With a span of 2 the first cell uses up both grid columns, so cells 1 and 2 start past the end
  // of the grid.
  t.rows[0].cells[0].props.mut().span = 2;
  t.grid = {40, 60};
  tables_cmd::sync_cell_widths_to_grid(t);
  // The sum of the spanned columns, 40 + 60. The same figure for cell 1 is its old width, 200 / 2,
  // left alone; the 33 of cell 2 shows the same more plainly.
  EXPECT_EQ(t.rows[0].cells[0].props->width, 100.0f);
  EXPECT_EQ(t.rows[0].cells[1].props->width, 100.0f);  // beyond the grid: kept
  EXPECT_EQ(t.rows[0].cells[2].props->width, 33.0f);
}

// Row 9 and cell 9 of a 2 x 3 table become the last ones, row 1 and cell 2, instead of failing.
TEST(TableContext, PlaceCaretClampsRowAndCell) {
  Session s;
  load_table(s, 2, 3);
  caret(s, 0, 0);
  tables_cmd::place_caret_in_cell(s, {1}, 9, 9);
  EXPECT_EQ(s.selection().focus.path, (IndexPath{1, 1, 2, 0}));
}

// The number of new rows follows the selection, and their place follows its focus.
TEST(TableInsertRows, AboveCopiesOneRowPerSelectedRow) {
  Session s;
  load_table(s, 5, 2);
  // Rows 1 to 3 are selected, so three rows are added, and they go in above row 3, where the focus
  // is.
  s.state().selection = Selection{in_cell(1, 0), in_cell(3, 0)};
  ASSERT_TRUE(s.execute("table.insertRowAbove", J("{}")));
  // An entry of just "," is a row of two empty cells: the text of the copied row isn't taken
  // along.
  EXPECT_EQ(rows_of(table(s)),
            (std::vector<std::string>{"r0c0,r0c1", "r1c0,r1c1", "r2c0,r2c1", ",", ",", ",", "r3c0,r3c1", "r4c0,r4c1"}));
  // The caret moves to the first of the new rows; in the second command below it also keeps its
  // column, cell 1.
  EXPECT_EQ(s.selection().focus.path, (IndexPath{1, 3, 0, 0}));
  caret(s, 0, 1);
  ASSERT_TRUE(s.execute("table.insertRowBelow", J("{}")));
  // 5 + 3 rows from the first command and one more from the single caret make 9.
  EXPECT_EQ(table(s).rows.size(), 9u);
  EXPECT_EQ(rows_of(table(s))[1], ",");
  EXPECT_EQ(s.selection().focus.path, (IndexPath{1, 1, 1, 0}));
}

TEST(TableInsertColumns, LeftScalesTheGridBackToItsWidth) {
  Session s;
  load_table(s, 2, 3, 300);
  caret(s, 0, 1);
  ASSERT_TRUE(s.execute("table.insertColumnLeft", J("{}")));
  // A fourth column of 100 pt would make the table 400 pt wide; scaled by 300 / 400, each column
  // becomes 75 and the total stays 300.
  EXPECT_EQ(table(s).grid, (std::vector<float>{75, 75, 75, 75}));
  EXPECT_EQ(rows_of(table(s))[0], "r0c0,,r0c1,r0c2");
  EXPECT_EQ(s.selection().focus.path, (IndexPath{1, 0, 1, 0}));
}

// A new column is placed by grid position, not by cell index. Rows with a cell edge there get a
// new cell; a row whose cell runs across the place gets a wider span.
TEST(TableInsertColumns, RightOfASpanningCellWidensSpansAcross) {
  Session s;
  load_table(s, 2, 5, 500);
  Table& t = table_mut(s);
  t.merge_row_cells(0, 1, 2);  // row 0: c0, [c1 c2], c3, c4
  t.merge_row_cells(1, 2, 4);  // row 1: c0, c1, [c2 c3 c4]
  caret(s, 0, 1);
  // The caret's cell covers grid columns 1 and 2, so the new column becomes grid column 3. In row
  // 1 that lies inside the cell over 2 to 4, whose span grows from 3 to 4.
  ASSERT_TRUE(s.execute("table.insertColumnRight", J("{}")));
  const Table& after = table(s);
  EXPECT_EQ(after.grid.size(), 6u);
  EXPECT_EQ(after.rows[0].cells.size(), 5u);
  EXPECT_EQ(after.cell_grid_start(0, 2), 3u);  // the new cell at grid 3
  EXPECT_EQ(after.rows[1].cells[2].span(), 4u);
}

// 63 columns is the limit. At the limit the command still reports success but leaves the grid and
// the cells as they are.
TEST(TableInsertColumns, SixtyThreeColumnsChangeNothing) {
  Session s;
  load_table(s, 1, 63, 630);
  caret(s, 0, 0);
  const std::vector<float> grid = table(s).grid;
  ASSERT_TRUE(s.execute("table.insertColumnLeft", J("{}")));
  EXPECT_EQ(table(s).grid, grid);
  EXPECT_EQ(table(s).rows[0].cells.size(), 63u);
}

TEST(TableDelete, RowsColumnsAndWholeTable) {
  struct Case {
    std::string_view id;
    Pos anchor, focus;
    std::vector<std::string> rows;  // empty: the table is gone
  };
  // Covering all rows or all columns removes the table itself, so no table without rows or cells
  // is left behind.
  const std::vector<Case> cases = {
      {"table.deleteRow", in_cell(1, 0), in_cell(1, 0), {"r0c0,r0c1,r0c2", "r2c0,r2c1,r2c2"}},
      {"table.deleteRow", in_cell(0, 0), in_cell(2, 2), {}},
      {"table.deleteColumn", in_cell(0, 1), in_cell(0, 1), {"r0c0,r0c2", "r1c0,r1c2", "r2c0,r2c2"}},
      {"table.deleteColumn", in_cell(0, 0), in_cell(0, 2), {}},
      {"table.deleteTable", in_cell(1, 1), in_cell(1, 1), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " " + std::to_string(c.anchor.path[1]));
    // A fresh session for each case, since the commands change the document.
    Session s;
    load_table(s);
    s.state().selection = Selection{c.anchor, c.focus};
    ASSERT_TRUE(s.execute(c.id, J("{}")));
    if (c.rows.empty()) {
      EXPECT_EQ(s.document().table_at_path(StoryRef::body(), {1}), nullptr);
      // With the table gone, the following paragraph moves up from block 2 to block 1.
      EXPECT_EQ(s.selection().focus, (Pos{StoryRef::body(), {1}, 0}));  // the paragraph after the table
      EXPECT_EQ(s.document().body[1]->para()->text, "after");
    } else {
      EXPECT_EQ(rows_of(table(s)), c.rows);
    }
  }
}

// Row 0 is one cell over both grid columns. Deleting column 1 from the caret in row 1 takes one
// column off its span, 2 - 1 = 1, and keeps its whole text.
TEST(TableDelete, ColumnUnderASpanningCellNarrowsIt) {
  Session s;
  load_table(s, 2, 2, 200);
  table_mut(s).merge_row_cells(0, 0, 1);
  caret(s, 1, 1);
  ASSERT_TRUE(s.execute("table.deleteColumn", J("{}")));
  EXPECT_EQ(rows_of(table(s)), (std::vector<std::string>{"r0c0|r0c1", "r1c0"}));
  EXPECT_EQ(table(s).rows[0].cells[0].span(), 1u);
}

// The row that starts a vertical merge is deleted. Of three merged rows two remain, so the next
// one must take over as Restart; of two only one remains, and a merge of one row is dropped to
// None.
TEST(TableDelete, FirstRowOfAVerticalMerge) {
  for (const std::uint32_t merged : {3u, 2u}) {
    SCOPED_TRACE(merged);
    Session s;
    load_table(s, 3, 2);
    table_mut(s).merge_cells(0, merged - 1, 0, 0);
    // The caret is in column 1, outside the merge, so the repair must cover the whole row and not
    // just the caret's cell.
    caret(s, 0, 1);
    ASSERT_TRUE(s.execute("table.deleteRow", J("{}")));
    const Table& t = table(s);
    EXPECT_EQ(t.rows[0].cells[0].props->vmerge, merged == 3 ? VMerge::Restart : VMerge::None);
  }
}

// With change tracking on, a row that holds text is only marked: the text gets a deletion mark and
// the row stays in the table.
TEST(TableDelete, TrackedDeletionMarksTextAndKeepsRows) {
  Session s;
  load_table(s);
  s.state().document.settings.track_changes = true;
  caret(s, 1, 0);
  ASSERT_TRUE(s.execute("table.deleteRow", J("{}")));
  EXPECT_EQ(table(s).rows.size(), 3u);
  // The last cell of the row, while the caret was in the first: the mark covers the whole row.
  const Paragraph* p = s.document().paragraph_at_path(StoryRef::body(), {1, 1, 2, 0});
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->runs.front().props->del.has_value());
  // Nothing live is left: the second try refuses and changes nothing.
  caret(s, 1, 0);
  const Document before = s.document();
  EXPECT_EQ(error_of(s.execute("table.deleteRow", J("{}"))),
            "The table's text is already marked deleted; accept or reject the change first.");
  EXPECT_EQ(rows_of(table(s)).size(), 3u);
}

// Empty cells have no text that could carry a deletion mark, so they are removed at once even
// while changes are tracked.
TEST(TableDelete, TrackedDeletionOfEmptyCellsRemovesThem) {
  Session s;
  load_table(s, 2, 3);
  s.state().document.settings.track_changes = true;
  // Empties the whole of row 1, which the row deletion at the end needs as well.
  for (std::uint32_t k = 0; k < 3; ++k) set_cell_text(s, 1, k, "");
  caret(s, 1, 2);
  ASSERT_TRUE(s.execute("table.deleteCells", J("{}")));
  EXPECT_EQ(table(s).rows[1].cells.size(), 2u);
  ASSERT_TRUE(s.execute("table.deleteRow", J("{}")));
  EXPECT_EQ(table(s).rows.size(), 1u);
}

// The row shrinks from three cells to two to one. The third call succeeds too but keeps r0c2, so
// the row isn't left without a cell.
TEST(TableDeleteCells, RemovesTheCaretCellButNeverTheLast) {
  Session s;
  load_table(s, 1, 3);
  caret(s, 0, 1);
  ASSERT_TRUE(s.execute("table.deleteCells", J("{}")));
  EXPECT_EQ(rows_of(table(s)), (std::vector<std::string>{"r0c0,r0c2"}));
  EXPECT_EQ(s.selection().focus.path, (IndexPath{1, 0, 0, 0}));
  ASSERT_TRUE(s.execute("table.deleteCells", J("{}")));
  ASSERT_TRUE(s.execute("table.deleteCells", J("{}")));
  EXPECT_EQ(rows_of(table(s)), (std::vector<std::string>{"r0c2"}));
}

TEST(TableBackspace, WholeRowsOfARectangleGo) {
  Session s;
  load_table(s, 4, 3);
  // Rows come first, then columns: rows 1 to 2 over columns 0 to 2, the full width of the table.
  ASSERT_TRUE(tables_cmd::select_cell_rectangle(s, StoryRef::body(), {1}, 1, 2, 0, 2));
  // The outer optional tells whether this function took the key at all, the inner result whether
  // the deletion worked. Both have to be checked.
  const auto r = tables_cmd::backspace_whole_rows_or_columns(s);
  ASSERT_TRUE(r.has_value());
  ASSERT_TRUE(*r);
  EXPECT_EQ(rows_of(table(s)), (std::vector<std::string>{"r0c0,r0c1,r0c2", "r3c0,r3c1,r3c2"}));
  // The rectangle named rows that are gone, so it is dropped with them.
  EXPECT_FALSE(s.cell_rect().has_value());
  // A block inside the table is ordinary Backspace's.
  ASSERT_TRUE(tables_cmd::select_cell_rectangle(s, StoryRef::body(), {1}, 0, 0, 1, 2));
  // Columns 1 and 2 of row 0 make up neither a whole row nor whole columns, so the function
  // declines by returning nothing.
  EXPECT_FALSE(tables_cmd::backspace_whole_rows_or_columns(s).has_value());
}

TEST(TableMerge, NeedsTwoCellsAndMergesAcrossAWiderCell) {
  Session s;
  load_table(s, 2, 4, 400);
  caret(s, 0, 0);
  EXPECT_EQ(error_of(s.execute("table.merge", J("{}"))), "select two or more cells to merge");
  table_mut(s).merge_row_cells(0, 2, 3);  // row 0: c0 c1 [c2 c3]
  // Asks for grid columns 1 to 2, but in row 0 column 2 belongs to a cell that reaches column 3.
  // The rectangle grows to 1 to 3 so that no cell is cut, which gives the span of 3 below.
  s.state().selection = Selection{in_cell(0, 1), in_cell(1, 2)};
  ASSERT_TRUE(s.execute("table.merge", J("{}")));
  const Table& t = table(s);
  EXPECT_EQ(t.rows[0].cells.size(), 2u);
  EXPECT_EQ(t.rows[0].cells[1].span(), 3u);
  EXPECT_EQ(t.rows[1].cells.size(), 2u);  // grid 1..3 of row 1 merged too
  // The two rows are joined vertically on top of the merge across, and the caret goes to the top
  // left cell of the result.
  EXPECT_EQ(t.rows[0].cells[1].props->vmerge, VMerge::Restart);
  EXPECT_EQ(s.selection().focus.path, (IndexPath{1, 0, 1, 0}));
}

// Runs one split per case on a table of 4 rows and 3 columns. Refused cases leave both counts at
// 0, as they aren't looked at.
TEST(TableSplit, Cases) {
  struct Case {
    std::string_view name;
    std::uint32_t merged_rows;  // rows of a vertical merge at cell (0, 0); 1 = none
    bool two_cells;             // select cells 0 and 1 of row 0
    std::string_view args;
    std::string_view error;     // empty: succeeds
    std::size_t row0_cells;
    std::size_t rows;
  };
  // Without arguments a cell becomes two columns, so 3 cells make 4. Two cells merged first and
  // then split end at 3; split one by one they make 2 x 2 + 1 = 5. A vertical merge can only be
  // divided along the rows it already has, so `rows` must divide their number evenly and the table
  // keeps its 4 rows. A negative column count gives the same 4 cells as the default.
  const std::vector<Case> cases = {
      {"plain", 1, false, "{}", "", 4, 4},
      {"three rows of a two-row merge", 2, false, R"({"rows": 3})", "bad parameters: The number must be between 1 and 2.", 0, 0},
      {"two rows of a two-row merge", 2, false, R"({"rows": 2, "columns": 1})", "", 3, 4},
      {"three rows of a three-row merge", 3, false, R"({"rows": 3, "columns": 1})", "", 3, 4},
      {"two rows of a three-row merge", 3, false, R"({"rows": 2, "columns": 1})",
       "bad parameters: The number must be a divisor of 3.", 0, 0},
      {"merge first", 1, true, "{}", "", 3, 4},
      {"one by one with rows", 1, true, R"({"mergeFirst": false, "rows": 2})",
       "bad parameters: several cells split one by one keep their rows: `rows` must be 1", 0, 0},
      {"one by one", 1, true, R"({"mergeFirst": false})", "", 5, 4},
      {"columns 100", 1, false, R"({"columns": 100})", "", 65, 4},
      {"columns -3", 1, false, R"({"columns": -3})", "", 4, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    load_table(s, 4, 3, 300);
    // Only merged cases need this; it has to run before the selection is set and the rows are
    // recorded.
    if (c.merged_rows > 1) table_mut(s).merge_cells(0, c.merged_rows - 1, 0, 0);
    s.state().selection = c.two_cells ? Selection{in_cell(0, 0), in_cell(0, 1)} : Selection::collapsed_at(in_cell(0, 0));
    const std::vector<std::string> before = rows_of(table(s));
    const auto r = s.execute("table.split", J(c.args));
    if (!c.error.empty()) {
      EXPECT_EQ(error_of(r), c.error);
      // A refused split must leave the table as it was.
      EXPECT_EQ(rows_of(table(s)), before);
      continue;
    }
    ASSERT_TRUE(r) << error_of(r);
    // The 65 of the case with 100 columns is 63 + 2 other cells, more than a table may have. It
    // serves as a sign to check just the limit on the grid.
    if (c.row0_cells > TABLE_MAX_COLUMNS) {
      EXPECT_LE(table(s).grid.size(), TABLE_MAX_COLUMNS);
    } else {
      EXPECT_EQ(table(s).rows[0].cells.size(), c.row0_cells);
    }
    EXPECT_EQ(table(s).rows.size(), c.rows);
  }
}

// 4 / 2 = 2 rows for each part, so one merge ends and another begins at row 2. The second value of
// the span is the number of rows.
TEST(TableSplit, FourRowMergeIntoTwoParts) {
  Session s;
  load_table(s, 4, 2);
  table_mut(s).merge_cells(0, 3, 0, 0);
  caret(s, 0, 0);
  ASSERT_TRUE(s.execute("table.split", J(R"({"rows": 2, "columns": 1})")));
  const Table& t = table(s);
  EXPECT_EQ(t.vmerge_row_span(0, 0)->second, 2u);
  EXPECT_EQ(t.vmerge_row_span(2, 0)->second, 2u);
}

TEST(TableSplitTable, CutsAtTheCaretRow) {
  Session s;
  load_table(s, 3, 2);
  table_mut(s).props.style = "LightGrid";
  caret(s, 0, 0);
  // A cut at row 0 would leave the upper table without rows, so it is refused.
  EXPECT_EQ(error_of(s.execute("table.splitTable", J("{}"))), "can't split at the first row");
  caret(s, 2, 1);
  ASSERT_TRUE(s.execute("table.splitTable", J("{}")));
  // The caret's row opens the second table: rows 0 and 1 stay in block 1, row 2 moves to block 3.
  // The new empty paragraph in block 2 keeps the two tables apart and receives the caret.
  EXPECT_EQ(table(s, {1}).rows.size(), 2u);
  EXPECT_EQ(table(s, {3}).rows.size(), 1u);
  EXPECT_EQ(table(s, {3}).props.style, table(s, {1}).props.style);
  EXPECT_EQ(table(s, {3}).grid, table(s, {1}).grid);
  EXPECT_EQ(s.document().body[2]->para()->text, "");
  EXPECT_EQ(s.selection().focus, (Pos{StoryRef::body(), {2}, 0}));
}

// A plain caret counts as its one cell. A selection that starts outside the table selects no cells
// this way.
TEST(TableSelection, SelectedCellsFromAnchorAndFocus) {
  Session s;
  load_table(s, 3, 3);
  caret(s, 1, 1);
  EXPECT_EQ(tables_cmd::selected_cells(s), (std::vector<tables_cmd::CellRef>{{1, 1}}));
  s.state().selection = Selection{Pos{StoryRef::body(), {0}, 0}, in_cell(1, 1)};
  EXPECT_TRUE(tables_cmd::selected_cells(s).empty());
  // The focus lies before the anchor. The order makes no difference: rows 1 to 2 by columns 0 to 2
  // are 6 cells.
  s.state().selection = Selection{in_cell(2, 2), in_cell(1, 0)};
  EXPECT_EQ(tables_cmd::selected_cells(s).size(), 6u);
}

TEST(TableSelection, RectangleClampsAndStaysOnlyWhileTheSelectionDoes) {
  Session s;
  load_table(s, 3, 3);
  caret(s, 0, 0);
  // The rows are given as 9 and 1, the columns as 7 and 2. Each is limited to the last index, 2,
  // and then put in order, so rows 1 to 2 and column 2 remain.
  ASSERT_TRUE(tables_cmd::select_cell_rectangle(s, StoryRef::body(), {1}, 9, 1, 7, 2));
  ASSERT_NE(tables_cmd::live_rect(s), nullptr);
  EXPECT_EQ(s.cell_rect()->top_row, 1u);
  EXPECT_EQ(s.cell_rect()->bottom_row, 2u);
  EXPECT_EQ(s.cell_rect()->left_column, 2u);
  EXPECT_EQ(s.cell_rect()->right_column, 2u);
  EXPECT_EQ(tables_cmd::selected_cells(s), (std::vector<tables_cmd::CellRef>{{1, 2}, {2, 2}}));
  // Moving the focus by a single character is enough: the rectangle counts only while the
  // selection is the one it was made with.
  s.state().selection.focus.off = 1;
  EXPECT_EQ(tables_cmd::live_rect(s), nullptr);
  EXPECT_EQ(error_of(tables_cmd::select_cell_rectangle(s, StoryRef::body(), {0}, 0, 0, 0, 0)),
            "there's no table there");
}

TEST(TableSelection, SelectCommands) {
  struct Case {
    std::string_view id;
    // Inclusive bounds, the sides in grid columns and not in cell indexes.
    std::uint32_t top, bottom, left, right;
  };
  // The caret is in cell 1 of row 1, which covers grid columns 1 to 3. Selecting that cell
  // therefore gives sides 1 and 3, and selecting its column takes all three columns in all rows.
  const std::vector<Case> cases = {
      {"table.selectTable", 0, 2, 0, 3},
      {"table.selectRow", 1, 1, 0, 3},
      {"table.selectCell", 1, 1, 1, 3},
      {"table.selectColumn", 0, 2, 1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    Session s;
    load_table(s, 3, 4);
    table_mut(s).merge_row_cells(1, 1, 3);  // row 1: c0, [c1 c2 c3]
    caret(s, 1, 1);
    const Document before = s.document();
    ASSERT_TRUE(s.execute(c.id, J("{}")));
    ASSERT_NE(tables_cmd::live_rect(s), nullptr);
    EXPECT_EQ(s.cell_rect()->top_row, c.top);
    EXPECT_EQ(s.cell_rect()->bottom_row, c.bottom);
    EXPECT_EQ(s.cell_rect()->left_column, c.left);
    EXPECT_EQ(s.cell_rect()->right_column, c.right);
    // Selecting must not alter the table's contents.
    EXPECT_EQ(rows_of(table(s)), rows_of(*before.table_at_path(StoryRef::body(), {1})));
  }
}

TEST(TableInsert, BuildsATableAtTheCaret) {
  struct Case {
    std::string_view args;
    std::uint64_t off;  // caret offset in "before"
    std::size_t rows, columns;
    IndexPath table;
  };
  // The caret's offset decides the place: at 0 the table goes before the paragraph as block 0, in
  // the middle or at the end it becomes block 1. Counts are limited to 1000 rows and 63 columns,
  // and 0 rows becomes 1. A fraction is cut, 2.9 to 2, while a negative column count or a number
  // written as a string gives the default of 2.
  const std::vector<Case> cases = {
      {"{}", 0, 2, 2, {0}},
      {R"({"rows": 0, "cols": 99})", 6, 1, 63, {1}},
      {R"({"rows": 5000, "cols": -2})", 3, 1000, 2, {1}},
      {R"({"rows": 2.9, "cols": "3"})", 3, 2, 2, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    Session s;
    s.load_document(Document::from_plain_text("before"));
    s.state().selection = Selection::collapsed_at(Pos{StoryRef::body(), {0}, c.off});
    const auto r = insert_table(s, read_table_insert_params(J(c.args)));
    ASSERT_TRUE(r) << error_of(r);
    EXPECT_EQ((*r)["table"], J(c.off == 0 ? "[0]" : "[1]"));
    const Table& t = table(s, c.table);
    EXPECT_EQ(t.rows.size(), c.rows);
    EXPECT_EQ(t.grid.size(), c.columns);
    IndexPath first = c.table;
    // Row 0, cell 0, paragraph 0 added to the table's path is where the caret must end up.
    first.insert(first.end(), {0u, 0u, 0u});
    EXPECT_EQ(s.selection().focus.path, first);
    // A table is never the last block.
    EXPECT_NE(s.document().body.back()->para(), nullptr);
  }
}

// A style that doesn't exist is refused instead of ignored. A table inserted at a right-to-left
// paragraph takes over that direction and lays out its columns from the right.
TEST(TableInsert, UnknownStyleAndRightToLeftParagraph) {
  Session s;
  s.load_document(Document::from_plain_text("x"));
  EXPECT_EQ(error_of(insert_table(s, read_table_insert_params(J(R"({"style": "Nope"})")))),
            "bad parameters: no table style `Nope`");
  (*s.state().document.paragraph_at_or_err(StoryRef::body(), {0}))->props.mut().bidi = true;
  ASSERT_TRUE(insert_table(s, read_table_insert_params(J("{}"))));
  EXPECT_TRUE(table(s, {0}).props.bidi_visual);
}

using namespace tabletest;

TEST(TableExtendedSelection, ShiftRightOutOfACellSelectsItThenTheNext) {
  Session s;
  load_table(s, 2, 3);
  // Offset 4 is the end of the four letters, so one more step to the right has to leave the cell.
  s.state().selection = Selection::collapsed_at(in_cell(0, 0, 4));  // end of "r0c0"
  ASSERT_TRUE(s.execute("caret.right", J(R"({"extend": true})")));
  ASSERT_NE(tables_cmd::live_rect(s), nullptr);
  // The first step selects the cell being left, not its neighbour; the second step takes in the
  // neighbour.
  EXPECT_EQ(tables_cmd::selected_cells(s), (std::vector<tables_cmd::CellRef>{{0, 0}}));
  ASSERT_TRUE(s.execute("caret.right", J(R"({"extend": true})")));
  EXPECT_EQ(tables_cmd::selected_cells(s), (std::vector<tables_cmd::CellRef>{{0, 0}, {0, 1}}));
}

TEST(TableExtendedSelection, RectanglesOverGridColumnsAndWholeRows) {
  Session s;
  load_table(s, 3, 3);
  table_mut(s).merge_row_cells(0, 1, 2);  // row 0: c0, [c1 c2]
  // The anchor's cell covers grid columns 1 and 2 and the focus is in column 0, so the rectangle
  // runs over columns 0 to 2 and rows 0 to 2.
  tables_cmd::apply_extended_selection(s, Selection{in_cell(0, 1), in_cell(2, 0)});
  ASSERT_NE(tables_cmd::live_rect(s), nullptr);
  EXPECT_EQ(s.cell_rect()->left_column, 0u);
  EXPECT_EQ(s.cell_rect()->right_column, 2u);
  EXPECT_EQ(s.cell_rect()->bottom_row, 2u);
  // From the paragraph before the table into a cell: the focus takes its whole row.
  tables_cmd::apply_extended_selection(s, Selection{Pos{StoryRef::body(), {0}, 2}, in_cell(1, 0)});
  EXPECT_EQ(s.selection().anchor, (Pos{StoryRef::body(), {0}, 2}));
  // Widened from cell 0, where it was asked for, to the end of the row's last cell, offset 4 in
  // "r1c2".
  EXPECT_EQ(s.selection().focus, in_cell(1, 2, 4));
  ASSERT_TRUE(s.cell_extension().has_value());
  // The focus as asked for is kept beside the widened selection, which no longer shows it.
  EXPECT_EQ(s.cell_extension()->second.focus, in_cell(1, 0));
}

// The same deletion of whole rows as tested above, this time reached through the ordinary
// Backspace command, which has to notice the cell rectangle first.
TEST(TableExtendedSelection, BackspaceOnWholeRowsThroughTheDispatcher) {
  Session s;
  load_table(s, 3, 2);
  caret(s, 1, 0);
  ASSERT_TRUE(s.execute("table.selectRow", J("{}")));
  ASSERT_TRUE(s.execute("text.backspace", J("{}")));
  EXPECT_EQ(rows_of(table(s)), (std::vector<std::string>{"r0c0,r0c1", "r2c0,r2c1"}));
}

}  // namespace
}  // namespace tavix::word
