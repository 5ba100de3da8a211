// A column filled with formulas over the whole column, a far cell of it set:
// every formula reads every other one and itself, one circular reference of
// the whole fill. The results (values and the circular cells, each once in
// the order first met) are those of evaluating each cell in place, however
// the pass gets there; a whole-column read with no cycle keeps its plain
// results.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "sheet/calc/calc_state.h"
#include "sheet/calc/recalc.h"
#include "sheet/calc/calls.h"
#include "sheet/calc/cell_eval.h"
#include "sheet/calc/tests/test_host.h"
#include "sheet/formula/language.h"

namespace tavix {
namespace {

struct Outcome {
  std::vector<std::string> values;  // A1..An
  std::vector<CellKey> circular;
};

Outcome fill_and_recalculate(std::string_view formula, uint32_t n, bool iterative, bool far_cell = true) {
  Workbook wb;
  CalcState calc;
  wb.calc.iterative = iterative;
  wb.calc.max_iterations = 100;
  wb.calc.max_change = 0.001;
  Sheet& s = *wb.sheet_mut(0);
  for (uint32_t r = 0; r < n; ++r) s.cells.put(r, 0, Cell::from_formula(Formula::parse_input(formula)));
  if (far_cell) s.put_value(kMaxRow, 0, Value::number(7));
  recalculate_workbook(calc, wb);
  Outcome out;
  for (uint32_t r = 0; r < n; ++r) out.values.push_back(show(wb.sheet(0)->value_at(r, 0)));
  out.circular = calc.circular_cells;
  return out;
}

std::string joined(const std::vector<std::string>& v) {
  std::string s;
  for (const std::string& x : v) s += x + " ";
  return s;
}

std::string rows_of(const std::vector<CellKey>& keys) {
  std::string s;
  for (const CellKey& k : keys) s += std::to_string(k.row + 1) + (k.col == 0 ? "" : "?") + " ";
  return s;
}

class CircularFill : public ::testing::Test {
protected:
  void SetUp() override { install_default_formula_language(); }
};

// The circular cells of a fill of n cells where each reads the column:
// cell k's read meets cells 1..k open, in order, so cell k is first met by
// itself, after cells 1..k - 1. Each is listed once.
std::string first_met(uint32_t n) {
  std::string s;
  for (uint32_t k = 1; k <= n; ++k) s += std::to_string(k) + " ";
  return s;
}

TEST_F(CircularFill, SmallFillsKeepTheirResults) {
  // COUNTA counts the far cell and every formula (#CIRC! counts too); SUM
  // meets #CIRC! and gives it; the trimmed whole column reaches the far row
  // and holds the formula's own cell. With iteration each cell reads the
  // previous iteration's values instead.
  EXPECT_EQ(joined(fill_and_recalculate("=COUNTA(A:A)", 3, false).values), "4 4 4 ");
  for (const char* f : {"=COUNTA(A:A)", "=SUM(A:A)", "=ROWS(TRIMRANGE(A:A))", "=TRIMRANGE(A:A)"})
    EXPECT_EQ(rows_of(fill_and_recalculate(f, 3, false).circular), "1 2 3 ") << f;
  EXPECT_EQ(joined(fill_and_recalculate("=SUM(A:A)", 3, true).values),
            "1.28027771953937E+80 6.96072929308022E+79 3.7844720369716E+79 ");

  const std::pair<const char*, const char*> without_iteration[] = {
      {"=COUNTA(A:A)", "21"},
      {"=SUM(A:A)", "#CIRC!"},
      {"=ROWS(TRIMRANGE(A:A))", "1048576"},
      {"=TRIMRANGE(A:A)", "#CIRC!"},
  };
  for (const auto& [f, each] : without_iteration) {
    SCOPED_TRACE(f);
    const Outcome out = fill_and_recalculate(f, 20, false);
    EXPECT_EQ(joined(out.values), joined(std::vector<std::string>(20, each)));
    EXPECT_EQ(rows_of(out.circular), first_met(20));
  }
  for (const char* f : {"=COUNTA(A:A)", "=ROWS(TRIMRANGE(A:A))"}) {
    SCOPED_TRACE(f);
    const Outcome it = fill_and_recalculate(f, 20, true);
    EXPECT_EQ(joined(it.values), joined(std::vector<std::string>(20, std::string(f)[1] == 'C' ? "21" : "1048576")));
    EXPECT_TRUE(it.circular.empty());
  }
  EXPECT_EQ(joined(fill_and_recalculate("=SUM(A:A)", 20, true).values), joined(std::vector<std::string>(20, "#NUM!")));
  EXPECT_EQ(joined(fill_and_recalculate("=TRIMRANGE(A:A)", 20, true).values),
            joined(std::vector<std::string>(20, "#SPILL!")));
}

// Two thousand cells: the same pattern, every circular cell listed once.
TEST_F(CircularFill, LargeFillsGiveTheCircularResult) {
  const Outcome counta = fill_and_recalculate("=COUNTA(A:A)", 2000, false);
  EXPECT_EQ(joined(counta.values), joined(std::vector<std::string>(2000, "2001")));
  // In the order evaluating each cell in place meets them, though the chain
  // of two thousand nested evaluations is cut on the way.
  EXPECT_TRUE(rows_of(counta.circular) == first_met(2000));
  const Outcome sum = fill_and_recalculate("=SUM(A:A)", 2000, false);
  EXPECT_EQ(joined(sum.values), joined(std::vector<std::string>(2000, "#CIRC!")));
  EXPECT_TRUE(rows_of(sum.circular) == first_met(2000));
  const Outcome trim = fill_and_recalculate("=TRIMRANGE(A:A)", 2000, false);
  EXPECT_EQ(joined(trim.values), joined(std::vector<std::string>(2000, "#CIRC!")));
  EXPECT_TRUE(rows_of(trim.circular) == first_met(2000));
}

// A result naming an area that holds the formula's own cell is #CIRC!
// whole: the area's formulas are read (which lists the re-entries) without
// the array of a million values being built for each cell. Iteration reads
// the previous values instead, so its arrays are built and spilled (or
// refused) as before.
TEST_F(CircularFill, AnAreaHoldingItsOwnCellIsNotBuilt) {
  struct Case {
    const char* formula;
    bool iterative;
    const char* value;
    size_t circular;
    bool built;
  };
  const Case cases[] = {
      {"=TRIMRANGE(A:A)", false, "#CIRC!", 40u, false},
      {"=A:A", false, "#CIRC!", 40u, false},
      {"=TRIMRANGE(A:A)", true, "#SPILL!", 0u, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.formula) + (c.iterative ? " iterative" : ""));
    const uint64_t before = self_holding_results();
    const Outcome got = fill_and_recalculate(c.formula, 40, c.iterative);
    EXPECT_EQ(joined(got.values), joined(std::vector<std::string>(40, c.value)));
    EXPECT_EQ(got.circular.size(), c.circular);
    if (c.built) {
      EXPECT_EQ(self_holding_results(), before);
    } else {
      EXPECT_GE(self_holding_results() - before, 40u);
    }
  }
}

// Without a cycle the whole-column reads give their plain results: the
// formulas in B read column A, whose far cell is set.
TEST_F(CircularFill, WholeColumnReadsWithoutACycle) {
  Workbook wb;
  CalcState calc;
  Sheet& s = *wb.sheet_mut(0);
  for (uint32_t r = 0; r < 50; ++r) s.put_value(r, 0, Value::number(r + 1));
  s.put_value(kMaxRow, 0, Value::text_from_str("x"));
  s.cells.put(0, 2, Cell::from_formula(Formula::parse_input("=A1*2")));  // read by column C's counts
  const char* formulas[] = {"=COUNTA(A:A)", "=SUM(A:A)", "=ROWS(TRIMRANGE(A:A))", "=COUNTA(A:A,C:C,1,)",
                            "=COUNTA(A:A)+COUNTA(A:A)", "=COUNTA(C:C)"};
  for (uint32_t i = 0; i < 6; ++i) s.cells.put(i, 1, Cell::from_formula(Formula::parse_input(formulas[i])));
  recalculate_workbook(calc, wb);
  std::vector<std::string> got;
  for (uint32_t i = 0; i < 6; ++i) got.push_back(show(wb.sheet(0)->value_at(i, 1)));
  EXPECT_EQ(joined(got), "51 1275 1048576 54 102 1 ");
  EXPECT_TRUE(calc.circular_cells.empty());
}

// =ROW(A:A) down three hundred cells of column A over a far value: no cycle
// (ROW reads no values), every spill refused by the cell below it or the
// far value. Each cell's million numbers are the same list, made once;
// beside the column, the same formula spills whole.
TEST_F(CircularFill, AColumnOfWholeColumnRowsRefusesItsSpills) {
  Workbook wb;
  CalcState calc;
  Sheet& s = *wb.sheet_mut(0);
  for (uint32_t r = 0; r < 300; ++r) s.cells.put(r, 0, Cell::from_formula(Formula::parse_input("=ROW(A:A)")));
  s.put_value(kMaxRow, 0, Value::number(7));
  s.cells.put(0, 1, Cell::from_formula(Formula::parse_input("=ROW(A:A)")));
  recalculate_workbook(calc, wb);
  std::vector<std::string> got;
  for (uint32_t r = 0; r < 300; ++r) got.push_back(show(wb.sheet(0)->value_at(r, 0)));
  EXPECT_EQ(joined(got), joined(std::vector<std::string>(300, "#SPILL!")));
  EXPECT_TRUE(calc.circular_cells.empty());
  EXPECT_EQ(show(wb.sheet(0)->value_at(kMaxRow, 1)), "1048576");
  EXPECT_EQ(wb.sheet(0)->spill_ranges.size(), 1u);
}

// A recalculation started deeper in the caller's stack cuts its deep chains
// at the same cells, so it lists the circular cells in the same order: the
// direct range reads and the array reads alike.
TEST_F(CircularFill, TheOrderMetDoesNotDependOnTheCallersStack) {
  for (const char* f : {"=COUNTA(A:A)", "=COUNTIF(A:A,\">1\")"}) {
    SCOPED_TRACE(f);
    const Outcome shallow = fill_and_recalculate(f, 1100, false);
    Outcome deep;
    const auto deeper = [&](auto& self, int n) -> void {
      volatile char pad[4096];
      pad[0] = char(n);
      if (n == 0) {
        deep = fill_and_recalculate(f, 1100, false);
        return;
      }
      self(self, n - 1);
      pad[1] = pad[0];
    };
    deeper(deeper, 100);
    EXPECT_EQ(joined(shallow.values), joined(deep.values));
    ASSERT_EQ(shallow.circular.size(), deep.circular.size());
    EXPECT_TRUE(shallow.circular == deep.circular);
  }
}

}  // namespace
}  // namespace tavix
