// Powers, logarithms and trigonometry: domain checks in their order, poles,
// the range limit of the circular functions, exact logarithms, overflow.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "sheet/functions/tests/math_test_support.h"

namespace tavix {
namespace {

using namespace mathtest;

// Relative tolerance: expect_same multiplies it by the magnitude of the expected value. Rows that
// leave it out demand exact equality and also reject a negative zero.
constexpr double kTol = 1e-14;

// Neighbouring rows separate errors that are easily merged: POWER(0, 0) is #NUM! but POWER(0, -1)
// is #DIV/0!. SQRT(-0.0) must come back as plain 0, although the IEEE square root keeps the sign.
// EXP(710) exceeds the largest double, whose logarithm is about 709.78, and must give #NUM!
// instead of infinity.
TEST(MathPowers, RootsPowersExponentialsLogarithms) {
  run_cases({
      {"SQRT", {-1}, NUM},
      {"SQRT", {-0.0}, 0},
      {"SQRT", {16}, 4},
      {"SQRTPI", {1}, std::sqrt(std::numbers::pi)},
      {"SQRTPI", {-1}, NUM},
      {"POWER", {0, 0}, NUM},
      {"POWER", {0, -1}, DIV0},
      {"POWER", {0, 3}, 0},
      {"POWER", {-8, 1.0 / 3}, NUM},
      {"POWER", {-2, 3}, -8},
      {"POWER", {10, 400}, NUM},
      {"POWER", {2, -1}, 0.5},
      {"POWER", {NA, 0}, NA},
      {"EXP", {1}, std::exp(1.0)},
      {"EXP", {710}, NUM},
      {"LN", {0}, NUM},
      {"LN", {std::exp(2.0)}, 2},
      {"LOG", {8, 2}, 3},  // exactly, through log2
      {"LOG", {100}, 2},
      {"LOG", {1024, 2}, 10},
      {"LOG", {10, 1}, DIV0},
      {"LOG", {-1, 10}, NUM},
      {"LOG", {0, 1}, NUM},  // the number is tested before the base
      {"LOG", {8, -2}, NUM},
      {"LOG", {81, 3}, std::log(81.0) / std::log(3.0)},
      {"LOG10", {1000}, 3},
      {"LOG10", {-5}, NUM},
      {"PI", {}, std::numbers::pi},
  });
}

// The limit 134217728 is 2^27 and is itself refused, while 134217727 still computes. ACOT takes
// its result from 0 to pi, so ACOT(-1) is 3 pi / 4 and not -pi / 4. ACOTH(2) shares its expected
// value with ATANH(0.5), because acoth(x) equals atanh(1 / x).
TEST(MathPowers, CircularAndHyperbolic) {
  run_cases({
      {"SIN", {134217728}, NUM},
      {"SIN", {-134217728}, NUM},
      {"SIN", {134217727}, std::sin(134217727.0)},
      {"COS", {0}, 1},
      {"TAN", {std::numbers::pi / 4}, std::tan(std::numbers::pi / 4)},
      {"ASIN", {1}, std::numbers::pi / 2},
      {"ACOS", {1.0000001}, NUM},
      {"ACOS", {-1}, std::numbers::pi},
      {"ATAN", {1}, std::numbers::pi / 4},
      {"ATAN2", {0, 0}, DIV0},
      {"ATAN2", {1, 1}, std::numbers::pi / 4},
      {"ATAN2", {-1, 0}, std::numbers::pi},
      {"ATAN2", {0, 1}, std::numbers::pi / 2},  // x first, then y
      {"SINH", {800}, NUM},
      {"COSH", {800}, NUM},
      {"COSH", {0}, 1},
      {"TANH", {1000}, 1},
      {"ASINH", {1}, std::asinh(1.0)},
      {"ACOSH", {0.5}, NUM},
      {"ACOSH", {1}, 0},
      {"ATANH", {1}, NUM},
      {"ATANH", {-1}, NUM},
      {"ATANH", {0.5}, 0.5493061443340548, kTol},
      {"COT", {0}, DIV0},
      {"COT", {1}, 1 / std::tan(1.0)},
      {"COTH", {200000000}, NUM},
      {"COTH", {0}, DIV0},
      {"COTH", {1}, 1 / std::tanh(1.0)},
      {"CSC", {0}, DIV0},
      {"CSC", {134217728}, NUM},  // the range limit comes before the pole
      {"CSCH", {0}, DIV0},
      {"CSCH", {1}, 1 / std::sinh(1.0)},
      {"SEC", {0}, 1},
      {"SECH", {0}, 1},
      {"SECH", {134217728}, NUM},
      {"ACOT", {0}, std::numbers::pi / 2},
      {"ACOT", {-1}, 3 * std::numbers::pi / 4, kTol},
      {"ACOTH", {1}, NUM},
      {"ACOTH", {-0.5}, NUM},
      {"ACOTH", {2}, 0.5493061443340548, kTol},
      {"DEGREES", {std::numbers::pi}, 180},
      {"RADIANS", {180}, std::numbers::pi},
      {"DEGREES", {"x"}, VAL},
  });
}

TEST(MathPowers, LiftsOverArrays) {
  expect_same(call("SQRT", {arr({{1, 4, 9}})}), arr({{1, 2, 3}}));
  // A 2 x 1 column against a 1 x 2 row expands to 2 x 2: bases 2 and 3 run down, exponents 2 and 3
  // run across.
  expect_same(call("POWER", {arr({{2}, {3}}), arr({{2, 3}})}), arr({{4, 8}, {9, 27}}));
  // A failing element puts its error in its own place and leaves its neighbours computed.
  expect_same(call("SQRT", {arr({{4, -1, "x"}})}), arr({{2, NUM, VAL}}));
  // A 1 x 1 array gives a plain value.
  expect_same(call("SQRT", {arr({{9}})}), Value::number(3));
}

}  // namespace
}  // namespace tavix
