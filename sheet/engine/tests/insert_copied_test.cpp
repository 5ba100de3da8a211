// Insert Copied Cells and Insert Cut Cells: the three kinds of copied area,
// moves of cut lines, refusals that change nothing, one undo step for the
// whole command, and the rollback when a later step fails.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "edit_fixture.h"
#include "sheet/engine/cmd/sheet_structure.h"

namespace tavix {
namespace {

class InsertCopiedTest : public EditFixture {
protected:
  void fresh() {
    state = EngineState();
    SetUp();
  }
  // Column A holds its row number, column B "b" and the row number.
  void fill_rows(int last) {
    for (int r = 1; r <= last; ++r) {
      type("A" + std::to_string(r), std::to_string(r));
      type("B" + std::to_string(r), "b" + std::to_string(r));
    }
  }
  std::vector<std::string> column(std::string_view col, int last) {
    std::vector<std::string> out;
    for (int r = 1; r <= last; ++r) out.push_back(shown(std::string(col) + std::to_string(r)));
    return out;
  }
};

TEST_F(InsertCopiedTest, EmptyClipboardIsRefused) {
  EXPECT_EQ(error_of("home.insertCopiedCells"),
            "command `home.insertCopiedCells` is not available right now: the clipboard is empty");
  // Past the availability check the handler gives its own message.
  const CommandResult direct = insert_copied_cells_command(state, JsonValue::object());
  ASSERT_FALSE(direct.has_value());
  EXPECT_EQ(direct.error(), "Nothing to paste.");
}

TEST_F(InsertCopiedTest, CopiedRowsInsertWholeRowsAndOneUndoRemovesBoth) {
  fill_rows(12);
  type("C14", "=A10+A3");
  run("edit.copy", {{"range", "3:5"}});
  const WorkbookRef before = window().workbook;
  const std::size_t undo_before = window().undo.size();
  run("home.insertCopiedCells", {{"at", "A10"}});
  EXPECT_EQ(selection_text(), "10:12");
  EXPECT_EQ(window().active_cell, (CellRef{9, 0}));
  EXPECT_EQ(column("A", 15), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "9", "3", "4", "5",
                                                       "10", "11", "12"}));
  EXPECT_EQ(shown("B11"), "b4");
  // The formula below moved with its row and still reads the old A10.
  EXPECT_EQ(input("C17"), "=A13+A3");
  // The clipboard was taken in this window: it is spent.
  EXPECT_FALSE(state.clipboard.has_value());
  EXPECT_EQ(error_of("home.insertCopiedCells"),
            "command `home.insertCopiedCells` is not available right now: the clipboard is empty");
  ASSERT_EQ(window().undo.size(), undo_before + 1);
  EXPECT_EQ(window().undo.back().label, "Insert Copied Cells");
  EXPECT_EQ(state.command_log.back().id, "home.insertCopiedCells");
  run("edit.undo");
  EXPECT_EQ(window().workbook.get(), before.get());
  EXPECT_EQ(shown("A10"), "10");
}

