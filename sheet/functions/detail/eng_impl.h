// The engineering module's implementations.
//
// Private to the library: the registry reaches them only through the entries
// of `engineering_catalogue()` (engineering_catalogue.cpp). Each reads its
// arguments left to right, validating each before reading the next, stops at
// the first failure and ends with `finish_result`; none uses the context.
#pragma once

#include "sheet/core/value.h"
#include "sheet/functions/detail/eng_shared.h"
#include "sheet/functions/detail/function_body.h"
#include "sheet/functions/registry.h"

namespace tavix::eng {

// ---- Number bases and bits (eng_bases.cpp) ----
FunctionBody fn_bin2dec, fn_bin2hex, fn_bin2oct, fn_dec2bin, fn_dec2hex, fn_dec2oct, fn_hex2bin,
    fn_hex2dec, fn_hex2oct, fn_oct2bin, fn_oct2dec, fn_oct2hex, fn_bitand, fn_bitor, fn_bitxor,
    fn_bitlshift, fn_bitrshift;

// ---- Unit conversion (eng_convert.cpp) ----
FunctionBody fn_convert;

// ---- Error and step functions (eng_error.cpp) ----
FunctionBody fn_delta, fn_gestep, fn_erf, fn_erf_precise;
FunctionBody fn_erfc;  // also ERFC.PRECISE

// ---- Complex text and arithmetic (eng_complex.cpp) ----
FunctionBody fn_complex, fn_imabs, fn_imaginary, fn_imreal, fn_imargument, fn_imconjugate,
    fn_imdiv, fn_improduct, fn_imsub, fn_imsum;

// ---- Complex elementary functions (eng_complex_elementary.cpp) ----
FunctionBody fn_imcos, fn_imcosh, fn_imcot, fn_imcsc, fn_imcsch, fn_imexp, fn_imln, fn_imlog10,
    fn_imlog2, fn_impower, fn_imsec, fn_imsech, fn_imsin, fn_imsinh, fn_imsqrt, fn_imtan;

// ---- Bessel functions (eng_bessel.cpp) ----
FunctionBody fn_besselj, fn_bessely, fn_besseli, fn_besselk;

}  // namespace tavix::eng
