// The examples of File ▸ Esempi: each built as the menu builds it, through
// the document's operations and one engine command per cell and format,
// then recalculated in full. Every example must open in under a second;
// the cleaning schedule, whose due-date grid holds 2,484 long formulas
// filled by the engine, is the heaviest.
#include <benchmark/benchmark.h>

#include "sheet/formula/language.h"
#include "src/esempi/esempi.h"

namespace {

void BM_OpenExample(benchmark::State& state) {
  tavix::install_default_formula_language();
  const auto kind = uint8_t(state.range(0));
  for (auto _ : state) {
    std::optional<tavix::doc::CompositeDocument> d = tavix::examples::build_example(kind);
    if (!d) {
      state.SkipWithError("example not available");
      return;
    }
    d->recalc_all();
    benchmark::DoNotOptimize(d->workbook().sheets.size());
  }
}

}  // namespace

// Quote and invoice, warehouse, purchase orders, electronic invoice, sales
// analysis, production planning, staff plan, cleaning schedule.
BENCHMARK(BM_OpenExample)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Arg(5)->Arg(7)->Arg(8)->Arg(9)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
