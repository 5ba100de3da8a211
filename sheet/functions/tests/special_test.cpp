// The logarithm of the gamma function.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "sheet/functions/special.h"

namespace tavix {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(Special, LogGammaOutsideTheDomainIsNaN) {
  for (double x : {0.0, -0.0, -1.0, -3.0, -1e300, kInf, -kInf, std::nan("")}) {
    SCOPED_TRACE(x);
    EXPECT_TRUE(std::isnan(log_gamma(x)));
  }
}

TEST(Special, LogGammaOfSmallWholeNumbersIsExact) {
  EXPECT_EQ(log_gamma(1.0), 0.0);
  EXPECT_EQ(log_gamma(2.0), 0.0);
  EXPECT_EQ(log_gamma(5.0), std::log(24.0));
  // 13! = 6,227,020,800 is a product of exact floats.
  EXPECT_EQ(log_gamma(14.0), std::log(6227020800.0));
}

TEST(Special, LogGammaAgainstKnownValues) {
  struct Case {
    double x;
    double expected;  // ln |Γ(x)|
  } cases[] = {
      {0.5, 0.5723649429247001},    // ln sqrt(pi)
      {-0.5, 1.2655121234846454},   // ln (2 sqrt(pi)), by reflection
      {-2.5, -0.05624371649767405},
      {1e-5, 11.512919692895824},
      {14.5, 23.86276584168909},    // Lanczos from here on
      {15.0, 25.19122118273868},    // ln 14!, through the Lanczos sum
      {100.25, 360.2845596377643},
      {171.0, 706.5730622457874},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_NEAR(log_gamma(c.x), c.expected, 1e-13 * std::fabs(c.expected) + 1e-15);
  }
  // Huge arguments stay finite.
  EXPECT_TRUE(std::isfinite(log_gamma(1e300)));
  EXPECT_GT(log_gamma(1e300), 6.8e302);
}

TEST(Special, IncompleteGammaEdges) {
  for (double a : {0.0, -0.0, -1.0, kInf, std::nan("")}) {
    SCOPED_TRACE(a);
    EXPECT_TRUE(std::isnan(gamma_p(a, 1.0)));
    EXPECT_TRUE(std::isnan(gamma_q(a, 1.0)));
  }
  EXPECT_TRUE(std::isnan(gamma_p(1.0, -1.0)));
  EXPECT_TRUE(std::isnan(gamma_q(1.0, std::nan(""))));
  for (double a : {1e-3, 0.5, 3.0, 1e6}) {
    SCOPED_TRACE(a);
    EXPECT_EQ(gamma_p(a, 0.0), 0.0);
    EXPECT_EQ(gamma_q(a, 0.0), 1.0);
    EXPECT_EQ(gamma_p(a, kInf), 1.0);
    EXPECT_EQ(gamma_q(a, kInf), 0.0);
  }
}

TEST(Special, IncompleteGammaAgainstClosedForms) {
  // P(1, x) = 1 - e^-x; P(0.5, x) = erf(sqrt x). Both sides of x = a + 1,
  // so the series and the continued fraction are each checked.
  for (double x : {0.01, 0.5, 1.9, 2.1, 7.0, 30.0}) {
    SCOPED_TRACE(x);
    EXPECT_NEAR(gamma_p(1.0, x), -std::expm1(-x), 1e-15);
    EXPECT_NEAR(gamma_q(1.0, x) / std::exp(-x), 1.0, 1e-13);
    EXPECT_NEAR(gamma_p(0.5, x), std::erf(std::sqrt(x)), 1e-15);
    EXPECT_NEAR(gamma_p(0.5, x) + gamma_q(0.5, x), 1.0, 1e-15);
  }
}

TEST(Special, ErrorFunctions) {
  struct Case {
    double y;
  } cases[] = {{1e-10}, {0.1}, {-0.3}, {0.49}, {0.5}, {-0.5}, {1.0}, {-1.0}, {3.0}, {6.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.y);
    EXPECT_NEAR(complementary_error(c.y), std::erfc(c.y), 2e-15 * std::max(1.0, std::erfc(c.y)));
    if (std::fabs(c.y) < 0.5) {
      EXPECT_NEAR(erf_series(c.y), std::erf(c.y), 1e-15);
    }
  }
  EXPECT_EQ(complementary_error(0.0), 1.0);
  EXPECT_TRUE(std::isnan(complementary_error(std::nan(""))));
  // Far tail: relative, not absolute, accuracy.
  EXPECT_NEAR(complementary_error(10.0) / std::erfc(10.0), 1.0, 1e-12);
}

}  // namespace
}  // namespace tavix
