#include "sheet/functions/detail/eng_shared.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "sheet/core/text.h"
#include "sheet/functions/detail/first_scalar.h"

namespace tavix::eng {

namespace {


// The value of a digit of `base` (hexadecimal letters in either case), or -1.
int digit_of(char c, int base) noexcept {
  int d = -1;
  if (is_ascii_digit(c)) {
    d = c - '0';
  } else if (c >= 'a' && c <= 'f') {
    d = c - 'a' + 10;
  } else if (c >= 'A' && c <= 'F') {
    d = c - 'A' + 10;
  }
  return d < base ? d : -1;
}

}  // namespace

// ---- Complex numbers ---------------------------------------------------------

std::optional<double> parse_plain_number(std::string_view text) noexcept {
  if (text.empty()) return std::nullopt;
  // Only ASCII passes here, so no white space (of any script) gets through.
  for (char c : text) {
    if (!(is_ascii_digit(c) || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E')) {
      return std::nullopt;
    }
  }
  size_t i = 0;
  const bool negative = text[0] == '-';
  if (text[0] == '+' || text[0] == '-') i = 1;
  // from_chars reads a '-' of its own but no '+': after our sign only a
  // digit or the point may follow, so "+-1" and "--1" stay malformed.
  if (i >= text.size() || !(is_ascii_digit(text[i]) || text[i] == '.')) return std::nullopt;
  double v = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data() + i, end, v, std::chars_format::general);
  if (ec != std::errc() || ptr != end || !std::isfinite(v)) return std::nullopt;
  return negative ? -v : v;
}

Value format_complex(char suffix, double re, double im) {
  if (!std::isfinite(re) || !std::isfinite(im)) return Value::error(CellError::Num);
  const double r = round_to_15_digits(re);
  const double m = round_to_15_digits(im);
  if (m == 0) return Value::text(format_general_number(r));
  std::string out;
  if (r != 0) {
    out = format_general_number(r);
    if (m > 0) out.push_back('+');
  }
  if (m == -1) {
    out.push_back('-');
  } else if (m != 1) {
    out += format_general_number(m);
  }
  out.push_back(suffix);
  return Value::text(std::move(out));
}

// ---- Number bases ------------------------------------------------------------

int base_width(int base) noexcept {
  switch (base) {
    case 2: return 10;
    case 8: return 30;
    default: return 40;
  }
}

std::string base_digits(uint64_t value, int base) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  char buf[64];
  size_t n = sizeof buf;
  do {
    buf[--n] = kDigits[value % uint64_t(base)];
    value /= uint64_t(base);
  } while (value != 0);
  return std::string(buf + n, sizeof buf - n);
}

FnResult<std::optional<double>> places_argument(Args args) {
  // An empty cell named by reference is a places argument of 0 (and so
  // #NUM!); an argument left out in the formula is no places at all.
  if (args.size() < 2 || (args[1].value.is_empty() && !args[1].from_reference)) {
    return std::optional<double>();
  }
  TAVIX_TRY(places, arg_number(args, 1));
  return std::optional<double>(places);
}

Value format_base_text(int64_t value, int base, std::optional<double> places) {
  const int width = base_width(base);
  const int64_t half = int64_t(1) << (width - 1);
  if (value < -half || value >= half) return Value::error(CellError::Num);
  if (value < 0) {
    // Always ten digits: the places argument cannot shorten or pad it.
    return Value::text(base_digits(uint64_t(value + (int64_t(1) << width)), base));
  }
  std::string digits = base_digits(uint64_t(value), base);
  if (places) {
    const double p = std::trunc(*places);
    if (!(p >= 1 && p <= 10) || p < double(digits.size())) return Value::error(CellError::Num);
    digits.insert(0, size_t(p) - digits.size(), '0');
  }
  return Value::text(std::move(digits));
}

Value parse_base_text(Args args, int source, int target) {
  const Value& v = args.empty() ? detail::empty_value() : args[0].value;
  std::string owned;
  std::string_view text;
  switch (v.kind()) {
    case ValueKind::Empty: break;
    case ValueKind::Number: {
      const double x = v.as_number();
      if (x < 0 || x != std::trunc(x)) return Value::error(CellError::Num);
      // 1010 is read as the digits "1010".
      owned = format_general_number(x);
      text = owned;
      break;
    }
    case ValueKind::Bool: return Value::error(CellError::Value);
    case ValueKind::Error: return v;
    case ValueKind::Text: text = trim_unicode(v.as_text()); break;
    case ValueKind::Array: {
      auto plain = v.to_plain_text();
      if (!plain) return Value::error(plain.error());
      owned = std::move(*plain);
      text = trim_unicode(owned);
      break;
    }
  }
  // Any byte beyond ASCII is no digit, so counting bytes refuses exactly
  // what counting characters would.
  if (text.size() > 10) return Value::error(CellError::Num);
  int64_t value = 0;
  for (char c : text) {
    const int d = digit_of(c, source);
    if (d < 0) return Value::error(CellError::Num);  // a sign included
    value = value * source + d;
  }
  const int width = base_width(source);
  if (text.size() == 10 && value >= (int64_t(1) << (width - 1))) value -= int64_t(1) << width;
  TAVIX_TRY(places, places_argument(args));
  if (target == 10) return finish_result(double(value));
  return finish_result(format_base_text(value, target, places));
}

// ---- Temperatures ------------------------------------------------------------

namespace {

enum class Scale { Kelvin, Fahrenheit, Celsius, Rankine, Reaumur };

Scale scale_of(std::string_view unit) noexcept {
  if (unit == "F" || unit == "fah") return Scale::Fahrenheit;
  if (unit == "C" || unit == "cel") return Scale::Celsius;
  if (unit == "Rank") return Scale::Rankine;
  if (unit == "Reau") return Scale::Reaumur;
  return Scale::Kelvin;
}

}  // namespace

double to_kelvin(std::string_view unit, double t) noexcept {
  switch (scale_of(unit)) {
    case Scale::Fahrenheit: return (t + (-32.0)) * 5 / 9 + 273.15;
    case Scale::Celsius: return t + 273.15;
    case Scale::Rankine: return t * 5 / 9;
    case Scale::Reaumur: return t * 1.25 + 273.15;
    case Scale::Kelvin: break;
  }
  return t;
}

double from_kelvin(std::string_view unit, double k) noexcept {
  switch (scale_of(unit)) {
    case Scale::Fahrenheit: return (k + (-273.15)) * 9 / 5 + 32;
    case Scale::Celsius: return k + (-273.15);
    case Scale::Rankine: return k * 9 / 5;
    case Scale::Reaumur: return (k + (-273.15)) / 1.25;
    case Scale::Kelvin: break;
  }
  return k;
}

}  // namespace tavix::eng
