// Formula auditing and calculation: traces read the calculation state,
// error checking walks every sheet with its cap, step-by-step and side
// evaluation leave the workbook as it was, and the calculate commands
// replace the workbook without an undo step.
#include "sheet/engine/detail/auditing.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "common/text/tests/expect_results.h"
#include "sheet/engine/engine_state.h"
#include "sheet/engine/execute.h"
#include "sheet/engine/tests/engine_fixture.h"
#include "sheet/formula/language.h"

namespace tavix {
namespace {

// One cell to fill before a test, kept as text so that a whole workbook reads as a short table.
struct Put {
  std::size_t sheet;
  std::string_view cell;   // A1 text
  std::string_view input;  // "=..." for a formula, else a number
};

// Turns A1 text into zero-based indices. Letters are digits from 1 to 26 in base 26: "AB12" gives
// 1 x 26 + 2 = 28, so column 27 and row 11. It needs capital letters followed by a row from 1 up,
// as both results have 1 taken off an unsigned number.
CellRef a1(std::string_view text) {
  CellRef c;
  std::size_t i = 0;
  c.col = 0;
  uint32_t col = 0;
  while (i < text.size() && text[i] >= 'A' && text[i] <= 'Z') col = col * 26 + uint32_t(text[i++] - 'A' + 1);
  c.col = col - 1;
  c.row = uint32_t(std::stoul(std::string(text.substr(i)))) - 1;
  return c;
}

class Auditing : public EngineFixture {
protected:
  // Builds the workbook off to the side and installs it as a finished window, so filling it leaves
  // no undo steps for the tests to count. It has two sheets unless told otherwise, which lets
  // formulas refer across sheets.
  void open(const std::vector<Put>& puts, std::size_t sheets = 2) {
    Workbook wb;
    for (std::size_t i = wb.sheets.size(); i < sheets; ++i) {
      wb.sheets.push_back(Shared<Sheet>::make("Sheet" + std::to_string(i + 1)));
    }
    for (const Put& p : puts) {
      const CellRef c = a1(p.cell);
      Cell cell = p.input.starts_with('=') ? Cell::from_formula(Formula::parse_input(p.input))
                                           : Cell::from_value(Value::number(std::stod(std::string(p.input))));
      wb.sheets[p.sheet].make_mut().set_cell(c.row, c.col, std::move(cell));
    }
    state.install_window(new_workbook_window(std::move(wb), std::nullopt, "Book1"));
  }

