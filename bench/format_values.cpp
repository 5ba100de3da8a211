// Rendering numbers through number formats, as the grid does for every
// visible cell in every frame.
//
// Each benchmark parses its code once and renders a column of values with
// format_value_to into one reused FormatBuffer; it reports nanoseconds per
// value and heap allocations per value (counted by the replaced global
// operator new below; the goal is none once the format is parsed). One more
// benchmark shows the cost of the string-returning convenience form.
//
// TAVIX_BENCH_SMOKE=1 shrinks the column to 1,000 values.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <random>
#include <string_view>
#include <vector>

#include "bench/smoke.h"
#include "sheet/numfmt/render.h"

#include "bench/alloc_counter.h"


namespace {

using tavix::FormatBuffer;
using tavix::Value;

size_t column_size() {
  return tavix_bench::smoke() ? 1000 : 1000000;
}

enum class Column { Amounts, Ratios, Timestamps, Mixed, Fractions };

// Values of the kind each format usually shows; most have 16 or 17 digit
// shortest texts, the slower path of the 15-digit reduction.
std::vector<Value> make_column(Column kind) {
  std::mt19937_64 rng(12345);
  std::uniform_real_distribution<double> unit(0, 1);
  std::vector<Value> out;
  const size_t n = column_size();
  out.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    double v = 0;
    switch (kind) {
      case Column::Amounts: v = (unit(rng) - 0.3) * 2e6; break;
      case Column::Ratios: v = unit(rng) * 2 - 0.5; break;
      case Column::Timestamps: v = 36526 + unit(rng) * 20000; break;  // 2000 to 2054
      case Column::Mixed:  // every magnitude, both signs, some whole numbers
        v = i % 4 == 0 ? double(int64_t(rng() % 100000))
                       : std::ldexp(unit(rng), int(rng() % 80) - 40) * (i % 3 ? 1 : -1);
        break;
      case Column::Fractions: v = unit(rng) * 100; break;
    }
    out.push_back(Value::number(v));
  }
  return out;
}

void report(benchmark::State& state, size_t values, size_t allocations) {
  const double rendered = double(state.iterations()) * double(values);
  state.counters["ns_per_value"] =
      benchmark::Counter(rendered, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_value"] = double(allocations) / rendered;
  state.SetItemsProcessed(int64_t(rendered));
}

void BM_FormatValue(benchmark::State& state, const char* code, Column kind) {
  const auto format = tavix::parse_number_format(code);
  const std::vector<Value> values = make_column(kind);
  FormatBuffer buf;
  const size_t before = size_t(tavix_bench::allocations.load(std::memory_order_relaxed));
  for (auto _ : state) {
    for (const Value& v : values) {
      tavix::format_value_to(buf, v, *format, false);
      benchmark::DoNotOptimize(buf.view().data());
    }
  }
  report(state, values.size(), size_t(tavix_bench::allocations.load(std::memory_order_relaxed)) - before);
}

void BM_FormatValueString(benchmark::State& state, const char* code, Column kind) {
  const auto format = tavix::parse_number_format(code);
  const std::vector<Value> values = make_column(kind);
  const size_t before = size_t(tavix_bench::allocations.load(std::memory_order_relaxed));
  for (auto _ : state) {
    for (const Value& v : values) {
      auto r = tavix::format_value(v, *format, false);
      benchmark::DoNotOptimize(r.text.data());
    }
  }
  report(state, values.size(), size_t(tavix_bench::allocations.load(std::memory_order_relaxed)) - before);
}

BENCHMARK_CAPTURE(BM_FormatValue, grouped_amounts, "#,##0.00", Column::Amounts)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FormatValue, percent, "0.00%", Column::Ratios)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FormatValue, date_time, "yyyy-mm-dd hh:mm:ss", Column::Timestamps)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FormatValue, general, "General", Column::Mixed)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FormatValue, fraction, "# ?/?", Column::Fractions)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FormatValueString, grouped_amounts_string, "#,##0.00", Column::Amounts)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
