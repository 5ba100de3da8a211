// The gamma function and the gamma and beta distributions: GAMMA, GAMMALN,
// GAMMA.DIST, GAMMA.INV, BETA.DIST, BETADIST and BETA.INV.
//
// The optional bounds A and B of the beta functions are used when given
// (a reference to a blank cell is given and reads 0; a position left empty
// between commas keeps the default). Densities of large shapes go through
// Boost.Math, like the t, chi-squared and F densities.
#include <cmath>

#include "sheet/functions/detail/special.h"
#include "sheet/functions/detail/stat_impl.h"

namespace tavix::stat {

double gamma_inverse(double alpha, double beta, double p) {
  return bracket_and_bisect([alpha, beta](double x) { return gamma_p(alpha, x / beta); }, p, 0,
                            std::fmax(alpha * beta, 0.001), 1e60);
}

double beta_inverse(double alpha, double beta, double p) {
  return bracket_and_bisect([alpha, beta](double x) { return beta_regularized(x, alpha, beta); },
                            p, 0, 1, 1);
}

Value fn_gamma(Args args, EvalContext&) {
  TAVIX_TRY(x, arg_number(args, 0));
  return finish_result(gamma_function(x));
}

Value fn_gammaln(Args args, EvalContext&) {
  TAVIX_TRY(x, arg_number(args, 0));
  if (x <= 0) return num_error();
  return finish_result(log_gamma(x));
}

FnResult<ShapeScaleArgs> shape_scale_args(Args args) {
  TAVIX_TRY(x, arg_number(args, 0));
  TAVIX_TRY(alpha, arg_number(args, 1));
  TAVIX_TRY(beta, arg_number(args, 2));
  TAVIX_TRY(cumulative, arg_bool(args, 3));
  if (x < 0 || alpha <= 0 || beta <= 0) return num_error();
  return ShapeScaleArgs{x, alpha, beta, cumulative};
}

Value fn_gamma_dist(Args args, EvalContext&) {
  TAVIX_TRY(a, shape_scale_args(args));
  const auto [x, alpha, beta, cumulative] = a;
  if (cumulative) return finish_result(gamma_p(alpha, x / beta));
  if (x == 0) {
    if (alpha < 1) return num_error();
    return finish_result(alpha == 1 ? 1 / beta : 0.0);
  }
  if (alpha >= kLargeShape) return finish_result(gamma_density(alpha, x / beta) / beta);
  return finish_result(std::exp(std::log(x) * (alpha - 1) - x / beta - std::log(beta) * alpha -
                                log_gamma(alpha)));
}

Value fn_gamma_inv(Args args, EvalContext&) {
  TAVIX_TRY(p, arg_number(args, 0));
  TAVIX_TRY(alpha, arg_number(args, 1));
  TAVIX_TRY(beta, arg_number(args, 2));
  if (!(p >= 0 && p < 1) || !(alpha > 0) || !(beta > 0)) return num_error();
  if (p == 0) return finish_result(0.0);
  return finish_result(gamma_inverse(alpha, beta, p));
}

namespace {

struct Bounds {
  double a = 0;
  double b = 1;
};

// A from position i and B from position i + 1, each when the call reaches
// it and it is given; with a position i at all, B <= A is #NUM!.
FnResult<Bounds> beta_bounds(Args args, size_t i) {
  Bounds bounds;
  if (args.size() <= i) return bounds;
  if (optional_given(args, i)) {
    TAVIX_TRY(a, arg_number(args, i));
    bounds.a = a;
  }
  if (args.size() > i + 1 && optional_given(args, i + 1)) {
    TAVIX_TRY(b, arg_number(args, i + 1));
    bounds.b = b;
  }
  if (bounds.b <= bounds.a) return num_error();
  return bounds;
}

}  // namespace

Value fn_beta_dist(Args args, EvalContext&) {
  TAVIX_TRY(x, arg_number(args, 0));
  TAVIX_TRY(alpha, arg_number(args, 1));
  TAVIX_TRY(beta, arg_number(args, 2));
  TAVIX_TRY(cumulative, arg_bool(args, 3));
  TAVIX_TRY(bounds, beta_bounds(args, 4));
  if (x > bounds.b || alpha <= 0 || beta <= 0 || x < bounds.a) return num_error();
  const double width = bounds.b - bounds.a;
  const double l = (x - bounds.a) / width;
  if (cumulative) return finish_result(beta_regularized(l, alpha, beta));
  // At an end of the range the density is infinite below shape 1, the
  // normalising constant at shape 1 and 0 above.
  if (l == 0 || l == 1) {
    const double shape = l == 0 ? alpha : beta;
    if (shape < 1) return num_error();
    return finish_result(shape == 1 ? std::exp(-log_beta(alpha, beta)) / width : 0.0);
  }
  if (std::fmax(alpha, beta) >= kLargeShape) {
    return finish_result(beta_density(alpha, beta, l) / width);
  }
  return finish_result(std::exp(std::log(l) * (alpha - 1) + std::log(1 - l) * (beta - 1) -
                                log_beta(alpha, beta)) /
                       width);
}

Value fn_betadist(Args args, EvalContext&) {
  TAVIX_TRY(x, arg_number(args, 0));
  TAVIX_TRY(alpha, arg_number(args, 1));
  TAVIX_TRY(beta, arg_number(args, 2));
  TAVIX_TRY(bounds, beta_bounds(args, 3));
  if (x > bounds.b || alpha <= 0 || beta <= 0 || x < bounds.a) return num_error();
  return finish_result(beta_regularized((x - bounds.a) / (bounds.b - bounds.a), alpha, beta));
}

Value fn_beta_inv(Args args, EvalContext&) {
  TAVIX_TRY(p, arg_number(args, 0));
  TAVIX_TRY(alpha, arg_number(args, 1));
  TAVIX_TRY(beta, arg_number(args, 2));
  TAVIX_TRY(bounds, beta_bounds(args, 3));
  if (alpha <= 0 || beta <= 0 || p < 0 || p > 1) return num_error();
  const double l = p == 0 ? 0.0 : p == 1 ? 1.0 : beta_inverse(alpha, beta, p);
  return finish_result((bounds.b - bounds.a) * l + bounds.a);
}

}  // namespace tavix::stat
