#include "sheet/functions/detail/eng_bessel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "sheet/functions/detail/eng_impl.h"
#include "sheet/functions/detail/special.h"

namespace tavix::eng {

namespace {

const CellError kNum = CellError::Num;

struct Hankel {
  double first;   // the first-kind combination (J)
  double second;  // the second-kind combination (Y)
};

// Hankel's asymptotic expansion for y > 0, mu = 4n^2 and the phase chi. The
// series diverges: it is cut where its terms start to grow again, or once a
// term falls below 1e-17, after 200 terms at most.
FnResult<Hankel> asymptotic(double y, double mu, double chi) noexcept {
  double p = 0, q = 0;
  double t = 1, previous = 0;
  for (int k = 0; k < 200; ++k) {
    if (k > 0 && std::fabs(t) > std::fabs(previous)) break;
    const double signed_term = (k % 4 <= 1) ? t : -t;
    if (k % 2 == 0) {
      p += signed_term;
    } else {
      q += signed_term;
    }
    if (std::fabs(t) < 1e-17) break;
    previous = t;
    const double odd = 2.0 * k + 1;
    t = t * (mu - odd * odd) / ((8.0 * k + 8) * y);
  }
  const double a = std::sqrt(2 / (std::numbers::pi * y));
  const double c = std::cos(chi), s = std::sin(chi);
  const Hankel h{a * (p * c - q * s), a * (q * c + p * s)};
  if (!std::isfinite(h.first) || !std::isfinite(h.second)) return std::unexpected(kNum);
  return h;
}

// Orders 2 .. n from orders 0 and 1: f(i+1) = (2i/x) f(i) + sign · f(i-1)
// (sign -1 for Y, +1 for K). A step that overflows is #NUM!, not a quiet
// infinity carried on.
FnResult<double> recur(double f0, double f1, double x, int64_t n, double sign) noexcept {
  if (n == 0) return f0;
  for (int64_t i = 1; i < n; ++i) {
    const double f2 = (2.0 * double(i) / x) * f1 + sign * f0;
    if (!std::isfinite(f2)) return std::unexpected(kNum);
    f0 = f1;
    f1 = f2;
  }
  return f1;
}

// Y_0 and Y_1 for 0 < x <= 25: Miller's backward recurrence gives J_k(x)
// normalised by J_0 + 2 (J_2 + J_4 + ...) = 1, and Neumann's series turn
// those into Y_0 and Y_1.
FnResult<Hankel> neumann(double x) noexcept {
  const int64_t a = int64_t(std::ceil(x));
  const int64_t b = int64_t(std::sqrt(std::max(x, 1.0) * 40));
  int64_t w = a + b + 30;
  if (w % 2 != 0) ++w;
  // x <= 25 keeps w <= 86: the table has w + 2 <= 88 entries.
  std::array<double, 88> r{};
  r[size_t(w)] = 1e-30;
  for (int64_t f = w; f >= 1; --f) {
    double v = (2.0 * double(f) / x) * r[size_t(f)] - r[size_t(f + 1)];
    if (std::fabs(v) > 1e250) {
      for (double& e : r) e *= 1e-250;
      v *= 1e-250;
    }
    r[size_t(f - 1)] = v;
  }
  double evens = 0;
  for (int64_t k = 2; k <= w + 1; k += 2) evens += r[size_t(k)];
  const double s = r[0] + 2 * evens;
  if (s != 0) {
    for (double& e : r) e /= s;
  }
  const double g = std::log(x / 2) + std::numbers::egamma;
  double s0 = 0, s1 = 0;
  for (int64_t j = 1; j <= w / 2; ++j) {
    const double sign = (j % 2 != 0) ? -1.0 : 1.0;
    s0 += sign * r[size_t(2 * j)] / double(j);
    s1 += sign * (r[size_t(2 * j - 1)] - r[size_t(2 * j + 1)]) / double(j);
  }
  const double y0 = 2 * std::numbers::inv_pi * g * r[0] - 4 * std::numbers::inv_pi * s0;
  const double y1 = 2 * std::numbers::inv_pi * s1 - 2 * std::numbers::inv_pi * (r[0] / x - g * r[1]);
  if (!std::isfinite(y0) || !std::isfinite(y1)) return std::unexpected(kNum);
  return Hankel{y0, y1};
}

// K_nu(x) = integral over t >= 0 of exp(-x cosh t) cosh(nu t), trapezoids of
// width 0.02. cosh(nu t) enters through its logarithm, so the factor never
// overflows where the exponential has already made the term negligible.
double k_integral(double x, double nu) noexcept {
  constexpr double h = 0.02;
  double sum = std::exp(-x) / 2;
  for (double t = h;; t += h) {
    const double y = std::fabs(nu * t);
    const double ln_cosh = y + std::log(1 + std::exp(-2 * y)) - std::numbers::ln2;
    const double x_cosh = x * std::cosh(t);
    const double term = std::exp(ln_cosh - x_cosh);
    sum += term;
    if (!(t + h < 800) || (term < 1e-18 * sum && x_cosh > 50)) break;
  }
  return h * sum;
}

template <class F>
Value bessel_function(Args args, F f) {
  TAVIX_TRY(x, arg_number(args, 0));
  TAVIX_TRY(order, arg_number(args, 1));
  const double n = std::trunc(order);
  if (!(n >= 0 && n <= double(kMaxBesselOrder))) return Value::error(kNum);
  TAVIX_TRY(r, f(x, int64_t(n)));
  return finish_result(r);
}

}  // namespace

FnResult<double> bessel_j(double x, int64_t n) noexcept {
  const double order = double(n);
  const double points = std::ceil(2 * (std::fabs(x) + order) + 64);
  if (points <= kMaxBesselJPoints) {
    const int64_t count = int64_t(points);
    const double step = 2 * std::numbers::pi / points;
    auto f = [&](int64_t i) {
      const double theta = double(i) * step;
      return std::cos(order * theta - x * std::sin(theta));
    };
    // For whole n the integrand is even about pi: f(2 pi - t) = f(t). So
    // points i and N - i carry the same value, and the sum over all N
    // points is f(0) + 2 (f(1) + ... ) up to the middle, plus the middle
    // point itself when N is even: half the cosines for the same rule.
    double sum = 0;
    for (int64_t i = 1; 2 * i < count; ++i) sum += f(i);
    sum = f(0) + 2 * sum;
    if (count % 2 == 0) sum += f(count / 2);
    const double j = (1 / points) * sum;
    if (!std::isfinite(j)) return std::unexpected(kNum);
    return j;
  }
  const double y = std::fabs(x);
  TAVIX_TRY(h, asymptotic(y, 4 * order * order, y - (order / 2 + 0.25) * std::numbers::pi));
  return (x < 0 && n % 2 != 0) ? -h.first : h.first;
}

FnResult<double> bessel_y(double x, int64_t n) noexcept {
  if (!(x > 0)) return std::unexpected(kNum);
  double y0 = 0, y1 = 0;
  if (x > 25) {
    TAVIX_TRY(h0, asymptotic(x, 0, x - std::numbers::pi / 4));
    TAVIX_TRY(h1, asymptotic(x, 4, x - 3 * std::numbers::pi / 4));
    y0 = h0.second;
    y1 = h1.second;
  } else {
    TAVIX_TRY(m, neumann(x));
    y0 = m.first;
    y1 = m.second;
  }
  return recur(y0, y1, x, n, -1.0);
}

FnResult<double> bessel_i(double x, int64_t n) noexcept {
  if (x == 0) return n == 0 ? 1.0 : 0.0;
  const double order = double(n);
  // The leading factor (|x|/2)^n / n! in logarithms: it over- or
  // underflows long before the result does.
  const double lead = order * std::log(std::fabs(x) / 2) - log_gamma(order + 1);
  const double q = x * x / 4;
  double s = 1, t = 1;
  for (int64_t k = 1; k <= 1'000'000; ++k) {
    t = t * q / ((double(k) + order) * double(k));
    s += t;
    if (!std::isfinite(s)) return std::unexpected(kNum);
    if (t < 1e-17 * s) break;
  }
  const double i = std::exp(std::log(s) + lead);
  if (!std::isfinite(i)) return std::unexpected(kNum);
  return (x < 0 && n % 2 != 0) ? -i : i;
}

FnResult<double> bessel_k(double x, int64_t n) noexcept {
  if (!(x > 0)) return std::unexpected(kNum);
  const double k0 = k_integral(x, 0);
  const double k1 = n >= 1 ? k_integral(x, 1) : 0;
  if (!std::isfinite(k0) || !std::isfinite(k1)) return std::unexpected(kNum);
  return recur(k0, k1, x, n, 1.0);
}

Value fn_besselj(Args args, EvalContext&) { return bessel_function(args, bessel_j); }
Value fn_bessely(Args args, EvalContext&) { return bessel_function(args, bessel_y); }
Value fn_besseli(Args args, EvalContext&) { return bessel_function(args, bessel_i); }
Value fn_besselk(Args args, EvalContext&) { return bessel_function(args, bessel_k); }

}  // namespace tavix::eng
