// Sums, counts and averages over parts of one column are answered from
// running totals of the column when those are exact (column_totals.h).
// The totals must give, for every part, what adding the part's numbers one
// by one in row order gives, bit for bit, with the same count and the same
// first error, and no totals at all for a column where that could fail.
// Whole workbooks of windows are calculated three ways (three_ways.h) and
// must agree bit for bit, after edits inside and outside the windows too.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "sheet/calc/detail/column_totals.h"
#include "sheet/calc/tests/test_host.h"
#include "sheet/calc/tests/three_ways.h"
#include "sheet/model/workbook.h"

namespace tavix {
namespace {

// What the aggregates' walk finds over rows first..last of a column of
// values: the numbers added one by one in row order, their count, the
// first error.
EvalHost::StoredTotals walked(const std::vector<Value>& column, uint32_t first, uint32_t last) {
  EvalHost::StoredTotals t;
  t.known = true;
  for (uint32_t r = first; r <= last && r < column.size(); ++r) {
    const Value& v = column[r];
    if (v.is_number()) {
      t.sum += v.as_number();
      ++t.count;
    } else if (v.is_error() && !t.error) {
      t.error = v.as_error();
    }
  }
  return t;
}

struct Case {
  const char* what;
  std::vector<Value> values;  // from row 0 down, repeated to fill kRows
  bool exact;                 // whether the column gets totals
};

constexpr uint32_t kRows = 150;

TEST(ColumnTotals, EveryPartAsTheRowOrderSumWhenExactAndNoneOtherwise) {
  const auto n = [](double d) { return Value::number(d); };
  const Value na = Value::error(CellError::NA), div0 = Value::error(CellError::Div0);
  const double tiny = std::numeric_limits<double>::denorm_min();
  const std::vector<Case> cases = {
      {"whole numbers of both signs", {n(3), n(-7), n(1000), n(-2), n(0)}, true},
      {"quarters and halves", {n(0.25), n(-1.5), n(2.75), n(-0.5)}, true},
      {"texts, logicals, empty cells and errors among numbers",
       {n(4), Value::text("x"), Value::boolean(true), Value(), na, n(-9), div0, Value::text("5")},
       true},
      {"negative zeros", {n(-0.0), n(0.0), n(-0.0)}, true},
      {"subnormal steps", {n(tiny), n(-3 * tiny), n(8 * tiny)}, true},
      {"large whole numbers within the exact reach", {n(17592186044416.0), n(-1), n(-17592186044416.0)}, true},
      {"1e16 + 1 - 1e16", {n(1e16), n(1), n(-1e16)}, false},
      {"decimal fractions", {n(0.1), n(0.2), n(-0.3), n(19.99)}, false},
      {"a sum past the exact reach", {n(4503599627370496.0), n(1)}, false},
      {"an infinity", {n(1), n(std::numeric_limits<double>::infinity())}, false},
      {"a NaN", {n(1), n(std::nan(""))}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Workbook wb;
    std::vector<Value> column;
    for (uint32_t r = 0; r < kRows; ++r) {
      column.push_back(c.values[r % c.values.size()]);
      // A slowly growing whole part keeps exact columns exact and varied.
      if (column.back().is_number() && c.exact && std::isfinite(column.back().as_number()) &&
          column.back().as_number() != 0 && std::fabs(column.back().as_number()) >= 1)
        column.back() = n(column.back().as_number() + double(r % 5));
      if (!column.back().is_empty()) wb.sheet_mut(0)->put_value(r, 2, column.back());
    }
    const std::unique_ptr<ColumnTotals> totals = ColumnTotals::build(*wb.sheets[0], 2, kRows + 20);
    ASSERT_EQ(totals != nullptr, c.exact);
    if (!totals) continue;
    for (uint32_t first = 0; first < kRows + 10; first += 7) {
      for (uint32_t last = first; last < kRows + 20; last += 11) {
        SCOPED_TRACE(std::to_string(first) + ".." + std::to_string(last));
        const EvalHost::StoredTotals want = walked(column, first, last);
        const EvalHost::StoredTotals got = totals->over(first, last);
        EXPECT_EQ(std::bit_cast<uint64_t>(got.sum + 0.0), std::bit_cast<uint64_t>(want.sum + 0.0));
        EXPECT_EQ(got.count, want.count);
        EXPECT_EQ(got.error, want.error);
      }
    }
  }
}

class ColumnWindows : public ThreeWays {
protected:
  ColumnWindows() : ThreeWays("column totals") {}

  static constexpr uint32_t kData = 240;
  static constexpr uint32_t kSpan = 20;

  // Columns A:F of awkward numbers, windows of kSpan rows over each in
  // H onwards, filled down past the data's end.
  void fill() {
    for (uint32_t r = 0; r < kData; ++r) {
      const int i = int(r) + 1;
      put_value(r, 0, Value::number(double(i * 3 - 400)));                            // whole numbers
      put_value(r, 1, Value::number(r % 3 == 0 ? 1e16 : r % 3 == 1 ? 1.0 : -1e16));  // not exact
      put_value(r, 2, Value::number(double(i % 17) * 0.25 - 2));                      // quarters
      put_value(r, 3, Value::number(double(i % 23) * 0.1 - 1.1));                     // not exact
      switch (r % 8) {
        case 0: break;
        case 1: put_value(r, 4, Value::text("x")); break;
        case 2: put_value(r, 4, Value::boolean(true)); break;
        case 3: put_value(r, 4, Value::error(CellError::NA)); break;
        case 4: put_value(r, 4, Value::number(-0.0)); break;
        case 5: put_value(r, 4, Value::error(CellError::Div0)); break;
        default: put_value(r, 4, Value::number(double(i))); break;
      }
      if (r % 4 != 3) put_value(r, 5, Value::number(double(i % 9)));  // gaps
    }
    for (uint32_t r = 0; r < kData; ++r) {
      const std::string top = std::to_string(r + 1), bottom = std::to_string(r + kSpan);
      uint32_t col = 7;
      for (const char* c : {"A", "B", "C", "D", "E", "F"}) {
        const std::string area = std::string(c) + top + ":" + c + bottom;
        put(r, col++, "=SUM(" + area + ")");
        put(r, col++, "=COUNT(" + area + ")");
        put(r, col++, "=AVERAGE(" + area + ")");
      }
      const std::string a = "A" + top + ":A" + bottom, c = "C" + top + ":C" + bottom;
      put(r, col++, "=SUM(" + c + ",0.1)");
      put(r, col++, "=SUM(0.1," + c + ")");
      put(r, col++, "=SUM(" + a + ",B" + top + ":B" + bottom + ")");
      put(r, col++, "=AVERAGE(" + a + ")*2");
      put(r, col++, "=SUM($A$1:A" + bottom + ")");
    }
  }
};

TEST_F(ColumnWindows, WindowsAgreeWithTheFunctionsBitForBitThroughEdits) {
  fill();
  const uint64_t before = column_totals_built();
  recalculate_all("full recalculation");
  if (HasFatalFailure()) return;
  // The short way on one thread and on the workers each built totals.
  EXPECT_GE(column_totals_built(), before + 2) << "no column totals were built";
  EXPECT_EQ(shown(0, 7), "-7370");  // SUM(A1:A20)
  struct Edit {
    uint32_t row, col;
    const char* text;
  };
  const std::vector<Edit> edits = {
      {49, 0, "7"},            // inside windows of exact whole numbers
      {9, 0, ""},              // a cell cleared
      {59, 2, "t"},            // a text among the quarters
      {69, 0, "0.5"},          // still exact, at a finer step
      {79, 0, "0.3"},          // the column no longer exact
      {79, 0, "12"},           // and exact again
      {89, 5, "#N/A"},         // an error typed in a gap
      {99, 4, "=1/0"},         // a formula in a column of windows
      {99, 4, "3"},
      {400, 0, "5"},           // below every window
      {0, 8, "=SUM(A1:A3)"},   // a window's own cell
  };
  for (const Edit& e : edits) {
    edit(e.row, e.col, e.text, "edit of " + a1_name(e.row, e.col) + " to " + e.text);
    if (HasFatalFailure()) return;
  }
  recalculate_all("full recalculation after the edits");
}

}  // namespace
}  // namespace tavix
