// The rate solver and the cash-flow functions: RATE, NPV, XNPV, IRR, XIRR
// and MIRR.
//
// RATE, IRR and XIRR share one root finder, `solve_rate`: Newton steps with
// a central-difference derivative from ten fixed starting points, then, when
// none converges, the first sign change on a fixed grid of rates refined by
// exactly 200 halvings. Every loop has a fixed bound, so no residual, however
// hostile, can keep a recalculation waiting.
#include <cmath>
#include <vector>

#include "sheet/core/whole_power.h"
#include "sheet/functions/detail/fin_impl.h"

namespace tavix::fin {

namespace {

constexpr double kStarts[] = {0.1, 0.01, 0.5, -0.5, 1, 0.001, 5, -0.9, 10};  // after the guess
constexpr double kGrid[] = {-0.999999, -0.99, -0.9, -0.5, -0.2, 0,    0.05, 0.1,
                            0.2,       0.5,   1,    2,    5,    10, 100,  1000};
constexpr int kNewtonIterations = 200;
constexpr int kHalvings = 200;

// The Newton phase from one starting point: the root, or nothing when this
// start gives up.
template <class F>
std::optional<double> newton_from(const F& f, double x, double tolerance) {
  for (int i = 0; i < kNewtonIterations; ++i) {
    const double fx = f(x);
    if (!std::isfinite(fx)) return std::nullopt;
    const double h = std::max(std::fabs(x), 0.001) * 1e-6;
    const double slope = (f(x + h) - f(x - h)) / (2 * h);
    if (slope == 0 || !std::isfinite(slope)) return std::nullopt;
    double next = x - fx / slope;
    if (next <= -1) {
      next = (x - 1) / 2;  // halfway between x and -1
      if (next <= -1) next = -0.999999999;
    }
    if (std::fabs(next - x) < std::max(std::fabs(next), 1.0) * 1e-12) {
      const double fn = f(next);
      if (next > -1 && std::isfinite(fn) && std::fabs(fn) < tolerance) return next;
      return std::nullopt;
    }
    x = next;
  }
  return std::nullopt;
}

// A rate where the residual f vanishes, or #NUM!.
template <class F>
FnResult<double> solve_rate(const F& f, double guess) {
  const double at_guess = f(guess);
  const double m = std::isfinite(at_guess) ? std::min(std::fabs(at_guess), 1e12) : 1e12;
  const double tolerance = (m + 1) * 1e-7;
  if (auto root = newton_from(f, guess, tolerance)) return *root;
  for (double start : kStarts) {
    if (auto root = newton_from(f, start, tolerance)) return *root;
  }
  // Bracketing: the first adjacent pair of grid rates with finite residuals
  // of opposite signs (or a zero).
  for (size_t i = 0; i + 1 < std::size(kGrid); ++i) {
    double a = kGrid[i];
    double b = kGrid[i + 1];
    const double fa = f(a);
    const double fb = f(b);
    if (!std::isfinite(fa) || !std::isfinite(fb) || fa * fb > 0) continue;
    // A zero or NaN residual counts as not negative.
    const bool a_negative = fa < 0;
    for (int k = 0; k < kHalvings; ++k) {
      const double mid = (a + b) / 2;
      if (mid == a || mid == b) break;  // the bounds can no longer move
      const bool mid_negative = f(mid) < 0;
      if (mid_negative == a_negative) a = mid;
      else b = mid;
    }
    return (a + b) / 2;
  }
  return std::unexpected(CellError::Num);
}

// Values and dates of XNPV and XIRR, pairwise.
struct DatedFlows {
  std::vector<double> values;
  std::vector<double> days;  // date - first date
};

FnResult<DatedFlows> collect_dated_flows(const Value& values_arg, const Value& dates_arg,
                                         bool date1904) {
  const Value values_array = value_as_array(values_arg);
  const Value dates_array = value_as_array(dates_arg);
  const std::vector<Value>& vs = values_array.as_array().data;
  const std::vector<Value>& ds = dates_array.as_array().data;
  if (vs.size() != ds.size() || vs.empty()) return std::unexpected(CellError::Num);
  DatedFlows out;
  out.values.reserve(vs.size());
  out.days.reserve(vs.size());
  for (size_t i = 0; i < vs.size(); ++i) {
    const Value& v = vs[i];
    if (v.is_error()) return std::unexpected(v.as_error());
    if (!v.is_number()) return std::unexpected(CellError::Value);
    const Value& d = ds[i];
    double date;
    if (d.is_number()) {
      date = std::trunc(d.as_number());
    } else if (d.is_text()) {
      TAVIX_TRY(x, d.to_number_with_system(date1904));
      date = std::trunc(x);
    } else if (d.is_error()) {
      return std::unexpected(d.as_error());
    } else {
      return std::unexpected(CellError::Value);
    }
    out.values.push_back(v.as_number());
    out.days.push_back(date);
  }
  const double first = out.days.front();
  for (double& d : out.days) {
    if (d < 0 || d < first) return std::unexpected(CellError::Num);
    d -= first;
  }
  return out;
}

double dated_present_value(const DatedFlows& flows, double rate) noexcept {
  double sum = 0;
  const double base = 1 + rate;
  for (size_t i = 0; i < flows.values.size(); ++i) {
    sum += flows.values[i] / std::pow(base, flows.days[i] / 365);
  }
  return sum;
}

bool has_both_signs(const std::vector<double>& values) noexcept {
  bool positive = false, negative = false;
  for (double v : values) {
    positive = positive || v > 0;
    negative = negative || v < 0;
  }
  return positive && negative;
}

}  // namespace

Value fn_rate(Args args, EvalContext&) {
  TAVIX_TRY(annuity, read_annuity_args(args));
  const auto [nper, pmt, pv, fv, type] = annuity;
  TAVIX_TRY(guess, arg_number_or(args, 5, 0.1));
  if (nper <= 0) return Value::error(CellError::Num);
  const double t = type_flag(type);
  auto residual = [&](double r) {
    if (std::fabs(r) < 1e-12) return pv + pmt * nper + fv;
    const double d = std::pow(1 + r, nper);
    return pv * d + pmt * (1 + r * t) * (d - 1) / r + fv;
  };
  return finish_result(solve_rate(residual, guess));
}

Value fn_npv(Args args, EvalContext&) {
  TAVIX_TRY(rate, arg_number(args, 0));
  if (rate == -1) return Value::error(CellError::Div0);
  TAVIX_TRY(values, collect_numbers(args.subspan(1)));
  double sum = 0;
  double factor = 1;
  for (double v : values) {
    factor *= 1 + rate;
    sum += v / factor;
  }
  return finish_result(sum);
}

Value fn_xnpv(Args args, EvalContext& ctx) {
  TAVIX_TRY(rate, arg_number(args, 0));
  if (rate <= -1) return Value::error(CellError::Num);
  TAVIX_TRY(flows, collect_dated_flows(args[1].value, args[2].value, ctx.uses_1904_dates()));
  return finish_result(dated_present_value(flows, rate));
}

Value fn_irr(Args args, EvalContext&) {
  TAVIX_TRY(values, numbers_of_value(args[0].value));
  TAVIX_TRY(guess, arg_number_or(args, 1, 0.1));
  if (!has_both_signs(values)) return Value::error(CellError::Num);
  auto residual = [&](double r) {
    double sum = 0;
    double factor = 1;
    for (double v : values) {
      sum += v / factor;
      factor *= 1 + r;
    }
    return sum;
  };
  return finish_result(solve_rate(residual, guess));
}

Value fn_xirr(Args args, EvalContext& ctx) {
  TAVIX_TRY(flows, collect_dated_flows(args[0].value, args[1].value, ctx.uses_1904_dates()));
  TAVIX_TRY(guess, arg_number_or(args, 2, 0.1));
  if (!has_both_signs(flows.values)) return Value::error(CellError::Num);
  auto residual = [&](double r) { return dated_present_value(flows, r); };
  return finish_result(solve_rate(residual, guess));
}

Value fn_mirr(Args args, EvalContext&) {
  TAVIX_TRY(values, numbers_of_value(args[0].value));
  TAVIX_TRY(finance_rate, arg_number(args, 1));
  TAVIX_TRY(reinvest_rate, arg_number(args, 2));
  const size_t n = values.size();
  if (n < 2) return Value::error(CellError::Div0);
  double pv_negative = 0, pv_positive = 0;
  for (size_t i = 0; i < n; ++i) {
    if (values[i] < 0) pv_negative += values[i] / whole_power(1 + finance_rate, i);
    else if (values[i] > 0) pv_positive += values[i] / whole_power(1 + reinvest_rate, i);
  }
  if (pv_negative == 0) return Value::error(CellError::Div0);
  const double grown = -pv_positive * whole_power(1 + reinvest_rate, n - 1) / pv_negative;
  return finish_result(std::pow(grown, 1.0 / double(n - 1)) - 1);
}

}  // namespace tavix::fin
