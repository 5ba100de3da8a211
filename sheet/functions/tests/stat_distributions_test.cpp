// The distribution functions and the statistical tests through the
// registry: the edge cases of their parameter checks and reading order, and
// a committed fixture of reference values over parameter grids (tails and
// large parameters included; data/make_stat_fixture.py).
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "sheet/functions/tests/math_test_support.h"

namespace tavix {
namespace {

using namespace tavix::mathtest;

// Exercises the distribution functions and statistical tests by name in three layers. Tables of
// hand-picked calls pin down domain limits, truncation of fractional arguments and which error
// wins when several apply. A loop over fixture rows then compares results with reference values
// under a relative tolerance. Last, pseudo-random argument lists go to every entry of the
// statistical catalogue, where the check is not for a right answer but for the absence of NaN and
// infinity. The tests keep their data local, so their order doesn't matter.
TEST(StatSpecialFunctions, GammaWorksheetFunctions) {
  double factorial = 1;
  // GAMMA(171) is 170!, about 7.3e306, which still fits a double. GAMMA(172) would be 171!, about
  // 1.2e309, which doesn't, hence its #NUM!.
  for (int i = 2; i <= 170; ++i) factorial *= i;
  run_cases({
      {"GAMMA", {0}, NUM},
      {"GAMMA", {-1}, NUM},
      {"GAMMA", {-2}, NUM},
      {"GAMMA", {-0.5}, -2 * std::sqrt(std::numbers::pi), 1e-14},
      {"GAMMA", {0.5}, std::sqrt(std::numbers::pi), 1e-15},
      {"GAMMA", {171}, factorial},
      {"GAMMA", {171.8}, NUM},
      {"GAMMA", {172}, NUM},
      {"GAMMA", {5}, 24},
      {"GAMMA", {"x"}, VAL},
      {"GAMMALN", {1}, 0},
      {"GAMMALN", {2}, 0},
      {"GAMMALN", {0}, NUM},
      {"GAMMALN", {-0.5}, NUM},
      {"GAMMALN.PRECISE", {-3}, NUM},
      {"GAMMALN.PRECISE", {14}, std::log(6227020800.0)},
  });
  // The result, about 9.5e307, is close to the largest double, so this guards against an
  // intermediate overflow turning it into an error. The value itself isn't compared here.
  EXPECT_TRUE(call("GAMMA", {171.5}).is_number());
}

// CONFIDENCE drops the fraction of the sample size: 1.9 counts as 1 and gives 1.96 * 1 / sqrt(1),
// while 0.5 becomes 0 and is refused. The Weibull density at 0 depends on the shape: unbounded
// below 1 (#NUM!), 1/scale at exactly 1, and 0 above it.
TEST(StatNormal, ChecksAndEdges) {
  run_cases({
      {"NORM.DIST", {1, 0, 0, B(true)}, NUM},
      {"NORM.DIST", {1, 0, -1, B(true)}, NUM},
      {"NORM.DIST", {0, 0, 1, B(true)}, 0.5},
      {"NORM.DIST", {1, 0, 0, "x"}, VAL},  // the flag is read before sd is checked
      {"NORMSDIST", {1.5}, 0.93319279873114191, 1e-14},
      {"NORM.S.DIST", {0, B(false)}, 1 / 2.5066282746310002},
      {"NORM.S.INV", {0}, NUM},
      {"NORM.S.INV", {1}, NUM},
      {"NORM.S.INV", {0.5}, 0},
      {"NORMINV", {0.5, 3, 0}, NUM},
      {"NORM.INV", {0.975, 10, 2}, 10 + 2 * 1.9599639845400542, 1e-14},
      {"LOGNORM.DIST", {0, 0, 1, B(true)}, NUM},
      {"LOGNORMDIST", {1, 0, 1}, 0.5},
      {"LOGNORM.INV", {0.5, 1, 2}, std::exp(1.0), 1e-15},
      {"LOGINV", {1, 1, 2}, NUM},
      {"EXPON.DIST", {0, 2, B(false)}, 2},
      {"EXPON.DIST", {0, 2, B(true)}, 0},
      {"EXPON.DIST", {1, 0, B(true)}, NUM},
      {"EXPONDIST", {-1, 1, B(true)}, NUM},
      {"WEIBULL.DIST", {0, 0.5, 1, B(false)}, NUM},
      {"WEIBULL.DIST", {0, 1, 2, B(false)}, 0.5},
      {"WEIBULL", {0, 2, 1, B(false)}, 0},
      {"CONFIDENCE.NORM", {0.05, 1, 1.9}, 1.9599639845400542, 1e-14},
      {"CONFIDENCE", {0.05, 1, 0.5}, NUM},
      {"CONFIDENCE", {0.05, 2, 4}, 1.9599639845400542, 1e-14},
      {"GAUSS", {0}, 0},
      {"GAUSS", {-1}, -0.34134474606854293, 1e-14},
      {"GAUSS", {0.3}, 0.11791142218895256, 1e-14},
      {"GAUSS", {40}, 0.5},
      {"PHI", {0}, 1 / 2.5066282746310002},
      // Scalar parameters are lifted over arrays.
      {"NORM.S.DIST", {range({{0, 100}}), B(true)}, arr({{0.5, 1}})},
  });
}

// Densities at 0 have three outcomes, set by the degrees of freedom (the first one for F): 1 is
// unbounded and gives #NUM!, 2 gives a finite value, 3 gives 0. The inverses accept just the end
// where the quantile is 0: CHISQ.INV takes probability 0 but not 1, and CHISQ.INV.RT the reverse.
TEST(StatContinuous, ChecksAndEdges) {
  run_cases({
      {"T.DIST", {0, 5, B(true)}, 0.5},
      {"T.DIST", {1, 0.9, B(true)}, NUM},
      {"T.DIST", {1, 0, "x"}, NUM},  // df is checked before the flag is read
      {"T.DIST.2T", {-1, 5}, NUM},
      {"T.DIST.RT", {1, 5}, 0.18160873382456127, 1e-13},
      {"T.DIST.RT", {-1, 5}, 1 - 0.18160873382456127, 1e-13},
      {"TDIST", {1, 5, 3}, NUM},
      {"TDIST", {-1, 5, 1}, NUM},
      {"TDIST", {1, 5, 2.7}, 2 * 0.18160873382456127, 1e-13},
      {"TDIST", {1, 0, "x"}, NUM},
      {"T.INV", {0.5, 10}, 0},
      {"T.INV", {0, 10}, NUM},
      {"T.INV", {1, 10}, NUM},
      {"T.INV.2T", {1, 10}, 0},
      {"T.INV.2T", {0, 10}, NUM},
      {"TINV", {0.05, 10}, 2.2281388519862747, 1e-12},
      {"CONFIDENCE.T", {0.05, 1, 1}, DIV0},
      {"CONFIDENCE.T", {0.05, 0, 10}, NUM},
      {"CONFIDENCE.T", {0.05, 1, 10}, 0.71535690597066490, 1e-12},
      {"CHISQ.DIST", {0, 2, B(false)}, 0.5},
      {"CHISQ.DIST", {0, 1, B(false)}, NUM},
      {"CHISQ.DIST", {0, 3, B(false)}, 0},
      {"CHISQ.DIST", {-1, 2, B(true)}, NUM},
      {"CHISQ.DIST", {1, 2e10, B(true)}, NUM},
      // Far past the caps of the plain series (it gave 0.42).
      {"CHISQ.DIST", {1e8, 1e8, B(true)}, 0.50001880631945368, 1e-12},
      {"CHISQ.DIST.RT", {1, 2e10}, NUM},
      {"CHIDIST", {3, 2}, std::exp(-1.5), 1e-14},
      {"CHISQ.INV", {0, 5}, 0},
      {"CHISQ.INV", {1, 5}, NUM},
      {"CHISQ.INV.RT", {1, 5}, 0},
      {"CHISQ.INV.RT", {0, 5}, NUM},
      {"CHIINV", {0.05, 1e10 + 5}, NUM},
      {"CHIINV", {0.05, 10}, 18.307038053275146, 1e-12},
      {"F.DIST", {0, 2, 5, B(false)}, 1},
      {"F.DIST", {0, 1, 5, B(false)}, NUM},
      {"F.DIST", {0, 3, 5, B(false)}, 0},
      {"F.DIST", {0, 3, 5, B(true)}, 0},
      {"F.DIST", {1, 1e10, 5, B(true)}, NUM},
      {"F.DIST.RT", {0, 3, 5}, 1},
      {"FDIST", {1, 3, 1e10}, NUM},
      {"F.INV", {0, 3, 5}, 0},
      {"F.INV.RT", {1, 3, 5}, 0},
      {"FINV", {0.05, 3, 5}, 5.4094513180564693, 1e-12},
      {"F.INV", {0.95, 3, 5}, 5.4094513180564693, 1e-12},
      // The quantile lies beyond the bracket limit of 1e60: no sign change.
      {"F.INV.RT", {1e-300, 1, 1}, NUM},
  });
}

// Beta arguments are first rescaled to the unit interval: 2 between bounds 1 and 3 becomes 0.5,
// where the function for shapes 2 and 3 is 11/16 = 0.6875. In the BETADIST rows 0.5 between 0 and
// 2 becomes 0.25. The inverse maps back, so probabilities 0 and 1 return the bounds themselves.
TEST(StatGammaBeta, ChecksAndEdges) {
  run_cases({
      {"GAMMA.DIST", {0, 1, 2, B(false)}, 0.5},
      {"GAMMA.DIST", {0, 0.5, 2, B(false)}, NUM},
      {"GAMMA.DIST", {0, 2, 2, B(false)}, 0},
      {"GAMMA.DIST", {0, 2, 2, B(true)}, 0},
      {"GAMMADIST", {-1, 2, 2, B(true)}, NUM},
      {"GAMMA.INV", {0, 2, 3}, 0},
      {"GAMMA.INV", {1, 2, 3}, NUM},
      {"GAMMAINV", {0.5, 1, 2}, 2 * std::log(2.0), 1e-13},
      {"BETA.DIST", {0.5, 2, 3, B(true), 1}, NUM},  // B stays 1, so B <= A
      {"BETA.DIST", {2, 2, 3, B(true), 1, 3}, 0.6875, 1e-14},
      {"BETA.DIST", {3.5, 2, 3, B(true), 1, 3}, NUM},
      {"BETA.DIST", {0, 1, 3, B(false)}, 3, 1e-14},
      {"BETA.DIST", {0, 0.5, 3, B(false)}, NUM},
      {"BETA.DIST", {1, 2, 1, B(false)}, 2, 1e-14},
      {"BETADIST", {0.5, 2, 3, blank(), 2}, 0.26171875, 1e-14},  // A stays 0
      {"BETADIST", {0.5, 2, 3, cell(blank()), 2}, 0.26171875, 1e-14},  // a blank cell reads 0
      {"BETA.INV", {0, 2, 3, 1, 4}, 1},
      {"BETA.INV", {1, 2, 3, 1, 4}, 4},
      {"BETA.INV", {0.5, 2, 3, 4, 4}, NUM},
      {"BETAINV", {0.6875, 2, 3}, 0.5, 1e-13},
  });
  // GAMMA.INV(0.5, 0.001, 0.001) searches down from 0.001; the root (near
  // 1e-304) lies below what 300 halvings reach, so the search ends at its
  // last, tiny interval.
  const Value tiny = call("GAMMA.INV", {0.5, 0.001, 0.001});
  // Has to stop the test on an error value, because the next lines read the result as a number.
  ASSERT_TRUE(tiny.is_number());
  EXPECT_GT(tiny.as_number(), 0);
  // Halving 0.001 three hundred times gives about 4.9e-94, so this bound holds if the search runs
  // to its limit and fails if it gives up much earlier.
  EXPECT_LT(tiny.as_number(), 1e-90);
}

// Counts lose their fraction: 3.9 successes count as 3, giving 120/1024 = 0.1171875, and the range
// 3 to 4 adds 210/1024. BINOM.INV returns the smallest count whose cumulative probability reaches
// the target: for 10 fair trials 4 reaches 0.377 and 5 reaches 0.623, so a target of 0.5 gives 5.
TEST(StatDiscrete, ChecksAndEdges) {
  run_cases({
      {"BINOM.DIST", {3.9, 10, 0.5, B(false)}, 0.1171875, 1e-14},
      {"BINOM.DIST", {11, 10, 0.5, B(true)}, NUM},
      {"BINOM.DIST", {-1, 10, 0.5, B(true)}, NUM},
      {"BINOM.DIST", {0, 10, 0, B(false)}, 1},
      {"BINOMDIST", {10, 10, 1, B(false)}, 1},
      {"BINOM.DIST", {9, 10, 1, B(true)}, 0},
      {"BINOM.DIST", {10, 10, 0.3, B(true)}, 1},
      {"BINOM.DIST.RANGE", {10, 0.5, 3}, 0.1171875, 1e-14},
      {"BINOM.DIST.RANGE", {10, 0.5, 3, 4}, 0.322265625, 1e-14},
      {"BINOM.DIST.RANGE", {10, 0.5, 4, 3}, NUM},
      {"BINOM.DIST.RANGE", {2e15, 0.5, 1}, NUM},
      {"BINOM.DIST.RANGE", {100000, 0.5, 0, 100000}, 1, 1e-12},
      {"BINOM.INV", {10, 0.5, 0}, 0},
      {"BINOM.INV", {1, 0.5, 0.9}, 1},
      {"BINOM.INV", {10, 0.5, 0.5}, 5},
      {"CRITBINOM", {10, 1.5, 0.5}, NUM},
      {"POISSON.DIST", {0, 0, B(false)}, 1},
      {"POISSON.DIST", {2, 0, B(false)}, 0},
      {"POISSON", {3, 0, B(true)}, 1},
      {"POISSON.DIST", {2, -1, B(true)}, NUM},
      {"HYPGEOM.DIST", {1, 4, 8, 20, B(false)}, 0.36326109391124871, 1e-12},
      {"HYPGEOMDIST", {1, 4, 8, 20}, 0.36326109391124871, 1e-12},
      {"HYPGEOM.DIST", {5, 4, 8, 20, B(false)}, NUM},
      {"HYPGEOM.DIST", {0, 15, 8, 20, B(true)}, NUM},  // at least 3 must be drawn
      {"NEGBINOM.DIST", {0, 3, 1, B(false)}, 1},
      {"NEGBINOM.DIST", {2, 3, 1, B(false)}, 0},
      {"NEGBINOMDIST", {2, 0, 0.5}, NUM},
      {"NEGBINOM.DIST", {2, 3, 0, B(true)}, 0},
  });
  // Past 2^53 trials the halving reaches neighbouring doubles more than 1
  // apart and stops there instead of running for ever.
  expect_same(call("BINOM.INV", {1e300, 1, 0.5}), Value::number(1e300));
  // Where no method can weigh the counts the answer is #NUM!, not a guess.
  expect_same(call("BINOM.INV", {1e300, 0.5, 0.5}), NUM);
  // gamma_p is expected to return NaN for this shape and argument; the cell must show #NUM!
  // instead.
  expect_same(call("GAMMA.DIST", {1e11, 1e11, 1, B(true)}), NUM);
}

// CHITEST skips a pair holding text, even when its expected value is 0, but still takes the
// degrees of freedom from the full size. For {"a",2,3} against {0,2,4} the statistic is 0 + 1/4
// with 2 degrees of freedom, giving exp(-0.125) = 0.8825. Pairs are handled in order, so a zero
// expectation is reported before a later #REF!.
TEST(StatTests, ChecksAndEdges) {
  const Value a = arr({{1, 2, 3, 4, 5}});
  const Value b = arr({{2, 4, 4, 5, 9}});
  run_cases({
      {"T.TEST", {a, b, 3, 1}, NUM},
      {"T.TEST", {a, b, 2, 4}, NUM},
      {"T.TEST", {a, b, 2, 0}, NUM},
      {"TTEST", {arr({{E(CellError::Ref)}}), b, 3, 2}, NUM},  // tails and type come first
      {"T.TEST", {a, b, 2, 2.9}, 0.22113861731100995, 1e-12},
      {"T.TEST", {a, b, 1, 1}, 0.018340994700220542, 1e-12},
      {"T.TEST", {a, b, 2, 3}, 0.22844999177010072, 1e-12},
      {"T.TEST", {a, arr({{1, 2}}), 2, 1}, NA},
      {"T.TEST", {a, arr({{0, 1, 2, 3, 4}}), 2, 1}, DIV0},
      {"F.TEST", {arr({{5}}), b}, DIV0},
      {"F.TEST", {arr({{3, 3, 3}}), b}, DIV0},
      {"FTEST", {a, b}, 0.36278971808991534, 1e-12},
      {"CHISQ.TEST", {arr({{1, 2, 3}, {4, 5, 6}}), arr({{1, 2}, {3, 4}, {5, 6}})}, NA},
      {"CHISQ.TEST", {3, 4}, NA},
      {"CHISQ.TEST", {arr({{1, 2, 3, 4}}), arr({{2, 2, 2, 4}})}, 0.80125195690120080, 1e-12},
      {"CHISQ.TEST", {arr({{1, 2}}), arr({{0, 2}})}, DIV0},
      {"CHITEST", {arr({{1, 2, 3}}), arr({{"x", 2, 0}})}, DIV0},
      {"CHITEST", {arr({{"a", 2, 3}}), arr({{0, 2, 4}})}, 0.88249690258459540, 1e-12},
      {"CHITEST", {arr({{1, 2, E(CellError::Ref)}}), arr({{0, 2, 1}})}, DIV0},
      {"Z.TEST", {arr({{1, 2, 3}}), 2}, 0.5},
      {"Z.TEST", {arr({{1, 2, 3}}), 2, 0}, NUM},
      {"ZTEST", {arr({{5}}), 2}, DIV0},
      {"Z.TEST", {range({{"a"}}), 2}, NA},
      {"Z.TEST", {arr({{1, 2, 3}}), 1, 1}, 0.041632258331775201, 1e-12},
  });
}

// One reference call. Arguments are plain doubles, so a function that takes a flag has to receive
// it as a number here.
struct FixtureRow {
  const char* name;
  std::vector<double> args;
  double expected;
  double tolerance;  // relative
};

// The included text lands inside these braces, so it must consist of initialisers in the field
// order of FixtureRow.
const FixtureRow kFixture[] = {
#include "sheet/functions/tests/data/stat_distribution_fixture.inc"
};

TEST(StatFixture, AgreesWithReferenceValues) {
  for (const FixtureRow& row : kFixture) {
    std::vector<Lit> args;
    std::string trace = std::string(row.name) + "(";
    // The trace shows six decimals, so an argument of 1e-10 prints as 0.000000; the call itself
    // gets the full double.
    for (double a : row.args) {
      args.emplace_back(a);
      trace += std::to_string(a) + " ";
    }
    SCOPED_TRACE(trace + ")");
    const Value got = call(row.name, args);
    // A non-number ends the whole test and later rows don't run, whereas a value out of tolerance
    // is recorded and the loop goes on.
    ASSERT_TRUE(got.is_number()) << got.display_text();
    // The margin scales with the expected value, so tiny tail probabilities are checked to as many
    // digits as large ones. An expected 0 leaves no margin and demands an exact match.
    EXPECT_NEAR(got.as_number(), row.expected, row.tolerance * std::fabs(row.expected));
  }
}

}  // namespace
}  // namespace tavix

