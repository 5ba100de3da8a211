// Depreciation: worked schedules, the partial first and last years of DB,
// the switch to straight line of VDB, and the French prorated first period.
#include <gtest/gtest.h>

#include "sheet/functions/tests/date_test_support.h"

namespace tavix {
namespace {

using namespace datetest;

// SLN divides 22500 by the life as given, so a negative life yields a negative amount and only a
// life of 0 divides by zero. SYD weighs each period by the years left over the sum of digits:
// 22500 * 10 / 55 in period 1, 22500 * 1 / 55 in period 10. Its period must lie above 0 and not
// past the life, so 5.5 of 5 fails.
TEST(FinDepreciation, StraightLineAndSumOfDigits) {
  run_cases({
      {"SLN", {30000, 7500, 10}, 2250},
      {"SLN", {30000, 7500, 0}, DIV0},
      {"SLN", {30000, 7500, -10}, -2250},
      {"SYD", {30000, 7500, 10, 1}, 4090.9090909091, 1e-12},
      {"SYD", {30000, 7500, 10, 10}, 409.09090909091, 1e-12},
      {"SYD", {30000, -1, 10, 1}, NUM},
      {"SYD", {1000, 100, 5, 5.5}, NUM},
      {"SYD", {1000, 100, 5, 0}, NUM},
  });
}

// A first year of 7 months takes 1000000 * 0.319 * 7 / 12 = 186083.33, and the second takes the
// full rate on the 813916.67 left. The missing 5 months fall into an extra period after the life,
// so period 7 of a 6-year life exists here, while period 6 of 5 fails with the default month.
// Period 10000001 fails even though a life of 2e7 would contain it.
TEST(FinDepreciation, FixedDecliningBalance) {
  run_cases({
      {"DB", {10000, 1000, 5, 1}, 3690},  // rate 0.369043 rounded to 0.369
      {"DB", {1000000, 100000, 6, 1, 7}, 186083.33333333, 1e-12},
      {"DB", {1000000, 100000, 6, 2, 7}, 259639.41666667, 1e-12},
      {"DB", {1000000, 100000, 6, 7, 7}, 15845.098473848, 1e-10},
      {"DB", {1000, 100, 5, 6, 7}, 19.127749950985, 1e-11},  // the partial last year
      {"DB", {1000, 100, 5, 7, 7}, NUM},
      {"DB", {1000, 100, 5, 6}, NUM},
      {"DB", {0, 0, 5, 1}, 0},
      {"DB", {-1, 0, 5, 1}, NUM},
      {"DB", {1000, 100, 5, 1, 13}, NUM},
      {"DB", {1000, 100, 5, 1, 0}, NUM},
      {"DB", {1000, 100, 2e7, 10000001}, NUM},
  });
}

// Depreciation stops at salvage: the book before period 10 is 2400 * 0.8^9 = 322.12, so DDB gives
// only 22.12. VDB takes fractions of a period in proportion, so 0.5 to 1.5 is half of 480 plus
// half of 384. From 6 to 10 it must give whatever the first six periods left above salvage.
TEST(FinDepreciation, DoubleAndVariableDecliningBalance) {
  run_cases({
      {"DDB", {2400, 300, 3650, 1}, 1.3150684931507, 1e-12},
      {"DDB", {2400, 300, 10, 1}, 480},
      {"DDB", {2400, 300, 10, 2}, 384, 1e-14},
      {"DDB", {2400, 300, 10, 10}, 22.122547200000, 1e-10},
      {"DDB", {2400, 300, 10, 1, 10}, 2100},  // factor/life >= 1: all in period 1
      {"DDB", {2400, 300, 10, 2, 10}, 0},
      {"DDB", {2400, 300, 10, 11}, NUM},
      {"DDB", {2400, 300, 10, 1, 0}, NUM},
      {"VDB", {2400, 300, 3650, 0, 1}, 1.3150684931507, 1e-12},
      {"VDB", {2400, 300, 120, 0, 1}, 40},
      {"VDB", {2400, 300, 10, 0, 1}, 480},
      {"VDB", {2400, 300, 10, 6, 10}, 2400 - 300 - (480 + 384 + 307.2 + 245.76 + 196.608 + 157.2864), 1e-12},
      {"VDB", {2400, 300, 10, 0, 0.875, 1.5}, 315},
      {"VDB", {2400, 300, 10, 0.5, 1.5}, 240 + 192},
      {"VDB", {2400, 300, 10, 3, 3}, 0},
      {"VDB", {2400, 300, 10, 3, 2}, NUM},
      {"VDB", {2400, 300, 10, 0, 11}, NUM},
      {"VDB", {2400, 300, 2e7, 0, 10000001}, NUM},
  });
  // Without the switch the last periods stay on the declining balance.
  // With the switch, straight line takes over from period 7 on (book/4).
  const double switched = call("VDB", {2400, 0, 10, 9, 10}).as_number();
  // The seventh argument, TRUE, turns the switch off.
  const double declining = call("VDB", {2400, 0, 10, 9, 10, 2, B(true)}).as_number();
  EXPECT_NEAR(declining, 2400 * std::pow(0.8, 9) * 0.2, 1e-9);
  // Both methods give 157.2864 in period 6 (786.432 * 0.2 and 786.432 / 5), so the amount is the
  // same whether the line starts there or one period later.
  EXPECT_NEAR(switched, 2400 * std::pow(0.8, 6) / 4, 1e-9);
}

// Period 0 is the prorated one: 134 days of 366 on a yearly 360 for AMORLINC. Five full periods
// follow, period 6 takes the rest down to salvage, and later periods give 0. AMORDEGRC rounds each
// amount to a whole number and works on the reduced book: 2400 * 0.375 * 134 / 366 gives 330, then
// 2070 * 0.375 gives 776.
TEST(FinDepreciation, FrenchMethods) {
  const double bought = D(2008, 8, 19), first_end = D(2008, 12, 31);
  run_cases({
      {"AMORLINC", {2400, bought, first_end, 300, 1, 0.15, 1}, 360},
      {"AMORLINC", {2400, bought, first_end, 300, 0, 0.15, 1},
       0.15 * 2400 * (first_end - bought) / 366, 1e-12},
      {"AMORLINC", {2400, bought, first_end, 300, 6, 0.15, 1},
       2400 - 300 - 0.15 * 2400 * (first_end - bought) / 366 - 5 * 360, 1e-9},
      {"AMORLINC", {2400, bought, first_end, 300, 7, 0.15, 1}, 0},
      {"AMORLINC", {2400, first_end, bought, 300, 1, 0.15, 1}, NUM},
      {"AMORLINC", {2400, bought, first_end, 3000, 1, 0.15, 1}, NUM},
      {"AMORLINC", {2400, bought, first_end, 300, 1, 0, 1}, NUM},
      {"AMORLINC", {2400, bought, first_end, 300, 1, 0.15, 5}, NUM},
      {"AMORDEGRC", {2400, bought, first_end, 300, 1, 0.15, 1}, 776},
      {"AMORDEGRC", {2400, bought, first_end, 300, 0, 0.15, 1}, 330},
      {"AMORDEGRC", {2400, bought, first_end, 300, 1000001, 0.15, 1}, NUM},
      {"AMORDEGRC", {2400, bought, first_end, 300, 1, -0.15, 1}, NUM},
  });
  // Coefficients by life: 1/rate of 2.5 → 1, 4 → 1.5, 5 → 2, 6.67 → 2.5.
  struct Coef { double rate, coefficient; };
  // Basis 3 counts 366 days over 365, so period 0 slightly exceeds a full year: a rate of 0.15
  // gives 37602.74, rounded to 37603. Salvage 0 keeps the end-of-life rule out of the comparison.
  for (Coef c : {Coef{0.4, 1}, Coef{0.25, 1.5}, Coef{0.2, 2}, Coef{0.15, 2.5}}) {
    SCOPED_TRACE(c.rate);
    expect_same(call("AMORDEGRC", {100000, D(2024, 1, 1), D(2025, 1, 1), 0, 0, c.rate, 3}),
                Value::number(std::round(366.0 / 365 * c.rate * c.coefficient * 100000)));
  }
  // The remaining value falls below salvage: half the book in the last two
  // periods asked for, 0 before.
  std::vector<double> amounts;
  // After period 4 the book is 316. Another 0.375 of it would leave less than the salvage of 300,
  // so periods 5 and 6 each get 158.
  for (int p = 1; p <= 8; ++p) {
    amounts.push_back(call("AMORDEGRC", {2400, bought, first_end, 300, p, 0.15, 1}).as_number());
  }
  const std::vector<double> want = {776, 485, 303, 190, 158, 158, 0, 0};
  EXPECT_EQ(amounts, want);
}

}  // namespace
}  // namespace tavix
