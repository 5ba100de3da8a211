// Dynamic-array functions and the exponential-smoothing forecast over large
// inputs, called through the registry as a formula would call them:
//   SORT, UNIQUE and FILTER of 1,000,000 rows x 3 columns (numbers, a text
//   key of 1,000 values, numbers);
//   GROUPBY of 1,000,000 rows into 1,000 and into 100,000 groups (SUM);
//   FORECAST.ETS of one target over 10,000 and 200,000 points of a series
//   with a season of 24.
//
// TAVIX_BENCH_SMOKE=1 shrinks every input to 1,000 rows (points).
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "sheet/functions/registry.h"

#include "bench/generated_workbooks.h"

namespace {

using namespace tavix;
using tavix_bench::smoke;

size_t rows_of(size_t n) { return smoke() ? 1000 : n; }

Value column(std::vector<Value>&& v) { return Value::from_array(Array::from_column(std::move(v))); }

// rows x 3: a scrambled number, a text among 1,000, a number.
Value table(size_t rows) {
  std::vector<Value> v;
  v.reserve(rows * 3);
  for (size_t r = 0; r < rows; ++r) {
    v.push_back(Value::number(double((r * 7919) % rows)));
    v.push_back(Value::text("key" + std::to_string(r % 1000)));
    v.push_back(Value::number(double(r % 97)));
  }
  return Value::from_array(*Array::from_rows(rows, 3, std::move(v)));
}

Value call(std::string_view name, std::vector<FunctionArg> args) {
  NullEvalContext ctx;
  return dispatch_function_call(*lookup_function(name), args, ctx);
}

void BM_Sort(benchmark::State& state) {
  const Value t = table(rows_of(1'000'000));
  for (auto _ : state) benchmark::DoNotOptimize(call("SORT", {{t, true}}));
}

void BM_Unique(benchmark::State& state) {
  const Value t = table(rows_of(1'000'000));
  // Columns 2 and 3 only would make few groups; the whole rows are distinct.
  for (auto _ : state) benchmark::DoNotOptimize(call("UNIQUE", {{t, true}}));
}

void BM_Filter(benchmark::State& state) {
  const size_t rows = rows_of(1'000'000);
  const Value t = table(rows);
  std::vector<Value> flags;
  for (size_t r = 0; r < rows; ++r) flags.push_back(Value::boolean(r % 3 == 0));
  const Value include = column(std::move(flags));
  for (auto _ : state) benchmark::DoNotOptimize(call("FILTER", {{t, true}, {include, true}}));
}

void group_by(benchmark::State& state, size_t groups) {
  const size_t rows = rows_of(1'000'000);
  std::vector<Value> keys, values;
  for (size_t r = 0; r < rows; ++r) {
    keys.push_back(Value::number(double((r * 7919) % groups)));
    values.push_back(Value::number(double(r % 101)));
  }
  const Value k = column(std::move(keys)), v = column(std::move(values));
  const Value sum = Value::text_from_str("SUM");
  for (auto _ : state)
    benchmark::DoNotOptimize(call("GROUPBY", {{k, true}, {v, true}, {sum, false}}));
  state.counters["groups"] = double(groups);
}

void BM_GroupBy1k(benchmark::State& s) { group_by(s, 1000); }
void BM_GroupBy100k(benchmark::State& s) { group_by(s, 100'000); }

void forecast(benchmark::State& state, size_t points) {
  points = rows_of(points);
  std::vector<Value> values, times;
  for (size_t k = 0; k < points; ++k) {
    values.push_back(Value::number(100 + 0.01 * double(k) + 10 * std::sin(double(k) * 0.2618)));
    times.push_back(Value::number(double(k + 1)));
  }
  const Value v = column(std::move(values)), t = column(std::move(times));
  const Value target = Value::number(double(points + 5));
  for (auto _ : state)
    benchmark::DoNotOptimize(call("FORECAST.ETS", {{target, false}, {v, true}, {t, true}}));
  state.counters["points"] = double(points);
}

void BM_ForecastEts10k(benchmark::State& s) { forecast(s, 10'000); }
void BM_ForecastEts200k(benchmark::State& s) { forecast(s, 200'000); }

}  // namespace

BENCHMARK(BM_Sort)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Unique)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Filter)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GroupBy1k)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GroupBy100k)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ForecastEts10k)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ForecastEts200k)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
