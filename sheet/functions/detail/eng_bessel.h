// Bessel functions of whole order n >= 0, each by the method its argument
// range calls for:
//  - J: Bessel's integral over one period by the equally spaced rule on
//    N = ceil(2(|x| + n) + 64) points while N <= 4,000,000, the asymptotic
//    expansion beyond (so a call costs at most 4,000,000 cosines; the
//    integrand's symmetry about pi halves that);
//  - Y: Miller's backward recurrence and Neumann's sums for 0 < x <= 25,
//    the asymptotic expansion above; forward recurrence for n >= 2;
//  - I: the power series summed in logarithmic scale (at most 1,000,000
//    terms);
//  - K: the trapezoidal rule with step 0.02 on the integral form, to the
//    abscissa 800 at most; forward recurrence for n >= 2.
//
// Private to the library (tests and benchmarks call these directly). A
// result that is not finite, a step of a recurrence that overflows, and x
// outside the domain (x <= 0 for Y and K) give #NUM!; the worksheet
// functions check the order (0 .. 100000) before calling.
#pragma once

#include <cstdint>

#include "sheet/functions/detail/args.h"

namespace tavix::eng {

inline constexpr int64_t kMaxBesselOrder = 100000;
inline constexpr double kMaxBesselJPoints = 4'000'000;

FnResult<double> bessel_j(double x, int64_t n) noexcept;
FnResult<double> bessel_y(double x, int64_t n) noexcept;
FnResult<double> bessel_i(double x, int64_t n) noexcept;
FnResult<double> bessel_k(double x, int64_t n) noexcept;

}  // namespace tavix::eng
