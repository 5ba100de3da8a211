// The sample workbooks: the catalogue, the builder's all-or-nothing rule,
// the warnings of failed steps, and the values the scripts' cells hold.
//
// A sample builds only once every command of its script has landed; until
// then the checks of the finished workbook skip, and the script's landed
// steps are run on their own to check the cells they give.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "sheet/engine/command.h"
#include "sheet/engine/engine_state.h"
#include "sheet/engine/execute.h"
#include "sheet/engine/queries.h"
#include "sheet/engine/detail/sample.h"
#include "sheet/engine/tests/expect_each.h"
#include "sheet/formula/language.h"

namespace tavix {
namespace {

struct Warning {
  std::string target;
  std::string message;
};

class SampleTest : public ::testing::Test {
protected:
  void SetUp() override { install_default_formula_language(); }

  SampleWarning collect() {
    return [this](std::string_view target, std::string_view message) {
      warnings.push_back({std::string(target), std::string(message)});
    };
  }

  // The private state as the builder prepares it: one window on a
  // workbook whose only sheet has the sample's sheet name.
  void prepare(std::string_view id) {
    Workbook wb;
    for (const SampleEntry& e : sample_catalogue()) {
      if (e.id == id) wb.sheet_mut(0)->name = std::string(e.sheet_name);
    }
    state.install_window(new_workbook_window(std::move(wb), std::nullopt, std::string(sample_title(id))));
  }
  // Runs the script's steps whose commands have landed; each must succeed.
  void run_landed_steps(std::string_view id) {
    for (SampleStep& step : sample_script(id)) {
      if (step.edit != nullptr) continue;
      const CommandRecord* record = find_command(step.command);
      if (record == nullptr || record->handler == nullptr) continue;
      EXPECT_TRUE(run_sample_step(state, step.command, step.params, collect())) << step.command << step.params.dump();
    }
    EXPECT_TRUE(warnings.empty()) << warnings.front().message;
  }
  std::string shown(const Workbook& wb, std::string_view a1) {
    const CellRef c = *parse_cell_ref(a1);
    return cell_display_text(wb, *wb.sheet(0), c.row, c.col);
  }
  double number(const Workbook& wb, std::string_view a1) {
    const CellRef c = *parse_cell_ref(a1);
    const Value v = wb.sheet(0)->value_at(c.row, c.col);
    EXPECT_TRUE(v.is_number()) << a1;
    return v.is_number() ? v.as_number() : 0;
  }

