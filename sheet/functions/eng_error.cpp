// The error function family and the step functions DELTA and GESTEP.
//
// erf comes from its power series near zero and from the regularized
// incomplete gamma function of shape 0.5 elsewhere (special.h), which keeps
// erfc accurate far into the tail where 1 - erf(x) would cancel to nothing.
#include <cmath>

#include "sheet/functions/detail/eng_impl.h"
#include "sheet/functions/detail/special.h"

namespace tavix::eng {

namespace {

double erf_value(double x) noexcept {
  if (x == 0 || std::isnan(x)) return x;
  if (std::fabs(x) < 0.5) return erf_series(x);
  const double p = gamma_p(0.5, x * x);
  return x < 0 ? -p : p;
}

}  // namespace

Value fn_erf(Args args, EvalContext&) {
  TAVIX_TRY(lower, arg_number(args, 0));
  // An empty cell named by reference is an upper limit of 0: ERF(1, A1) is
  // erf(0) - erf(1).
  if (args.size() >= 2 && (!args[1].value.is_empty() || args[1].from_reference)) {
    TAVIX_TRY(upper, arg_number(args, 1));
    return finish_result(erf_value(upper) - erf_value(lower));
  }
  return finish_result(erf_value(lower));
}

Value fn_erf_precise(Args args, EvalContext&) {
  TAVIX_TRY(x, arg_number(args, 0));
  return finish_result(erf_value(x));
}

Value fn_erfc(Args args, EvalContext&) {
  TAVIX_TRY(x, arg_number(args, 0));
  return finish_result(complementary_error(x));
}

Value fn_delta(Args args, EvalContext&) {
  TAVIX_TRY(a, arg_number(args, 0));
  TAVIX_TRY(b, arg_number_or(args, 1, 0.0));
  return finish_result(a == b ? 1.0 : 0.0);
}

Value fn_gestep(Args args, EvalContext&) {
  TAVIX_TRY(number, arg_number(args, 0));
  TAVIX_TRY(step, arg_number_or(args, 1, 0.0));
  return finish_result(step <= number ? 1.0 : 0.0);
}

}  // namespace tavix::eng
