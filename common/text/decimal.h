// Whole numbers read from and written in ASCII decimal digits, as formats
// and field switches write counts, levels and dates; lengths written with
// at most two decimals; doubles in plain notation.
#pragma once

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>

namespace tavix::ascii {

// The text as a number of the unsigned type T: ASCII digits only, after one
// optional '+'. None for an empty text, any other character (white space
// too) or a value past T's range.
template <class T>
std::optional<T> parse_unsigned(std::string_view text) noexcept {
  static_assert(std::is_unsigned_v<T>);
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  T value = 0;
  const char* const end = text.data() + text.size();
  const auto [stop, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || stop != end) return std::nullopt;
  return value;
}

// Digits with at most one '.' among them (at least one digit, nothing
// else: no sign, no exponent) as the nearest double, when that takes one
// division: at most 15 significant digits make an integer below 2^53, and
// at most 22 after the point a power of ten below 10^23, both exact
// doubles, so the one correctly rounded division gives what from_chars
// gives. None for any other text, which the caller reads the general way.
inline std::optional<double> exact_decimal(std::string_view text) noexcept {
  static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                      1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  if (text.size() <= 16) {
    // At most 15 digits beside the point, as nearly every text has: read
    // without counting on the way.
    uint64_t mantissa = 0;
    std::size_t point = text.size();
    for (std::size_t i = 0; i < text.size(); ++i) {
      const unsigned digit = unsigned(static_cast<unsigned char>(text[i])) - unsigned('0');
      if (digit < 10) {
        mantissa = mantissa * 10 + digit;
      } else if (text[i] == '.' && point == text.size()) {
        point = i;
      } else {
        return std::nullopt;
      }
    }
    if (point < text.size()) {
      if (text.size() == 1) return std::nullopt;  // the point alone
      const std::size_t fraction = text.size() - 1 - point;
      return fraction == 0 ? double(mantissa) : double(mantissa) / kPow10[fraction];
    }
    if (text.empty()) return std::nullopt;
    if (text.size() < 16) return double(mantissa);
    // Sixteen digits: only leading zeros keep them within 15.
  }
  uint64_t mantissa = 0;
  std::size_t significant = 0;  // digits, leading zeros left out
  std::size_t digits = 0, fraction = 0;
  bool point = false;
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      if (mantissa != 0 || c != '0') ++significant;
      mantissa = mantissa * 10 + uint64_t(c - '0');
      ++digits;
      fraction += point;
      if (significant > 15 || fraction > 22) return std::nullopt;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return std::nullopt;
    }
  }
  if (digits == 0) return std::nullopt;
  return fraction == 0 ? double(mantissa) : double(mantissa) / kPow10[fraction];
}

// The double of a decimal text that from_chars finds outside the range of
// doubles without giving a value (digits, an optional fraction and
// exponent, a '-' first or not): an infinity when its first significant
// digit stands at a positive power of ten, else zero, with the text's
// sign. As the C library reads it, whatever the C locale says.
inline double out_of_range_decimal(std::string_view text) noexcept {
  const bool negative = text.starts_with('-');
  if (negative) text.remove_prefix(1);
  const auto digit = [&](std::size_t i) { return i < text.size() && text[i] >= '0' && text[i] <= '9'; };
  std::size_t i = 0;
  long lead = 0;  // the power of ten of the first significant digit
  bool found = false;
  for (; digit(i); ++i) {
    if (found) ++lead;
    else found = text[i] != '0';
  }
  if (i < text.size() && text[i] == '.') {
    ++i;
    for (long place = 1; digit(i); ++i, ++place)
      if (!found && text[i] != '0') {
        found = true;
        lead = -place;
      }
  }
  long exponent = 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    const bool below = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    for (; digit(i); ++i)
      if (exponent < 1'000'000) exponent = exponent * 10 + (text[i] - '0');
    if (below) exponent = -exponent;
  }
  const double magnitude = found && lead + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  return negative ? -magnitude : magnitude;
}

// The whole number in ASCII decimal digits, a '-' first when negative,
// whatever the C locale says.
template <class T>
std::string decimal_text(T value) {
  static_assert(std::is_integral_v<T> && !std::is_same_v<T, bool>);
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}

// The shortest text in plain notation that reads back as the same double,
// "." as the point, whatever the C locale says: 0.1 is "0.1", 1e21 is
// written with all its digits, -0 is "-0". Not finite: "inf", "-inf",
// "nan" (as std::to_chars writes them).
inline std::string plain_decimal_text(double value) {
  // The smallest subnormal takes 323 zeros after the point, then 17 digits.
  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  return std::string(buf, r.ptr);
}

// The number with exactly `decimals` digits after a "." (0 to 60; none
// and no point for 0), whatever the C locale says: 95 with one decimal is
// "95.0", -0.04 is "-0.0". Not finite: "inf", "-inf", "nan".
inline std::string fixed_decimal_text(double value, int decimals) {
  // The fixed form of the largest double: 309 digits, sign, point, decimals.
  char buf[380];
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, std::clamp(decimals, 0, 60));
  return std::string(buf, r.ptr);
}

// The number rounded to two decimals in ASCII digits, trailing zeros and a
// bare point left off, as lengths are written in files and labels: 12.5 is
// "12.5", 3.999 is "4". Minus zero, -0.004 and a value that is not finite
// are "0".
inline std::string two_decimal_text(double value) {
  if (!std::isfinite(value)) value = 0;
  // The fixed form of the largest double: 309 digits, sign, point, two decimals.
  char buf[320];
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 2);
  std::string text(buf, r.ptr);
  while (text.back() == '0') text.pop_back();  // the point always stops it
  if (text.back() == '.') text.pop_back();
  if (text == "-0") text = "0";
  return text;
}

}  // namespace tavix::ascii
