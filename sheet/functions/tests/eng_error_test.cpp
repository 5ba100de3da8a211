// The error function family and the step functions: the series and the
// incomplete-gamma branches, the optional upper limit, and the tails.
#include <gtest/gtest.h>

#include <cmath>

#include "sheet/functions/tests/math_test_support.h"

namespace tavix {
namespace {

using namespace mathtest;

TEST(EngineeringError, ErrorFunctions) {
  constexpr double tol = 1e-9;  // the values are given to 10 digits
  run_cases({
      {"ERF", {0}, 0},
      {"ERF", {0.3}, 0.3286267595, tol},
      {"ERF", {1}, 0.8427007929, tol},
      {"ERF", {-1}, -0.8427007929, tol},
      {"ERF", {1, 2}, 0.1526214721, tol},
      {"ERF", {1, 0}, -0.8427007929, tol},
      {"ERF", {1, cell(blank())}, -0.8427007929, tol},  // an empty cell is the limit 0
      {"ERF", {1, blank()}, 0.8427007929, tol},          // a left-out argument is none
      {"ERF", {1, "x"}, VAL},
      {"ERF", {NA, DIV0}, NA},
      {"ERF", {B(true)}, 0.8427007929, tol},
      {"ERF.PRECISE", {-0.3}, -0.3286267595, tol},
      {"ERFC", {0}, 1},
      {"ERFC", {1}, 0.1572992071, tol},
      {"ERFC", {-1}, 1.8427007929, tol},
      {"ERFC", {"x"}, VAL},
      {"ERFC.PRECISE", {1}, 0.1572992071, tol},
  });
  expect_same(call("ERF", {0, 1}), call("ERF", {1}));
  // Both branches against the standard library, either side of 0.5 and far
  // into the tail, where erfc must not cancel to zero.
  for (double x : {-6.0, -2.0, -0.5, -0.4999, -1e-9, 1e-9, 0.1, 0.4999, 0.5, 0.75, 3.0, 6.0, 26.0}) {
    SCOPED_TRACE(x);
    expect_same(call("ERF", {x}), Value::number(std::erf(x)), 1e-14);
    expect_same(call("ERFC", {x}), Value::number(std::erfc(x)), 1e-12);
  }
}

TEST(EngineeringError, StepFunctions) {
  run_cases({
      {"DELTA", {0}, 1},
      {"DELTA", {5}, 0},
      {"DELTA", {2, 2}, 1},
      {"DELTA", {"2", 2}, 1},
      {"DELTA", {2, cell(blank())}, 0},
      {"DELTA", {0, cell(blank())}, 1},
      {"DELTA", {"x", 2}, VAL},
      {"DELTA", {NA, DIV0}, NA},
      {"GESTEP", {0}, 1},
      {"GESTEP", {-1}, 0},
      {"GESTEP", {5, 5}, 1},
      {"GESTEP", {4.9, 5}, 0},
      {"GESTEP", {1, "x"}, VAL},
  });
}

}  // namespace
}  // namespace tavix
