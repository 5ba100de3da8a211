// A column of formulas each reading the whole column through a criterion
// (COUNTIF walks the column's stored cells twice: once to evaluate its
// formulas, once to test them): every cell meets every cell above it and
// itself open, twice, millions of re-entries in all. Each circular cell is
// listed once, where it was first met, so two thousand such cells
// recalculate in about the time their reads take, with the circular
// result, the list in the order of evaluating each cell in place, however
// the chain of nested evaluations is cut.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sheet/calc/calc_state.h"
#include "sheet/calc/recalc.h"
#include "sheet/calc/tests/test_host.h"
#include "sheet/formula/language.h"

namespace tavix {
namespace {

struct Filled {
  std::vector<std::string> values;  // A1..An
  std::vector<uint32_t> circular;   // the rows listed, in order
  bool circular_in_column = true;   // every listed cell lies in A1..An
};

Filled fill_and_recalculate(std::string_view formula, uint32_t n) {
  Workbook wb;
  CalcState calc;
  Sheet& s = *wb.sheet_mut(0);
  for (uint32_t r = 0; r < n; ++r) s.cells.put(r, 0, Cell::from_formula(Formula::parse_input(formula)));
  recalculate_workbook(calc, wb);
  Filled out;
  for (uint32_t r = 0; r < n; ++r) out.values.push_back(show(wb.sheet(0)->value_at(r, 0)));
  out.circular.reserve(calc.circular_cells.size());
  for (const CellKey& k : calc.circular_cells) {
    out.circular.push_back(k.row);
    out.circular_in_column = out.circular_in_column && k.sheet == 0 && k.col == 0 && k.row < n;
  }
  return out;
}

// Cell k (0-based) is evaluated inside cell k - 1's first walk: its first
// walk meets rows 0..k open before it goes deeper (row k, itself, for the
// first time), its second walk meets them again once every cell below is
// done.
std::vector<uint32_t> first_met_in_place(uint32_t n) {
  std::vector<uint32_t> rows;
  for (uint32_t k = 0; k < n; ++k) rows.push_back(k);
  return rows;
}

class CircularReads : public ::testing::Test {
protected:
  void SetUp() override { install_default_formula_language(); }
};

TEST_F(CircularReads, CriteriaOverTheirOwnColumnGiveTheCircularResult) {
  // Every cell reads #CIRC! for itself and the cells above it, and the
  // cells below it are 0 by then: nothing is above 1, nothing sums.
  struct Case {
    const char* formula;
    uint32_t n;
  };
  for (const Case c : {Case{"=COUNTIF(A:A,\">1\")", 5}, Case{"=SUMIF(A:A,\"<3\")", 40},
                       Case{"=COUNTIF(A:A,\">1\")", 2000}}) {
    SCOPED_TRACE(testing::Message() << c.formula << " in " << c.n << " cells");
    const Filled f = fill_and_recalculate(c.formula, c.n);
    EXPECT_EQ(f.values, std::vector<std::string>(c.n, "0"));
    EXPECT_TRUE(f.circular_in_column);
    EXPECT_TRUE(f.circular == first_met_in_place(c.n));
  }
}

}  // namespace
}  // namespace tavix
