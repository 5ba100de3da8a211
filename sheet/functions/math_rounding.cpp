// Rounding and integer functions: ROUND, ROUNDUP, ROUNDDOWN (and TRUNC),
// MROUND, the CEILING and FLOOR families, INT, MOD, QUOTIENT, ABS, SIGN,
// EVEN and ODD.
//
// Most of them clean an operand or a quotient to 15 significant digits
// (r15) before taking a ceiling, floor or remainder: 0.1*3 is stored as
// 0.30000000000000004 and 2.3/0.1 as 22.999999999999996, and a person who
// typed those numbers expects ROUNDUP(0.1*3, 1) to be 0.3 and FLOOR to see
// 23. Where the clean-up happens is part of each function's rule.
#include <algorithm>
#include <cmath>

#include "sheet/core/whole_power.h"
#include "sheet/functions/detail/args.h"
#include "sheet/functions/detail/math_impl.h"

namespace tavix::math {

namespace {

// A digit count: truncated and limited to -400..400. Every double beyond
// those limits acts as the limit; only a NaN has no count.
FnResult<int> digit_count(double d) noexcept {
  if (std::isnan(d)) return std::unexpected(CellError::Num);
  return int(std::clamp(std::trunc(d), -400.0, 400.0));
}

// ROUNDUP (away from zero) and ROUNDDOWN/TRUNC (toward zero) at d decimals.
double directed_round(int d, bool away, double number) noexcept {
  const double a = r15(std::fabs(number));
  auto whole = [away](double s) { return away ? std::ceil(r15(s)) : std::floor(r15(s)); };
  double magnitude;
  if (d >= 0) {
    const double m = whole_power(10, uint64_t(d));
    const double s = a * m;
    // Beyond 1E17 every double is already whole at this scale.
    if (!std::isfinite(s) || s >= 1e17) return number;
    magnitude = r15(whole(s) / m);
  } else {
    const double m = whole_power(10, uint64_t(-d));
    const double s = a / m;
    if (!std::isfinite(s) || s >= 1e17) return number;
    if (std::isinf(m)) {
      // A scale beyond 1E308: every finite number rounds down to 0 and any
      // other number rounds up past the largest double. Multiplying the
      // whole count (0, since s underflowed) by the infinite scale would give
      // NaN, so ROUNDDOWN(5, -400) would show #NUM! instead of 0.
      magnitude = (away && a != 0) ? m : 0.0;
    } else {
      magnitude = whole(s) * m;
    }
  }
  return number < 0 ? -magnitude : magnitude;
}

Value directed_round_call(Args args, bool away) {
  TAVIX_TRY(number, arg_number(args, 0));
  TAVIX_TRY(digits, arg_number_or(args, 1, 0.0));
  TAVIX_TRY(d, digit_count(digits));
  return finish_result(directed_round(d, away, number));
}

// The significance of CEILING.MATH, FLOOR.MATH and the PRECISE forms: 1
// unless a second argument was written or referenced. An omitted argument
// (nothing between the commas, not from a reference) keeps the default,
// while a referenced blank cell counts 0.
FnResult<double> optional_significance(Args args) noexcept {
  if (args.size() < 2) return 1.0;
  if (args[1].value.is_empty() && !args[1].from_reference) return 1.0;
  return arg_number(args, 1);
}

Value math_rounding(Args args, bool ceiling) {
  TAVIX_TRY(number, arg_number(args, 0));
  TAVIX_TRY(significance, optional_significance(args));
  TAVIX_TRY(mode, arg_number_or(args, 2, 0.0));
  if (number == 0 || significance == 0) return finish_result(0.0);
  const double s = std::fabs(significance);
  const double q = r15(number / s);
  // A non-zero mode turns a negative number's direction around: CEILING.MATH
  // goes away from zero, FLOOR.MATH toward zero.
  const bool reverse = number < 0 && mode != 0;
  const double w = (ceiling != reverse) ? std::ceil(q) : std::floor(q);
  return finish_result(r15(s * w));
}

Value precise_rounding(Args args, bool ceiling) {
  TAVIX_TRY(number, arg_number(args, 0));
  TAVIX_TRY(significance, optional_significance(args));
  if (number == 0 || significance == 0) return finish_result(0.0);
  const double s = std::fabs(significance);
  const double q = r15(number / s);
  return finish_result(r15((ceiling ? std::ceil(q) : std::floor(q)) * s));
}

}  // namespace

Value fn_round(Args args, EvalContext&) {
  TAVIX_TRY(number, arg_number(args, 0));
  TAVIX_TRY(digits, arg_number_or(args, 1, 0.0));
  TAVIX_TRY(d, digit_count(digits));
  return finish_result(round_decimal(d, number));
}

Value fn_roundup(Args args, EvalContext&) { return directed_round_call(args, true); }

Value fn_rounddown(Args args, EvalContext&) { return directed_round_call(args, false); }

Value fn_mround(Args args, EvalContext&) {
  TAVIX_TRY(number, arg_number(args, 0));
  TAVIX_TRY(multiple, arg_number(args, 1));
  if (number == 0 || multiple == 0) return finish_result(0.0);
  if ((number > 0) != (multiple > 0)) return Value::error(CellError::Num);
  const double q = round_decimal(0, number / multiple);
  return finish_result(r15(q * multiple));
}

Value fn_ceiling(Args args, EvalContext&) {
  TAVIX_TRY(number, arg_number(args, 0));
  TAVIX_TRY(significance, arg_number(args, 1));
  if (number == 0 || significance == 0) return finish_result(0.0);
  if (number > 0 && significance < 0) return Value::error(CellError::Num);
  return finish_result(r15(std::ceil(r15(number / significance)) * significance));
}

Value fn_floor(Args args, EvalContext&) {
  TAVIX_TRY(number, arg_number(args, 0));
  TAVIX_TRY(significance, arg_number(args, 1));
  if (significance == 0) {
    return number == 0 ? finish_result(0.0) : Value::error(CellError::Div0);
  }
  if (number == 0) return finish_result(0.0);
  if (number > 0 && significance < 0) return Value::error(CellError::Num);
  return finish_result(r15(std::floor(r15(number / significance)) * significance));
}

Value fn_ceiling_math(Args args, EvalContext&) { return math_rounding(args, true); }

Value fn_floor_math(Args args, EvalContext&) { return math_rounding(args, false); }

Value fn_ceiling_precise(Args args, EvalContext&) { return precise_rounding(args, true); }

Value fn_floor_precise(Args args, EvalContext&) { return precise_rounding(args, false); }

Value fn_int(Args args, EvalContext&) {
  TAVIX_TRY(number, arg_number(args, 0));
  return finish_result(std::floor(number));
}

Value fn_mod(Args args, EvalContext&) {
  TAVIX_TRY(number, arg_number(args, 0));
  TAVIX_TRY(divisor, arg_number(args, 1));
  if (divisor == 0) return Value::error(CellError::Div0);
  const double r = number - std::floor(number / divisor) * divisor;
  if (r != 0 && std::signbit(r) != std::signbit(divisor)) {
    // Beyond 2^53 the rounded quotient can leave a remainder larger than the
    // divisor, and one step toward the divisor's sign does not bring it back:
    // MOD(123456789012345678, -3) would give 13. A remainder outside the
    // divisor's range is only rounding noise, so it counts as 0.
    const double adjusted = r + divisor;
    if (adjusted != 0 && (std::signbit(adjusted) != std::signbit(divisor) ||
                          std::fabs(adjusted) >= std::fabs(divisor))) {
      return finish_result(0.0);
    }
    return finish_result(adjusted);
  }
  // Rounding in the quotient can leave a whole divisor behind.
  if (std::fabs(r) >= std::fabs(divisor)) return finish_result(0.0);
  return finish_result(r15(r));
}

Value fn_quotient(Args args, EvalContext&) {
  TAVIX_TRY(numerator, arg_number(args, 0));
  TAVIX_TRY(denominator, arg_number(args, 1));
  if (denominator == 0) return Value::error(CellError::Div0);
  return finish_result(std::trunc(r15(numerator / denominator)));
}

Value fn_abs(Args args, EvalContext&) {
  TAVIX_TRY(number, arg_number(args, 0));
  return finish_result(std::fabs(number));
}

Value fn_sign(Args args, EvalContext&) {
  TAVIX_TRY(number, arg_number(args, 0));
  return finish_result(number > 0 ? 1.0 : number < 0 ? -1.0 : 0.0);
}

Value fn_even(Args args, EvalContext&) {
  TAVIX_TRY(number, arg_number(args, 0));
  const double v = std::ceil(r15(std::fabs(number)));
  const double e = std::fmod(v, 2.0) == 0 ? v : v + 1;
  return finish_result(number < 0 ? -e : e);
}

Value fn_odd(Args args, EvalContext&) {
  TAVIX_TRY(number, arg_number(args, 0));
  const double v = std::ceil(r15(std::fabs(number)));
  const double o = std::fmod(v, 2.0) == 0 ? v + 1 : v;
  return finish_result(number < 0 ? -o : o);
}

}  // namespace tavix::math
