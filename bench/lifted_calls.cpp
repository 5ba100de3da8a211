// Worksheet functions lifted over a whole array of k, numbers or criteria,
// each given two 100 x 100 ranges, evaluated through the recalculation host
// as a formula cell would be. Element by element each of these once read
// and sorted (or walked) the whole data set per element: n x n log n.
//  - LARGE, SMALL, PERCENTILE, QUARTILE over 10,000 k, RANK over 10,000
//    numbers: the data set is sorted once;
//  - SUMIFS, AVERAGEIFS, MAXIFS, MINIFS and COUNTIFS over 10,000 criteria
//    taken from the range itself (equalities, found through an index), and
//    SUMIFS over 10,000 comparisons (each walks the range);
//  - MAKEARRAY of a million cells through a lambda, summed, and spilled
//    from a cell by a full recalculation.
//
// The data range A1:CV100 holds numbers with many repeats, a few texts and
// blank cells; A101:CV200 the k of LARGE and SMALL, A201:CV300 fractions,
// A301:CV400 quartile numbers.
//
// The Elementwise/<name> figures call the same functions on the same
// blocks through the registry's dispatcher with the whole-call form taken
// away, one call per element: what these calls cost before.
//
// TAVIX_BENCH_SMOKE=1 shrinks every size so CTest only proves it runs.
#include <benchmark/benchmark.h>

#include <charconv>
#include <string>
#include <string_view>
#include <vector>

#include "bench/function_bench.h"
#include "common/text/decimal.h"
#include "sheet/calc/recalc.h"
#include "sheet/calc/side_eval.h"
#include "sheet/formula/language.h"
#include "sheet/model/workbook.h"

