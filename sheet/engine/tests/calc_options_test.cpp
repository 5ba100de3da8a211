// Calculation options and AutoSum's edit: which values each setting takes,
// when the whole workbook is recalculated, and that AutoSum's formulas are
// one step that undo takes back whole.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/engine/detail/calc_options.h"
#include "sheet/engine/detail/edit_session.h"
#include "sheet/engine/engine_state.h"
#include "sheet/engine/execute.h"
#include "sheet/engine/params.h"
#include "sheet/engine/tests/sheets_window.h"
#include "sheet/formula/language.h"

namespace tavix {
namespace {

// Checks the calculation settings, the switch that shows formulas, and a two-total AutoSum edit,
// at two levels. Direct tests open an edit session on the window's workbook, call the apply
// function and read what it left in the session, so nothing is put back into the window. Command
// tests go through `execute_command` on the fixture's one-sheet state, which brings in the result
// value, refusals and undo steps. The AutoSum test registers its own command first, because the
// executor finds commands by id.
class CalcOptionsTest : public ::testing::Test {
protected:
  void SetUp() override { install_sheets_window(state, {"Sheet1"}); }
  WorkbookWindow& window() { return *state.active_window(); }
  const CalcSettings& calc() { return window().workbook->calc; }
  CommandResult run(std::string_view id, JsonValue params) { return execute_command(state, id, std::move(params)); }

  // The edit alone, on a session of the window's workbook: the settings it
  // leaves and whether it asked for a full recalculation.
  std::pair<CalcSettings, bool> edit(std::optional<CalcMode> mode, const JsonValue& params) {
    // The session is local and dropped on return, so one case cannot leak into the next. That is
    // why a table row can expect the starting 100, 0.001 and false for the settings it does not
    // name.
    EditSession session;
    session.workbook = begin_edit_session(*window().workbook);
    apply_calculation_options(session, mode, params);
    return {session.workbook.calc, session.full_recalc};
  }