namespace tavix {
namespace {

using namespace tavix::mathtest;

// Every cell of a result is a finite number or an error value.
bool only_finite_numbers(const Value& v) {
  if (v.is_number()) return std::isfinite(v.as_number());
  if (v.is_array()) {
    for (const Value& e : v.as_array().data) {
      if (!only_finite_numbers(e)) return false;
    }
  }
  // Whatever is neither a number nor an array passes, error values included, since an error is a
  // valid answer to bad input.
  return true;
}

TEST(StatBadInput, NoFunctionLeavesANaNOrInfinityInACell) {
  // Extreme, odd and mistyped arguments in every position of every entry.
  const std::vector<Lit> pool = {
      0,         -1,        0.5,       2.5,        1e15,      1e308,   -1e308, 4.9e-324,
      B(true),   "x",       "",        blank(),    cell(blank()), E(CellError::NA),
      arr({{1, 2}, {3, "a"}}),         range({{1}, {2}, {3}}),      arr({{0.2, 0.8}}),
      arr({{1e300, -1e300, 1e-300}}),
  };
  // The fixed seed repeats the same calls on every run, so a failure can be reproduced. The state
  // carries on from one function to the next, so adding or moving a catalogue entry changes the
  // arguments drawn for those after it.
  uint64_t state = 17;
  auto next = [&state](size_t n) {
    // A linear congruential step that relies on unsigned wrap-around modulo 2^64. The low bits of
    // such a generator repeat quickly, so the result is taken from the top 31 bits.
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<size_t>((state >> 33) % n);
  };
  for (const FunctionSpec& spec : statistical_catalogue()) {
    SCOPED_TRACE(std::string(spec.name));
    // Caps the list at two arguments beyond the minimum, so functions with a long variable tail
    // still get short lists: a minimum of 1 and a maximum of 255 give 1 to 3 arguments.
    const uint64_t most = std::min<uint64_t>(spec.max_args, spec.min_args + 2);
    for (int round = 0; round < 150; ++round) {
      // The + 1 makes the upper limit reachable: with a minimum of 3 and most at 4, next(2) adds 0
      // or 1. The subtraction is unsigned, so max_args must not be below min_args.
      const uint64_t count = spec.min_args + next(most - spec.min_args + 1);
      std::vector<Lit> args;
      for (uint64_t i = 0; i < count; ++i) args.push_back(pool[next(pool.size())]);
      const Value got = call(spec.name, args);
      // Prints the result and round, while the trace adds the function name; together with the
      // fixed seed they identify the failing call.
      ASSERT_TRUE(only_finite_numbers(got)) << got.display_text() << " in round " << round;
    }
  }
}

}  // namespace
}  // namespace tavix
