// Annuity, loan and rate-conversion functions: the closed forms of the
// time-value-of-money equation. RATE, the one member that needs a solver,
// lives with the rate solver (fin_rates.cpp).
//
// Notation: r the rate per period, n the number of periods, t the timing
// flag (1 for payments at the beginning of each period), d = (1 + r)^n.
#include <cmath>
#include <vector>

#include "sheet/functions/detail/fin_impl.h"

namespace tavix::fin {

namespace {

// The payment of an annuity; n must not be 0.
double payment(double r, double n, double pv, double fv, double t) noexcept {
  // The general formula would be 0 / 0 here; without interest the payments simply share out the
  // total.
  if (r == 0) return -(pv + fv) / n;
  const double d = std::pow(1 + r, n);
  // For r = 0.1, n = 2, pv = 1000 and fv = 0, d is 1.21 and the payment is -121 / 0.21, about
  // -576.19.
  return -(pv * d + fv) * r / ((d - 1) * (1 + r * t));
}

// The interest part of the payment of period `per` (per and n checked).
double interest_payment(double r, double per, double n, double pv, double fv, double t) noexcept {
  // A payment made at the very start comes before any interest has accrued.
  if (t == 1 && per == 1) return 0;
  if (r == 0) return 0;
  const double f = std::pow(1 + r, n);
  const double g = std::pow(1 + r, per - 1);
  const double h = 1 + r * t;
  const double p = -(pv * f + fv) * r / ((f - 1) * h);
  // The bracket is the balance after per - 1 payments. Continuing the example, period 2 has 1100 -
  // 576.19 = 523.81 outstanding, so its interest is about -52.38.
  double interest = -(pv * g + p * h * (g - 1) / r) * r;
  // With payments at the beginning, the balance above already includes the last period's interest.
  // Dividing by 1 + r goes back to the amount that interest was charged on.
  if (t == 1) interest /= 1 + r;
  return interest;
}

struct PeriodArgs {
  double r, per, n, pv, fv, t;
};

FnResult<PeriodArgs> read_period_args(Args args) noexcept {
  TAVIX_TRY(r, arg_number(args, 0));
  TAVIX_TRY(per, arg_number(args, 1));
  TAVIX_TRY(n, arg_number(args, 2));
  TAVIX_TRY(pv, arg_number(args, 3));
  TAVIX_TRY(fv, arg_number_or(args, 4, 0.0));
  TAVIX_TRY(type, arg_number_or(args, 5, 0.0));
  // Passing this means 1 <= per <= n, so n is at least 1 and can be a divisor. Fractional periods
  // are kept, not truncated.
  if (n == 0 || per < 1 || per > n) return std::unexpected(CellError::Num);
  return PeriodArgs{r, per, n, pv, fv, type_flag(type)};
}

// CUMIPMT and CUMPRINC: interest or principal summed over the periods
// start..end.
Value cumulative_payment(Args args, bool principal_wanted) {
  TAVIX_TRY(r, arg_number(args, 0));
  TAVIX_TRY(nper_in, arg_number(args, 1));
  TAVIX_TRY(pv, arg_number(args, 2));
  TAVIX_TRY(start_in, arg_number(args, 3));
  TAVIX_TRY(end_in, arg_number(args, 4));
  TAVIX_TRY(type, arg_number(args, 5));
  const double nper = std::trunc(nper_in);
  const double start = std::trunc(start_in);
  const double end = std::trunc(end_in);
  // Stricter than the single-period functions: the rate must be positive, which spares a zero-rate
  // branch, and type must be exactly 0 or 1. Below 1e15 a double still counts in steps of 1, so
  // the loop advances, and the span limit bounds its length.
  if (end > nper || r <= 0 || nper <= 0 || pv <= 0 || start < 1 || start > end ||
      (type != 0 && type != 1) || nper > 1e15 || end - start > 10'000'000) {
    return Value::error(CellError::Num);
  }
  const double d = std::pow(1 + r, nper);
  const double p = -pv * d * r / ((d - 1) * (1 + r * type));
  const double m = (1 + r * type) * p;
  double sum = 0;
  for (double k = start; k <= end; k += 1) {
    const double o = std::pow(1 + r, k - 1);
    // A closed form for the balance before payment k, so the sum can begin at any period without
    // walking through the earlier ones.
    const double balance = (o - 1) * m / r + pv * o;
    double interest;
    if (type == 0) {
      interest = -balance * r;
    } else {
      interest = k == 1 ? 0.0 : -balance * r / (1 + r);
    }
    // Interest and principal make up the level payment. In the example above, periods 1 and 2 give
    // about -152.38 interest and -1000 principal.
    sum += principal_wanted ? p - interest : interest;
  }
  return finish_result(sum);
}

}  // namespace

// The fields have neutral names because their meaning depends on the caller: the fourth is fv for
// PMT but pv for FV. Callers unpack them by position and apply type_flag themselves.
FnResult<AnnuityArgs> read_annuity_args(Args args) noexcept {
  TAVIX_TRY(first, arg_number(args, 0));
  TAVIX_TRY(second, arg_number(args, 1));
  TAVIX_TRY(third, arg_number(args, 2));
  TAVIX_TRY(fourth, arg_number_or(args, 3, 0.0));
  TAVIX_TRY(type, arg_number_or(args, 4, 0.0));
  return AnnuityArgs{first, second, third, fourth, type};
}

Value fn_pmt(Args args, EvalContext&) {
  TAVIX_TRY(annuity, read_annuity_args(args));
  const auto [r, n, pv, fv, type] = annuity;
  if (n == 0) return Value::error(CellError::Num);
  return finish_result(payment(r, n, pv, fv, type_flag(type)));
}

Value fn_ipmt(Args args, EvalContext&) {
  TAVIX_TRY(a, read_period_args(args));
  return finish_result(interest_payment(a.r, a.per, a.n, a.pv, a.fv, a.t));
}

Value fn_ppmt(Args args, EvalContext&) {
  TAVIX_TRY(a, read_period_args(args));
  // Principal is what remains of the payment after interest, so PPMT and IPMT add up to PMT.
  return finish_result(payment(a.r, a.n, a.pv, a.fv, a.t) -
                       interest_payment(a.r, a.per, a.n, a.pv, a.fv, a.t));
}

Value fn_pv(Args args, EvalContext&) {
  TAVIX_TRY(annuity, read_annuity_args(args));
  const auto [r, n, pmt, fv, type] = annuity;
  if (r == 0) return finish_result(-(n * pmt + fv));
  const double d = std::pow(1 + r, n);
  // Solves pv · d + pmt · (1 + r · t) · (d - 1) / r + fv = 0 for pv; fn_fv solves the same
  // equation for fv.
  return finish_result(-(fv + (d - 1) * pmt * (1 + r * type_flag(type)) / r) / d);
}

Value fn_fv(Args args, EvalContext&) {
  TAVIX_TRY(annuity, read_annuity_args(args));
  const auto [r, n, pmt, pv, type] = annuity;
  if (r == 0) return finish_result(-(n * pmt + pv));
  const double d = std::pow(1 + r, n);
  return finish_result(-((d - 1) * pmt * (1 + r * type_flag(type)) / r + pv * d));
}

Value fn_nper(Args args, EvalContext&) {
  TAVIX_TRY(annuity, read_annuity_args(args));
  const auto [r, pmt, pv, fv, type] = annuity;
  if (r == 0) {
    if (pmt == 0) return Value::error(CellError::Num);
    return finish_result(-(pv + fv) / pmt);
  }
  const double a = pmt * (1 + r * type_flag(type));
  const double b = pv * r + a;
  if (b == 0 || r <= -1) return Value::error(CellError::Num);
  // q is (1 + r)^n from the same equation, so n is a ratio of logarithms. It must be positive, and
  // the negated test also refuses NaN.
  const double q = (a - fv * r) / b;
  if (!(q > 0)) return Value::error(CellError::Num);
  return finish_result(std::log(q) / std::log(1 + r));
}

Value fn_cumipmt(Args args, EvalContext&) { return cumulative_payment(args, false); }
Value fn_cumprinc(Args args, EvalContext&) { return cumulative_payment(args, true); }

Value fn_ispmt(Args args, EvalContext&) {
  TAVIX_TRY(r, arg_number(args, 0));
  TAVIX_TRY(per, arg_number(args, 1));
  TAVIX_TRY(n, arg_number(args, 2));
  TAVIX_TRY(pv, arg_number(args, 3));
  if (n == 0) return Value::error(CellError::Div0);
  // Interest falls in a straight line, from -pv · r at per = 0 to zero at per = n.
  return finish_result(pv * r * (per / n - 1));
}

Value fn_pduration(Args args, EvalContext&) {
  TAVIX_TRY(r, arg_number(args, 0));
  TAVIX_TRY(pv, arg_number(args, 1));
  TAVIX_TRY(fv, arg_number(args, 2));
  if (r <= 0 || pv <= 0 || fv <= 0) return Value::error(CellError::Num);
  return finish_result((std::log(fv) - std::log(pv)) / std::log(1 + r));
}

Value fn_rri(Args args, EvalContext&) {
  TAVIX_TRY(n, arg_number(args, 0));
  TAVIX_TRY(pv, arg_number(args, 1));
  TAVIX_TRY(fv, arg_number(args, 2));
  if (n <= 0 || pv == 0) return Value::error(CellError::Num);
  return finish_result(std::pow(fv / pv, 1 / n) - 1);
}

Value fn_effect(Args args, EvalContext&) {
  TAVIX_TRY(nominal, arg_number(args, 0));
  TAVIX_TRY(npery, arg_number(args, 1));
  const double k = std::trunc(npery);
  if (nominal <= 0 || k < 1) return Value::error(CellError::Num);
  // A nominal 0.1 compounded twice gives 1.05² - 1 = 0.1025; fn_nominal turns 0.1025 back into
  // 0.1.
  return finish_result(std::pow(1 + nominal / k, k) - 1);
}

Value fn_nominal(Args args, EvalContext&) {
  TAVIX_TRY(effect, arg_number(args, 0));
  TAVIX_TRY(npery, arg_number(args, 1));
  const double k = std::trunc(npery);
  if (effect <= 0 || k < 1) return Value::error(CellError::Num);
  return finish_result(k * (std::pow(1 + effect, 1 / k) - 1));
}

Value fn_fvschedule(Args args, EvalContext&) {
  TAVIX_TRY(principal, arg_number(args, 0));
  const std::vector<Value> schedule = flatten_args(args.subspan(1));
  double value = principal;
  for (const Value& s : schedule) {
    // An empty cell counts as a rate of 0. Errors pass through, and other non-numbers give
    // #VALUE!; the first such item in order decides.
    if (s.is_empty()) continue;
    if (s.is_error()) return Value::error(s.as_error());
    if (!s.is_number()) return Value::error(CellError::Value);
    value *= 1 + s.as_number();
  }
  return finish_result(value);
}

}  // namespace tavix::fin
