// Month shifts and date differences: month ends, the phantom 29 February
// 1900, the year bounds, and every DATEDIF unit.
#include <gtest/gtest.h>

#include "sheet/functions/tests/date_test_support.h"

namespace tavix {
namespace {

using namespace datetest;

// Pins how month arithmetic treats days that the target month lacks, and where each function
// truncates, refuses or goes negative. Expected dates come mostly from D, which itself fails the
// test if the date does not exist. Tables run in the 1900 system, apart from one 1904 table for
// its earlier bound.
TEST(DateMonths, EdateAndEomonth) {
  run_cases({
      {"EDATE", {D(2024, 1, 31), 1}, D(2024, 2, 29)},
      {"EDATE", {D(2023, 1, 31), 1}, D(2023, 2, 28)},
      {"EDATE", {D(2024, 3, 31), -1}, D(2024, 2, 29)},
      {"EDATE", {D(2024, 1, 15), -13}, D(2022, 12, 15)},
      {"EOMONTH", {D(2024, 1, 15), 1}, D(2024, 2, 29)},
      {"EOMONTH", {D(2024, 1, 15), 0}, D(2024, 1, 31)},
      {"EOMONTH", {D(2023, 12, 10), -12}, D(2022, 12, 31)},
      {"EDATE", {60, 12}, D(1901, 2, 28)},  // from the phantom 29 February 1900
      {"EDATE", {0, 1}, 31},                // day 0 of February is 31 January
      {"EOMONTH", {1, 1}, 59},              // February 1900 has 28 days here
      {"EDATE", {D(9999, 12, 1), 1}, NUM},
      {"EDATE", {D(1900, 1, 1), -1}, NUM},
      {"EDATE", {45306, 200001}, NUM},
      {"EDATE", {45306, 200000}, NUM},      // beyond 9999
      {"EDATE", {45306, 1.9}, D(2024, 2, 15)},
      {"EDATE", {45306, -1.9}, D(2023, 12, 15)},
      {"EDATE", {-1, 1}, NUM},
      {"EDATE", {NA, "x"}, NA},
  });
  run_cases_1904({
      {"EDATE", {D04(1904, 1, 15), -1}, NUM},  // 1903 is outside the system
      {"EOMONTH", {D04(2024, 1, 15), 1}, D04(2024, 2, 29)},
  });
}

TEST(DateMonths, Days) {
  // Both serials lose their time before subtracting, so 45306.9 and 45306.1 give 0, not 0.8.
  run_cases({
      {"DAYS", {D(2024, 3, 1), D(2024, 1, 1)}, 60},
      {"DAYS", {D(2024, 1, 1), D(2024, 3, 1)}, -60},
      {"DAYS", {45306.9, 45306.1}, 0},
      {"DAYS", {2958466, 1}, NUM},
  });
}

TEST(DateMonths, DatedifUnits) {
  // The end falls one day short of the fourth anniversary, so Y gives 3, M gives 47 and YM gives
  // 47 - 36 = 11.
  const double s = D(2020, 2, 29), e = D(2024, 2, 28);
  // MD can go negative: from 31 January to 1 March 2023 it is 1 - 31 + 28 = -2, using February's
  // length. YD instead moves 29 February to the 28th in a common year, hence 1 day to 1 March
  // 2025.
  run_cases({
      {"DATEDIF", {s, e, "Y"}, 3},
      {"DATEDIF", {s, e, "y"}, 3},
      {"DATEDIF", {s, e, "M"}, 47},
      {"DATEDIF", {s, e, "D"}, e - s},
      {"DATEDIF", {s, e, "YM"}, 11},
      {"DATEDIF", {s, e, "MD"}, 30},
      {"DATEDIF", {s, e, "YD"}, 365},
      {"DATEDIF", {s, e, "YD "}, NUM},
      {"DATEDIF", {s, e, "W"}, NUM},
      {"DATEDIF", {D(2023, 1, 31), D(2023, 3, 1), "MD"}, -2},
      {"DATEDIF", {D(2023, 1, 31), D(2023, 3, 1), "M"}, 1},
      {"DATEDIF", {D(2024, 5, 1), D(2024, 4, 1), "D"}, NUM},
      {"DATEDIF", {D(2024, 5, 1), D(2024, 4, 1), NA}, NA},  // the unit's error first
      {"DATEDIF", {D(2024, 2, 29), D(2025, 3, 1), "YD"}, 1},
      {"DATEDIF", {D(2023, 12, 15), D(2024, 1, 10), "MD"}, 26},
  });
  // Only a start after the end is NUM; equal dates are valid and give 0 for each unit.
  for (const char* unit : {"Y", "M", "D", "YM", "MD", "YD"}) {
    SCOPED_TRACE(unit);
    expect_same(call("DATEDIF", {45306, 45306, unit}), Value::number(0));
  }
}

}  // namespace
}  // namespace tavix
