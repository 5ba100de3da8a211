// Selection and Go To: setting, moving (hidden lines, Ctrl+arrow, extend,
// merged areas), stepping inside a selection, regions, whole lines, Go To
// and Go To Special.
#include <gtest/gtest.h>

#include "common/text/tests/expect_results.h"
#include "sheet/engine/cmd/edit_select.h"
#include "sheet/engine/tests/edit_fixture.h"

namespace tavix {
namespace {

// Drives the selection commands by id and checks their JSON answers along with the window's
// selection, active cell and anchor. Tests put cells in place through commands, but write merges,
// hidden rows, names, tables and extra sheets straight into the workbook. Because a command starts
// from the selection the last one left, many checks select a starting range again first.
class SelectTest : public EditFixture {
protected:
  JsonValue move(int dr, int dc, bool extend = false, bool jump = false) {
    return run("selection.move", {{"dr", dr}, {"dc", dc}, {"extend", extend}, {"jump", jump}});
  }
  void hide_row(uint32_t row) { sheet_mut().rows[row].hidden = true; }
};

TEST_F(SelectTest, SetReadsRangesActiveCellAndSheet) {
  JsonValue r = run("selection.set", {{"range", "A1:B2,D4"}});
  EXPECT_EQ(r, (JsonValue{{"selection", "A1:B2,D4"}, {"active", "D4"}}));
  // `CellRef` counts from zero, so {3, 3} is D4: with several ranges, the active cell and the
  // anchor both come from the last one.
  EXPECT_EQ(window().anchor, (CellRef{3, 3}));
  r = run("selection.set", {{"range", "A1:B2"}, {"active", "B2"}});
  EXPECT_EQ(r["active"], "B2");
  // Naming an active cell does not move the anchor, which stays at A1, the range's first corner.
  EXPECT_EQ(window().anchor, (CellRef{0, 0}));

  window().workbook_mut().sheets.push_back(Shared<Sheet>::make("Sheet2"));
  r = run("selection.set", {{"range", "Sheet2!C3"}});
  // A sheet name in the range switches the active sheet as well, and the answer gives the
  // selection without that name.
  EXPECT_EQ(window().workbook->active_sheet, 1u);
  EXPECT_EQ(r["selection"], "C3");
  EXPECT_EQ(error_of("selection.set", {{"range", "Nope!A1"}}),
            "invalid parameters for `range`: no sheet named `Nope`");
  EXPECT_EQ(error_of("selection.set", {{"range", "A1:"}}), "invalid parameters for `range`: not a range: `A1:`");
}

TEST_F(SelectTest, SetWidensToMergedAreasRepeatedly) {
  sheet_mut().merges = {RangeRef::from_corners(1, 1, 2, 2), RangeRef::from_corners(2, 2, 4, 4)};  // B2:C3, C3:E5
  // B2 lies in the first area only. Widening to B2:C3 takes in C3, a corner of the second area,
  // and so the selection grows again to B2:E5.
  EXPECT_EQ(run("selection.set", {{"range", "B2"}})["selection"], "B2:E5");
}

TEST_F(SelectTest, MoveSkipsHiddenLinesWithinTheLimit) {
  hide_row(1);
  EXPECT_EQ(move(1, 0)["active"], "A3");
  select("A1");
  // These are rows 2 to 150,001 in A1 text, so the first visible row below A1 is further off than
  // a move may skip.
  for (uint32_t r = 1; r <= 150'000; ++r) hide_row(r);
  // 100,000 extra steps from A2 end on a row that is still hidden.
  EXPECT_EQ(move(1, 0)["active"], "A100002");
  select("A1");
  // A move off the top of the sheet is no error: the active cell stays in row 1.
  EXPECT_EQ(move(-1, 0)["active"], "A1");
}

TEST_F(SelectTest, JumpToTheDataEdge) {
  for (const char* c : {"A2", "A3", "A4", "A8"}) type(c, "1");
  type("C1", "1");
  struct Case {
    const char* from;
    int dr, dc;
    const char* to;
  };
  const Case cases[] = {
      {"A2", 1, 0, "A4"},         // inside a block: its last filled cell
      {"A4", 1, 0, "A8"},         // from the end of a block: the next filled cell
      {"A8", 1, 0, "A1048576"},   // nothing below within the used area: the edge
      {"A1", 1, 0, "A2"},         // from an empty cell: the first filled one
      {"A8", -1, 0, "A4"},
      {"A1", 0, 1, "C1"},
      {"C1", 0, 1, "XFD1"},
      {"A1", -1, 0, "A1"},        // already at the edge
      {"A2", 0, 0, "A2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
    select(c.from);
    EXPECT_EQ(move(c.dr, c.dc, false, true)["active"], c.to);
  }
  // F6 on an empty sheet: with no filled cell to stop at, the jump runs to the last column or the
  // first row.
  EXPECT_EQ(jump_to_data_edge(Sheet(), CellRef{5, 5}, 0, 1), (CellRef{5, kMaxCol}));
  EXPECT_EQ(jump_to_data_edge(Sheet(), CellRef{5, 5}, -1, 0), (CellRef{0, 5}));
}

TEST_F(SelectTest, ExtendGrowsFromTheAnchor) {
  select("A1:B2", "A1");
  // The corner opposite the anchor moves while the active cell stays: B2 goes to C2 here, then to
  // C1 in the next move, which shrinks the selection to one row.
  JsonValue r = move(0, 1, true);
  EXPECT_EQ(r, (JsonValue{{"selection", "A1:C2"}, {"active", "A1"}}));
  r = move(-1, 0, true);
  EXPECT_EQ(r["selection"], "A1:C1");
  r = move(0, 0, true, true);
  EXPECT_EQ(r["selection"], "A1:C1");
}

TEST_F(SelectTest, MovingAroundMergedAreas) {
  sheet_mut().merges = {RangeRef::from_corners(1, 1, 2, 2)};  // B2:C3
  select("B2");
  EXPECT_EQ(window().selection.front().to_a1(), "B2:C3");
  // The step leaves from the area's far side: right of B2:C3 is D2, not C2, and below it is B4.
  EXPECT_EQ(move(0, 1), (JsonValue{{"selection", "D2"}, {"active", "D2"}}));
  select("B2");
  EXPECT_EQ(move(1, 0)["active"], "B4");
  select("A3");
  // A plain step from A3 lands on B3, inside the area, so the whole area is selected and its top
  // left cell becomes active.
  EXPECT_EQ(move(0, 1), (JsonValue{{"selection", "B2:C3"}, {"active", "B2"}}));
}

TEST_F(SelectTest, NextStepsThroughTheFrameAndWraps) {
  // Where the active cell goes (the whole answer when it holds more); the
  // selection stays.
  const auto next = [&](const char* range, const char* active, bool forward, bool by_row) -> std::string {
    select(range, active);
    const JsonValue r = run("selection.next", {{"forward", forward}, {"byRow", by_row}});
    EXPECT_EQ(selection_text(), range);
    return r.size() == 1 && r.contains("active") && r["active"].is_string() ? r["active"].get<std::string>() : r.dump();
  };
  // Without `byRow` the order runs down the columns, A1, A2, B1, B2; with it, along the rows, A1,
  // B1, A2, B2. Both directions wrap at the ends, and a single cell stays where it is.
  expect_calls<const char*, const char*, bool, bool, std::string>(next, {
      {"A1:B2", "B2", true, false, "A1"},  {"A1:B2", "A1", false, false, "B2"}, {"A1:B2", "A1", true, false, "A2"},
      {"A1:B2", "A2", true, false, "B1"},  {"A1:B2", "A1", true, true, "B1"},   {"A1:B2", "B1", true, true, "A2"},
      {"A1:B2", "A2", false, true, "B1"},  {"C3", "C3", true, false, "C3"},
  });
}

TEST_F(SelectTest, SelectAllRegionRowsAndColumns) {
  for (const char* c : {"B2", "C2", "B3", "C3"}) type(c, "1");
  select("B2");
  // The first call takes the filled block around the active cell; the second, with that block
  // already selected, takes the whole sheet. F9 has no filled block around it, so one call is
  // enough there.
  EXPECT_EQ(run("edit.selectAll")["selection"], "B2:C3");
  EXPECT_EQ(run("edit.selectAll")["selection"], "A1:XFD1048576");
  select("F9");
  EXPECT_EQ(run("edit.selectAll")["selection"], "A1:XFD1048576");
  EXPECT_EQ(window().active_cell.to_a1(), "F9");
  // From the selection `from`, the command selects `selection` with its
  // anchor at `anchor`.
  const auto expect_selects = [&](std::string_view from, std::string_view id, std::string_view selection,
                                  std::string_view anchor) {
    SCOPED_TRACE(id);
    select(from);
    EXPECT_EQ(run(id)["selection"], selection);
    EXPECT_EQ(window().anchor.to_a1(), anchor);
  };
  expect_selects("C3", "selection.currentRegion", "B2:C3", "B2");
  expect_selects("B2:C5", "selection.row", "2:5", "A2");
  expect_selects("B2:C5", "selection.column", "B:C", "B1");
}

TEST_F(SelectTest, GoToReferencesNamesAndTables) {
  EXPECT_EQ(run("edit.goTo", {{"reference", "$A$1:$B$2"}})["selection"], "A1:B2");
  window().workbook_mut().names.mut().push_back(DefinedName{"Total", std::nullopt, "$D$4:$D$6", "", false});
  // The name is found although its case differs from `Total`, and the dollar signs do not appear
  // in the answer.
  EXPECT_EQ(run("edit.goTo", {{"reference", "total"}})["selection"], "D4:D6");
  EXPECT_EQ(run("edit.goTo", {{"range", "C7"}})["selection"], "C7");

  window().workbook_mut().sheets.push_back(Shared<Sheet>::make("Data"));
  Table t;
  t.name = "Sales";
  t.range = RangeRef::from_corners(0, 0, 4, 1);
  t.header_row = true;
  sheet_mut(1).tables.push_back(t);
  // The table covers A1:B5, but its name selects only the rows below the header, and the active
  // sheet changes to the one that holds it.
  EXPECT_EQ(run("edit.goTo", {{"reference", "Sales"}})["selection"], "A2:B5");
  EXPECT_EQ(window().workbook->active_sheet, 1u);

  const WorkbookRef before = window().workbook;
  EXPECT_EQ(error_of("edit.goTo", {{"reference", "nowhere"}}), "Reference isn't valid.");
  EXPECT_EQ(error_of("edit.goTo"), "invalid parameters for `edit.goTo`: missing `reference`");
  EXPECT_EQ(window().workbook, before);
}

TEST_F(SelectTest, GoToSpecialFindsCellsByKind) {
  type_cells({{"B2", "=1+1"}, {"B3", "=1/0"}, {"D2", "=\"x\""}, {"A1", "7"}});
  select("A1");
  JsonValue r = run("edit.goToSpecial", {{"kind", "formulas"}});
  // B2 and B3 join into one range, so three cells give two ranges; the count is of cells.
  EXPECT_EQ(r, (JsonValue{{"selection", "B2:B3,D2"}, {"count", 3}}));
  EXPECT_EQ(window().active_cell.to_a1(), "B2");
  // Selected anew before each search: a single cell lets the search reach the rest of the sheet,
  // while a larger selection, such as A1:B2 below, limits it.
  select("A1");
  EXPECT_EQ(run("edit.goToSpecial", {{"kind", "errors"}})["selection"], "B3");
  select("A1");
  EXPECT_EQ(run("edit.goToSpecial", {{"kind", "constants"}})["selection"], "A1");
  select("A1:B2");
  EXPECT_EQ(run("edit.goToSpecial")["selection"], "A2,B1");  // blanks, by column then row
  select("A1");
  // D3 is itself empty: its column comes from D2 and its row from B3.
  EXPECT_EQ(run("edit.goToSpecial", {{"kind", "lastCell"}})["selection"], "D3");

  EXPECT_EQ(error_of("edit.goToSpecial", {{"kind", "comments"}}), "No cells were found.");
  EXPECT_EQ(error_of("edit.goToSpecial", {{"kind", "sparkles"}}),
            "invalid parameters for `edit.goToSpecial`: unknown kind `sparkles`");
  select("A1:D1048576");  // 4,194,304 cells
  // The size is checked before the kind, so even an unknown kind gets the range error.
  EXPECT_EQ(error_of("edit.goToSpecial", {{"kind", "sparkles"}}),
            "invalid parameters for `edit.goToSpecial`: range too large");
  select("A1:C1048576");  // 3,145,728 cells: visited
  // The two are the typed 7 in A1 and the result 2 of the formula in B2; the error in B3 is not a
  // number.
  EXPECT_EQ(run("edit.goToSpecial", {{"kind", "numbers"}})["count"], 2);
}

TEST_F(SelectTest, GoToSpecialKeepsAtMostTwoThousandRanges) {
  Sheet& s = sheet_mut();
  // Every other row is filled, so no two cells join and 2,500 separate ranges are found. The count
  // reports them all, though the selection is cut to the limit.
  for (uint32_t i = 0; i < 2500; ++i) s.set_cell(i * 2, 0, Cell::from_value(Value::number(i)));
  select("A1");
  JsonValue r = run("edit.goToSpecial", {{"kind", "numbers"}});
  EXPECT_EQ(r["count"], 2500);
  EXPECT_EQ(window().selection.size(), kMaxGoToSpecialRanges);
}

TEST_F(SelectTest, EveryCommandNeedsAWorkbook) {
  state.close_window(0);
  for (const char* id : {"selection.set", "selection.move", "selection.next", "edit.selectAll",
                         "selection.currentRegion", "selection.row", "selection.column", "edit.goTo",
                         "edit.goToSpecial"}) {
    // No parameters are passed, so this also shows that the check for a workbook comes first:
    // `edit.goTo` would otherwise report its missing `reference`.
    EXPECT_EQ(error_of(id), std::string("command `") + id + "` is not available right now: no workbook open");
  }
}

}  // namespace
}  // namespace tavix
