// The digits a number format shows.
//
// Every number shown through a format is first reduced to at most 15
// significant decimal digits (so 1.005, stored as 1.00499999999999989...,
// shows as 1.01 with two decimals) and then rounded half up to the places the
// format shows. The General text within a width, used by General formats and
// by numbers no section can take, is built on the same two steps. This is not
// the General text of format_general_number (sheet/core/value.h), which
// converts numbers to text for formulas.
//
// All digits come from std::to_chars, never from the C locale.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace tavix {

// d1.d2...d15 x 10^exponent with d1 != 0; all zeros and exponent 0 for zero.
struct Decimal15 {
  std::array<uint8_t, 15> digits{};  // digit values 0..9
  int32_t exponent = 0;

  friend bool operator==(const Decimal15&, const Decimal15&) = default;
};

struct SignificantDigits {
  std::string digits;  // n ASCII digits
  int32_t exponent = 0;
};

// n significant digits of |x|, correctly rounded to nearest (ties to even),
// and the decimal exponent of the first. n is clamped to 1..800, enough for
// the exact expansion of any double. Zero and non-finite input give zeros
// with exponent 0.
SignificantDigits significant_digits(double x, int n) noexcept;
// The same digits written to `out` (room for n, clamped as above), without
// a text of their own; returns the exponent.
int32_t significant_digits(double x, int n, char* out) noexcept;

// x correctly rounded to 15 significant digits, except that an exact tie
// keeps the lower digits. Zero, negative and non-finite input give zeros.
Decimal15 decimal_digits15(double x) noexcept;

struct FixedSplit {
  std::string integer;   // no leading zeros; empty when the integer part is 0
  std::string fraction;  // exactly `decimals` digits
};

// The 15 digits placed at `exponent` (the power of ten of the first digit),
// rounded half up to `decimals` places. Exponents are clamped to
// -2000..2000 and decimals to 1600: no double and no format goes beyond,
// and the bounds keep the texts small whatever the arguments.
FixedSplit split_fixed_digits(const Decimal15& d, int32_t exponent, uint32_t decimals) noexcept;

// The split of a finite positive x; any other x gives an empty integer text
// and min(decimals, 1600) zeros.
FixedSplit fixed_digits(double x, uint32_t decimals) noexcept;

// The General text of v in at most `width` characters ("0.333333333",
// "1.23457E+11"), or nothing when no form fits or v is not finite.
std::optional<std::string> fit_general_text(double v, uint32_t width) noexcept;

}  // namespace tavix
