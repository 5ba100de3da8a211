// Building the dependency graph of a whole workbook and answering the
// dependent closure of one edit, on three generated sheets:
//   independent: 1,000,000 `=A{i}*2+1` in column B (closure of one edit: 1)
//   running:     1,000,000 running totals `=B{i-1}+A{i}` (closure of A1: all)
//   windows:     100,000 `=SUM(A{i}:A{i+99})` (closure of one edit: 100)
// The builds go through the cells on the workers; the OneThread ones
// build in one thread. The build counters report the calculation state's heap bytes per formula,
// measured with the allocator's own statistics (`heap_bytes_per_formula`)
// and as the state accounts for itself (`state_bytes_per_formula`).
//
// Beside them, one column index of 1,000,000 running sums `=SUM($A$1:A{i})`:
// adding and compacting the spans, and querying one row.
//
// TAVIX_BENCH_SMOKE=1 shrinks every sheet and the index to 1,000 formulas.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "sheet/calc/dependents.h"
#include "sheet/calc/detail/parallel.h"
#include "sheet/calc/graph_build.h"
#include "sheet/formula/language.h"
#include "sheet/model/workbook.h"
#include "bench/generated_workbooks.h"

namespace {

using namespace tavix;

using tavix_bench::formula_count;
using tavix_bench::Shape;
using tavix_bench::smoke;

const Workbook& workbook(Shape shape) { return tavix_bench::generated_workbook(shape); }

size_t heap_in_use() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

void build(benchmark::State& state, Shape shape) {
  const Workbook& wb = workbook(shape);
  const double n = formula_count(shape);
  double heap_per_formula = 0;
  double state_per_formula = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto calc = std::make_unique<CalcState>();
    const size_t before = heap_in_use();
    state.ResumeTiming();

    build_dependencies(*calc, wb);

    state.PauseTiming();
    heap_per_formula = double(heap_in_use() - before) / n;
    state_per_formula = double(calc->memory_bytes()) / n;
    calc.reset();
    state.ResumeTiming();
  }
  state.counters["formulas"] = n;
  state.counters["heap_bytes_per_formula"] = heap_per_formula;
  state.counters["state_bytes_per_formula"] = state_per_formula;
}

// The graph of a shape, built once.
const CalcState& graph(Shape shape) {
  static std::unique_ptr<CalcState> graphs[3];
  std::unique_ptr<CalcState>& g = graphs[int(shape)];
  if (!g) {
    g = std::make_unique<CalcState>();
    build_dependencies(*g, workbook(shape));
  }
  return *g;
}

void closure(benchmark::State& state, Shape shape, CellKey seed) {
  const CalcState& calc = graph(shape);
  size_t cells = 0;
  for (auto _ : state) {
    std::vector<CellKey> result = dependent_closure(calc, std::span(&seed, 1));
    cells = result.size();
    benchmark::DoNotOptimize(result.data());
  }
  state.counters["closure_cells"] = double(cells);
}

void BM_BuildIndependent(benchmark::State& s) { build(s, Shape::Independent); }
void BM_BuildRunningTotals(benchmark::State& s) { build(s, Shape::Running); }
void BM_BuildWindows(benchmark::State& s) { build(s, Shape::Windows); }

// The same builds in one thread: the workers' part of the build against
// the walk alone.
void build_in_one_thread(benchmark::State& s, Shape shape) {
  set_recalc_workers(1);
  build(s, shape);
  set_recalc_workers(0);
}
void BM_BuildIndependentOneThread(benchmark::State& s) { build_in_one_thread(s, Shape::Independent); }
void BM_BuildWindowsOneThread(benchmark::State& s) { build_in_one_thread(s, Shape::Windows); }

