/*
 * Runs INDEX and XLOOKUP as formulas over a small two-sheet workbook and calls the array_row and
 * array_column helpers directly. SetUp refills the workbook for each test, and run() passes pairs
 * of formula and expected text to expect_results. The text also tells references from values:
 * Sheet1!C2 is a reference, while 60 or {1,2} is a value. Where the text cannot show whether an
 * argument was evaluated, a test reads the host's count of volatile notices instead.
 */
#include "sheet/calc/ref_lookup.h"

#include <gtest/gtest.h>

#include <string>

#include "sheet/calc/tests/test_host.h"

namespace tavix {
namespace {

// Sheet1: A1:A10 = 1..10, B = 10 x A, C = 100 x A. Sheet2: A1:J1 = 1..10 and
// A3:J5 = row x column.
class RefLookup : public ::testing::Test {
protected:
  void SetUp() override {
    std::vector<double> a, b, c;
    for (int i = 1; i <= 10; ++i) {
      a.push_back(i);
      b.push_back(10 * i);
      c.push_back(100 * i);
    }
    h.fill_column(0, 0, 0, a);
    h.fill_column(0, 1, 0, b);
    h.fill_column(0, 2, 0, c);
    const uint64_t s2 = h.add_sheet("Sheet2");
    for (uint32_t col = 0; col < 10; ++col) {
      h.set_value(s2, 0, col, Value::number(col + 1));
      // row counts from zero here but the column factor from one, so D3:D5 hold 2 x 4, 3 x 4 and 4
      // x 4. These are the 8, 12 and 16 behind the 36 that the XLOOKUP sum over Sheet2 expects.
      for (uint32_t row = 2; row < 5; ++row) h.set_value(s2, row, col, Value::number(row * (col + 1)));
    }
  }
  // H1 on Sheet1 lies outside the areas the cases read, so no formula refers to its own cell.
  void run(std::initializer_list<FormulaCase> cases) { expect_results(h, cases, "H1"); }
  TestHost h;
};

// A row or column of 0 selects all of them, fractions are cut off (1.9 reads row 1), and an area
// number below 1 means the first area. A position past the end gives #REF! but a negative one
// #VALUE!, and of two bad arguments the leftmost error wins.
TEST_F(RefLookup, IndexOfReferences) {
  run({
      {"=INDEX(A1:C3,2,3)", "Sheet1!C2"},
      {"=INDEX(A1:C3,0,2)", "Sheet1!B1:B3"},
      {"=INDEX(A1:C3,2,0)", "Sheet1!A2:C2"},
      {"=INDEX(A1:C3,0,0)", "Sheet1!A1:C3"},
      {"=INDEX(A1:C3,2)", "Sheet1!A2:C2"},
      {"=INDEX(A1:C3,2,,1)", "Sheet1!A2:C2"},
      {"=INDEX(A1:C3,1.9,1)", "Sheet1!A1"},
      {"=INDEX(A1:C3,\"2\",1)", "Sheet1!A2"},
      {"=INDEX(A1:E1,3)", "Sheet1!C1"},   // one row: the number counts columns
      {"=INDEX(A1:E1,0)", "Sheet1!A1:E1"},
      {"=INDEX(A1:E1,1,3)", "Sheet1!C1"},
      {"=INDEX(Sheet2!B2:D4,1,1)", "Sheet2!B2"},
      {"=INDEX((A1:B2,D1:E2),1,1,2)", "Sheet1!D1"},
      {"=INDEX((A1:B2,D1:E2),1,1,0)", "Sheet1!A1"},
      {"=INDEX((A1:B2,D1:E2),2,2,-1)", "Sheet1!B2"},
      {"=INDEX((A1:B2,D1:E2),1,1,3)", "#REF!"},
      {"=INDEX(A1:C3,4,1)", "#REF!"},
      {"=INDEX(A1:C3,1,4)", "#REF!"},
      {"=INDEX(A1:E1,6)", "#REF!"},
      {"=INDEX(A1:C3,-1,1)", "#VALUE!"},
      {"=INDEX(A1:C3,1,-1)", "#VALUE!"},
      {"=INDEX(A1:C3,\"x\",1)", "#VALUE!"},
      {"=INDEX(A1:C3,1/0,#N/A)", "#DIV/0!"},
      {"=INDEX(A1:C3,1,1,1/0)", "#DIV/0!"},
      {"=INDEX(LAMBDA(x,x),1)", "#VALUE!"},
      {"=INDEX()", "#VALUE!"},
      {"=INDEX(A1,1,1,1,1)", "#VALUE!"},
      // A reference result is usable as a reference.
      {"=SUM(INDEX(A1:C3,0,2))", "60"},
      {"=ROWS(INDEX(A1:C3,0,2))", "3"},
      {"=INDEX(A1:C3,1,1):INDEX(A1:C3,2,3)", "Sheet1!A1:C2"},
      {"=INDEX(A1:C10,1E+300,1)", "#REF!"},
  });
}

// A plain value acts as a 1 x 1 array, so row 2 of 7 is past its end. An omitted row counts as 0
// and selects the whole column.
TEST_F(RefLookup, IndexOfArraysAndValues) {
  run({
      {"=INDEX({1,2;3,4},2,1)", "3"},
      {"=INDEX({1,2;3,4},0,2)", "{2;4}"},
      {"=INDEX({1,2;3,4},,2)", "{2;4}"},
      {"=INDEX({1,2;3,4},2,0)", "{3,4}"},
      {"=INDEX({1,2;3,4},0,0)", "{1,2;3,4}"},
      {"=INDEX({1,2;3,4},3,1)", "#REF!"},
      {"=INDEX({1,2,3},2)", "2"},
      {"=INDEX({1,2,3},0)", "{1,2,3}"},
      {"=INDEX({1,2,3},4)", "#REF!"},
      {"=INDEX({1;2;3},2)", "{2}"},   // a column: row 2, all (one) columns
      {"=INDEX(7,1,1)", "7"},
      {"=INDEX(7,2,1)", "#REF!"},
      {"=INDEX(#N/A,1)", "#N/A"},
      // An array has one area.
      {"=INDEX({1,2,3;4,5,6},1,1,2)", "#REF!"},
      {"=INDEX({1,2,3;4,5,6},1,1,1)", "1"},
      {"=INDEX({1,2,3;4,5,6},1,1,0)", "1"},
      {"=INDEX(7,1,1,2)", "#REF!"},
  });
}

// Positions are paired element by element, and a single row or column is stretched to fit: {1;2}
// with {1,2} reads rows 1 and 2 at columns 1 and 2. With {1,2,3} and {1,2} the pairs are (1,1) and
// (2,2), and the third has no column, hence #N/A. A bad position spoils its own element alone.
TEST_F(RefLookup, IndexWithArraysOfPositions) {
  run({
      {"=INDEX(A1:C3,{1,2},1)", "{1,2}"},
      {"=INDEX(A1:C3,{1;2},{1,2})", "{1,10;2,20}"},
      {"=INDEX(A1:C3,{1,9},1)", "{1,#REF!}"},
      {"=INDEX(A1:C3,{1,\"x\"},1)", "{1,#VALUE!}"},
      {"=INDEX(A1:C3,{1,2},0)", "{#CALC!,#CALC!}"},  // a whole row cannot sit in one element
      {"=INDEX(A1:C3,{1,2,3},{1,2})", "{1,20,#N/A}"},
      {"=INDEX({5,6;7,8},{2,1},{1,2})", "{7,6}"},
  });
}

// A match in a column returns that row of the result area, and a match in a row returns that
// column. Looking for 4.5, mode -1 takes the next smaller key (4, so B4) and mode 1 the next
// larger (5, so B5).
TEST_F(RefLookup, XlookupAnswersWithReferences) {
  run({
      {"=XLOOKUP(3,A1:A10,B1:C10)", "Sheet1!B3:C3"},
      {"=SUM(XLOOKUP(3,A1:A10,B1:C10))", "330"},
      {"=XLOOKUP(4,Sheet2!A1:J1,Sheet2!A3:J5)", "Sheet2!D3:D5"},
      {"=SUM(XLOOKUP(4,Sheet2!A1:J1,Sheet2!A3:J5))", "36"},
      {"=XLOOKUP(3,A:A,B:B)", "Sheet1!B3"},  // whole columns, read to the used range
      {"=XLOOKUP(\"3\",A1:A10,B1:B10)", "#N/A"},
      {"=XLOOKUP(99,A1:A10,B1:B10,D1)", "Sheet1!D1"},
      {"=XLOOKUP(99,A1:A10,B1:B10,\"none\")", "\"none\""},
      {"=XLOOKUP(99,A1:A10,B1:B10)", "#N/A"},
      {"=XLOOKUP(99,A1:A10,B1:B10,)", "#N/A"},
      {"=XLOOKUP(3,A1:A10,B1:B10,1/0)", "Sheet1!B3"},  // not evaluated when found
      {"=XLOOKUP(4.5,A1:A10,B1:B10,,-1)", "Sheet1!B4"},
      {"=XLOOKUP(4.5,A1:A10,B1:B10,,1)", "Sheet1!B5"},
      {"=XLOOKUP(4.5,A1:A10,B1:B10,,,2)", "#N/A"},    // match mode passed as 0
      {"=XLOOKUP(5,A1:A10,B1:B10,,,2)", "Sheet1!B5"},
      {"=XLOOKUP(5,A1:A10,B1:B10,,,-1)", "Sheet1!B5"},
      {"=XLOOKUP(5,A1:A10,B1:B10,,3)", "#VALUE!"},
      {"=XLOOKUP(5,A1:A10,B1:B10,,,0)", "#VALUE!"},
      {"=XLOOKUP(1/0,A1:A10,B1:B10)", "#DIV/0!"},
      {"=XLOOKUP(Z1,A1:A10,B1:B10)", "#N/A"},  // an empty cell looks for 0
  });
}

// ISREF is also FALSE for an error, so these cases prove only that no reference comes back, not
// which value does.
TEST_F(RefLookup, XlookupFallsBackToTheWorksheetFunction) {
  // The worksheet function answers with values, never references.
  run({
      {"=ISREF(XLOOKUP(3,A1:A10,B1:B9))", "FALSE"},
      {"=ISREF(XLOOKUP(3,A1:B10,C1:C10))", "FALSE"},
      {"=ISREF(XLOOKUP({3},A1:A10,B1:B10))", "FALSE"},
      {"=ISREF(XLOOKUP(3,{1,2,3},B1:B3))", "FALSE"},
      {"=ISREF(XLOOKUP(3,A1:A10,(B1:B10,C1:C10)))", "FALSE"},
      {"=ISREF(XLOOKUP(3,A3,B3))", "FALSE"},
      {"=ISREF(XLOOKUP(3,A1:A10))", "FALSE"},
  });
}

TEST_F(RefLookup, XlookupReadsTheNotFoundArgumentOnlyWhenNeeded) {
  h.volatile_notices = 0;
  EXPECT_EQ(show(h.eval_result("=XLOOKUP(3,A1:A10,B1:B10,INDIRECT(\"D1\"))", "H1"), h.workbook()),
            "Sheet1!B3");
  // INDIRECT gives a notice whenever it is evaluated, so a count of zero proves the fourth
  // argument was skipped. The result alone would look the same either way.
  EXPECT_EQ(h.volatile_notices, 0);
  EXPECT_EQ(show(h.eval_result("=XLOOKUP(0,A1:A10,B1:B10,INDIRECT(\"D1\"))", "H1"), h.workbook()),
            "Sheet1!D1");
  // The keys start at 1, so looking for 0 fails and INDIRECT runs once. The count is not reset in
  // between and covers both formulas.
  EXPECT_EQ(h.volatile_notices, 1);
}

TEST(RefLookupArrays, RowsAndColumnsOfShortArrays) {
  Array a;
  a.rows = 2;
  a.cols = 3;
  // Four values for a 2 x 3 array leave the last two elements without data. Values go row by row,
  // so row 2 starts with the 4 and column 3 has only the 3.
  a.data = {Value::number(1), Value::number(2), Value::number(3), Value::number(4)};
  const std::vector<Value> row2 = array_row(a, 2);
  ASSERT_EQ(row2.size(), 3u);
  EXPECT_EQ(show(row2[0]), "4");
  EXPECT_TRUE(row2[1].is_empty());
  const std::vector<Value> col3 = array_column(a, 3);
  ASSERT_EQ(col3.size(), 2u);
  EXPECT_EQ(show(col3[0]), "3");
  EXPECT_TRUE(col3[1].is_empty());
}

}  // namespace
}  // namespace tavix
