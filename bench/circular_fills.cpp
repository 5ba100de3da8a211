// Circular references that read a whole column: a formula over its own
// column filled down n rows, each cell reading every cell of the fill and
// itself, through the engine's commands as a user gives them.
//   countif:   =COUNTIF(A:A,">1") filled down A1:An, then one edit of an
//              unrelated cell (Z9)
//   trimrange: =TRIMRANGE(A:A) filled down A1:An, then three rows inserted
//              and deleted again
//   edits:     either fill, then the row edits of a command sequence that
//              once took minutes: the first row deleted, a redo (with
//              nothing to redo), an undo, three rows inserted and deleted
//              again, and an undo and a redo of that deletion
// Goal: time and memory grow with the cells and what they read, not with
// the re-entries they meet (each circular cell listed once); at 4,000 rows
// each script well under a second. Reported per run: fill_ms, then_ms (the
// edit, or the row edits), circular (cells listed),
// peak_heap_mb (the largest live heap during the script).
//
// TAVIX_BENCH_SMOKE=1 runs 100 rows only.
#include <benchmark/benchmark.h>

#include <chrono>
#include <initializer_list>
#include <string>
#include <utility>

#include "sheet/engine/engine_state.h"
#include "sheet/engine/execute.h"
#include "sheet/formula/language.h"

#include "bench/alloc_counter.h"
#include "bench/smoke.h"

namespace {

using tavix::EngineState;
using tavix::JsonValue;

double now_ms() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

bool run(EngineState& engine, const char* id, JsonValue params) {
  return tavix::execute_command(engine, id, std::move(params)).has_value();
}

JsonValue with(std::initializer_list<std::pair<const char*, std::string>> fields) {
  JsonValue p = JsonValue::object();
  for (const auto& [k, v] : fields) p[k] = v;
  return p;
}

enum class Then { Edit, InsertAndDelete, RowEdits };

void then_steps(EngineState& engine, Then then) {
  switch (then) {
    case Then::Edit: run(engine, "cell.set", with({{"cell", "Z9"}, {"input", "1"}})); break;
    case Then::InsertAndDelete:
      run(engine, "home.insertRows", with({{"range", "A1:B3"}}));
      run(engine, "home.deleteRows", with({{"range", "A1:B3"}}));
      break;
    case Then::RowEdits:
      run(engine, "home.deleteRows", with({{"range", "A1:C1"}}));
      run(engine, "edit.redo", JsonValue::object());
      run(engine, "edit.undo", JsonValue::object());
      run(engine, "home.insertRows", with({{"range", "A1:B3"}}));
      run(engine, "home.deleteRows", with({{"range", "A1:B3"}}));
      run(engine, "edit.undo", JsonValue::object());
      run(engine, "edit.redo", JsonValue::object());
      break;
  }
}

void circular_fill(benchmark::State& state, const char* formula, Then then_what) {
  tavix::install_default_formula_language();
  const uint32_t rows = tavix_bench::smoke() ? 100 : uint32_t(state.range(0));
  double fill = 0, then = 0, peak = 0;
  size_t listed = 0;
  for (auto _ : state) {
    EngineState engine;
    run(engine, "file.new", JsonValue::object());
    const long long base = tavix_bench::live_bytes.load();
    tavix_bench::peak_bytes.store(base);
    const double t0 = now_ms();
    if (!run(engine, "range.fill", with({{"input", formula}, {"range", "A1:A" + std::to_string(rows)}})))
      state.SkipWithError("range.fill failed");
    const double t1 = now_ms();
    then_steps(engine, then_what);
    const double t2 = now_ms();
    fill = t1 - t0;
    then = t2 - t1;
    peak = double(tavix_bench::peak_bytes.load() - base) / (1024.0 * 1024.0);
    listed = engine.active_window()->calc.circular_cells.size();
  }
  state.counters["fill_ms"] = fill;
  state.counters["then_ms"] = then;
  state.counters["circular"] = double(listed);
  state.counters["peak_heap_mb"] = peak;
}

constexpr const char* kCountif = "=COUNTIF(A:A,\">1\")";
constexpr const char* kTrimrange = "=TRIMRANGE(A:A)";

void BM_CircularCountifFill(benchmark::State& state) { circular_fill(state, kCountif, Then::Edit); }
void BM_CircularTrimrangeFill(benchmark::State& state) { circular_fill(state, kTrimrange, Then::InsertAndDelete); }
void BM_CircularCountifRowEdits(benchmark::State& state) { circular_fill(state, kCountif, Then::RowEdits); }
void BM_CircularTrimrangeRowEdits(benchmark::State& state) { circular_fill(state, kTrimrange, Then::RowEdits); }

BENCHMARK(BM_CircularCountifFill)->Arg(1000)->Arg(4000)->Arg(16000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CircularTrimrangeFill)->Arg(1000)->Arg(4000)->Arg(16000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CircularCountifRowEdits)->Arg(1000)->Arg(4000)->Arg(16000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CircularTrimrangeRowEdits)->Arg(1000)->Arg(4000)->Arg(16000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
