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

}  // namespace tavix
