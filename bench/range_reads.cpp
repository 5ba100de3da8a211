// Functions reading ranges in one full recalculation, with their reads
// straight from the cell store and (the `/general` runs) through the
// functions' own reading of the ranges as arrays:
//   min:        100,000 `=MIN(A{i}:A{i+99})` over a column of numbers;
//   max:        100,000 `=MAX(A{i}:B{i+99})`, two columns;
//   sumproduct: 10,000 `=SUMPRODUCT(A{i}:A{i+999},B{i}:B{i+999})`;
//   countif:    100,000 `=COUNTIF(A{i}:A{i+99},">50")`.
// Every twentieth cell of the data is a text, so the reads meet other kinds
// than numbers.
//
// TAVIX_BENCH_SMOKE=1 shrinks the sheets to 1,000 formulas.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "sheet/calc/recalc.h"
#include "sheet/formula/language.h"
#include "sheet/model/workbook.h"

#include "bench/generated_workbooks.h"

namespace {

using namespace tavix;
using tavix_bench::smoke;

enum class Kind { Min, Max, SumProduct, CountIf };

std::unique_ptr<Workbook> range_book(Kind kind, uint32_t formulas) {
  install_default_formula_language();
  auto book = std::make_unique<Workbook>();
  Sheet& sheet = *book->sheet_mut(0);
  const uint32_t window = kind == Kind::SumProduct ? 1000 : 100;
  const uint32_t rows = formulas + window;
  for (uint32_t r = 0; r < rows; ++r) {
    for (uint32_t c = 0; c < 2; ++c) {
      if (r % 20 == 7) {
        sheet.put_value(r, c, Value::text_from_str("n/a"));
      } else {
        sheet.put_value(r, c, Value::number(double((r * 37 + c * 11) % 1009) / 8));
      }
    }
  }
  for (uint32_t i = 0; i < formulas; ++i) {
    const std::string top = std::to_string(i + 1), bottom = std::to_string(i + window);
    std::string text;
    switch (kind) {
      case Kind::Min: text = "=MIN(A" + top + ":A" + bottom + ")"; break;
      case Kind::Max: text = "=MAX(A" + top + ":B" + bottom + ")"; break;
      case Kind::SumProduct: text = "=SUMPRODUCT(A" + top + ":A" + bottom + ",B" + top + ":B" + bottom + ")"; break;
      case Kind::CountIf: text = "=COUNTIF(A" + top + ":A" + bottom + ",\">50\")"; break;
    }
    tavix_bench::put_formula(sheet, i, 3, text);
  }
  return book;
}

void recalc(benchmark::State& state, Kind kind, bool direct) {
  const uint32_t formulas = smoke() ? 1000 : kind == Kind::SumProduct ? 10'000 : 100'000;
  const std::unique_ptr<Workbook> loaded = range_book(kind, formulas);
  tavix_bench::time_full_recalculation(state, *loaded, direct);
  state.counters["formulas"] = formulas;
}

void BM_MinWindows(benchmark::State& s) { recalc(s, Kind::Min, true); }
void BM_MinWindowsGeneral(benchmark::State& s) { recalc(s, Kind::Min, false); }
void BM_MaxWindows(benchmark::State& s) { recalc(s, Kind::Max, true); }
void BM_MaxWindowsGeneral(benchmark::State& s) { recalc(s, Kind::Max, false); }
void BM_SumProductWindows(benchmark::State& s) { recalc(s, Kind::SumProduct, true); }
void BM_SumProductWindowsGeneral(benchmark::State& s) { recalc(s, Kind::SumProduct, false); }
void BM_CountIfWindows(benchmark::State& s) { recalc(s, Kind::CountIf, true); }
void BM_CountIfWindowsGeneral(benchmark::State& s) { recalc(s, Kind::CountIf, false); }

}  // namespace

BENCHMARK(BM_MinWindows)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MinWindowsGeneral)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MaxWindows)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MaxWindowsGeneral)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SumProductWindows)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SumProductWindowsGeneral)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CountIfWindows)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CountIfWindowsGeneral)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
