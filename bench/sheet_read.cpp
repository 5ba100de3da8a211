// `sheet.read` of 1,000,000 cells (1,000 rows by 1,000 columns: numbers,
// short texts, booleans and some empty cells), written out as JSON text:
// what a script reading a big range waits for.
//
//   Values     the values (the default read)
//   Formatted  the display texts, each number through its number format
//
// Reported per run: the JSON text's size (json_mb). TAVIX_BENCH_SMOKE=1
// shrinks the range to 10 by 10 cells.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "bench/smoke.h"
#include "sheet/core/ref.h"
#include "sheet/engine/engine_state.h"
#include "sheet/engine/execute.h"
#include "sheet/formula/language.h"

namespace {

using namespace tavix;

uint32_t side() {
  return tavix_bench::smoke() ? 10 : 1000;
}

EngineState& filled_state() {
  static EngineState* state = [] {
    install_default_formula_language();
    Workbook book;
    Sheet& sheet = *book.sheet_mut(0);
    const uint32_t n = side();
    for (uint32_t r = 0; r < n; ++r) {
      for (uint32_t c = 0; c < n; ++c) {
        switch ((r * 7 + c) % 10) {
          case 0: break;  // empty
          case 1: sheet.put_value(r, c, Value::text_from_str("item " + std::to_string(c))); break;
          case 2: sheet.put_value(r, c, Value::boolean((r + c) % 2 == 0)); break;
          default: sheet.put_value(r, c, Value::number(double(r) * 1.25 + c)); break;
        }
      }
    }
    auto* s = new EngineState;
    s->install_window(new_workbook_window(std::move(book), std::nullopt, "Bench"));
    return s;
  }();
  return *state;
}

void read_range(benchmark::State& bench, bool formatted) {
  EngineState& state = filled_state();
  const uint32_t n = side();
  const std::string range = "A1:" + CellRef{n - 1, n - 1}.to_a1();
  std::size_t bytes = 0;
  for (auto _ : bench) {
    JsonValue params = {{"range", range}, {"formatted", formatted}};
    CommandResult result = execute_command(state, "sheet.read", std::move(params));
    if (!result) {
      bench.SkipWithError(result.error().c_str());
      return;
    }
    std::string text = result->dump();
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  bench.counters["json_mb"] = double(bytes) / 1e6;
  bench.SetItemsProcessed(int64_t(bench.iterations()) * n * n);
}

void BM_SheetReadValues(benchmark::State& bench) { read_range(bench, false); }
void BM_SheetReadFormatted(benchmark::State& bench) { read_range(bench, true); }

BENCHMARK(BM_SheetReadValues)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SheetReadFormatted)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
