// The General text of a number and rounding to 15 significant digits.
//
// Every conversion goes through std::to_chars / std::from_chars: they are
// correctly rounded and never consult the C locale, so an interface running
// in a locale with a decimal comma still writes and reads "0.5".
#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

#include "sheet/core/value.h"

namespace tavix {

namespace {

// Large enough for any double in fixed notation with up to 30 decimals
// (309 integer digits at most) or in scientific notation.
constexpr size_t kBufSize = 400;

// floor(log10(x)) for 1e-9 <= x < 1e15, exact even where std::log10 rounds
// a value a hair below a power of ten up to that power.
int decimal_exponent(double x) {
  static constexpr double kPow10[] = {1e-10, 1e-9, 1e-8, 1e-7, 1e-6, 1e-5, 1e-4, 1e-3, 1e-2,
                                      1e-1,  1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8,   1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16};
  constexpr int kOffset = 10;  // kPow10[e + kOffset] == 10^e
  int e = static_cast<int>(std::floor(std::log10(x)));
  if (e < -kOffset) e = -kOffset;
  if (e > 15) e = 15;
  while (e > -kOffset && kPow10[e + kOffset] > x) --e;
  while (e < 15 && kPow10[e + 1 + kOffset] <= x) ++e;
  return e;
}

}  // namespace

void trim_fraction_zeros(std::string& s) {
  if (s.find('.') == std::string::npos) return;
  size_t end = s.size();
  while (end > 0 && s[end - 1] == '0') --end;
  if (end > 0 && s[end - 1] == '.') --end;
  s.resize(end);
}

double round_to_15_digits(double d) noexcept {
  if (d == 0 || !std::isfinite(d)) return d;
  std::array<char, 64> buf;
  auto w = std::to_chars(buf.data(), buf.data() + buf.size(), d, std::chars_format::scientific, 14);
  if (w.ec != std::errc()) return d;
  double out = d;
  auto r = std::from_chars(buf.data(), w.ptr, out, std::chars_format::scientific);
  if (r.ec != std::errc()) return d;
  return out;
}

std::string format_exponent_general(double d) {
  if (d == 0 || !std::isfinite(d)) return "0";
  std::array<char, 64> buf;
  auto w = std::to_chars(buf.data(), buf.data() + buf.size(), d, std::chars_format::scientific, 14);
  if (w.ec != std::errc()) return "0";
  std::string_view sci(buf.data(), size_t(w.ptr - buf.data()));
  size_t e_pos = sci.find('e');
  if (e_pos == std::string_view::npos) return "0";

  std::string out(sci.substr(0, e_pos));
  trim_fraction_zeros(out);
  out += 'E';

  std::string_view exp = sci.substr(e_pos + 1);
  bool negative = !exp.empty() && exp[0] == '-';
  if (!exp.empty() && (exp[0] == '-' || exp[0] == '+')) exp.remove_prefix(1);
  while (exp.size() > 1 && exp[0] == '0') exp.remove_prefix(1);
  out += negative ? '-' : '+';
  if (exp.size() < 2) out += '0';
  out += exp;
  return out;
}

std::string format_general_number(double d) {
  if (d == 0 || !std::isfinite(d)) return "0";
  double mag = std::fabs(d);
  if (mag < 1e-9 || mag >= 1e15) return format_exponent_general(d);

  int decimals = 14 - decimal_exponent(mag);
  if (decimals < 0) decimals = 0;
  if (decimals > 30) decimals = 30;

  std::array<char, kBufSize> buf;
  auto w = std::to_chars(buf.data(), buf.data() + buf.size(), d, std::chars_format::fixed, decimals);
  if (w.ec != std::errc()) return format_exponent_general(d);
  std::string out(buf.data(), w.ptr);

  // A number just below 1e15 can round up to sixteen integer digits
  // (999999999999999.9 -> 1000000000000000), more than General ever shows in
  // fixed form; it takes the exponent form like every other number of that
  // size.
  size_t int_start = (out[0] == '-') ? 1 : 0;
  size_t int_end = out.find('.');
  if (int_end == std::string::npos) int_end = out.size();
  if (int_end - int_start > 15) return format_exponent_general(d);

  trim_fraction_zeros(out);
  if (out == "-0") out = "0";
  return out;
}

}  // namespace tavix
