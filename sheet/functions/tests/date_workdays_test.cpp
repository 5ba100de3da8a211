// Working days: weekend codes and texts, holiday lists, both directions, the
// order in which arguments fail, and spans far longer than a week.
#include <gtest/gtest.h>

#include "sheet/functions/tests/date_test_support.h"

namespace tavix {
namespace {

using namespace datetest;

const double kJan1 = D(2024, 1, 1);
const double kJan31 = D(2024, 1, 31);

TEST(DateWorkdays, NetworkdaysCountsBothEnds) {
  const Lit holidays = range({{kJan1}, {kJan1}, {D(2024, 1, 6)}, {D(2024, 1, 15)}, {blank()}});
  run_cases({
      {"NETWORKDAYS", {kJan1, kJan31}, 23},
      {"NETWORKDAYS", {kJan31, kJan1}, -23},
      {"NETWORKDAYS", {kJan1, kJan1}, 1},
      {"NETWORKDAYS", {D(2024, 1, 6), D(2024, 1, 6)}, 0},
      {"NETWORKDAYS", {kJan1, kJan31, holidays}, 21},
      {"NETWORKDAYS", {kJan1, kJan31, D(2024, 1, 2)}, 22},
      {"NETWORKDAYS", {kJan1, kJan31, range({{"x"}})}, VAL},
      {"NETWORKDAYS", {kJan1, kJan31, range({{-1}})}, NUM},
      {"NETWORKDAYS", {kJan1, kJan31, range({{1}, {NA}})}, NA},
      {"NETWORKDAYS", {kJan1, kJan31, "1/2/2024"}, 22},
      {"NETWORKDAYS", {1, 2958465}, 2113190},
  });
}

TEST(DateWorkdays, IntlWeekends) {
  run_cases({
      {"NETWORKDAYS.INTL", {kJan1, kJan31, 11}, 27},
      {"NETWORKDAYS.INTL", {kJan1, kJan31, 7}, 23},
      {"NETWORKDAYS.INTL", {kJan1, kJan31, 1}, 23},
      {"NETWORKDAYS.INTL", {kJan1, kJan31, 2}, 22},  // Sundays and Mondays off
      {"NETWORKDAYS.INTL", {kJan1, kJan31, "0000011"}, 23},
      {"NETWORKDAYS.INTL", {kJan1, kJan31, "1000000"}, 26},
      {"NETWORKDAYS.INTL", {kJan1, kJan31, "1111111"}, VAL},
      {"NETWORKDAYS.INTL", {kJan1, kJan31, "000001"}, VAL},
      {"NETWORKDAYS.INTL", {kJan1, kJan31, "0000021"}, VAL},
      {"NETWORKDAYS.INTL", {kJan1, kJan31, " 000011"}, VAL},
      {"NETWORKDAYS.INTL", {kJan1, kJan31, 0}, NUM},
      {"NETWORKDAYS.INTL", {kJan1, kJan31, 8}, NUM},
      {"NETWORKDAYS.INTL", {kJan1, kJan31, 99}, NUM},
      {"NETWORKDAYS.INTL", {kJan1, kJan31, cell(blank())}, NUM},  // an empty cell is 0
      {"NETWORKDAYS.INTL", {kJan1, kJan31, blank()}, 23},         // an omitted place
      {"NETWORKDAYS.INTL", {kJan1, kJan31, blank(), range({{kJan1}})}, 22},
      {"NETWORKDAYS.INTL", {NA, 1, 99}, NUM},  // the weekend is read first
      {"NETWORKDAYS.INTL", {kJan1, kJan31, NA}, NA},
  });
}

TEST(DateWorkdays, WorkdaySteps) {
  run_cases({
      {"WORKDAY", {D(2024, 1, 5), 1}, D(2024, 1, 8)},
      {"WORKDAY", {D(2024, 1, 6), 0}, D(2024, 1, 6)},
      {"WORKDAY", {D(2024, 1, 6), 1}, D(2024, 1, 8)},
      {"WORKDAY", {D(2024, 1, 8), -1}, D(2024, 1, 5)},
      {"WORKDAY", {D(2024, 1, 5), 1, range({{D(2024, 1, 8)}})}, D(2024, 1, 9)},
      {"WORKDAY", {D(2024, 1, 5), 1, range({{D(2024, 1, 8), D(2024, 1, 9)}})}, D(2024, 1, 10)},
      {"WORKDAY", {kJan1, 10}, D(2024, 1, 15)},
      {"WORKDAY", {kJan1, -10}, D(2023, 12, 18)},
      {"WORKDAY", {kJan1, 2.9}, D(2024, 1, 3)},
      {"WORKDAY", {kJan1, -2.9}, D(2023, 12, 28)},
      {"WORKDAY", {D(9999, 12, 31), 1}, NUM},
      {"WORKDAY", {1, -5}, NUM},
      {"WORKDAY", {kJan1, 10000001}, NUM},
      {"WORKDAY", {kJan1, 10, range({{"x"}})}, VAL},
      {"WORKDAY", {kJan1, 10, range({{-1}})}, NUM},
      {"WORKDAY", {kJan1, 10, range({{blank(), D(2024, 1, 2)}})}, D(2024, 1, 16)},
      // Backward over a holiday on the day just left behind is not counted.
      {"WORKDAY", {D(2024, 1, 10), -1, range({{D(2024, 1, 10)}})}, D(2024, 1, 9)},
      {"WORKDAY", {D(2024, 1, 10), -1, range({{D(2024, 1, 9)}})}, D(2024, 1, 8)},
      {"WORKDAY.INTL", {D(2024, 1, 5), 1, 11}, D(2024, 1, 6)},
      {"WORKDAY.INTL", {D(2024, 1, 5), 1, "0000110"}, D(2024, 1, 7)},
      {"WORKDAY.INTL", {D(2024, 1, 5), 1, 99}, NUM},
  });
}

// Stepping n working days and counting them back agree, with holidays in
// the way, for spans from a day to many years.
TEST(DateWorkdays, WorkdayAndNetworkdaysAgree) {
  std::vector<Value> hol;
  for (int k = 0; k < 200; ++k) hol.push_back(Value::number(kJan1 + 3 * k + (k % 5)));
  const Lit holidays(Value::from_array(*Array::from_rows(hol.size(), 1, std::move(hol))), true);
  for (double n : {1.0, 4.0, 5.0, 6.0, 37.0, 250.0, 5000.0}) {
    for (double start : {kJan1, kJan1 + 5, kJan1 + 6}) {
      SCOPED_TRACE(std::to_string(n) + " from " + std::to_string(start));
      Value end = call("WORKDAY", {start, n, holidays});
      ASSERT_TRUE(end.is_number());
      // start itself is not counted by WORKDAY; NETWORKDAYS counts both ends.
      Value back = call("NETWORKDAYS", {start + 1, end.as_number(), holidays});
      expect_same(back, Value::number(n));
      Value before = call("WORKDAY", {end.as_number(), -n, holidays});
      ASSERT_TRUE(before.is_number());
      EXPECT_LE(before.as_number(), start);
    }
  }
}

TEST(DateWorkdays, LongSpansStayExact) {
  // A million working days of five a week are 200,000 whole weeks.
  expect_same(call("WORKDAY", {kJan1, 1000000}), Value::number(kJan1 + 1400000));
  expect_same(call("WORKDAY", {1, 2113189}), Value::number(2958465 - 1));
}

}  // namespace
}  // namespace tavix
