// The memory and the time of cells stored as a file reader stores them (a
// CellAppender, row by row, default style); plain numbers:
//   column: 1,000,000 numbers in column A (the constants of the formula
//           workbooks, `tavix-bench generate constants`);
//   block:  100,000 rows x 10 columns.
// Each runs once in its own store: "resident_bytes_per_cell" is the growth
// of the process's resident memory while the store is filled, over its
// cells (the bands' numbers, band records, chunks and the allocators'
// share, as a whole-process measurement sees them); "slot_bytes" is the
// size of one stored cell where a band keeps slots, "run_bands" the share
// of the bands that keep their numbers as a run (8 bytes a number).
// The first run meets fresh allocators; run one benchmark at a time
// (--benchmark_filter) for the figure of a process that reads one file.
// BM_FilledFormulaRows(Sole): numbers beside formulas (see there).
//
// TAVIX_BENCH_SMOKE=1 shrinks the stores to 10,000 cells (rows).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <optional>

#include "sheet/model/cell_store.h"

#include "bench/smoke.h"

namespace {

using namespace tavix;
using tavix_bench::smoke;

long resident_bytes() {
  long pages = 0, resident = 0;
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
  std::fclose(f);
  return resident * ::sysconf(_SC_PAGESIZE);
}

void fill(benchmark::State& state, uint32_t rows, uint32_t cols) {
  if (smoke()) rows = 10000 / cols;
  const double cells = double(rows) * cols;
  for (auto _ : state) {
    std::optional<CellStore> store;
    store.emplace();
    const long before = resident_bytes();
    CellAppender appender(cols);
    for (uint32_t r = 0; r < rows; ++r) {
      for (uint32_t c = 0; c < cols; ++c) appender.append(*store, r, c, Cell::from_value(Value::number(r + c * 0.5)));
    }
    const long after = resident_bytes();
    benchmark::DoNotOptimize(store->len());
    state.counters["resident_bytes_per_cell"] = double(after - before) / cells;
    std::size_t bands = 0, runs = 0;
    for (const BandRef& b : store->bands()) {
      ++bands;
      runs += b.band->is_run();
    }
    state.counters["run_bands"] = bands ? double(runs) / double(bands) : 0.0;
    state.PauseTiming();
    store.reset();
    state.ResumeTiming();
  }
  state.counters["slot_bytes"] = double(sizeof(detail::CellSlot));
  state.SetItemsProcessed(int64_t(state.iterations() * cells));
}

// The store's part of reading a column of filled-down formulas: 1,000,000
// rows of a number in A and a formula in B, appended as the JSON rows
// reader appends them (the number straight onto its band, the formula's
// block made around its record), then the store let go, as closing the
// file lets it go. Every cell shares one record, so the time is the
// store's alone, not the records'. The rows reader's appender is a sole one
// (BM_FilledFormulaRowsSole); other readers' check the store at each cell.
void filled_formula_rows(benchmark::State& state, bool sole) {
  const uint32_t rows = smoke() ? 10000 : 1000000;
  const Shared<Formula> formula = Shared<Formula>::make(Formula::from_text("A1*2+1"));
  for (auto _ : state) {
    auto store = std::make_unique<CellStore>();
    const long before = resident_bytes();
    CellAppender appender = sole ? CellAppender::sole(2) : CellAppender(2);
    for (uint32_t r = 0; r < rows; ++r) {
      appender.append_number(*store, r, 0, r + 1);
      appender.append_formula(*store, r, 1, Shared<Formula>(formula));
    }
    const long after = resident_bytes();
    benchmark::DoNotOptimize(store->len());
    state.counters["resident_bytes_per_row"] = double(after - before) / rows;
    store.reset();
  }
  state.SetItemsProcessed(int64_t(state.iterations() * rows));
}
void BM_FilledFormulaRows(benchmark::State& state) { filled_formula_rows(state, false); }
void BM_FilledFormulaRowsSole(benchmark::State& state) { filled_formula_rows(state, true); }

void BM_NumbersColumn(benchmark::State& state) { fill(state, 1000000, 1); }
void BM_NumbersBlock(benchmark::State& state) { fill(state, 100000, 10); }

BENCHMARK(BM_NumbersColumn)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NumbersBlock)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilledFormulaRows)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilledFormulaRowsSole)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
