// Columns of windows read from a file (=SUM(A2:A6) filled down, shared
// shapes) are kept as runs of the dependency graph. A recalculation after
// edits at the edges of those windows must leave every value bit for bit
// where a full recalculation of the edited workbook leaves it, on one
// thread and on eight workers.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/calc/calc_state.h"
#include "sheet/calc/detail/parallel.h"
#include "sheet/calc/recalc.h"
#include "sheet/calc/tests/on_workers.h"
#include "sheet/calc/tests/same_calculation.h"
#include "sheet/calc/tests/test_host.h"
#include "sheet/formula/language.h"
#include "sheet/model/formula_shapes.h"
#include "sheet/model/workbook.h"

namespace tavix {
namespace {

// The same text whether a number or not; numbers compared bit for bit.
std::string exact(const Value& v) {
  if (v.is_number()) return "#" + std::to_string(std::bit_cast<uint64_t>(v.as_number()));
  return show(v);
}

class WindowRuns : public OnWorkers {
protected:

  // Rows kFirst.. of column B onwards hold the patterns, as a file gives
  // them (one shape per column), over numbers in A.
  static constexpr uint32_t kFirst = 4;
  static constexpr uint32_t kRows = 40;

  static Workbook windows(const std::vector<std::string_view>& patterns) {
    Workbook wb;
    FormulaShapes shapes;
    for (uint32_t r = 0; r < kFirst + kRows + 8; ++r) wb.sheet_mut(0)->put_value(r, 0, Value::number(0.1 * (r % 13) + r));
    for (uint32_t r = kFirst; r < kFirst + kRows; ++r) {
      for (uint32_t c = 0; c < patterns.size(); ++c) {
        const CellRef at{r, c + 1};
        wb.sheet_mut(0)->cells.put(r, at.col,
                                   Cell::from_formula(formula_from_file(rows_of(patterns[c], r + 1), at, &shapes)));
      }
    }
    return wb;
  }

  // Each edit, recalculated as a change, against the edited workbook
  // recalculated in full: every value of the block, bit for bit.
  static void expect_edits_as_full(const std::vector<std::string_view>& patterns, unsigned workers) {
    set_recalc_workers(workers);
    Workbook wb = windows(patterns);
    CalcState calc;
    recalculate_workbook(calc, wb);
    ASSERT_GT(calc.run_cells, 0u) << "the windows are kept as runs";
    const uint32_t cols = uint32_t(patterns.size()) + 2;
    struct Edit {
      uint32_t row, col;
      std::string input;
    };
    const uint32_t top = kFirst, bottom = kFirst + kRows - 1;
    const std::vector<Edit> edits = {
        {top, 0, "100"},                 // the first row a window reads
        {top + 4, 0, "-3.25"},           // the bottom edge of the first windows
        {top + 5, 0, "7"},               // just below them
        {bottom + 4, 0, "1e10"},         // the last row the last windows read
        {bottom + 5, 0, "2"},            // below every window
        {0, 0, "9"},                     // above every window
        {top + 10, 1, "=A1*1000"},       // a formula of a run
        {top, 1, ""},                    // the top of a run, cleared
        {bottom, 1, "=SUM(A2:A3)"},      // its bottom
        {bottom + 1, 1, rows_of(patterns[0], bottom + 2)},  // the shape again past it
        {top + 20, 2, "5"},              // a number in the middle of a run
        {top + 20, 0, ""},               // a cell many windows read, cleared
        {top + 21, 0, "abc"},            // a text there
        {top + 21, 2, rows_of(patterns[1], top + 22)},  // the formula back
    };
    for (const Edit& e : edits) {
      SCOPED_TRACE(a1_name(e.row, e.col) + " := " + e.input);
      store_input(wb, 0, e.row, e.col, e.input);
      const CellKey k{0, e.row, e.col};
      recalculate_changed_cells(calc, wb, std::span(&k, 1));
      Workbook full = wb;
      CalcState fresh;
      recalculate_workbook(fresh, full);
      for (uint32_t r = 0; r < kFirst + kRows + 10; ++r) {
        for (uint32_t c = 0; c < cols; ++c) {
          SCOPED_TRACE(a1_name(r, c));
          ASSERT_EQ(exact(wb.sheets[0]->value_at(r, c)), exact(full.sheets[0]->value_at(r, c)));
        }
      }
      auto sound = check_graph_invariants(calc);
      ASSERT_TRUE(sound.has_value()) << sound.error();
    }
  }
};

TEST_F(WindowRuns, EditsAtTheEdgesRecalculateAsInFull) {
  // Each case: the patterns of columns B, C, ...
  const std::vector<std::vector<std::string_view>> cases = {
      // windows below the row, around it, over two columns, and a chain of
      // windows down its own column
      {"=SUM(A{0}:A{4})", "=AVERAGE(A{-2}:A{2})+A{0}", "=MAX(A{0}:B{1})", "=SUM(E{-3}:E{-1})+A{0}/8",
       "=SUM(D{-1}:D{0})*0.5"},
      // a window over its own cell: every cell a circular reference
      {"=SUM(A{0}:A{2})", "=SUM(C{-1}:C{1})+A{0}"},
  };
  for (const auto& patterns : cases) {
    SCOPED_TRACE(std::string(patterns.back()));
    for (const unsigned workers : {1u, 8u}) {
      SCOPED_TRACE("workers " + std::to_string(workers));
      expect_edits_as_full(patterns, workers);
    }
  }
}

}  // namespace
}  // namespace tavix
