// Day counts, year fractions and coupon schedules: the end-of-February and
// day-31 rules, month-end coupon dates, settlement on a coupon date, and
// schedules read in the workbook's date system.
#include <gtest/gtest.h>

#include "sheet/functions/detail/fin_impl.h"
#include "sheet/functions/tests/date_test_support.h"

namespace tavix {
namespace {

using namespace datetest;

double days_us(int y1, int m1, int d1, int y2, int m2, int d2) {
  fin::Calendar cal{false};
  auto r = cal.days_30_360_us(int64_t(D(y1, m1, d1)), int64_t(D(y2, m2, d2)));
  EXPECT_TRUE(r.has_value());
  return r.value_or(-1e9);
}

TEST(FinCalendar, Days30360Us) {
  EXPECT_EQ(days_us(2023, 1, 31, 2023, 3, 1), 31);
  EXPECT_EQ(days_us(2023, 2, 28, 2023, 3, 31), 30);
  EXPECT_EQ(days_us(2023, 1, 30, 2023, 3, 31), 60);
  EXPECT_EQ(days_us(2023, 1, 29, 2023, 3, 31), 62);
  EXPECT_EQ(days_us(2023, 2, 28, 2024, 2, 29), 360);  // both on the end of February
  EXPECT_EQ(days_us(2024, 2, 28, 2024, 3, 31), 33);   // 28 February 2024 is no month end
  fin::Calendar cal{false};
  EXPECT_EQ(cal.days_30_360_european(int64_t(D(2023, 2, 28)), int64_t(D(2023, 3, 31))).value(), 32);
  // Serial 60, the 1900 system's 29 February 1900, ends February too.
  EXPECT_EQ(cal.days_30_360_us(60, 61).value(), 1);
}

TEST(FinCalendar, YearFractionsActualActual) {
  fin::Calendar cal{false};
  auto yf = [&](double a, double b) {
    return cal.year_fraction_by_basis(1, int64_t(a), int64_t(b)).value();
  };
  EXPECT_EQ(yf(D(2023, 1, 1), D(2024, 1, 1)), 1);
  EXPECT_EQ(yf(D(2024, 1, 1), D(2025, 1, 1)), 1);
  EXPECT_EQ(yf(D(2023, 3, 1), D(2024, 3, 1)), 1);
  EXPECT_EQ(yf(D(2024, 3, 1), D(2023, 3, 1)), 1);  // ordered first
  EXPECT_DOUBLE_EQ(yf(D(2024, 3, 1), D(2025, 3, 1)), 365.0 / 365);
  EXPECT_DOUBLE_EQ(yf(D(2020, 1, 1), D(2022, 1, 1)), 731 / (1096.0 / 3));
  EXPECT_DOUBLE_EQ(yf(D(9998, 1, 1), D(9999, 12, 31)),
                   (2958465 - D(9998, 1, 1)) / ((2958466 - D(9998, 1, 1)) / 2));
}

TEST(FinCalendar, CouponFunctions) {
  const double s = D(2011, 1, 25), m = D(2011, 11, 15);
  run_cases({
      {"COUPDAYBS", {s, m, 2, 1}, 71},
      {"COUPDAYS", {s, m, 2, 1}, 181},
      {"COUPDAYSNC", {s, m, 2, 1}, 110},
      {"COUPNCD", {s, m, 2, 1}, D(2011, 5, 15)},
      {"COUPPCD", {s, m, 2, 1}, D(2010, 11, 15)},
      {"COUPNUM", {s, m, 2, 1}, 2},
      {"COUPDAYS", {s, m, 2, 0}, 180},
      {"COUPDAYS", {s, m, 4, 3}, 365.0 / 4},
      {"COUPDAYBS", {s, m, 2, 0}, 70},
      {"COUPDAYSNC", {s, m, 2, 0}, 110},
      // 30/360: the rest of a 360-day period, not the days to the next coupon.
      {"COUPDAYSNC", {D(2024, 1, 31), D(2024, 8, 31), 2, 0}, 30},
      {"COUPDAYSNC", {D(2024, 1, 31), D(2024, 8, 31), 2, 1}, D(2024, 2, 29) - D(2024, 1, 31)},
      // The end-of-month mark: April has 30 days, so October's coupon is on the 31st.
      {"COUPPCD", {D(2024, 1, 15), D(2025, 4, 30), 2}, D(2023, 10, 31)},
      {"COUPNCD", {D(2024, 1, 15), D(2025, 4, 15), 2}, D(2024, 4, 15)},
      {"COUPPCD", {D(2024, 1, 15), D(2025, 4, 15), 2}, D(2023, 10, 15)},
      // Settlement on a coupon date, and one day before maturity.
      {"COUPPCD", {D(2024, 4, 15), D(2025, 4, 15), 2}, D(2024, 4, 15)},
      {"COUPDAYBS", {D(2024, 4, 15), D(2025, 4, 15), 2}, 0},
      {"COUPNUM", {D(2025, 4, 14), D(2025, 4, 15), 2}, 1},
      {"COUPNCD", {D(2025, 4, 14), D(2025, 4, 15), 2}, D(2025, 4, 15)},
      {"COUPNUM", {D(1900, 4, 1), D(9999, 12, 31), 4}, 32399},
      // Failures of the arguments.
      {"COUPNUM", {m, m, 2}, NUM},
      {"COUPNUM", {s, m, 3}, NUM},
      {"COUPNUM", {s, m, 2.9}, 2},
      {"COUPNUM", {s, m, 2, 4.7}, 2},
      {"COUPNUM", {s, m, 2, -0.5}, 2},
      {"COUPNUM", {s, m, 2, 5}, NUM},
      {"COUPNUM", {s, 2958465.9, 2}, 15978},
      {"COUPNUM", {s, 2958466, 2}, NUM},
      {"ACCRINTM", {-0.5, 10, 0.1}, 2.5},  // day 0 of January 1900 counts as the 1st
      {"ACCRINTM", {-1, 10, 0.1}, NUM},
      {"COUPNUM", {NA, 2958466, 2}, NA},
      {"COUPNUM", {"x", m, 2}, VAL},
      {"COUPPCD", {D(1900, 1, 10), D(1900, 6, 30), 2}, NUM},  // the previous coupon is in 1899
  });
}

// Financial dates are read in the workbook's date system: in a 1904 workbook
// the month-end coupon date stays on the 31st.
TEST(FinCalendar, SchedulesFollowTheWorkbookSystem) {
  run_cases_1904({
      {"COUPPCD", {D04(2024, 1, 15), D04(2025, 4, 30), 2}, D04(2023, 10, 31)},
      {"COUPNCD", {D04(2024, 1, 15), D04(2025, 4, 30), 2}, D04(2024, 4, 30)},
      {"COUPDAYBS", {D04(2024, 1, 15), D04(2025, 4, 30), 2, 1}, 76},
      {"COUPPCD", {"1/15/2024", "4/30/2025", 2}, D04(2023, 10, 31)},
      {"COUPPCD", {D04(1904, 3, 1), D04(1904, 6, 30), 2}, NUM},  // 31 December 1903
      {"COUPNUM", {D04(2024, 1, 15), 2957004, 2}, NUM},
  });
}

}  // namespace
}  // namespace tavix
