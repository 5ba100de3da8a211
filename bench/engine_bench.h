// What the benchmarks of engine commands share: a fresh window over a copy
// of a workbook before each run, and the loop that times one run a pass.
#pragma once

#include <benchmark/benchmark.h>

#include <optional>
#include <string_view>

#include "sheet/engine/engine_state.h"
#include "sheet/engine/execute.h"
#include "sheet/formula/language.h"

namespace tavix_bench {

// A fresh engine whose one window holds a copy of the workbook (sheets
// shared copy-on-write), recalculated.
inline void open_copy(tavix::EngineState& engine, const tavix::Workbook& wb) {
  engine.windows.clear();
  engine.install_window(tavix::new_workbook_window(wb, std::nullopt, "Bench"));
}

// Times `run(engine)` on a fresh window over `wb` each pass, the opening
// outside the timing; a run that fails ends the benchmark with its error.
template <class Run>
void measure(benchmark::State& state, const tavix::Workbook& wb, Run run) {
  tavix::install_default_formula_language();
  tavix::EngineState engine;
  for (auto _ : state) {
    state.PauseTiming();
    open_copy(engine, wb);
    state.ResumeTiming();
    auto r = run(engine);
    if (!r) {
      state.SkipWithError(r.error().c_str());
      return;
    }
    benchmark::DoNotOptimize(r);
  }
}

// Times the command `id` with `params` as `measure` does.
inline void measure_command(benchmark::State& state, const tavix::Workbook& wb, std::string_view id,
                            const tavix::JsonValue& params) {
  measure(state, wb, [&](tavix::EngineState& e) { return tavix::execute_command(e, id, params); });
}

}  // namespace tavix_bench
