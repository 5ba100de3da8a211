// Special functions of 64-bit floats, shared by the statistical functions,
// the forecast confidence interval and by ERF, ERFC, COMBIN, COMBINA,
// MULTINOMIAL and BESSELI.
//
// They have no error channel: an argument outside the domain gives NaN and an
// overflow an infinity; the worksheet function that calls them turns either
// into #NUM!. They keep no state and never throw.
//
// Large shapes: the series and continued fractions below stop after a fixed
// number of steps, and the front factors are differences of log-gamma values
// whose size grows with the shape, so past a shape of a hundred or so they
// lose digits (CHISQ.DIST(1e8, 1e8, TRUE) came out 0.42 instead of 0.50002).
// From `kLargeShape` on, the incomplete gamma and beta functions and the
// densities below go to Boost.Math (uniform asymptotic expansions), built
// with a policy that reports failures as NaN or infinity, never as an
// exception.
#pragma once

namespace tavix {

// The shape (a of the gamma functions, the larger of a and b of the beta
// functions, the trial count of the binomial) from which the accurate
// large-parameter methods take over.
inline constexpr double kLargeShape = 100.0;

// Beyond these shapes no method at hand keeps its digits (Boost's uniform
// expansions drift from a gamma shape of about 3e10 on, and its beta
// fraction slows without bound once both shapes pass 1e16), so the
// incomplete functions give NaN there (gamma: a above kMaxGammaShape; beta:
// both shapes above kMaxBetaShape) rather than a plausible wrong number or
// an endless loop. The chi-squared functions stop at 1e10 degrees of
// freedom, and no count beyond 2^53 is held exactly anyway.
inline constexpr double kMaxGammaShape = 1e10;
inline constexpr double kMaxBetaShape = 9007199254740992.0;  // 2^53

// ln |Γ(x)|. NaN for NaN, ±infinity and whole numbers x <= 0 (-0 included).
// Whole numbers below 15 multiply out (x - 1)! exactly, so log_gamma(n + 1)
// is ln(n!) to the last bit there; x < 0.5 goes through the reflection
// formula; everything else through the Lanczos sum (g = 7, nine terms).
double log_gamma(double x) noexcept;

// Γ(x). NaN for NaN, ±infinity and whole numbers x <= 0. Whole numbers up to
// 171 multiply out (x - 1)! exactly; x < 0.5 by reflection; above 171.7
// +infinity; otherwise exp(log_gamma(x)).
double gamma_function(double x) noexcept;

// The regularized incomplete gamma functions P(a, x) and Q(a, x) = 1 - P.
// NaN unless a is positive and finite and x >= 0 (NaN x included);
// x = +infinity gives P = 1, Q = 0. Below x = a + 1 the power series (at most
// 10,000 terms), above it the continued fraction (at most 9,999 steps); a
// loop that reaches its cap ends quietly with the value reached. From
// a = kLargeShape on, Boost.Math; above kMaxGammaShape, NaN.
double gamma_p(double a, double x) noexcept;
double gamma_q(double a, double x) noexcept;

// The regularized incomplete beta function I_x(a, b) (x first). NaN unless
// a > 0, b > 0 and 0 <= x <= 1. Below x = (a + 1) / (a + b + 2) the fraction
// in (a, b, x), above it 1 minus the fraction in (b, a, 1 - x). From
// max(a, b) = kLargeShape on, Boost.Math; min(a, b) above kMaxBetaShape,
// NaN.
double beta_regularized(double x, double a, double b) noexcept;

// 1 - I_x(a, b) formed directly (Boost.Math), without the cancellation of
// the subtraction: for callers that know x more exactly than 1 - x, as the
// t functions for large degrees of freedom, whose df / (t² + df) sits next
// to 1. NaN outside the domain of `beta_regularized`.
double beta_regularized_upper(double x, double a, double b) noexcept;

// The continued fraction of I_x(a, b) by modified Lentz on its even and odd
// terms (at most 9,999 steps), without the front factor.
double beta_continued_fraction(double a, double b, double x) noexcept;

// ln B(a, b) = ln Γ(a) + ln Γ(b) - ln Γ(a + b).
double log_beta(double a, double b) noexcept;

// The gamma density of shape a at x (scale 1): x^(a-1) e^-x / Γ(a), by
// Boost.Math; for the large shapes where the log-gamma difference of the
// plain formula loses digits. NaN outside a > 0, x >= 0.
double gamma_density(double a, double x) noexcept;

// The beta density x^(a-1) (1-x)^(b-1) / B(a, b), by Boost.Math; for large
// shapes (the binomial probability is (n + 1)^-1 of the density at
// (k + 1, n - k + 1)). NaN outside a > 0, b > 0, 0 <= x <= 1.
double beta_density(double a, double b, double x) noexcept;

// Γ(a) / Γ(a + delta) without forming either gamma value, by Boost.Math:
// the Student t density's normalising ratio for large degrees of freedom.
// NaN outside a > 0, a + delta > 0.
double gamma_delta_ratio(double a, double delta) noexcept;

// The binomial probability of exactly k successes in n trials,
// C(n, k) p^k (1 - p)^(n - k), by Loader's saddle-point form: Stirling
// corrections of n, k and n - k and deviance terms taken without
// cancellation, so it keeps its digits for any n (the log-gamma form is off
// by a factor of 40 at n = 1e15, Boost's density in the sixth digit).
// Whole numbers 0 <= k <= n and 0 < p < 1 are expected; NaN otherwise.
double binomial_mass(double k, double n, double p) noexcept;

// erf(y) by its power series (at most 59 terms), for |y| < 0.5. The caller
// has ruled out y = 0 and NaN.
double erf_series(double y) noexcept;

// erfc(y): the series below |y| = 0.5, the incomplete gamma function of
// shape 0.5 beyond. NaN for NaN.
double complementary_error(double y) noexcept;

// Φ(z), the standard normal distribution function: half erfc(z / -√2);
// Φ(0) is exactly 0.5. NaN for NaN.
double normal_cdf(double z) noexcept;

// φ(z), the standard normal density: exp(-z²/2) / √(2π).
double normal_density(double z) noexcept;

// Φ⁻¹(p): Acklam's rational approximation (break points 0.02425 and
// 0.97575) refined by two Halley steps on Φ. NaN unless 0 < p < 1.
double normal_inverse(double p) noexcept;

}  // namespace tavix
