// The engineering catalogue: 54 entries in their fixed order, BIN2DEC first
// and BESSELK last, all in the Engineering category.
//
// The order is part of the registry's contract (the formulas catalogue lists
// the entries in it). Every argument is a single value, so the dispatcher
// lifts arrays element by element, except in IMSUM and IMPRODUCT, which take
// their ranges whole. ERFC and ERFC.PRECISE share one implementation and one
// description.
#include <iterator>
#include <vector>

#include "sheet/functions/detail/eng_impl.h"
#include "sheet/functions/detail/catalogue_names.h"
#include "sheet/functions/registry.h"

namespace tavix {

namespace {

using namespace tavix::catalogue;
using namespace tavix::eng;

// Binds each engineering function's name to its signature text, description, argument counts and
// implementation, and hands the whole list out as a vector. The data is a compile-time table, so
// nothing is computed or registered here: a caller asks for the catalogue and receives a copy of
// the rows in table order. The implementations are plain function pointers, which lets two rows
// point to the same one. The table's position is meaningful, so a new function needs a deliberate
// place in it as well as a new count in the assertion below it.
constexpr auto kEng = FunctionCategory::Engineering;

// Named once so that the rows for ERFC and ERFC.PRECISE cannot drift apart. Both rows also point
// to fn_erfc, so a change to either the text or the function shows up under both names.
constexpr std::string_view kErfcDescription = "Complementary error function, 1 - ERF(x).";

// The two numbers in a row are the least and the greatest argument count, and they must agree with
// the brackets in the signature text and with what the function reads. ERF has 1 and 2 because
// fn_erf tests for a second argument; CONVERT has 3 and 3 because fn_convert reads three. BIN2DEC,
// OCT2DEC and HEX2DEC stop at 1, since a decimal result takes no places. IMPRODUCT and IMSUM are
// the two rows with W and kAny. The order is not alphabetical (COMPLEX follows ERFC.PRECISE), so
// sorting the rows would break it.
constexpr FunctionSpec kEntries[] = {
    {"BIN2DEC", S, "BIN2DEC(number)", "Converts a binary number to decimal.", 1, 1, fn_bin2dec,
     kEng, false},
    {"BIN2HEX", S, "BIN2HEX(number, [places])", "Converts a binary number to hexadecimal.", 1, 2,
     fn_bin2hex, kEng, false},
    {"BIN2OCT", S, "BIN2OCT(number, [places])", "Converts a binary number to octal.", 1, 2,
     fn_bin2oct, kEng, false},
    {"DEC2BIN", S, "DEC2BIN(number, [places])", "Converts a decimal number to binary.", 1, 2,
     fn_dec2bin, kEng, false},
    {"DEC2HEX", S, "DEC2HEX(number, [places])", "Converts a decimal number to hexadecimal.", 1, 2,
     fn_dec2hex, kEng, false},
    {"DEC2OCT", S, "DEC2OCT(number, [places])", "Converts a decimal number to octal.", 1, 2,
     fn_dec2oct, kEng, false},
    {"HEX2BIN", S, "HEX2BIN(number, [places])", "Converts a hexadecimal number to binary.", 1, 2,
     fn_hex2bin, kEng, false},
    {"HEX2DEC", S, "HEX2DEC(number)", "Converts a hexadecimal number to decimal.", 1, 1,
     fn_hex2dec, kEng, false},
    {"HEX2OCT", S, "HEX2OCT(number, [places])", "Converts a hexadecimal number to octal.", 1, 2,
     fn_hex2oct, kEng, false},
    {"OCT2BIN", S, "OCT2BIN(number, [places])", "Converts an octal number to binary.", 1, 2,
     fn_oct2bin, kEng, false},
    {"OCT2DEC", S, "OCT2DEC(number)", "Converts an octal number to decimal.", 1, 1, fn_oct2dec,
     kEng, false},
    {"OCT2HEX", S, "OCT2HEX(number, [places])", "Converts an octal number to hexadecimal.", 1, 2,
     fn_oct2hex, kEng, false},
    {"BITAND", S, "BITAND(number1, number2)", "Bitwise AND of two non-negative integers.", 2, 2,
     fn_bitand, kEng, false},
    {"BITOR", S, "BITOR(number1, number2)", "Bitwise OR of two non-negative integers.", 2, 2,
     fn_bitor, kEng, false},
    {"BITXOR", S, "BITXOR(number1, number2)",
     "Bitwise exclusive OR of two non-negative integers.", 2, 2, fn_bitxor, kEng, false},
    {"BITLSHIFT", S, "BITLSHIFT(number, shift_amount)",
     "Shifts the bits of a number left (right for negative shifts).", 2, 2, fn_bitlshift, kEng,
     false},
    {"BITRSHIFT", S, "BITRSHIFT(number, shift_amount)",
     "Shifts the bits of a number right (left for negative shifts).", 2, 2, fn_bitrshift, kEng,
     false},
    {"CONVERT", S, "CONVERT(number, from_unit, to_unit)",
     "Converts a measurement from one unit to another.", 3, 3, fn_convert, kEng, false},
    {"DELTA", S, "DELTA(number1, [number2])", "Returns 1 when two numbers are equal, otherwise 0.",
     1, 2, fn_delta, kEng, false},
    {"GESTEP", S, "GESTEP(number, [step])",
     "Returns 1 when a number is at least the step, otherwise 0.", 1, 2, fn_gestep, kEng, false},
    {"ERF", S, "ERF(lower_limit, [upper_limit])",
     "Error function integrated from 0 to a limit, or between two limits.", 1, 2, fn_erf, kEng,
     false},
    {"ERF.PRECISE", S, "ERF.PRECISE(x)", "Error function integrated from 0 to x.", 1, 1,
     fn_erf_precise, kEng, false},
    {"ERFC", S, "ERFC(x)", kErfcDescription, 1, 1, fn_erfc, kEng, false},
    {"ERFC.PRECISE", S, "ERFC.PRECISE(x)", kErfcDescription, 1, 1, fn_erfc, kEng, false},
    {"COMPLEX", S, "COMPLEX(real_num, i_num, [suffix])",
     "Builds a complex number as text from real and imaginary parts.", 2, 3, fn_complex, kEng,
     false},
    {"IMABS", S, "IMABS(inumber)", "Absolute value (modulus) of a complex number.", 1, 1,
     fn_imabs, kEng, false},
    {"IMAGINARY", S, "IMAGINARY(inumber)", "Imaginary coefficient of a complex number.", 1, 1,
     fn_imaginary, kEng, false},
    {"IMREAL", S, "IMREAL(inumber)", "Real coefficient of a complex number.", 1, 1, fn_imreal,
     kEng, false},
    {"IMARGUMENT", S, "IMARGUMENT(inumber)", "Angle of a complex number in radians.", 1, 1,
     fn_imargument, kEng, false},
    {"IMCONJUGATE", S, "IMCONJUGATE(inumber)", "Complex conjugate of a complex number.", 1, 1,
     fn_imconjugate, kEng, false},
    {"IMCOS", S, "IMCOS(inumber)", "Cosine of a complex number.", 1, 1, fn_imcos, kEng, false},
    {"IMCOSH", S, "IMCOSH(inumber)", "Hyperbolic cosine of a complex number.", 1, 1, fn_imcosh,
     kEng, false},
    {"IMCOT", S, "IMCOT(inumber)", "Cotangent of a complex number.", 1, 1, fn_imcot, kEng, false},
    {"IMCSC", S, "IMCSC(inumber)", "Cosecant of a complex number.", 1, 1, fn_imcsc, kEng, false},
    {"IMCSCH", S, "IMCSCH(inumber)", "Hyperbolic cosecant of a complex number.", 1, 1, fn_imcsch,
     kEng, false},
    {"IMDIV", S, "IMDIV(inumber1, inumber2)", "Quotient of two complex numbers.", 2, 2, fn_imdiv,
     kEng, false},
    {"IMEXP", S, "IMEXP(inumber)", "Exponential of a complex number.", 1, 1, fn_imexp, kEng,
     false},
    {"IMLN", S, "IMLN(inumber)", "Natural logarithm of a complex number.", 1, 1, fn_imln, kEng,
     false},
    {"IMLOG10", S, "IMLOG10(inumber)", "Base-10 logarithm of a complex number.", 1, 1, fn_imlog10,
     kEng, false},
    {"IMLOG2", S, "IMLOG2(inumber)", "Base-2 logarithm of a complex number.", 1, 1, fn_imlog2,
     kEng, false},
    {"IMPOWER", S, "IMPOWER(inumber, number)", "Raises a complex number to a power.", 2, 2,
     fn_impower, kEng, false},
    {"IMPRODUCT", W, "IMPRODUCT(inumber1, [inumber2], ...)", "Product of complex numbers.", 1,
     kAny, fn_improduct, kEng, false},
    {"IMSEC", S, "IMSEC(inumber)", "Secant of a complex number.", 1, 1, fn_imsec, kEng, false},
    {"IMSECH", S, "IMSECH(inumber)", "Hyperbolic secant of a complex number.", 1, 1, fn_imsech,
     kEng, false},
    {"IMSIN", S, "IMSIN(inumber)", "Sine of a complex number.", 1, 1, fn_imsin, kEng, false},
    {"IMSINH", S, "IMSINH(inumber)", "Hyperbolic sine of a complex number.", 1, 1, fn_imsinh,
     kEng, false},
    {"IMSQRT", S, "IMSQRT(inumber)", "Square root of a complex number.", 1, 1, fn_imsqrt, kEng,
     false},
    {"IMSUB", S, "IMSUB(inumber1, inumber2)", "Difference of two complex numbers.", 2, 2,
     fn_imsub, kEng, false},
    {"IMSUM", W, "IMSUM(inumber1, [inumber2], ...)", "Sum of complex numbers.", 1, kAny, fn_imsum,
     kEng, false},
    {"IMTAN", S, "IMTAN(inumber)", "Tangent of a complex number.", 1, 1, fn_imtan, kEng, false},
    {"BESSELJ", S, "BESSELJ(x, n)", "Bessel function of the first kind, J_n(x).", 2, 2,
     fn_besselj, kEng, false},
    {"BESSELY", S, "BESSELY(x, n)", "Bessel function of the second kind, Y_n(x).", 2, 2,
     fn_bessely, kEng, false},
    {"BESSELI", S, "BESSELI(x, n)", "Modified Bessel function of the first kind, I_n(x).", 2, 2,
     fn_besseli, kEng, false},
    {"BESSELK", S, "BESSELK(x, n)", "Modified Bessel function of the second kind, K_n(x).", 2, 2,
     fn_besselk, kEng, false},
};

// The array is declared without a size, so this compares the real number of rows with the expected
// one. It catches a lost or extra row, but not two rows swapped or a name entered twice; order and
// uniqueness have to be checked by eye.
static_assert(std::size(kEntries) == 54, "the engineering catalogue holds 54 entries");

}  // namespace

// Each call builds a new vector that belongs to the caller, who may reorder or extend it without
// touching the table. The names, signatures and descriptions come from string literals, which live
// as long as the program, so the rows stay usable however long the caller keeps them.
std::vector<FunctionSpec> engineering_catalogue() {
  // Copying from begin to end keeps the table order, which is the order the registry relies on.
  return std::vector<FunctionSpec>(std::begin(kEntries), std::end(kEntries));
}

}  // namespace tavix
