// Descriptive statistics: means, dispersion, extremes, shape, the counting
// functions and three scalar transforms.
//
// The list functions read all their arguments with one collection (plain
// rule: collect_numbers; A rule: collect_numbers_a); COUNT, COUNTA and
// COUNTBLANK have rules of their own. The evaluator computes a formula's
// AVERAGE as the sum of SUM over the sum of COUNT taken one argument at a
// time, so COUNT must count each argument alone exactly as it counts it in a
// list.
#include <cmath>
#include <limits>
#include <vector>

#include "sheet/core/conventions.h"
#include "sheet/core/input.h"
#include "sheet/functions/detail/stat_impl.h"

namespace tavix::stat {

double sum_in_order(std::span<const double> xs) noexcept {
  double s = -0.0;
  for (double x : xs) s += x;
  return s;
}

double squared_deviations(std::span<const double> xs, double mean) noexcept {
  double ss = 0;
  for (double x : xs) ss += (x - mean) * (x - mean);
  return ss;
}

FnResult<double> variance_of(std::span<const double> xs, bool sample) noexcept {
  if (xs.size() < (sample ? 2u : 1u)) return div0_error();
  const auto n = static_cast<double>(xs.size());
  return squared_deviations(xs, sum_in_order(xs) / n) / (sample ? n - 1 : n);
}

FnResult<double> sample_variance(std::span<const double> xs) noexcept { return variance_of(xs, true); }

namespace {

using Collector = FnResult<std::vector<double>> (*)(std::span<const FunctionArg>);

Value mean_of(Args args, Collector collect) {
  TAVIX_TRY(xs, collect(args));
  if (xs.empty()) return div0_error();
  return finish_result(sum_in_order(xs) / static_cast<double>(xs.size()));
}

// Variance (sample: over n - 1, needs two numbers; population: over n, needs
// one), or its square root.
Value dispersion_of(Args args, Collector collect, bool sample, bool root) {
  TAVIX_TRY(xs, collect(args));
  TAVIX_TRY(var, variance_of(xs, sample));
  return finish_result(root ? std::sqrt(var) : var);
}

// The smallest or largest number; 0 when there are none. A NaN is passed
// over in the comparisons.
Value extreme_of(Args args, Collector collect, bool largest) {
  TAVIX_TRY(xs, collect(args));
  if (xs.empty()) return finish_result(0.0);
  const double inf = std::numeric_limits<double>::infinity();
  double best = largest ? -inf : inf;
  for (double x : xs) {
    if (largest ? x > best : x < best) best = x;
  }
  return finish_result(best);
}

}  // namespace

Value fn_average(Args args, EvalContext&) { return mean_of(args, collect_numbers); }
Value fn_averagea(Args args, EvalContext&) { return mean_of(args, collect_numbers_a); }
Value fn_stdev(Args args, EvalContext&) { return dispersion_of(args, collect_numbers, true, true); }
Value fn_stdev_p(Args args, EvalContext&) {
  return dispersion_of(args, collect_numbers, false, true);
}
Value fn_stdeva(Args args, EvalContext&) {
  return dispersion_of(args, collect_numbers_a, true, true);
}
Value fn_stdevpa(Args args, EvalContext&) {
  return dispersion_of(args, collect_numbers_a, false, true);
}
Value fn_var(Args args, EvalContext&) { return dispersion_of(args, collect_numbers, true, false); }
Value fn_var_p(Args args, EvalContext&) {
  return dispersion_of(args, collect_numbers, false, false);
}
Value fn_vara(Args args, EvalContext&) {
  return dispersion_of(args, collect_numbers_a, true, false);
}
Value fn_varpa(Args args, EvalContext&) {
  return dispersion_of(args, collect_numbers_a, false, false);
}
Value fn_min(Args args, EvalContext&) { return extreme_of(args, collect_numbers, false); }
Value fn_mina(Args args, EvalContext&) { return extreme_of(args, collect_numbers_a, false); }
Value fn_max(Args args, EvalContext&) { return extreme_of(args, collect_numbers, true); }
Value fn_maxa(Args args, EvalContext&) { return extreme_of(args, collect_numbers_a, true); }

Value fn_count(Args args, EvalContext&) {
  double count = 0;
  for (const FunctionArg& arg : args) {
    const Value& v = arg.value;
    if (v.is_number()) {
      ++count;
    } else if (v.is_array()) {
      for (const Value& e : v.as_array().data) count += e.is_number() ? 1 : 0;
    } else if (!arg.from_reference) {
      // Written in the formula: TRUE counts, and so does text that reads
      // as a number; errors and empty arguments count nothing.
      if (v.is_bool()) ++count;
      if (v.is_text() && parse_formula_number_text(v.as_text(), false)) ++count;
    }
  }
  return finish_result(count);
}

Value fn_counta(Args args, EvalContext&) {
  double count = 0;
  for (const FunctionArg& arg : args) {
    const Value& v = arg.value;
    if (v.is_array()) {
      for (const Value& e : v.as_array().data) count += e.is_empty() ? 0 : 1;
    } else if (v.is_empty()) {
      // COUNTA(1,) counts the left-out argument; a blank cell does not count.
      if (!arg.from_reference) ++count;
    } else {
      ++count;
    }
  }
  return finish_result(count);
}

Value fn_countblank(Args args, EvalContext&) {
  if (args.empty()) return value_error();
  auto blank = [](const Value& v) { return v.is_empty() || (v.is_text() && v.as_text().empty()); };
  const Value& v = args[0].value;
  if (!v.is_array()) return finish_result(blank(v) ? 1.0 : 0.0);
  double count = 0;
  for (const Value& e : v.as_array().data) count += blank(e) ? 1 : 0;
  return finish_result(count);
}

Value fn_devsq(Args args, EvalContext&) {
  TAVIX_TRY(xs, collect_numbers(args));
  if (xs.empty()) return num_error();
  return finish_result(squared_deviations(xs, sum_in_order(xs) / static_cast<double>(xs.size())));
}

Value fn_avedev(Args args, EvalContext&) {
  TAVIX_TRY(xs, collect_numbers(args));
  if (xs.empty()) return num_error();
  const auto n = static_cast<double>(xs.size());
  const double mean = sum_in_order(xs) / n;
  double s = 0;
  for (double x : xs) s += std::fabs(x - mean);
  return finish_result(s / n);
}

namespace {

// GEOMEAN and HARMEAN refuse a number <= 0 before summing anything.
FnResult<std::vector<double>> positive_numbers(Args args) {
  TAVIX_TRY(xs, collect_numbers(args));
  for (double x : xs) {
    if (x <= 0) return num_error();
  }
  if (xs.empty()) return num_error();
  return xs;
}

}  // namespace

Value fn_geomean(Args args, EvalContext&) {
  TAVIX_TRY(xs, positive_numbers(args));
  double s = 0;
  for (double x : xs) s += std::log(x);
  return finish_result(std::exp(s / static_cast<double>(xs.size())));
}

Value fn_harmean(Args args, EvalContext&) {
  TAVIX_TRY(xs, positive_numbers(args));
  double s = 0;
  for (double x : xs) s += 1 / x;
  return finish_result(static_cast<double>(xs.size()) / s);
}

namespace {

// Σ ((x - mean) / s)^power with s the square root of the variance given.
double standardized_power_sum(std::span<const double> xs, double mean, double var, int power) {
  const double s = std::sqrt(var);
  double q = 0;
  for (double x : xs) {
    const double z = (x - mean) / s;
    q += power == 3 ? z * z * z : z * z * z * z;
  }
  return q;
}

}  // namespace

Value fn_kurt(Args args, EvalContext&) {
  TAVIX_TRY(xs, collect_numbers(args));
  if (xs.size() < 4) return div0_error();
  const auto n = static_cast<double>(xs.size());
  const double mean = sum_in_order(xs) / n;
  const double var = squared_deviations(xs, mean) / (n - 1);
  // A variance that is not a number passes this test and ends as #NUM!.
  if (var == 0) return div0_error();
  const double q = standardized_power_sum(xs, mean, var, 4);
  return finish_result(q * n * (n + 1) / ((n - 1) * (n - 2) * (n - 3)) -
                       3 * (n - 1) * (n - 1) / ((n - 2) * (n - 3)));
}

Value fn_skew(Args args, EvalContext&) {
  TAVIX_TRY(xs, collect_numbers(args));
  if (xs.size() < 3) return div0_error();
  const auto n = static_cast<double>(xs.size());
  const double mean = sum_in_order(xs) / n;
  const double var = squared_deviations(xs, mean) / (n - 1);
  if (var == 0) return div0_error();
  return finish_result(n / ((n - 2) * (n - 1)) * standardized_power_sum(xs, mean, var, 3));
}

Value fn_skew_p(Args args, EvalContext&) {
  TAVIX_TRY(xs, collect_numbers(args));
  if (xs.empty()) return div0_error();
  const auto n = static_cast<double>(xs.size());
  const double mean = sum_in_order(xs) / n;
  const double var = squared_deviations(xs, mean) / n;
  if (var == 0) return div0_error();
  return finish_result(standardized_power_sum(xs, mean, var, 3) / n);
}

Value fn_standardize(Args args, EvalContext&) {
  TAVIX_TRY(x, arg_number(args, 0));
  TAVIX_TRY(mean, arg_number(args, 1));
  TAVIX_TRY(sd, arg_number(args, 2));
  if (sd <= 0) return num_error();
  return finish_result((x - mean) / sd);
}

Value fn_fisher(Args args, EvalContext&) {
  TAVIX_TRY(x, arg_number(args, 0));
  if (x <= -1 || x >= 1) return num_error();
  return finish_result(0.5 * std::log((1 + x) / (1 - x)));
}

Value fn_fisherinv(Args args, EvalContext&) {
  TAVIX_TRY(y, arg_number(args, 0));
  return finish_result(std::tanh(y));
}

}  // namespace tavix::stat