  EngineState state;
  std::vector<Warning> warnings;
};

TEST_F(SampleTest, CatalogueAndTitles) {
  const std::vector<SampleEntry>& c = sample_catalogue();
  ASSERT_EQ(c.size(), 3u);
  EXPECT_EQ(c[0].id, "budget");
  EXPECT_EQ(c[1].sheet_name, "Sales");
  EXPECT_EQ(c[2].title, "Gradebook");
  expect_each(sample_title, {{"sales", "Quarterly Sales Dashboard"}, {"Sales", "Sample"}, {"", "Sample"}});
}

TEST_F(SampleTest, ScriptsHaveTheirStepCounts) {
  struct Case {
    std::string id;
    std::size_t commands;
    std::size_t edits;
  };
  for (const Case& k : {Case{"budget", 40, 0}, Case{"sales", 56, 1}, Case{"grades", 22, 0}, Case{"Budget", 0, 0}}) {
    SCOPED_TRACE(k.id);
    const std::vector<SampleStep> steps = sample_script(k.id);
    const auto edits = std::count_if(steps.begin(), steps.end(), [](const SampleStep& s) { return s.edit != nullptr; });
    EXPECT_EQ(steps.size() - std::size_t(edits), k.commands);
    EXPECT_EQ(std::size_t(edits), k.edits);
  }
  // The sales script's direct edit comes right after the pie chart.
  const std::vector<SampleStep> sales = sample_script("sales");
  EXPECT_EQ(sales[43].command, "insert.chart");
  EXPECT_EQ(sales[43].params["type"], "pie");
  EXPECT_NE(sales[44].edit, nullptr);
}

TEST_F(SampleTest, UnknownIdsBuildNothingAndWarnNothing) {
  for (std::string_view id : {"Budget", "gradebook", "", " sales"}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(build_sample(id, collect()).has_value());
  }
  EXPECT_TRUE(warnings.empty());
}

// Only commands of other families that have not landed are missing, and a
// sample builds exactly when none is: one warning per failed step, the later
// steps still run.
TEST_F(SampleTest, MissingCommandsDecideTheBuild) {
  const std::set<std::string> not_landed{"view.freezePanes"};
  for (const SampleEntry& e : sample_catalogue()) {
    SCOPED_TRACE(e.id);
    warnings.clear();
    const std::vector<std::string> missing = missing_sample_commands(e.id);
    for (const std::string& m : missing) EXPECT_TRUE(not_landed.contains(m)) << m;
    std::size_t failing_steps = 0;
    for (const SampleStep& s : sample_script(e.id)) {
      failing_steps += std::find(missing.begin(), missing.end(), s.command) != missing.end();
    }
    const std::optional<Workbook> built = build_sample(e.id, collect());
    EXPECT_EQ(built.has_value(), missing.empty());
    ASSERT_EQ(warnings.size(), failing_steps);
    if (!missing.empty()) {
      EXPECT_EQ(warnings[0].target, "tabellium_engine::sample");
      EXPECT_EQ(warnings[0].message,
                "sample: " + missing[0] + " failed: unknown command `" + missing[0] + "`");
    }
  }
}

TEST_F(SampleTest, AFailedStepDoesNotStopTheScript) {
  prepare("grades");
  const bool all = build_grades_sample(state, collect());
  EXPECT_EQ(all, missing_sample_commands("grades").empty());
  // The step after the table still ran.
  const Sheet& sheet = *state.active_window()->workbook->sheet(0);
  ASSERT_TRUE(sheet.cols.contains(0));
  EXPECT_EQ(sheet.cols.at(0).size, 120.0f);
}

TEST_F(SampleTest, BudgetCells) {
  prepare("budget");
  run_landed_steps("budget");
  const Workbook& wb = *state.active_window()->workbook;
  EXPECT_EQ(wb.sheet(0)->name, "Budget");
  EXPECT_EQ(shown(wb, "B2"), "Monthly Budget \u2014 October 2026");
  EXPECT_EQ(shown(wb, "F4"), "% Used");
  EXPECT_EQ(shown(wb, "B9"), "Internet & phone");
  EXPECT_DOUBLE_EQ(number(wb, "C15"), 4265);
  EXPECT_NEAR(number(wb, "D15"), 4382.2, 1e-9);
  EXPECT_NEAR(number(wb, "E15"), -117.2, 1e-9);
  EXPECT_NEAR(number(wb, "F15"), 1.0275, 1e-4);
  EXPECT_EQ(shown(wb, "F15"), "103%");
  EXPECT_EQ(wb.sheet(0)->input_text_at(13, 4), "=C14-D14");
  // Exactly the four overspent rows are negative.
  std::vector<std::string> negative;
  for (int r = 5; r <= 14; ++r) {
    if (number(wb, "E" + std::to_string(r)) < 0) negative.push_back(shown(wb, "B" + std::to_string(r)));
  }
  EXPECT_EQ(negative, (std::vector<std::string>{"Groceries", "Transport", "Dining out", "Art supplies"}));
  EXPECT_EQ(wb.sheet(0)->cols.at(1).size, 130.0f);
}

TEST_F(SampleTest, SalesCells) {
  prepare("sales");
  run_landed_steps("sales");
  const Workbook& wb = *state.active_window()->workbook;
  const double totals[] = {217420, 164650, 234920, 271960, 130490, 362100};
  for (int r = 5; r <= 10; ++r) EXPECT_DOUBLE_EQ(number(wb, "G" + std::to_string(r)), totals[r - 5]) << r;
  EXPECT_NEAR(number(wb, "H10"), 0.5583, 1e-4);
  EXPECT_NEAR(number(wb, "C15"), 57564.17, 1e-2);
  EXPECT_NEAR(number(wb, "C16"), 0.2621, 1e-4);
  EXPECT_NEAR(number(wb, "C17"), 0.2998, 1e-4);
  EXPECT_EQ(shown(wb, "B3"), "Fiscal year 2026 \u00b7 all figures in USD");
  EXPECT_EQ(shown(wb, "C16"), "26.2%");
  EXPECT_EQ(shown(wb, "C15"), "$57,564");
}

TEST_F(SampleTest, GradesCells) {
  prepare("grades");
  run_landed_steps("grades");
  const Workbook& wb = *state.active_window()->workbook;
  const double averages[] = {91.5, 78.5, 89.75, 72.25, 97.25, 72.75, 87, 63.75};
  const char* grades[] = {"A", "C", "B", "C", "A", "C", "B", "D"};
  for (int r = 2; r <= 9; ++r) {
    SCOPED_TRACE(r);
    EXPECT_DOUBLE_EQ(number(wb, "F" + std::to_string(r)), averages[r - 2]);
    EXPECT_EQ(shown(wb, "G" + std::to_string(r)), grades[r - 2]);
  }
  EXPECT_EQ(shown(wb, "A6"), "Ma\u00efa Dufresne");
  EXPECT_EQ(shown(wb, "F3"), "78.5");
  EXPECT_EQ(wb.sheet(0)->input_text_at(1, 6), "=IFS(F2>=90,\"A\",F2>=80,\"B\",F2>=70,\"C\",F2>=60,\"D\",TRUE,\"F\")");
}

// The finished samples, once every command of their scripts has landed.
TEST_F(SampleTest, FinishedSamplesStartOnTheirFirstSheetAtA1) {
  std::size_t built = 0;
  for (const SampleEntry& e : sample_catalogue()) {
    SCOPED_TRACE(e.id);
    if (!missing_sample_commands(e.id).empty()) continue;
    const std::optional<Workbook> a = build_sample(e.id, collect());
    const std::optional<Workbook> b = build_sample(e.id, collect());
    ASSERT_TRUE(a.has_value() && b.has_value());
    ASSERT_EQ(a->sheets.size(), 1u);
    EXPECT_EQ(a->sheets[0]->name, e.sheet_name);
    EXPECT_EQ(a->active_sheet, 0u);
    EXPECT_EQ(a->sheets[0]->view_active, (CellRef{0, 0}));
    // Two builds are separate workbooks.
    EXPECT_NE(a->sheets[0].get(), b->sheets[0].get());
    ++built;
  }
  EXPECT_TRUE(warnings.empty());
  if (built == 0) GTEST_SKIP() << "no sample has all the commands of its script yet";
}

}  // namespace
}  // namespace tavix
