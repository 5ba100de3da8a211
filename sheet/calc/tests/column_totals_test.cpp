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
#include <functional>
#include <limits>
#include <memory>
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

// A column built in pieces (several stretches of rows, added up in any
// order) gives the totals of the one walk down it, bit for bit, and none
// where the walk gives none.
TEST(ColumnTotals, PiecesInAnyOrderGiveTheOneWalksTotals) {
  const auto n = [](double d) { return Value::number(d); };
  struct Column {
    const char* what;
    std::function<Value(uint32_t)> at;  // the value of a row
    bool exact;
  };
  const std::vector<Column> columns = {
      {"whole numbers, gaps, texts and errors across the pieces' edges",
       [&](uint32_t r) {
         switch (r % 11) {
           case 3: return Value();
           case 5: return Value::text("x");
           case 7: return r % 3 == 0 ? Value::error(CellError::NA) : Value::error(CellError::Div0);
           default: return n(double(int(r % 1000) - 500));
         }
       },
       true},
      {"quarters with a negative zero", [&](uint32_t r) { return r % 7 == 0 ? n(-0.0) : n(double(r % 13) * 0.25); },
       true},
      {"a decimal fraction deep in the last piece", [&](uint32_t r) { return r == 20000 ? n(0.1) : n(double(r)); },
       false},
      {"a sum past the exact reach over the whole column, not within a piece",
       [&](uint32_t r) { return n(r % 2 == 0 ? 549755813888.0 : 1.0); }, false},
  };
  constexpr uint32_t kLong = 21000;  // three pieces and more
  for (const Column& c : columns) {
    SCOPED_TRACE(c.what);
    Workbook wb;
    for (uint32_t r = 0; r < kLong; ++r)
      if (const Value v = c.at(r); !v.is_empty()) wb.sheet_mut(0)->put_value(r, 1, v);
    const Sheet& sheet = *wb.sheets[0];
    const std::unique_ptr<ColumnTotals> walked = ColumnTotals::build(sheet, 1, kLong + 5);
    // The pieces taken last to first, as no thread would take them.
    size_t pieces = 0;
    const std::unique_ptr<ColumnTotals> pieced =
        ColumnTotals::build_in_pieces(sheet, 1, kLong + 5, [&](size_t count, FunctionRef<void(size_t)> piece) {
          pieces = std::max(pieces, count);
          for (size_t k = count; k-- > 0;) piece(k);
        });
    EXPECT_GE(pieces, 3u);
    ASSERT_EQ(walked != nullptr, c.exact);
    ASSERT_EQ(pieced != nullptr, c.exact);
    if (!walked) continue;
    ASSERT_EQ(pieced->rows(), walked->rows());
    for (uint32_t first = 0; first < kLong + 5; first += 977) {
      for (uint32_t last : {first, first + 1, first + 8190, first + 8193, first + 17000, kLong + 4}) {
        if (last < first) continue;
        SCOPED_TRACE(std::to_string(first) + ".." + std::to_string(last));
        const EvalHost::StoredTotals want = walked->over(first, last);
        const EvalHost::StoredTotals got = pieced->over(first, last);
        EXPECT_EQ(std::bit_cast<uint64_t>(got.sum), std::bit_cast<uint64_t>(want.sum));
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

// A long column of windows, its totals built in pieces before the windows
// run on the workers: every window, and every reader of one, as the
// functions give it, after edits inside and below the windows, one that
// makes the column inexact and one that makes it exact again, and after
// each is taken back in turn, as undo takes it back.
class LongWindows : public ThreeWays {
protected:
  LongWindows() : ThreeWays("column totals built ahead") {}
};

TEST_F(LongWindows, WindowsOfColumnsBuiltInPiecesAgreeThroughEdits) {
  constexpr uint32_t kRows = 20000;
  // Column A as typed: an empty text for an empty cell.
  const auto typed = [&](uint32_t r) -> std::string {
    if (r >= kRows || r % 13 == 0) return "";
    if (r % 997 == 5) return "#N/A";
    if (r % 1009 == 7) return "x";
    return std::to_string(int(r % 301) - 150);
  };
  for (uint32_t r = 0; r < kRows; ++r) {
    if (r % 997 == 5) {
      put_value(r, 0, Value::error(CellError::NA));
    } else if (r % 1009 == 7) {
      put_value(r, 0, Value::text("x"));
    } else if (r % 13 != 0) {
      put_value(r, 0, Value::number(double(int(r % 301) - 150)));
    }
    const std::string top = std::to_string(r + 1), bottom = std::to_string(r + 24);
    put(r, 2, "=SUM(A" + top + ":A" + bottom + ")");
    put(r, 3, "=COUNT(A" + top + ":A" + bottom + ")");
  }
  // Readers of the windows.
  put(0, 5, "=C1+C9000+C19999");
  put(1, 5, "=SUM(D1:D20000)");
  const uint64_t before = column_totals_built();
  recalculate_all("full recalculation");
  if (HasFatalFailure()) return;
  EXPECT_GE(column_totals_built(), before + 2) << "no column totals were built";
  struct Edit {
    uint32_t row;
    const char* text;
  };
  const std::vector<Edit> edits = {
      {8995, "1000"},  // inside windows that C9000 reads
      {8195, ""},      // across the edge of two pieces
      {12000, "0.3"},  // the column no longer exact
      {12000, "4"},    // and exact again
      {0, "#DIV/0!"},  // in the first window only
      {20500, "9"},    // below every window
  };
  for (const Edit& e : edits) {
    edit(e.row, 0, e.text, "edit of " + a1_name(e.row, 0) + " to " + e.text);
    if (HasFatalFailure()) return;
  }
  recalculate_all("full recalculation after the edits");
  if (HasFatalFailure()) return;
  // Taken back last first; a cell edited twice gets its value before the
  // first edit only once both are taken back.
  for (size_t k = edits.size(); k-- > 0;) {
    std::string before = typed(edits[k].row);
    for (size_t j = 0; j < k; ++j)
      if (edits[j].row == edits[k].row) before = edits[j].text;
    edit(edits[k].row, 0, before, "taking back the edit of " + a1_name(edits[k].row, 0));
    if (HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace tavix
