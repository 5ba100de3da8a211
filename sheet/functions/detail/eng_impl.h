// The engineering module's implementations.
//
// Private to the library: the registry reaches them only through the entries
// of `engineering_catalogue()` (engineering_catalogue.cpp). Each reads its
// arguments left to right, validating each before reading the next, stops at
// the first failure and ends with `finish_result`; none uses the context.
#pragma once

#include "sheet/core/value.h"
#include "sheet/functions/detail/eng_shared.h"
#include "sheet/functions/registry.h"

namespace tavix::eng {

// ---- Number bases and bits (eng_bases.cpp) ----
Value fn_bin2dec(Args, EvalContext&);
Value fn_bin2hex(Args, EvalContext&);
Value fn_bin2oct(Args, EvalContext&);
Value fn_dec2bin(Args, EvalContext&);
Value fn_dec2hex(Args, EvalContext&);
Value fn_dec2oct(Args, EvalContext&);
Value fn_hex2bin(Args, EvalContext&);
Value fn_hex2dec(Args, EvalContext&);
Value fn_hex2oct(Args, EvalContext&);
Value fn_oct2bin(Args, EvalContext&);
Value fn_oct2dec(Args, EvalContext&);
Value fn_oct2hex(Args, EvalContext&);
Value fn_bitand(Args, EvalContext&);
Value fn_bitor(Args, EvalContext&);
Value fn_bitxor(Args, EvalContext&);
Value fn_bitlshift(Args, EvalContext&);
Value fn_bitrshift(Args, EvalContext&);

// ---- Unit conversion (eng_convert.cpp) ----
Value fn_convert(Args, EvalContext&);

// ---- Error and step functions (eng_error.cpp) ----
Value fn_delta(Args, EvalContext&);
Value fn_gestep(Args, EvalContext&);
Value fn_erf(Args, EvalContext&);
Value fn_erf_precise(Args, EvalContext&);
Value fn_erfc(Args, EvalContext&);  // also ERFC.PRECISE

// ---- Complex text and arithmetic (eng_complex.cpp) ----
Value fn_complex(Args, EvalContext&);
Value fn_imabs(Args, EvalContext&);
Value fn_imaginary(Args, EvalContext&);
Value fn_imreal(Args, EvalContext&);
Value fn_imargument(Args, EvalContext&);
Value fn_imconjugate(Args, EvalContext&);
Value fn_imdiv(Args, EvalContext&);
Value fn_improduct(Args, EvalContext&);
Value fn_imsub(Args, EvalContext&);
Value fn_imsum(Args, EvalContext&);

// ---- Complex elementary functions (eng_complex_elementary.cpp) ----
Value fn_imcos(Args, EvalContext&);
Value fn_imcosh(Args, EvalContext&);
Value fn_imcot(Args, EvalContext&);
Value fn_imcsc(Args, EvalContext&);
Value fn_imcsch(Args, EvalContext&);
Value fn_imexp(Args, EvalContext&);
Value fn_imln(Args, EvalContext&);
Value fn_imlog10(Args, EvalContext&);
Value fn_imlog2(Args, EvalContext&);
Value fn_impower(Args, EvalContext&);
Value fn_imsec(Args, EvalContext&);
Value fn_imsech(Args, EvalContext&);
Value fn_imsin(Args, EvalContext&);
Value fn_imsinh(Args, EvalContext&);
Value fn_imsqrt(Args, EvalContext&);
Value fn_imtan(Args, EvalContext&);

// ---- Bessel functions (eng_bessel.cpp) ----
Value fn_besselj(Args, EvalContext&);
Value fn_bessely(Args, EvalContext&);
Value fn_besseli(Args, EvalContext&);
Value fn_besselk(Args, EvalContext&);

}  // namespace tavix::eng
