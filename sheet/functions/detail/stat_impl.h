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
#include "sheet/functions/detail/function_body.h"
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
// The sample (over n - 1) or population (over n) variance; #DIV/0! for
// fewer than two numbers, or than one.
FnResult<double> variance_of(std::span<const double> xs, bool sample) noexcept;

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

// The arguments of CONFIDENCE.NORM and CONFIDENCE.T: alpha strictly between
// 0 and 1, a positive standard deviation and the sample size truncated, at
// least 1; #NUM! otherwise.
struct ConfidenceArgs {
  double alpha;
  double sd;
  double n;
};
FnResult<ConfidenceArgs> confidence_args(Args args);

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

// The arguments of GAMMA.DIST and WEIBULL.DIST (stat_gamma_beta.cpp): x,
// the shape alpha, the scale beta and the cumulative flag, all read before
// any is checked; #NUM! for a negative x or a shape or scale not positive.
struct ShapeScaleArgs {
  double x;
  double alpha;
  double beta;
  bool cumulative;
};
FnResult<ShapeScaleArgs> shape_scale_args(Args args);

// ---- Discrete distributions (stat_discrete.cpp) ----
double binomial_pmf(double k, double n, double p) noexcept;
double binomial_cdf(double k, double n, double p) noexcept;
double hypergeometric_pmf(double k, double n, double big_k, double big_n) noexcept;
double log_binomial_coefficient(double a, double b) noexcept;

// ---- Descriptive statistics (stat_descriptive.cpp) ----
FunctionBody fn_average, fn_averagea;
FunctionBody fn_stdev;  // also STDEV.S
FunctionBody fn_stdev_p;  // also STDEVP
FunctionBody fn_stdeva, fn_stdevpa;
FunctionBody fn_var;  // also VAR.S
FunctionBody fn_var_p;  // also VARP
FunctionBody fn_vara, fn_varpa, fn_min, fn_mina, fn_max, fn_maxa, fn_count, fn_counta,
    fn_countblank, fn_devsq, fn_avedev, fn_geomean, fn_harmean, fn_kurt, fn_skew, fn_skew_p,
    fn_standardize, fn_fisher, fn_fisherinv;

// ---- Order statistics and ranking (stat_order.cpp) ----
FunctionBody fn_median;
FunctionBody fn_mode;  // also MODE.SNGL
FunctionBody fn_mode_mult, fn_large, fn_small;
FunctionBody fn_rank;  // also RANK.EQ
FunctionBody fn_rank_avg;
FunctionBody fn_percentile;  // also PERCENTILE.INC
FunctionBody fn_percentile_exc;
FunctionBody fn_quartile;  // also QUARTILE.INC
FunctionBody fn_quartile_exc;
// The same over an array of k (quart, number, order): the data set is read
// and sorted once for all the elements (FunctionSpec::lifted).
FunctionBody lifted_large, lifted_small, lifted_rank, lifted_rank_avg, lifted_percentile,
    lifted_percentile_exc, lifted_quartile, lifted_quartile_exc, lifted_percentrank,
    lifted_percentrank_exc, lifted_trimmean;
// Their marks: LARGE(array, k), RANK(number, ref, [order]) and
// PERCENTRANK(array, x, [significance]).
inline constexpr uint8_t kMarksDataScalar[] = {0, 1};
inline constexpr uint8_t kMarksRank[] = {1, 0, 1};
inline constexpr uint8_t kMarksDataTwoScalars[] = {0, 1, 1};
FunctionBody fn_percentrank;  // also PERCENTRANK.INC
FunctionBody fn_percentrank_exc, fn_trimmean, fn_frequency;

// ---- Paired data (stat_paired.cpp) ----
FunctionBody fn_correl;  // also PEARSON
FunctionBody fn_rsq, fn_slope, fn_intercept, fn_steyx;
FunctionBody fn_forecast;  // also FORECAST.LINEAR
FunctionBody fn_covariance_p;  // also COVAR
FunctionBody fn_covariance_s, fn_prob;

// ---- Regression (stat_regression.cpp) ----
FunctionBody fn_trend, fn_growth, fn_linest, fn_logest;

// ---- Normal family (stat_normal.cpp) ----
FunctionBody fn_norm_dist, fn_norm_inv, fn_norm_s_dist, fn_norm_s_inv, fn_lognorm_dist,
    fn_lognorm_inv, fn_expon_dist, fn_weibull_dist;
FunctionBody fn_confidence_norm;  // also CONFIDENCE
FunctionBody fn_phi, fn_gauss;

// ---- Student t, chi-squared, F (stat_continuous.cpp) ----
FunctionBody fn_t_dist, fn_t_dist_2t, fn_t_dist_rt, fn_tdist, fn_t_inv;
FunctionBody fn_t_inv_2t;  // also TINV
FunctionBody fn_confidence_t, fn_chisq_dist;
FunctionBody fn_chisq_dist_rt;  // also CHIDIST
FunctionBody fn_chisq_inv;
FunctionBody fn_chisq_inv_rt;  // also CHIINV
FunctionBody fn_f_dist;
FunctionBody fn_f_dist_rt;  // also FDIST
FunctionBody fn_f_inv;
FunctionBody fn_f_inv_rt;  // also FINV

// ---- Gamma and beta (stat_gamma_beta.cpp) ----
FunctionBody fn_gamma;
FunctionBody fn_gammaln;  // also GAMMALN.PRECISE
FunctionBody fn_gamma_dist, fn_gamma_inv, fn_beta_dist, fn_betadist, fn_beta_inv;

// ---- Discrete distributions and tests (stat_discrete.cpp) ----
FunctionBody fn_binom_dist, fn_binom_dist_range;
FunctionBody fn_binom_inv;  // also CRITBINOM
FunctionBody fn_poisson_dist, fn_hypgeom_dist, fn_negbinom_dist, fn_t_test, fn_f_test,
    fn_chisq_test, fn_z_test;

}  // namespace tavix::stat
