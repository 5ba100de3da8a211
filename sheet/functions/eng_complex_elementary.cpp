// Powers, roots, exponential, logarithms and the circular and hyperbolic
// functions of a complex number.
//
// Each works part by part in doubles from the formulas of its definition
// (no std::complex, whose branch and overflow handling differ); an overflow
// shows up as a non-finite part, which `format_complex` turns into #NUM!.
#include <cmath>
#include <numbers>

#include "sheet/functions/detail/eng_complex.h"
#include "sheet/functions/detail/eng_impl.h"

namespace tavix::eng {

namespace {


bool is_zero(Complex z) noexcept { return z.re == 0 && z.im == 0; }

// Reads the one complex argument, applies f (Complex -> FnResult<Complex>)
// and writes the result with the argument's suffix.
template <class F>
Value unary(Args args, F f) {
  TAVIX_TRY(c, complex_argument(args, 0));
  TAVIX_TRY(r, f(c.z));
  return finish_result(format_complex(suffix_or_i(c.suffix), r.re, r.im));
}

FnResult<Complex> ln(Complex z) {
  if (is_zero(z)) return std::unexpected(CellError::Num);
  return Complex{std::log(std::hypot(z.re, z.im)), std::atan2(z.im, z.re)};
}

Complex sin_of(Complex z) noexcept {
  return {std::sin(z.re) * std::cosh(z.im), std::cos(z.re) * std::sinh(z.im)};
}
Complex cos_of(Complex z) noexcept {
  return {std::cos(z.re) * std::cosh(z.im), -std::sin(z.re) * std::sinh(z.im)};
}
Complex sinh_of(Complex z) noexcept {
  return {std::sinh(z.re) * std::cos(z.im), std::cosh(z.re) * std::sin(z.im)};
}
Complex cosh_of(Complex z) noexcept {
  return {std::cosh(z.re) * std::cos(z.im), std::sinh(z.re) * std::sin(z.im)};
}

// p · conj(q) / |q|^2, part by part; #NUM! when |q|^2 is exactly 0.
FnResult<Complex> quotient(Complex p, Complex q) {
  const double m = q.re * q.re + q.im * q.im;
  if (m == 0) return std::unexpected(CellError::Num);
  return Complex{(p.re * q.re + p.im * q.im) / m, (p.im * q.re - p.re * q.im) / m};
}

// conj(q) / |q|^2; #NUM! when |q|^2 is exactly 0.
FnResult<Complex> reciprocal(Complex q) {
  const double m = q.re * q.re + q.im * q.im;
  if (m == 0) return std::unexpected(CellError::Num);
  return Complex{q.re / m, -q.im / m};
}

}  // namespace

Value fn_imexp(Args args, EvalContext&) {
  return unary(args, [](Complex z) -> FnResult<Complex> {
    const double ea = std::exp(z.re);
    return Complex{ea * std::cos(z.im), ea * std::sin(z.im)};
  });
}

Value fn_imln(Args args, EvalContext&) { return unary(args, ln); }

Value fn_imlog10(Args args, EvalContext&) {
  return unary(args, [](Complex z) -> FnResult<Complex> {
    TAVIX_TRY(l, ln(z));
    return Complex{l.re / std::numbers::ln10, l.im / std::numbers::ln10};
  });
}

Value fn_imlog2(Args args, EvalContext&) {
  return unary(args, [](Complex z) -> FnResult<Complex> {
    TAVIX_TRY(l, ln(z));
    return Complex{l.re / std::numbers::ln2, l.im / std::numbers::ln2};
  });
}

Value fn_imsqrt(Args args, EvalContext&) {
  return unary(args, [](Complex z) -> FnResult<Complex> {
    if (is_zero(z)) return Complex{0, 0};
    const double r = std::sqrt(std::hypot(z.re, z.im));
    const double t = std::atan2(z.im, z.re) * 0.5;
    // IMSQRT(-4) keeps 2·cos(pi/2), about 1.2E-16, as its real part.
    return Complex{r * std::cos(t), r * std::sin(t)};
  });
}

Value fn_impower(Args args, EvalContext&) {
  TAVIX_TRY(c, complex_argument(args, 0));
  TAVIX_TRY(n, arg_number(args, 1));
  const Complex z = c.z;
  const char suffix = suffix_or_i(c.suffix);
  if (is_zero(z)) {
    if (n > 0) return finish_result(format_complex(suffix, 0, 0));
    return Value::error(CellError::Num);
  }
  if (n == std::trunc(n) && std::fabs(n) <= 64) {
    // Small whole powers multiply out, so IMPOWER("2i", 2) is exactly -4
    // where the polar form would leave a rounding residue in the real part.
    Complex w{1, 0};
    for (int k = 0; k < int(std::fabs(n)); ++k) {
      w = Complex{w.re * z.re - w.im * z.im, w.re * z.im + w.im * z.re};
    }
    if (n < 0) {
      TAVIX_TRY(inv, reciprocal(w));
      w = inv;
    }
    return finish_result(format_complex(suffix, w.re, w.im));
  }
  const double r = std::pow(std::hypot(z.re, z.im), n);
  const double t = n * std::atan2(z.im, z.re);
  return finish_result(format_complex(suffix, r * std::cos(t), r * std::sin(t)));
}

Value fn_imsin(Args args, EvalContext&) {
  return unary(args, [](Complex z) -> FnResult<Complex> { return sin_of(z); });
}
Value fn_imcos(Args args, EvalContext&) {
  return unary(args, [](Complex z) -> FnResult<Complex> { return cos_of(z); });
}
Value fn_imsinh(Args args, EvalContext&) {
  return unary(args, [](Complex z) -> FnResult<Complex> { return sinh_of(z); });
}
Value fn_imcosh(Args args, EvalContext&) {
  return unary(args, [](Complex z) -> FnResult<Complex> { return cosh_of(z); });
}
Value fn_imtan(Args args, EvalContext&) {
  return unary(args, [](Complex z) { return quotient(sin_of(z), cos_of(z)); });
}
Value fn_imcot(Args args, EvalContext&) {
  return unary(args, [](Complex z) { return quotient(cos_of(z), sin_of(z)); });
}
Value fn_imsec(Args args, EvalContext&) {
  return unary(args, [](Complex z) { return reciprocal(cos_of(z)); });
}
Value fn_imcsc(Args args, EvalContext&) {
  return unary(args, [](Complex z) { return reciprocal(sin_of(z)); });
}
Value fn_imsech(Args args, EvalContext&) {
  return unary(args, [](Complex z) { return reciprocal(cosh_of(z)); });
}
Value fn_imcsch(Args args, EvalContext&) {
  return unary(args, [](Complex z) { return reciprocal(sinh_of(z)); });
}

}  // namespace tavix::eng
