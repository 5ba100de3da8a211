// A double raised to a whole power by repeated squaring. Every place that
// takes such a power (ROUND's scales, MIRR's discounting, a chart's
// polynomial trend line) multiplies the same factors in the same order, so
// they agree to the last bit; std::pow may round differently.
#pragma once

#include <cstdint>

namespace tavix {

// x^n; 1 for n = 0, infinite once the product overflows.
constexpr double whole_power(double x, uint64_t n) noexcept {
  double result = 1;
  while (n > 0) {
    if (n & 1) result *= x;
    x *= x;
    n >>= 1;
  }
  return result;
}

}  // namespace tavix
