// The special functions: gamma and log-gamma, the incomplete gamma and beta
// functions, the error functions and the normal distribution function and
// its inverse. Reference values are 17-digit decimals of exact values.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "sheet/functions/detail/special.h"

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

TEST(Special, GammaFunction) {
  for (double x : {0.0, -0.0, -1.0, -2.0, 172.0, kInf, -kInf, std::nan("")}) {
    SCOPED_TRACE(x);
    // 172 overflows to infinity; the rest are outside the domain.
    EXPECT_FALSE(std::isfinite(gamma_function(x)));
  }
  EXPECT_EQ(gamma_function(1.0), 1.0);
  EXPECT_EQ(gamma_function(2.0), 1.0);
  EXPECT_EQ(gamma_function(5.0), 24.0);
  // 170! as the product of exact steps, not through its logarithm.
  double factorial = 1.0;
  for (int i = 2; i <= 170; ++i) factorial *= i;
  EXPECT_EQ(gamma_function(171.0), factorial);
  EXPECT_TRUE(std::isinf(gamma_function(171.8)));
  struct Case {
    double x;
    double expected;
  } cases[] = {
      {0.5, 1.772453850905516},      {-0.5, -3.5449077018110321},
      {1e-5, 99999.422794225568},    {-2.5, -0.94530872048294188},
      {30.25, 2.0628053137753469e+31},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_NEAR(gamma_function(c.x) / c.expected, 1.0, 1e-13);
  }
  // exp of a logarithm near 709 keeps about 13 digits.
  EXPECT_NEAR(gamma_function(171.5) / 9.4833675668247993e+307, 1.0, 1e-12);
}

TEST(Special, IncompleteGammaForLargeShapes) {
  // The plain series stops at its cap long before these converge, and the
  // log-gamma front factor loses most digits: CHISQ.DIST(1e8, 1e8, TRUE) was
  // 0.42. Boost takes over from a = 100 on.
  struct Case {
    double a, x, p;
  } cases[] = {
      {5e7, 5e7, 0.50001880631945368},
      {5e8, 5e8, 0.50000594708038724},
      {1000, 1100, 0.99894067674607002},
      {150, 140, 0.20954362391860707},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a);
    EXPECT_NEAR(gamma_p(c.a, c.x) / c.p, 1.0, 1e-12);
    EXPECT_NEAR(gamma_q(c.a, c.x) / (1 - c.p), 1.0, 1e-11);
  }
  EXPECT_NEAR(gamma_q(1000, 1100) / 0.0010593232539299773, 1.0, 1e-12);
  // Domain checks hold on the Boost side too.
  EXPECT_TRUE(std::isnan(gamma_p(1e6, -1.0)));
  EXPECT_EQ(gamma_p(1e6, 0.0), 0.0);
}

TEST(Special, BetaRegularized) {
  for (double x : {-0.1, 1.1, std::nan("")}) {
    SCOPED_TRACE(x);
    EXPECT_TRUE(std::isnan(beta_regularized(x, 2, 3)));
  }
  EXPECT_TRUE(std::isnan(beta_regularized(0.5, 0, 3)));
  EXPECT_TRUE(std::isnan(beta_regularized(0.5, 2, -1)));
  EXPECT_TRUE(std::isnan(beta_regularized(0.5, 1e6, -1)));
  EXPECT_EQ(beta_regularized(0.0, 2, 3), 0.0);
  EXPECT_EQ(beta_regularized(1.0, 2, 3), 1.0);
  for (double a : {0.01, 0.5, 3.0, 40.0, 1e6}) {
    SCOPED_TRACE(a);
    EXPECT_NEAR(beta_regularized(0.5, a, a), 0.5, 1e-14);
  }
  struct Case {
    double x, a, b, expected;
  } cases[] = {
      {0.3, 2, 3, 0.3483},
      {0.9, 5, 1.5, 0.77617213431621561},  // above (a+1)/(a+b+2): the mirrored fraction
      {0.01, 0.2, 7, 0.62626796593764204},
      {0.999, 50, 2, 0.99876590960688292},
      {0.4, 150, 200, 0.13980933951984725},  // Boost from here on
      {0.499, 1e4, 1e4, 0.38864995214253765},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_NEAR(beta_regularized(c.x, c.a, c.b) / c.expected, 1.0, 1e-13);
  }
}

