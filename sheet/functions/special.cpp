#include "sheet/functions/special.h"

#include <cmath>

namespace tavix {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kRootPi = 1.7724538509055159;
constexpr double kTiny = 1e-300;                // floor of the fraction's terms
constexpr double kBig = 9.999999999999999e299;  // 1 / kTiny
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

namespace {

// P and Q share the common factor and the choice of expansion; `upper` picks
// which of the two the caller wants, so neither is formed as 1 - (1 - x)
// where the expansion gives it directly.
double incomplete_gamma(double a, double x, bool upper) noexcept {
  if (!(a > 0.0) || !std::isfinite(a) || std::isnan(x) || x < 0.0) return std::nan("");
  if (x == 0.0) return upper ? 1.0 : 0.0;
  if (std::isinf(x)) return upper ? 0.0 : 1.0;

  const double f = std::exp(std::log(x) * a - x - log_gamma(a));
  if (x < a + 1.0) {
    double term = 1.0 / a;
    double sum = term;
    double c = a;
    for (int added = 1; added < 10000; ++added) {
      c += 1.0;
      term = (x / c) * term;
      sum += term;
      if (std::fabs(sum) * 1e-17 > std::fabs(term)) break;
    }
    return upper ? 1.0 - sum * f : sum * f;
  }

  // Modified Lentz on the continued fraction for Q.
  double b = x + 1.0 - a;
  double c = kBig;
  double d = 1.0 / b;
  double h = d;
  for (int i = 1; i <= 9999; ++i) {
    const double an = -i * (i - a);
    b += 2.0;
    d = an * d + b;
    d = std::fabs(d) < kTiny ? kBig : 1.0 / d;
    c = b + an / c;
    if (std::fabs(c) < kTiny) c = kTiny;
    const double step = c * d;
    h *= step;
    if (std::fabs(step - 1.0) < 1e-17) break;
  }
  return upper ? h * f : 1.0 - h * f;
}

}  // namespace

double gamma_p(double a, double x) noexcept { return incomplete_gamma(a, x, false); }

double gamma_q(double a, double x) noexcept { return incomplete_gamma(a, x, true); }

double erf_series(double y) noexcept {
  double t = y;
  double s = y;
  for (int n = 1; n <= 59; ++n) {
    t = ((-y * y) / n) * t;
    const double add = t / (2 * n + 1);
    s += add;
    if (std::fabs(s) * 1e-18 > std::fabs(add)) break;
  }
  return (s + s) / kRootPi;
}

double complementary_error(double y) noexcept {
  if (std::isnan(y)) return y;
  if (std::fabs(y) < 0.5) return 1.0 - (y == 0.0 ? 0.0 : erf_series(y));
  if (y >= 0.5) return gamma_q(0.5, y * y);
  return 1.0 + gamma_p(0.5, y * y);
}

}  // namespace tavix
