// DATEVALUE and TIMEVALUE: what the typed-input recognition accepts as a
// date or a time, both date systems, and texts without a year read against
// a pinned local clock.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "common/time/clock.h"
#include "common/time/tests/scoped_time_zone.h"
#include "sheet/functions/tests/date_test_support.h"

namespace tavix {
namespace {

using namespace datetest;

TEST(DateText, DatevalueForms) {
  run_cases({
      {"DATEVALUE", {"2024-01-15"}, 45306},
      {"DATEVALUE", {"1/15/2024"}, 45306},
      {"DATEVALUE", {"15-Jan-2024"}, 45306},
      {"DATEVALUE", {"January 15, 2024"}, 45306},
      {"DATEVALUE", {"15 jan 24"}, 45306},
      {"DATEVALUE", {"  2024.01.15  "}, 45306},
      {"DATEVALUE", {"15/01/2024"}, VAL},
      {"DATEVALUE", {"1.2.2024"}, D(2024, 1, 2)},
      {"DATEVALUE", {"1/15/24"}, D(2024, 1, 15)},
      {"DATEVALUE", {"1/15/30"}, D(1930, 1, 15)},
      {"DATEVALUE", {"1/15/024"}, VAL},
      {"DATEVALUE", {"Jan-2024"}, D(2024, 1, 1)},
      {"DATEVALUE", {"1/2024"}, D(2024, 1, 1)},
      {"DATEVALUE", {"Jan-32"}, D(1932, 1, 1)},
      {"DATEVALUE", {"2020-FEB-01"}, 43862},
      {"DATEVALUE", {"2020-Feb-30"}, VAL},
      {"DATEVALUE", {"2/29/1900"}, 60},
      {"DATEVALUE", {"2/29/2023"}, VAL},
      {"DATEVALUE", {"1/15/2024 6:00 PM"}, 45306},
      {"DATEVALUE", {"10:30"}, VAL},
      {"DATEVALUE", {45306}, VAL},
      {"DATEVALUE", {"45306"}, VAL},
      {"DATEVALUE", {"'1/15/2024"}, VAL},
      {"DATEVALUE", {"12%"}, VAL},
      {"DATEVALUE", {"TRUE"}, VAL},
      {"DATEVALUE", {B(true)}, VAL},
      {"DATEVALUE", {cell(blank())}, VAL},
      {"DATEVALUE", {NA}, NA},
  });
  run_cases_1904({
      {"DATEVALUE", {"2/29/1900"}, VAL},
      {"DATEVALUE", {"1/1/1904"}, 0},
      {"DATEVALUE", {"1/15/2024"}, 45306 - 1462},
  });
}

TEST(DateText, TimevalueForms) {
  run_cases({
      {"TIMEVALUE", {"1/15/2024 6:00 PM"}, 0.75},
      {"TIMEVALUE", {"1/15/2024"}, 0},
      {"TIMEVALUE", {"10:30"}, 0.4375},
      {"TIMEVALUE", {"10:30 pm"}, 22.5 / 24},
      {"TIMEVALUE", {"10:30p"}, 22.5 / 24},
      {"TIMEVALUE", {"12:00 AM"}, 0},
      {"TIMEVALUE", {"25:00"}, 1.0 / 24, 1e-13},  // 25/24 - 1
      {"TIMEVALUE", {"3 pm"}, 0.625},
      {"TIMEVALUE", {"10"}, VAL},
      {"TIMEVALUE", {"10:60"}, VAL},
      {"TIMEVALUE", {0.5}, VAL},
  });
}

// Texts that name no year take it from the local clock, which tests pin
// together with the time zone: at 23:30 UTC on 31 December 2024 it is
// already 2025 in Rome.
class PinnedClock : public ::testing::Test {
protected:
  static int64_t new_years_eve_late() { return 1735687800000; }  // 2024-12-31 23:30 UTC

private:
  test::ScopedTimeZone zone_{"CET-1CEST,M3.5.0,M10.5.0/3"};  // Rome, without needing tzdata
};

TEST_F(PinnedClock, TextsWithoutAYearUseTheLocalYear) {
  ScopedClock clock(&PinnedClock::new_years_eve_late);
  run_cases({
      {"DATEVALUE", {"15-Jan"}, D(2025, 1, 15)},
      {"DATEVALUE", {"1/15"}, D(2025, 1, 15)},
      // A month name and a day of it: that day this year, as every
      // spreadsheet reads "FEB-01".
      {"DATEVALUE", {"FEB-01"}, D(2025, 2, 1)},
      {"DATEVALUE", {"Jan-24"}, D(2025, 1, 24)},
      {"DATEVALUE", {"Jan-15"}, D(2025, 1, 15)},
      {"YEAR", {"1/15"}, 2025},
  });
}

}  // namespace
}  // namespace tavix
