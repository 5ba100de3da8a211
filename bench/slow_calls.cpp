// Calls that element-wise lifting once made quadratic or worse, evaluated
// through the recalculation host as a formula cell would be:
//  - =SUM(MUNIT(ROW(A1:An))): MUNIT lifted over n sizes keeps only the
//    top-left element of each identity matrix;
//  - SERIESSUM over n coefficients, once for one x and once lifted over n
//    x values (n x n terms: the work budget ends it with #CALC!);
//  - SUMIF over an n-element range with one criterion, and lifted over n
//    criteria (the criteria are grouped, the range is walked once);
//  - a 32,767-character text against 100 x 100 numbers, in arithmetic and
//    lifted into ROUND (read as a number once, not once per element), and
//    TEXT with a format code of 32,767 characters;
//  - MMULT of two n x n arrays (a blocked product);
//  - runaway recursion of a lambda, through LET and through a name (ended by
//    the work budget), and MAKEARRAY over a million cells.
//
// TAVIX_BENCH_SMOKE=1 shrinks every size so CTest only proves it runs.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdlib>
#include <string>
#include <string_view>

#include "bench/smoke.h"
#include "common/text/decimal.h"
#include "sheet/calc/side_eval.h"
#include "sheet/formula/language.h"
#include "sheet/model/workbook.h"

namespace {

using namespace tavix;

using tavix_bench::smoke;

// A1 holds a text of 32,767 digits (the longest a cell holds); the name k
// holds a lambda that calls itself twice without end.
const Workbook& book() {
  static const Workbook wb = [] {
    Workbook b;
    b.sheet_mut(0)->put_value(0, 0, Value::text(std::string(smoke() ? 300 : 32767, '1')));
    DefinedName k;
    k.name = "k";
    k.formula = "LAMBDA(n,k(n+1)+k(n+1))";
    b.names.mut().push_back(std::move(k));
    return b;
  }();
  return wb;
}

void run(benchmark::State& state, const std::string& text) {
  install_default_formula_language();
  for (auto _ : state) {
    Value v = evaluate_formula_text(book(), 0, 2, 3, text);
    benchmark::DoNotOptimize(v);
  }
}

const uint32_t kMillion = 1'000'000;
uint32_t big() { return smoke() ? 1000 : kMillion; }
std::string column(uint32_t n) { return "ROW(A1:A" + ascii::decimal_text(n) + ")"; }

void BM_SumMunit400(benchmark::State& state) { run(state, "=SUM(MUNIT(" + column(400) + "))"); }
void BM_SumMunitMillion(benchmark::State& state) { run(state, "=SUM(MUNIT(" + column(big()) + "))"); }
void BM_SeriesSumMillionCoefficients(benchmark::State& state) {
  run(state, "=SERIESSUM(0.5,1,1," + column(big()) + ")");
}
void BM_SeriesSumLiftedMillion(benchmark::State& state) {
  run(state, "=SUM(SERIESSUM(" + column(big()) + "/1E6,1,1," + column(big()) + "))");
}
void BM_SumIfMillion(benchmark::State& state) { run(state, "=SUMIF(" + column(big()) + ",\">500\")"); }
void BM_SumIfLiftedMillion(benchmark::State& state) {
  run(state, "=SUM(SUMIF(MOD(" + column(big()) + ",1000)," + column(big()) + "))");
}
void BM_TextLongFormat100x100(benchmark::State& state) { run(state, "=TEXT(ROW(A1:A100)+COLUMN(A1:CV1),A1)"); }
void BM_Mmult(benchmark::State& state) {
  const std::string n = ascii::decimal_text(smoke() ? 50 : 1000);
  const std::string rows = "ROW(A1:A" + n + ")";
  const std::string cols = "COLUMN(A1:" + std::string(smoke() ? "AX1" : "ALL1") + ")";
  run(state, "=SUM(MMULT(" + rows + "+" + cols + "/7," + rows + "/3-" + cols + "))");
}

// A 32,767-character text against 100 x 100 numbers: read as a number once.
void BM_LongTextPlusArray(benchmark::State& state) {
  run(state, "=SUM(IFERROR(A1+(ROW(A1:A100)+COLUMN(A1:CV1)),0))");
}
void BM_LongTextLiftedRound(benchmark::State& state) {
  run(state, "=SUM(IFERROR(ROUND(A1,ROW(A1:A100)+COLUMN(A1:CV1)),0))");
}
BENCHMARK(BM_LongTextPlusArray)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongTextLiftedRound)->Unit(benchmark::kMillisecond);

// A lambda calling itself twice per level, without end: the work budget
// ends it with #CALC!.
// (The smoke run, under sanitizers, takes a recursion with an end.)
void BM_RunawayRecursion(benchmark::State& state) {
  run(state, smoke() ? "=LET(f,LAMBDA(g,n,IF(n>8,1,g(g,n+1)+g(g,n+1))),f(f,1))"
                     : "=LET(f,LAMBDA(g,n,g(g,n+1)+g(g,n+1)),f(f,1))");
}
BENCHMARK(BM_RunawayRecursion)->Unit(benchmark::kMillisecond);
// The same through a defined name, read again at every call.
void BM_RunawayRecursionByName(benchmark::State& state) { run(state, smoke() ? "=IFERROR(1,k(1))" : "=k(1)"); }
BENCHMARK(BM_RunawayRecursionByName)->Unit(benchmark::kMillisecond);
// A legitimate heavy lambda: a million applications.
void BM_MakeArrayMillion(benchmark::State& state) {
  run(state, smoke() ? "=SUM(MAKEARRAY(10,10,LAMBDA(r,c,r*c)))" : "=SUM(MAKEARRAY(1000,1000,LAMBDA(r,c,r*c)))");
}
BENCHMARK(BM_MakeArrayMillion)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_SumMunit400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SumMunitMillion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SeriesSumMillionCoefficients)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SeriesSumLiftedMillion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SumIfMillion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SumIfLiftedMillion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextLongFormat100x100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mmult)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
