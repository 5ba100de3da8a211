// Powers, logarithms and trigonometry: one or two numbers, a domain check,
// one formula of the C mathematics library in double precision.
//
// Each formula is evaluated in exactly the written order (DEGREES multiplies
// before it divides), so results agree to the last bit with other programs
// that follow the same order. Overflows reach `finish_result` as infinities
// and become #NUM!.
#include <cmath>
#include <numbers>
#include <optional>

#include "sheet/functions/detail/args.h"
#include "sheet/functions/detail/math_impl.h"

namespace tavix::math {

namespace {

// Beyond 2^27 radians the circular functions have lost too much of the
// angle to mean anything, so they refuse rather than return noise.
constexpr double kTrigLimit = 134217728.0;

using Formula = double (*)(double);

// A function of one number with a domain check that may give an error.
template <class Check>
Value unary(Args args, Check check, Formula f) {
  TAVIX_TRY(x, arg_number(args, 0));
  if (auto e = check(x)) return Value::error(*e);
  return finish_result(f(x));
}

std::optional<CellError> no_check(double) { return std::nullopt; }
std::optional<CellError> trig_range(double x) {
  if (std::fabs(x) >= kTrigLimit) return CellError::Num;
  return std::nullopt;
}
// The poles of COT, COTH, CSC and CSCH at zero, after the range limit.
std::optional<CellError> trig_range_pole(double x) {
  if (std::fabs(x) >= kTrigLimit) return CellError::Num;
  if (x == 0) return CellError::Div0;
  return std::nullopt;
}
std::optional<CellError> not_negative(double x) {
  if (x < 0) return CellError::Num;
  return std::nullopt;
}
std::optional<CellError> positive(double x) {
  if (x <= 0) return CellError::Num;
  return std::nullopt;
}
std::optional<CellError> unit_interval(double x) {
  if (std::fabs(x) > 1) return CellError::Num;
  return std::nullopt;
}

}  // namespace

Value fn_sqrt(Args args, EvalContext&) {
  return unary(args, not_negative, [](double x) { return std::sqrt(x); });
}

Value fn_sqrtpi(Args args, EvalContext&) {
  return unary(args, not_negative, [](double x) { return std::sqrt(x * std::numbers::pi); });
}

Value fn_power(Args args, EvalContext&) {
  TAVIX_TRY(number, arg_number(args, 0));
  TAVIX_TRY(power, arg_number(args, 1));
  if (number == 0) {
    if (power == 0) return Value::error(CellError::Num);
    if (power < 0) return Value::error(CellError::Div0);
    return finish_result(0.0);
  }
  // A negative base has a real power only for whole exponents.
  if (number < 0 && power - std::trunc(power) != 0) return Value::error(CellError::Num);
  return finish_result(std::pow(number, power));
}

Value fn_exp(Args args, EvalContext&) {
  return unary(args, no_check, [](double x) { return std::exp(x); });
}

Value fn_ln(Args args, EvalContext&) {
  return unary(args, positive, [](double x) { return std::log(x); });
}

Value fn_log(Args args, EvalContext&) {
  TAVIX_TRY(number, arg_number(args, 0));
  TAVIX_TRY(base, arg_number_or(args, 1, 10.0));
  if (number <= 0) return Value::error(CellError::Num);
  if (base <= 0) return Value::error(CellError::Num);
  if (base == 1) return Value::error(CellError::Div0);
  // log10 and log2 are exact at the powers of their base, so LOG(8, 2) is 3
  // and not 2.9999999999999996 as ln 8 / ln 2 would give.
  if (base == 10) return finish_result(std::log10(number));
  if (base == 2) return finish_result(std::log2(number));
  return finish_result(std::log(number) / std::log(base));
}

Value fn_log10(Args args, EvalContext&) {
  return unary(args, positive, [](double x) { return std::log10(x); });
}

Value fn_pi(Args, EvalContext&) { return finish_result(std::numbers::pi); }

Value fn_sin(Args args, EvalContext&) {
  return unary(args, trig_range, [](double x) { return std::sin(x); });
}

Value fn_cos(Args args, EvalContext&) {
  return unary(args, trig_range, [](double x) { return std::cos(x); });
}

Value fn_tan(Args args, EvalContext&) {
  return unary(args, trig_range, [](double x) { return std::tan(x); });
}

Value fn_asin(Args args, EvalContext&) {
  return unary(args, unit_interval, [](double x) { return std::asin(x); });
}

Value fn_acos(Args args, EvalContext&) {
  return unary(args, unit_interval, [](double x) { return std::acos(x); });
}

Value fn_atan(Args args, EvalContext&) {
  return unary(args, no_check, [](double x) { return std::atan(x); });
}

Value fn_atan2(Args args, EvalContext&) {
  TAVIX_TRY(x, arg_number(args, 0));
  TAVIX_TRY(y, arg_number(args, 1));
  if (x == 0 && y == 0) return Value::error(CellError::Div0);
  return finish_result(std::atan2(y, x));
}

Value fn_sinh(Args args, EvalContext&) {
  return unary(args, no_check, [](double x) { return std::sinh(x); });
}

Value fn_cosh(Args args, EvalContext&) {
  return unary(args, no_check, [](double x) { return std::cosh(x); });
}

Value fn_tanh(Args args, EvalContext&) {
  return unary(args, no_check, [](double x) { return std::tanh(x); });
}

Value fn_asinh(Args args, EvalContext&) {
  return unary(args, no_check, [](double x) { return std::asinh(x); });
}

Value fn_acosh(Args args, EvalContext&) {
  return unary(
      args,
      [](double x) -> std::optional<CellError> {
        if (x < 1) return CellError::Num;
        return std::nullopt;
      },
      [](double x) { return std::acosh(x); });
}

Value fn_atanh(Args args, EvalContext&) {
  return unary(
      args,
      [](double x) -> std::optional<CellError> {
        if (std::fabs(x) >= 1) return CellError::Num;
        return std::nullopt;
      },
      [](double x) { return 0.5 * std::log1p(2 * x / (1 - x)); });
}

Value fn_cot(Args args, EvalContext&) {
  return unary(args, trig_range_pole, [](double x) { return 1 / std::tan(x); });
}

Value fn_coth(Args args, EvalContext&) {
  return unary(args, trig_range_pole, [](double x) { return 1 / std::tanh(x); });
}

Value fn_csc(Args args, EvalContext&) {
  return unary(args, trig_range_pole, [](double x) { return 1 / std::sin(x); });
}

Value fn_csch(Args args, EvalContext&) {
  return unary(args, trig_range_pole, [](double x) { return 1 / std::sinh(x); });
}

Value fn_sec(Args args, EvalContext&) {
  return unary(args, trig_range, [](double x) { return 1 / std::cos(x); });
}

Value fn_sech(Args args, EvalContext&) {
  return unary(args, trig_range, [](double x) { return 1 / std::cosh(x); });
}

Value fn_acot(Args args, EvalContext&) {
  return unary(args, no_check, [](double x) { return std::numbers::pi / 2 - std::atan(x); });
}

Value fn_acoth(Args args, EvalContext&) {
  return unary(
      args,
      [](double x) -> std::optional<CellError> {
        if (std::fabs(x) <= 1) return CellError::Num;
        return std::nullopt;
      },
      [](double x) { return 0.5 * std::log((1 + x) / (x - 1)); });
}

Value fn_degrees(Args args, EvalContext&) {
  return unary(args, no_check, [](double x) { return (x * 180) / std::numbers::pi; });
}

Value fn_radians(Args args, EvalContext&) {
  return unary(args, no_check, [](double x) { return (x * std::numbers::pi) / 180; });
}

}  // namespace tavix::math
