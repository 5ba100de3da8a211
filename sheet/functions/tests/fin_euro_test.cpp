// Euro conversion and fractional price notation.
#include <gtest/gtest.h>

#include "sheet/functions/tests/date_test_support.h"

namespace tavix {
namespace {

using namespace datetest;

// Currency codes match without regard to case or outer spaces. By default the result is rounded to
// the target's own decimals, so 0.298 marks become 0.30; TRUE keeps full precision. The fifth
// argument rounds the intermediate euro amount to significant digits and must be at least 3.
TEST(FinEuro, ConvertsThroughTheEuro) {
  run_cases({
      {"EUROCONVERT", {1, "FRF", "DEM"}, 0.30},
      {"EUROCONVERT", {1, "FRF", "DEM", B(true)}, 1 / 6.55957 * 1.95583, 1e-15},
      {"EUROCONVERT", {100, " dem ", "eur"}, 51.13},
      {"EUROCONVERT", {1, "USD", "EUR"}, VAL},
      {"EUROCONVERT", {1, "EUR", NA}, NA},
      {"EUROCONVERT", {1, "ITL", "ITL", B(true), 3}, 1},
      {"EUROCONVERT", {1.234, "ITL", "ITL"}, 1.234},  // the same currency: no rounding
      {"EUROCONVERT", {1, "EUR", "ITL"}, 1936},        // whole lire
      {"EUROCONVERT", {1, "EUR", "BEF"}, 40},
      {"EUROCONVERT", {1000, "DEM", "FRF", B(false), 3}, 3351.94},  // 511 euros
      {"EUROCONVERT", {1000, "DEM", "FRF", B(false), 2}, VAL},
      {"EUROCONVERT", {1000, "DEM", "FRF", B(false), 20}, 3353.85},  // 17 digits
      {"EUROCONVERT", {1000, "DEM", "FRF", B(false), blank()}, 3353.85},
      {"EUROCONVERT", {1000, "EUR", "FRF", B(false), 3}, 6559.57},  // no rounding from euros
  });
}

// The digits after the point are a numerator, read with as many places as the denominator needs:
// 1.02 in sixteenths is 1 + 2/16, and 1.1 in thirty-seconds is 1 + 10/32. A denominator of 100
// takes two places, not three, so 1.02 stays 1.02. 0.5 truncates to 0 and divides by zero.
TEST(FinEuro, FractionalPrices) {
  run_cases({
      {"DOLLARDE", {1.02, 16}, 1.125, 1e-15},
      {"DOLLARFR", {1.125, 16}, 1.02, 1e-15},
      {"DOLLARDE", {1.5, 10}, 1.5},
      {"DOLLARDE", {-1.02, 16}, -1.125, 1e-15},
      {"DOLLARDE", {1.1, 32}, 1.3125, 1e-15},
      {"DOLLARFR", {1.3125, 32}, 1.1, 1e-15},
      {"DOLLARDE", {1.02, 0.5}, DIV0},
      {"DOLLARDE", {1.02, -1}, NUM},
      {"DOLLARDE", {1.02, 100}, 1.02, 1e-15},
      {"DOLLARFR", {NA, 16}, NA},
  });
}

}  // namespace
}  // namespace tavix