TEST(Special, LogBetaAndDensities) {
  EXPECT_NEAR(log_beta(2, 3), -2.4849066497880003, 1e-14);
  EXPECT_NEAR(log_beta(0.5, 0.5), 1.1447298858494002, 1e-14);
  EXPECT_NEAR(log_beta(10, 20.5), -19.320142729557141, 1e-13);
  EXPECT_NEAR(gamma_density(150, 140) / 0.024606378364525406, 1.0, 1e-13);
  EXPECT_NEAR(beta_density(200, 300, 0.41) / 16.279350193319616, 1.0, 1e-13);
  // BINOM.DIST(5e14, 1e15, 0.5, FALSE) as (n + 1)^-1 times the density: the
  // log-gamma formula is off by a factor of about 40 here; this keeps five
  // digits.
  EXPECT_NEAR(beta_density(5e14 + 1, 5e14 + 1, 0.5) / (1e15 + 1) / 2.5231325220201594e-8, 1.0,
              1e-5);
  EXPECT_TRUE(std::isnan(gamma_density(0, 1)));
  EXPECT_TRUE(std::isnan(beta_regularized(0.5, 1e300, 1e300)));  // past any method
  EXPECT_TRUE(std::isnan(gamma_p(1e11, 1e11)));
  EXPECT_TRUE(std::isnan(beta_density(1, 1, 2)));
}

TEST(Special, BinomialMass) {
  struct Case {
    double k, n, p, expected;
  } cases[] = {
      {5e14, 1e15, 0.5, 2.5231325220201594e-8},  // log-gamma differences: off 40-fold
      {3e9, 1e10, 0.3, 8.7056342752407183e-6},
      {120, 200, 0.55, 0.020763038614891148},
      {0, 1000, 0.001, 0.36769542477096404},
      {1000, 1000, 0.999, 0.36769542477096372},
      {17, 150, 0.1, 0.088652018256788975},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    EXPECT_NEAR(binomial_mass(c.k, c.n, c.p) / c.expected, 1.0, 1e-12);
  }
  EXPECT_TRUE(std::isnan(binomial_mass(3, 2, 0.5)));
  EXPECT_TRUE(std::isnan(binomial_mass(1, 2, 0)));
}

TEST(Special, NormalDistributionFunction) {
  EXPECT_EQ(normal_cdf(0.0), 0.5);
  EXPECT_TRUE(std::isnan(normal_cdf(std::nan(""))));
  struct Case {
    double z, expected;
  } cases[] = {
      {-1, 0.15865525393145705},     {1.96, 0.97500210485177957}, {-5, 2.8665157187919391e-7},
      {-10, 7.6198530241605261e-24}, {8, 0.99999999999999938},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.z);
    EXPECT_NEAR(normal_cdf(c.z) / c.expected, 1.0, 1e-13);
  }
}

TEST(Special, NormalInverse) {
  for (double p : {0.0, 1.0, -0.5, 2.0, std::nan("")}) {
    SCOPED_TRACE(p);
    EXPECT_TRUE(std::isnan(normal_inverse(p)));
  }
  EXPECT_NEAR(normal_inverse(0.5), 0.0, 1e-16);
  struct Case {
    double p, expected, tolerance;
  } cases[] = {
      // Both sides of each break point: tail formula, then central.
      {0.0242, -1.9738394633131993, 1e-14},
      {0.02425, -1.9729610513118849, 1e-14},
      {0.975, 1.9599639845400542, 1e-14},
      {0.97576, 1.9731366119445442, 1e-14},
      {1e-10, -6.3613409024040562, 1e-14},
      {0.2, -0.84162123357291421, 1e-14},
      // Near 1 the spacing of doubles (1e-16 against a tail of 1e-6) limits
      // any method to about 1e-11.
      {0.999999, 4.7534243088228989, 1e-11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.p);
    EXPECT_NEAR(normal_inverse(c.p), c.expected, c.tolerance * std::fabs(c.expected));
  }
  // Far tails stay finite (a Halley step that overflows is dropped) and
  // ordered.
  EXPECT_TRUE(std::isfinite(normal_inverse(1e-300)));
  EXPECT_LT(normal_inverse(1e-300), normal_inverse(1e-200));
  for (double p = 0.001; p < 1; p += 0.0173) {
    SCOPED_TRACE(p);
    EXPECT_NEAR(normal_cdf(normal_inverse(p)), p, 1e-15);
  }
}

}  // namespace
}  // namespace tavix
