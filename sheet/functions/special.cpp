/*
 * Computes the gamma, beta, error and normal functions, their densities and inverses, and the
 * binomial mass in double precision, giving NaN for arguments it rejects. log_gamma is the base:
 * the incomplete gamma and beta code builds its scale factors from it, the error function goes
 * through the incomplete gamma outside a small interval around zero, and the normal distribution
 * goes through the error function. Incomplete gamma and beta calls switch to Boost.Math once a
 * shape reaches kLargeShape, while the densities, the upper beta tail and the gamma ratio go there
 * directly. There is no mutable shared state, so calls may come in any order.
 */
#include "sheet/functions/detail/special.h"

#include <boost/math/policies/policy.hpp>
#include <boost/math/special_functions/beta.hpp>
#include <boost/math/special_functions/gamma.hpp>
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace tavix {

namespace {

constexpr double kRootPi = 1.7724538509055159;
constexpr double kTiny = 1e-300;                // floor of the fraction's terms
constexpr double kBig = 9.999999999999999e299;  // 1 / kTiny
constexpr double kHalfLogTwoPi = 0.9189385332046727;  // ln sqrt(2 pi)
constexpr double kRootTwoPi = 2.5066282746310002;

// Boost.Math reports every failure as a value (NaN for a domain error,
// infinity for an overflow, the best value reached when a series runs out)
// and never throws into our code. Underflow quietly gives 0.
namespace bm = boost::math;
using BoostPolicy = bm::policies::policy<
    bm::policies::domain_error<bm::policies::errno_on_error>,
    bm::policies::pole_error<bm::policies::errno_on_error>,
    bm::policies::overflow_error<bm::policies::errno_on_error>,
    bm::policies::evaluation_error<bm::policies::errno_on_error>,
    bm::policies::rounding_error<bm::policies::errno_on_error>,
    bm::policies::indeterminate_result_error<bm::policies::errno_on_error>,
    bm::policies::underflow_error<bm::policies::ignore_error>,
    bm::policies::denorm_error<bm::policies::ignore_error>>;

// The published Lanczos coefficients for g = 7, n = 9.
constexpr double kLanczos[9] = {
    0.99999999999980993,  676.5203681218851,     -1259.1392167224028,
    771.32342877765313,   -176.61502916214059,   12.507343278686905,
    -0.13857109526572012, 9.9843695780195716e-6, 1.5056327351493116e-7,
};

}  // namespace

// Returns ln|Γ(x)|: the reflection branch takes the absolute value of the sine, so the sign of Γ
// at negative x is lost here. gamma_function applies its own reflection to keep it.
double log_gamma(double x) noexcept {
  if (!std::isfinite(x)) return std::nan("");
  const bool whole = x == std::trunc(x);
  if (x <= 0.0 && whole) return std::nan("");

  if (x < 0.5) {
    // Reflection: Γ(x) Γ(1 - x) = π / sin(π x). 1 - x is at least 0.5, so
    // this recurses once at most.
    return std::log(std::numbers::pi / std::fabs(std::sin(std::numbers::pi * x))) - log_gamma(1.0 - x);
  }

  // Small whole numbers use the factorial product, so x = 5 gives ln(2·3·4) = ln 24, and 1 and 2
  // give exactly 0 where the Lanczos sum could leave a rounding residue.
  if (whole && x < 15.0) {
    if (x <= 2.0) return 0.0;
    double product = 1.0;
    for (double factor = 2.0; factor < x; factor += 1.0) product *= factor;
    return std::log(product);
  }

  // The Lanczos sum approximates Γ(z + 1), hence the shift by one. Here x is at least 0.5, so
  // every divisor z + k is positive.
  const double z = x - 1.0;
  const double t = z + 7.0 + 0.5;
  double s = kLanczos[0];
  for (int k = 1; k < 9; ++k) s += kLanczos[k] / (z + k);
  return std::log(s) + ((std::log(t) * (z + 0.5) + kHalfLogTwoPi) - t);
}

double gamma_function(double x) noexcept {
  if (!std::isfinite(x)) return std::nan("");
  const bool whole = x == std::trunc(x);
  if (x <= 0.0 && whole) return std::nan("");
  if (whole && x <= 171.0) {
    // (x - 1)! multiplied out, exact as far as the products are: GAMMA(171)
    // is 170! to the last bit rather than exp of its logarithm.
    double product = 1.0;
    for (double factor = 2.0; factor < x; factor += 1.0) product *= factor;
    return product;
  }
  // The sine keeps its sign, so Γ(-0.5) = π / (Γ(1.5)·(-1)), about -3.545. Where Γ(1 - x)
  // overflows to infinity the quotient becomes a zero.
  if (x < 0.5) return std::numbers::pi / (gamma_function(1.0 - x) * std::sin(std::numbers::pi * x));
  // Γ exceeds the double range shortly above 171.6. Whole numbers up to 171 have already returned,
  // so 172 ends here as infinity.
  if (x > 171.7) return std::numeric_limits<double>::infinity();
  return std::exp(log_gamma(x));
}

namespace {

// P and Q share the common factor and the choice of expansion; `upper` picks
// which of the two the caller wants, so neither is formed as 1 - (1 - x)
// where the expansion gives it directly.
double incomplete_gamma(double a, double x, bool upper) noexcept {
  // The negated comparison also rejects a NaN shape, which a plain a <= 0 test would let through.
  if (!(a > 0.0) || !std::isfinite(a) || std::isnan(x) || x < 0.0) return std::nan("");
  // The limits at zero and infinity are settled before the logarithm below, and before the shape
  // cap, so they hold for any finite positive a.
  if (x == 0.0) return upper ? 1.0 : 0.0;
  if (std::isinf(x)) return upper ? 0.0 : 1.0;

  if (a > kMaxGammaShape) return std::nan("");
  if (a >= kLargeShape) {
    return upper ? bm::gamma_q(a, x, BoostPolicy()) : bm::gamma_p(a, x, BoostPolicy());
  }

  // The factor x^a e^-x / Γ(a) is formed in logarithms because the power and Γ(a) can each
  // overflow while their quotient is ordinary.
  const double f = std::exp(std::log(x) * a - x - log_gamma(a));
  // The series for P converges quickly on this side of a + 1, the fraction for Q on the other.
  // With a = 1 and x = 1 the terms 1, 1/2, 1/6, ... sum to e - 1, and times f = 1/e this gives P =
  // 0.632.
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
  // A huge starting c makes an / c negligible in the first pass, so c begins as b. Since x >= a +
  // 1, the first b is about 2 or more and its reciprocal needs no floor.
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

// Evaluates the fraction for the incomplete beta by modified Lentz, without the front factor or
// the division by a, which beta_regularized applies. Each pass takes one even and one odd
// coefficient, in that order. The floors keep a vanishing denominator from producing a division by
// zero.
double beta_continued_fraction(double a, double b, double x) noexcept {
  auto floor_tiny = [](double v) { return std::fabs(v) < kTiny ? kTiny : v; };
  auto reciprocal = [](double v) { return std::fabs(v) < kTiny ? kBig : 1.0 / v; };
  const double s = a + b;
  const double ap = a + 1.0;
  const double am = a - 1.0;
  double c = 1.0;
  double d = reciprocal(1.0 - s * x / ap);
  double h = d;
  for (int m = 1; m <= 9999; ++m) {
    const double m2 = 2.0 * m;
    const double even = m * (b - m) * x / ((am + m2) * (a + m2));
    d = reciprocal(1.0 + even * d);
    c = floor_tiny(1.0 + even / c);
    h *= d * c;
    const double odd = -(a + m) * (s + m) * x / ((a + m2) * (ap + m2));
    d = reciprocal(1.0 + odd * d);
    c = floor_tiny(1.0 + odd / c);
    const double step = d * c;
    h *= step;
    if (std::fabs(step - 1.0) < 1e-16) break;
  }
  return h;
}

double beta_regularized(double x, double a, double b) noexcept {
  if (!(a > 0.0) || !(b > 0.0) || !(x >= 0.0 && x <= 1.0)) return std::nan("");
  // The end points return here because the front factor takes the logarithms of both x and 1 - x.
  if (x == 0.0) return 0.0;
  if (x == 1.0) return 1.0;
  if (!(std::min(a, b) <= kMaxBetaShape)) return std::nan("");
  if (std::max(a, b) >= kLargeShape) return bm::ibeta(a, b, x, BoostPolicy());
  const double front = std::exp(std::log(x) * a - (log_gamma(a) + log_gamma(b) - log_gamma(a + b)) +
                                std::log(1.0 - x) * b);
  // The fraction converges fast only below this bound; above it the symmetry I_x(a, b) = 1 -
  // I_(1-x)(b, a) is used. For a = b = 1 the bound is 0.5: x = 0.25 gives 0.1875 · (4/3) / 1 =
  // 0.25, and x = 0.75 gives 1 - 0.25.
  if (x < (a + 1.0) / (a + b + 2.0)) return front * beta_continued_fraction(a, b, x) / a;
  return 1.0 - front * beta_continued_fraction(b, a, 1.0 - x) / b;
}

// Asks for the complement directly: subtracting the lower value from 1 would turn an upper tail of
// 1e-20 into 0.
double beta_regularized_upper(double x, double a, double b) noexcept {
  if (!(a > 0.0) || !(b > 0.0) || !(x >= 0.0 && x <= 1.0) || !(std::min(a, b) <= kMaxBetaShape)) {
    return std::nan("");
  }
  return bm::ibetac(a, b, x, BoostPolicy());
}

double log_beta(double a, double b) noexcept {
  return (log_gamma(b) + log_gamma(a)) - log_gamma(a + b);
}

// Density of the gamma distribution with scale 1; a caller with another scale must divide x and
// the result by it.
double gamma_density(double a, double x) noexcept {
  if (!(a > 0.0) || !std::isfinite(a) || !(x >= 0.0)) return std::nan("");
  return bm::gamma_p_derivative(a, x, BoostPolicy());
}

// The argument order is a, b, x, whereas beta_regularized takes x first; all three are doubles, so
// the compiler cannot catch a swap.
double beta_density(double a, double b, double x) noexcept {
  if (!(a > 0.0) || !(b > 0.0) || !(std::min(a, b) <= kMaxBetaShape) ||
      !(x >= 0.0 && x <= 1.0)) {
    return std::nan("");
  }
  return bm::ibeta_derivative(a, b, x, BoostPolicy());
}

// Gives Γ(a) / Γ(a + delta), so a = 3 and delta = 2 yield 2 / 24. Taking the ratio as a whole
// works even where both gammas would overflow. delta may be negative while a + delta stays
// positive.
double gamma_delta_ratio(double a, double delta) noexcept {
  if (!(a > 0.0) || !(a + delta > 0.0) || !std::isfinite(a) || !std::isfinite(delta)) {
    return std::nan("");
  }
  return bm::tgamma_delta_ratio(a, delta, BoostPolicy());
}

namespace {

// ln(x!) - ln(sqrt(2 pi x) (x / e)^x), the error of Stirling's formula:
// exact values below 16, the asymptotic series above.
double stirling_error(double x) noexcept {
  constexpr double kExact[16] = {
      0.0,  // x = 0 is not used
      0.0810614667953272582196703,  0.0413406959554092940938221,
      0.0276779256849983391487893,  0.0207906721037650931115228,
      0.0166446911898211921631949,  0.0138761288230707479987457,
      0.0118967099458917700950557,  0.0104112652619720964974786,
      0.00925546218271273291772864, 0.00833056343336287125646932,
      0.00757367548795184079497202, 0.00694284010720952986566415,
      0.00640899418800420706843963, 0.00595137011275884773562442,
      0.00555473355196280137103869,
  };

  // x must be above zero; binomial_mass ensures this by returning early for k = 0 and k = n.
  // Fractional x below 16 has no table entry and is computed from the definition.
  if (x < 16.0) {
    if (x == std::trunc(x) && x >= 1.0) return kExact[static_cast<int>(x)];
    return log_gamma(x + 1.0) - (x + 0.5) * std::log(x) + x - kHalfLogTwoPi;
  }
  constexpr double s0 = 1.0 / 12, s1 = 1.0 / 360, s2 = 1.0 / 1260, s3 = 1.0 / 1680,
                   s4 = 1.0 / 1188;
  const double xx = x * x;
  // The larger x is, the faster the series terms shrink, so fewer of them are needed for full
  // precision.
  if (x > 500) return (s0 - s1 / xx) / x;
  if (x > 80) return (s0 - (s1 - s2 / xx) / xx) / x;
  if (x > 35) return (s0 - (s1 - (s2 - s3 / xx) / xx) / xx) / x;
  return (s0 - (s1 - (s2 - (s3 - s4 / xx) / xx) / xx) / xx) / x;
}

// x ln(x / m) + m - x, the deviance term, by its series where x and m are
// close and the plain form would cancel.
double deviance(double x, double m) noexcept {
  // With v = (x - m) / (x + m), the value is (x - m)v + 2x(v³/3 + v⁵/5 + ...). Here |v| < 0.1, so
  // each term is under a hundredth of the one before. For x = 11 and m = 10 the first two parts
  // are 0.047619 + 0.000792, against a full value of 0.048412.
  if (std::fabs(x - m) < 0.1 * (x + m)) {
    double v = (x - m) / (x + m);
    double s = (x - m) * v;
    double ej = 2 * x * v;
    v *= v;
    for (int j = 1; j < 1000; ++j) {
      ej *= v;
      const double next = s + ej / (2 * j + 1);
      if (next == s) return next;
      s = next;
    }
    return s;
  }
  return x * std::log(x / m) + m - x;
}

}  // namespace

double binomial_mass(double k, double n, double p) noexcept {
  if (!(p > 0.0 && p < 1.0) || !(k >= 0.0 && k <= n) || !std::isfinite(n)) return std::nan("");
  const double q = 1.0 - p;
  // Both ends need their own form, since the general one would divide by zero there. log1p keeps
  // the digits of a tiny p that 1 - p rounds away. n = 0 also lands here and gives 1.
  if (k == 0.0) return std::exp(n * std::log1p(-p));
  if (k == n) return std::exp(n * std::log(p));
  // Loader's saddle-point form: the large factorials and powers cancel on paper, leaving small
  // corrections. For k = 1, n = 2, p = 0.5 both deviances are 0, exp(lc) is 0.8862 and the root is
  // 1.7725, which gives 0.5.
  const double lc = stirling_error(n) - stirling_error(k) - stirling_error(n - k) -
                    deviance(k, n * p) - deviance(n - k, n * q);
  const double f = (2.0 * std::numbers::pi * k / n) * (1.0 - k / n);
  return std::exp(lc) / std::sqrt(f * n);
}

// Maclaurin series of erf: t carries (-1)^n y^(2n+1) / n!, and the divisor 2n + 1 enters only the
// added term. It suits small |y|, as the alternating terms grow and cancel for larger ones.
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
  // erfc(y) = Q(1/2, y²) for positive y, which keeps far tails as small numbers; for negative y
  // the result is 1 + P(1/2, y²), tending to 2.
  if (y >= 0.5) return gamma_q(0.5, y * y);
  return 1.0 + gamma_p(0.5, y * y);
}

// The sign is flipped so that a very negative z reads the small erfc tail itself, not a difference
// from 1.
double normal_cdf(double z) noexcept { return 0.5 * complementary_error(z / -std::numbers::sqrt2); }

double normal_density(double z) noexcept { return std::exp(-0.5 * z * z) / kRootTwoPi; }

namespace {

// Acklam's rational approximation of the normal quantile (relative error
// about 1.15e-9), the start of the refinement below.
constexpr double kAcklamA[6] = {-3.969683028665376e+01, 2.209460984245205e+02,
                                -2.759285104469687e+02, 1.383577518672690e+02,
                                -3.066479806614716e+01, 2.506628277459239e+00};
constexpr double kAcklamB[5] = {-5.447609879822406e+01, 1.615858368580409e+02,
                                -1.556989798598866e+02, 6.680131188771972e+01,
                                -1.328068155288572e+01};
constexpr double kAcklamC[6] = {-7.784894002430293e-03, -3.223964580411365e-01,
                                -2.400758277161838e+00, -2.549732539343734e+00,
                                4.374664141464968e+00,  2.938163982698783e+00};
constexpr double kAcklamD[4] = {7.784695709041462e-03, 3.224671290700398e-01,
                                2.445134137142996e+00, 3.754408661907416e+00};

// Here q is sqrt(-2 ln p) for the tail probability, not the p - 0.5 of the central branch. The
// result is the negative lower-tail quantile, which the upper tail negates.
double acklam_tail(double q) noexcept {
  const double* c = kAcklamC;
  const double* d = kAcklamD;
  return (((((c[0] * q + c[1]) * q + c[2]) * q + c[3]) * q + c[4]) * q + c[5]) /
         ((((d[0] * q + d[1]) * q + d[2]) * q + d[3]) * q + 1.0);
}

double acklam_estimate(double p) noexcept {
  if (p < 0.02425) return acklam_tail(std::sqrt(-2.0 * std::log(p)));
  if (p > 0.97575) return -acklam_tail(std::sqrt(-2.0 * std::log(1.0 - p)));
  const double* a = kAcklamA;
  const double* b = kAcklamB;
  const double q = p - 0.5;
  const double r = q * q;
  return (((((a[0] * r + a[1]) * r + a[2]) * r + a[3]) * r + a[4]) * r + a[5]) * q /
         (((((b[0] * r + b[1]) * r + b[2]) * r + b[3]) * r + b[4]) * r + 1.0);
}

// One Halley step on Φ(x) - p.
double halley_step(double x, double p) noexcept {
  const double e = 0.5 * complementary_error(x / -std::numbers::sqrt2) - p;
  // u is the error divided by the density at x, the plain Newton step. The divisor 1 + xu/2 adds
  // the curvature, using that the density's derivative is -x times the density.
  const double u = (e * kRootTwoPi) * std::exp(x * x * 0.5);
  return x - u / (x * u * 0.5 + 1.0);
}

}  // namespace

// The ends 0 and 1 give NaN, not infinities. Two steps refine the estimate; p = 0.5 starts at 0
// with zero error and stays there.
double normal_inverse(double p) noexcept {
  if (!(p > 0.0 && p < 1.0)) return std::nan("");
  const double estimate = acklam_estimate(p);
  // Far in the tails exp(x^2 / 2) can overflow; a step that leaves the
  // finite numbers is dropped and the previous value kept.
  const double first = halley_step(estimate, p);
  if (!std::isfinite(first)) return estimate;
  const double second = halley_step(first, p);
  if (!std::isfinite(second)) return first;
  return second;
}

}  // namespace tavix
