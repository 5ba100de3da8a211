// Undo and redo: snapshot swaps, the `steps` parameter, the watch list kept
// out of the history, and a calculation state that follows the swapped
// workbook.
#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sheet/calc/recalc.h"
#include "sheet/engine/engine_state.h"
#include "sheet/engine/execute.h"
#include "sheet/engine/detail/undo.h"
#include "sheet/engine/tests/edit_fixture.h"
#include "sheet/formula/language.h"

namespace tavix {
namespace {

class UndoTest : public EditFixture {
protected:
  Value at(uint32_t row, uint32_t col) { return window().workbook->sheet(0)->value_at(row, col); }
  void add_watch(std::string formula) {
    window().workbook_mut().names.mut().push_back(DefinedName{std::string(kWatchName), std::nullopt,
                                                              std::move(formula), "", true});
  }
  const DefinedName* watch() {
    for (const DefinedName& n : *window().workbook->names) {
      if (n.name == kWatchName) return &n;
    }
    return nullptr;
  }
};

TEST_F(UndoTest, NothingToUndoOrRedoInAFreshWindow) {
  EXPECT_EQ(error_of("edit.undo"), "command `edit.undo` is not available right now: nothing to undo");
  EXPECT_EQ(error_of("edit.redo"), "command `edit.redo` is not available right now: nothing to redo");
  type("A1", "1");
  run("edit.undo");
  EXPECT_EQ(error_of("edit.undo"), "command `edit.undo` is not available right now: nothing to undo");
  run("edit.redo");
}

TEST_F(UndoTest, EnterUndoRedo) {
  window().set_selection({RangeRef::from_corners(0, 0, 1, 1)}, {0, 0}, {0, 0});
  type("A1", "5");
  window().set_selection({RangeRef::single({9, 9})}, {9, 9}, {9, 9});
  const uint64_t version = window().version;

  EXPECT_EQ(run("edit.undo"), JsonValue({{"undone", "Enter Cell"}}));
  EXPECT_TRUE(at(0, 0).is_empty());
  EXPECT_FALSE(window().is_dirty());  // the very workbook that was opened
  EXPECT_EQ(window().workbook.get(), window().saved_workbook.get());
  EXPECT_EQ(window().selection, std::vector<RangeRef>{RangeRef::from_corners(0, 0, 1, 1)});
  EXPECT_EQ(window().version, version + 1);

  EXPECT_EQ(run("edit.redo"), JsonValue({{"redone", "Enter Cell"}}));
  EXPECT_EQ(at(0, 0).as_number(), 5);
  EXPECT_TRUE(window().is_dirty());
  // The selection the window had before the undo.
  EXPECT_EQ(window().selection, std::vector<RangeRef>{RangeRef::single({9, 9})});
  EXPECT_EQ(window().version, version + 2);
  // Undo and redo are logged but push no step of their own.
  EXPECT_EQ(state.command_log.back().id, "edit.redo");
  EXPECT_EQ(window().undo.size(), 1u);
}

TEST_F(UndoTest, StepsUndoesAsManyAsThereAreNewestFirst) {
  run("range.setValues", {{"range", "A1"}, {"values", {1}}});  // c1
  type("A2", "2");                                             // c2
  type("A3", "3");                                             // c3
  const uint64_t version = window().version;
  EXPECT_EQ(run("edit.undo", {{"steps", 5}}), JsonValue({{"undone", "Set Values"}}));
  EXPECT_TRUE(at(0, 0).is_empty() && at(1, 0).is_empty() && at(2, 0).is_empty());
  EXPECT_EQ(window().version, version + 1);  // one increment whatever the count
  ASSERT_EQ(window().redo.size(), 3u);
  run("edit.redo");
  EXPECT_EQ(at(0, 0).as_number(), 1);
  EXPECT_TRUE(at(1, 0).is_empty());
  EXPECT_EQ(run("edit.redo", {{"steps", 2}}), JsonValue({{"redone", "Enter Cell"}}));
  EXPECT_EQ(at(2, 0).as_number(), 3);
}

TEST_F(UndoTest, StepsThatAreNoNonNegativeIntegerMeanOne) {
  const JsonValue cases[] = {JsonValue(-2), JsonValue(1.5), JsonValue("3"), JsonValue(0), JsonValue(nullptr),
                             JsonValue(2.0)};
  for (const JsonValue& steps : cases) {
    SCOPED_TRACE(steps.dump());
    type_cells({{"A1", "1"}, {"A1", "2"}, {"A1", "3"}});
    run("edit.undo", {{"steps", steps}});
    EXPECT_EQ(at(0, 0).as_number(), 2);
  }
  // Far beyond 32 bits: every step there is.
  run("edit.undo", {{"steps", 18446744073709551615ull}});
  EXPECT_TRUE(window().undo.empty());
}

TEST_F(UndoTest, TheWatchListIsNotUndone) {
  type("A1", "1");
  add_watch("Sheet1!$A$1");  // as the watch command would, after the edit
  run("edit.undo");
  ASSERT_NE(watch(), nullptr);
  EXPECT_EQ(watch()->formula, "Sheet1!$A$1");
  run("edit.redo");
  ASSERT_NE(watch(), nullptr);
  EXPECT_EQ(watch()->formula, "Sheet1!$A$1");

  // A watch removed later stays removed when an older edit is undone.
  type("B1", "2");
  window().workbook_mut().names.mut().clear();
  run("edit.undo");
  EXPECT_EQ(watch(), nullptr);
}

TEST_F(UndoTest, WithoutAWatchListTheSnapshotIsSharedNotCopied) {
  type("A1", "1");
  const Workbook* snapshot = window().undo.back().workbook.get();
  run("edit.undo");
  EXPECT_EQ(window().workbook.get(), snapshot);
}

TEST_F(UndoTest, CalculationFollowsTheRestoredWorkbook) {
  type_cells({{"A1", "1"}, {"B1", "=A1*2"}, {"A1", "5"}});
  EXPECT_EQ(at(0, 1).as_number(), 10);
  run("edit.undo");
  EXPECT_EQ(at(0, 1).as_number(), 2);
  run("edit.undo");  // the formula is gone
  type("A1", "7");
  EXPECT_TRUE(at(0, 1).is_empty());
  run("edit.undo");
  run("edit.redo");
  // The new change emptied the redo list: the formula cannot come back.
  EXPECT_EQ(error_of("edit.redo"), "command `edit.redo` is not available right now: nothing to redo");
  EXPECT_TRUE(at(0, 1).is_empty());
  type("B1", "=A1+1");
  type("A1", "9");
  EXPECT_EQ(at(0, 1).as_number(), 10);
}

TEST_F(UndoTest, DirectRunOnAnEmptyListChangesOnlyTheCounter) {
  const Workbook* before = window().workbook.get();
  const uint64_t version = window().version;
  CommandResult r = undo_command(state, JsonValue::object());
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(*r, JsonValue({{"undone", ""}}));
  EXPECT_EQ(window().workbook.get(), before);
  EXPECT_EQ(window().version, version + 1);
}

// A whole column read as far as the used range reaches: after an undo and a
// redo the next edit that grows the used range still runs the formula again.
TEST_F(UndoTest, AWholeColumnReaderFollowsTheUsedRangeAfterUndoAndRedo) {
  type("A1", "=ROW(A:A)");
  run("edit.undo");
  run("edit.redo");
  type("Z100", "1");
  const Sheet& sheet = *window().workbook->sheet(0);
  const auto spill = sheet.spill_ranges.find(CellRef{0, 0});
  ASSERT_NE(spill, sheet.spill_ranges.end());
  EXPECT_EQ(spill->second.end.row, 99u);
  EXPECT_EQ(sheet.value_at(99, 0).as_number(), 100.0);
}


// Formulas whose spill would change what they read have no stable value:
// the incremental calculation must not grow them edit after edit, and a
// full calculation of the same workbook must agree.
TEST_F(UndoTest, ASpillNeverFeedsTheReadsThatSizeIt) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> inputs;
    std::vector<std::pair<std::string, std::string>> expect;  // cell, display text
  };
  const std::vector<Case> cases = {
      // Over its own cells: a circular reference as a whole.
      {{{"A1", "1"}, {"A3", "=TRIMRANGE(A:A)"}, {"C2", "=C1:C3"}}, {{"A3", "#CIRC!"}, {"A4", ""}, {"C2", "#CIRC!"}, {"C3", ""}}},
      // Sized by the used range each other's spill would widen: each sees
      // the used range without the spills of such formulas.
      {{{"A1", "1"}, {"A2", "2"}, {"F3", "=A:A"}, {"B3", "=ROW(A:A)"}},
       {{"F3", "1"}, {"F5", "0"}, {"F11", "0"}, {"F12", ""}, {"B3", "1"}, {"B11", "9"}, {"B12", ""}}},
      {{{"A1", "1"}, {"A2", "2"}, {"A3", "3"}, {"B3", "=TRIMRANGE(A:A)"}, {"C1", "=ROW(A:A)"}},
       {{"B3", "1"}, {"B5", "3"}, {"C1", "1"}, {"C9", "9"}, {"C10", ""}}},
      // A sum over a column holds every spilled value, even past the area
      // that sized the spill.
      {{{"A1", "1"}, {"A2", "2"}, {"C2", "=A:A*2"}, {"D1", "=SUM(C:C)"}, {"E1", "=SUBTOTAL(9,C:C)"}},
       {{"C3", "4"}, {"D1", "6"}, {"E1", "6"}}},
      // The mix a random run met: a block filled with a formula over its
      // own column (TRIMRANGE(B:B) in column B).
      {{{"A1:B3", "=TRIMRANGE(A:A)"}, {"A1", "1"}},
       {{"A2", "#CIRC!"}, {"A3", "#CIRC!"}, {"A4", ""}, {"B1", "#CIRC!"}, {"B3", "#CIRC!"}, {"B4", ""}}},
  };
  for (const Case& c : cases) {
    state.new_blank_window();
    for (const auto& [cell, input] : c.inputs) {
      if (cell.find(':') != std::string::npos) {
        run("range.fill", {{"range", cell}, {"input", input}});
      } else {
        type(cell, input);
      }
    }
    type("Z9", "x");  // one more edit, which widens the used range to row 9: nothing else may grow
    const Workbook& incremental = *window().workbook;
    Workbook full = incremental;
    CalcState fresh;
    recalculate_workbook(fresh, full);
    const std::string label = c.inputs.back().first + " " + c.inputs.back().second;
    EXPECT_EQ(incremental.sheet(0)->spill_ranges, full.sheet(0)->spill_ranges) << label;
    for (const auto& [cell, text] : c.expect) {
      const CellRef at = *parse_cell_ref(cell);
      EXPECT_EQ(incremental.sheet(0)->value_at(at.row, at.col).display_text(), text) << label << " at " << cell;
      EXPECT_EQ(full.sheet(0)->value_at(at.row, at.col).display_text(), text) << label << " at " << cell << " (full)";
    }
  }
}

}  // namespace
}  // namespace tavix
