// Bessel functions: the published values, the order checks and domains,
// each method against the standard library's special functions over its
// range, the switch-over points and the overflow results.
#include <gtest/gtest.h>

#include <cmath>

#include "sheet/functions/detail/eng_bessel.h"
#include "sheet/functions/tests/math_test_support.h"

namespace tavix {
namespace {

using namespace mathtest;

TEST(EngineeringBessel, WorksheetValuesAndErrors) {
  constexpr double tol = 1e-13;
  run_cases({
      {"BESSELJ", {1, 0}, 0.765197686557967, tol},
      {"BESSELJ", {1, 1}, 0.440050585744933, tol},
      {"BESSELJ", {-1, 1}, -0.440050585744933, tol},
      {"BESSELJ", {1, -1}, NUM},
      {"BESSELJ", {1, 100001}, NUM},
      {"BESSELJ", {NA, -1}, NA},  // x is read first
      {"BESSELJ", {1, NA}, NA},
      {"BESSELJ", {"x", 1}, VAL},
      {"BESSELY", {1, 0}, 0.088256964215677, tol},
      {"BESSELY", {1, 1}, -0.781212821300289, tol},
      {"BESSELY", {2, 2}, -0.617408104190683, tol},
      {"BESSELY", {30, 0}, -0.117295731686664, tol},
      {"BESSELY", {0, 1}, NUM},
      {"BESSELY", {-1, 0}, NUM},
      {"BESSELY", {-1, 100001}, NUM},  // the order is checked before x
      {"BESSELY", {0.001, 200}, NUM},  // the recurrence overflows
      {"BESSELI", {0, 0}, 1},
      {"BESSELI", {0, 2}, 0},
      {"BESSELI", {1, 0}, 1.26606587775201, tol},
      {"BESSELI", {-1, 1}, -0.565159103992485, tol},
      {"BESSELI", {-1, 2}, 0.135747669767038, tol},
      {"BESSELI", {800, 0}, NUM},
      {"BESSELK", {1, 0}, 0.4210244382, 1e-9},
      {"BESSELK", {1, 1}, 0.6019072302, 1e-9},
      {"BESSELK", {2, 2}, 0.2537597546, 1e-9},
      {"BESSELK", {0, 0}, NUM},
      {"BESSELK", {-2, 1}, NUM},
      {"BESSELK", {0.001, 300}, NUM},
  });
  // The order is truncated toward zero.
  expect_same(call("BESSELJ", {1, 1.9}), call("BESSELJ", {1, 1}));
  expect_same(call("BESSELK", {1.5, 2.99}), call("BESSELK", {1.5, 2}));
}

void expect_close(FnResult<double> got, double want, double rel, double abs = 0) {
  ASSERT_TRUE(got.has_value());
  EXPECT_NEAR(*got, want, std::max(rel * std::fabs(want), abs));
}

TEST(EngineeringBessel, FirstKindByQuadratureAndExpansion) {
  for (int n : {0, 1, 2, 5, 20, 100}) {
    for (double x : {0.0, 0.1, 1.0, 7.5, 33.0, 150.0, 1000.0, 12345.6}) {
      SCOPED_TRACE(std::to_string(n) + ", " + std::to_string(x));
      // The periodic rule is exact but for the rounding of its N terms,
      // which adds up like a random walk: about sqrt(N) units of 1e-16
      // (absolute, as J oscillates through zero).
      const double abs = 1e-15 * std::sqrt(2 * (x + n) + 64);
      expect_close(eng::bessel_j(x, n), std::cyl_bessel_j(double(n), x), 1e-12, abs);
      const double sign = n % 2 ? -1 : 1;
      expect_close(eng::bessel_j(-x, n), sign * std::cyl_bessel_j(double(n), x), 1e-12, abs);
    }
  }
  // Just past 4,000,000 points the expansion takes over, and agrees.
  const double x = 2000000.0;
  expect_close(eng::bessel_j(x, 1), std::cyl_bessel_j(1.0, x), 0, 1e-15);
  expect_close(eng::bessel_j(-x, 1), -std::cyl_bessel_j(1.0, x), 0, 1e-15);
  expect_close(eng::bessel_j(1999960, 1), std::cyl_bessel_j(1.0, 1999960.0), 0, 1e-13);
  expect_close(eng::bessel_j(1e300, 0), std::cyl_bessel_j(0.0, 1e300), 0, 1e-152);
}

TEST(EngineeringBessel, SecondKindByMillerAndExpansion) {
  for (int n : {0, 1, 2, 7, 30}) {
    for (double x : {0.01, 0.5, 1.0, 4.0, 10.0, 24.99, 25.0, 25.01, 60.0, 1e4}) {
      SCOPED_TRACE(std::to_string(n) + ", " + std::to_string(x));
      const double want = std::cyl_neumann(double(n), x);
      expect_close(eng::bessel_y(x, n), want, 1e-10, 1e-13);
    }
  }
}

TEST(EngineeringBessel, ModifiedKinds) {
  for (int n : {0, 1, 2, 5, 40}) {
    for (double x : {0.001, 0.3, 1.0, 6.0, 40.0, 300.0}) {
      SCOPED_TRACE(std::to_string(n) + ", " + std::to_string(x));
      expect_close(eng::bessel_i(x, n), std::cyl_bessel_i(double(n), x), 1e-12);
      expect_close(eng::bessel_k(x, n), std::cyl_bessel_k(double(n), x), 1e-9);
    }
  }
  // Large orders underflow the leading factor to 0 rather than fail.
  expect_close(eng::bessel_i(1, 100000), 0, 0, 0);
  EXPECT_FALSE(eng::bessel_i(1e155, 0).has_value());
  EXPECT_FALSE(eng::bessel_k(0, 0).has_value());
}

}  // namespace
}  // namespace tavix
