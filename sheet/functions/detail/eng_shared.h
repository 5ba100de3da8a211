// Routines that several engineering functions share, each written once:
//  - the arithmetic steps and the text form of complex numbers (COMPLEX and
//    every IM... function);
//  - the strict reading of one numeric part of a complex-number text;
//  - the two's-complement texts of bases 2, 8 and 16 (the twelve base
//    conversions);
//  - the temperature scales to and from kelvin (CONVERT).
//
// Private to the library. Failures are error values, never exceptions. The
// 15-digit clean-up of complex parts is core's `round_to_15_digits`
// (to_chars/from_chars, never the C locale).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "sheet/core/value.h"
#include "sheet/functions/detail/args.h"
#include "sheet/functions/registry.h"

namespace tavix::eng {

using Args = std::span<const FunctionArg>;

// ---- Complex numbers ---------------------------------------------------------

struct Complex {
  double re = 0;
  double im = 0;
};

// (a + c) + (b + d)i: IMSUM's step.
constexpr Complex complex_add(Complex x, Complex y) noexcept {
  return {x.re + y.re, x.im + y.im};
}
// (a·c - b·d) + (b·c + a·d)i for a running value x = a + bi and y = c + di:
// IMPRODUCT's step.
constexpr Complex complex_mul(Complex x, Complex y) noexcept {
  return {x.re * y.re - x.im * y.im, x.im * y.re + x.re * y.im};
}

// One numeric part of a complex text: an optional sign, digits with at most
// one point (a digit on at least one side), an optional exponent. Nothing for
// an empty text, white space, any other character, a malformed text or a
// value out of the double's range.
std::optional<double> parse_plain_number(std::string_view text) noexcept;

// "3+4i", "3-j", "i", "-2.5i", "1.5": both parts cut to 15 significant
// digits first, so 0.1 + 0.2 prints as 0.3 and an imaginary part of 1e-17
// beside 1 vanishes. A non-finite part gives #NUM!. `suffix` is 'i' or 'j'.
Value format_complex(char suffix, double re, double im);

// ---- Number bases ------------------------------------------------------------

// Width of the two's-complement form: 10 bits (base 2), 30 (base 8), 40
// (base 16). A signed value of base b lies in -2^(w-1) .. 2^(w-1) - 1.
int base_width(int base) noexcept;

// The digits of a non-negative value, most significant first, upper-case
// letters above 9, "0" for zero.
std::string base_digits(uint64_t value, int base);

// The places argument of the base functions (argument 1): nothing when the
// call has one argument or the second is an empty value not taken from a
// reference; otherwise arg_number's value or error.
FnResult<std::optional<double>> places_argument(Args args);

// The value in base 2, 8 or 16: #NUM! outside the base's signed range; a
// negative value as its 10-digit two's complement (places ignored);
// otherwise its digits, padded with zeros to `places` (truncated) when
// given, #NUM! for places outside 1..10 or narrower than the digits.
Value format_base_text(int64_t value, int base, std::optional<double> places);

// The whole body of BIN2DEC, BIN2HEX, ..., OCT2HEX: argument 0 read as a
// digit text of `source` (at most 10 digits, 10 digits with the top bit set
// read as negative), then the places, then the value as a number (target
// 10) or a text of `target`.
Value parse_base_text(Args args, int source, int target);

// ---- Temperatures ------------------------------------------------------------

// The scale is named by the first name of its unit row: "F"/"fah",
// "C"/"cel", "Rank", "Reau"; any other name is kelvin itself. The steps run
// in the written order (-32 and -273.15 added, then the multiplication, then
// the division), which fixes the last bit of every result.
double to_kelvin(std::string_view unit, double t) noexcept;
double from_kelvin(std::string_view unit, double k) noexcept;

}  // namespace tavix::eng
