// A workbook calculated three ways that must agree in every value, error
// and circular reference: with the short range reads, with the functions'
// own reading of their arguments as arrays, and with the short reads on
// eight workers. The range-read tests build their workbooks on it.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <utility>

#include "sheet/calc/calc_state.h"
#include "sheet/calc/calls.h"
#include "sheet/calc/detail/parallel.h"
#include "sheet/calc/recalc.h"
#include "sheet/calc/tests/on_workers.h"
#include "sheet/calc/tests/same_calculation.h"
#include "sheet/formula/language.h"
#include "sheet/model/workbook.h"

namespace tavix {

struct ThreeWayBook {
  Workbook wb;
  CalcState calc;
};

class ThreeWays : public OnWorkers {
protected:
  // `short_reads` names the short way in the failure messages.
  explicit ThreeWays(std::string short_reads) : short_reads_(std::move(short_reads)) {}

  void TearDown() override {
    use_range_fast_paths(true);
    OnWorkers::TearDown();
  }

  void put(uint32_t row, uint32_t col, const std::string& text) {
    for (ThreeWayBook* b : {&fast, &general, &parallel}) store_input(b->wb, 0, row, col, text);
  }
  // `put` of each text in turn down a column from `first_row`.
  void put_down(uint32_t first_row, uint32_t col, std::initializer_list<const char*> texts) {
    for (const char* text : texts) put(first_row++, col, text);
  }
  void put_value(uint32_t row, uint32_t col, const Value& v) {
    for (ThreeWayBook* b : {&fast, &general, &parallel}) b->wb.sheet_mut(0)->put_value(row, col, v);
  }

  // Each book its way; `how` runs one recalculation of a book.
  template <class How>
  void each_way(How&& how, const std::string& what) {
    set_recalc_workers(1);
    use_range_fast_paths(true);
    how(fast);
    use_range_fast_paths(false);
    how(general);
    use_range_fast_paths(true);
    set_recalc_workers(8);
    how(parallel);
    set_recalc_workers(1);
    expect_same_calculation(general.wb, general.calc, fast.wb, fast.calc,
                            what + " (general, then " + short_reads_ + ")");
    expect_same_calculation(general.wb, general.calc, parallel.wb, parallel.calc,
                            what + " (general, then " + short_reads_ + " on workers)");
  }
  void recalculate_all(const std::string& what) {
    each_way([](ThreeWayBook& b) { recalculate_workbook(b.calc, b.wb); }, what);
  }
  // A cell of the book read the short way, as it is and as shown.
  Value stored(uint32_t row, uint32_t col) const { return fast.wb.sheets[0]->value_at(row, col); }
  std::string shown(uint32_t row, uint32_t col) const { return show(stored(row, col)); }
  // The bits of a cell's number read the short way, for results compared
  // bit for bit; those of a NaN, which no result is, for any other value.
  uint64_t stored_bits(uint32_t row, uint32_t col) const {
    const Value v = stored(row, col);
    return std::bit_cast<uint64_t>(v.is_number() ? v.as_number() : std::nan(""));
  }

  // Each book recalculated in full its way, then the values of the block
  // rows x cols at A1 compared: for cycles, whose circular cells the
  // caller compares as it needs.
  void recalculate_and_compare_values(uint32_t rows, uint32_t cols) {
    for (ThreeWayBook* b : {&fast, &general, &parallel}) {
      use_range_fast_paths(b != &general);
      set_recalc_workers(b == &parallel ? 8 : 1);
      recalculate_workbook(b->calc, b->wb);
    }
    use_range_fast_paths(true);
    set_recalc_workers(1);
    for (uint32_t r = 0; r < rows; ++r) {
      for (uint32_t c = 0; c < cols; ++c) {
        SCOPED_TRACE(a1_name(r, c));
        const std::string want = show(general.wb.sheets[0]->value_at(r, c));
        EXPECT_EQ(show(stored(r, c)), want);
        EXPECT_EQ(show(parallel.wb.sheets[0]->value_at(r, c)), want);
      }
    }
  }
  void edit(uint32_t row, uint32_t col, const std::string& text, const std::string& what) {
    put(row, col, text);
    const CellKey k{0, row, col};
    each_way([&](ThreeWayBook& b) { recalculate_changed_cells(b.calc, b.wb, std::span(&k, 1)); }, what);
  }

  ThreeWayBook fast;
  ThreeWayBook general;
  ThreeWayBook parallel;

private:
  std::string short_reads_;
};

}  // namespace tavix
