// The normal distribution and its relatives with closed forms: NORM.DIST,
// NORM.INV, NORM.S.DIST, NORM.S.INV, LOGNORM.DIST, LOGNORM.INV, EXPON.DIST,
// WEIBULL.DIST, CONFIDENCE.NORM, PHI and GAUSS.
//
// Every argument is read (the cumulative flag included) before any
// parameter is checked, so NORM.DIST(1, 0, 0, "x") is #VALUE!, not #NUM!.
#include <cmath>
#include <numbers>

#include "sheet/functions/detail/special.h"
#include "sheet/functions/detail/stat_impl.h"

namespace tavix::stat {

Value fn_norm_dist(Args args, EvalContext&) {
  TAVIX_TRY(x, arg_number(args, 0));
  TAVIX_TRY(mean, arg_number(args, 1));
  TAVIX_TRY(sd, arg_number(args, 2));
  TAVIX_TRY(cumulative, arg_bool(args, 3));
  if (sd <= 0) return num_error();
  const double z = (x - mean) / sd;
  // The density is taken in z units, so dividing by sd rescales it to x: with sd 2, the peak is
  // half as high as the standard curve's. The cumulative value needs no such factor.
  return finish_result(cumulative ? normal_cdf(z) : normal_density(z) / sd);
}

Value fn_norm_inv(Args args, EvalContext&) {
  TAVIX_TRY(p, arg_number(args, 0));
  TAVIX_TRY(mean, arg_number(args, 1));
  TAVIX_TRY(sd, arg_number(args, 2));
  // Written as negated ranges so that a NaN fails too. Both ends of p are excluded because the
  // quantile is infinite at 0 and 1.
  if (!(p > 0 && p < 1) || !(sd > 0)) return num_error();
  return finish_result(mean + sd * normal_inverse(p));
}

Value fn_norm_s_dist(Args args, EvalContext&) {
  TAVIX_TRY(z, arg_number(args, 0));
  bool cumulative = true;  // NORMSDIST has no flag
  if (args.size() >= 2) {
    TAVIX_TRY(c, arg_bool(args, 1));
    cumulative = c;
  }
  return finish_result(cumulative ? normal_cdf(z) : normal_density(z));
}

Value fn_norm_s_inv(Args args, EvalContext&) {
  TAVIX_TRY(p, arg_number(args, 0));
  if (!(p > 0 && p < 1)) return num_error();
  return finish_result(normal_inverse(p));
}

Value fn_lognorm_dist(Args args, EvalContext&) {
  TAVIX_TRY(x, arg_number(args, 0));
  TAVIX_TRY(mean, arg_number(args, 1));
  TAVIX_TRY(sd, arg_number(args, 2));
  bool cumulative = true;  // LOGNORMDIST has no flag
  if (args.size() >= 4) {
    TAVIX_TRY(c, arg_bool(args, 3));
    cumulative = c;
  }
  // Must come before the logarithm below, which has no finite value at x <= 0.
  if (x <= 0 || sd <= 0) return num_error();
  const double z = (std::log(x) - mean) / sd;
  // The extra 1 / x is the derivative of log(x), which turns the density of log(x) into one of x.
  return finish_result(cumulative ? normal_cdf(z)
                                  : normal_density(z) / (x * sd));
}

Value fn_lognorm_inv(Args args, EvalContext&) {
  TAVIX_TRY(p, arg_number(args, 0));
  TAVIX_TRY(mean, arg_number(args, 1));
  TAVIX_TRY(sd, arg_number(args, 2));
  if (!(p > 0 && p < 1) || !(sd > 0)) return num_error();
  return finish_result(std::exp(normal_inverse(p) * sd + mean));
}

Value fn_expon_dist(Args args, EvalContext&) {
  TAVIX_TRY(x, arg_number(args, 0));
  TAVIX_TRY(lambda, arg_number(args, 1));
  TAVIX_TRY(cumulative, arg_bool(args, 2));
  if (x < 0 || lambda <= 0) return num_error();
  const double t = x * -lambda;
  // expm1 keeps the digits of a tiny probability: for t = -1e-20, 1 - exp(t) would round to 0,
  // while this gives 1e-20.
  return finish_result(cumulative ? -std::expm1(t) : lambda * std::exp(t));
}

Value fn_weibull_dist(Args args, EvalContext&) {
  // Shares its argument reading with GAMMA.DIST, so x < 0 and a shape alpha or scale beta that is
  // not positive are already rejected here.
  TAVIX_TRY(a, shape_scale_args(args));
  const auto [x, alpha, beta, cumulative] = a;
  const double t = std::pow(x / beta, alpha);
  if (cumulative) return finish_result(-std::expm1(-t));
  return finish_result(std::exp(-t) * (std::pow(x, alpha - 1) * (alpha / std::pow(beta, alpha))));
}

Value fn_confidence_norm(Args args, EvalContext&) {
  TAVIX_TRY(c, confidence_args(args));
  // The two tails share alpha equally, so the quantile is taken at 1 - alpha / 2: alpha 0.05 gives
  // 0.975 and a factor of about 1.96.
  return finish_result(c.sd * normal_inverse(c.alpha * -0.5 + 1) / std::sqrt(c.n));
}

Value fn_phi(Args args, EvalContext&) {
  TAVIX_TRY(x, arg_number(args, 0));
  return finish_result(normal_density(x));
}

Value fn_gauss(Args args, EvalContext&) {
  TAVIX_TRY(z, arg_number(args, 0));
  // The result is normal_cdf(z) - 0.5, computed as erf(z / sqrt(2)) / 2 so that no digits cancel
  // near z = 0.
  const double y = z / std::numbers::sqrt2;
  if (std::isnan(y)) return num_error();
  if (y == 0) return finish_result(0.0);
  double e;
  if (std::fabs(y) < 0.5) {
    e = erf_series(y);
  } else {
    // erf(|y|) equals gamma_p(0.5, y * y). Squaring drops the sign, so the next line restores it:
    // z = 1 gives y * y = 0.5, e of about 0.6827 and a result of about 0.3413, and z = -1 gives
    // the negative.
    e = gamma_p(0.5, y * y);
    if (y < 0) e = -e;
  }
  return finish_result(e * 0.5);
}

}  // namespace tavix::stat
