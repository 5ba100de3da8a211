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
#include "sheet/functions/detail/function_body.h"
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
FunctionBody fn_sum, fn_percentof, fn_sumsq, fn_sumproduct, fn_sumx2my2, fn_sumx2py2, fn_sumxmy2,
    fn_product, fn_seriessum;

// ---- Conditional aggregates (math_conditional.cpp) ----
FunctionBody fn_sumif;
// SUMIF, AVERAGEIF and COUNTIF over an array of criteria, all at once
// (FunctionSpec::lifted).
FunctionBody lifted_sumif, lifted_averageif, lifted_countif, lifted_sumifs, lifted_averageifs,
    lifted_maxifs, lifted_minifs, lifted_countifs, fn_sumifs, fn_countif, fn_countifs,
    fn_averageif, fn_averageifs, fn_maxifs, fn_minifs;

// ---- Rounding and integer functions (math_rounding.cpp) ----
FunctionBody fn_round, fn_roundup;
FunctionBody fn_rounddown;  // also TRUNC
FunctionBody fn_mround, fn_ceiling, fn_ceiling_math;
FunctionBody fn_ceiling_precise;  // also ISO.CEILING
FunctionBody fn_floor, fn_floor_math, fn_floor_precise, fn_int, fn_mod, fn_quotient, fn_abs,
    fn_sign, fn_even, fn_odd;

// ---- Powers, logarithms and trigonometry (math_powers.cpp) ----
FunctionBody fn_sqrt, fn_sqrtpi, fn_power, fn_exp, fn_ln, fn_log, fn_log10, fn_pi, fn_sin, fn_cos,
    fn_tan, fn_asin, fn_acos, fn_atan, fn_atan2, fn_sinh, fn_cosh, fn_tanh, fn_asinh, fn_acosh,
    fn_atanh, fn_cot, fn_coth, fn_csc, fn_csch, fn_sec, fn_sech, fn_acot, fn_acoth, fn_degrees,
    fn_radians;

// ---- Combinatorics and number theory (math_combinatorics.cpp) ----
FunctionBody fn_fact, fn_factdouble, fn_combin, fn_combina, fn_permut, fn_permutationa,
    fn_multinomial, fn_gcd, fn_lcm;

// ---- Random numbers (math_random.cpp) ----
FunctionBody fn_rand, fn_randbetween;

// ---- Numeral systems (math_numerals.cpp) ----
FunctionBody fn_roman, fn_arabic, fn_base, fn_decimal;

// ---- Matrix functions (math_matrix.cpp) ----
FunctionBody fn_mmult, fn_mdeterm, fn_minverse, fn_munit;
// MUNIT over an array of sizes: each element keeps only the top-left 1.
FunctionBody lifted_munit;

}  // namespace tavix::math
