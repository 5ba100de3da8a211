// Trace Dependents on a cell that 100,000 formulas read: half of them name
// the cell itself, half read a range that holds it, so both the dependent
// sets and the range index are walked, sorted and written out as JSON.
//
//   TraceDependentsCommand  `formulas.traceDependents` through the executor
//
// TAVIX_BENCH_SMOKE=1 shrinks the readers to 1,000.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "bench/smoke.h"
#include "sheet/engine/engine_state.h"
#include "sheet/engine/execute.h"
#include "sheet/formula/language.h"

namespace {

uint32_t reader_count() {
  return tavix_bench::smoke() ? 1000 : 100000;
}

void TraceDependentsCommand(benchmark::State& bench) {
  tavix::install_default_formula_language();
  const uint32_t n = reader_count();
  tavix::Workbook wb;
  tavix::Sheet& sheet = wb.sheets[0].make_mut();
  sheet.set_cell(0, 0, tavix::Cell::from_value(tavix::Value::number(1)));
  const tavix::Formula direct = tavix::Formula::parse_input("=$A$1*2");
  const tavix::Formula ranged = tavix::Formula::parse_input("=SUM($A$1:$A$3)");
  for (uint32_t i = 0; i < n; ++i) {
    sheet.set_cell(i, 1 + (i & 1), tavix::Cell::from_formula(i & 1 ? ranged : direct));
  }
  tavix::EngineState state;
  state.install_window(tavix::new_workbook_window(std::move(wb), std::nullopt, "Book1"));
  const tavix::JsonValue params = {{"cell", "A1"}};
  std::size_t found = 0;
  for (auto _ : bench) {
    auto r = tavix::execute_command(state, "formulas.traceDependents", params);
    if (!r) {
      bench.SkipWithError(r.error().c_str());
      return;
    }
    found = r->size();
    benchmark::DoNotOptimize(found);
  }
  bench.counters["dependents"] = double(found);
  bench.SetItemsProcessed(int64_t(bench.iterations()) * n);
}
BENCHMARK(TraceDependentsCommand)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
