// The Data tab's tools on large sheets, each run as a user runs it: one
// command through `execute_command` (lookup, parameters, edit session,
// commit with its protection check and recalculation, undo step).
//
//  - BM_SortTwoKeys: 1,000,000 rows × 5 columns sorted by a text key and a
//    number key (goal: 1.0 s);
//  - BM_SortTwoKeysWithFormulas: the same with a sixth column of formulas
//    (=B{r}*2) that move with their rows (goal: 1.5 s);
//  - BM_AutoFilterText: AutoFilter on 1,000,000 rows, one text criterion
//    on the first column (goal: 300 ms);
//  - BM_RemoveDuplicates: 1,000,000 rows × 3 columns (goal: 1 s);
//  - BM_Subtotals: sums at every change of group over 100,000 rows (goal:
//    300 ms);
//  - BM_FilterValueList: the filter popup's value list of a column of
//    1,000,000 cells holding 100,000 distinct values (goal: 300 ms).
// Every iteration starts from the same untouched workbook (the window is
// rebuilt outside the timing). Times are wall-clock milliseconds.
//
// TAVIX_BENCH_SMOKE=1 shrinks every size so CTest can run the program once.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>

#include "bench/engine_bench.h"
#include "bench/smoke.h"
#include "sheet/engine/engine_state.h"
#include "sheet/engine/execute.h"
#include "sheet/engine/filter_values.h"
#include "sheet/formula/language.h"

namespace {

using tavix::Cell;
using tavix::EngineState;
using tavix::JsonValue;
using tavix::Value;

using tavix_bench::measure;
using tavix_bench::measure_command;
using tavix_bench::smoke;

uint32_t rows_or_smoke(uint32_t rows) { return smoke() ? 2'000 : rows; }

// Row 1 holds headers; then `rows` data rows: column A a text key from
// `keys` distinct ones, B..(cols-1) numbers; with `formulas`, one more
// column of =B{r}*2.
tavix::Workbook make_workbook(uint32_t rows, uint32_t cols, uint32_t keys, bool formulas) {
  tavix::Workbook wb;
  tavix::Sheet& sheet = wb.sheets[0].make_mut();
  std::mt19937_64 random(12345);
  const uint32_t width = cols + (formulas ? 1 : 0);
  for (uint32_t c = 0; c < width; ++c) {
    sheet.cells.put(0, c, Cell::from_value(Value::text("H" + std::to_string(c))));
  }
  for (uint32_t r = 1; r <= rows; ++r) {
    sheet.cells.put(r, 0, Cell::from_value(Value::text("key" + std::to_string(random() % keys))));
    for (uint32_t c = 1; c < cols; ++c) {
      sheet.cells.put(r, c, Cell::from_value(Value::number(static_cast<double>(random() % 1000))));
    }
    if (formulas) {
      Cell f = Cell::from_formula(tavix::Formula::parse_input("=B" + std::to_string(r + 1) + "*2"));
      sheet.cells.put(r, cols, std::move(f));
    }
  }
  return wb;
}

JsonValue two_keys(uint32_t rows) {
  return JsonValue{{"range", "A1:F" + std::to_string(rows + 1)},
                   {"header", true},
                   {"keys", JsonValue::array({{{"column", "A"}, {"order", "asc"}}, {{"column", "C"}, {"order", "desc"}}})}};
}

void BM_SortTwoKeys(benchmark::State& state) {
  const uint32_t rows = rows_or_smoke(1'000'000);
  const tavix::Workbook wb = make_workbook(rows, 5, 1'000, false);
  JsonValue params = two_keys(rows);
  params["range"] = "A1:E" + std::to_string(rows + 1);
  measure_command(state, wb, "data.sort", params);
}

void BM_SortTwoKeysWithFormulas(benchmark::State& state) {
  const uint32_t rows = rows_or_smoke(1'000'000);
  const tavix::Workbook wb = make_workbook(rows, 5, 1'000, true);
  const JsonValue params = two_keys(rows);
  measure_command(state, wb, "data.sort", params);
}

void BM_AutoFilterText(benchmark::State& state) {
  const uint32_t rows = rows_or_smoke(1'000'000);
  const tavix::Workbook wb = make_workbook(rows, 3, 1'000, false);
  measure(state, wb, [&](EngineState& e) {
    auto on = tavix::execute_command(e, "data.filter", JsonValue{{"range", "A1"}});
    if (!on) return on;
    return tavix::execute_command(e, "data.filterBy",
                                  JsonValue{{"column", "A"}, {"custom", {{"op", "="}, {"value", "key17"}}}});
  });
}

void BM_RemoveDuplicates(benchmark::State& state) {
  const uint32_t rows = rows_or_smoke(1'000'000);
  // Few distinct values per column, so many rows are duplicates.
  tavix::Workbook wb = make_workbook(rows, 3, 100, false);
  const JsonValue params{{"range", "A1:C" + std::to_string(rows + 1)}, {"header", true}};
  measure_command(state, wb, "data.removeDuplicates", params);
}

void BM_Subtotals(benchmark::State& state) {
  const uint32_t rows = rows_or_smoke(100'000);
  tavix::Workbook wb = make_workbook(rows, 3, 50, false);
  // Subtotals group runs of equal keys: sort the key column first.
  {
    EngineState engine;
    tavix::install_default_formula_language();
    tavix_bench::open_copy(engine, wb);
    JsonValue sort{{"range", "A1:C" + std::to_string(rows + 1)},
                   {"header", true},
                   {"keys", JsonValue::array({{{"column", "A"}, {"order", "asc"}}})}};
    if (!tavix::execute_command(engine, "data.sort", sort)) {
      state.SkipWithError("sort failed");
      return;
    }
    wb = *engine.active_window()->workbook;
  }
  const JsonValue params{{"range", "A1:C" + std::to_string(rows + 1)},
                         {"groupBy", "A"},
                         {"function", "sum"},
                         {"columns", JsonValue::array({"C"})},
                         {"header", true}};
  measure_command(state, wb, "data.subtotal", params);
}

void BM_FilterValueList(benchmark::State& state) {
  const uint32_t rows = rows_or_smoke(1'000'000);
  const tavix::Workbook wb = make_workbook(rows, 2, smoke() ? 200 : 100'000, false);
  const tavix::RangeRef range = tavix::RangeRef::from_corners(0, 0, rows, 1);
  for (auto _ : state) {
    tavix::ColumnFilterList list = tavix::column_filter_values(wb, *wb.sheet(0), range, 0);
    benchmark::DoNotOptimize(list);
  }
}

}  // namespace

BENCHMARK(BM_SortTwoKeys)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_SortTwoKeysWithFormulas)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_AutoFilterText)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_RemoveDuplicates)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Subtotals)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_FilterValueList)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

BENCHMARK_MAIN();