  const Workbook& book() { return *state.active_window()->workbook; }
};

TEST_F(Auditing, TracePrecedentsListsTheRangesWithTheirSheets) {
  open({{0, "C1", "=SUM(A1:A3)+Sheet2!B2"}, {0, "A1", "1"}});
  const JsonValue got = run("formulas.tracePrecedents", {{"cell", "C1"}});
  const JsonValue want = JsonValue::parse(R"j([{"range":"A1:A3","sheet":"Sheet1"},{"range":"B2","sheet":"Sheet2"}])j");
  EXPECT_EQ(got, want);
  EXPECT_EQ(run("formulas.tracePrecedents", {{"cell", "A1"}}), JsonValue::array());
  // Without `cell`, the active cell (A1, a constant).
  EXPECT_EQ(run("formulas.tracePrecedents"), JsonValue::array());
  // Row 0 doesn't exist. Only the start of the message is compared, which leaves its ending free.
  EXPECT_EQ(error_of("formulas.tracePrecedents", {{"cell", "A0"}}).rfind("invalid parameters for `cell`", 0), 0u);
}

TEST_F(Auditing, TraceDependentsSortedAndEachOnce) {
  // D2 reaches A2 twice, through the range and directly, and must still be listed once. D2 is also
  // entered before D1, so the expected order can only come from sorting. E9 depends on another
  // cell and must be absent.
  open({{0, "D2", "=SUM(A1:A5)+A2"}, {0, "D1", "=A2"}, {1, "A1", "=Sheet1!A2"}, {0, "E9", "=B2"}});
  const JsonValue got = run("formulas.traceDependents", {{"cell", "A2"}});
  const JsonValue want = JsonValue::parse(
      R"j([{"cell":"D1","sheet":"Sheet1"},{"cell":"D2","sheet":"Sheet1"},{"cell":"A1","sheet":"Sheet2"}])j");
  EXPECT_EQ(got, want);
  EXPECT_EQ(run("formulas.traceDependents", {{"cell", "Z99"}}), JsonValue::array());
}

TEST_F(Auditing, ShowFormulasTogglesAndIsUndoable) {
  open({});
  EXPECT_EQ(run("formulas.showFormulas"), JsonValue::parse(R"j({"on":true})j"));
  EXPECT_TRUE(book().sheet(0)->show_formulas);
  EXPECT_EQ(run("formulas.showFormulas"), JsonValue::parse(R"j({"on":false})j"));
  EXPECT_EQ(run("formulas.showFormulas", {{"on", true}}), JsonValue::parse(R"j({"on":true})j"));
  // Each of the three calls is an undo step of its own, so the single undo goes back to the "off"
  // left by the second.
  EXPECT_EQ(state.active_window()->undo.size(), 3u);
  run("edit.undo");
  EXPECT_FALSE(book().sheet(0)->show_formulas);
}

TEST_F(Auditing, ErrorCheckingListsErrorsAndCircularCells) {
  open({{0, "A1", "=1/0"}, {0, "B3", "=SQRT(-1)"}, {1, "C1", "=C2"}, {1, "C2", "=C1"}, {0, "A2", "7"}});
  const JsonValue got = run("formulas.errorChecking");
  ASSERT_TRUE(got.at("errors").is_array());
  const JsonValue& errors = got.at("errors");
  // A lower bound only: the test leaves open whether the circular cells are listed among the
  // errors too.
  ASSERT_GE(errors.size(), 2u);
  EXPECT_EQ(errors[0], JsonValue::parse(R"j({"cell":"A1","error":"#DIV/0!","formula":"=1/0","sheet":"Sheet1"})j"));
  EXPECT_EQ(errors[1], JsonValue::parse(R"j({"cell":"B3","error":"#NUM!","formula":"=SQRT(-1)","sheet":"Sheet1"})j"));
  const JsonValue& circular = got.at("circular");
  ASSERT_FALSE(circular.empty());
  // Either cell of the loop may be reported, or both, in whichever order.
  for (const JsonValue& c : circular) EXPECT_EQ(c.get<std::string>().rfind("Sheet2!C", 0), 0u) << c;
}

TEST_F(Auditing, ErrorCheckingStopsAtTheCap) {
  Workbook wb;
  Sheet& s = wb.sheets[0].make_mut();
  // More errors than the cap allows, entered as constants, which also shows that cells without a
  // formula are checked.
  for (uint32_t r = 0; r < 12'000; ++r) s.set_cell(r, 0, Cell::from_value(Value::error(CellError::Value)));
  state.install_window(new_workbook_window(std::move(wb), std::nullopt, "Book1"));
  const JsonValue got = run("formulas.errorChecking");
  ASSERT_EQ(got.at("errors").size(), kMaxErrorEntries);
  // The last entry is A10000, so the scan goes down from the top and keeps the first entries. A
  // constant has no formula, and the field is null instead of missing.
  EXPECT_EQ(got.at("errors").back().at("cell"), "A10000");
  EXPECT_TRUE(got.at("errors").back().at("formula").is_null());
}

TEST_F(Auditing, EvaluateFormulaStepsInnerPartsFirst) {
  open({{0, "A1", "1"}, {0, "A2", "2"}, {0, "A3", "3"}, {0, "B1", "=SUM(A1:A3)*2"}});
  const WorkbookRef before = state.active_window()->workbook;
  const JsonValue got = run("formulas.evaluateFormula", {{"cell", "B1"}});
  // A part comes after the parts it needs: the range, then its sum 6, then the product 12. The
  // constant 2 gets no step of its own.
  const JsonValue want = JsonValue::parse(R"j({"formula":"=SUM(A1:A3)*2","result":12,"steps":[
      {"expression":"A1:A3","value":[[1],[2],[3]]},
      {"expression":"SUM(A1:A3)","value":6},
      {"expression":"SUM(A1:A3)*2","value":12}]})j");
  EXPECT_EQ(got, want);
  // A given formula wins over the cell; leading "=" are dropped.
  EXPECT_EQ(run("formulas.evaluateFormula", {{"cell", "C1"}, {"formula", "==A2+1"}}).at("result"), 3);
  EXPECT_EQ(error_of("formulas.evaluateFormula", {{"cell", "C1"}}), "The cell has no formula.");
  EXPECT_EQ(error_of("formulas.evaluateFormula", {{"cell", "A1"}}), "The cell has no formula.");
  EXPECT_FALSE(error_of("formulas.evaluateFormula", {{"formula", "1+"}}).empty());
  // The steps are worked out aside: the window must still hold the very same workbook, not an
  // equal copy.
  EXPECT_EQ(state.active_window()->workbook.get(), before.get());
}

TEST_F(Auditing, EvaluateFormulaShowsAtMostTwoHundredSteps) {
  open({});
  // 300 references and 299 additions: far more parts than steps shown.
  std::string text = "=A1";
  for (int i = 2; i <= 300; ++i) text += "+A" + std::to_string(i);
  const JsonValue got = run("formulas.evaluateFormula", {{"formula", text}});
  EXPECT_EQ(got.at("steps").size(), kMaxEvaluationSteps);
  // What is kept starts with A300, the right operand of the outermost addition, not with A1.
  EXPECT_EQ(got.at("steps")[0].at("expression"), "A300");
}

TEST_F(Auditing, EvaluateLeavesTheSheetAlone) {
  open({{0, "A1", "4"}});
  const WorkbookRef before = state.active_window()->workbook;
  const auto evaluated = [&](std::string_view formula) { return run("formulas.evaluate", {{"formula", formula}}); };
  // A formula that can't be parsed gives the value #NAME? here, whereas the step-by-step command
  // answers the same text with an error. An array comes back as a list of rows.
  expect_results<std::string_view, JsonValue>(evaluated, {
      {"=1/0", "#DIV/0!"},    {"=A1*2", 8},    {"1+", "#NAME?"},
      {"=\"a\"&\"b\"", "ab"}, {"=A1>3", true}, {"={1,2}", JsonValue::parse("[[1,2]]")},
  });
  EXPECT_EQ(error_of("formulas.evaluate"), "invalid parameters for `formulas.evaluate`: missing `formula`");
  EXPECT_EQ(error_of("formulas.evaluate", {{"formula", 1}}),
            "invalid parameters for `formulas.evaluate`: missing `formula`");
  EXPECT_EQ(state.active_window()->workbook.get(), before.get());
  EXPECT_TRUE(state.active_window()->undo.empty());
}

TEST_F(Auditing, CalculateRecalculatesEverySheetWithoutUndo) {
  open({{0, "A1", "=1+1"}, {1, "A1", "=2+2"}, {2, "A1", "=Sheet1!A1*10"}}, 3);
  // Both commands report three cells, one formula on each sheet, so calculateSheet isn't limited
  // to the active sheet. The third sheet shows 2 x 10 = 20, which depends on the first.
  for (std::string_view id : {"formulas.calculateNow", "formulas.calculateSheet"}) {
    SCOPED_TRACE(std::string(id));
    const JsonValue got = run(id);
    EXPECT_EQ(got, JsonValue::parse(R"j({"cells":3})j"));
    EXPECT_EQ(book().sheet(2)->value_at(0, 0).as_number(), 20);
    EXPECT_TRUE(state.active_window()->undo.empty());
  }
}

TEST_F(Auditing, NeedsAWorkbook) {
  // Runs without open(), so no window exists, and each command must answer with an error instead
  // of reaching for a workbook.
  for (std::string_view id :
       {"formulas.tracePrecedents", "formulas.traceDependents", "formulas.removeArrows", "formulas.showFormulas",
        "formulas.errorChecking", "formulas.evaluateFormula", "formulas.calculateNow"}) {
    EXPECT_NE(error_of(id).find("no workbook open"), std::string::npos) << id;
  }
}

}  // namespace
}  // namespace tavix
