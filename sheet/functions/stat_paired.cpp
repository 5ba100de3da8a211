// Paired-data statistics: CORREL and PEARSON, RSQ, SLOPE, INTERCEPT, STEYX,
// the covariances, FORECAST and PROB, all over the pairs of
// `collect_number_pairs`.
//
// Only the element counts of the two inputs are compared, never their
// shapes, and nothing is coerced: a position with text, a boolean or a
// blank on either side drops out of both lists.
#include <cmath>
#include <vector>

#include "sheet/functions/detail/stat_impl.h"

namespace tavix::stat {

FnResult<NumberPairs> collect_number_pairs(Args args, size_t i, size_t j) {
  if (i >= args.size() || j >= args.size()) return value_error();
  // An argument that is an error as a whole (an undefined name's #NAME?)
  // is that error, not a list of the wrong length.
  if (args[i].value.is_error()) return CellFailure{args[i].value.as_error()};
  if (args[j].value.is_error()) return CellFailure{args[j].value.as_error()};
  const Value a = value_as_array(args[i].value);
  const Value b = value_as_array(args[j].value);
  const std::vector<Value>& xs = a.as_array().data;
  const std::vector<Value>& ys = b.as_array().data;
  if (xs.size() != ys.size()) return na_error();
  NumberPairs pairs;
  for (size_t k = 0; k < xs.size(); ++k) {
    if (xs[k].is_error()) return CellFailure{xs[k].as_error()};
    if (ys[k].is_error()) return CellFailure{ys[k].as_error()};
    if (xs[k].is_number() && ys[k].is_number()) {
      pairs.first.push_back(xs[k].as_number());
      pairs.second.push_back(ys[k].as_number());
    }
  }
  return pairs;
}

namespace {

// Means and the centred sums of squares and products of x and y.
struct Moments {
  double n = 0;
  double mean_x = 0;
  double mean_y = 0;
  double sxx = 0;
  double syy = 0;
  double sxy = 0;
};

Moments moments_of(std::span<const double> x, std::span<const double> y) {
  Moments m;
  m.n = static_cast<double>(x.size());
  if (x.empty()) return m;
  double sx = 0;
  double sy = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    sx += x[i];
    sy += y[i];
  }
  m.mean_x = sx / m.n;
  m.mean_y = sy / m.n;
  for (size_t i = 0; i < x.size(); ++i) {
    const double dx = x[i] - m.mean_x;
    const double dy = y[i] - m.mean_y;
    m.sxx += dx * dx;
    m.syy += dy * dy;
    m.sxy += dx * dy;
  }
  return m;
}

// x is `first` for CORREL and the covariances, `second` (known_xs) for the
// regression functions.
FnResult<Moments> paired_moments(Args args, bool ys_first) {
  TAVIX_TRY(pairs, collect_number_pairs(args, 0, 1));
  return ys_first ? moments_of(pairs.second, pairs.first) : moments_of(pairs.first, pairs.second);
}

FnResult<double> correlation(Args args) {
  TAVIX_TRY(m, paired_moments(args, false));
  if (m.n < 2 || m.sxx == 0 || m.syy == 0) return div0_error();
  return m.sxy / std::sqrt(m.sxx * m.syy);
}

}  // namespace

Value fn_correl(Args args, EvalContext&) { return finish_result(correlation(args)); }

Value fn_rsq(Args args, EvalContext&) {
  TAVIX_TRY(r, correlation(args));
  return finish_result(r * r);
}

Value fn_slope(Args args, EvalContext&) {
  TAVIX_TRY(m, paired_moments(args, true));
  if (m.n == 0 || m.sxx == 0) return div0_error();
  return finish_result(m.sxy / m.sxx);
}

Value fn_intercept(Args args, EvalContext&) {
  TAVIX_TRY(m, paired_moments(args, true));
  if (m.n == 0 || m.sxx == 0) return div0_error();
  return finish_result(m.mean_y - (m.sxy / m.sxx) * m.mean_x);
}

Value fn_steyx(Args args, EvalContext&) {
  TAVIX_TRY(m, paired_moments(args, true));
  if (m.n < 3 || m.sxx == 0) return div0_error();
  double v = (m.syy - m.sxy * m.sxy / m.sxx) / (m.n - 2);
  // Rounding can leave a tiny negative residual variance (and an overflow
  // a NaN); both stand for an exact fit.
  if (!(v > 0)) v = 0;
  return finish_result(std::sqrt(v));
}

Value fn_covariance_p(Args args, EvalContext&) {
  TAVIX_TRY(m, paired_moments(args, false));
  if (m.n == 0) return div0_error();
  return finish_result(m.sxy / m.n);
}

Value fn_covariance_s(Args args, EvalContext&) {
  TAVIX_TRY(m, paired_moments(args, false));
  if (m.n < 2) return div0_error();
  return finish_result(m.sxy / (m.n - 1));
}

Value fn_forecast(Args args, EvalContext&) {
  TAVIX_TRY(x, arg_number(args, 0));
  TAVIX_TRY(pairs, collect_number_pairs(args, 1, 2));
  const Moments m = moments_of(pairs.second, pairs.first);
  if (m.n == 0 || m.sxx == 0) return div0_error();
  const double b = m.sxy / m.sxx;
  return finish_result((m.mean_y - b * m.mean_x) + b * x);
}

Value fn_prob(Args args, EvalContext&) {
  TAVIX_TRY(pairs, collect_number_pairs(args, 0, 1));
  TAVIX_TRY(lower, arg_number(args, 2));
  double upper = lower;
  if (args.size() >= 4 && optional_given(args, 3)) {
    TAVIX_TRY(u, arg_number(args, 3));
    upper = u;
  }
  if (pairs.first.empty()) return num_error();
  double total = 0;
  for (double p : pairs.second) {
    if (p <= 0 || p > 1) return num_error();
    total += p;
  }
  if (std::fabs(total - 1) > 1e-7) return num_error();
  double inside = 0;
  for (size_t i = 0; i < pairs.first.size(); ++i) {
    const double x = pairs.first[i];
    if (lower <= x && x <= upper) inside += pairs.second[i];
  }
  return finish_result(inside);
}

}  // namespace tavix::stat
