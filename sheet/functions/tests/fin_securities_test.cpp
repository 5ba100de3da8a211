// Discounted paper, Treasury bills, interest at maturity, accrued interest,
// coupon bonds and odd periods: worked examples, the inverses (a yield of
// the price gives the yield back) and the domain checks.
#include <gtest/gtest.h>

#include "sheet/functions/tests/date_test_support.h"

namespace tavix {
namespace {

using namespace datetest;

constexpr double kQuoted = 1e-7;  // relative tolerance for values quoted to 8 or 9 digits

TEST(FinSecurities, DiscountedPaper) {
  const double s = D(2008, 2, 16), m = D(2008, 3, 1);
  run_cases({
      {"PRICEDISC", {s, m, 0.0525, 100, 2}, 99.795833333333, 1e-12},
      {"YIELDDISC", {s, m, 99.795, 100, 2}, 0.052822572, kQuoted},
      {"DISC", {s, m, 99.795833333333, 100, 2}, 0.0525, 1e-10},
      {"INTRATE", {D(2008, 2, 15), D(2008, 5, 15), 1000000, 1014420, 2}, 0.05768, 1e-12},
      {"RECEIVED", {D(2008, 2, 15), D(2008, 5, 15), 1000000, 0.0575, 2}, 1014584.6544071, 1e-12},
      {"RECEIVED", {D(2008, 2, 15), D(2008, 5, 15), 1000000, 4, 2}, NUM},
      {"DISC", {m, m, 99, 100}, NUM},
      {"DISC", {s, m, 0, 100}, NUM},
      {"DISC", {s, m, 99, 100, 5}, NUM},
      // Basis 1 divides by the length of settlement's year.
      {"PRICEDISC", {D(2024, 12, 1), D(2025, 3, 1), 0.1, 100, 1}, 100 - 10 * 90.0 / 366, 1e-14},
      {"PRICEDISC", {D(2023, 12, 1), D(2024, 3, 1), 0.1, 100, 1}, 100 - 10 * 91.0 / 365, 1e-14},
  });
}

TEST(FinSecurities, TreasuryBills) {
  const double s = D(2008, 3, 31), m = D(2008, 6, 1);
  run_cases({
      {"TBILLPRICE", {s, m, 0.09}, 98.45, 1e-12},
      {"TBILLYIELD", {s, m, 98.45}, 1.55 / 98.45 * 360 / 62, 1e-14},
      {"TBILLEQ", {s, m, 0.0914}, 0.094151493, kQuoted},
      {"TBILLPRICE", {s, m, 10}, NUM},
      {"TBILLPRICE", {m, s, 0.09}, NUM},
      {"TBILLPRICE", {s, m, 0}, NUM},
      // At most a year: 29 February 2024 reaches to 28 February 2025.
      {"TBILLPRICE", {D(2024, 2, 29), D(2025, 2, 28), 0.01}, 100 * (1 - 0.01 * 365 / 360), 1e-14},
      {"TBILLPRICE", {D(2024, 2, 29), D(2025, 3, 1), 0.01}, NUM},
      {"TBILLPRICE", {D(2023, 6, 1), D(2024, 6, 1), 0.01}, 100 * (1 - 0.01 * 366 / 360), 1e-14},
      {"TBILLPRICE", {D(2023, 6, 1), D(2024, 6, 2), 0.01}, NUM},
      // 182 days: the short formula; 183: the quadratic one.
      {"TBILLEQ", {D(2024, 1, 1), D(2024, 1, 1) + 182, 0.05}, 365 * 0.05 / (360 - 0.05 * 182),
       1e-14},
  });
  const Value long_bill = call("TBILLEQ", {D(2024, 1, 1), D(2024, 1, 1) + 183, 0.05});
  ASSERT_TRUE(long_bill.is_number());
  const double p = 100 * (1 - 0.05 * 183 / 360), b = 183.0 / 365;
  const double q = b * b - (2 * b - 1) * (1 - 100 / p);
  EXPECT_NEAR(long_bill.as_number(), (std::sqrt(q) - b) / (b - 0.5), 1e-15);
}

TEST(FinSecurities, InterestAtMaturity) {
  run_cases({
      {"PRICEMAT", {D(2008, 2, 15), D(2008, 4, 13), D(2007, 11, 11), 0.061, 0.061, 0},
       99.984498875, kQuoted},
      {"YIELDMAT", {D(2008, 3, 15), D(2008, 11, 3), D(2007, 11, 8), 0.0625, 100.0123, 0},
       0.060954334, kQuoted},
      {"YIELDMAT", {D(2008, 3, 15), D(2008, 3, 15), D(2007, 11, 8), 0.0625, 100, 0}, NUM},
      {"YIELDMAT", {D(2008, 3, 15), D(2008, 11, 3), D(2007, 11, 8), 0.0625, 0, 0}, NUM},
      {"PRICEMAT", {D(2008, 3, 15), D(2008, 11, 3), D(2008, 3, 15), 0.0625, 0.05}, NUM},
      {"PRICEMAT", {D(2008, 3, 15), D(2008, 11, 3), D(2007, 11, 8), -0.01, 0.05}, NUM},
      {"ACCRINTM", {D(2008, 4, 1), D(2008, 6, 15), 0.1, 1000, 3}, 20.547945205, kQuoted},
      {"ACCRINTM", {D(2008, 4, 1), D(2008, 6, 15), 0.1}, 1000 * 0.1 * 74 / 360, 1e-14},
      {"ACCRINTM", {D(2008, 4, 1), D(2008, 6, 15), 0.1, blank(), 3}, 20.547945205, kQuoted},
      {"ACCRINTM", {D(2008, 4, 1), D(2008, 6, 15), 0.1, cell(blank()), 3}, NUM},
      {"ACCRINTM", {D(2008, 6, 15), D(2008, 6, 15), 0.1}, NUM},
  });
}

TEST(FinSecurities, AccruedInterest) {
  const double issue = D(2008, 3, 1), first = D(2008, 8, 31), settle = D(2008, 5, 1);
  run_cases({
      {"ACCRINT", {issue, first, settle, 0.1, 1000, 2, 0}, 16.666666666667, 1e-12},
      {"ACCRINT", {issue, first, settle, 0.1, blank(), 2, 0}, 16.666666666667, 1e-12},
      {"ACCRINT", {issue, first, settle, 0.1, 1000, 3, 0}, NUM},
      {"ACCRINT", {settle, first, settle, 0.1, 1000, 2, 0}, NUM},
      {"ACCRINT", {issue, first, settle, 0, 1000, 2, 0}, NUM},
      {"ACCRINT", {issue, first, settle, 0.1, cell(blank()), 2, 0}, NUM},
      // Settlement after the first interest date: from issue across every
      // period by default, from the last coupon date with calc_method FALSE.
      // 29 Feb - 31 Aug 2008 from 1 March: 180 days of 180; then 135 of 180.
      {"ACCRINT", {issue, first, D(2009, 1, 15), 0.1, 1000, 2, 0}, 87.5, 1e-14},
      {"ACCRINT", {issue, first, D(2009, 1, 15), 0.1, 1000, 2, 0, B(false)},
       1000 * 0.1 * 135 / 360, 1e-12},
  });
  // A walk over the whole calendar: 32,397 full quarters plus 89 and 61 days
  // of the first and last (quasi-coupon dates on month ends from 31 December).
  expect_same(call("ACCRINT", {D(1900, 4, 1), D(9999, 12, 31), D(9999, 12, 1), 0.1, 1000, 4, 0}),
              Value::number(25 * (32397 + 150.0 / 90)), 1e-12);
  // An issue whose quasi-period would start in 1899 has no schedule.
  expect_same(call("ACCRINT", {D(1900, 3, 1), D(9999, 12, 31), D(9999, 12, 1), 0.1, 1000, 4, 0}),
              NUM);
  // Basis 1 weighs each quasi-period by its own length: 28 Feb - 31 Aug 2023
  // has 184 days, 31 Aug 2023 - 29 Feb 2024 has 182.
  const Value v = call("ACCRINT", {D(2023, 3, 31), D(2023, 8, 31), D(2023, 11, 30), 0.1, 1000, 2, 1});
  ASSERT_TRUE(v.is_number());
  EXPECT_NEAR(v.as_number(), 50 * (153.0 / 184 + 91.0 / 182), 1e-9);
}

TEST(FinSecurities, BondPriceYieldAndDuration) {
  const double s = D(2008, 2, 15), m = D(2017, 11, 15);
  run_cases({
      {"PRICE", {s, m, 0.0575, 0.065, 100, 2, 0}, 94.634361621, kQuoted},
      {"YIELD", {s, D(2016, 11, 15), 0.0575, 95.04287, 100, 2, 0}, 0.065000, 1e-6},
      {"DURATION", {D(2018, 7, 1), D(2048, 1, 1), 0.08, 0.09, 2, 1}, 10.919145281, kQuoted},
      {"MDURATION", {D(2008, 1, 1), D(2016, 1, 1), 0.08, 0.09, 2, 1}, 5.7356698139, kQuoted},
      {"PRICE", {s, m, -0.01, 0.065, 100, 2}, NUM},
      {"PRICE", {s, m, 0.05, 0.065, 0, 2}, NUM},
      {"PRICE", {m, m, 0.05, 0.065, 100, 2}, NUM},
      {"PRICE", {s, m, 0.05, 0.065, 100, 3}, NUM},
      {"YIELD", {s, m, 0.05, 0, 100, 2}, NUM},
      // Even a yield of 2^60 prices above it (no accrued interest to deduct).
      {"YIELD", {D(2024, 5, 15), D(2026, 5, 15), 0.05, 1e-300, 100, 2}, NUM},
      {"DURATION", {s, m, -0.05, 0.065, 2}, NUM},
      // Yield 0 discounts nothing; settlement on a coupon date accrues nothing.
      {"PRICE", {D(2024, 5, 15), D(2026, 5, 15), 0.06, 0, 100, 2, 0}, 112, 1e-14},
      // Zero coupon: the duration is the time to maturity.
      {"DURATION", {D(2024, 5, 15), D(2026, 5, 15), 0, 0.05, 2, 0}, 2, 1e-14},
  });
  // One coupon left: the simple-interest formula, which YIELD inverts exactly.
  const double one_left = call("PRICE", {D(2024, 1, 10), D(2024, 5, 15), 0.06, 0.05, 100, 2, 0})
                              .as_number();
  expect_same(call("YIELD", {D(2024, 1, 10), D(2024, 5, 15), 0.06, one_left, 100, 2, 0}),
              Value::number(0.05), 1e-12);
  // 15 Nov 2023 .. 15 May 2024 under 30/360: A = 55, E = 180, DSC = 125.
  expect_same(Value::number(one_left),
              Value::number(103 / (1 + 0.05 * (125.0 / 180) / 2) - 3 * 55.0 / 180), 1e-15);
  // YIELD inverts PRICE to bisection precision on every basis and frequency.
  for (int basis = 0; basis <= 4; ++basis) {
    for (int freq : {1, 2, 4}) {
      SCOPED_TRACE("basis " + std::to_string(basis) + " freq " + std::to_string(freq));
      const Value p = call("PRICE", {D(2024, 3, 31), D(2041, 8, 31), 0.045, 0.0637, 105, freq, basis});
      ASSERT_TRUE(p.is_number());
      expect_same(call("YIELD", {D(2024, 3, 31), D(2041, 8, 31), 0.045, p, 105, freq, basis}),
                  Value::number(0.0637), 1e-10);
    }
  }
}

TEST(FinSecurities, OddPeriods) {
  run_cases({
      {"ODDFPRICE",
       {D(2008, 11, 11), D(2021, 3, 1), D(2008, 10, 15), D(2009, 3, 1), 0.0785, 0.0625, 100, 2, 1},
       113.59771747, kQuoted},
      {"ODDFYIELD",
       {D(2008, 11, 11), D(2021, 3, 1), D(2008, 10, 15), D(2009, 3, 1), 0.0575, 84.5, 100, 2, 0},
       0.0772, 1e-3},  // quoted as 7.72%
      {"ODDLPRICE",
       {D(2008, 2, 7), D(2008, 6, 15), D(2007, 10, 15), 0.0375, 0.0405, 100, 2, 0}, 99.878286,
       kQuoted},
      {"ODDLYIELD",
       {D(2008, 4, 20), D(2008, 6, 15), D(2007, 12, 24), 0.0375, 99.875, 100, 2, 0}, 0.045192,
       1e-5},
      // Order of the dates.
      {"ODDFPRICE", {D(2009, 3, 1), D(2021, 3, 1), D(2008, 10, 15), D(2009, 3, 1), 0.07, 0.06, 100, 2}, NUM},
      {"ODDFPRICE", {D(2008, 10, 15), D(2021, 3, 1), D(2008, 10, 15), D(2009, 3, 1), 0.07, 0.06, 100, 2}, NUM},
      {"ODDFPRICE", {D(2008, 11, 11), D(2009, 3, 1), D(2008, 10, 15), D(2009, 3, 1), 0.07, 0.06, 100, 2}, NUM},
      {"ODDLPRICE", {D(2007, 10, 15), D(2008, 6, 15), D(2007, 10, 15), 0.0375, 0.04, 100, 2}, NUM},
      {"ODDLPRICE", {D(2008, 6, 15), D(2008, 6, 15), D(2007, 10, 15), 0.0375, 0.04, 100, 2}, NUM},
      {"ODDLPRICE", {D(2008, 2, 7), D(2008, 6, 15), D(2007, 10, 15), 0.0375, -0.04, 100, 2}, NUM},
      {"ODDFYIELD", {D(2008, 11, 11), D(2021, 3, 1), D(2008, 10, 15), D(2009, 3, 1), 0.07, 0, 100, 2}, NUM},
      {"ODDLYIELD", {D(2008, 4, 20), D(2008, 6, 15), D(2007, 12, 24), 0.0375, 0, 100, 2}, NUM},
      // A negative coupon rate or a redemption that is not positive, first
      // and last odd periods alike.
      {"ODDFPRICE", {D(2008, 11, 11), D(2021, 3, 1), D(2008, 10, 15), D(2009, 3, 1), -0.07, 0.06, 100, 2}, NUM},
      {"ODDFYIELD", {D(2008, 11, 11), D(2021, 3, 1), D(2008, 10, 15), D(2009, 3, 1), 0.0575, 84.5, 0, 2}, NUM},
      {"ODDLPRICE", {D(2008, 2, 7), D(2008, 6, 15), D(2007, 10, 15), -0.0375, 0.0405, 100, 2}, NUM},
      {"ODDLYIELD", {D(2008, 4, 20), D(2008, 6, 15), D(2007, 12, 24), 0.0375, 99.875, -100, 2}, NUM},
  });
  // A short odd first period: one quasi-period, so the price discounts the
  // first coupon's share and deducts the interest accrued since issue.
  const double s = D(2024, 2, 1), m = D(2026, 6, 30), issue = D(2024, 1, 15), fc = D(2024, 6, 30);
  const double dc = (fc - issue) / 182.0, a = (s - issue) / 182.0, dscn = (fc - s) / 182.0;
  const double v = 1.025;
  double want = 100 / std::pow(v, 4 + dscn) + 2.5 * dc / std::pow(v, dscn) - 2.5 * a;
  for (int j = 1; j <= 4; ++j) want += 2.5 / std::pow(v, dscn + j);
  expect_same(call("ODDFPRICE", {s, m, issue, fc, 0.05, 0.05, 100, 2, 1}), Value::number(want),
              1e-13);
  // The yields invert the prices.
  const double oddf = call("ODDFPRICE", {s, m, D(2023, 3, 1), fc, 0.05, 0.071, 100, 2, 0}).as_number();
  expect_same(call("ODDFYIELD", {s, m, D(2023, 3, 1), fc, 0.05, oddf, 100, 2, 0}),
              Value::number(0.071), 1e-10);
  // Settlement two quasi-periods before the first coupon (k = 2).
  const double early = call("ODDFPRICE", {D(2023, 6, 1), m, D(2023, 3, 1), fc, 0.05, 0.043, 100, 2, 1})
                           .as_number();
  expect_same(call("ODDFYIELD", {D(2023, 6, 1), m, D(2023, 3, 1), fc, 0.05, early, 100, 2, 1}),
              Value::number(0.043), 1e-10);
  const double oddl = call("ODDLPRICE", {D(2024, 2, 1), D(2024, 9, 30), D(2023, 12, 31), 0.05,
                                         0.066, 100, 4, 1})
                          .as_number();
  expect_same(call("ODDLYIELD", {D(2024, 2, 1), D(2024, 9, 30), D(2023, 12, 31), 0.05, oddl, 100,
                                 4, 1}),
              Value::number(0.066), 1e-13);
}

}  // namespace
}  // namespace tavix
