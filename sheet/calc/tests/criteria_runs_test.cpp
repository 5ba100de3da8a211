// SUMPRODUCT, the multi-criteria functions (SUMIFS, COUNTIFS, AVERAGEIFS,
// MAXIFS, MINIFS), and SUMIF and AVERAGEIF with a value range read their
// ranges by position, the numbers in runs straight from the cell store
// (EvalHost::visit_placed_runs). The results must be the functions' own
// over the ranges read as arrays, bit for bit: the same criteria matches,
// the numbers taken row by row in the same order, the first error met the
// same one, the same #VALUE! for shapes that differ, on one thread and on
// the workers.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include "sheet/calc/calls.h"
#include "sheet/calc/tests/test_host.h"
#include "sheet/calc/tests/three_ways.h"

namespace tavix {
namespace {

class CriteriaRuns : public ThreeWays {
protected:
  CriteriaRuns() : ThreeWays("runs") {}

  // A block holding every kind of cell, rows 1 to 10:
  //   A keys: texts in two cases, numbers, a number as text, a logical, an
  //     error, empty cells, a date, formula results of every kind;
  //   B, C numbers with an error, a text, a logical and gaps, formulas;
  //   D numbers whose sums depend on the order they are added in;
  //   F criteria in cells (one empty).
  void fill_block() {
    const char* a[] = {"apple", "APPLE", "2",     "=\"2\"", "TRUE", "=1/0",
                       "",      "banana", "1/2/2024", "=A1&\"s\""};
    const char* b[] = {"1", "2.5", "=A3*2", "x", "4", "", "-3", "TRUE", "8", "0.125"};
    const char* c[] = {"10", "=NA()", "20", "", "=B1+B2", "30", "=\"t\"", "", "=B9>1", "-0"};
    const double d[] = {1e16, 1, -1e16, 1, 1, 3.3, 1e-3, -7.25, 1e15, 0.1};
    for (uint32_t r = 0; r < 10; ++r) {
      put(r, 0, a[r]);
      put(r, 1, b[r]);
      put(r, 2, c[r]);
      put_value(r, 3, Value::number(d[r]));
    }
    put(0, 5, "apple");
    put(1, 5, ">2");
    put(2, 5, "=\"<>x\"");
    put(4, 5, "=A3+0");
  }

