// The statistical module's implementations and the routines its families
// share.
//
// Private to the library: the registry reaches these functions only through
// the entries of `statistical_catalogue()` (statistical_catalogue.cpp). Every
// implementation has the registry's calling shape, reads its arguments in
// parameter order with the accessors of args.h, stops at the first error and
// ends with `finish_result`, so a failure is always an error value and a NaN
// or infinite outcome becomes #NUM!.
//
// Shared conventions of the families:
//  - sums are taken in collection order from -0; a mean is sum / count and
//    sums of powers of deviations are a second pass after the mean;
//  - sorting is ascending in IEEE 754 total order and stable; equality of
//    numbers (ties, modes) is plain floating-point ==;
//  - counts (trials, degrees of freedom, tails, types) are truncated toward
//    zero when read; probabilities, means and scales are not.
#pragma once

#include <cmath>
#include <cstddef>
#include <span>
#include <vector>

#include "sheet/core/value.h"
#include "sheet/functions/detail/args.h"
#include "sheet/functions/registry.h"

namespace tavix::stat {

using Args = std::span<const FunctionArg>;

inline CellFailure num_error() noexcept { return CellFailure{CellError::Num}; }
inline CellFailure div0_error() noexcept { return CellFailure{CellError::Div0}; }
inline CellFailure na_error() noexcept { return CellFailure{CellError::NA}; }
inline CellFailure value_error() noexcept { return CellFailure{CellError::Value}; }

// An optional argument counts as given when the call has position i and its
// value is not empty or came from a reference (a reference to a blank cell
// is given; a position left empty between commas is not).
inline bool optional_given(Args args, size_t i) noexcept {
  return i < args.size() && (!args[i].value.is_empty() || args[i].from_reference);
}

// Sum in order from -0 (a sum over nothing is -0, reported as 0).
double sum_in_order(std::span<const double> xs) noexcept;
// Σ (x - mean)², a second pass after the mean.
double squared_deviations(std::span<const double> xs, double mean) noexcept;
// The sum of squared deviations over n - 1; #DIV/0! for fewer than two.
FnResult<double> sample_variance(std::span<const double> xs) noexcept;

// The numbers of all arguments by the mode rule: numbers taken, text and
// booleans skipped (by reference or not), an empty argument #VALUE!, arrays
// their number elements, the first error ends.
FnResult<std::vector<double>> collect_mode_numbers(Args args);

// Arguments i and j as arrays of equal element count (else #N/A), walked
// together in row-major order: an error of the first, then of the second,
// ends the walk; positions where both are numbers are kept; anything else
// (text, booleans, blanks on either side) is skipped without coercion.
struct NumberPairs {
  std::vector<double> first;
  std::vector<double> second;
};
FnResult<NumberPairs> collect_number_pairs(Args args, size_t i, size_t j);

// ---- Student t, chi-squared, F (stat_continuous.cpp) ----

// The probability that a t variable with df degrees of freedom exceeds |t|:
// half the incomplete beta at df / (t² + df).
double t_upper_tail(double t, double df) noexcept;

// x with g(x) = p for a monotone probability function g, or NaN: f = g - p
// is evaluated at lo and hi; while hi < max and f(lo0) f(hi) > 0 (the first
// lower value, at most 200 times) the bracket moves up (lo = hi, hi doubled,
// capped at max); then at most 300 bisection steps to a relative width of
// 1e-15. At most 503 evaluations of g.
template <class G>
double bracket_and_bisect(G&& g, double p, double lo, double hi, double max) {
  auto f = [&](double x) { return g(x) - p; };
  const double f_lo0 = f(lo);
  double f_hi = f(hi);
  for (int grow = 0; grow < 200 && hi < max && f_lo0 * f_hi > 0; ++grow) {
    lo = hi;
    hi = std::isnan(max) ? 2 * hi : std::fmin(2 * hi, max);
    f_hi = f(hi);
  }
  const double f_lo = f(lo);
  if (f_lo == 0) return lo;
  if (f_hi == 0) return hi;
  if (std::isnan(f_lo) || std::isnan(f_hi) || f_lo * f_hi > 0) return std::nan("");
  for (int step = 0; step < 300; ++step) {
    const double mid = (hi + lo) * 0.5;
    if (mid <= lo || mid >= hi) return mid;
    const double f_mid = f(mid);
    if (f_mid == 0) return mid;
    if ((f_mid < 0) == (f_lo < 0)) {
      lo = mid;
    } else {
      hi = mid;
    }
    if (std::fabs(hi - lo) <= 1e-15 * std::fmax(std::fabs(mid), 1e-300)) return (hi + lo) * 0.5;
  }
  return (hi + lo) * 0.5;
}

double t_upper_inverse(double df, double p);
double gamma_inverse(double alpha, double beta, double p);
double beta_inverse(double alpha, double beta, double p);

// ---- Discrete distributions (stat_discrete.cpp) ----
double binomial_pmf(double k, double n, double p) noexcept;
double binomial_cdf(double k, double n, double p) noexcept;
double hypergeometric_pmf(double k, double n, double big_k, double big_n) noexcept;
double log_binomial_coefficient(double a, double b) noexcept;

// ---- Descriptive statistics (stat_descriptive.cpp) ----
Value fn_average(Args, EvalContext&);
Value fn_averagea(Args, EvalContext&);
Value fn_stdev(Args, EvalContext&);  // also STDEV.S
Value fn_stdev_p(Args, EvalContext&);  // also STDEVP
Value fn_stdeva(Args, EvalContext&);
Value fn_stdevpa(Args, EvalContext&);
Value fn_var(Args, EvalContext&);  // also VAR.S
Value fn_var_p(Args, EvalContext&);  // also VARP
Value fn_vara(Args, EvalContext&);
Value fn_varpa(Args, EvalContext&);
Value fn_min(Args, EvalContext&);
Value fn_mina(Args, EvalContext&);
Value fn_max(Args, EvalContext&);
Value fn_maxa(Args, EvalContext&);
Value fn_count(Args, EvalContext&);
Value fn_counta(Args, EvalContext&);
Value fn_countblank(Args, EvalContext&);
Value fn_devsq(Args, EvalContext&);
Value fn_avedev(Args, EvalContext&);
Value fn_geomean(Args, EvalContext&);
Value fn_harmean(Args, EvalContext&);
Value fn_kurt(Args, EvalContext&);
Value fn_skew(Args, EvalContext&);
Value fn_skew_p(Args, EvalContext&);
Value fn_standardize(Args, EvalContext&);
Value fn_fisher(Args, EvalContext&);
Value fn_fisherinv(Args, EvalContext&);

// ---- Order statistics and ranking (stat_order.cpp) ----
Value fn_median(Args, EvalContext&);
Value fn_mode(Args, EvalContext&);  // also MODE.SNGL
Value fn_mode_mult(Args, EvalContext&);
Value fn_large(Args, EvalContext&);
Value fn_small(Args, EvalContext&);
Value fn_rank(Args, EvalContext&);  // also RANK.EQ
Value fn_rank_avg(Args, EvalContext&);
Value fn_percentile(Args, EvalContext&);  // also PERCENTILE.INC
Value fn_percentile_exc(Args, EvalContext&);
Value fn_quartile(Args, EvalContext&);  // also QUARTILE.INC
Value fn_quartile_exc(Args, EvalContext&);
// The same over an array of k (quart, number, order): the data set is read
// and sorted once for all the elements (FunctionSpec::lifted).
Value lifted_large(Args, EvalContext&);
Value lifted_small(Args, EvalContext&);
Value lifted_rank(Args, EvalContext&);
Value lifted_rank_avg(Args, EvalContext&);
Value lifted_percentile(Args, EvalContext&);
Value lifted_percentile_exc(Args, EvalContext&);
Value lifted_quartile(Args, EvalContext&);
Value lifted_quartile_exc(Args, EvalContext&);
Value lifted_percentrank(Args, EvalContext&);
Value lifted_percentrank_exc(Args, EvalContext&);
Value lifted_trimmean(Args, EvalContext&);
// Their marks: LARGE(array, k), RANK(number, ref, [order]) and
// PERCENTRANK(array, x, [significance]).
inline constexpr uint8_t kMarksDataScalar[] = {0, 1};
inline constexpr uint8_t kMarksRank[] = {1, 0, 1};
inline constexpr uint8_t kMarksDataTwoScalars[] = {0, 1, 1};
Value fn_percentrank(Args, EvalContext&);  // also PERCENTRANK.INC
Value fn_percentrank_exc(Args, EvalContext&);
Value fn_trimmean(Args, EvalContext&);
Value fn_frequency(Args, EvalContext&);

// ---- Paired data (stat_paired.cpp) ----
Value fn_correl(Args, EvalContext&);  // also PEARSON
Value fn_rsq(Args, EvalContext&);
Value fn_slope(Args, EvalContext&);
Value fn_intercept(Args, EvalContext&);
Value fn_steyx(Args, EvalContext&);
Value fn_forecast(Args, EvalContext&);  // also FORECAST.LINEAR
Value fn_covariance_p(Args, EvalContext&);  // also COVAR
Value fn_covariance_s(Args, EvalContext&);
Value fn_prob(Args, EvalContext&);

// ---- Regression (stat_regression.cpp) ----
Value fn_trend(Args, EvalContext&);
Value fn_growth(Args, EvalContext&);
Value fn_linest(Args, EvalContext&);
Value fn_logest(Args, EvalContext&);

// ---- Normal family (stat_normal.cpp) ----
Value fn_norm_dist(Args, EvalContext&);
Value fn_norm_inv(Args, EvalContext&);
Value fn_norm_s_dist(Args, EvalContext&);
Value fn_norm_s_inv(Args, EvalContext&);
Value fn_lognorm_dist(Args, EvalContext&);
Value fn_lognorm_inv(Args, EvalContext&);
Value fn_expon_dist(Args, EvalContext&);
Value fn_weibull_dist(Args, EvalContext&);
Value fn_confidence_norm(Args, EvalContext&);  // also CONFIDENCE
Value fn_phi(Args, EvalContext&);
Value fn_gauss(Args, EvalContext&);

// ---- Student t, chi-squared, F (stat_continuous.cpp) ----
Value fn_t_dist(Args, EvalContext&);
Value fn_t_dist_2t(Args, EvalContext&);
Value fn_t_dist_rt(Args, EvalContext&);
Value fn_tdist(Args, EvalContext&);
Value fn_t_inv(Args, EvalContext&);
Value fn_t_inv_2t(Args, EvalContext&);  // also TINV
Value fn_confidence_t(Args, EvalContext&);
Value fn_chisq_dist(Args, EvalContext&);
Value fn_chisq_dist_rt(Args, EvalContext&);  // also CHIDIST
Value fn_chisq_inv(Args, EvalContext&);
Value fn_chisq_inv_rt(Args, EvalContext&);  // also CHIINV
Value fn_f_dist(Args, EvalContext&);
Value fn_f_dist_rt(Args, EvalContext&);  // also FDIST
Value fn_f_inv(Args, EvalContext&);
Value fn_f_inv_rt(Args, EvalContext&);  // also FINV

// ---- Gamma and beta (stat_gamma_beta.cpp) ----
Value fn_gamma(Args, EvalContext&);
Value fn_gammaln(Args, EvalContext&);  // also GAMMALN.PRECISE
Value fn_gamma_dist(Args, EvalContext&);
Value fn_gamma_inv(Args, EvalContext&);
Value fn_beta_dist(Args, EvalContext&);
Value fn_betadist(Args, EvalContext&);
Value fn_beta_inv(Args, EvalContext&);

// ---- Discrete distributions and tests (stat_discrete.cpp) ----
Value fn_binom_dist(Args, EvalContext&);
Value fn_binom_dist_range(Args, EvalContext&);
Value fn_binom_inv(Args, EvalContext&);  // also CRITBINOM
Value fn_poisson_dist(Args, EvalContext&);
Value fn_hypgeom_dist(Args, EvalContext&);
Value fn_negbinom_dist(Args, EvalContext&);
Value fn_t_test(Args, EvalContext&);
Value fn_f_test(Args, EvalContext&);
Value fn_chisq_test(Args, EvalContext&);
Value fn_z_test(Args, EvalContext&);

}  // namespace tavix::stat