// One constant edited in the middle of each sheet (the running total from
// the top, so its closure is the whole column).
void BM_ClosureIndependent(benchmark::State& s) {
  closure(s, Shape::Independent, CellKey{0, formula_count(Shape::Independent) / 2, 0});
}
void BM_ClosureRunningTotals(benchmark::State& s) { closure(s, Shape::Running, CellKey{0, 0, 0}); }
void BM_ClosureWindows(benchmark::State& s) {
  closure(s, Shape::Windows, CellKey{0, formula_count(Shape::Windows) / 2, 0});
}

// Recording one edited formula in a built graph and compacting, as an
// incremental recalculation does before taking the closure: the window
// formula in the middle of the sheet alternates between two widths.
void BM_RecordOneEditedWindow(benchmark::State& state) {
  CalcState calc;
  build_dependencies(calc, workbook(Shape::Windows));
  const uint32_t row = formula_count(Shape::Windows) / 2;
  const CellKey cell{0, row, 1};
  FormulaRefs narrow, wide;
  narrow.ranges.push_back(SheetRange{RangeRef::from_corners(row, 0, row + 99, 0), 0});
  wide.ranges.push_back(SheetRange{RangeRef::from_corners(row, 0, row + 149, 0), 0});
  bool flip = false;
  for (auto _ : state) {
    set_formula_dependencies(calc, cell, flip ? narrow : wide);
    compact_span_indexes(calc);
    flip = !flip;
  }
}

// One column index holding the spans of 1,000,000 running sums
// `=SUM($A$1:A{i})`: added one by one and compacted once (as an incremental
// recording of a million pasted formulas does), added as one batch (as a
// build does), then asked which of them read row 999,999 (a few, found in
// about log n tree steps) and which read row 500,000 (half of them).
std::vector<ColumnSpan> prefix_sum_spans(uint32_t n) {
  std::vector<ColumnSpan> spans;
  for (uint32_t i = 0; i < n; ++i) spans.push_back(ColumnSpan{0, i, CellKey{0, i, 2}});
  return spans;
}

void BM_SpanIndexAddOneByOne(benchmark::State& state) {
  const std::vector<ColumnSpan> spans = prefix_sum_spans(smoke() ? 1000 : 1000000);
  for (auto _ : state) {
    SpanIndex<ColumnSpan> index;
    for (const ColumnSpan& s : spans) index.add(s);
    index.compact();
    benchmark::DoNotOptimize(index.spans.data());
  }
}

void BM_SpanIndexAddAll(benchmark::State& state) {
  const std::vector<ColumnSpan> spans = prefix_sum_spans(smoke() ? 1000 : 1000000);
  for (auto _ : state) {
    SpanIndex<ColumnSpan> index;
    index.add_all(spans);
    benchmark::DoNotOptimize(index.spans.data());
  }
}

SpanIndex<ColumnSpan> prefix_sums(uint32_t n) {
  SpanIndex<ColumnSpan> index;
  index.add_all(prefix_sum_spans(n));
  return index;
}

void BM_SpanQueryPrefixSums(benchmark::State& state, uint32_t row_of_n, uint32_t parts) {
  const uint32_t n = smoke() ? 1000 : 1000000;
  static const SpanIndex<ColumnSpan> index = prefix_sums(n);
  const uint32_t row = uint32_t(uint64_t(n) * row_of_n / parts) - (row_of_n == parts ? 1 : 0);
  size_t hits = 0;
  for (auto _ : state) {
    hits = 0;
    index.query(row, row, [&](const ColumnSpan&) { ++hits; });
    benchmark::DoNotOptimize(hits);
  }
  state.counters["hits"] = double(hits);
}

// A build takes most of a second; a few runs steady the figure.
BENCHMARK(BM_BuildIndependent)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BuildRunningTotals)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BuildWindows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildIndependentOneThread)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BuildWindowsOneThread)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClosureIndependent)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClosureRunningTotals)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClosureWindows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RecordOneEditedWindow)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpanIndexAddOneByOne)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpanIndexAddAll)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SpanQueryPrefixSums, last_row, 1, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SpanQueryPrefixSums, middle_row, 1, 2)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
