/*
 * Turns attribute text into whole numbers, points or line counts, and yields nothing when the text
 * does not fit. The integer and length readers trim first and share one decimal reader; line
 * spacing goes through the length reader. No state is kept, so calls may come in any order.
 */
#include "word/docx/detail/xml/xml_values.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "word/docx/detail/unicode.h"

namespace tavix {
namespace {

// A decimal floating-point number (digits, optional point, optional
// exponent) filling the whole text.
std::optional<double> decimal_number(std::string_view s) {
  if (s.empty()) return std::nullopt;
  std::string_view body = s;
  if (body[0] == '+') body.remove_prefix(1);
  // from_chars accepts a leading '-' itself; a '+' we took off above.
  double v = 0;
  const auto [p, ec] = std::from_chars(body.data(), body.data() + body.size(), v, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    // Too large or too small for a double: infinite (refused) or zero.
    bool exp_negative = false;
    const std::size_t e = body.find_first_of("eE");
    if (e != std::string_view::npos && e + 1 < body.size() && body[e + 1] == '-') exp_negative = true;
    if (exp_negative) return 0.0;
    return std::nullopt;
  }
  // from_chars stops quietly at the first character it cannot use, so "12abc" would read as 12;
  // comparing the end pointer refuses such leftovers.
  if (ec != std::errc() || p != body.data() + body.size()) return std::nullopt;
  // "inf", "nan" and hexadecimal forms are not decimal numbers.
  for (const char c : body) {
    if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-')) return std::nullopt;
  }
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace

std::optional<int64_t> parse_xml_int(std::string_view text) {
  const std::string_view t = docx_detail::trim_unicode(text);
  if (t.empty() || t.size() > 40) return std::nullopt;
  std::string_view digits = t;
  bool negative = false;
  if (digits[0] == '+' || digits[0] == '-') {
    negative = digits[0] == '-';
    digits.remove_prefix(1);
  }
  // Plain digits are summed exactly, because a double cannot hold every 64-bit integer. Anything
  // else, such as "1.5e2", takes the floating-point road below and is rounded, here to 150.
  if (!digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos) {
    int64_t v = 0;
    bool overflow = false;
    for (const char c : digits) {
      const int d = c - '0';
      // Tested before multiplying, since signed overflow is undefined. The magnitude
      // 9223372036854775808 fails here even with a minus sign; the double path below then returns
      // the minimum exactly.
      if (v > (std::numeric_limits<int64_t>::max() - d) / 10) {
        overflow = true;
        break;
      }
      v = v * 10 + d;
    }
    if (!overflow) return negative ? -v : v;
  }
  const auto d = decimal_number(t);
  if (!d) return std::nullopt;
  const double r = std::round(*d);
  // As a double this constant is 2^63, one above the largest int64_t, so whatever passes both
  // tests can be cast without leaving the range.
  if (r >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
  if (r <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return int64_t(r);
}

std::optional<float> parse_xml_float(std::string_view text, float divisor) {
  const std::string_view t = docx_detail::trim_unicode(text);
  if (t.empty() || t.size() > 40) return std::nullopt;
  // Takes the longest run of characters a number may contain; what follows is the unit. For "3emu"
  // the run is "3e", which fails as a number, so the retry below shortens n by one and leaves
  // "emu" as the unit.
  std::size_t n = 0;
  while (n < t.size() && ((t[n] >= '0' && t[n] <= '9') || t[n] == '+' || t[n] == '-' || t[n] == '.' || t[n] == 'E' ||
                          t[n] == 'e')) {
    ++n;
  }
  auto number = decimal_number(t.substr(0, n));
  // The "e" of "emu" is not an exponent.
  if (!number && n > 0 && (t[n - 1] == 'e' || t[n - 1] == 'E')) number = decimal_number(t.substr(0, --n));
  if (!number) return std::nullopt;
  const std::string_view unit = docx_detail::trim_unicode(t.substr(n));
  double v = *number;
  // The divisor applies only to a bare number: with divisor 12700, "12700" gives 1 point, while
  // "1in" gives 72 whatever the divisor. A zero divisor ends in a non-finite value, which is
  // refused below.
  if (unit.empty()) v = v / double(divisor);
  else if (unit == "pt") {}
  else if (unit == "in") v *= 72.0;
  else if (unit == "cm") v = v * 72.0 / 2.54;
  else if (unit == "mm") v = v * 72.0 / 25.4;
  else if (unit == "pc" || unit == "pi") v *= 12.0;
  else if (unit == "px") v *= 0.75;
  else if (unit == "emu") v /= 12700.0;
  else return std::nullopt;
  const float f = float(v);
  if (!std::isfinite(f)) return std::nullopt;
  return std::clamp(f, -kXmlMaxPoints, kXmlMaxPoints);
}

std::optional<float> parse_line_spacing(std::string_view text) {
  const std::string_view t = docx_detail::trim_unicode(text);
  if (!t.empty()) {
    const char last = t.back();
    // A closing letter means a unit, so the result is in points and is turned into lines: "12pt"
    // gives 12 * 20 / 240 = 1 line. A bare "360" is divided by 240 instead and gives 1.5.
    if ((last >= 'a' && last <= 'z') || (last >= 'A' && last <= 'Z')) {
      const auto v = parse_xml_float(t, 240.0f);
      if (!v) return std::nullopt;
      return *v * 20.0f / 240.0f;
    }
  }
  return parse_xml_float(t, 240.0f);
}

}  // namespace tavix
