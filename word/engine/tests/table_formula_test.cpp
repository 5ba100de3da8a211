/*
 * Checks table formulas at three levels: the evaluator on bare tables, the number pictures and
 * field codes that format its results, and the table.formula command that inserts a field in a
 * session. The evaluator takes the table, an optional document and language, and the formula
 * cell's row and cell index, from which ABOVE and LEFT are resolved. The helpers turn a result or
 * an error into text, so one list of cases can cover both.
 */
#include <gtest/gtest.h>

#include "common/text/tests/expect_results.h"
#include "word/doc/numbers_in_text.h"
#include "word/engine/detail/tables.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/detail/table_formula.h"
#include "word/engine/tests/table_fixture.h"

namespace tavix::word {
namespace {

using namespace tabletest;

// A table of one column with the given texts, the formula's cell last.
Table column_table(const std::vector<std::string>& texts) {
  // One row more than there are texts, so the formula's row index equals texts.size().
  Table t = Table::new_grid(static_cast<std::uint32_t>(texts.size() + 1), 1, 100);
  for (std::size_t r = 0; r < texts.size(); ++r) {
    t.rows[r].cells[0].blocks = BlockList{Block::shared(Paragraph::from_text(texts[r], CharProps{}))};
  }
  return t;
}

// 3 x 3: A1..C3 hold 1..9, row by row.
Table grid_table() {
  Table t = Table::new_grid(3, 3, 300);
  for (std::uint32_t r = 0; r < 3; ++r) {
    for (std::uint32_t c = 0; c < 3; ++c) {
      // Row 1, column 2 gives 1 * 3 + 2 + 1 = 6, the value of C2.
      t.rows[r].cells[c].blocks =
          BlockList{Block::shared(Paragraph::from_text(std::to_string(r * 3 + c + 1), CharProps{}))};
    }
  }
  return t;
}

// The default cell is C3, so SUM(ABOVE) is 3 + 6 = 9 and SUM(LEFT) is 7 + 8 = 15. An error comes
// back as its message.
std::string eval_text(const Table& t, std::string_view f, std::size_t row = 2, std::size_t cell = 2) {
  auto r = evaluate_table_formula(t, nullptr, std::nullopt, row, cell, f);
  if (!r) return r.error().display();
  return format_localized_number(*r, std::nullopt);
}

// Powers group from the right, so 2^3^2 is 2^9 = 512, and a minus sign binds tighter, so -2^2 is
// 4. MOD takes the sign of its divisor, and ROUND moves halves away from zero. Comparisons can't
// be chained. Results that aren't whole show two decimals.
TEST(TableFormula, ArithmeticAndErrors) {
  // A range may name its corners in any order: b1:a3 covers A1 to B3, 1 + 2 + 4 + 5 + 7 + 8 = 27.
  // BK is the last column accepted. Valid references outside the table add nothing to a sum.
  const Table t = grid_table();
  // IF evaluates only the branch it picks: A1 is 1, so A1>1 is false and the 1/0 is never reached.
  // SIGN looks at the sign of zero as well, giving 1 for 0 and -1 for -0.
  expect_results<std::string_view, std::string_view>([&](std::string_view formula) { return eval_text(t, formula); }, {
      {"=2+3*4", "14"},
      {"=(2+3)*4", "20"},
      {"=2^3^2", "512"},
      {"=-2^2", "4"},
      {"=10/4", "2.50"},
      {"=1/0", "division by zero"},
      {"=MOD(7,0)", "division by zero"},
      {"=MOD(-7,3)", "2"},
      {"=MOD(7,-3)", "-2"},
      {"=5>3", "1"},
      {"=5<>5", "0"},
      {"=1<2<3", "syntax error: unexpected text after the formula"},
      {"=", "syntax error: the formula ends too soon"},
      {"", "syntax error: the formula ends too soon"},
      {"=SUM ABOVE", "syntax error: `SUM` isn't a cell reference or a function"},
      {"=BL1", "syntax error: `BL1` isn't a cell reference or a function"},
      {"=A32768", "syntax error: `A32768` isn't a cell reference or a function"},
      {"=1.2.3", "syntax error: `1.2.3` isn't a number"},
      {"=A1$", "syntax error: `$` isn't part of a formula"},
      {"=(1", "syntax error: a `(` is missing its `)`"},
      {"=*2", "syntax error: `*` is in the wrong place"},
      {"=A1:", "syntax error: a range ends with a cell reference, such as B4"},
      {"=SUM(A1:X)", "syntax error: `X` isn't a cell reference"},
      {"=SUM(1 2)", "syntax error: `SUM` needs `,` or `)` between its arguments"},
      {"=ABOVE", "syntax error: a range or ABOVE/LEFT/RIGHT/BELOW needs a function, such as SUM"},
      {"=A1:A3+1", "syntax error: a range can only be used inside a function"},
      {"=SUM()", "syntax error: SUM() needs an argument"},
      {"=FOO(1)", "unknown formula function `FOO`"},
      {"=SIGN(0)", "1"},
      {"=SIGN(-0)", "-1"},
      {"=INT(-0.5)", "-1"},
      {"=ROUND(2.5,0)", "3"},
      {"=ROUND(-2.5,0)", "-3"},
      {"=ROUND(1234,-2)", "1200"},
      {"=sum(b1:a3)", "27"},
      {"=SUM(Z1:Z9)", "0"},
      {"=SUM(A1:BK9)", "45"},
      {"=AVERAGE(A1:C1)", "2"},
      {"=PRODUCT(A1,B1,C1)", "6"},
      {"=COUNT(A1:C3)", "9"},
      {"=MAX(A1:C3)-MIN(A1:C3)", "8"},
      {"=IF(A1>1,1/0,7)", "7"},
      {"=IF(1,2)", "IF takes three arguments: a condition, the value when it is true, and the value when it is false"},
      {"=ABS(1,2)", "ABS takes one argument"},
      {"=MOD(1)", "MOD takes two arguments"},
      {"=TRUE(1)", "TRUE takes no arguments"},
      {"=AND(A1:C1)+OR(0,0)+NOT(0)", "2"},
      {"=DEFINED(Q1)", "0"},
      {"=DEFINED(A1)", "1"},
      {"=B2*C2", "30"},
      {"=SUM(LEFT)", "15"},
      {"=SUM(ABOVE)", "9"},
  });
}

// ABOVE reads upwards from the formula's cell. Texts before the first number are skipped, so
// "Total" is passed and 2 + 1 = 3. After a number, a text or an empty cell ends the run: 6 stops
// at "n/a", and 6 + 5 + 4 = 15 stops at the empty cell.
TEST(TableFormula, DirectionRuns) {
  struct Case {
    std::vector<std::string> above;
    std::string_view want;
  };
  const std::vector<Case> cases = {
      {{"Qty", "", "4", "5", "n/a", "6"}, "6"},
      {{"Qty", "", "4", "5", "6"}, "15"},
      {{"1", "2", "Total"}, "3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    const Table t = column_table(c.above);
    EXPECT_EQ(eval_text(t, "=SUM(ABOVE)", c.above.size(), 0), c.want);
  }
}

// A direct reference to an empty cell is an error, though empty cells in a SUM range count as
// nothing. The cell's own language decides how "12,5" is read, while the result is written without
// a language, as 12.50.
TEST(TableFormula, CellNumbers) {
  struct Case {
    std::string text;
    std::optional<std::string> lang;
    std::string_view want;
  };
  const std::vector<Case> cases = {
      {"12,5", "it-IT", "12.50"},
      {"$1,250.00", std::nullopt, "1250"},
      {"(40)", std::nullopt, "-40"},
      {"", std::nullopt, "A1 doesn't hold a number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Table t = Table::new_grid(1, 2, 100);
    Paragraph p = Paragraph::from_text(c.text, CharProps{});
    if (c.lang) p.runs.front().props.mut().lang = *c.lang;
    t.rows[0].cells[0].blocks = BlockList{Block::shared(std::move(p))};
    const Document doc;
    auto r = evaluate_table_formula(t, &doc, std::nullopt, 0, 1, "=A1");
    EXPECT_EQ(r ? format_localized_number(*r, std::nullopt) : r.error().display(), c.want);
  }
}

TEST(TableFormula, Limits) {
  const Table t = grid_table();
  // 32 levels of brackets are the most accepted, and one more pair is refused.
  std::string nested32(32, '(');
  nested32 += "1" + std::string(32, ')');
  EXPECT_EQ(eval_text(t, nested32), "1");
  EXPECT_EQ(eval_text(t, "(" + nested32 + ")"), "syntax error: the formula is nested too deeply");
  // Two characters plus 255 times "+1" make exactly 512, the longest formula accepted. One more
  // character is refused.
  std::string long_formula = "=1";
  while (long_formula.size() < 512) long_formula += "+1";
  long_formula.resize(512);
  if (long_formula.back() == '+') long_formula.back() = ' ';
  EXPECT_NE(eval_text(t, long_formula), "syntax error: the formula is longer than 512 characters");
  EXPECT_EQ(eval_text(t, long_formula + "1"), "syntax error: the formula is longer than 512 characters");
  // 3 x 3 cells read 12 times: fine; a range of the whole sheet on a big table is not.
  Table big = Table::new_grid(2000, 60, 600);
  // BH is column 60, so this range has 60 * 2000 = 120000 cells and is refused. Half the rows,
  // 60000 cells, still pass.
  EXPECT_EQ(eval_text(big, "=SUM(A1:BH2000)", 0, 0), "Formula too complex");
  EXPECT_EQ(eval_text(big, "=SUM(A1:BH1000)", 0, 0), "0");
}

// Semicolons part the pictures for positive, negative and zero values, and zero uses the first
// when there is no third. A 0 forces a digit and a # doesn't, so 0.5 is ".5" or "0.5". A value
// that rounds to zero loses its minus sign. Digits past the fifteenth are dropped, and a picture
// without digit places is returned as it is.
TEST(TableFormula, Pictures) {
  expect_calls<double, std::string_view, std::string_view>(format_number_picture, {
      {1234.5, "#,##0.00", "1,234.50"},
      {1234.5, "$#,##0", "$1,235"},
      {-1234.5, "#,##0.00", "-1,234.50"},
      {-5, "0;(0)", "(5)"},
      {0, "0;(0);n/a", "n/a"},
      {5, "0;(0);n/a", "5"},
      {0, "0;(0)", "0"},
      {0.256, "0.0%", "25.6%"},
      {0.5, "#.##", ".5"},
      {0.5, "0.##", "0.5"},
      {2, "0.00", "2.00"},
      {2, "0.0#", "2.0"},
      {7, "000", "007"},
      {1234567, "#,#", "1,234,567"},
      {123456, "#,#", "123,456"},
      {12345, "#,#", "12,345"},
      {-0.004, "0.00", "0.00"},
      {2.0 / 3.0, "0.0000000000000000000", "0.666666666666667"},
      {5, "none", "none"},
  });
}

// The picture follows the \# switch. A quoted one may lack its closing quote, and an unquoted one
// ends at the first space, so "extra" is ignored. An empty picture gives the default format.
TEST(TableFormula, FieldResults) {
  const Table t = grid_table();
  struct Case {
    std::string_view code, want;
  };
  const std::vector<Case> cases = {
      {R"(=SUM(A1:C1) \# "#,##0.00")", "6.00"},
      {R"(=SUM(A1:C1) \# "0.0)", "6.0"},
      {R"(=SUM(A1:C1) \# 0.00 extra)", "6.00"},
      {R"(=A1/4 \#   )", "0.25"},
      {"=A1/4", "0.25"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    auto r = formula_field_result(t, nullptr, std::nullopt, 2, 2, c.code);
    ASSERT_TRUE(r) << r.error().display();
    EXPECT_EQ(*r, c.want);
  }
  // Without a picture the language passed in sets the decimal sign.
  auto comma = formula_field_result(t, nullptr, "de-DE", 2, 2, "=A1/4");
  EXPECT_EQ(*comma, "0,25");
}

// A bare function name gets a direction and capitals, so "average" becomes =AVERAGE(ABOVE), and
// outer spaces go. A full formula has its names and references capitalised and its picture switch
// kept.
TEST(TableFormulaCommand, NormalisesAndInsertsAField) {
  struct Case {
    std::vector<std::string> above;
    std::string_view args;
    std::string_view formula, result;
  };
  const std::vector<Case> cases = {
      {{"1", "2", "3"}, "{}", "=SUM(ABOVE)", "6"},
      {{"2", "word"}, R"({"formula": "average"})", "=AVERAGE(ABOVE)", "2"},
      {{"1", "2"}, R"({"formula": "  =Max  "})", "=MAX(ABOVE)", "2"},
      {{"1", "2"}, R"({"formula": "sum(a1:a2) \\# 0.00"})", "=SUM(A1:A2) \\# 0.00", "3.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    Session s;
    load_table(s, static_cast<std::uint32_t>(c.above.size() + 1), 1);
    for (std::size_t r = 0; r < c.above.size(); ++r) set_cell_text(s, static_cast<std::uint32_t>(r), 0, c.above[r]);
    // Clears the fixture's name, so the paragraph holds nothing but the inserted field.
    set_cell_text(s, static_cast<std::uint32_t>(c.above.size()), 0, "");
    caret(s, static_cast<std::uint32_t>(c.above.size()), 0);
    const auto r = s.execute("table.formula", J(c.args));
    ASSERT_TRUE(r) << error_of(r);
    EXPECT_EQ((*r)["formula"], c.formula);
    EXPECT_EQ((*r)["result"], c.result);
    // The focus stays in the paragraph that received the field, so it leads straight to it.
    const Paragraph* p = s.document().paragraph_at(s.selection().focus);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->objects.size(), 1u);
    const auto* field = std::get_if<InlineObject::Field>(&p->objects.front().v);
    ASSERT_NE(field, nullptr);
    // The field keeps the normalised formula as its instruction, the same text as in the answer.
    EXPECT_EQ(field->instr, c.formula);
  }
}

// The first row has nothing above it, so a bare "sum" adds the cells to the left: 4 + 5 = 9.
TEST(TableFormulaCommand, FirstRowSumsLeftAndFailuresChangeNothing) {
  Session s;
  load_table(s, 1, 3);
  set_cell_text(s, 0, 0, "4");
  set_cell_text(s, 0, 1, "5");
  set_cell_text(s, 0, 2, "");
  caret(s, 0, 2);
  const auto r = s.execute("table.formula", J(R"({"formula": "sum"})"));
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["formula"], "=SUM(LEFT)");
  EXPECT_EQ((*r)["result"], "9");
  // Taken after the first formula went in, so the failed division has to leave that result in
  // place too.
  const std::vector<std::string> before = rows_of(table(s));
  caret(s, 0, 0);
  EXPECT_EQ(error_of(s.execute("table.formula", J(R"({"formula": "=1/0"})"))), "division by zero");
  EXPECT_EQ(rows_of(table(s)), before);
}

}  // namespace
}  // namespace tavix::word