TEST_F(InsertCopiedTest, ColumnsAndBlocks) {
  struct Case {
    std::string copy;
    JsonValue params;
    std::string selection;
    std::vector<std::pair<std::string, std::string>> shown;  // cell, text
  };
  const std::vector<Case> cases{
      // Whole columns insert whole columns; the paste starts in the first
      // row the copied columns use.
      {"B:C", {{"at", "E1"}}, "E:F", {{"E1", "b1"}, {"F1", ""}, {"G1", ""}, {"E3", "b3"}}},
      // Cut at the last column: the destination is the one column XFD.
      {"B:B", {{"at", "XFD1"}}, "XFD:XFD", {{"XFD2", "b2"}}},
      {"A2:B3", {{"at", "A3"}, {"shift", "right"}}, "A3:B4", {{"A3", "2"}, {"B4", "b3"}, {"C3", "3"}, {"D4", "b4"}}},
      // A shift that is not a JSON string counts as absent: down.
      {"A2:B3", {{"at", "A1"}, {"shift", 5}}, "A1:B2", {{"A1", "2"}, {"B2", "b3"}, {"A3", "1"}, {"B5", "b3"}}},
      {"A2:B3", {{"sheet", 0}, {"at", "Sheet1!C1"}}, "C1:D2", {{"C1", "2"}, {"C3", ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.copy + " " + c.params.dump());
    fresh();
    fill_rows(4);
    run("edit.copy", {{"range", c.copy}});
    run("home.insertCopiedCells", c.params);
    EXPECT_EQ(selection_text(), c.selection);
    for (const auto& [cell, text] : c.shown) EXPECT_EQ(shown(cell), text) << cell;
    run("edit.undo");
    EXPECT_EQ(column("A", 4), (std::vector<std::string>{"1", "2", "3", "4"}));
  }
}

TEST_F(InsertCopiedTest, RefusalsChangeNothing) {
  struct Case {
    std::string copy;
    bool cut;
    JsonValue params;
    std::string error;
  };
  const std::vector<Case> cases{
      {"B2:C3", false, {{"at", "XFD1"}}, "The copied cells don't fit on the sheet at this position."},
      {"B2:C3", false, {{"at", "A1048576"}}, "The copied cells don't fit on the sheet at this position."},
      {"B2:C3", false, {{"shift", "Down"}},
       "invalid parameters for `home.insertCopiedCells`: unknown `shift`: Down (down or right)"},
      // A bad shift fails even where it would not be used.
      {"2:3", false, {{"shift", "up"}},
       "invalid parameters for `home.insertCopiedCells`: unknown `shift`: up (down or right)"},
      {"A:XFD", false, {}, "The copy area is the whole sheet; there is no room to insert it."},
      {"B2:C3", true, {{"at", "A9"}},
       "Insert Cut Cells works on whole rows or columns; cut whole rows or columns, or use Paste."},
      {"3:5", true, {{"at", "A4"}}, "The cut rows or columns can't be inserted inside themselves."},
      {"3:5", true, {{"at", "A5"}}, "The cut rows or columns can't be inserted inside themselves."},
      {"B:C", true, {{"at", "C1"}}, "The cut rows or columns can't be inserted inside themselves."},
      {"B2:C3", false, {{"at", "not a cell"}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.copy + " " + c.params.dump());
    fresh();
    fill_rows(6);
    run(c.cut ? "edit.cut" : "edit.copy", {{"range", c.copy}});
    const WorkbookRef before = window().workbook;
    const std::string selection = selection_text();
    const std::size_t undo_before = window().undo.size();
    const std::string error = error_of("home.insertCopiedCells", c.params);
    if (!c.error.empty()) {
      EXPECT_EQ(error, c.error);
    }
    EXPECT_EQ(window().workbook.get(), before.get());
    EXPECT_EQ(selection_text(), selection);
    EXPECT_EQ(window().undo.size(), undo_before);
    ASSERT_TRUE(state.clipboard.has_value());
    EXPECT_EQ(state.clipboard->cut, c.cut);
  }
}

TEST_F(InsertCopiedTest, CutRowsAndColumnsMove) {
  struct Case {
    std::string cut;
    std::string at;
    std::string selection;
    std::vector<std::string> column_a;  // rows 1..12 afterwards
  };
  const std::vector<Case> cases{
      // Below the cut: the moved rows end directly above the former row 10.
      {"3:5", "A10", "7:9", {"1", "2", "6", "7", "8", "9", "3", "4", "5", "10", "11", "12"}},
      // Above the cut: the cut rows are pushed on by the insertion first.
      {"8:9", "A3", "3:4", {"1", "2", "8", "9", "3", "4", "5", "6", "7", "10", "11", "12"}},
      // On the first cut line or just after the last: nothing moves.
      {"3:5", "A3", "3:5", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"}},
      {"3:5", "A6", "3:5", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cut + " at " + c.at);
    fresh();
    fill_rows(12);
    type("D1", "=SUM(A3:A5)");
    run("edit.cut", {{"range", c.cut}});
    const std::size_t undo_before = window().undo.size();
    run("home.insertCopiedCells", {{"at", c.at}});
    EXPECT_EQ(selection_text(), c.selection);
    EXPECT_EQ(column("A", 12), c.column_a);
    // The formula follows the moved cells, so its total never changes.
    EXPECT_EQ(shown("D1"), "12");
    EXPECT_FALSE(state.clipboard.has_value());
    ASSERT_EQ(window().undo.size(), undo_before + 1);
    run("edit.undo");
    EXPECT_EQ(column("A", 12), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11",
                                                         "12"}));
  }
}

TEST_F(InsertCopiedTest, CutColumnsMoveRight) {
  type_cells({{"A1", "a"}, {"B1", "b"}, {"C1", "c"}, {"D1", "d"}, {"E1", "=B1&C1"}});
  run("edit.cut", {{"range", "B:C"}});
  run("home.insertCopiedCells", {{"at", "E1"}});
  EXPECT_EQ(selection_text(), "C:D");
  EXPECT_EQ(shown("A1") + shown("B1") + shown("C1") + shown("D1"), "adbc");
  EXPECT_EQ(input("E1"), "=C1&D1");
}

TEST_F(InsertCopiedTest, CutFromAnotherWindowIsACopy) {
  fill_rows(3);
  run("edit.cut", {{"range", "B2:B3"}});
  state.new_blank_window();
  run("home.insertCopiedCells", {{"at", "A1"}});
  EXPECT_EQ(shown("A1"), "b2");
  EXPECT_EQ(shown("A2"), "b3");
  EXPECT_EQ(selection_text(), "A1:A2");
  // Not taken in this window: the clipboard stays.
  EXPECT_TRUE(state.clipboard.has_value());
}

TEST_F(InsertCopiedTest, FailingPasteRollsBackTheInsertion) {
  fill_rows(4);
  run("edit.copy", {{"range", "2:3"}});
  // A clipboard that names a sheet its workbook lacks: the rows are
  // inserted, then the paste step fails.
  state.clipboard->sheet = 7;
  const EngineClipboard clip = *state.clipboard;
  const WorkbookRef before = window().workbook;
  select("B2");
  const std::size_t undo_before = window().undo.size();
  EXPECT_EQ(error_of("home.insertCopiedCells", {{"at", "A1"}}), "The copied sheet no longer exists.");
  EXPECT_EQ(window().workbook.get(), before.get());
  EXPECT_EQ(column("A", 4), (std::vector<std::string>{"1", "2", "3", "4"}));
  EXPECT_EQ(selection_text(), "B2");
  EXPECT_EQ(window().undo.size(), undo_before);
  ASSERT_TRUE(state.clipboard.has_value());
  EXPECT_EQ(state.clipboard->sheet, 7u);
  EXPECT_EQ(state.clipboard->source_range, clip.source_range);
  EXPECT_EQ(state.clipboard->workbook.get(), clip.workbook.get());
  // The dependency graph describes the restored workbook again.
  type("C1", "=A4*2");
  EXPECT_EQ(shown("C1"), "8");
}

}  // namespace
}  // namespace tavix
