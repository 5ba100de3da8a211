#include <gtest/gtest.h>

#include <charconv>
#include <cstdlib>
#include <string>

#include "common/text/decimal.h"
#include "sheet/calc/calls.h"
#include "sheet/calc/evaluator.h"
#include "sheet/calc/tests/test_host.h"
#include "common/time/clock.h"
#include "common/time/tests/scoped_time_zone.h"
#include "sheet/formula/parser.h"
#include "sheet/functions/registry.h"
#include "sheet/model/workbook.h"

namespace tavix {
namespace {

// Functions of a test registry beside the math module.

// COUNT: the numbers of its arguments (texts typed as numbers count too).
Value test_count(std::span<const FunctionArg> args, EvalContext&) {
  double n = 0;
  for (const FunctionArg& a : args) {
    if (a.value.is_array()) {
      for (const Value& v : a.value.as_array().data) n += v.is_number();
    } else if (a.value.is_number() || (!a.from_reference && a.value.to_number())) {
      n += 1;
    }
  }
  return Value::number(n);
}

// PROBE(x, ...): "ref" or "val" per argument, with an array's shape.
Value test_probe(std::span<const FunctionArg> args, EvalContext&) {
  std::string s;
  for (const FunctionArg& a : args) {
    if (!s.empty()) s += " ";
    s += a.from_reference ? "ref" : "val";
    if (a.value.is_array()) {
      s += ":" + ascii::decimal_text(a.value.as_array().rows) + "x" + ascii::decimal_text(a.value.as_array().cols);
    } else if (a.value.is_error() || a.value.is_text()) {
      s += ":" + a.value.display_text();
    }
  }
  return Value::text(std::move(s));
}

// CONTEXT(): "1904 now random" as the function context reports them.
Value test_context(std::span<const FunctionArg>, EvalContext& ctx) {
  std::string s = ctx.uses_1904_dates() ? "1904" : "1900";
  s += " " + ascii::decimal_text(static_cast<uint64_t>(ctx.now()));
  s += " " + ascii::decimal_text(static_cast<uint64_t>(ctx.random() * 100));
  return Value::text(std::move(s));
}

// DMATCHES(database, field, criteria): the records (1..n) whose computed
// criterion in the criteria cell below the criteria header accepts them,
// as "1,3"; "none" when the context says there is no computed criterion.
Value test_dmatches(std::span<const FunctionArg> args, EvalContext& ctx) {
  const Value& db = args[0].value;
  if (!db.is_array()) return Value::error(CellError::Value);
  std::string s;
  for (uint64_t k = 1; k < db.as_array().rows; ++k) {
    auto m = ctx.evaluate_criteria_formula(1, 0, db, k);
    if (!m) return Value::text_from_str("none");
    if (*m) s += (s.empty() ? "" : ",") + ascii::decimal_text(k);
  }
  return Value::text(std::move(s));
}

const FunctionRegistry& test_registry() {
  static const FunctionRegistry reg = [] {
    std::vector<FunctionSpec> specs = math_catalogue();
    specs.push_back({"COUNT", kMarksWhole, "COUNT(value1, ...)", "", 1, kUnboundedArgs, test_count,
                     FunctionCategory::Statistical});
    specs.push_back({"AVERAGE", kMarksWhole, "AVERAGE(number1, ...)", "", 1, kUnboundedArgs, test_count,
                     FunctionCategory::Statistical});
    specs.push_back({"PROBE", kMarksWhole, "PROBE(x, ...)", "", 0, kUnboundedArgs, test_probe,
                     FunctionCategory::Information});
    specs.push_back({"GROUPBY", kMarksWhole, "GROUPBY(...)", "", 3, kUnboundedArgs, test_probe,
                     FunctionCategory::Lookup});
    specs.push_back({"CONTEXT", kMarksWhole, "CONTEXT()", "", 0, 0, test_context, FunctionCategory::Information});
    specs.push_back({"DMATCHES", kMarksWhole, "DMATCHES(database, field, criteria)", "", 3, 3, test_dmatches,
                     FunctionCategory::Database});
    return FunctionRegistry(std::move(specs));
  }();
  return reg;
}

class CallsTest : public ::testing::Test {
protected:
  void SetUp() override { h.registry = &test_registry(); }
  std::string eval(std::string_view f, std::string_view at = "Z100") { return show(h.eval(f, at)); }
  TestHost h;
};

TEST_F(CallsTest, SumsStreamTheCellsOfReferences) {
  h.set_cells({{"A1", "1"}, {"A2", "x"}, {"A3", "TRUE"}, {"A4", "4"}, {"A5", "=A1*10"}});
  h.ranges_read = 0;
  expect_values(h, {
      {"=SUM(A1:A5)", "15"},
      {"=SUM(A:A)", "15"},
      {"=SUM(A1:A5,A1,5,\"3\",TRUE)", "25"},
      {"=COUNT(A:A)", "3"},
      {"=SUM((A1:A2,A4:A5))", "15"},
      {"=SUM(Sheet1!A1:A5)*2", "30"},
  }, "Z100");
  EXPECT_EQ(h.ranges_read, 0);  // nothing built an array
  EXPECT_EQ(h.visits_declined, 0);

  // A host that cannot stream a range gives the same sums from its values.
  h.decline_visits = true;
  EXPECT_EQ(eval("=SUM(A1:A5)"), "15");
  EXPECT_EQ(eval("=SUM(A:A)"), "15");
  EXPECT_GT(h.visits_declined, 0);
  EXPECT_GT(h.ranges_read, 0);
}

TEST_F(CallsTest, DirectAggregationErrors) {
  h.set_cells({{"A1", "#N/A"}, {"A2", "2"}, {"B1", "a"}, {"B2", "b"}});
  for (bool decline : {false, true}) {
    h.decline_visits = decline;
    expect_values(h, {
        {"=SUM(A1:A2)", "#N/A"},
        {"=COUNT(A1:A2)", "1"},
        {"=SUM(1/0,A1:A2)", "#DIV/0!"},
        {"=SUM(A1:A2,1/0)", "#N/A"},
        {"=AVERAGE(B1:B2)", "#DIV/0!"},
        {"=AVERAGE(A2:B2,4)", "3"},
        {"=SUM(1E308,1E308)", "#NUM!"},
        {"=SUM(-0)", "0"},
    }, "Z100");
  }
}

TEST_F(CallsTest, ArgumentsAsFunctionsReceiveThem) {
  h.set("A1", "1");
  h.set("C1", "3");
  EXPECT_EQ(eval("=PROBE(A1,A1:B2,(A1:A2,C1),1,{1,2},\"t\")"), "\"ref ref:2x2 ref:1x3 val val:1x2 val:t\"");
  EXPECT_EQ(eval("=PROBE(LAMBDA(x,x),1/0,B7)"), "\"val:#CALC! val:#DIV/0! ref\"");

  // An argument past the nesting limit is #CALC!; the call still happens.
  auto tree = parse_formula("=PROBE(1,\"a\")");
  ASSERT_TRUE(tree);
  Evaluator ev(h, 0, 0, 0);
  ev.depth = kMaxEvalDepth;
  EXPECT_EQ(show(ev.result_to_value(ev.evaluate_expr(*tree))), "\"val:#CALC! val:#CALC!\"");
  EXPECT_EQ(ev.depth, kMaxEvalDepth);
}

TEST_F(CallsTest, GroupByTakesABareFunctionNameAsText) {
  expect_values(h, {
      {"=GROUPBY(A1:A2,B1:B2,SUM)", "\"ref:2x1 ref:2x1 val:SUM\""},
      {"=GROUPBY(A1:A2,B1:B2,sum)", "\"ref:2x1 ref:2x1 val:SUM\""},
      {"=GROUPBY(A1:A2,B1:B2,LAMBDA(x,SUM(x)))", "\"ref:2x1 ref:2x1 val:#CALC!\""},
      {"=LET(f,LAMBDA(x,SUM(x)),GROUPBY(A1:A2,B1:B2,f))", "\"ref:2x1 ref:2x1 val:#CALC!\""},
      {"=GROUPBY(A1:A2,B1:B2,NOSUCHFN)", "\"ref:2x1 ref:2x1 val:#NAME?\""},
  }, "Z100");
}

TEST_F(CallsTest, CountsAndNames) {
  expect_values(h, {
      {"=NOSUCHFN(1)", "#NAME?"},
      {"=SUMIF(A1)", "#VALUE!"},
      {"=CONTEXT(1)", "#VALUE!"},
      {"=_xludf.SUM(1)", "#NAME?"},
  }, "Z100");
}

TEST_F(CallsTest, NamesCalledAsFunctions) {
  h.define_name("Twice", "LAMBDA(x,2*x)");
  h.define_name("Rate", "0.5");
  h.define_name("Self", "LAMBDA(n,Self(n+1))");
  expect_values(h, {
      {"=Twice(4)", "8"},
      {"=Rate(4)", "#NAME?"},
      // Endless self-application stops at the nesting limit with #CALC!,
      // which IFERROR catches.
      {"=Self(1)", "#CALC!"},
      {"=IFERROR(Self(1),\"stopped\")", "\"stopped\""},
  }, "Z100");
}

TEST_F(CallsTest, SumifGivesItsSumRangeTheShapeOfItsRange) {
  // A1:A5 = 1..5, B1:D5 = 10 x row + column.
  for (uint32_t r = 0; r < 5; ++r) {
    h.set_value(0, r, 0, Value::number(r + 1));
    for (uint32_t c = 1; c <= 3; ++c) h.set_value(0, r, c, Value::number(10 * (r + 1) + c));
  }
  EXPECT_EQ(eval("=SUMIF(A1:A5,\">2\",B1)"), "123");     // B3:B5
  EXPECT_EQ(eval("=SUMIF(A1:A5,\">2\",B1:B2)"), "123");  // still B3:B5
  EXPECT_EQ(eval("=SUMIF(A1:B5,\">40\",C1)"), "96");     // C1:D5 where A1:B5 > 40: D4 + D5
  EXPECT_EQ(eval("=SUMIF({1,2,3},2,B1)"), "12");         // B1:D1, the middle one
  EXPECT_EQ(eval("=AVERAGEIF(A1:A5,\">2\",B1)"), "41");
  // Resized past the last row: ends at the sheet's last row.
  h.set_cells({{"A1048575", "1"}, {"A1048576", "1"}, {"B1048576", "7"}});
  EXPECT_EQ(eval("=SUMIF(A1048575:A1048576,1,B1048576)"), "7");
}

TEST_F(CallsTest, FunctionContext) {
  h.now_serial = 45000.75;
  h.random_value = 0.5;
  EXPECT_EQ(eval("=CONTEXT()"), "\"1900 45000 50\"");
  h.book().date_system = DateSystem::D1904;
  EXPECT_EQ(eval("=CONTEXT()"), "\"1904 45000 50\"");
}

TEST_F(CallsTest, ComputedCriteria) {
  // Database A1:B4, criteria F1:F2 with a formula written for the first
  // record (row 2).
  h.set_cells({
      {"A1", "Name"}, {"B1", " Amount "}, {"A2", "a"}, {"B2", "50"}, {"A3", "b"}, {"B3", "150"}, {"A4", "c"},
      {"B4", "200"}, {"F1", "Test"}, {"F2", "=B2>100"},
  });
  EXPECT_EQ(eval("=DMATCHES(A1:B4,0,F1:F2)"), "\"2,3\"");
  h.set("F2", "=amount>=150");
  EXPECT_EQ(eval("=DMATCHES(A1:B4,0,F1:F2)"), "\"2,3\"");
  h.set("F2", "=IF(1,1/0)");
  EXPECT_EQ(eval("=DMATCHES(A1:B4,0,F1:F2)"), "\"\"");
  h.set("F2", "=\"yes\"");
  EXPECT_EQ(eval("=DMATCHES(A1:B4,0,F1:F2)"), "\"\"");
  h.set("F2", "=Amount");
  EXPECT_EQ(eval("=DMATCHES(A1:B4,0,F1:F2)"), "\"1,2,3\"");
  // No computed criterion: a plain value, a cell outside the range, a
  // criteria argument that is no single area.
  h.set("F2", "5");
  EXPECT_EQ(eval("=DMATCHES(A1:B4,0,F1:F2)"), "\"none\"");
  h.set("F2", "=B2>100");
  EXPECT_EQ(eval("=DMATCHES(A1:B4,0,F1)"), "\"none\"");
  EXPECT_EQ(eval("=DMATCHES(A1:B4,0,(F1:F2,G1))"), "\"none\"");
  EXPECT_EQ(eval("=DMATCHES(A1:B4,0,{1;2})"), "\"none\"");
}

TEST(CurrentSerialNow, LocalTimeZone) {
  test::ScopedTimeZone zone("CET-1");
  {
    // 2024-01-01 00:00 UTC is 01:00 in Rome.
    ScopedClock clock([]() -> int64_t { return 1704067200000; });
    EXPECT_DOUBLE_EQ(current_serial_now(), 45292.0 + 1.0 / 24);
  }
  {
    ScopedClock clock([]() -> int64_t { return -5; });
    EXPECT_EQ(current_serial_now(), 46302.5);
  }
  zone.set("UTC0");
  {
    ScopedClock clock([]() -> int64_t { return 1704067200000 + 43200000; });
    EXPECT_DOUBLE_EQ(current_serial_now(), 45292.5);
  }
}

}  // namespace
}  // namespace tavix
