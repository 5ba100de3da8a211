// The text the engine stores for a formula is the printer's, so a
// re-entry, a copy or a reload computes from it. For every formula the
// parser accepts, the printed text must read back as a formula that
// evaluates the same; and the precedence of `&` must show in the value.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "sheet/calc/side_eval.h"
#include "sheet/engine/engine_state.h"
#include "sheet/engine/execute.h"
#include "sheet/engine/tests/sheets_window.h"
#include "sheet/formula/language.h"
#include "sheet/formula/parser.h"
#include "sheet/formula/print.h"
#include "sheet/formula/tests/print_helpers.h"
#include "sheet/model/formula.h"

namespace tavix {
namespace {

bool same_value(const Value& a, const Value& b) { return value_identical(a, b); }

class FormulaReadBack : public ::testing::Test {
protected:
  void SetUp() override { install_sheets_window(state, {"Sheet1", "Sheet2", "My Sheet"}); }

  CommandResult run(std::string_view id, JsonValue params) { return execute_command(state, id, std::move(params)); }
  void type(std::string_view cell, std::string_view input, uint64_t sheet = 0) {
    ASSERT_TRUE(run("cell.set", {{"cell", cell}, {"input", input}, {"sheet", sheet}}).has_value()) << cell;
  }
  // `type` of each (cell, input) in turn.
  void type_cells(std::initializer_list<std::pair<std::string_view, std::string_view>> cells, uint64_t sheet = 0) {
    for (const auto& [cell, text] : cells) type(cell, text, sheet);
  }
  const Workbook& book() { return *state.active_window()->workbook; }
  CellPtr cell(std::string_view a1) {
    const CellRef p = *parse_cell_ref(a1);
    return book().sheet(0)->cell_at(p.row, p.col);
  }

  EngineState state;
};

// The values the faults changed, entered as a user would: typing the stored
// text back into the cell must give the value the first entry gave.
TEST_F(FormulaReadBack, ReenteringTheStoredTextKeepsTheValue) {
  type_cells({{"A1", "1"}, {"B2", "5"}, {"C3", "7"}});
  struct Case {
    const char* input;
    const char* stored;
  } const cases[] = {
      {"=SINGLE(A1:B2 B2:C3)", "@(A1:B2 B2:C3)"},
      {"=1e400", "#NUM!"},
      {"=A1*2+1e400", "A1*2+#NUM!"},
      {"=SUM(1: 3)", "SUM(1 :3)"},
      {"=ISREF(_xleta.LOG10)", "ISREF(_xleta.LOG10)"},
      {"=MAP(A1,_xleta.LOG10)", "MAP(A1,_xleta.LOG10)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    type("E5", c.input);
    ASSERT_NE(cell("E5"), nullptr);
    ASSERT_TRUE(cell("E5")->formula);
    EXPECT_EQ(cell("E5")->formula->text, c.stored);
    const Value first = book().sheet(0)->value_at(4, 4);
    type("E5", "=" + cell("E5")->formula->text);
    const Value again = book().sheet(0)->value_at(4, 4);
    EXPECT_TRUE(same_value(first, again)) << first.display_text() << " then " << again.display_text();
  }
}

// `&` binds looser than `+`: =1&2+3 is "15", not "123" or 6.
TEST_F(FormulaReadBack, ConcatenationBindsLooserThanAddition) {
  struct Case {
    const char* input;
    const char* text;
  } const cases[] = {
      {"=1&2+3", "15"}, {"=1+2&3", "33"}, {"=2*3&4", "64"}, {"=1&2^3", "18"}, {"=-1&2", "-12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    type("A1", c.input);
    const Value v = book().sheet(0)->value_at(0, 0);
    ASSERT_TRUE(v.is_text()) << v.display_text();
    EXPECT_EQ(v.as_text(), c.text);
  }
  type("A2", "=1=2&3");
  EXPECT_TRUE(book().sheet(0)->value_at(1, 0).is_bool());
}

// A criterion whose number text reads as infinity is no number: it matches
// no number (it counted every cell).
TEST_F(FormulaReadBack, InfiniteNumberTextInACriterionMatchesNoNumber) {
  type_cells({
      {"A1", "1"}, {"A2", "2"}, {"A3", "3"}, {"B1", "=COUNTIF(A1:A3,\"<1 1e308/1e-308\")"},
      {"B2", "=COUNTIF(A1:A3,\"<1e300\")"},
  });
  EXPECT_EQ(book().sheet(0)->value_at(0, 1).as_number(), 0);
  EXPECT_EQ(book().sheet(0)->value_at(1, 1).as_number(), 3);
}

// The property over generated formulas: the printed text of every accepted
// formula evaluates, in the same cell of the same workbook, to the value of
// the formula as typed.
TEST_F(FormulaReadBack, GeneratedFormulasEvaluateTheSameAfterPrinting) {
  type_cells({{"A1", "1"}, {"B2", "2"}, {"C3", "three"}, {"A2", "=A1+1"}, {"B1", "0.5"}});
  type("A1", "4", 1);
  type("C2", "TRUE", 1);
  type("A1", "9", 2);
  ASSERT_TRUE(run("formulas.defineName", {{"name", "x"}, {"refersTo", "=Sheet1!$A$1:$A$3"}}).has_value());
  ASSERT_TRUE(run("formulas.defineName", {{"name", "abcd"}, {"refersTo", "=2"}}).has_value());
  int compared = 0;
  ASSERT_NO_FATAL_FAILURE(test::read_back_generated(
      1515, 6000, compared,
      [&](const std::string& text, const FormulaExpr& first, const std::string& printed, const FormulaExpr& back) {
        const Value a = evaluate_in_cell(book(), 0, 9, 9, first);
        const Value b = evaluate_in_cell(book(), 0, 9, 9, back);
        ASSERT_TRUE(same_value(a, b)) << text << " = " << a.display_text() << ", printed " << printed << " = "
                                      << b.display_text();
      }));
  EXPECT_GT(compared, 2000);
}

}  // namespace
}  // namespace tavix
