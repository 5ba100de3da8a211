// What-if analysis: trials on a private copy never reach the workbook, goal
// seek's search, data tables by substitution, and scenarios with their
// store and summary sheet.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "sheet/engine/cmd/whatif.h"
#include "sheet/engine/tests/edit_fixture.h"

namespace tavix {
namespace {

// Tests commands that compute results from substituted or combined inputs. `evaluate_with_inputs`
// is called directly, while goal seek, data tables, scenarios and consolidation run through their
// commands. A typical test types a small model with known arithmetic, runs a command, and checks
// the JSON answer, the cells written and often the input cells that must keep their values. Sheets
// are addressed by zero-based index and typing goes to the active sheet, so the order of
// `home.insertSheet` and `sheet.activate` matters.
class WhatIfTest : public EditFixture {
protected:
  // Builds the sheet, row and column key for trial inputs and results. The address must be valid,
  // as the parse result is used directly.
  CellKey key(std::string_view a1, std::size_t s = 0) {
    auto c = parse_cell_ref(a1);
    return {s, c->row, c->col};
  }
};

TEST_F(WhatIfTest, TrialsLeaveTheWorkbookAndEachOtherAlone) {
  type_cells({{"A1", "1"}, {"A2", "=A1*10"}, {"A3", "=A2+1"}});
  const WorkbookRef before = window().workbook;
  WhatIfContext context = WhatIfContext::from_window(window());
  // Answers come back in this order: v[0] is A2 and v[1] is A3.
  const std::vector<CellKey> results{key("A2"), key("A3")};
  const TrialInput first{key("A1"), Value::number(5)};
  auto v = evaluate_with_inputs(context, std::span(&first, 1), results);
  // With A1 at 5, A2 is 5 * 10 and A3 is one more.
  EXPECT_EQ(v[0].as_number(), 50);
  EXPECT_EQ(v[1].as_number(), 51);
  // An input into a formula cell replaces the formula for that trial only.
  const TrialInput over{key("A2"), Value::number(7)};
  v = evaluate_with_inputs(context, std::span(&over, 1), results);
  EXPECT_EQ(v[0].as_number(), 7);
  // A3 follows the replaced value: 7 + 1 = 8.
  EXPECT_EQ(v[1].as_number(), 8);
  // No input: the workbook as it was, nothing of the earlier trials.
  v = evaluate_with_inputs(context, {}, results);
  // A1 is 1 again and A2 has its formula back, although the same context served the earlier
  // trials.
  EXPECT_EQ(v[0].as_number(), 10);
  EXPECT_EQ(v[1].as_number(), 11);
  // Inputs and results on sheets that do not exist.
  const TrialInput nowhere{CellKey{9, 0, 0}, Value::number(3)};
  const CellKey missing{9, 0, 0};
  v = evaluate_with_inputs(context, std::span(&nowhere, 1), std::span(&missing, 1));
  // A sheet index out of range does not fail the call; the result simply reads as empty.
  EXPECT_TRUE(v[0].is_empty());
  // Compares pointers, not contents: the window must still hold the very same workbook object.
  EXPECT_EQ(window().workbook.get(), before.get());
  EXPECT_EQ(number("A2"), 10);
  EXPECT_EQ(input("A2"), "=A1*10");
}

TEST(WhatIfJson, ResultValues) {
  EXPECT_EQ(result_value_to_json(Value()), JsonValue());
  EXPECT_EQ(result_value_to_json(Value::number(2.5)), JsonValue(2.5));
  // JSON has no infinity, so a number that is not finite becomes null, like an empty value.
  EXPECT_EQ(result_value_to_json(Value::number(INFINITY)), JsonValue());
  EXPECT_EQ(result_value_to_json(Value::error(CellError::Value)), JsonValue("#VALUE!"));
  EXPECT_EQ(result_value_to_json(Value::boolean(true)), JsonValue(true));
  // An array is reduced to its first element.
  EXPECT_EQ(result_value_to_json(Value::from_array(Array::from_row({Value::text_from_str("x"), Value::number(1)}))),
            JsonValue("x"));
}

TEST_F(WhatIfTest, ArgumentReaders) {
  run("home.insertSheet", {{"name", "My Data"}, {"before", 1}});
  // Makes the first sheet active again, so C10 is typed there and the inserted sheet stays empty.
  run("sheet.activate", {{"sheet", 0}});
  // C10 stretches the used area to row 10. That is why `A:A` on the first sheet is cut to A1:A10,
  // while on the empty second sheet it stays a whole column.
  type("C10", "1");
  const Workbook& book = *window().workbook;
  struct Case {
    const char* text;
    std::size_t sheet;
    const char* range;
  };
  // The other cases cover sheet names matched regardless of case, blanks around the text, and
  // dollar signs, which are dropped.
  for (const Case& c : {Case{"'my data'!B5", 1, "B5"}, Case{" B5 ", 0, "B5"}, Case{"A:A", 0, "A1:A10"},
                        Case{"'My Data'!A:A", 1, "A:A"}, Case{"$B$2:$C$3", 0, "B2:C3"}}) {
    SCOPED_TRACE(c.text);
    auto r = resolve_range_text(book, c.text, "data.x");
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->sheet, c.sheet);
    EXPECT_EQ(r->range.to_a1(), c.range);
  }
  EXPECT_EQ(resolve_range_text(book, "Nope!A1", "data.x").error(),
            "invalid parameters for `data.x`: no sheet named `Nope`");
  EXPECT_EQ(resolve_range_text(book, "A1:", "data.x").error(), "invalid parameters for `data.x`: not a range: `A1:`");
  // A value that is not a string counts as missing, whereas a string naming two cells is reported
  // as not a cell.
  EXPECT_EQ(param_cell_ref(state, {{"set", 5}}, "set", "data.goalSeek").error(),
            "invalid parameters for `data.goalSeek`: missing `set`");
  EXPECT_EQ(param_cell_ref(state, {{"set", "B2:B3"}}, "set", "data.goalSeek").error(),
            "invalid parameters for `data.goalSeek`: `set` is not a cell: `B2:B3`");
}

TEST_F(WhatIfTest, GoalSeekFindsTheInputAndWritesOnce) {
  type("B2", "1");
  type("B5", "=B2*2");
  // B5 is twice B2, so the target 10 is reached at 5.
  JsonValue r = run("data.goalSeek", {{"set", "B5"}, {"to", 10}, {"changing", "B2"}});
  EXPECT_EQ(r, (JsonValue{{"converged", true}, {"iterations", 3}, {"result", 10.0}, {"value", 5.0}}));
  EXPECT_EQ(number("B2"), 5);
  // One undo is enough, because the search records a single step however many trials it makes.
  run("edit.undo");
  EXPECT_EQ(number("B2"), 1);
  // Already on target: no trial, the start value written again.
  r = run("data.goalSeek", {{"set", "B5"}, {"to", "2"}, {"changing", "B2"}});
  // The undo put B2 back to 1, so B5 is 2 and matches at once. The target is also accepted as a
  // numeric string.
  EXPECT_EQ(r["iterations"], 0);
  EXPECT_EQ(r["converged"], true);
}

TEST_F(WhatIfTest, GoalSeekThatCannotConverge) {
  struct Case {
    const char* start;
    const char* formula;
    double target;
    double written;  // NaN: only "not the start"
  };
  // Three ways to fail: the root of -10 is an error at the start, `=C1+1` does not depend on B2
  // and stays at 1, and B2^2+1 cannot fall below 1. The first two leave the start value in B2.
  for (const Case& c : {Case{"-10", "=SQRT(B2)", 3, -10}, Case{"4", "=C1+1", 5, 4}, Case{"1", "=B2^2+1", 0, NAN}}) {
    SCOPED_TRACE(c.formula);
    type("B2", c.start);
    type("B5", c.formula);
    JsonValue r = run("data.goalSeek", {{"set", "B5"}, {"to", c.target}, {"changing", "B2"}});
    EXPECT_EQ(r["converged"], false);
    // NaN compares unequal even to itself, so the marker needs `isnan`.
    if (!std::isnan(c.written)) {
      EXPECT_EQ(number("B2"), c.written);
    } else {
      EXPECT_LT(std::fabs(number("B2")), 1);  // the smallest residual: near 0
    }
  }
}

TEST_F(WhatIfTest, GoalSeekBudgetOfOneMakesOneTrial) {
  type("B2", "1");
  type("B5", "=B2*2");
  // The limit on trials comes from the workbook's calculation settings.
  window().workbook_mut().calc.max_iterations = 1;
  JsonValue r = run("data.goalSeek", {{"set", "B5"}, {"to", 10}, {"changing", "B2"}});
  EXPECT_EQ(r["iterations"], 1);
  EXPECT_EQ(r["converged"], false);
}

TEST_F(WhatIfTest, GoalSeekRefusals) {
  // C1 holds a formula and D1 a constant, so each is unfit for one role: the `set` cell needs a
  // formula and the `changing` cell a plain value.
  type_cells({{"B2", "1"}, {"B5", "=B2*2"}, {"C1", "=1"}, {"D1", "3"}});
  // A boolean, a non-numeric string and an absent `to` share one message. Where D1 and C1 are both
  // unfit, the answer is about the formula, so `set` is checked first.
  const std::vector<Refusal> cases = {
      {{{"to", 1}, {"changing", "B2"}}, "invalid parameters for `data.goalSeek`: missing `set`"},
      {{{"set", "B5"}, {"to", true}, {"changing", "B2"}}, "invalid parameters for `data.goalSeek`: `to` must be a number"},
      {{{"set", "B5"}, {"to", "abc"}, {"changing", "B2"}}, "invalid parameters for `data.goalSeek`: `to` must be a number"},
      {{{"set", "B5"}, {"changing", "B2"}}, "invalid parameters for `data.goalSeek`: `to` must be a number"},
      {{{"set", "D1"}, {"to", 1}, {"changing", "C1"}}, "Cell must contain a formula."},
      {{{"set", "Z9"}, {"to", 1}, {"changing", "B2"}}, "Cell must contain a formula."},
      {{{"set", "B5"}, {"to", 1}, {"changing", "C1"}}, "Cell must contain a value."},
      {{{"set", "Other!B5"}, {"to", 1}, {"changing", "B2"}}, "invalid parameters for `data.goalSeek`: no sheet named `Other`"},
  };
  expect_refused("data.goalSeek", cases);
}

TEST_F(WhatIfTest, GoalSeekStartsFromZeroOverText) {
  type("B2", "abc");
  // N of a text is 0, so the formula gives a number to start from instead of an error.
  type("B5", "=N(B2)*3");
  JsonValue r = run("data.goalSeek", {{"set", "B5"}, {"to", 9}, {"changing", "B2"}});
  EXPECT_EQ(r["converged"], true);
  // The search may stop close to the target instead of exactly on it, hence the tolerance around
  // 3.
  EXPECT_NEAR(number("B2"), 3, 1e-3);
}

TEST_F(WhatIfTest, DataTableModes) {
  type("B1", "2");
  type("B2", "3");
  // Column mode: inputs down D3:D5 into B2, formulas across E2:F2.
  type_cells({
      {"E2", "=B2*10"},
      {"F2", "=B2+B1"},
      {"D3", "1"},
      {"D5", "5"},  // D4 empty: the input is empty
      {"E4", "=1/0"},  // a body formula is replaced by a value
  });
  JsonValue r = run("data.dataTable", {{"range", "D2:F5"}, {"columnInput", "B2"}});
  EXPECT_EQ(r, (JsonValue{{"cells", 6}, {"mode", "column"}, {"range", "E3:F5"}, {"static", true}}));
  // Column D feeds B2 while B1 stays 2: row 3 gives 1 * 10 = 10 and 1 + 2 = 3, and the empty D4
  // makes E4 0 * 10 = 0.
  expect_numbers({{"E3", 10}, {"F3", 3}, {"E4", 0}});
  EXPECT_EQ(input("E4"), "0");
  EXPECT_EQ(number("F5"), 7);
  EXPECT_EQ(number("B2"), 3);
  // Two variables: B1 across H1:J1... corner H1 holds the formula.
  type_cells({{"H1", "=B1*B2"}, {"I1", "2"}, {"J1", "3"}, {"H2", "10"}, {"H3", "20"}});
  r = run("data.dataTable", {{"range", "H1:J3"}, {"rowInput", "B1"}, {"columnInput", "B2"}});
  EXPECT_EQ(r["mode"], "twoVariable");
  // I2 takes 2 from the top row and 10 from the left column, 2 * 10 = 20; J3 is 3 * 20 = 60.
  EXPECT_EQ(number("I2"), 20);
  EXPECT_EQ(number("J3"), 60);
  // Row mode: inputs across the top row into B1, formulas down the left.
  type("L2", "=B1+100");
  type("M1", "7");
  r = run("data.dataTable", {{"range", "L1:M2"}, {"rowInput", "B1"}, {"columnInput", ""}});
  // An empty `columnInput` counts as absent, so this is row mode. The body is a single cell and is
  // reported as `M2`, without a colon.
  EXPECT_EQ(r["mode"], "row");
  EXPECT_EQ(r["range"], "M2");
  EXPECT_EQ(number("M2"), 107);
  run("edit.undo");
  EXPECT_EQ(input("M2"), "");
}

// The corner formula tells the two inputs apart, and the table is not
// square: the top row's values go into the row input, the left column's
// into the column input, each body cell from its own row and column.
TEST_F(WhatIfTest, TwoVariableTableFeedsEachInputItsOwnValues) {
  type_cells({
      {"B1", "2"}, {"B2", "3"}, {"H1", "=B1*10+B2"}, {"I1", "1"}, {"J1", "2"}, {"H2", "5"}, {"H3", "6"}, {"H4", "7"},
  });
  JsonValue r = run("data.dataTable", {{"range", "H1:J4"}, {"rowInput", "B1"}, {"columnInput", "B2"}});
  EXPECT_EQ(r["mode"], "twoVariable");
  EXPECT_EQ(r["range"], "I2:J4");
  // I2 is 1 * 10 + 5 = 15; with the inputs swapped it would be 5 * 10 + 1 = 51. H1 stays 23, from
  // the unchanged 2 and 3.
  expect_numbers({{"I2", 15}, {"J2", 25}, {"I3", 16}, {"J4", 27}, {"B1", 2}, {"B2", 3}, {"H1", 23}});
}

// One variable: in column mode the inputs run down the left column and go
// into the column input; in row mode they run across the top row into the
// row input. The other input cell keeps its value in both.
TEST_F(WhatIfTest, OneVariableTablesFeedOnlyTheirInput) {
  type_cells({{"B1", "2"}, {"B2", "3"}, {"E1", "=B1*10+B2"}, {"D2", "4"}, {"D3", "5"}});
  run("data.dataTable", {{"range", "D1:E3"}, {"columnInput", "B2"}});
  // B1 keeps 2 while B2 takes 4 and then 5: 20 + 4 and 20 + 5.
  EXPECT_EQ(number("E2"), 24);
  EXPECT_EQ(number("E3"), 25);
  type_cells({{"G2", "=B1*10+B2"}, {"H1", "4"}, {"I1", "5"}});
  run("data.dataTable", {{"range", "G1:I2"}, {"rowInput", "B1"}});
  // Now B1 takes 4 and 5 while B2 keeps 3: 40 + 3 and 50 + 3.
  expect_numbers({{"H2", 43}, {"I2", 53}, {"B1", 2}, {"B2", 3}});
}

TEST_F(WhatIfTest, DataTableBoundsAndRefusals) {
  type("B1", "1");
  type("A1", "=B1");
  // An input cell inside the table, such as B1 in A1:C3, is refused, and so is one given as a
  // range of two cells. A number in place of an address counts as absent.
  const std::vector<Refusal> cases = {
      {{{"range", "D1:E5"}}, "invalid parameters for `data.dataTable`: give `rowInput`, `columnInput` or both"},
      {{{"range", "D1:E5"}, {"rowInput", 3}}, "invalid parameters for `data.dataTable`: give `rowInput`, `columnInput` or both"},
      {{{"range", "D1:D5"}, {"columnInput", "B1"}},
       "invalid parameters for `data.dataTable`: the table needs at least two rows and two columns"},
      // 11 x 9091 = 100001 body cells.
      {{{"range", "A1:MKR12"}, {"columnInput", "XFD1"}},
       "invalid parameters for `data.dataTable`: the table body is too large (100000 cells max)"},
      {{{"range", "A1:C3"}, {"rowInput", "B1"}}, "Input cell reference is not valid."},
      {{{"range", "D1:E5"}, {"columnInput", "B1:B2"}}, "invalid parameters for `data.dataTable`: `columnInput` is not a cell: `B1:B2`"},
  };
  expect_refused("data.dataTable", cases);
  // The same address on another sheet is no part of the table.
  run("home.insertSheet", {{"name", "S2"}, {"before", 1}});
  // Returns to the first sheet, so the unqualified A1:C3 means its cells and not those of S2.
  run("sheet.activate", {{"sheet", 0}});
  run("data.dataTable", {{"range", "A1:C3"}, {"rowInput", "S2!B1"}});
  // 1000 x 100 = 100000 body cells is accepted (row mode: 100 trials).
  JsonValue r = run("data.dataTable", {{"range", "D1:CZ1001"}, {"rowInput", "B1"}});
  // D to CZ is 101 columns, of which one holds the formulas, leaving 100. The limit itself is
  // still allowed.
  EXPECT_EQ(r["cells"], 100000);
}

TEST_F(WhatIfTest, ScenariosAddShowDeleteAndTheStore) {
  type_cells({{"B2", "1"}, {"B3", "2"}, {"B4", "=B2+B3"}});
  // The name is trimmed and the repeated B2 dropped, so two values match two cells. The formula is
  // stored as text, not as its result.
  JsonValue s = run("data.scenarioAdd", {{"name", "  Best "}, {"changing", "B2:B3,B2"}, {"values", {10, "=5*2"}}});
  EXPECT_EQ(s, (JsonValue{{"changing", "B2,B3"}, {"comment", ""}, {"name", "Best"}, {"sheet", "Sheet1"},
                          {"values", {10, "=5*2"}}}));
  // `values` is no array here, so the current contents of B2 and B3, 1 and 2, are recorded; the
  // listing below shows them.
  run("data.scenarioAdd", {{"name", "Now"}, {"changing", "B2,B3"}, {"values", 3}});
  EXPECT_EQ(error_of("data.scenarioAdd", {{"name", "best"}, {"changing", "B2"}}),
            "A scenario named 'best' already exists on this sheet.");
  EXPECT_EQ(error_of("data.scenarioAdd", {{"name", "x"}, {"changing", "B2,B3"}, {"values", {1, 2, 3}}}),
            "invalid parameters for `data.scenarioAdd`: 3 values for 2 changing cells");
  EXPECT_EQ(error_of("data.scenarioAdd", {{"name", "x"}, {"changing", " , "}}),
            "invalid parameters for `data.scenarioAdd`: no changing cells");
  EXPECT_EQ(error_of("data.scenarioAdd", {{"name", "x"}, {"changing", "A1:A33"}}),
            "invalid parameters for `data.scenarioAdd`: too many cells (at most 32)");
  EXPECT_EQ(error_of("data.scenarioAdd", {{"name", std::string(256, 'n')}, {"changing", "A1"}}),
            "invalid parameters for `data.scenarioAdd`: the name is too long (255 characters max)");
  // Sits exactly on both limits, 255 characters and 32 cells, one short of the refused cases
  // above. The quote in the comment must survive being stored inside a formula string.
  run("data.scenarioAdd", {{"name", std::string(255, 'n')}, {"changing", "A1:A32"}, {"comment", "q\"uote"}});
  JsonValue listed = run("data.scenarioManager");
  ASSERT_EQ(listed["scenarios"].size(), 3u);
  EXPECT_EQ(listed["scenarios"][1]["values"], (JsonValue{1.0, 2.0}));
  EXPECT_EQ(listed["scenarios"][2]["comment"], "q\"uote");
  // The long list is kept as several literals joined by "&".
  const auto& names = *window().workbook->names;
  // The three scenarios share one hidden defined name, whose formula carries the list.
  ASSERT_EQ(names.size(), 1u);
  EXPECT_TRUE(names[0].hidden);
  EXPECT_NE(names[0].formula.find("\"&\""), std::string::npos);

  run("data.scenarioShow", {{"name", "BEST"}});
  // The stored `=5*2` is entered as a formula, so B3 is 10 and B4 becomes 10 + 10.
  EXPECT_EQ(number("B2"), 10);
  EXPECT_EQ(input("B3"), "=5*2");
  EXPECT_EQ(number("B4"), 20);
  EXPECT_EQ(error_of("data.scenarioShow", {{"name", "none"}}),
            "invalid parameters for `data.scenarioShow`: no scenario named `none`");
  // The answer carries the stored spelling, not the one asked for.
  EXPECT_EQ(run("data.scenarioDelete", {{"name", "now"}}), (JsonValue{{"deleted", "Now"}}));
  run("data.scenarioDelete", {{"name", "best"}});
  run("data.scenarioDelete", {{"name", std::string(255, 'n')}});
  // Deleting the last scenario removes the defined name as well, so no empty store stays behind.
  EXPECT_TRUE(window().workbook->names->empty());
  EXPECT_EQ(run("data.scenarioManager", {{"sheet", "*"}})["scenarios"].size(), 0u);
}

TEST_F(WhatIfTest, DamagedStoreReadsAsEmpty) {
  // Plants a literal with broken JSON under the name the store uses.
  window().workbook_mut().names.mut().push_back(DefinedName{"_sc_scenarios", std::nullopt, "\"[{oops\"", "", true});
  EXPECT_EQ(run("data.scenarioManager")["scenarios"].size(), 0u);
  run("data.scenarioAdd", {{"name", "a"}, {"changing", "A1"}});
  EXPECT_EQ(run("data.scenarioManager")["scenarios"].size(), 1u);
  // The damaged entry was overwritten; no second name was added beside it.
  EXPECT_EQ(window().workbook->names->size(), 1u);
}

TEST_F(WhatIfTest, ScenarioSummarySheet) {
  type_cells({{"B2", "1"}, {"B3", "2"}, {"B4", "4"}, {"B10", "=B2+B3*B4"}, {"B11", "=1/B3"}});
  // The first scenario sets B2 and B3, the second B3 and B4, so each leaves one cell to the
  // workbook's current value.
  run("data.scenarioAdd", {{"name", "one"}, {"changing", "B2,B3"}, {"values", {"12", 0}}});
  run("data.scenarioAdd", {{"name", "two"}, {"changing", "B3:B4"}, {"values", {5, nullptr}}});
  EXPECT_EQ(error_of("data.scenarioSummary", {{"resultCells", "A1:A256"}}),
            "invalid parameters for `data.scenarioSummary`: too many cells (at most 255)");
  JsonValue r = run("data.scenarioSummary", {{"resultCells", "B10,B11"}});
  // `changing` counts the union: B3 is in both scenarios but gets one row.
  EXPECT_EQ(r, (JsonValue{{"changing", 3}, {"resultCells", 2}, {"scenarios", 2}, {"sheet", "Scenario Summary"}}));
  ASSERT_EQ(window().workbook->active_sheet, 1u);
  EXPECT_EQ(shown("B2", 1), "Scenario Summary");
  // Column C holds the current values; the scenarios follow in D and E in the order they were
  // added.
  EXPECT_EQ(shown("D3", 1) + shown("E3", 1), "onetwo");
  EXPECT_EQ(shown("B5", 1) + shown("B6", 1) + shown("B7", 1), "$B$2$B$3$B$4");
  EXPECT_EQ(number("D5", 1), 12);  // the text "12" read as a number
  EXPECT_EQ(number("D7", 1), 4);   // "one" has no value for B4: the current one
  EXPECT_EQ(number("E5", 1), 1);
  EXPECT_EQ(shown("E7", 1), "");      // a stored null
  EXPECT_EQ(shown("B8", 1), "Result Cells:");
  // Current values: 1 + 2 * 4 = 9.
  EXPECT_EQ(number("C9", 1), 9);
  // Under "one", B10 is 12 + 0 * 4 = 12, and B11 in the row below is 1 / 0.
  EXPECT_EQ(number("D9", 1), 12);
  EXPECT_EQ(shown("D10", 1), "#DIV/0!");
  EXPECT_EQ(number("E9", 1), 1);   // B4 empty under "two"
  EXPECT_EQ(shown("B12", 1).substr(0, 6), "Notes:");
  // The model's own sheet is untouched.
  EXPECT_EQ(number("B10", 0), 9);
  // The scenarios belong to the first sheet, but the summary became active when it was made.
  run("sheet.activate", {{"sheet", 0}});
  r = run("data.scenarioSummary");
  // The plain name is taken, so a number is added. This summary stands at index 2, after the first
  // one.
  EXPECT_EQ(r["sheet"], "Scenario Summary 2");
  // Without result cells the note stands two rows below the last changing cell.
  EXPECT_EQ(shown("B8", 2), "");
  EXPECT_EQ(shown("B9", 2).substr(0, 6), "Notes:");
}

TEST_F(WhatIfTest, ConsolidateByPositionAndByLabels) {
  // Two sources by position: 2x2 and 3x2; the third row only from the second.
  type_cells({
      {"A1", "1"}, {"B1", "2"}, {"A2", "3"}, {"B2", "x"}, {"D1", "10"}, {"E1", "20"}, {"D2", "30"}, {"D3", "5"},
  });
  JsonValue r = run("data.consolidate", {{"sources", "A1:B2;D1:E3"}, {"destination", "G1"}});
  // The result spans the larger extent of the two sources, two columns by three rows. Sum is used
  // when no function is given.
  EXPECT_EQ(r, (JsonValue{{"columns", 2}, {"range", "G1:H3"}, {"rows", 3}}));
  expect_numbers({
      {"G1", 11},
      {"H2", 0},  // only the text x: a sum of no numbers
      {"G3", 5},
  });
  // H3 has nothing from either source and stays empty, unlike H2, where the text yields a zero.
  EXPECT_EQ(shown("H3"), "");
  r = run("data.consolidate", {{"sources", {"A1:B2", "D1:E3"}}, {"destination", "G5"}, {"function", "average"}});
  // H6 is the counterpart of H2 in this output; an average over no numbers is a division by zero.
  EXPECT_EQ(shown("H6"), "#DIV/0!");
  // By labels: North and NORTH combine under the first spelling.
  run("home.insertSheet", {{"name", "L"}, {"before", 1}});
  // Labels match regardless of case and surrounding blanks. The blank label in G1 makes no column,
  // so the 99 below it must not show up.
  for (auto [cell, text] : {std::pair{"A2", "North"}, {"A3", "South"}, {"B1", "Q1"}, {"B2", "1"}, {"B3", "2"},
                            {"D2", " NORTH "}, {"D3", "East"}, {"E1", "q1"}, {"F1", "Q2"}, {"E2", "10"}, {"F3", "7"},
                            {"G1", " "}, {"G2", "99"}}) {
    type(cell, text);
  }
  r = run("data.consolidate", {{"sources", {"A1:B3", "D1:G3"}}, {"destination", "A10"}, {"topRow", true},
                               {"leftColumn", true}, {"function", "sum"}});
  // `rows` and `columns` count the data alone; the range adds one row and one column for the
  // labels.
  EXPECT_EQ(r, (JsonValue{{"columns", 2}, {"range", "A10:C13"}, {"rows", 3}}));
  EXPECT_EQ(shown("A11", 1) + shown("A12", 1) + shown("A13", 1), "NorthSouthEast");
  EXPECT_EQ(shown("B10", 1) + shown("C10", 1), "Q1Q2");
  // 1 from the first source plus 10 from the second.
  EXPECT_EQ(number("B11", 1), 11);
  // North has no entry under Q2, since F2 is empty, so the cell stays blank instead of showing 0.
  EXPECT_EQ(shown("C11", 1), "");
  EXPECT_EQ(number("C13", 1), 7);
  // Function names are matched exactly, so `SUM` is refused though `sum` worked above. A trailing
  // semicolon leaves an empty last source, which is an error. Two rows starting in the last row
  // run off the grid.
  expect_refused("data.consolidate", {
      {{{"sources", {"A1"}}, {"function", "SUM"}}, "invalid parameters for `data.consolidate`: unknown function `SUM`"},
      {{{"sources", 3}}, "invalid parameters for `data.consolidate`: give at least one source range in `sources`"},
      {{{"sources", std::vector<std::string>(256, "A1")}}, "invalid parameters for `data.consolidate`: too many sources (255 max)"},
      {{{"sources", "A1;"}}, "invalid parameters for `data.consolidate`: not a range: ``"},
      {{{"sources", {"A1:E1000000", "A1:A2"}}},
       "invalid parameters for `data.consolidate`: the sources are too large"},
      {{{"sources", {"A1:A2"}}, {"destination", "A1048576"}},
       "The consolidated data doesn't fit below and right of the destination."},
  });
  // A single cell still fits in the last row.
  run("data.consolidate", {{"sources", {"A1:A1"}}, {"destination", "A1048576"}});
  run("data.consolidate", {{"sources", std::vector<std::string>(255, "B2")}, {"destination", "Z1"}});
  // The limit of 255 sources is accepted, and a cell counts as often as it is listed: B2 on this
  // sheet holds 1.
  EXPECT_EQ(number("Z1", 1), 255);
}

}  // namespace
}  // namespace tavix
