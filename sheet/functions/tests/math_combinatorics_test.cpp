// Combinatorics, number theory and random numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "sheet/functions/tests/math_test_support.h"

namespace tavix {
namespace {

using namespace mathtest;

// Each row is a function, its arguments, the expected result and, where rounding is tolerated, a
// tolerance. Fractions are cut off first: COMBIN of 10.9 and 2.9 is 10 over 2, or 45. COMBINA of 4
// and 3 equals 6 over 3, or 20, and MULTINOMIAL of 2, 3, 4 is 9! / (2! 3! 4!) = 362880 / 288 =
// 1260.
TEST(MathCombinatorics, FactorialsAndCounts) {
  run_cases({
      {"FACT", {5}, 120},
      {"FACT", {5.9}, 120},
      {"FACT", {0}, 1},
      {"FACT", {170}, 7.257415615307994e306, 1e-15},
      {"FACT", {171}, NUM},
      {"FACT", {-1}, NUM},
      {"FACTDOUBLE", {6}, 48},
      {"FACTDOUBLE", {7}, 105},
      {"FACTDOUBLE", {-1}, 1},
      {"FACTDOUBLE", {0}, 1},
      {"FACTDOUBLE", {-2}, NUM},
      {"FACTDOUBLE", {301}, NUM},
      {"COMBIN", {8, 2}, 28},
      {"COMBIN", {10.9, 2.9}, 45},
      {"COMBIN", {4, 5}, NUM},
      {"COMBIN", {-1, 0}, NUM},
      {"COMBIN", {60, 30}, 1.1826458156486e17, 1e-13},
      {"COMBIN", {1030, 515}, NUM},  // overflows in the product loop
      // Beyond ten million factors the log-gamma form takes over.
      {"COMBIN", {4e7, 2e7}, NUM},
      {"COMBIN", {1e300, 1}, 1e300},
      {"COMBINA", {4, 3}, 20},
      {"COMBINA", {0, 0}, 1},
      {"COMBINA", {0, 1}, NUM},
      {"COMBINA", {5, 0}, 1},
      {"PERMUT", {5, 2}, 20},
      {"PERMUT", {5, 6}, NUM},
      {"PERMUT", {3, 0}, 1},
      {"PERMUT", {1e300, 3}, NUM},
      {"PERMUTATIONA", {3, 2}, 9},
      {"PERMUTATIONA", {0, 0}, 1},
      {"PERMUTATIONA", {10, 400}, NUM},
      {"PERMUTATIONA", {-1, 2}, NUM},
      {"MULTINOMIAL", {2, 3, 4}, 1260},
      {"MULTINOMIAL", {-1}, NUM},
      {"MULTINOMIAL", {range({{"a", B(true)}})}, 1},
      {"MULTINOMIAL", {range({{2, NA}}), -1}, NA},  // the error before any number is tested
      {"MULTINOMIAL", {1000, 1000}, NUM},
  });
}

// Arguments must stay below 2^53: 9007199254740991 is accepted and the next whole number refused.
// Texts in a range are skipped, so 12, 18 and 30 give 6, and a range with no numbers leaves LCM at
// 1.
TEST(MathCombinatorics, GreatestCommonDivisorAndLeastCommonMultiple) {
  run_cases({
      {"GCD", {24, 36}, 12},
      {"GCD", {0, 5}, 5},
      {"GCD", {5.9, 10}, 5},
      {"GCD", {-1}, NUM},
      {"GCD", {range({{12, "x"}, {18, 30}})}, 6},
      {"GCD", {9007199254740992.0}, NUM},
      {"GCD", {9007199254740991.0, 1}, 1},
      {"LCM", {4, 6}, 12},
      {"LCM", {0, 5}, 0},
      {"LCM", {3, -1}, NUM},
      {"LCM", {range({{"x"}})}, 1},
      {"LCM", {4294967296.0, 4294967295.0}, NUM},  // beyond 2^53
      {"LCM", {NA, -1}, NA},
  });
}

TEST(MathRandom, DrawsFromTheContextOnly) {
  FakeContext ctx;
  // One value for each of the four calls below. Spread over the six results of 1 to 6, 0.0 falls
  // on the first, and 0.999999 * 6 = 5.999994 still falls on the last.
  ctx.randoms = {0.25, 0.0, 0.999999, 1.0};
  expect_same(call_in(ctx, "RAND", {}), Value::number(0.25));
  expect_same(call_in(ctx, "RANDBETWEEN", {1, 6}), Value::number(1));
  expect_same(call_in(ctx, "RANDBETWEEN", {1, 6}), Value::number(6));
  // A context that returns exactly 1 still gives top, never top + 1.
  expect_same(call_in(ctx, "RANDBETWEEN", {1, 6}), Value::number(6));
  EXPECT_EQ(ctx.draws, 4);

  // Refused bounds draw nothing.
  expect_same(call_in(ctx, "RANDBETWEEN", {1.2, 1.8}), E(CellError::Num));
  expect_same(call_in(ctx, "RANDBETWEEN", {NA, "x"}), NA);
  // The count is unchanged, so bounds are checked before a number is drawn.
  EXPECT_EQ(ctx.draws, 4);

  // The bounds become ceil(bottom) and floor(top).
  for (double r : {0.0, 0.5, 0.99}) {
    ctx.randoms = {r};
    expect_same(call_in(ctx, "RANDBETWEEN", {0.5, 1.5}), Value::number(1));
  }
  // Thirty evenly spaced draws over three possible results reach each of them, both ends included,
  // and nothing outside.
  std::set<double> seen;
  for (int i = 0; i < 30; ++i) {
    ctx.randoms = {i / 30.0};
    Value v = call_in(ctx, "RANDBETWEEN", {-3, -1});
    ASSERT_TRUE(v.is_number());
    seen.insert(v.as_number());
  }
  EXPECT_EQ(seen, (std::set<double>{-3, -2, -1}));
  // RAND takes no arguments: the dispatcher refuses one.
  expect_same(call_in(ctx, "RAND", {1}), VAL);
}

TEST(MathRandom, NullContextGivesTheMiddle) {
  NullEvalContext null_ctx;
  const FunctionSpec* rand = lookup_function("RAND");
  // Asserted because the pointer is dereferenced in the call below.
  ASSERT_NE(rand, nullptr);
  expect_same(dispatch_function_call(*rand, {}, null_ctx), Value::number(0.5));
}

}  // namespace
}  // namespace tavix
