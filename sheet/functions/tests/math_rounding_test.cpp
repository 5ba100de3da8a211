// Rounding and integer functions: halves, directions, the 15-digit clean-up
// before ceilings and floors, digit-count limits, sign rules and errors.
#include <gtest/gtest.h>

#include "sheet/functions/tests/math_test_support.h"

namespace tavix {
namespace {

using namespace mathtest;

TEST(MathRounding, RoundAndDirectedRounding) {
  run_cases({
      {"ROUND", {2.675, 2}, 2.68},
      {"ROUND", {2.5, 0}, 3},
      {"ROUND", {-2.5, 0}, -3},
      {"ROUND", {1.005, 2}, 1.01},
      {"ROUND", {1234.5678, -2}, 1200},
      {"ROUND", {5, 1000}, 5},
      {"ROUND", {1e300, -500}, 0},
      {"ROUND", {-0.4, 0}, 0},           // -0 shows as 0
      {"ROUND", {2.6, 1.9}, 2.6},        // the digit count is truncated
      {"ROUND", {"2.675", "2"}, 2.68},
      {"ROUND", {"x", 2}, VAL},
      {"ROUND", {NA, "x"}, NA},          // the first argument's error comes first
      {"ROUNDUP", {3.2, 0}, 4},
      {"ROUNDUP", {-3.2, 0}, -4},
      {"ROUNDUP", {0.1 * 3, 1}, 0.3},    // the clean-up removes 0.30000000000000004
      {"ROUNDUP", {1234, -2}, 1300},
      {"ROUNDUP", {1e20, 2}, 1e20},      // scaled beyond 1E17: unchanged
      {"ROUNDUP", {3.14159, 3}, 3.142},
      {"ROUNDDOWN", {-3.7, 0}, -3},
      {"ROUNDDOWN", {3.14159, 3}, 3.141},
      {"ROUNDDOWN", {5, -400}, 0},       // a scale beyond 1E308 still rounds to 0
      {"ROUNDDOWN", {-5, -309}, 0},
      {"ROUNDUP", {5, -400}, NUM},       // ... but rounding up to it overflows
      {"ROUNDUP", {0, -400}, 0},
      {"ROUNDDOWN", {1234, -2}, 1200},
      {"TRUNC", {8.9}, 8},
      {"TRUNC", {-8.9}, -8},
      {"TRUNC", {3.14159, 2}, 3.14},
      {"TRUNC", {2.3 / 0.1}, 23},        // 22.999999999999996 counts as 23
  });
}

TEST(MathRounding, MultiplesCeilingsAndFloors) {
  run_cases({
      {"MROUND", {10, 3}, 9},
      {"MROUND", {-10, -3}, -9},
      {"MROUND", {5, -2}, NUM},
      {"MROUND", {0, -2}, 0},
      {"MROUND", {7.5, 3}, 9},
      {"MROUND", {1.3, 0.2}, 1.4},
      {"CEILING", {2.5, 1}, 3},
      {"CEILING", {-2.5, 2}, -2},
      {"CEILING", {-2.5, -2}, -4},
      {"CEILING", {2.5, -2}, NUM},
      {"CEILING", {0.3, 0.1}, 0.3},
      {"CEILING", {5, 0}, 0},
      {"FLOOR", {2.5, 0}, DIV0},
      {"FLOOR", {0, 0}, 0},
      {"FLOOR", {-2.5, 2}, -4},
      {"FLOOR", {-2.5, -2}, -2},
      {"FLOOR", {2.5, -2}, NUM},
      {"FLOOR", {2.3, 0.1}, 2.3},
      {"CEILING.MATH", {-5.5}, -5},
      {"CEILING.MATH", {-5.5, 2, 1}, -6},
      {"CEILING.MATH", {4.3}, 5},
      {"CEILING.MATH", {4.3, cell(blank())}, 0},  // a referenced blank is 0
      {"CEILING.MATH", {4.3, blank()}, 5},        // an omitted one keeps 1
      {"CEILING.MATH", {4.3, -2}, 6},
      {"FLOOR.MATH", {-5.5}, -6},
      {"FLOOR.MATH", {-5.5, 2, 1}, -4},
      {"FLOOR.MATH", {5.5, 2, 1}, 4},
      {"CEILING.PRECISE", {-4.3, -2}, -4},
      {"CEILING.PRECISE", {4.3}, 5},
      {"CEILING.PRECISE", {4.3, cell(blank())}, 0},
      {"ISO.CEILING", {-4.3, -2}, -4},
      {"FLOOR.PRECISE", {4.3, -2}, 4},
      {"FLOOR.PRECISE", {-4.3}, -5},
  });
}

TEST(MathRounding, IntegerPartsRemaindersAndSigns) {
  run_cases({
      {"INT", {-0.5}, -1},
      {"INT", {8.9}, 8},
      {"MOD", {3, -2}, -1},
      {"MOD", {-3, 2}, 1},
      {"MOD", {5.5, 1}, 0.5},
      {"MOD", {3, 0}, DIV0},
      {"MOD", {-4, 2}, 0},
      // The quotient of a number beyond 2^53 loses digits; the remainder
      // still stays inside the divisor's range.
      {"MOD", {123456789012345678.0, -3}, 0},
      {"MOD", {7e15 + 1, -3}, -1},
      // Only the remainder is cleaned, not the quotient 2.9999999999999996.
      {"MOD", {0.3, 0.1}, 0.1},
      {"QUOTIENT", {-10, 3}, -3},
      {"QUOTIENT", {10, 0}, DIV0},
      {"QUOTIENT", {0.3, 0.1}, 3},
      {"ABS", {-2.5}, 2.5},
      {"SIGN", {-0.1}, -1},
      {"SIGN", {0}, 0},
      {"SIGN", {7}, 1},
      {"EVEN", {1.5}, 2},
      {"EVEN", {-1}, -2},
      {"EVEN", {0}, 0},
      {"EVEN", {2}, 2},
      {"ODD", {0}, 1},
      {"ODD", {2}, 3},
      {"ODD", {-1.5}, -3},
      {"ODD", {3}, 3},
  });
}

TEST(MathRounding, LiftsOverArrays) {
  // Three referenced cells give three results, each as for one value.
  expect_same(call("ROUND", {range({{1.25}, {2.5}, {-0.5}}), 0}), arr({{1}, {3}, {-1}}));
  expect_same(call("MOD", {arr({{5, 6, 7}}), arr({{3}, {4}})}), arr({{2, 0, 1}, {1, 2, 3}}));
}

}  // namespace
}  // namespace tavix
