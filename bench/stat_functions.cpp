// Statistical functions through the dispatcher, as the evaluator calls them:
//  - NORM.S.DIST lifted over 1,000,000 cells (one normal distribution
//    function per element);
//  - 1,000,000 calls each of NORM.S.INV, T.INV.2T and BETA.INV (the last
//    two search with up to 503 evaluations of an incomplete beta function);
//  - MODE of 1,000,000 distinct numbers (one hash probe per number);
//  - FREQUENCY of 1,000,000 values in 10,000 bins (one binary search per
//    value);
//  - LINEST of 64 variables over 100,000 rows (the normal equations, then a
//    64 x 64 Gauss-Jordan).
//
// TAVIX_BENCH_SMOKE=1 shrinks the sizes so CTest can run the program once.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <vector>

#include "sheet/core/value.h"
#include "sheet/functions/registry.h"
#include "bench/function_bench.h"

namespace {

using namespace tavix_bench;

// A deterministic scatter of numbers in [0, 1).
double scatter(size_t i) {
  uint64_t x = i * 0x9E3779B97F4A7C15ULL + 0x632BE59BD9B4E019ULL;
  x ^= x >> 31;
  x *= 0xBF58476D1CE4E5B9ULL;
  x ^= x >> 29;
  return double(x >> 11) * 0x1.0p-53;
}

void BM_NormSDistLifted(benchmark::State& state) {
  const size_t cells = smoke() ? 10000 : 1000000;
  const Value zs = number_column(cells, [](size_t i) { return scatter(i) * 12 - 6; });
  const std::vector<FunctionArg> args = {FunctionArg{zs, true}, FunctionArg{Value::boolean(true), false}};
  check_then_time(
      state, "NORM.S.DIST", args, [&](const Value& r) { return r.is_array() && r.as_array().data.size() == cells; },
      int64_t(cells));
}
BENCHMARK(BM_NormSDistLifted)->Unit(benchmark::kMillisecond);

// `calls` calls of a scalar function, the probability varying per call.
void scalar_calls(benchmark::State& state, std::string_view name, std::vector<Value> rest) {
  const size_t calls = smoke() ? 1000 : 1000000;
  const tavix::FunctionSpec& fn = function(name);
  tavix::NullEvalContext ctx;
  std::vector<FunctionArg> args(1 + rest.size());
  for (size_t i = 0; i < rest.size(); ++i) args[i + 1] = FunctionArg{rest[i], false};
  args[0] = FunctionArg{Value::number(0.3), false};
  check(call(fn, args).is_number(), std::string(name).c_str());
  for (auto _ : state) {
    for (size_t i = 0; i < calls; ++i) {
      args[0].value = Value::number(0.001 + scatter(i) * 0.998);
      Value r = tavix::dispatch_function_call(fn, args, ctx);
      benchmark::DoNotOptimize(r);
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(calls));
}

void BM_NormSInv(benchmark::State& state) { scalar_calls(state, "NORM.S.INV", {}); }
BENCHMARK(BM_NormSInv)->Unit(benchmark::kMillisecond);

void BM_TInv2T(benchmark::State& state) {
  scalar_calls(state, "T.INV.2T", {Value::number(12)});
}
BENCHMARK(BM_TInv2T)->Unit(benchmark::kMillisecond);

void BM_BetaInv(benchmark::State& state) {
  scalar_calls(state, "BETA.INV", {Value::number(2.5), Value::number(4)});
}
BENCHMARK(BM_BetaInv)->Unit(benchmark::kMillisecond);

void BM_ModeDistinct(benchmark::State& state) {
  const size_t n = smoke() ? 10000 : 1000000;
  std::vector<Value> xs;
  xs.reserve(n);
  for (size_t i = 0; i < n; ++i) xs.push_back(Value::number(double(i) * 1.5 - 7));
  xs.push_back(Value::number(-7));  // one repeat, found last
  const std::vector<FunctionArg> args = {FunctionArg{array_of(n + 1, 1, std::move(xs)), true}};
  check_then_time(
      state, "MODE", args, [&](const Value& r) { return r.is_number() && r.as_number() == -7; }, int64_t(n));
}
BENCHMARK(BM_ModeDistinct)->Unit(benchmark::kMillisecond);

void BM_Frequency(benchmark::State& state) {
  const size_t n = smoke() ? 10000 : 1000000;
  const size_t bins = smoke() ? 100 : 10000;
  const Value data = number_column(n, [](size_t i) { return scatter(i) * 1000; });
  const Value edges = number_column(bins, [&](size_t i) { return scatter(i + n) * 1000; });
  const std::vector<FunctionArg> args = {FunctionArg{data, true}, FunctionArg{edges, true}};
  check_then_time(
      state, "FREQUENCY", args, [&](const Value& r) { return r.is_array() && r.as_array().data.size() == bins + 1; },
      int64_t(n));
}
BENCHMARK(BM_Frequency)->Unit(benchmark::kMillisecond);

void BM_Linest64(benchmark::State& state) {
  const size_t rows = smoke() ? 1000 : 100000;
  const size_t k = smoke() ? 8 : 64;
  std::vector<Value> ys, xs;
  ys.reserve(rows);
  xs.reserve(rows * k);
  for (size_t j = 0; j < rows; ++j) {
    double y = 3;
    for (size_t i = 0; i < k; ++i) {
      const double x = scatter(j * k + i) * 10;
      xs.push_back(Value::number(x));
      y += double(i % 5) * x;
    }
    ys.push_back(Value::number(y + scatter(j + 7777777) * 0.01));
  }
  const std::vector<FunctionArg> args = {FunctionArg{array_of(rows, 1, std::move(ys)), true},
                                         FunctionArg{array_of(rows, k, std::move(xs)), true},
                                         FunctionArg{Value::boolean(true), false},
                                         FunctionArg{Value::boolean(true), false}};
  check_then_time(
      state, "LINEST", args,
      [&](const Value& r) { return r.is_array() && r.as_array().rows == 5 && r.as_array().cols == k + 1; },
      int64_t(rows));
}
BENCHMARK(BM_Linest64)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
