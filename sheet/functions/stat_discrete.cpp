// Discrete distributions (binomial, Poisson, hypergeometric, negative
// binomial) and the tests on data sets (T.TEST, F.TEST, CHISQ.TEST,
// Z.TEST).
//
// Explicit sums are bounded: the binomial sum runs only up to 10,000
// trials (beyond, the incomplete beta function), the Poisson sum up to
// k = 1000 (beyond, the incomplete gamma function), BINOM.DIST.RANGE sums
// at most 10,001 terms and a cumulative hypergeometric sum beyond 1,000,000
// terms is refused.
//
// Large shapes: a binomial or negative binomial term of 100 or more trials
// is formed by the saddle-point form `binomial_mass` and a Poisson term
// with mean or count of 100 or more by Boost.Math's gamma density, since
// the plain log-gamma differences lose digits there (BINOM.DIST(5e14, 1e15,
// 0.5, FALSE) was off by a factor of 40).
#include <algorithm>
#include <cmath>
#include <vector>

#include "sheet/functions/detail/special.h"
#include "sheet/functions/detail/stat_impl.h"

namespace tavix::stat {

namespace {

// Term i of the binomial sums for 0 < p < 1.
double binomial_term(double i, double n, double p) noexcept {
  if (n >= kLargeShape) return binomial_mass(i, n, p);
  return std::exp((n - i) * std::log(1 - p) +
                  (i * std::log(p) + (log_gamma(n + 1) - log_gamma(i + 1) - log_gamma(n - i + 1))));
}

// Term i of the sums with the rules for p = 0 and p = 1.
double binomial_sum_term(double i, double n, double p) noexcept {
  if (p == 0) return i == 0 ? 1.0 : 0.0;
  if (p == 1) return i == n ? 1.0 : 0.0;
  return binomial_term(i, n, p);
}

// The mass of a Poisson variable with mean lambda > 0 at the count i.
double poisson_term(double i, double lambda) noexcept {
  if (lambda >= kLargeShape || i >= kLargeShape) return gamma_density(i + 1, lambda);
  return std::exp(std::log(lambda) * i - lambda - log_gamma(i + 1));
}

FnResult<double> count_arg(Args args, size_t i) {
  TAVIX_TRY(x, arg_number(args, i));
  return std::trunc(x);
}

}  // namespace

double binomial_pmf(double k, double n, double p) noexcept {
  if (k < 0 || k > n) return 0;
  if (p == 0) return k == 0 ? 1.0 : 0.0;
  if (p == 1) return k == n ? 1.0 : 0.0;
  if (n >= kLargeShape) return binomial_term(k, n, p);
  return std::exp(log_gamma(n + 1) - log_gamma(k + 1) - log_gamma(n - k + 1) + std::log(p) * k +
                  std::log(1 - p) * (n - k));
}

double binomial_cdf(double k, double n, double p) noexcept {
  if (k < 0) return 0;
  if (k >= n) return 1;
  if (n <= 10000) {
    double sum = 0;
    for (double i = 0; i <= k; ++i) sum += binomial_sum_term(i, n, p);
    return std::fmin(sum, 1.0);
  }
  if (p == 0) return 1;
  if (p == 1) return 0;
  return beta_regularized(1 - p, n - k, k + 1);
}

double log_binomial_coefficient(double a, double b) noexcept {
  return log_gamma(a + 1) - log_gamma(b + 1) - log_gamma(a - b + 1);
}

double hypergeometric_pmf(double k, double n, double big_k, double big_n) noexcept {
  return std::exp(
      (log_gamma(big_n - big_k + 1) - log_gamma(n - k + 1) - log_gamma(big_n - big_k - (n - k) + 1)) +
      (log_gamma(big_k + 1) - log_gamma(k + 1) - log_gamma(big_k - k + 1)) -
      (log_gamma(big_n + 1) - log_gamma(n + 1) - log_gamma(big_n - n + 1)));
}

Value fn_binom_dist(Args args, EvalContext&) {
  TAVIX_TRY(k, count_arg(args, 0));
  TAVIX_TRY(n, count_arg(args, 1));
  TAVIX_TRY(p, arg_number(args, 2));
  TAVIX_TRY(cumulative, arg_bool(args, 3));
  if (k < 0 || k > n || p < 0 || p > 1) return num_error();
  return finish_result(cumulative ? binomial_cdf(k, n, p) : binomial_pmf(k, n, p));
}

Value fn_binom_dist_range(Args args, EvalContext&) {
  TAVIX_TRY(n, count_arg(args, 0));
  TAVIX_TRY(p, arg_number(args, 1));
  TAVIX_TRY(s, count_arg(args, 2));
  double s2 = s;
  if (args.size() >= 4 && optional_given(args, 3)) {
    TAVIX_TRY(second, count_arg(args, 3));
    s2 = second;
  }
  if (!(n >= 0 && n <= 1e15) || !(s2 <= n) || !(s <= n) || !(p >= 0 && p <= 1) || !(s >= 0) ||
      !(s <= s2)) {
    return num_error();
  }
  if (s2 - s > 10000) return finish_result(binomial_cdf(s2, n, p) - binomial_cdf(s - 1, n, p));
  double sum = 0;
  for (double i = s; i <= s2; ++i) sum += binomial_sum_term(i, n, p);
  return finish_result(sum);
}

Value fn_binom_inv(Args args, EvalContext&) {
  TAVIX_TRY(n, count_arg(args, 0));
  TAVIX_TRY(p, arg_number(args, 1));
  TAVIX_TRY(alpha, arg_number(args, 2));
  if (n < 0 || !(p >= 0 && p <= 1) || !(alpha >= 0 && alpha <= 1)) return num_error();
  const double at_zero = binomial_cdf(0, n, p);
  if (std::isnan(at_zero)) return num_error();
  if (alpha <= at_zero) return finish_result(0.0);
  if (n <= 1) return finish_result(n);
  double lo = 0;
  double hi = n;
  while (hi - lo > 1) {
    const double mid = std::floor((hi + lo) * 0.5);
    // Above 2^53 neighbouring doubles lie more than 1 apart, so the midpoint
    // can fall on an end and the halving would go on for ever; no count in
    // between can be told apart any more.
    if (mid <= lo || mid >= hi) break;
    const double c = binomial_cdf(mid, n, p);
    // Beyond the reach of the incomplete beta function (both shapes above
    // 2^53) the search has nothing to go by.
    if (std::isnan(c)) return num_error();
    if (c >= alpha) {
      hi = mid;
    } else {
      lo = mid;
    }
  }
  return finish_result(hi);
}

Value fn_poisson_dist(Args args, EvalContext&) {
  TAVIX_TRY(k, count_arg(args, 0));
  TAVIX_TRY(lambda, arg_number(args, 1));
  TAVIX_TRY(cumulative, arg_bool(args, 2));
  if (k < 0 || lambda < 0) return num_error();
  if (cumulative) {
    if (lambda == 0) return finish_result(1.0);
    if (k > 1000) return finish_result(gamma_q(k + 1, lambda));
    double sum = 0;
    for (double i = 0; i <= k; ++i) sum += poisson_term(i, lambda);
    return finish_result(std::fmin(sum, 1.0));
  }
  if (lambda == 0) return finish_result(k == 0 ? 1.0 : 0.0);
  return finish_result(poisson_term(k, lambda));
}

Value fn_hypgeom_dist(Args args, EvalContext&) {
  TAVIX_TRY(k, count_arg(args, 0));
  TAVIX_TRY(n, count_arg(args, 1));
  TAVIX_TRY(big_k, count_arg(args, 2));
  TAVIX_TRY(big_n, count_arg(args, 3));
  bool cumulative = false;  // HYPGEOMDIST: the exact count
  if (args.size() >= 5) {
    TAVIX_TRY(c, arg_bool(args, 4));
    cumulative = c;
  }
  if (k > std::fmin(n, big_k) || big_n < big_k || big_n < n || k < 0 || n <= 0 || big_k <= 0 ||
      big_n <= 0) {
    return num_error();
  }
  const double h = std::fmax(0.0, n - big_n + big_k);
  if (k < h) return num_error();
  if (!cumulative) return finish_result(hypergeometric_pmf(k, n, big_k, big_n));
  if (k - h > 1000000 || h + 1 == h) return num_error();
  double sum = 0;
  for (double i = h; i <= k; ++i) sum += hypergeometric_pmf(i, n, big_k, big_n);
  return finish_result(std::fmin(sum, 1.0));
}

Value fn_negbinom_dist(Args args, EvalContext&) {
  TAVIX_TRY(f, count_arg(args, 0));
  TAVIX_TRY(s, count_arg(args, 1));
  TAVIX_TRY(p, arg_number(args, 2));
  bool cumulative = false;  // NEGBINOMDIST: the exact count
  if (args.size() > 3) {
    TAVIX_TRY(c, arg_bool(args, 3));
    cumulative = c;
  }
  if (f < 0 || s < 1 || p < 0 || p > 1) return num_error();
  if (cumulative) return finish_result(p == 0 ? 0.0 : beta_regularized(p, s, f + 1));
  if (p == 0 || p == 1) return finish_result(f == 0 && p == 1 ? 1.0 : 0.0);
  // The last of f + s trials is the s-th success: s / (f + s) of the
  // binomial probability of s successes in f + s trials.
  if (f + s >= kLargeShape) return finish_result(s / (f + s) * binomial_mass(s, f + s, p));
  return finish_result(
      std::exp(std::log(p) * s + log_binomial_coefficient(f + s - 1, s - 1) + std::log(1 - p) * f));
}

Value fn_t_test(Args args, EvalContext&) {
  TAVIX_TRY(tails_arg, arg_number(args, 2));
  const double tails = std::trunc(tails_arg);
  TAVIX_TRY(type_arg, arg_number(args, 3));
  const double type = std::trunc(type_arg);
  if ((tails != 1 && tails != 2) || !(type >= 1 && type <= 3)) return num_error();
  double t = 0;
  double df = 0;
  if (type == 1) {
    TAVIX_TRY(pairs, collect_number_pairs(args, 0, 1));
    const size_t count = pairs.first.size();
    if (count < 2) return div0_error();
    const auto n = static_cast<double>(count);
    std::vector<double> d(count);
    for (size_t i = 0; i < count; ++i) d[i] = pairs.first[i] - pairs.second[i];
    const double mean = sum_in_order(d) / n;
    const double variance = squared_deviations(d, mean) / (n - 1);
    if (variance == 0) return div0_error();
    const double se = std::sqrt(variance) / std::sqrt(n);
    t = mean / se;
    df = n - 1;
  } else {
    TAVIX_TRY(numbers1, numbers_of_value(args[0].value));
    TAVIX_TRY(numbers2, numbers_of_value(args[1].value));
    TAVIX_TRY(variance1, sample_variance(numbers1));
    TAVIX_TRY(variance2, sample_variance(numbers2));
    const auto size1 = static_cast<double>(numbers1.size());
    const auto size2 = static_cast<double>(numbers2.size());
    const double mean1 = sum_in_order(numbers1) / size1;
    const double mean2 = sum_in_order(numbers2) / size2;
    double se;
    if (type == 3) {
      const double s1 = variance1 / size1;
      const double s2 = variance2 / size2;
      const double s = s2 + s1;
      if (s == 0) return div0_error();
      se = std::sqrt(s);
      df = s * s / ((s2 * s2) / (size2 - 1) + (s1 * s1) / (size1 - 1));
    } else {
      df = size1 + size2 - 2;
      const double s =
          (1 / size2 + 1 / size1) * (((size2 - 1) * variance2 + (size1 - 1) * variance1) / df);
      if (s == 0) return div0_error();
      se = std::sqrt(s);
    }
    t = (mean1 - mean2) / se;
  }
  return finish_result(tails * (0.5 * beta_regularized(df / (t * t + df), df / 2, 0.5)));
}

Value fn_f_test(Args args, EvalContext&) {
  if (args.empty()) return value_error();
  TAVIX_TRY(numbers1, numbers_of_value(args[0].value));
  if (args.size() < 2) return value_error();
  TAVIX_TRY(numbers2, numbers_of_value(args[1].value));
  if (numbers1.size() < 2 || numbers2.size() < 2) return div0_error();
  TAVIX_TRY(variance1, sample_variance(numbers1));
  TAVIX_TRY(variance2, sample_variance(numbers2));
  if (variance1 == 0 || variance2 == 0) return div0_error();
  const double f = variance1 / variance2;
  const auto d1 = static_cast<double>(numbers1.size() - 1);
  const auto d2 = static_cast<double>(numbers2.size() - 1);
  const double c = f <= 0 ? 0.0 : beta_regularized(f * d1 / (f * d1 + d2), d1 / 2, d2 / 2);
  return finish_result(std::fmin(1.0, 2 * std::fmin(c, 1 - c)));
}

Value fn_chisq_test(Args args, EvalContext&) {
  if (args.size() < 2) return value_error();
  const Value actual_value = value_as_array(args[0].value);
  const Value expected_value = value_as_array(args[1].value);
  const Array& actual = actual_value.as_array();
  const Array& expected = expected_value.as_array();
  if (actual.rows != expected.rows || actual.cols != expected.cols) return na_error();
  double chi2 = 0;
  for (size_t i = 0; i < actual.data.size(); ++i) {
    const Value& a = actual.data[i];
    const Value& e = expected.data[i];
    if (a.is_error()) return CellFailure{a.as_error()};
    if (e.is_error()) return CellFailure{e.as_error()};
    if (a.is_number() && e.is_number()) {
      if (e.as_number() == 0) return div0_error();
      const double d = a.as_number() - e.as_number();
      chi2 += d * d / e.as_number();
    }
  }
  const auto count = static_cast<double>(actual.data.size());
  double df;
  if (actual.rows == 1 || actual.cols == 1) {
    df = count == 0 ? 0 : count - 1;
  } else {
    df = (static_cast<double>(actual.rows) - 1) * (static_cast<double>(actual.cols) - 1);
  }
  if (df == 0) return na_error();
  return finish_result(gamma_q(df / 2, chi2 / 2));
}

Value fn_z_test(Args args, EvalContext&) {
  if (args.empty()) return value_error();
  TAVIX_TRY(numbers, numbers_of_value(args[0].value));
  TAVIX_TRY(x, arg_number(args, 1));
  if (numbers.empty()) return na_error();
  const auto n = static_cast<double>(numbers.size());
  const double mean = sum_in_order(numbers) / n;
  double s;
  if (!optional_given(args, 2)) {
    if (numbers.size() == 1) return div0_error();
    s = std::sqrt(squared_deviations(numbers, mean) / (n - 1));
    if (s == 0) return div0_error();
  } else {
    TAVIX_TRY(sigma, arg_number(args, 2));
    if (sigma <= 0) return num_error();
    s = sigma;
  }
  const double z = (mean - x) / (s / std::sqrt(n));
  return finish_result(1 - normal_cdf(z));
}

}  // namespace tavix::stat
