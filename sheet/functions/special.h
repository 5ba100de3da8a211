// Special functions of 64-bit floats, shared by the statistical functions
// and by COMBIN, COMBINA, MULTINOMIAL and BESSELI.
//
// They have no error channel: an argument outside the domain gives NaN and an
// overflow an infinity; the worksheet function that calls them turns either
// into #NUM!. They keep no state.
#pragma once

namespace tavix {

// ln |Γ(x)|. NaN for NaN, ±infinity and whole numbers x <= 0 (-0 included).
// Whole numbers below 15 multiply out (x - 1)! exactly, so log_gamma(n + 1)
// is ln(n!) to the last bit there; x < 0.5 goes through the reflection
// formula; everything else through the Lanczos sum (g = 7, nine terms).
double log_gamma(double x) noexcept;

// The regularized incomplete gamma functions P(a, x) and Q(a, x) = 1 - P.
// NaN unless a is positive and finite and x >= 0 (NaN x included);
// x = +infinity gives P = 1, Q = 0. Below x = a + 1 the power series (at most
// 10,000 terms), above it the continued fraction (at most 9,999 steps); a
// loop that reaches its cap ends quietly with the value reached.
double gamma_p(double a, double x) noexcept;
double gamma_q(double a, double x) noexcept;

// erf(y) by its power series (at most 59 terms), for |y| < 0.5. The caller
// has ruled out y = 0 and NaN.
double erf_series(double y) noexcept;

// erfc(y): the series below |y| = 0.5, the incomplete gamma function of
// shape 0.5 beyond. NaN for NaN.
double complementary_error(double y) noexcept;

}  // namespace tavix
