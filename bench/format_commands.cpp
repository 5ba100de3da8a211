// The formatting commands on a large sheet: 1,000,000 stored numbers in
// columns A:Z (38,462 rows). Each benchmark runs one command per iteration
// through `execute_command` (edit session, commit, undo step), alternating
// two settings so that every run really changes every target.
//  - BM_BoldColumnsAtoZ: `home.bold` on A:Z (whole columns: the column
//    records and the stored cells only). Goal: <= 0.2 s.
//  - BM_FillColor1000x1000: `home.fillColor` on A1:ALL1000, a cell range of
//    1,000,000 positions. Goal: <= 0.5 s, one transform per distinct style.
//  - BM_BordersAll2M: `home.borders` "all" on A1:ALL2000 (2,000,000 cells).
//    Goal: <= 1 s.
//  - BM_AutofitColumnsAtoZ: `home.autofitColumnWidth` on A:Z. Goal: <= 0.3 s.
// Reported: styles_added, the growth of the style table over all runs
// (distinct results only, whatever the number of runs).
//
// TAVIX_BENCH_SMOKE=1 shrinks the sheet so CTest can run the program once.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "bench/smoke.h"
#include "sheet/engine/engine_state.h"
#include "sheet/engine/execute.h"
#include "sheet/formula/language.h"

namespace {

using tavix::Cell;
using tavix::EngineState;
using tavix::JsonValue;
using tavix::Value;

using tavix_bench::smoke;

constexpr uint32_t kCols = 26;

void build_sheet(EngineState& engine) {
  tavix::install_default_formula_language();
  const uint32_t rows = smoke() ? 40 : 1'000'000 / kCols + 1;
  tavix::Workbook wb;
  tavix::Sheet& sheet = wb.sheets[0].make_mut();
  for (uint32_t r = 0; r < rows; ++r) {
    for (uint32_t c = 0; c < kCols; ++c) sheet.cells.put(r, c, Cell::from_value(Value::number(r * 32.0 + c)));
  }
  engine.install_window(tavix::new_workbook_window(std::move(wb), std::nullopt, "Book1"));
}

std::size_t style_count(const EngineState& engine) { return engine.active_window()->workbook->styles->size(); }

void run_alternating(benchmark::State& state, const char* id, JsonValue a, JsonValue b) {
  EngineState engine;
  build_sheet(engine);
  const std::size_t before = style_count(engine);
  bool flip = false;
  for (auto _ : state) {
    flip = !flip;
    auto got = tavix::execute_command(engine, id, flip ? a : b);
    if (!got) state.SkipWithError(got.error().c_str());
  }
  state.counters["styles_added"] = double(style_count(engine) - before);
}

void BM_BoldColumnsAtoZ(benchmark::State& state) {
  run_alternating(state, "home.bold", {{"range", "A:Z"}, {"on", true}}, {{"range", "A:Z"}, {"on", false}});
}

void BM_FillColor1000x1000(benchmark::State& state) {
  const std::string range = smoke() ? "A1:AD40" : "A1:ALL1000";
  run_alternating(state, "home.fillColor", {{"range", range}, {"color", "#FFFF00"}},
                  {{"range", range}, {"color", "#00B050"}});
}

void BM_BordersAll2M(benchmark::State& state) {
  const std::string range = smoke() ? "A1:AD40" : "A1:ALL2000";
  run_alternating(state, "home.borders", {{"range", range}, {"preset", "all"}, {"style", "thin"}},
                  {{"range", range}, {"preset", "all"}, {"style", "thick"}});
}

void BM_AutofitColumnsAtoZ(benchmark::State& state) {
  run_alternating(state, "home.autofitColumnWidth", {{"cols", "A:Z"}}, {{"cols", "A:Z"}});
}

// 1,000 commands in turn: the table grows by the distinct results only.
void BM_StyleGrowthOverRepeatedCommands(benchmark::State& state) {
  EngineState engine;
  build_sheet(engine);
  const std::size_t before = style_count(engine);
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) {
      const char* id = i % 2 == 0 ? "home.italic" : "home.fillColor";
      JsonValue params{{"range", "A1:C3"}};
      if (i % 2 != 0) params["color"] = i % 4 == 1 ? "#FF0000" : "none";
      if (!tavix::execute_command(engine, id, params)) state.SkipWithError("command failed");
    }
  }
  state.counters["styles_added"] = double(style_count(engine) - before);
}

BENCHMARK(BM_BoldColumnsAtoZ)->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_FillColor1000x1000)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_BordersAll2M)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_AutofitColumnsAtoZ)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_StyleGrowthOverRepeatedCommands)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
