// Combinatorics and number theory: FACT, FACTDOUBLE, COMBIN, COMBINA,
// PERMUT, PERMUTATIONA, MULTINOMIAL, GCD and LCM.
//
// Counting is done in doubles on truncated arguments. Every loop here ends
// after a bounded number of steps: a product of k distinct whole factors of
// at least 1 passes the largest double after a few hundred steps, and the
// binomial coefficient switches to log-gamma above ten million factors.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "sheet/functions/detail/args.h"
#include "sheet/functions/detail/elements.h"
#include "sheet/functions/detail/math_impl.h"
#include "sheet/functions/detail/special.h"

namespace tavix::math {

FnResult<double> binomial_coefficient(double t, double k) noexcept {
  const double e = std::min(k, t - k);
  if (e > 10'000'000) {
    const double f = std::exp(log_gamma(t + 1) - log_gamma(e + 1) - log_gamma(t - e + 1));
    if (!std::isfinite(f)) return std::unexpected(CellError::Num);
    return f;
  }
  // Multiplying and dividing alternately keeps every intermediate value a
  // whole binomial coefficient, up to the rounding noise removed below.
  double f = 1;
  for (double g = 1; g <= e; ++g) {
    f = f * (t - e + g);
    f = f / g;
    if (!std::isfinite(f)) return std::unexpected(CellError::Num);
  }
  if (f < 9e15) f = std::round(f);
  return f;
}

namespace {

// The operands of GCD and LCM: every number of every argument, truncated to
// an unsigned whole number below 2^53.
FnResult<std::vector<uint64_t>> gcd_operands(Args args) {
  TAVIX_TRY(numbers, collect_numbers(args));
  return whole_number_operands(numbers);
}

uint64_t gcd(uint64_t a, uint64_t b) noexcept {
  while (b != 0) {
    const uint64_t r = a % b;
    a = b;
    b = r;
  }
  return a;
}

// Two truncated counts n and k, read in that order.
struct Counts {
  double n;
  double k;
};
FnResult<Counts> read_counts(Args args) noexcept {
  TAVIX_TRY(n, arg_number(args, 0));
  TAVIX_TRY(k, arg_number(args, 1));
  return Counts{std::trunc(n), std::trunc(k)};
}

}  // namespace

Value fn_fact(Args args, EvalContext&) {
  TAVIX_TRY(x, arg_number(args, 0));
  const double n = std::trunc(x);
  if (!(n >= 0 && n <= 170)) return Value::error(CellError::Num);
  double product = 1;
  for (double i = 2; i <= n; ++i) product *= i;
  return finish_result(product);
}

Value fn_factdouble(Args args, EvalContext&) {
  TAVIX_TRY(x, arg_number(args, 0));
  double n = std::trunc(x);
  if (!(n >= -1 && n <= 300)) return Value::error(CellError::Num);
  double product = 1;
  for (; n > 1; n -= 2) product *= n;
  return finish_result(product);
}

Value fn_combin(Args args, EvalContext&) {
  TAVIX_TRY(c, read_counts(args));
  if (!(c.k <= c.n && c.n >= 0 && c.k >= 0)) return Value::error(CellError::Num);
  return finish_result(binomial_coefficient(c.n, c.k));
}

Value fn_combina(Args args, EvalContext&) {
  TAVIX_TRY(c, read_counts(args));
  if (!(c.n >= 0 && c.k >= 0)) return Value::error(CellError::Num);
  if (c.n == 0 && c.k > 0) return Value::error(CellError::Num);
  if (c.k == 0) return finish_result(1.0);
  return finish_result(binomial_coefficient(std::trunc(c.n + c.k - 1), c.k));
}

Value fn_permut(Args args, EvalContext&) {
  TAVIX_TRY(c, read_counts(args));
  if (!(c.k <= c.n && c.n >= 0 && c.k >= 0)) return Value::error(CellError::Num);
  double product = 1;
  for (double e = 0; e < c.k; ++e) {
    product *= c.n - e;
    if (!std::isfinite(product)) return Value::error(CellError::Num);
  }
  return finish_result(product);
}

Value fn_permutationa(Args args, EvalContext&) {
  TAVIX_TRY(c, read_counts(args));
  if (c.n < 0 || c.k < 0) return Value::error(CellError::Num);
  return finish_result(std::pow(c.n, c.k));
}

Value fn_multinomial(Args args, EvalContext&) {
  TAVIX_TRY(numbers, collect_numbers(args));
  double r = 1;
  double s = 0;
  for (double x : numbers) {
    const double b = std::trunc(x);
    if (!(b >= 0)) return Value::error(CellError::Num);
    s += b;
    const double t = std::trunc(s);
    if (!(t >= b && t >= 0)) return Value::error(CellError::Num);
    TAVIX_TRY(coefficient, binomial_coefficient(t, b));
    r *= coefficient;
    if (!std::isfinite(r)) return Value::error(CellError::Num);
  }
  return finish_result(r);
}

Value fn_gcd(Args args, EvalContext&) {
  TAVIX_TRY(operands, gcd_operands(args));
  uint64_t g = 0;
  for (uint64_t v : operands) g = gcd(g, v);
  return finish_result(double(g));
}

Value fn_lcm(Args args, EvalContext&) {
  TAVIX_TRY(operands, gcd_operands(args));
  double x = 1;
  for (uint64_t v : operands) {
    if (v == 0) return finish_result(0.0);
    const uint64_t h = gcd(uint64_t(x), v);
    x = double(v) * (x / double(h));
    if (x >= kTwoPow53) return Value::error(CellError::Num);
  }
  return finish_result(x);
}

}  // namespace tavix::math
