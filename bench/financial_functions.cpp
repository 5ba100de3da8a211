// Financial functions through the dispatcher, as the evaluator calls them:
//  - YIELD over 10,000 rows of 30-year semiannual bonds (up to 60 doublings
//    and 200 bisection steps over 60 coupons per row);
//  - ODDFYIELD over 10,000 rows of the same bonds with an odd first period;
//  - XIRR of 10,000 dated flows (the rate solver over one residual of
//    10,000 powers per evaluation).
//
// TAVIX_BENCH_SMOKE=1 shrinks the sizes so CTest can run the program once.
#include <benchmark/benchmark.h>

#include <vector>

#include "sheet/core/input.h"
#include "sheet/core/value.h"
#include "sheet/functions/registry.h"
#include "bench/function_bench.h"

namespace {

using namespace tavix_bench;

double serial(int y, int m, int d) { return *tavix::date_to_serial(false, y, m, d); }

FunctionArg lit(double x) { return FunctionArg{Value::number(x), false}; }

// One settlement date per row (a day apart from 2 January 2024), the other
// arguments shared.
Value settlement_column(size_t rows) {
  const double first = serial(2024, 1, 2);
  return number_column(rows, [&](size_t i) { return first + double(i % 3000); });
}

bool all_numbers(const Value& r) {
  bool ok = r.is_array();
  if (ok) {
    for (const Value& v : r.as_array().data) ok = ok && v.is_number();
  }
  return ok;
}

void BM_YieldRows(benchmark::State& state) {
  const size_t rows = smoke() ? 100 : 10000;
  const std::vector<FunctionArg> args = {
      FunctionArg{settlement_column(rows), true}, lit(serial(2054, 6, 30)), lit(0.045), lit(93.5),
      lit(100), lit(2), lit(0)};
  check_then_time(state, "YIELD", args, all_numbers, int64_t(rows));
}
BENCHMARK(BM_YieldRows)->Unit(benchmark::kMillisecond);

void BM_OddFirstYieldRows(benchmark::State& state) {
  const size_t rows = smoke() ? 100 : 10000;
  const std::vector<FunctionArg> args = {FunctionArg{settlement_column(rows), true},
                                         lit(serial(2054, 6, 30)),
                                         lit(serial(2023, 11, 15)),
                                         lit(serial(2032, 6, 30)),
                                         lit(0.045),
                                         lit(93.5),
                                         lit(100),
                                         lit(2),
                                         lit(1)};
  check_then_time(state, "ODDFYIELD", args, all_numbers, int64_t(rows));
}
BENCHMARK(BM_OddFirstYieldRows)->Unit(benchmark::kMillisecond);

// An investment of 10,000 flows a week apart: one outlay, then returns.
void BM_XirrFlows(benchmark::State& state) {
  const size_t n = smoke() ? 100 : 10000;
  const double first = serial(1950, 1, 2);
  const Value values = number_column(n, [](size_t i) { return i == 0 ? -100000.0 : 20.0 + double(i % 7); });
  const Value dates = number_column(n, [&](size_t i) { return first + 7.0 * double(i); });
  const std::vector<FunctionArg> args = {FunctionArg{values, true}, FunctionArg{dates, true}};
  check_then_time(state, "XIRR", args, [](const Value& r) { return r.is_number(); });
}
BENCHMARK(BM_XirrFlows)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
