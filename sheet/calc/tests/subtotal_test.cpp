// SUBTOTAL and AGGREGATE over references: hidden and filtered rows, nested
// subtotals, errors under AGGREGATE's options, function numbers and k.
#include <gtest/gtest.h>

#include <string>

#include "sheet/calc/subtotal.h"
#include "sheet/calc/tests/test_host.h"

namespace tavix {
namespace {

class Subtotal : public ::testing::Test {
protected:
  void SetUp() override {
    h.fill_column(0, 0, 0, {1, 2, 4, 8, 16});  // A1:A5
  }
  void run(std::initializer_list<FormulaCase> cases) { expect_values(h, cases, "H20"); }
  TestHost h;
};

TEST_F(Subtotal, FilteredRowsAndHiddenRows) {
  run({{"=SUBTOTAL(9,A1:A5)", "31"}, {"=SUBTOTAL(109,A1:A5)", "31"}});
  h.hide_row(0, 2);  // row 3, hidden by hand
  run({
      {"=SUBTOTAL(9,A1:A5)", "31"},
      {"=SUBTOTAL(109,A1:A5)", "27"},
      {"=AGGREGATE(9,5,A1:A5)", "27"},
      {"=AGGREGATE(9,4,A1:A5)", "31"},
  });
  h.hide_row(0, 2, false);
  // Row 3 hidden by a filter over A1:A5 (header in row 1).
  h.filter_rows(0, RangeRef::from_corners(0, 0, 4, 0), {2});
  run({
      {"=SUBTOTAL(9,A1:A5)", "27"},
      {"=SUBTOTAL(109,A1:A5)", "27"},
      {"=SUBTOTAL(2,A1:A5)", "4"},
      {"=SUBTOTAL(9,{1,2,3})", "6"},  // arrays have no rows to hide
  });
}

TEST_F(Subtotal, NestedSubtotalsAreLeftOut) {
  h.set_cells({{"B1", "100"}, {"B2", "200"}, {"A2", "=SUBTOTAL(9,B1:B2)"}});
  run({{"=SUBTOTAL(9,A1:A5)", "29"}});
  h.set("A2", "=subtotal(9,B1)");
  run({{"=SUBTOTAL(9,A1:A5)", "29"}});
  h.set("A2", "=1+AGGREGATE(9,0,B1)");
  run({
      {"=SUBTOTAL(9,A1:A5)", "29"},
      {"=AGGREGATE(9,3,A1:A5)", "29"},
      {"=AGGREGATE(9,4,A1:A5)", "130"},  // options 4 to 7 keep them
  });
  h.set("A2", "=SUM(B1)");
  run({{"=SUBTOTAL(9,A1:A5)", "129"}});
}

TEST_F(Subtotal, FunctionNumbers) {
  run({
      {"=SUBTOTAL(12,A1)", "#VALUE!"},
      {"=SUBTOTAL(100,A1)", "#VALUE!"},
      {"=SUBTOTAL(0,A1)", "#VALUE!"},
      {"=SUBTOTAL(112,A1)", "#VALUE!"},
      {"=SUBTOTAL(-1,A1)", "#VALUE!"},
      {"=SUBTOTAL(101.9,A1:A2)", "1.5"},
      {"=SUBTOTAL(1E+20,A1)", "#VALUE!"},
      {"=SUBTOTAL(1/0,A1)", "#DIV/0!"},
      {"=SUBTOTAL(\"9\",A1:A2)", "3"},
      {"=SUBTOTAL(4,A1:A5,{100})", "100"},
      {"=SUBTOTAL(9,LAMBDA(x,x))", "#VALUE!"},
      {"=AGGREGATE(109,0,A1)", "#VALUE!"},
      {"=AGGREGATE(20,0,A1)", "#VALUE!"},
      {"=AGGREGATE(9,#N/A,A1)", "#N/A"},
      {"=AGGREGATE(#N/A,1/0,A1)", "#N/A"},
  });
}

TEST_F(Subtotal, AggregateErrorsAndK) {
  h.set("A2", "#DIV/0!");
  run({
      {"=AGGREGATE(9,6,A1:A5)", "29"},
      {"=AGGREGATE(9,4,A1:A5)", "#DIV/0!"},
      {"=SUBTOTAL(9,A1:A5)", "#DIV/0!"},
      {"=AGGREGATE(9,6,{1,#N/A,2})", "3"},
      {"=AGGREGATE(9,4,{1,#N/A,2})", "#N/A"},
      {"=AGGREGATE(9,6,#N/A)", "#N/A"},  // a single error value is kept
      {"=AGGREGATE(14,6,A1:A5,2)", "8"},
      {"=AGGREGATE(15,6,A1:A5,1)", "1"},
      {"=AGGREGATE(14,6,A1:A5)", "#VALUE!"},
      {"=AGGREGATE(16,6,A1:A5,0.5)", "6"},
      {"=AGGREGATE(12,6,A1:A5,1)", "4"},  // no k form: both references count
  });
}

TEST_F(Subtotal, RowsAreHiddenOnTheReferencedSheet) {
  const uint64_t data = h.add_sheet("Data");
  h.fill_column(data, 0, 0, {5, 6, 7});
  h.hide_row(data, 1);
  h.hide_row(0, 0);  // row 1 of the formula's own sheet plays no part
  run({
      {"=SUBTOTAL(109,Data!A1:A3)", "12"},
      {"=SUBTOTAL(109,(A1:A2,Data!A1:A3))", "14"},  // a union, area by area
      {"=SUBTOTAL(9,Data!A1:A3,A4)", "26"},
  });
}

TEST_F(Subtotal, WholeColumnsAndEmptySheets) {
  h.add_sheet("Empty");
  run({
      {"=SUBTOTAL(9,A:A)", "31"},
      {"=SUBTOTAL(3,A:A)", "5"},
      {"=SUBTOTAL(9,1:1048576)", "31"},
      {"=SUBTOTAL(3,Empty!A:XFD)", "0"},
      {"=AGGREGATE(4,0,Empty!1:1048576)", "0"},
  });
}

// A used range as large as the sheet with little in it: only stored cells
// and spilled values are read, still row by row (the first error shows the
// order), with left-out rows and nested subtotals as for any area.
TEST_F(Subtotal, SparseUsedRangeAsLargeAsTheSheet) {
  h.set_cells({
      {"XFD1048576", "32"},
      {"C2", "={100,200;300,#N/A}"},  // spills over C2:D3 once computed
      {"B4", "#DIV/0!"},              // after D3 row by row, before it column by column
      {"G5", "=SUBTOTAL(9,A1:A5)"},
  });
  h.sheet_mut().spills.put({4999, 4999}, Value::number(1000));  // left by an earlier recalculation
  run({
      {"=SUBTOTAL(9,A:XFD)", "#N/A"},
      {"=AGGREGATE(9,6,A:XFD)", "1694"},  // 31 + 32 + 600 + 31 + 1000
      {"=AGGREGATE(9,2,A:XFD)", "1663"},  // without the nested subtotal
      {"=AGGREGATE(3,6,A:XFD)", "11"},
      {"=AGGREGATE(14,6,A:XFD,2)", "300"},
  });
  h.hide_row(0, 2);  // row 3: A3 and the spilled C3:D3
  run({
      {"=SUBTOTAL(109,A:XFD)", "#DIV/0!"},
      {"=SUBTOTAL(9,A:XFD)", "#N/A"},
      {"=AGGREGATE(9,7,A:XFD)", "1390"},
      {"=AGGREGATE(9,3,A:XFD)", "1359"},
  });
}

TEST(SubtotalText, NestedCallTest) {
  EXPECT_TRUE(formula_text_has_subtotal("SUBTOTAL(9,A1)"));
  EXPECT_TRUE(formula_text_has_subtotal("1+aggregate(9,0,A1)"));
  EXPECT_TRUE(formula_text_has_subtotal("SubTotal(1,B:B)*2"));
  EXPECT_FALSE(formula_text_has_subtotal("SUBTOTALS(1)"));
  EXPECT_FALSE(formula_text_has_subtotal("SUM(A1)"));
}

}  // namespace
}  // namespace tavix
