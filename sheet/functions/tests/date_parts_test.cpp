// Date serials and date parts: DATE, TIME, YEAR .. SECOND, NOW and TODAY in
// both date systems, the date-argument rule, and texts read in the
// workbook's own date system.
#include <gtest/gtest.h>

#include <limits>

#include "sheet/functions/tests/date_test_support.h"

namespace tavix {
namespace {

using namespace datetest;

TEST(DateParts, CatalogueOrderAndMarks) {
  const char* names[] = {"DATE",        "TIME",        "YEAR",    "MONTH",   "DAY",
                         "HOUR",        "MINUTE",      "SECOND",  "NOW",     "TODAY",
                         "WEEKDAY",     "WEEKNUM",     "ISOWEEKNUM", "EDATE", "EOMONTH",
                         "DATEDIF",     "DATEVALUE",   "TIMEVALUE", "DAYS",  "DAYS360",
                         "NETWORKDAYS", "NETWORKDAYS.INTL", "WORKDAY", "WORKDAY.INTL", "YEARFRAC"};
  std::vector<FunctionSpec> cat = date_catalogue();
  ASSERT_EQ(cat.size(), std::size(names));
  for (size_t i = 0; i < cat.size(); ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(cat[i].name, names[i]);
    EXPECT_EQ(cat[i].category, FunctionCategory::DateTime);
    EXPECT_EQ(cat[i].is_volatile, cat[i].name == "NOW" || cat[i].name == "TODAY");
    ASSERT_NE(lookup_function(names[i]), nullptr);
    EXPECT_EQ(lookup_function(names[i])->implementation, cat[i].implementation);
  }
  // The holidays are taken whole; everything else is lifted.
  EXPECT_EQ(cat[20].scalar_mark(2), 0);
  EXPECT_EQ(cat[21].scalar_mark(2), 1);
  EXPECT_EQ(cat[21].scalar_mark(3), 0);
}

TEST(DateParts, DateBuildsSerials) {
  run_cases({
      {"DATE", {2024, 1, 15}, 45306},
      {"DATE", {1900, 1, 1}, 1},
      {"DATE", {1900, 2, 29}, 60},
      {"DATE", {1900, 3, 1}, 61},
      {"DATE", {1900, 1, 0}, 0},
      {"DATE", {1900, 1, -1}, NUM},
      {"DATE", {9999, 12, 31}, 2958465},
      {"DATE", {9999, 12, 32}, NUM},
      {"DATE", {0, 1, 1}, 1},
      {"DATE", {1899, 12, 31}, D(3799, 12, 31)},
      {"DATE", {-1, 1, 1}, NUM},
      {"DATE", {10000, 1, 1}, NUM},
      {"DATE", {2024, 0, 1}, D(2023, 12, 1)},
      {"DATE", {2024, 14, 1}, D(2025, 2, 1)},
      {"DATE", {2024, -1, 1}, D(2023, 11, 1)},
      {"DATE", {2024.9, 1.9, 1.9}, D(2024, 1, 1)},
      {"DATE", {20000, NA, 1}, NA},          // ranges are checked after reading all three
      {"DATE", {2024, 1000001, 1}, NUM},
      {"DATE", {2024, 1, 100000001}, NUM},
      {"DATE", {1e16, 1, 1}, NUM},           // beyond 2^53
      {"DATE", {"2024", "x", 1}, VAL},
  });
  run_cases_1904({
      {"DATE", {1904, 1, 1}, 0},
      {"DATE", {1903, 12, 31}, NUM},
      {"DATE", {9999, 12, 31}, 2957003},
      {"DATE", {2024, 1, 15}, 45306 - 1462},
  });
}

TEST(DateParts, TimeWrapsAndRefusesNegativeTotals) {
  run_cases({
      {"TIME", {12, 0, 0}, 0.5},
      {"TIME", {24, 0, 0}, 0},
      {"TIME", {25, 0, 0}, 3600.0 / 86400},
      {"TIME", {1, -30, 0}, 1800.0 / 86400},
      {"TIME", {0, -1, 0}, NUM},
      {"TIME", {32768, 0, 0}, NUM},
      {"TIME", {0, 0, 32767}, std::fmod(32767.0, 86400) / 86400},
      {"TIME", {1.9, 0, 0}, 3600.0 / 86400},
  });
}

TEST(DateParts, YearMonthDayInBothSystems) {
  run_cases({
      {"YEAR", {0}, 1900},  {"MONTH", {0}, 1},   {"DAY", {0}, 0},
      {"MONTH", {60}, 2},   {"DAY", {60}, 29},  {"DAY", {61}, 1},
      {"YEAR", {-1}, NUM},  {"YEAR", {2958466}, NUM}, {"YEAR", {2958465.99}, 9999},
      {"YEAR", {45306.75}, 2024},
      {"DAY", {"x"}, VAL},  {"DAY", {NA}, NA},
  });
  run_cases_1904({
      {"YEAR", {0}, 1904},
      {"MONTH", {0}, 1},
      {"DAY", {0}, 1},
      {"YEAR", {2957003}, 9999},
      {"YEAR", {2957004}, NUM},  // no calendar date there, though a valid date argument
  });
}

// A date typed as text is read in the workbook's own system, as VALUE and
// DATEVALUE read it (not as a 1900 serial, which would make it 2028 in a
// 1904 workbook).
TEST(DateParts, TextDatesFollowTheWorkbookSystem) {
  run_cases({{"YEAR", {"1/15/2024"}, 2024}, {"DAY", {"1/15/2024"}, 15}});
  run_cases_1904({
      {"YEAR", {"1/15/2024"}, 2024},
      {"MONTH", {"1/15/2024"}, 1},
      {"DAY", {"1/15/2024"}, 15},
      {"DAYS", {"1/16/2024", "1/15/2024"}, 1},
      {"WEEKDAY", {"1/15/2024"}, 2},
  });
}

TEST(DateParts, HourMinuteSecondRoundToWholeSeconds) {
  run_cases({
      {"HOUR", {0.99999999}, 0},  // rounds to the next midnight
      {"MINUTE", {0.99999999}, 0},
      {"SECOND", {0.99999999}, 0},
      {"HOUR", {0.75}, 18},
      {"MINUTE", {0.5 + 90.0 / 86400}, 1},
      {"SECOND", {0.5 + 90.0 / 86400}, 30},
      {"HOUR", {"6:00"}, 6},
      {"HOUR", {45306.25}, 6},
      {"HOUR", {-0.1}, NUM},
      {"SECOND", {2958466}, NUM},
      {"MINUTE", {"x"}, VAL},
  });
}

TEST(DateParts, NowAndTodayReadTheRecalculationTime) {
  const double now = 45306.75;  // what the evaluator captured (local wall clock)
  WorkbookContext c1900(false, now);
  WorkbookContext c1904(true, now);
  expect_same(call_in(c1900, "NOW", {}), Value::number(now));
  expect_same(call_in(c1900, "TODAY", {}), Value::number(45306));
  expect_same(call_in(c1904, "NOW", {}), Value::number(now - 1462));
  expect_same(call_in(c1904, "TODAY", {}), Value::number(45306 - 1462));
  WorkbookContext broken(false, std::numeric_limits<double>::infinity());
  expect_same(call_in(broken, "NOW", {}), NUM);
  EXPECT_EQ(value_kind_name(call("NOW", {1}).kind()), "Error");  // no arguments taken
}

TEST(DateParts, ArraysAreLiftedElementByElement) {
  expect_same(call("YEAR", {arr({{45306, 0, -1}})}), arr({{2024, 1900, NUM}}));
  expect_same(call("DATE", {arr({{2024}, {2025}}), 1, 1}),
              arr({{D(2024, 1, 1)}, {D(2025, 1, 1)}}));
}

}  // namespace
}  // namespace tavix