namespace {

using namespace tavix;
using tavix_bench::smoke;

uint32_t side() { return smoke() ? 10 : 100; }

std::string col_name(uint32_t c) {
  std::string s;
  for (++c; c > 0; c = (c - 1) / 26) s.insert(s.begin(), char('A' + (c - 1) % 26));
  return s;
}

// The side x side block whose top row is `top` (0-based), as A1 text.
std::string block(uint32_t top) {
  return "A" + ascii::decimal_text(top + 1) + ":" + col_name(side() - 1) + ascii::decimal_text(top + side());
}

const Workbook& book() {
  static const Workbook wb = [] {
    Workbook b;
    Sheet* s = b.sheet_mut(0);
    const uint32_t n = side();
    for (uint32_t r = 0; r < n; ++r) {
      for (uint32_t c = 0; c < n; ++c) {
        const uint32_t i = r * n + c;
        if (i % 53 == 7) {
          // left blank
        } else if (i % 37 == 5) {
          s->put_value(r, c, Value::text("t" + ascii::decimal_text(i % 11)));
        } else {
          s->put_value(r, c, Value::number(double((r * 131 + c * 71) % 997) / 4));
        }
        s->put_value(n + r, c, Value::number(double(1 + i % (n * n - 400))));
        s->put_value(2 * n + r, c, Value::number(double(i % 1001) / 1000));
        s->put_value(3 * n + r, c, Value::number(double(i % 5)));
      }
    }
    return b;
  }();
  return wb;
}

void run(benchmark::State& state, const std::string& text) {
  install_default_formula_language();
  (void)book();
  for (auto _ : state) {
    Value v = evaluate_formula_text(book(), 0, 1000, 200, text);
    benchmark::DoNotOptimize(v);
  }
}

const std::string kData = block(0);

void BM_Large(benchmark::State& s) { run(s, "=SUM(LARGE(" + kData + "," + block(side()) + "))"); }
void BM_Small(benchmark::State& s) { run(s, "=SUM(SMALL(" + kData + "," + block(side()) + "))"); }
void BM_Percentile(benchmark::State& s) { run(s, "=SUM(PERCENTILE(" + kData + "," + block(2 * side()) + "))"); }
void BM_Quartile(benchmark::State& s) { run(s, "=SUM(QUARTILE(" + kData + "," + block(3 * side()) + "))"); }
void BM_Rank(benchmark::State& s) { run(s, "=SUM(IFERROR(RANK(" + kData + "," + kData + "),0))"); }
void BM_SumIfs(benchmark::State& s) { run(s, "=SUM(SUMIFS(" + kData + "," + kData + "," + kData + "))"); }
void BM_AverageIfs(benchmark::State& s) {
  run(s, "=SUM(IFERROR(AVERAGEIFS(" + kData + "," + kData + "," + kData + "),0))");
}
void BM_MaxIfs(benchmark::State& s) { run(s, "=SUM(MAXIFS(" + kData + "," + kData + "," + kData + "))"); }
void BM_MinIfs(benchmark::State& s) { run(s, "=SUM(MINIFS(" + kData + "," + kData + "," + kData + "))"); }
void BM_CountIfs(benchmark::State& s) { run(s, "=SUM(COUNTIFS(" + kData + "," + kData + "))"); }
void BM_SumIfsComparisons(benchmark::State& s) {
  run(s, "=SUM(SUMIFS(" + kData + "," + kData + ",\">\"&" + block(side()) + "/40))");
}
void BM_MakeArrayMillion(benchmark::State& s) {
  run(s, smoke() ? "=SUM(MAKEARRAY(10,10,LAMBDA(r,c,r)))" : "=SUM(MAKEARRAY(1000,1000,LAMBDA(r,c,r)))");
}

// The formula in a cell of its own, spilling its million values.
void BM_MakeArrayMillionSpilled(benchmark::State& state) {
  install_default_formula_language();
  const std::string n = smoke() ? "10" : "1000";
  for (auto _ : state) {
    state.PauseTiming();
    Workbook wb;
    wb.sheet_mut(0)->cells.put(0, 0, Cell::from_formula(Formula::parse_input("=MAKEARRAY(" + n + "," + n + ",LAMBDA(r,c,r))")));
    CalcState calc;
    state.ResumeTiming();
    recalculate_workbook(calc, wb);
    benchmark::DoNotOptimize(wb);
  }
}

// The side x side block whose top row is `top`, as a referenced argument.
FunctionArg block_arg(uint32_t top) {
  const Sheet& s = *book().sheet(0);
  std::vector<Value> values;
  for (uint32_t r = 0; r < side(); ++r)
    for (uint32_t c = 0; c < side(); ++c) values.push_back(s.value_at(top + r, c));
  return FunctionArg{tavix_bench::array_of(side(), side(), std::move(values)), true};
}

void BM_Elementwise(benchmark::State& state, std::string_view name, std::vector<uint32_t> tops) {
  FunctionSpec spec = tavix_bench::function(name);
  spec.lifted = nullptr;
  std::vector<FunctionArg> args;
  for (uint32_t top : tops) args.push_back(block_arg(top));
  tavix_bench::time_calls(state, spec, args);
}
BENCHMARK_CAPTURE(BM_Elementwise, LARGE, "LARGE", {0, side()})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_Elementwise, SMALL, "SMALL", {0, side()})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_Elementwise, PERCENTILE, "PERCENTILE", {0, 2 * side()})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_Elementwise, QUARTILE, "QUARTILE", {0, 3 * side()})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_Elementwise, RANK, "RANK", {0, 0})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_Elementwise, SUMIFS, "SUMIFS", {0, 0, 0})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_Elementwise, AVERAGEIFS, "AVERAGEIFS", {0, 0, 0})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_Elementwise, MAXIFS, "MAXIFS", {0, 0, 0})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_Elementwise, MINIFS, "MINIFS", {0, 0, 0})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_Elementwise, COUNTIFS, "COUNTIFS", {0, 0})->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK(BM_Large)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Small)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Percentile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Quartile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rank)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SumIfs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AverageIfs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MaxIfs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MinIfs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CountIfs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SumIfsComparisons)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MakeArrayMillion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MakeArrayMillionSpilled)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
