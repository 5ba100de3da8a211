// DAYS360 and YEARFRAC: the end-of-February and day-31 rules of each, and
// the actual/actual divisors.
#include <gtest/gtest.h>

#include "sheet/functions/tests/date_test_support.h"

namespace tavix {
namespace {

using namespace datetest;

// Checks two day-count functions on the points where their rules part: February ends, day 31, and
// reversed dates, which turn DAYS360 negative but leave YEARFRAC positive. Each table row goes
// through run_cases on its own, so order is free.
TEST(Date360, Days360UsAndEuropean) {
  // With a US start on day 30, an end on day 31 counts as 30; from day 29 it runs on to 1 April,
  // so 2 * 30 + 2 = 62.
  run_cases({
      {"DAYS360", {D(2023, 1, 30), D(2023, 3, 31)}, 60},
      {"DAYS360", {D(2023, 1, 29), D(2023, 3, 31)}, 62},
      {"DAYS360", {D(2023, 2, 28), D(2023, 3, 31)}, 30},
      {"DAYS360", {D(2023, 2, 28), D(2023, 3, 31), B(true)}, 32},
      {"DAYS360", {D(2024, 1, 31), D(2024, 2, 29)}, 29},
      {"DAYS360", {D(2023, 3, 31), D(2023, 1, 1)}, -89},
      {"DAYS360", {D(2023, 2, 28), D(2024, 2, 29)}, 359},  // the end's February stays
      {"DAYS360", {1, 2, "x"}, VAL},
      {"DAYS360", {-1, NA}, NUM},  // the start's failure comes first
  });
}

TEST(Date360, YearfracBases) {
  // Basis 1 divides spans over a year by the mean length of the calendar years touched: 2020 to
  // 2022 gives 1096 / 3. The 9999 row writes 2958466 literally because D cannot build 1 January
  // 10000.
  run_cases({
      {"YEARFRAC", {D(2024, 1, 31), D(2024, 3, 31)}, 60.0 / 360},
      {"YEARFRAC", {D(2024, 3, 31), D(2024, 1, 31)}, 60.0 / 360},
      {"YEARFRAC", {D(2023, 2, 28), D(2023, 3, 31), 0}, 31.0 / 360},
      {"YEARFRAC", {D(2023, 2, 28), D(2023, 3, 31), 4}, 32.0 / 360},
      {"YEARFRAC", {D(2024, 2, 29), D(2025, 2, 28), 0}, 1},
      {"YEARFRAC", {D(2024, 1, 1), D(2024, 7, 1), 2}, 182.0 / 360},
      {"YEARFRAC", {D(2024, 1, 1), D(2024, 7, 1), 3}, 182.0 / 365},
      {"YEARFRAC", {D(2023, 1, 1), D(2024, 1, 1), 1}, 1},
      {"YEARFRAC", {D(2024, 1, 1), D(2025, 1, 1), 1}, 1},
      {"YEARFRAC", {D(2023, 3, 1), D(2024, 3, 1), 1}, 1},
      {"YEARFRAC", {D(2023, 6, 1), D(2024, 2, 28), 1}, 272.0 / 365},
      {"YEARFRAC", {D(2023, 6, 1), D(2024, 2, 29), 1}, 273.0 / 366},
      {"YEARFRAC", {D(2020, 1, 1), D(2022, 1, 1), 1}, 731 / (1096.0 / 3)},
      {"YEARFRAC", {D(2023, 1, 1), D(2024, 6, 30), 1}, 546 / 365.5},
      {"YEARFRAC", {D(9998, 1, 1), D(9999, 12, 31), 1}, (2958465 - D(9998, 1, 1)) /
                                                            ((2958466 - D(9998, 1, 1)) / 2)},
      {"YEARFRAC", {1, 2, 5}, NUM},
      {"YEARFRAC", {1, 2, -1}, NUM},
      {"YEARFRAC", {1, 2, "x"}, VAL},
      {"YEARFRAC", {D(2024, 1, 1), D(2024, 7, 1), 1.9}, 182.0 / 366},
      {"YEARFRAC", {D(2024, 1, 1), D(2024, 7, 1), blank()}, 180.0 / 360},
      {"YEARFRAC", {D(2024, 1, 1), D(2024, 7, 1), cell(blank())}, 180.0 / 360},
  });
  // Equal dates must give 0 under every valid basis, 0 to 4.
  for (int basis = 0; basis <= 4; ++basis) {
    SCOPED_TRACE(basis);
    expect_same(call("YEARFRAC", {45306, 45306, basis}), Value::number(0));
  }
}

}  // namespace
}  // namespace tavix
