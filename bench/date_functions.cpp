// Date and time functions through the dispatcher, as the evaluator calls them:
//  - DATE and YEAR lifted over 1,000,000 cells (one call per element);
//  - WORKDAY of 10,000,000 working days over 10,000 holidays (whole weeks by
//    arithmetic, one more pass per batch of holidays crossed);
//  - NETWORKDAYS from 1900 to 9999 (whole weeks by arithmetic).
//
// TAVIX_BENCH_SMOKE=1 shrinks the sizes so CTest can run the program once.
#include <benchmark/benchmark.h>

#include <vector>

#include "sheet/core/value.h"
#include "sheet/functions/registry.h"
#include "bench/function_bench.h"

namespace {

using namespace tavix_bench;

// DATE(year column, month, day): 1,000,000 years spread over 1900..9999.
void BM_DateLifted(benchmark::State& state) {
  const size_t rows = smoke() ? 10000 : 1000000;
  const Value years = number_column(rows, [](size_t i) { return double(1900 + i % 8100); });
  const std::vector<FunctionArg> args = {FunctionArg{years, true}, FunctionArg{Value::number(3), false},
                                         FunctionArg{Value::number(15), false}};
  check_then_time(
      state, "DATE", args, [&](const Value& r) { return r.is_array() && r.as_array().data[1].as_number() == 440; },
      int64_t(rows));
}
BENCHMARK(BM_DateLifted)->Unit(benchmark::kMillisecond);

// YEAR over 1,000,000 serials.
void BM_YearLifted(benchmark::State& state) {
  const size_t rows = smoke() ? 10000 : 1000000;
  const Value serials = number_column(rows, [](size_t i) { return double(i * 2 + 1); });
  const std::vector<FunctionArg> args = {FunctionArg{serials, true}};
  check_then_time(
      state, "YEAR", args, [&](const Value& r) { return r.is_array() && r.as_array().data[0].as_number() == 1900; },
      int64_t(rows));
}
BENCHMARK(BM_YearLifted)->Unit(benchmark::kMillisecond);

// Holidays on Mondays, 40 weeks apart from 2 January 1900.
Value monday_holidays(size_t count) {
  return number_column(count, [](size_t i) { return double(2 + 280 * i); });
}

// WORKDAY(1, days, the Monday holidays), checked first to give a number, or
// an error when `past_the_calendar`.
void time_workday(benchmark::State& state, double days, bool past_the_calendar) {
  const std::vector<FunctionArg> args = {
      FunctionArg{Value::number(1), false}, FunctionArg{Value::number(days), false},
      FunctionArg{monday_holidays(smoke() ? 1000 : 10000), true}};
  check_then_time(state, "WORKDAY", args,
                  [&](const Value& r) { return past_the_calendar ? r.is_error() : r.is_number(); });
}

// WORKDAY(1, days, holidays) where the result stays inside the calendar:
// 2,000,000 working days and 10,000 holidays crossed.
void BM_WorkdayManyHolidays(benchmark::State& state) { time_workday(state, smoke() ? 100000 : 2000000, false); }
BENCHMARK(BM_WorkdayManyHolidays)->Unit(benchmark::kMicrosecond);

// WORKDAY(1, 10,000,000, 10,000 holidays): the largest count accepted. It
// runs past 9999 (#NUM!), but only after the whole span has been stepped.
void BM_WorkdayTenMillion(benchmark::State& state) { time_workday(state, 10000000, true); }
BENCHMARK(BM_WorkdayTenMillion)->Unit(benchmark::kMicrosecond);

// NETWORKDAYS over every date from 1900 to 9999.
void BM_NetworkdaysWholeCalendar(benchmark::State& state) {
  const std::vector<FunctionArg> args = {FunctionArg{Value::number(1), false},
                                         FunctionArg{Value::number(2958465), false}};
  check_then_time(state, "NETWORKDAYS", args,
                  [&](const Value& r) { return r.is_number() && r.as_number() == 2113190; });
}
BENCHMARK(BM_NetworkdaysWholeCalendar)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