  // Puts each formula in column H from row 1 and recalculates three ways.
  void calculate(const std::vector<std::string>& formulas, const std::string& what) {
    for (size_t i = 0; i < formulas.size(); ++i) put(uint32_t(i), 7, formulas[i]);
    recalculate_all(what);
  }
};

TEST_F(CriteriaRuns, SumProductOfEveryKindOfCell) {
  fill_block();
  calculate(
      {
          "=SUMPRODUCT(B1:B10,D1:D10)",  "=SUMPRODUCT(B1:B4,D1:D4)",      "=SUMPRODUCT(D1:D10)",
          "=SUMPRODUCT(B1:C10,C1:D10)",  "=SUMPRODUCT(C3:C10,D3:D10)",     "=SUMPRODUCT(A1:A10,D1:D10)",
          "=SUMPRODUCT(B:B,D:D)",        "=SUMPRODUCT(D1:D5000,B1:B5000)", "=SUMPRODUCT(B1:B10,D1:D9)",
          "=SUMPRODUCT(B1:C3,D1:D3)",    "=SUMPRODUCT(B1:B10,C1:C10)",     "=SUMPRODUCT(A6:A7,C1:C2)",
          "=SUMPRODUCT(D1:D10,D1:D10,B1:B10)", "=SUMPRODUCT(E1:E10,D1:D10)", "=SUMPRODUCT(B7:D10)",
          "=SUMPRODUCT(D:D)",            "=SUMPRODUCT(B1:B10,D1:D10*1)",   "=SUMPRODUCT(D1:E10,D1:E10)",
      },
      "SUMPRODUCT");
  ASSERT_FALSE(HasFatalFailure());
  // By hand: the products added position by position, the first error met
  // position by position (C2's #N/A before A6's #DIV/0!), shapes that
  // differ #VALUE!.
  double d[] = {1e16, 1, -1e16, 1, 1, 3.3, 1e-3, -7.25, 1e15, 0.1};
  double b[] = {1, 2.5, 4, 0, 4, 0, -3, 0, 8, 0.125};
  double sum = 0;
  for (int i = 0; i < 10; ++i) sum += b[i] * d[i];
  EXPECT_EQ(stored_bits(0, 7), std::bit_cast<uint64_t>(sum));
  double plain = 0;
  for (double x : d) plain += x;
  EXPECT_EQ(stored_bits(2, 7), std::bit_cast<uint64_t>(plain));
  EXPECT_EQ(shown(3, 7), "#N/A");
  EXPECT_EQ(shown(5, 7), "#DIV/0!");
  EXPECT_EQ(shown(8, 7), "#VALUE!");
  EXPECT_EQ(shown(9, 7), "#VALUE!");
  EXPECT_EQ(shown(11, 7), "#DIV/0!");  // A6 before C2 at the first position
  edit(1, 2, "5", "C2 to a number");
  ASSERT_FALSE(HasFatalFailure());
  edit(4, 1, "=1/0", "B5 to an error");
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(shown(0, 7), "#DIV/0!");
}

TEST_F(CriteriaRuns, CriteriaMatchAsTheFunctionsMatch) {
  fill_block();
  calculate(
      {
          // Texts, caseless, with wildcards and comparisons.
          "=SUMIFS(B1:B10,A1:A10,\"apple\")",  "=COUNTIFS(A1:A10,\"a*\")",     "=SUMIFS(D1:D10,A1:A10,\"?pple*\")",
          "=COUNTIFS(A1:A10,\"<>apple\")",     "=COUNTIFS(A1:A10,\">b\")",     "=AVERAGEIFS(B1:B10,A1:A10,\"*\")",
          // Numbers, numbers as text, dates, logicals, errors, blanks.
          "=SUMIFS(D1:D10,A1:A10,2)",          "=COUNTIFS(A1:A10,\"2\")",      "=SUMIFS(B1:B10,A1:A10,\">=1/1/2024\")",
          "=COUNTIFS(A1:A10,TRUE)",            "=COUNTIFS(A1:A10,\"#DIV/0!\")", "=COUNTIFS(A1:A10,\"\")",
          "=COUNTIFS(A1:A10,\"=\")",           "=COUNTIFS(A1:A10,\"<>\")",     "=SUMIFS(D1:D10,A1:A10,\"<>\")",
          // Criteria in cells (an empty one), computed, several pairs.
          "=SUMIFS(B1:B10,A1:A10,F1)",         "=COUNTIFS(B1:B10,F2)",         "=COUNTIFS(B1:B10,F3,C1:C10,F3)",
          "=SUMIFS(D1:D10,A1:A10,F4)",         "=COUNTIFS(A1:A10,F5)",         "=SUMIFS(D1:D10,B1:B10,\">\"&1,C1:C10,\"<>\")",
          "=MAXIFS(D1:D10,B1:B10,\">0\")",     "=MINIFS(D1:D10,B1:B10,\"<5\")", "=MAXIFS(D1:D10,A1:A10,\"none\")",
          "=MINIFS(B1:B10,A1:A10,\"<>apple\",B1:B10,\"<>\")", "=AVERAGEIFS(D1:D10,B1:B10,\"<>x\")",
          // Errors in the value range where a criterion matches, and not.
          "=SUMIFS(C1:C10,B1:B10,\">2\")",     "=SUMIFS(C1:C10,B1:B10,\"<2\")", "=MAXIFS(C3:C10,A3:A10,\"<>\")",
          "=AVERAGEIFS(C1:C10,A1:A10,\"zz\")",
          // Several columns, whole columns, past the used area, mismatched.
          "=SUMIFS(B1:C10,A1:B10,\"<>apple\")", "=SUMIFS(D:D,A:A,\"apple\")",   "=COUNTIFS(A:A,\"<>\",B:B,\"<>\")",
          "=SUMIFS(D1:D5000,B1:B5000,\"\")",   "=SUMIFS(D1:D10,A1:A9,\"apple\")", "=COUNTIFS(A1:A10,\"a*\",B1:C10,1)",
          "=SUMIFS(D:D,A1:A10,\"apple\")",     "=SUMIFS(D1:D10,A1:A10)",
          // SUMIF and AVERAGEIF with a value range: its corner gives the
          // place, the criteria range the shape.
          "=SUMIF(A1:A10,\"apple\",D1:D10)",   "=SUMIF(A1:A10,\"<>\",D1)",     "=SUMIF(A1:A10,\"*\",C3:C4)",
          "=AVERAGEIF(A1:A10,\"<>\",D1:D2)",   "=SUMIF(A:A,2,D:D)",            "=SUMIF(A:A,\"apple\",D1)",
          "=SUMIF(A1:B10,\">1\",C1:D10)",      "=AVERAGEIF(B1:B10,\">0\",C1:C10)", "=SUMIF(B1:B10,F2,D5:D6)",
          "=AVERAGEIF(A1:A10,\"zz\",D1:D10)",  "=SUMIF(A1:A10,F1,D1048570:D1048576)",
          // Arrays of criteria and long criteria texts go the functions' way.
          "=SUM(SUMIFS(D1:D10,A1:A10,{\"apple\",2}))", "=SUM(COUNTIFS(A1:A10,F1:F3))",
          "=COUNTIFS(A1:A10,REPT(\"a\",300))", "=COUNTIFS(A1:A10,REPT(\"a\",300),B1:B10,\"<>\")",
      },
      "criteria");
  ASSERT_FALSE(HasFatalFailure());
  // A few by hand.
  EXPECT_EQ(shown(0, 7), "3.5");      // apple, APPLE
  EXPECT_EQ(shown(1, 7), "3");        // apple, APPLE, apples
  EXPECT_EQ(shown(11, 7), "1");       // A7 only: A4's text "2" is no blank
  EXPECT_EQ(shown(26, 7), "#N/A");    // C2 where B2 > 2
  for (uint32_t r = 34; r <= 37; ++r) EXPECT_EQ(shown(r, 7), "#VALUE!") << r;  // shapes, pairs
  double apple = 0;
  apple += 1e16;
  apple += 1;
  EXPECT_EQ(stored_bits(38, 7), std::bit_cast<uint64_t>(apple));
  edit(6, 0, "apple", "A7 filled");
  ASSERT_FALSE(HasFatalFailure());
  edit(0, 5, "b*", "F1 to a wildcard");
  ASSERT_FALSE(HasFatalFailure());
  edit(5, 0, "7", "A6 to a number");
  ASSERT_FALSE(HasFatalFailure());
}

// Sums whose bits depend on the order the picked numbers are added in, on
// ranges of many runs (a run breaks at every text, gap and buffer end); the
// ranges hold no formula, so a range read after a few positions are left
// is read only there. Errors sit where some criteria pick them.
TEST_F(CriteriaRuns, PickedNumbersAddRowByRow) {
  for (uint32_t r = 0; r < 3000; ++r) {
    if (r % 97 == 5) continue;
    if (r % 89 == 3) {
      put(r, 0, "skip");
    } else {
      put_value(r, 0, Value::number(double(r % 5)));
    }
    put_value(r, 1, Value::number((r % 7 == 0 ? 1e15 : 0.1) * (r % 2 ? 1 : -1.25) + r));
    put_value(r, 2, Value::number(r % 3 == 0 ? 1e17 : 1.0 / (r + 1)));
  }
  put_value(1500, 3, Value::error(CellError::NA));
  put_value(2000, 2, Value::error(CellError::Div0));
  put(2001, 2, "text");
  put_value(2002, 2, Value::boolean(true));
  put_value(13, 4, Value::number(7));  // E14: A14 = 3
  calculate({"=SUMIFS(B:B,A:A,\">1\")", "=SUMIF(A1:A3000,\"<>3\",B1:B3000)", "=SUMPRODUCT(B1:C3000,C1:D3000)",
             "=SUMPRODUCT(A1:A3000,B1:B3000,C1:C3000)", "=AVERAGEIFS(C:C,A:A,\"<4\",B:B,\">0\")",
             "=SUMIFS(B1:C3000,A1:B3000,\">=2\")", "=MAXIFS(B:B,A:A,\"skip\")",
             "=SUMIFS(C:C,A:A,3,B:B,\"<1000\")", "=SUMIFS(C:C,A:A,4,B:B,\"<1000\")",
             "=COUNTIFS(A:A,\"skip\",B:B,\">100\",C:C,\"<1\")", "=SUMIFS(D:D,A:A,\">=0\",E:E,7)",
             "=MINIFS(C:C,B:B,\">2900\",A:A,\"<>skip\")", "=SUMIF(A:A,\"skip\",C:C)",
             "=AVERAGEIF(A:A,3,C1)", "=SUMIFS(C1:C3000,A1:A3000,E14)", "=SUMIFS(C:C,A:A,\"<>\",B:B,\">2000\")",
             "=SUMIFS(C:C,A:A,0,B:B,\">1999\")"},
            "long columns");
  ASSERT_FALSE(HasFatalFailure());
  double want = 0;
  for (uint32_t r = 0; r < 3000; ++r) {
    const Value& a = stored(r, 0);
    if (a.is_number() && a.as_number() > 1) want += stored(r, 1).as_number();
  }
  EXPECT_EQ(stored_bits(0, 7), std::bit_cast<uint64_t>(want));
  EXPECT_EQ(shown(16, 7), "#DIV/0!");  // C2001, the only error picked
}

// Formula cells inside the ranges that read the function itself: the
// values and the circular cells listed are the functions' own.
TEST_F(CriteriaRuns, CircularCellsInsideTheRanges) {
  put(0, 0, "a");
  put(1, 0, "=IF(B3>0,\"a\",\"b\")");  // B3 reads A1:A3: a cycle through A2
  put(2, 0, "a");
  put(0, 1, "1");
  put(1, 1, "=C1+1");
  put(2, 1, "=SUMIFS(B1:B2,A1:A2,\"a\")");
  put(0, 2, "=SUMPRODUCT(B1:B2,B1:B2)");
  put(3, 1, "=COUNTIFS(A1:A3,\"a\",B1:B3,\">0\")");
  put(4, 1, "=SUMIF(A1:A3,\"a\",B1:B3)");
  recalculate_and_compare_values(5, 3);
  EXPECT_EQ(fast.calc.circular_cells, general.calc.circular_cells);
  EXPECT_EQ(parallel.calc.circular_cells, general.calc.circular_cells);
  EXPECT_FALSE(general.calc.circular_cells.empty());
}

// The ranges are read by position, never as arrays (a host that cannot
// stream them gives the same results from its arrays); what the position
// read does not answer goes the functions' way.
TEST(CriteriaRunsHost, RangesAreReadByPosition) {
  install_default_formula_language();
  TestHost h;
  const char* a[] = {"apple", "APPLE", "2", "TRUE", "#N/A", "", "pear", "3"};
  const char* b[] = {"1", "2.5", "=A3*2", "x", "4", "", "-3", "=B1+B2"};
  for (uint32_t r = 0; r < 8; ++r) {
    h.set("A" + std::to_string(r + 1), a[r]);
    h.set("B" + std::to_string(r + 1), b[r]);
  }
  h.set("C1", "a*");
  struct Case {
    const char* formula;
    const char* result;
    bool by_position;  // read without building an array
  };
  const Case cases[] = {
      {"=SUMIFS(B1:B8,A1:A8,\"apple\")", "3.5", true},
      {"=SUMIFS(B:B,A:A,C1)", "3.5", true},
      {"=COUNTIFS(A1:A8,\"<>\",B1:B8,\">0\")", "5", true},
      {"=AVERAGEIFS(B1:B8,A1:A8,\"<>pear\")", "3", true},
      {"=MAXIFS(B1:B8,A1:A8,\"<>apple\")", "4", true},
      {"=MINIFS(B1:B8,B1:B8,\">1\")", "2.5", true},
      {"=SUMIFS(B1:B8,A1:A8,\"pear\",B1:B8,\"<0\")", "-3", true},
      {"=SUMIF(A1:A8,\"<>apple\",B1:B8)", "8.5", true},
      {"=AVERAGEIF(A1:A8,\"a*\",B1)", "1.75", true},
      {"=SUMPRODUCT(A1:B8,A1:B8)", "#N/A", true},
      {"=SUMPRODUCT(B1:B8,B1:B8)", "60.5", true},
      {"=SUMIFS(B1:B7,A1:A8,\"apple\")", "#VALUE!", false},
      {"=SUM(SUMIFS(B1:B8,A1:A8,{\"apple\",\"pear\"}))", "0.5", false},
      {"=SUMIFS(B1:B8,A1:A8,1,B1)", "#VALUE!", false},
  };
  for (bool fast : {true, false}) {
    for (bool decline : {false, true}) {
      use_range_fast_paths(fast);
      h.decline_visits = decline;
      for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.formula) + (fast ? " fast" : " general") + (decline ? " declined" : ""));
        h.ranges_read = 0;
        EXPECT_EQ(show(h.eval(c.formula, "Z100")), c.result);
        if (fast && !decline && c.by_position) EXPECT_EQ(h.ranges_read, 0);
        if (decline || !fast) EXPECT_GT(h.ranges_read, 0);
      }
    }
  }
  use_range_fast_paths(true);
}

}  // namespace
}  // namespace tavix
