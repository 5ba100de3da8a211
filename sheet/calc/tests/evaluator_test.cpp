#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/calc/calls.h"
#include "sheet/calc/evaluator.h"
#include "sheet/calc/forms.h"
#include "sheet/calc/tests/test_host.h"
#include "sheet/formula/parser.h"

namespace tavix {
namespace {

// Sheet1: A1..A3 = 1, 2, 3; B1 = "x"; C3 = 30; A5 = 5; A10 = 10.
// Sheet2: A1 = 100, B2 = 200. Sheet3: A1 = 1000.
class EvaluatorTest : public ::testing::Test {
protected:
  void SetUp() override {
    h.set_cells({
        {"A1", "1"}, {"A2", "2"}, {"A3", "3"}, {"B1", "x"}, {"C3", "30"}, {"D3", "40"},
        {"A5", "5"}, {"A10", "10"},
    });
    h.add_sheet("Sheet2");
    h.add_sheet("Sheet3");
    h.set_cells({{"Sheet2!A1", "100"}, {"Sheet2!B2", "200"}, {"Sheet3!A1", "1000"}});
  }
  std::string eval(std::string_view f, std::string_view at = "A20") { return show(h.eval(f, at)); }
  std::string ref(std::string_view f, std::string_view at = "A20") {
    return show(h.eval_result(f, at), h.workbook());
  }
  TestHost h;
};

TEST_F(EvaluatorTest, ValuesOfFormulas) {
  struct Case {
    const char* formula;
    const char* at;
    const char* expected;
  };
  const Case cases[] = {
      {"=SUM(A1:A3)*2", "A20", "12"},
      {"=1/0", "A20", "#DIV/0!"},
      {"=0^0", "A20", "#NUM!"},
      {"=1&2", "A20", "\"12\""},
      {"=1E308*10", "A20", "#NUM!"},
      {"=A1", "A20", "1"},
      {"=A1:A3", "A20", "{1;2;3}"},
      {"=(A1:A2,C3)", "A20", "#VALUE!"},
      {"={1,2,3}+{10;20}", "A20", "{11,12,13;21,22,23}"},
      {"={1,2}+{1,2,3}", "A20", "{2,4,#N/A}"},
      {"={1,\"a\";TRUE,#N/A}", "A20", "{1,\"a\";TRUE,#N/A}"},
      {"=-{1,2}", "A20", "{-1,-2}"},
      {"=A1+A2*A3-B1", "A20", "#VALUE!"},
      {"=\"a\"&B1&A1", "A20", "\"ax1\""},
      {"=A1:B2 C1:C5", "A20", "#NULL!"},
      {"=A1:C3 B2:D4", "A20", "{,;,30}"},
      {"=@A1:A10", "C5", "5"},
      {"=@A3:F3", "C5", "30"},
      {"=@A1:B2", "C5", "#VALUE!"},
      {"=@{1,2}", "C5", "1"},  // an array gives its top-left value
      {"=@{3;4}+1", "C5", "4"},
      {"=@A1:A3", "C5", "#VALUE!"},
      {"=Sheet2!A1+Sheet3!A1", "A20", "1100"},
      {"=Nosheet!A1", "A20", "#REF!"},
      {"=A1:(Sheet2!B2)", "A20", "#VALUE!"},
      {"=A1:Sheet2!B2", "A20", "#REF!"},  // a 3-D prefix A1:Sheet2,
      {"=SUM(Sheet1:Sheet3!A1)", "A20", "1101"},
      {"=(A1)(2)", "A20", "#VALUE!"},
      {"=A1(2)", "A20", "#NAME?"},  // a call of a function named A1,
      {"=(1/0)(2)", "A20", "#DIV/0!"},
      {"=5%", "A20", "0.05"},
      {"=-A1%", "A20", "-0.01"},
      {"=A1%%", "A20", "0.0001"},
      {"=NOSUCHFN(1)", "A20", "#NAME?"},
      {"=nosuchname", "A20", "#NAME?"},
      {"=IF()", "A20", "#VALUE!"},
      {"=LET(x,1)", "A20", "#VALUE!"},
      {"=IFS(TRUE)", "A20", "#VALUE!"},
      {"=ROWS(A1:B2,C3)", "A20", "#VALUE!"},
      // The wrong number of arguments, unless one names what does not exist:
      // its #NAME? is what the call's writer saved.
      {"=FLOOR(beta,1,2)", "A20", "#NAME?"},
      {"=FLOOR(1,beta)", "A20", "#NAME?"},
      {"=FLOOR(1,1,2)", "A20", "#VALUE!"},
      {"=FLOOR(1/0,1,2)", "A20", "#VALUE!"},
      {"=FLOOR()", "A20", "#VALUE!"},
      // A one-cell range's text counts 0, as a larger range's does.
      {"=SUMPRODUCT(A1:A1,B1:B1)", "A20", "0"},
      {"=SUMPRODUCT(A1:A2,B1:B2)", "A20", "0"},
      {"=#N/A:A1", "A20", "#N/A"},
      {"=LAMBDA(x,x)", "A20", "#CALC!"},
      {"=LAMBDA(x,x+1)(2)", "A20", "3"},
  };
  for (const Case& c : cases) EXPECT_EQ(eval(c.formula, c.at), c.expected) << c.formula << " in " << c.at;
}

TEST_F(EvaluatorTest, ReferenceResults) {
  expect_results(h, {
      {"=A1:C3 B2:D4", "Sheet1!B2:C3"},
      {"=(A1:B2,D4):C3", "Sheet1!A1:D4"},
      {"=(A1:B2,C3)", "Sheet1!A1:B2,Sheet1!C3"},
      {"=Sheet3:Sheet1!A1", "Sheet1!A1,Sheet2!A1,Sheet3!A1"},
      {"=(A1:C3,B1:B5) (B2:D4,A1)", "Sheet1!B2:C3,Sheet1!A1,Sheet1!B2:B4"},
      {"=(A1:B2)", "Sheet1!A1:B2"},
      {"=A1:A2:C1", "Sheet1!A1:C2"},
      {"=Sheet2!A1:B3", "Sheet2!A1:B3"},
      {"=A1:\"x\"", "#VALUE!"},
  }, "A20");
}

TEST_F(EvaluatorTest, IntersectionsOnOtherSheets) {
  // Areas on different sheets never meet.
  EXPECT_EQ(ref("=(Sheet2!A1:B2,A1:B2) B2"), "Sheet1!B2");
  EXPECT_EQ(ref("=Sheet2!A1:B2 A1:B2"), "#NULL!");
}

TEST_F(EvaluatorTest, ImplicitIntersectionReadsTheAreasOwnSheet) {
  EXPECT_EQ(eval("=@Sheet2!A1:A5", "C1"), "100");
  EXPECT_EQ(eval("=@Sheet2!A1:A5", "C4"), "");
  EXPECT_EQ(eval("=@Sheet2!A1:A5", "C9"), "#VALUE!");
  // An area of rows and columns meets the formula's cell in both, through a
  // name as written: =@A+@B with names for areas on other sheets.
  EXPECT_EQ(eval("=@Sheet2!A1:C3", "B2"), "200");
  EXPECT_EQ(eval("=@Sheet2!A1:C3", "D2"), "#VALUE!");
  EXPECT_EQ(eval("=@Sheet2!A1:C3", "B4"), "#VALUE!");
  h.define_name("AreaA", "Sheet2!$A$1:$B$2");
  h.define_name("AreaB", "Sheet3!$A$1:$B$2");
  EXPECT_EQ(eval("=@AreaA+@AreaB", "A1"), "1100");
  EXPECT_EQ(eval("=@AreaA+@AreaB", "B2"), "200");
}

TEST_F(EvaluatorTest, SpillReferences) {
  h.set("F1", "={1,2;3,4;5,6}");
  EXPECT_EQ(ref("=F1#"), "Sheet1!F1:G3");
  EXPECT_EQ(eval("=SUM(F1#)"), "21");
  EXPECT_EQ(ref("=A1#"), "#REF!");
  EXPECT_EQ(eval("=G3"), "6");
}

TEST_F(EvaluatorTest, TableReferences) {
  // Sales: header row 10, data rows 11..13, totals row 14, columns E..F.
  h.set_cells({
      {"E10", "Item"}, {"F10", "Amount"}, {"E11", "a"}, {"F11", "10"}, {"E12", "b"}, {"F12", "20"},
      {"E13", "c"}, {"F13", "30"}, {"F14", "=SUM(Sales[Amount])"},
  });
  h.add_table(0, "Sales", RangeRef::from_corners(9, 4, 13, 5), {"Item", "Amount"}, true, true);
  h.add_table(0, "Bare", RangeRef::from_corners(19, 8, 20, 8), {"Only"}, true, false);

  expect_results(h, {
      {"=Sales[Amount]", "Sheet1!F11:F13"},
      {"=Sales[]", "Sheet1!E11:F13"},
      {"=Sales[#All]", "Sheet1!E10:F14"},
      {"=Sales[[#Headers],[#Totals]]", "Sheet1!E10:F14"},
      {"=Sales[[#Headers],[Item]]", "Sheet1!E10"},
      {"=Sales[[Item]:[Amount]]", "Sheet1!E11:F13"},
      {"=Sales[Nope]", "#REF!"},
      {"=Bare[#Totals]", "#REF!"},
      {"=Nosuch[Amount]", "#REF!"},
  }, "A20");
  EXPECT_EQ(ref("=[@Amount]", "G12"), "#REF!");
  EXPECT_EQ(ref("=Sales[@Amount]", "G12"), "Sheet1!F12");
  EXPECT_EQ(ref("=Sales[@Amount]", "G30"), "#VALUE!");
  EXPECT_EQ(ref("=[@Amount]", "E12"), "Sheet1!F12");
  EXPECT_EQ(eval("=F14"), "60");
}

TEST_F(EvaluatorTest, VolatileNotices) {
  h.volatile_notices = 0;
  h.eval("=rand()");
  EXPECT_EQ(h.volatile_notices, 1);
  h.eval("=OFFSET(A1,1,1)");
  EXPECT_EQ(h.volatile_notices, 2);
  // A refused count evaluates nothing, so no notice either.
  EXPECT_EQ(eval("=IF(1,2,3,RAND())"), "#VALUE!");
  EXPECT_EQ(h.volatile_notices, 2);
}

// ---------------------------------------------------------------------------
// Long chains and deep nesting

std::string repeat_join(std::string_view term, std::string_view sep, size_t n) {
  std::string s;
  s.reserve(n * (term.size() + sep.size()));
  for (size_t i = 0; i < n; ++i) {
    if (i) s += sep;
    s += term;
  }
  return s;
}

TEST_F(EvaluatorTest, LongOperatorChainsRunInLoops) {
  EXPECT_EQ(eval("=" + repeat_join("1", "+", 200000)), "200000");
  EXPECT_EQ(eval("=" + repeat_join("A1", "&", 1000)), "\"" + std::string(1000, '1') + "\"");
  EXPECT_EQ(ref("=" + repeat_join("A1:B2", " ", 100000)), "Sheet1!A1:B2");
  EXPECT_EQ(eval("=1" + std::string(100000, '%')), "0");
  const std::string areas = "(" + repeat_join("A1", ",", 2000) + ")";
  EXPECT_EQ(eval("=SUM(" + areas + ")"), "2000");
  // Intersections of unions multiply areas: bounded, never a hang.
  EXPECT_EQ(eval("=ROWS(" + areas + " " + areas + " " + areas + ")"), "#NUM!");
}

FormulaExpr nested_parens(size_t depth, FormulaExpr inner) {
  FormulaExpr e = std::move(inner);
  for (size_t i = 0; i < depth; ++i) e = FormulaExpr::paren(std::move(e));
  return e;
}

FormulaExpr nested_sums(size_t depth) {
  FormulaExpr e = FormulaExpr::number(1);
  for (size_t i = 0; i < depth; ++i) {
    std::vector<FormulaExpr> args;
    args.push_back(std::move(e));
    e = FormulaExpr::function("SUM", std::move(args));
  }
  return e;
}

TEST_F(EvaluatorTest, NestingLimit) {
  // The root runs at depth 1 and each parenthesis adds one: 399 of them
  // reach depth 400, one more is refused.
  Evaluator ev(h, 0, 0, 0);
  EXPECT_EQ(show(ev.result_to_value(ev.evaluate_expr(nested_parens(399, FormulaExpr::number(7))))), "7");
  EXPECT_EQ(show(ev.result_to_value(ev.evaluate_expr(nested_parens(400, FormulaExpr::number(7))))), "#CALC!");
  EXPECT_EQ(ev.depth, 1u);

  // Far deeper trees than any parser makes end in #CALC!, never in a crash,
  // and the rest of the formula is still evaluated.
  FormulaExpr deep = nested_sums(5000);
  EXPECT_EQ(show(ev.result_to_value(ev.evaluate_expr(deep))), "#CALC!");
  EXPECT_EQ(ev.depth, 1u);
  FormulaExpr guarded = FormulaExpr::binary(BinaryOp::Concat, nested_parens(3000, FormulaExpr::number(1)),
                                            FormulaExpr::text("x"));
  EXPECT_EQ(show(ev.result_to_value(ev.evaluate_expr(guarded))), "#CALC!");
  EXPECT_EQ(ev.depth, 1u);
}

TEST_F(EvaluatorTest, TreesNoParserMakes) {
  Evaluator ev(h, 0, 0, 0);
  auto value = [&](const FormulaExpr& e) { return show(ev.result_to_value(ev.evaluate_expr(e))); };
  EXPECT_EQ(value(FormulaExpr::number(std::numeric_limits<double>::infinity())), "#NUM!");
  EXPECT_EQ(value(FormulaExpr::number(std::nan(""))), "#NUM!");
  std::vector<std::vector<FormulaExpr>> rows(2);
  rows[0].push_back(FormulaExpr::number(1));
  rows[0].push_back(FormulaExpr::number(2));
  rows[1].push_back(FormulaExpr::number(3));
  EXPECT_EQ(value(FormulaExpr::array(std::move(rows))), "#VALUE!");
}

TEST_F(EvaluatorTest, ValueConversions) {
  Evaluator ev(h, 0, 0, 0);
  EXPECT_EQ(show(ev.result_to_value(EvalResult(RangeList{}))), "#VALUE!");
  EXPECT_EQ(show(ev.result_to_value(EvalResult(std::make_shared<const Lambda>()))), "#CALC!");
  EXPECT_EQ(show(ev.result_to_value(EvalResult(SheetRange{RangeRef::from_corners(0, 0, 1, 0), 7}))), "{;}");
}

// The evaluator knows Function nodes only through the dispatch it is given:
// each goes there with its name and its argument trees unevaluated, and
// everything else in the tree stays the evaluator's own.
TEST_F(EvaluatorTest, FunctionNodesGoToTheDispatchItIsGiven) {
  struct Recording final : CallDispatch {
    mutable std::vector<std::string> seen;
    EvalResult call(Evaluator& ev, std::string_view name, std::span<const FormulaExpr> args) const override {
      seen.push_back(std::string(name) + "/" + std::to_string(args.size()));
      if (name != "TWICE" || args.size() != 1) return Value::error(CellError::NA);
      const Value v = ev.evaluate_to_value(args[0]);
      return v.is_number() ? Value::number(2 * v.as_number()) : v;
    }
  } recording;
  struct Case {
    std::string_view formula;
    std::string_view value;
    std::vector<std::string> seen;
  };
  const Case cases[] = {
      {"=TWICE(A2)+TWICE(TWICE(3))", "16", {"TWICE/1", "TWICE/1", "TWICE/1"}},
      // Forms and registry functions alike: the dispatch decides (both
      // operands of & are evaluated, the first error wins).
      {"=SUM(1,2)&IF(TRUE,1)", "#N/A", {"SUM/2", "IF/2"}},
      {"=(A1+2)*{3,4}", "{9,12}", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.formula);
    recording.seen.clear();
    auto tree = parse_formula(c.formula);
    ASSERT_TRUE(tree.has_value());
    Evaluator ev(h, 0, 19, 0, recording);
    EXPECT_EQ(show(ev.result_to_value(ev.evaluate_expr(*tree))), c.value);
    EXPECT_EQ(recording.seen, c.seen);
  }
  // Built without one, it is given the worksheet functions' dispatch.
  Evaluator plain(h, 0, 19, 0);
  EXPECT_EQ(&plain.calls, &function_calls());
}

TEST_F(EvaluatorTest, FindBindingNewestFirstAsciiCaseless) {
  std::vector<NameBinding> b;
  b.push_back({"Total", Value::number(1)});
  b.push_back({"x", Value::number(2)});
  b.push_back({"TOTAL", Value::number(3)});
  b.push_back({"Ä", Value::number(4)});
  ASSERT_NE(find_binding(b, "total"), nullptr);
  EXPECT_EQ(show(find_binding(b, "total")->value.value()), "3");
  EXPECT_EQ(find_binding(b, "ä"), nullptr);
  EXPECT_EQ(find_binding(b, "tota"), nullptr);
}

TEST(Forms, TableIsSortedForLookup) {
  for (const FormSpec& f : evaluator_forms()) {
    const FormSpec* found = find_form(f.name);
    ASSERT_NE(found, nullptr) << f.name;
    EXPECT_EQ(found->name, f.name);
  }
  EXPECT_EQ(evaluator_forms().size(), 34u);
  EXPECT_EQ(find_form("SUM"), nullptr);
  EXPECT_EQ(find_form("if"), nullptr);
  EXPECT_EQ(find_form("_XLUDF.IF"), nullptr);
  EXPECT_TRUE(find_form("IFS")->accepts(4));
  EXPECT_FALSE(find_form("IFS")->accepts(3));
  EXPECT_TRUE(find_form("LET")->accepts(5));
  EXPECT_FALSE(find_form("LET")->accepts(4));
}

}  // namespace
}  // namespace tavix
