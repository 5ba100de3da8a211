// Math functions through the dispatcher, as the evaluator calls them:
//  - SQRT lifted over a 1000 x 1000 array (one implementation call per
//    element; the dispatcher copies the argument list once);
//  - SUMIFS over 1,000,000 rows with two criteria (each criterion parsed
//    once per call, one match mask, one pass over the values);
//  - MMULT of two 1000 x 1000 arrays of numbers (the product alone: the
//    operands are built before the timing).
//
// TAVIX_BENCH_SMOKE=1 shrinks the sizes so CTest can run the program once.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "sheet/core/value.h"
#include "sheet/functions/registry.h"
#include "bench/function_bench.h"

namespace {

using namespace tavix_bench;

void BM_SqrtLifted(benchmark::State& state) {
  const size_t side = smoke() ? 100 : 1000;
  const Value values = number_array(side, side, [](size_t i) { return double(i); });
  const std::vector<FunctionArg> args = {FunctionArg{values, true}};
  check_then_time(
      state, "SQRT", args,
      [&](const Value& r) {
        return r.is_array() && r.as_array().data.size() == side * side &&
               r.as_array().data.back().as_number() == std::sqrt(double(side * side - 1));
      },
      int64_t(side * side));
}
BENCHMARK(BM_SqrtLifted)->Unit(benchmark::kMillisecond);

// Amounts in the first column; a region text ("north", "south", ...) and a
// quantity in the criteria columns. SUMIFS(amounts, regions, "s*", qty, ">=50").
void BM_SumIfsTwoCriteria(benchmark::State& state) {
  const size_t rows = smoke() ? 10000 : 1000000;
  const char* regions[] = {"north", "south", "east", "west", "South-East"};
  std::vector<Value> amounts, region_col, qty;
  amounts.reserve(rows);
  region_col.reserve(rows);
  qty.reserve(rows);
  double expected = 0;
  for (size_t i = 0; i < rows; ++i) {
    const double amount = double(i % 1000) / 10;
    const size_t region = (i * 7) % 5;
    const double q = double((i * 13) % 100);
    amounts.push_back(Value::number(amount));
    region_col.push_back(Value::text_from_str(regions[region]));
    qty.push_back(Value::number(q));
    if ((region == 1 || region == 4) && q >= 50) expected += amount;
  }
  const std::vector<FunctionArg> args = {
      FunctionArg{array_of(rows, 1, std::move(amounts)), true},
      FunctionArg{array_of(rows, 1, std::move(region_col)), true},
      FunctionArg{Value::text_from_str("s*"), false},
      FunctionArg{array_of(rows, 1, std::move(qty)), true},
      FunctionArg{Value::text_from_str(">=50"), false},
  };
  check_then_time(
      state, "SUMIFS", args, [&](const Value& r) { return r.is_number() && r.as_number() == expected; }, int64_t(rows));
}
BENCHMARK(BM_SumIfsTwoCriteria)->Unit(benchmark::kMillisecond);

void BM_Mmult1000(benchmark::State& state) {
  const size_t side = smoke() ? 50 : 1000;
  const Value a = number_array(side, side, [&](size_t i) { return double(i % side + 1) + double(i / side + 1) / 7; });
  const Value b = number_array(side, side, [&](size_t i) { return double(i / side + 1) / 3 - double(i % side + 1); });
  const std::vector<FunctionArg> args = {FunctionArg{a, true}, FunctionArg{b, true}};
  const tavix::FunctionSpec& mmult = function("MMULT");
  tavix::NullEvalContext ctx;
  for (auto _ : state) {
    Value r = tavix::dispatch_function_call(mmult, args, ctx);
    check(r.is_array() && r.as_array().data.size() == side * side, "MMULT");
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(side * side * side));
}
BENCHMARK(BM_Mmult1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
