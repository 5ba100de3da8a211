// The workbook model's hot paths: an undo snapshot of a large sheet with one
// write and the changed-cell list, sequential cell writes with the memory
// they take, and inserting a row at the top of a large sheet.
//
// TAVIX_BENCH_SMOKE=1 shrinks every size so CTest can run the program once.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "sheet/model/cell_store.h"
#include "sheet/model/workbook.h"

#include "bench/alloc_counter.h"
#include "bench/smoke.h"


namespace {

using tavix::Cell;
using tavix::CellStore;
using tavix::Value;

using tavix_bench::smoke;

// A store of rows x cols numbers, written row by row.
void fill(CellStore& store, uint32_t rows, uint32_t cols) {
  for (uint32_t r = 0; r < rows; ++r) {
    for (uint32_t c = 0; c < cols; ++c) store.put(r, c, Cell::from_value(Value::number(r * 16.0 + c)));
  }
}

// One snapshot of a workbook holding a sheet of 1,000,000 cells, one write to
// the copy (which copies the sheet record and one band), and the changed
// cells between the two versions.
void BM_SnapshotWriteChangedCells(benchmark::State& state) {
  const uint32_t rows = smoke() ? 100 : 100000;
  tavix::Workbook wb;
  fill(wb.sheet_mut(0)->cells, rows, 10);
  uint32_t row = 0;
  for (auto _ : state) {
    tavix::Workbook snapshot = wb;
    tavix::Sheet* sheet = wb.sheet_mut(0);
    row = (row + 7919) % rows;
    sheet->put_value(row, 3, Value::number(-1.0));
    auto changed = sheet->cells.changed_cells(snapshot.sheet(0)->cells);
    benchmark::DoNotOptimize(changed.data());
    if (changed.size() != 1) state.SkipWithError("expected one changed cell");
  }
  state.counters["cells"] = static_cast<double>(wb.sheet(0)->cells.len());
}
BENCHMARK(BM_SnapshotWriteChangedCells)->Unit(benchmark::kMicrosecond);

// 1,000,000 numbers written in order (rows of `cols` cells), with the bytes
// the store holds afterwards per cell.
void BM_SequentialWrites(benchmark::State& state) {
  const auto cols = static_cast<uint32_t>(state.range(0));
  const uint32_t total = smoke() ? 1000 : 1000000;
  const uint32_t rows = total / cols;
  double per_cell = 0;
  for (auto _ : state) {
    const long long before = tavix_bench::live_bytes.load();
    auto store = std::make_unique<CellStore>();
    fill(*store, rows, cols);
    per_cell = static_cast<double>(tavix_bench::live_bytes.load() - before) / static_cast<double>(store->len());
    benchmark::DoNotOptimize(store.get());
    state.PauseTiming();
    store.reset();
    state.ResumeTiming();
  }
  state.counters["bytes_per_cell"] = per_cell;
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * rows * cols);
}
BENCHMARK(BM_SequentialWrites)->Arg(10)->Arg(1)->Unit(benchmark::kMillisecond);

// The resident memory the process gains, in bytes: band blocks of a file
// reader come from slabs (mapped directly, not through operator new), so
// the heap's count alone would miss them.
long long resident_bytes() {
  long long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%lld %lld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * 4096;
}

// A 2,000,000-cell sheet of numbers (200,000 rows of 10) stored as a file
// reader stores it, with the resident bytes per numeric cell; then the same
// rows with an 11th cell holding a formula (one shared record, so the
// figure is the store's own cost of a formula cell, without the record);
// then 2,000,000 cells of one shared text (the store's own cost of a text
// cell, without its string).
void BM_StoreBytes2M(benchmark::State& state) {
  const uint32_t rows = smoke() ? 200 : 200000;
  double numeric = 0, formula = 0, text = 0;
  const Cell formula_cell = Cell::from_formula(tavix::Formula::from_text("A1*2+1"));
  const Value shared_text = Value::text_from_str("shared");
  const auto build = [&](CellStore& store, bool with_formula, bool texts = false) {
    tavix::CellAppender appender(with_formula ? 11 : 10);
    for (uint32_t r = 0; r < rows; ++r) {
      for (uint32_t c = 0; c < 10; ++c)
        appender.append(store, r, c, Cell::from_value(texts ? shared_text : Value::number(r * 16.0 + c)));
      if (with_formula) appender.append(store, r, 10, Cell(formula_cell));
    }
  };
  for (auto _ : state) {
    const long long start = resident_bytes();
    auto numbers = std::make_unique<CellStore>();
    build(*numbers, false);
    const long long after_numbers = resident_bytes();
    auto mixed = std::make_unique<CellStore>();
    build(*mixed, true);
    const long long after_mixed = resident_bytes();
    auto texts = std::make_unique<CellStore>();
    build(*texts, false, true);
    const long long after_texts = resident_bytes();
    numeric = static_cast<double>(after_numbers - start) / static_cast<double>(numbers->len());
    formula = (static_cast<double>(after_mixed - after_numbers) - static_cast<double>(after_numbers - start)) / rows;
    text = static_cast<double>(after_texts - after_mixed) / static_cast<double>(texts->len());
    benchmark::DoNotOptimize(numbers.get());
    benchmark::DoNotOptimize(mixed.get());
    benchmark::DoNotOptimize(texts.get());
    state.PauseTiming();
    numbers.reset();
    mixed.reset();
    texts.reset();
    state.ResumeTiming();
  }
  state.counters["bytes_per_numeric_cell"] = numeric;
  state.counters["bytes_per_formula_cell"] = formula;
  state.counters["bytes_per_text_cell"] = text;
}
BENCHMARK(BM_StoreBytes2M)->Unit(benchmark::kMillisecond)->Iterations(1);

// One row inserted at the top of a 200,000 x 10 sheet. With a snapshot
// alive (as after every command's undo step) the moved cells are copied;
// without one they are moved.
void BM_InsertRowAtTop(benchmark::State& state) {
  const bool with_snapshot = state.range(0) != 0;
  const uint32_t rows = smoke() ? 200 : 200000;
  CellStore base;
  fill(base, rows, 10);
  CellStore work;
  fill(work, rows, 10);
  uint32_t last_row = rows - 1;
  for (auto _ : state) {
    if (with_snapshot) {
      CellStore copy = base;
      copy.insert_rows(0, 1);
      benchmark::DoNotOptimize(copy.len());
      state.PauseTiming();
      { CellStore drop = std::move(copy); }
      state.ResumeTiming();
    } else {
      if (last_row >= tavix::kMaxRow) {  // keep every cell on the sheet
        state.PauseTiming();
        work = CellStore();
        fill(work, rows, 10);
        last_row = rows - 1;
        state.ResumeTiming();
      }
      work.insert_rows(0, 1);
      ++last_row;
      benchmark::DoNotOptimize(work.len());
    }
  }
}
BENCHMARK(BM_InsertRowAtTop)->ArgName("snapshot")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
