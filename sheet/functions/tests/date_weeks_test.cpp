// Weekdays and week numbers: every return type, the phantom 29 February 1900,
// the 1904 system and ISO weeks across year ends.
#include <gtest/gtest.h>

#include "sheet/functions/tests/date_test_support.h"

namespace tavix {
namespace {

using namespace datetest;

TEST(DateWeeks, WeekdayReturnTypes) {
  // 15 January 2024 was a Monday.
  run_cases({
      {"WEEKDAY", {45306}, 2},       {"WEEKDAY", {45306, 2}, 1},   {"WEEKDAY", {45306, 3}, 0},
      {"WEEKDAY", {45306, 11}, 1},   {"WEEKDAY", {45306, 12}, 7},  {"WEEKDAY", {45306, 16}, 3},
      {"WEEKDAY", {45306, 17}, 2},   {"WEEKDAY", {45306, 4}, NUM}, {"WEEKDAY", {45306, 21}, NUM},
      {"WEEKDAY", {45306, 0}, NUM},  {"WEEKDAY", {45306, 18}, NUM},
      {"WEEKDAY", {45306.75}, 2},    {"WEEKDAY", {45306, 2.9}, 1},
      {"WEEKDAY", {1}, 1},           // serial 1 counts as a Sunday
      {"WEEKDAY", {61}, 5},          // 1 March 1900, a Thursday
      {"WEEKDAY", {2958465}, 6},     {"WEEKDAY", {-1}, NUM},
      {"WEEKDAY", {45306, 1e300}, NUM},
  });
  run_cases_1904({
      {"WEEKDAY", {0}, 6},           // 1 January 1904, a Friday
      {"WEEKDAY", {D04(2024, 1, 15)}, 2},
      {"WEEKDAY", {2958465}, 5},     // no calendar needed
  });
}

TEST(DateWeeks, WeekNumbers) {
  run_cases({
      {"WEEKNUM", {D(2024, 1, 1)}, 1},
      {"WEEKNUM", {D(2023, 1, 1)}, 1},
      {"WEEKNUM", {D(2024, 1, 7)}, 2},  // a Sunday starts week 2
      {"WEEKNUM", {D(2024, 1, 7), 2}, 1},
      {"WEEKNUM", {D(2024, 1, 8), 2}, 2},
      {"WEEKNUM", {D(2024, 12, 31)}, 53},
      {"WEEKNUM", {D(2024, 1, 6), 16}, 2},  // weeks start on Saturday
      {"WEEKNUM", {D(2024, 1, 5), 16}, 1},
      {"WEEKNUM", {0}, 0},  // day 0 of January 1900 lies before 1 January
      {"WEEKNUM", {D(2021, 1, 1), 21}, 53},
      {"WEEKNUM", {45306, 3}, NUM},
      {"WEEKNUM", {45306, 20}, NUM},
      {"WEEKNUM", {45306, 22}, NUM},
      {"WEEKNUM", {45306, -1}, NUM},
  });
  run_cases_1904({{"WEEKNUM", {D04(2024, 12, 31)}, 53}, {"WEEKNUM", {2957004}, NUM}});
}

TEST(DateWeeks, IsoWeeks) {
  run_cases({
      {"ISOWEEKNUM", {D(2021, 1, 1)}, 53},
      {"ISOWEEKNUM", {D(2024, 12, 30)}, 1},
      {"ISOWEEKNUM", {D(2026, 1, 1)}, 1},
      {"ISOWEEKNUM", {D(2024, 1, 15)}, 3},
      {"ISOWEEKNUM", {D(2020, 12, 31)}, 53},
      {"ISOWEEKNUM", {1}, 0},  // its Thursday lies before serial 1
      {"ISOWEEKNUM", {2}, 1},
      {"ISOWEEKNUM", {2958465}, 52},
  });
  run_cases_1904({
      {"ISOWEEKNUM", {0}, NUM},  // the ISO year would start before the system
      {"ISOWEEKNUM", {D04(2021, 1, 1)}, 53},
  });
}

}  // namespace
}  // namespace tavix
