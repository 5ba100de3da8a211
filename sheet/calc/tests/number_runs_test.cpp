// SUM, COUNT, AVERAGE, MIN and MAX take the plain numbers of a range in
// runs of doubles straight from the cell store (EvalHost::visit_number_runs)
// and every other cell one by one. The results must be those of the
// functions' own reading of the range as an array, bit for bit: the numbers
// added row by row in the same order, the first error met in the same
// order, formula cells read with the values of the pass (dirty ones
// evaluated first, circular ones giving #CIRC!), on one thread and on the
// workers.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "sheet/calc/calc_state.h"
#include "sheet/calc/calls.h"
#include "sheet/calc/detail/parallel.h"
#include "sheet/calc/recalc.h"
#include "sheet/calc/tests/same_calculation.h"
#include "sheet/calc/tests/test_host.h"
#include "sheet/calc/tests/three_ways.h"
#include "sheet/formula/language.h"

namespace tavix {
namespace {

class NumberRuns : public ThreeWays {
protected:
  NumberRuns() : ThreeWays("runs") {}
};

// Numbers whose sum depends on the order they are added in: row by row and
// column by column give different bits.
TEST_F(NumberRuns, SumsAddRowByRowBitForBit) {
  // A1:B3 row by row is 1e16, 1, 1, -1e16, 1, 1; column by column 1e16, 1,
  // 1, 1, -1e16, 1.
  const double a[3][2] = {{1e16, 1}, {1, -1e16}, {1, 1}};
  for (uint32_t r = 0; r < 3; ++r)
    for (uint32_t c = 0; c < 2; ++c) put_value(r, c, Value::number(a[r][c]));
  // A column of 1,000 numbers of mixed sizes with a text, a logical and an
  // empty cell among them: runs longer than any buffer, broken here and
  // there.
  for (uint32_t r = 10; r < 1010; ++r) {
    if (r == 300) {
      put(r, 0, "x");
    } else if (r == 301) {
      put_value(r, 0, Value::boolean(true));
    } else if (r != 700) {
      put_value(r, 0, Value::number((r % 7 == 0 ? 1e15 : 0.1) * (r % 2 ? 1 : -1.25) + r));
    }
  }
  put_down(0, 4, {
      "=SUM(A1:B3)",
      "=AVERAGE(A1:B3)",
      "=SUM(A11:A1010)",
      "=AVERAGE(A:A)",
      "=SUM(A1:B1010,A1:A3)",
      "=SUM(A:B)",
  });
  recalculate_all("sums in order");
  ASSERT_FALSE(HasFatalFailure());
  double row_major = 0;
  for (uint32_t r = 0; r < 3; ++r)
    for (uint32_t c = 0; c < 2; ++c) row_major += a[r][c];
  double column_major = 0;
  for (uint32_t c = 0; c < 2; ++c)
    for (uint32_t r = 0; r < 3; ++r) column_major += a[r][c];
  ASSERT_NE(std::bit_cast<uint64_t>(row_major), std::bit_cast<uint64_t>(column_major));
  EXPECT_EQ(stored_bits(0, 4), std::bit_cast<uint64_t>(row_major));
  EXPECT_EQ(stored_bits(1, 4), std::bit_cast<uint64_t>(row_major / 6));
  double column = 0;
  for (uint32_t r = 10; r < 1010; ++r) {
    const Value& v = stored(r, 0);
    if (v.is_number()) column += v.as_number();
  }
  EXPECT_EQ(stored_bits(2, 4), std::bit_cast<uint64_t>(column));
}

// A table of ranges over a block holding every kind of cell: each function
// over one column, several columns, whole columns, ranges beyond the used
// area, beside other arguments; the first error met row by row wins.
TEST_F(NumberRuns, EveryKindOfCellReadsAsTheFunctionsReadIt) {
  // Column A: numbers with a text and a logical; B: numbers and an error
  // below a formula's error; C: formulas of every result kind; D: numbers
  // whose formula cells come after the aggregates reading them; E: empty
  // but for a style-less gap.
  const char* a[] = {"1", "2.5", "text", "TRUE", "-4", "", "8", "0.125"};
  const char* b[] = {"10", "=1/0", "20", "", "30", "", "", "-0"};
  const char* c[] = {"=A1*2", "=\"7\"", "=A4", "=B4", "=SUM(A1:A3)", "=\"\"", "=A2>1", "=-A1"};
  const char* d[] = {"=G1+1", "5", "=G2*3", "6", "7", "=G3", "", "9"};
  for (uint32_t r = 0; r < 8; ++r) {
    put(r, 0, a[r]);
    put(r, 1, b[r]);
    put(r, 2, c[r]);
    put(r, 3, d[r]);
  }
  put_value(3, 1, Value::error(CellError::NA));
  put_value(0, 6, Value::number(0.5));
  put_value(1, 6, Value::number(1.5));
  put_value(2, 6, Value::number(2.5));
  const std::vector<std::string> formulas = {
      "=SUM(A1:A8)",      "=COUNT(A1:A8)",     "=AVERAGE(A1:A8)",   "=MIN(A1:A8)",      "=MAX(A1:A8)",
      "=SUM(B1:B8)",      "=SUM(B3:B8)",       "=SUM(A1:B8)",       "=SUM(B4:C8)",      "=COUNT(A1:D8)",
      "=MAX(B3:C8)",      "=MIN(C1:C8)",       "=SUM(C1:C8)",       "=AVERAGE(C5:D8)",  "=SUM(D1:D8)",
      "=MIN(D:D)",        "=MAX(D:D,C1:C3)",   "=SUM(A:A)",         "=COUNT(A:D)",      "=SUM(A7:A5000)",
      "=AVERAGE(E1:E9)",  "=SUM(E:E)",         "=COUNT(A9:D20)",    "=MAX(A5:A8,-10)",  "=SUM(A1:A8,B1)",
      "=SUM(C3:D8)",      "=MIN(A1:D1)",       "=MAX(A1:D8)",       "=SUM(A1:A3 A2:A8)", "=AVERAGE((A1:A2,D1:D8))",
  };
  for (size_t i = 0; i < formulas.size(); ++i) put(uint32_t(i), 8, formulas[i]);
  recalculate_all("the table");
  ASSERT_FALSE(HasFatalFailure());
  // A few by hand: the general way agrees with the rest.
  EXPECT_EQ(shown(0, 8), "7.625");        // 1 + 2.5 - 4 + 8 + 0.125
  EXPECT_EQ(shown(5, 8), "#DIV/0!");      // B2's error before B4's
  EXPECT_EQ(shown(6, 8), "#N/A");
  EXPECT_EQ(shown(7, 8), "#DIV/0!");      // row by row: B2 before A3's text, after A1, B1, A2
  EXPECT_EQ(shown(14, 8), "35.5");        // 1.5 + 5 + 4.5 + 6 + 7 + 2.5 + 9, D's formulas done first
  EXPECT_EQ(shown(19, 8), "8.125");
  EXPECT_EQ(shown(22, 8), "0");
  // Edits: a number becomes an error, a formula gives a text, a gap fills.
  edit(4, 0, "=NA()", "A5 to an error");
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(shown(0, 8), "#N/A");
  edit(0, 6, "=\"q\"", "G1 to a text");
  ASSERT_FALSE(HasFatalFailure());
  edit(5, 0, "3", "A6 filled");
  ASSERT_FALSE(HasFatalFailure());
  edit(1, 1, "11", "B2 to a number");
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(shown(5, 8), "#N/A");
}

// Formula cells inside the range that read the aggregate itself: the
// values are the functions' own; the circular cells are listed in the
// order the cell-by-cell walk first met them (it reads the range's formula
// cells once to evaluate them and once more as it adds, and stops at the
// first error).
TEST_F(NumberRuns, CircularCellsInsideTheRange) {
  put_down(0, 0, {
      "1",
      "=A5+1",  // A5 sums A1:A4: a cycle through A2
      "2",
      "=A1*3",
      "=SUM(A1:A4)",
      "=MAX(A1:A5)",
      "=COUNT(A1:A6)",
  });
  put(0, 1, "=MIN(B2:B4)");  // B3 reads B1: a cycle through B3
  put(1, 1, "4");
  put(2, 1, "=B1+1");
  recalculate_and_compare_values(7, 2);
  EXPECT_EQ(shown(4, 0), "#CIRC!");
  EXPECT_EQ(shown(0, 1), "#CIRC!");
  // Each circular cell once, where it was first met.
  const std::vector<CellKey> listed = {{0, 0, 1}, {0, 1, 0}};
  EXPECT_EQ(fast.calc.circular_cells, listed);
  EXPECT_EQ(parallel.calc.circular_cells, listed);
}

}  // namespace
}  // namespace tavix
