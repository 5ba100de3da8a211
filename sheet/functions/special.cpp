#include "sheet/functions/special.h"

#include <cmath>

namespace tavix {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kHalfLogTwoPi = 0.9189385332046727;  // ln sqrt(2 pi)

// The published Lanczos coefficients for g = 7, n = 9.
constexpr double kLanczos[9] = {
    0.99999999999980993,  676.5203681218851,     -1259.1392167224028,
    771.32342877765313,   -176.61502916214059,   12.507343278686905,
    -0.13857109526572012, 9.9843695780195716e-6, 1.5056327351493116e-7,
};

}  // namespace

double log_gamma(double x) noexcept {
  if (!std::isfinite(x)) return std::nan("");
  const bool whole = x == std::trunc(x);
  if (x <= 0.0 && whole) return std::nan("");

  if (x < 0.5) {
    // Reflection: Γ(x) Γ(1 - x) = π / sin(π x). 1 - x is at least 0.5, so
    // this recurses once at most.
    return std::log(kPi / std::fabs(std::sin(kPi * x))) - log_gamma(1.0 - x);
  }

  if (whole && x < 15.0) {
    if (x <= 2.0) return 0.0;
    double product = 1.0;
    for (double factor = 2.0; factor < x; factor += 1.0) product *= factor;
    return std::log(product);
  }

  const double z = x - 1.0;
  const double t = z + 7.0 + 0.5;
  double s = kLanczos[0];
  for (int k = 1; k < 9; ++k) s += kLanczos[k] / (z + k);
  return std::log(s) + ((std::log(t) * (z + 0.5) + kHalfLogTwoPi) - t);
}

}  // namespace tavix
