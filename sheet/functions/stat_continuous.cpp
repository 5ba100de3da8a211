// The Student t, chi-squared and F distributions with their inverses, and
// CONFIDENCE.T.
//
// Degrees of freedom are truncated toward zero before they are tested;
// where a check is said to come before a later argument is read, an invalid
// earlier argument wins over an error in the later one (T.DIST(1, 0, "x") is
// #NUM!). The inverses search with `bracket_and_bisect` (stat_impl.h).
//
// Densities of large shapes (half the degrees of freedom from kLargeShape
// on) are formed by Boost.Math's density routines: the plain formulas are
// differences of log-gamma values that grow with the shape and lose digits.
#include <cmath>
#include <numbers>

#include "sheet/functions/detail/special.h"
#include "sheet/functions/detail/stat_impl.h"

namespace tavix::stat {

namespace {

constexpr double kSearchMax = 1e60;
constexpr double kChiSquaredMaxDf = 1e10;  // refused above
constexpr double kFMaxDf = 1e10;           // refused from here on

// ib of the t functions: the incomplete beta at df / (x² + df). For large
// df that argument rounds next to 1 and loses the digits of x² / (x² + df)
// that carry the answer (T.DIST(-3, 1e6, TRUE) was off in the tenth digit),
// so there the same value comes as the complement at x² / (x² + df).
double t_beta(double x, double df) noexcept {
  if (df * 0.5 >= kLargeShape) {
    const double x2 = x * x;
    return beta_regularized_upper(std::isinf(x2) ? 1.0 : x2 / (x2 + df), 0.5, df / 2);
  }
  return beta_regularized(df / (x * x + df), df / 2, 0.5);
}

double t_cumulative(double x, double df) noexcept {
  const double ib = t_beta(x, df);
  return x >= 0 ? 1 - ib * 0.5 : ib * 0.5;
}

FnResult<double> degrees_of_freedom(Args args, size_t i) {
  TAVIX_TRY(df, arg_number(args, i));
  const double t = std::trunc(df);
  if (!(t >= 1)) return num_error();
  return t;
}

}  // namespace

double t_upper_tail(double t, double df) noexcept { return 0.5 * t_beta(t, df); }

double t_upper_inverse(double df, double p) {
  return bracket_and_bisect([df](double x) { return t_upper_tail(x, df); }, p, 0, 1, kSearchMax);
}

Value fn_t_dist(Args args, EvalContext&) {
  TAVIX_TRY(x, arg_number(args, 0));
  TAVIX_TRY(df, degrees_of_freedom(args, 1));
  TAVIX_TRY(cumulative, arg_bool(args, 2));
  if (cumulative) return finish_result(t_cumulative(x, df));
  if (df * 0.5 >= kLargeShape) {
    return finish_result(std::exp(-(df + 1) * 0.5 * std::log1p(x * x / df)) /
                         (std::sqrt(df * std::numbers::pi) * gamma_delta_ratio(df * 0.5, 0.5)));
  }
  return finish_result(std::exp(log_gamma((df + 1) * 0.5) - log_gamma(df * 0.5) -
                                std::log(std::numbers::pi * df) * 0.5 -
                                std::log(x * x / df + 1) * ((df + 1) * 0.5)));
}

Value fn_t_dist_2t(Args args, EvalContext&) {
  TAVIX_TRY(x, arg_number(args, 0));
  TAVIX_TRY(df, degrees_of_freedom(args, 1));
  if (x < 0) return num_error();
  return finish_result(t_beta(x, df) * 0.5 * 2);
}

Value fn_t_dist_rt(Args args, EvalContext&) {
  TAVIX_TRY(x, arg_number(args, 0));
  TAVIX_TRY(df, degrees_of_freedom(args, 1));
  return finish_result(1 - t_cumulative(x, df));
}

Value fn_tdist(Args args, EvalContext&) {
  TAVIX_TRY(x, arg_number(args, 0));
  TAVIX_TRY(df, degrees_of_freedom(args, 1));
  TAVIX_TRY(tails_arg, arg_number(args, 2));
  const double tails = std::trunc(tails_arg);
  if (x < 0 || (tails != 1 && tails != 2)) return num_error();
  return finish_result(tails * (t_beta(x, df) * 0.5));
}

Value fn_t_inv(Args args, EvalContext&) {
  TAVIX_TRY(p, arg_number(args, 0));
  TAVIX_TRY(df, degrees_of_freedom(args, 1));
  if (!(p > 0 && p < 1)) return num_error();
  if (p < 0.5) return finish_result(-t_upper_inverse(df, p));
  if (1 - p >= 0.5) return finish_result(0.0);
  return finish_result(t_upper_inverse(df, 1 - p));
}

Value fn_t_inv_2t(Args args, EvalContext&) {
  TAVIX_TRY(p, arg_number(args, 0));
  TAVIX_TRY(df, degrees_of_freedom(args, 1));
  if (!(p > 0 && p <= 1)) return num_error();
  if (p * 0.5 >= 0.5) return finish_result(0.0);
  return finish_result(t_upper_inverse(df, p * 0.5));
}

FnResult<ConfidenceArgs> confidence_args(Args args) {
  TAVIX_TRY(alpha, arg_number(args, 0));
  TAVIX_TRY(sd, arg_number(args, 1));
  TAVIX_TRY(size, arg_number(args, 2));
  const double n = std::trunc(size);
  if (!(alpha > 0 && alpha < 1) || !(sd > 0) || !(n >= 1)) return num_error();
  return ConfidenceArgs{alpha, sd, n};
}

Value fn_confidence_t(Args args, EvalContext&) {
  TAVIX_TRY(c, confidence_args(args));
  if (c.n == 1) return div0_error();
  const double t = c.alpha * 0.5 >= 0.5 ? 0.0 : t_upper_inverse(c.n - 1, c.alpha * 0.5);
  return finish_result(c.sd * t / std::sqrt(c.n));
}

Value fn_chisq_dist(Args args, EvalContext&) {
  TAVIX_TRY(x, arg_number(args, 0));
  TAVIX_TRY(df, degrees_of_freedom(args, 1));
  TAVIX_TRY(cumulative, arg_bool(args, 2));
  if (x < 0 || df > kChiSquaredMaxDf) return num_error();
  const double k = df * 0.5;
  if (cumulative) return finish_result(gamma_p(k, x * 0.5));
  if (x == 0) {
    if (df == 2) return finish_result(0.5);
    return df < 2 ? Value(num_error()) : finish_result(0.0);
  }
  if (k >= kLargeShape) return finish_result(gamma_density(k, x * 0.5) * 0.5);
  return finish_result(
      std::exp(k * -std::numbers::ln2 + (std::log(x) * (k - 1) - x * 0.5) - log_gamma(k)));
}

Value fn_chisq_dist_rt(Args args, EvalContext&) {
  TAVIX_TRY(x, arg_number(args, 0));
  TAVIX_TRY(df, degrees_of_freedom(args, 1));
  if (x < 0 || df > kChiSquaredMaxDf) return num_error();
  return finish_result(gamma_q(df * 0.5, x * 0.5));
}

Value fn_chisq_inv(Args args, EvalContext&) {
  TAVIX_TRY(p, arg_number(args, 0));
  TAVIX_TRY(df, degrees_of_freedom(args, 1));
  if (!(p >= 0 && p < 1) || df > kChiSquaredMaxDf) return num_error();
  if (p == 0) return finish_result(0.0);
  const double k = df * 0.5;
  return finish_result(bracket_and_bisect([k](double x) { return gamma_p(k, x / 2); }, p, 0,
                                          std::fmax(df, 1.0), kSearchMax));
}

Value fn_chisq_inv_rt(Args args, EvalContext&) {
  TAVIX_TRY(p, arg_number(args, 0));
  TAVIX_TRY(df, degrees_of_freedom(args, 1));
  if (!(p > 0 && p <= 1) || df > kChiSquaredMaxDf) return num_error();
  if (p == 1) return finish_result(0.0);
  const double k = df * 0.5;
  return finish_result(bracket_and_bisect([k](double x) { return gamma_q(k, x / 2); }, p, 0,
                                          std::fmax(df, 1.0), kSearchMax));
}

namespace {

struct FDegrees {
  double d1 = 0;
  double d2 = 0;
};

// The value of argument 0, then both degrees of freedom, checked together.
FnResult<FDegrees> f_degrees(Args args) {
  TAVIX_TRY(d1_arg, arg_number(args, 1));
  TAVIX_TRY(d2_arg, arg_number(args, 2));
  const FDegrees d{std::trunc(d1_arg), std::trunc(d2_arg)};
  if (!(d.d2 < kFMaxDf) || !(d.d1 < kFMaxDf) || !(d.d1 >= 1) || !(d.d2 >= 1)) return num_error();
  return d;
}

}  // namespace

Value fn_f_dist(Args args, EvalContext&) {
  TAVIX_TRY(x, arg_number(args, 0));
  TAVIX_TRY(d, f_degrees(args));
  TAVIX_TRY(cumulative, arg_bool(args, 3));
  if (x < 0) return num_error();
  const double d1 = d.d1;
  const double d2 = d.d2;
  if (cumulative) {
    if (x == 0) return finish_result(0.0);
    return finish_result(beta_regularized(d1 * x / (d1 * x + d2), d1 * 0.5, d2 * 0.5));
  }
  if (x == 0) {
    if (d1 == 2) return finish_result(1.0);
    return d1 < 2 ? Value(num_error()) : finish_result(0.0);
  }
  if (std::fmax(d1, d2) * 0.5 >= kLargeShape) {
    // X = (d2 / d1) Y / (1 - Y) for Y ~ Beta(d1/2, d2/2); the density moves
    // over with dy/dx = d1 d2 / (d1 x + d2)². Beyond the middle the mirrored
    // beta keeps 1 - y exact.
    const double denominator = d1 * x + d2;
    const double jacobian = d1 * d2 / (denominator * denominator);
    const double y = d1 * x / denominator;
    const double density = y <= 0.5 ? beta_density(d1 * 0.5, d2 * 0.5, y)
                                    : beta_density(d2 * 0.5, d1 * 0.5, d2 / denominator);
    return finish_result(density * jacobian);
  }
  return finish_result(std::exp(std::log(x) * (d1 * 0.5 - 1) + std::log(d1 / d2) * (d1 * 0.5) -
                                std::log((x * d1) / d2 + 1) * ((d1 + d2) * 0.5) -
                                log_beta(d1 * 0.5, d2 * 0.5)));
}

Value fn_f_dist_rt(Args args, EvalContext&) {
  TAVIX_TRY(x, arg_number(args, 0));
  TAVIX_TRY(d, f_degrees(args));
  if (x < 0) return num_error();
  if (x == 0) return finish_result(1.0);
  return finish_result(beta_regularized(d.d2 / (x * d.d1 + d.d2), d.d2 * 0.5, d.d1 * 0.5));
}

Value fn_f_inv(Args args, EvalContext&) {
  TAVIX_TRY(p, arg_number(args, 0));
  TAVIX_TRY(d, f_degrees(args));
  if (!(p >= 0 && p < 1)) return num_error();
  if (p == 0) return finish_result(0.0);
  auto g = [d](double x) {
    if (x <= 0) return 0.0;
    return beta_regularized(d.d1 * x / (d.d1 * x + d.d2), d.d1 / 2, d.d2 / 2);
  };
  return finish_result(bracket_and_bisect(g, p, 0, 1, kSearchMax));
}

Value fn_f_inv_rt(Args args, EvalContext&) {
  TAVIX_TRY(p, arg_number(args, 0));
  TAVIX_TRY(d, f_degrees(args));
  if (!(p > 0 && p <= 1)) return num_error();
  if (p == 1) return finish_result(0.0);
  auto g = [d](double x) {
    if (x <= 0) return 1.0;
    return beta_regularized(d.d2 / (d.d1 * x + d.d2), d.d2 / 2, d.d1 / 2);
  };
  return finish_result(bracket_and_bisect(g, p, 0, 1, kSearchMax));
}

}  // namespace tavix::stat
