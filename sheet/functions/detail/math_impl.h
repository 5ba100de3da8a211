// The math and trigonometry module's implementations and shared helpers.
//
// Private to the library: the registry reaches these functions only through
// the entries of `math_catalogue()` (math_catalogue.cpp). Every
// implementation has the registry's calling shape, reads its arguments with
// the accessors of args.h from left to right, stops at the first error and
// ends with `finish_result`, so a failure is always an error value.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "sheet/core/value.h"
#include "sheet/functions/detail/args.h"
#include "sheet/functions/registry.h"

namespace tavix::math {

using Args = std::span<const FunctionArg>;

// The 15-significant-digit clean-up that removes binary representation noise
// before a ceiling, floor, remainder or comparison: 2.9999999999999996
// becomes 3. Zero, infinities and NaN are kept.
inline double r15(double x) noexcept { return round_significant(15, x); }

// 2^53: the first whole number a double cannot tell from its neighbour.
inline constexpr double kTwoPow53 = 9007199254740992.0;

// C(t, k) for whole numbers 0 <= k <= t, or #NUM! when it overflows; values
// below 9E15 are rounded to whole numbers to remove the division noise.
FnResult<double> binomial_coefficient(double t, double k) noexcept;

// ---- Sums and products (math_sums.cpp) ----
Value fn_sum(Args, EvalContext&);
Value fn_percentof(Args, EvalContext&);
Value fn_sumsq(Args, EvalContext&);
Value fn_sumproduct(Args, EvalContext&);
Value fn_sumx2my2(Args, EvalContext&);
Value fn_sumx2py2(Args, EvalContext&);
Value fn_sumxmy2(Args, EvalContext&);
Value fn_product(Args, EvalContext&);
Value fn_seriessum(Args, EvalContext&);

// ---- Conditional aggregates (math_conditional.cpp) ----
Value fn_sumif(Args, EvalContext&);
// SUMIF, AVERAGEIF and COUNTIF over an array of criteria, all at once
// (FunctionSpec::lifted).
Value lifted_sumif(Args, EvalContext&);
Value lifted_averageif(Args, EvalContext&);
Value lifted_countif(Args, EvalContext&);
Value lifted_sumifs(Args, EvalContext&);
Value lifted_averageifs(Args, EvalContext&);
Value lifted_maxifs(Args, EvalContext&);
Value lifted_minifs(Args, EvalContext&);
Value lifted_countifs(Args, EvalContext&);
Value fn_sumifs(Args, EvalContext&);
Value fn_countif(Args, EvalContext&);
Value fn_countifs(Args, EvalContext&);
Value fn_averageif(Args, EvalContext&);
Value fn_averageifs(Args, EvalContext&);
Value fn_maxifs(Args, EvalContext&);
Value fn_minifs(Args, EvalContext&);

// ---- Rounding and integer functions (math_rounding.cpp) ----
Value fn_round(Args, EvalContext&);
Value fn_roundup(Args, EvalContext&);
Value fn_rounddown(Args, EvalContext&);  // also TRUNC
Value fn_mround(Args, EvalContext&);
Value fn_ceiling(Args, EvalContext&);
Value fn_ceiling_math(Args, EvalContext&);
Value fn_ceiling_precise(Args, EvalContext&);  // also ISO.CEILING
Value fn_floor(Args, EvalContext&);
Value fn_floor_math(Args, EvalContext&);
Value fn_floor_precise(Args, EvalContext&);
Value fn_int(Args, EvalContext&);
Value fn_mod(Args, EvalContext&);
Value fn_quotient(Args, EvalContext&);
Value fn_abs(Args, EvalContext&);
Value fn_sign(Args, EvalContext&);
Value fn_even(Args, EvalContext&);
Value fn_odd(Args, EvalContext&);

// ---- Powers, logarithms and trigonometry (math_powers.cpp) ----
Value fn_sqrt(Args, EvalContext&);
Value fn_sqrtpi(Args, EvalContext&);
Value fn_power(Args, EvalContext&);
Value fn_exp(Args, EvalContext&);
Value fn_ln(Args, EvalContext&);
Value fn_log(Args, EvalContext&);
Value fn_log10(Args, EvalContext&);
Value fn_pi(Args, EvalContext&);
Value fn_sin(Args, EvalContext&);
Value fn_cos(Args, EvalContext&);
Value fn_tan(Args, EvalContext&);
Value fn_asin(Args, EvalContext&);
Value fn_acos(Args, EvalContext&);
Value fn_atan(Args, EvalContext&);
Value fn_atan2(Args, EvalContext&);
Value fn_sinh(Args, EvalContext&);
Value fn_cosh(Args, EvalContext&);
Value fn_tanh(Args, EvalContext&);
Value fn_asinh(Args, EvalContext&);
Value fn_acosh(Args, EvalContext&);
Value fn_atanh(Args, EvalContext&);
Value fn_cot(Args, EvalContext&);
Value fn_coth(Args, EvalContext&);
Value fn_csc(Args, EvalContext&);
Value fn_csch(Args, EvalContext&);
Value fn_sec(Args, EvalContext&);
Value fn_sech(Args, EvalContext&);
Value fn_acot(Args, EvalContext&);
Value fn_acoth(Args, EvalContext&);
Value fn_degrees(Args, EvalContext&);
Value fn_radians(Args, EvalContext&);

// ---- Combinatorics and number theory (math_combinatorics.cpp) ----
Value fn_fact(Args, EvalContext&);
Value fn_factdouble(Args, EvalContext&);
Value fn_combin(Args, EvalContext&);
Value fn_combina(Args, EvalContext&);
Value fn_permut(Args, EvalContext&);
Value fn_permutationa(Args, EvalContext&);
Value fn_multinomial(Args, EvalContext&);
Value fn_gcd(Args, EvalContext&);
Value fn_lcm(Args, EvalContext&);

// ---- Random numbers (math_random.cpp) ----
Value fn_rand(Args, EvalContext&);
Value fn_randbetween(Args, EvalContext&);

// ---- Numeral systems (math_numerals.cpp) ----
Value fn_roman(Args, EvalContext&);
Value fn_arabic(Args, EvalContext&);
Value fn_base(Args, EvalContext&);
Value fn_decimal(Args, EvalContext&);

// ---- Matrix functions (math_matrix.cpp) ----
Value fn_mmult(Args, EvalContext&);
Value fn_mdeterm(Args, EvalContext&);
Value fn_minverse(Args, EvalContext&);
Value fn_munit(Args, EvalContext&);
// MUNIT over an array of sizes: each element keeps only the top-left 1.
Value lifted_munit(Args, EvalContext&);

}  // namespace tavix::math
