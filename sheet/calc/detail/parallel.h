// Evaluating the independent formulas of a pass on every core.
//
// Before a pass evaluates its cells one by one, the formulas that cannot
// tell in which order they ran are put in levels: level 0 reads no formula
// cell of the pass, level k reads only cells of levels below k. The cells
// of one level are evaluated side by side on a pool of worker threads, one
// level after the other; each worker writes the results of its own cells
// only, into their entries of the pass record, and reads the workbook and
// the results of the levels before. Whatever a worker cannot finish the
// way the pass would (a text or array result, a read the level host does
// not serve, an exception) is left waiting, and the pass evaluates it as
// always, on the calling thread.
//
// Which formulas may run on a worker: values, value operators, references
// to single cells, and SUM, COUNT, AVERAGE, MIN, MAX, SUMPRODUCT, COUNTIF,
// SUMIF and AVERAGEIF over cells and areas of one sheet. Such a formula
// draws no random number, spills nothing and makes no reference at run
// time, and one that reads only finished cells meets no circular reference, so its value is the one the sequential order gives,
// bit for bit. A pass takes the parallel way only when every formula of it
// is of that kind (no formula of the pass can then spill over a cell
// another one reads), outside iterative calculation, and when it is large
// enough to gain from it. Volatile formulas, INDIRECT, OFFSET, spills,
// lambdas, names and circular or iterative regions all run as before, on
// the calling thread.
//
// Threads: the workbook and the pass record are only read by the workers,
// except each worker's own cells; the calling thread waits for a level to
// end before the next one starts, so no thread outside a recalculation
// ever sees the model touched by another.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "sheet/formula/function_ref.h"

namespace tavix {

class RecalcRun;
class Workbook;

// The bands of formula cells a full recalculation evaluated straight into
// the cell store before its graph was built (evaluate_bands_in_place): the
// graph's build records them as always but leaves them out of the pass.
class InPlaceBands {
public:
  // Formula cells evaluated so.
  size_t cells() const noexcept { return cells_; }
  // Whether the band of `row` on `sheet` was evaluated so (every formula
  // cell of it).
  bool holds(uint64_t sheet, uint32_t row) const noexcept {
    const uint32_t band = row >> kShift;
    return sheet < done_.size() && band < done_[size_t(sheet)].size() && done_[size_t(sheet)][band] != 0;
  }
  // Whether any band of rows `first`..`last` on `sheet` was.
  bool meets(uint64_t sheet, uint32_t first, uint32_t last) const noexcept {
    if (cells_ == 0 || sheet >= done_.size()) return false;
    const std::vector<uint8_t>& d = done_[size_t(sheet)];
    for (uint32_t b = first >> kShift, e = last >> kShift; b <= e && b < d.size(); ++b)
      if (d[b]) return true;
    return false;
  }
  // Calls piece(row, count) for each stretch of the rows `first`..`last`
  // of `sheet` that lies in no band evaluated so, top to bottom.
  template <class Piece>
  void each_left(uint64_t sheet, uint32_t first, uint32_t last, Piece&& piece) const {
    const auto band_end = [](uint64_t row) { return (((row >> kShift) + 1) << kShift) - 1; };
    for (uint64_t row = first;;) {
      while (holds(sheet, uint32_t(row))) {
        if (band_end(row) >= last) return;
        row = band_end(row) + 1;
      }
      uint64_t end = band_end(row);
      while (end < last && !holds(sheet, uint32_t(end + 1))) end = band_end(end + 1);
      end = std::min<uint64_t>(end, last);
      piece(uint32_t(row), uint32_t(end - row + 1));
      if (end == last) return;
      row = end + 1;
    }
  }

private:
  friend void evaluate_bands_in_place(Workbook& workbook, InPlaceBands& out);
  static constexpr uint32_t kShift = 6;  // rows of a band (CellStore)
  std::vector<std::vector<uint8_t>> done_;  // per sheet, per band number
  size_t cells_ = 0;
};

// Evaluates on the workers, straight into the cell store, every band of
// formulas its file reader found to hold one column of one plain shape
// (values, value operators, single cells: parallel.cpp's block way) whose
// reads all fall in columns holding no formula cell and are stored numbers,
// with a finite number for each cell: what the pass would compute for them,
// as the pass would, with no entry of the pass and nothing to write back.
// A band with any other cell is left alone. Only for a full recalculation
// outside iterative calculation, on sheets this workbook alone holds.
void evaluate_bands_in_place(Workbook& workbook, InPlaceBands& out);

// Workers a recalculation uses: 0 (the default) for as many as the process
// may run on (its CPU affinity), 1 for the sequential way only.
void set_recalc_workers(unsigned n) noexcept;
unsigned recalc_workers() noexcept;
// Passes with fewer formula cells than this stay sequential (the default
// suits real workbooks; tests lower it to reach small ones).
void set_recalc_parallel_threshold(size_t cells) noexcept;
size_t recalc_parallel_threshold() noexcept;

// A cell the levels leave to the pass.
inline constexpr uint16_t kLeftToPass = UINT16_MAX;

// Evaluates the independent formulas of a fresh pass (every cell waiting,
// no spill recorded) level by level on the workers; the number of cells it
// finished. Does nothing, and answers 0, for a pass that does not take
// the parallel way. With `levels`, it is given the level of each entry of
// the pass's cells (kLeftToPass for a cell left to the pass; nothing for a
// pass that does not take the parallel way).
size_t evaluate_independent_levels(RecalcRun& run, std::vector<uint16_t>* levels = nullptr);

// The formula cells finished by the parallel way since the process started.
uint64_t parallel_cells_finished() noexcept;

// Runs task(0) .. task(tasks - 1), each once, on the recalculation's
// workers and the calling thread, and returns when all are done; false,
// with nothing run, when the recalculation has one worker. The tasks must
// touch disjoint data. Not for use inside a task or during
// evaluate_independent_levels (one pool, one job at a time).
bool run_on_recalc_workers(size_t tasks, FunctionRef<void(size_t)> task);

// start_recalc_workers, and the workers that sleep woken: a recalculation
// that will give them work in a moment calls it, so that they are awake
// when the work comes.
void wake_recalc_workers();

// The results the write-back wrote on the workers since the process
// started (write_back.h).
uint64_t parallel_results_written() noexcept;
void count_parallel_results_written(uint64_t n) noexcept;

}  // namespace tavix