  EngineState state;
};

TEST_F(CalcOptionsTest, IterationSettingsTakeOnlyValidValues) {
  // Whole numbers outside 1 to 32767 are held to the nearer end, as 0 gives 1 and 40000 gives
  // 32767. A negative, fractional-typed or string count is ignored instead, so 7.0 leaves 100. A
  // negative change loses its sign, and `iterative` takes a JSON boolean but not 1.
  struct Case {
    JsonValue params;
    uint32_t max_iterations;
    double max_change;
    bool iterative;
  } cases[] = {
      {{{"maxIterations", 0}}, 1, 0.001, false},
      {{{"maxIterations", 40000}}, 32767, 0.001, false},
      {{{"maxIterations", 250}}, 250, 0.001, false},
      {{{"maxIterations", 100.0}}, 100, 0.001, false},
      {{{"maxIterations", 7.0}}, 100, 0.001, false},
      {{{"maxIterations", -5}}, 100, 0.001, false},
      {{{"maxIterations", "250"}}, 100, 0.001, false},
      {{{"maxChange", -0.01}}, 100, 0.01, false},
      {{{"maxChange", 2}}, 100, 2.0, false},
      {{{"maxChange", "1"}}, 100, 0.001, false},
      {{{"iterative", true}}, 100, 0.001, true},
      {{{"iterative", 1}}, 100, 0.001, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(json_compact_text(c.params));
    auto [settings, full] = edit(std::nullopt, c.params);
    EXPECT_EQ(settings.max_iterations, c.max_iterations);
    EXPECT_DOUBLE_EQ(settings.max_change, c.max_change);
    EXPECT_EQ(settings.iterative, c.iterative);
  }
}

TEST_F(CalcOptionsTest, FullRecalculationOnlyWhenItCanChangeResults) {
  // Setting Automatic asks for a full pass even when that mode is already on. Switching to
  // AutomaticExceptTables does not by itself, but a changed iteration setting beside it does.
  // Manual holds back the pass even though 5 differs from 100.
  struct Case {
    std::optional<CalcMode> mode;
    JsonValue params;
    bool full;
  } cases[] = {
      {CalcMode::Automatic, JsonValue::object(), true},
      {CalcMode::Manual, {{"maxIterations", 5}}, false},
      {CalcMode::AutomaticExceptTables, JsonValue::object(), false},
      {CalcMode::AutomaticExceptTables, {{"iterative", true}}, true},
      {std::nullopt, {{"iterative", true}}, true},
      {std::nullopt, {{"maxIterations", 100}}, false},  // unchanged
      {std::nullopt, {{"maxChange", 0.5}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(json_compact_text(c.params));
    EXPECT_EQ(edit(c.mode, c.params).second, c.full);
  }
}

TEST_F(CalcOptionsTest, CommandResultAndModeSpelling) {
  auto r = run("formulas.calculationOptions", {{"mode", "automaticExceptTables"}, {"maxIterations", 250}});
  ASSERT_TRUE(r.has_value()) << r.error();
  // The result reports all four settings, not just the two that were sent. It spells the mode with
  // a capital, while the parameter takes a small first letter, so a result cannot be fed back as a
  // parameter unchanged.
  EXPECT_EQ(*r, (JsonValue{{"iterative", false}, {"maxChange", 0.001}, {"maxIterations", 250},
                           {"mode", "AutomaticExceptTables"}}));
  EXPECT_EQ(calc().mode, CalcMode::AutomaticExceptTables);
  // Mode and iteration count changed together, yet they make one undo step.
  EXPECT_EQ(window().undo.size(), 1u);

  // "Manual" with a capital letter is not a mode: the mode stays.
  r = run("formulas.calculationOptions", {{"mode", "Manual"}});
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ((*r)["mode"], "AutomaticExceptTables");

  // Two commands succeeded above, so two undos are run before the starting mode and 100 iterations
  // are expected back.
  ASSERT_TRUE(run("edit.undo", JsonValue::object()).has_value());
  ASSERT_TRUE(run("edit.undo", JsonValue::object()).has_value());
  EXPECT_EQ(calc().mode, CalcMode::Automatic);
  EXPECT_EQ(calc().max_iterations, 100u);
}

TEST_F(CalcOptionsTest, FormulaDisplaySwitch) {
  EditSession session;
  session.workbook = begin_edit_session(*window().workbook);
  auto r = apply_show_formulas(session, 0, false);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(*r, (JsonValue{{"on", false}}));
  r = apply_show_formulas(session, 0, true);
  EXPECT_TRUE(session.workbook.sheet(0)->show_formulas);
  // Showing formulas changes how the sheet is displayed, not its values, so no cell is reported as
  // changed and no recalculation is asked for.
  EXPECT_TRUE(session.changed_cells.empty());
  EXPECT_FALSE(session.full_recalc);
  // The state has one sheet, so index 3 is past the end and must come back as an error.
  r = apply_show_formulas(session, 3, true);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), "no such sheet");
}

// A command whose body is AutoSum's edit of two totals under A1:B2, as the
// AutoSum command runs it: through the executor, so undo steps count.
CommandResult two_totals_command(EngineState& state, const JsonValue& params) {
  // The defaults make a valid edit. A test sends `sheet` or `second` to make exactly one part of
  // it fail.
  const uint64_t sheet = param_u64(params, "sheet").value_or(0);
  const std::string second(param_str(params, "second").value_or("=SUM(B1:B2)"));
  // Entries are zero-based row, column and text, so these are A3 and B3. The replaceable text
  // comes second so that a refusal arises after an entry that was good.
  const std::vector<AutoSumEntry> entries{{2, 0, "=SUM(A1:A2)"}, {2, 1, second}};
  return run_edit(state, [&](EditSession& s) { return apply_autosum_entries(s, std::size_t(sheet), entries); });
}

TEST_F(CalcOptionsTest, AutoSumEntriesAreOneStep) {
  register_extra_command(CommandRecord{std::nullopt, "test.twoTotals", "Two Totals", {}, "{}",
                                       always_available, two_totals_command, true, true});
  // Four cells of 2 make both totals 4.
  for (const char* cell : {"A1", "A2", "B1", "B2"}) {
    ASSERT_TRUE(run("cell.set", {{"cell", cell}, {"input", "2"}}).has_value());
  }
  // Kept to compare addresses: a refusal or an undo must leave this very workbook object in the
  // window, not an equal copy.
  const WorkbookRef before = window().workbook;
  const std::size_t undo_before = window().undo.size();

  // A refused text discards the entries before it; so does a missing sheet.
  struct Refusal {
    JsonValue params;
    std::string_view error;
  } refusals[] = {
      {{{"second", "=1)"}}, "There's a problem with this formula"},
      {{{"sheet", 5}}, "no such sheet"},
  };
  for (const Refusal& c : refusals) {
    SCOPED_TRACE(json_compact_text(c.params));
    auto r = run("test.twoTotals", c.params);
    ASSERT_FALSE(r.has_value());
    // Only the start is compared, because the formula message goes on with details of the problem.
    EXPECT_EQ(r.error().substr(0, c.error.size()), c.error);
    EXPECT_EQ(window().workbook.get(), before.get());
    EXPECT_EQ(window().undo.size(), undo_before);
  }

  auto r = run("test.twoTotals", JsonValue::object());
  ASSERT_TRUE(r.has_value()) << r.error();
  const Sheet& sheet = *window().workbook->sheet(0);
  EXPECT_DOUBLE_EQ(sheet.cell_at(2, 0)->value.as_number(), 4.0);
  EXPECT_DOUBLE_EQ(sheet.cell_at(2, 1)->value.as_number(), 4.0);
  // The stored text has no leading "=", unlike the entry that was typed.
  EXPECT_EQ(sheet.cell_at(2, 1)->formula->text, "SUM(B1:B2)");
  // Two formulas were written but the count rises by one, so a single undo takes back both.
  EXPECT_EQ(window().undo.size(), undo_before + 1);

  ASSERT_TRUE(run("edit.undo", JsonValue::object()).has_value());
  EXPECT_EQ(window().workbook.get(), before.get());
}

}  // namespace
}  // namespace tavix
