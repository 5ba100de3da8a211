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

}  // namespace
}  // namespace tavix
