// Number and text conversion: VALUE, NUMBERVALUE, FIXED, DOLLAR, BAHTTEXT,
// VALUETOTEXT and ARRAYTOTEXT, with the routines they share.
//
// Numbers are read with the typed-number reader of the value layer and
// written with std::to_chars only: the C locale must never change a digit
// (DESIGN §3).
#include <charconv>
#include <cmath>
#include <string>

#include "sheet/core/conventions.h"
#include "sheet/core/input.h"
#include "common/text/utf8.h"
#include "sheet/functions/detail/text_impl.h"
#include "sheet/functions/detail/text_pieces.h"
#include "sheet/functions/detail/text_routines.h"

namespace tavix::text {

namespace {

// Turns texts into numbers, and numbers, single values or arrays into texts, keeping nothing
// between calls. NUMBERVALUE first rewrites its text with '.' as the decimal point, then passes it
// to the value layer's reader. FIXED and DOLLAR go through rounded_number and format_fixed, which
// writes only the magnitude, so each caller adds its own sign. BAHTTEXT splits the output of
// format_fixed at the point and sends the sides through decimal_digit_values to thai_number_words.
// value_to_text writes both a lone value and each cell of an array. Built texts leave through
// text_result, which turns one over the character limit into #VALUE!.
constexpr double kTwoPow53 = 9007199254740992.0;

// The text of the first character of a separator argument; an empty text
// gives #VALUE!.
FnResult<std::string> separator_arg(Args args, size_t i) {
  TAVIX_TRY(s, arg_text(args, i));
  if (s.empty()) return std::unexpected(CellError::Value);
  const size_t first = utf8::decode(s, 0).length;
  // Cuts at the decoded length and not at one byte, so a separator such as U+00A0 keeps both of
  // its bytes. Further characters are ignored: ".;" acts as ".".
  s.resize(first);
  return s;
}

// FIXED and DOLLAR, steps 1 to 3: the number rounded to d decimals.
struct Rounded {
  double value;
  // May be negative, for rounding to the left of the point; format_fixed then writes no decimals.
  int64_t decimals;
};
FnResult<Rounded> rounded_number(Args args) {
  TAVIX_TRY(x, arg_number(args, 0));
  TAVIX_TRY(decimals, arg_number_or(args, 1, 2.0));
  double d = std::trunc(decimals);
  // NaN needs its own test because it compares false with both limits. Decimals are truncated
  // first, so 127.9 passes as 127 while 128 gives #VALUE!.
  if (std::isnan(d) || d > 127) return std::unexpected(CellError::Value);
  // The clamp also makes the cast below well defined: converting a double outside the int64_t
  // range, such as -1e300, is undefined behaviour.
  if (d < -308) d = -308;
  const int64_t places = static_cast<int64_t>(d);
  const double r = round_decimal(places, x);
  if (!std::isfinite(r) || std::fabs(r) >= 1e300) return std::unexpected(CellError::Num);
  return Rounded{r, places};
}

// VALUETOTEXT and ARRAYTOTEXT: 0 without a second argument; otherwise 0 or
// 1 (strict).
FnResult<bool> strict_format_arg(Args args) {
  if (args.size() < 2) return false;
  TAVIX_TRY(x, arg_number(args, 1));
  // Beyond 2^53 a double no longer holds every integer. This test comes before the 0-or-1 test, so
  // a format of 1e300 gives #NUM! but 2 gives #VALUE!; 1.9 truncates to 1 and means strict.
  if (!std::isfinite(x) || std::fabs(x) > kTwoPow53) return std::unexpected(CellError::Num);
  const double f = std::trunc(x);
  if (f != 0 && f != 1) return std::unexpected(CellError::Value);
  return f == 1;
}

// The Thai words.
constexpr std::string_view kThaiDigits[10] = {
    "ศูนย์", "หนึ่ง", "สอง", "สาม", "สี่", "ห้า", "หก", "เจ็ด", "แปด", "เก้า",
};
// Indexed by the distance from the units digit within a group of six, so the last index, 5, is the
// hundred thousands. The units have no place word.
constexpr std::string_view kThaiPlaces[6] = {"", "สิบ", "ร้อย", "พัน", "หมื่น", "แสน"};
constexpr std::string_view kThaiTen = "สิบ";
constexpr std::string_view kThaiTwenty = "ยี่สิบ";
constexpr std::string_view kThaiUnitOne = "เอ็ด";
constexpr std::string_view kThaiMillion = "ล้าน";
constexpr std::string_view kThaiBaht = "บาท";
constexpr std::string_view kThaiSatang = "สตางค์";
constexpr std::string_view kThaiExact = "ถ้วน";
constexpr std::string_view kThaiMinus = "ลบ";

bool any_nonzero_digit(std::string_view digits) noexcept {
  return digits.find_first_of("123456789") != std::string_view::npos;
}

}  // namespace

// ---- Shared routines ------------------------------------------------------------------

std::string format_fixed(int64_t d, bool commas, double x) {
  const int64_t places = d > 0 ? d : 0;
  // The sign is dropped here and must be put back by the caller. Callers in this file also reject
  // infinities and NaN beforehand, as to_chars would write those as words.
  x = std::fabs(x);
  // Shortest digits that read back as x (x has been rounded to d decimals,
  // so these hold no more than d decimals); a number whose shortest form
  // still has more is written with exactly d.
  char buf[1100];  // 309 integer digits or 308 leading zeros, a point, 127 decimals
  auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed);
  std::string digits(buf, res.ptr);
  size_t point = digits.find('.');
  const size_t have = point == std::string::npos ? 0 : digits.size() - point - 1;
  if (int64_t(have) > places) {
    res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, int(places));
    digits.assign(buf, res.ptr);
  } else if (places > 0) {
    if (point == std::string::npos) digits.push_back('.');
    // Pads the shortest form with zeros: 1234.5 with two places has one decimal and gains one
    // zero, giving "1234.50"; 5 gets its point first and becomes "5.00".
    digits.append(size_t(places) - have, '0');
  }
  if (!commas) return digits;
  point = digits.find('.');
  const size_t integer_digits = point == std::string::npos ? digits.size() : point;
  std::string out;
  out.reserve(digits.size() + integer_digits / 3);
  for (size_t i = 0; i < integer_digits; ++i) {
    // A comma goes in where the digits still to write are a multiple of three. For "1234.50" there
    // are four integer digits, so it falls before index 1 and gives "1,234.50"; i > 0 keeps "123"
    // from starting with one.
    if (i > 0 && (integer_digits - i) % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  out.append(digits, integer_digits);
  return out;
}

// Keeps digits only and drops leading zeros, so "05" gives {5}. A text of zeros gives an empty
// vector, which thai_number_words reads as zero.
std::vector<uint8_t> decimal_digit_values(std::string_view text) {
  std::vector<uint8_t> out;
  for (char c : text) {
    if (c < '0' || c > '9') continue;
    if (out.empty() && c == '0') continue;
    out.push_back(static_cast<uint8_t>(c - '0'));
  }
  return out;
}

// Reads the digits in groups of six, each group but the last followed by the word for million.
// Expects no leading zeros, as decimal_digit_values delivers them.
std::string thai_number_words(const std::vector<uint8_t>& digits) {
  if (digits.empty()) return std::string(kThaiDigits[0]);
  std::string out;
  const size_t n = digits.size();
  size_t group_start = 0;
  // The first group takes the remainder, so seven digits split as 1 + 6. A remainder of 0 must
  // become 6, or a six-digit number would start with an empty group and a stray million word.
  size_t group_len = n % 6 == 0 ? 6 : n % 6;
  while (group_start < n) {
    const size_t end = group_start + group_len;
    bool higher_nonzero = false;
    // Looks at the digits above the units in this group only. In 21 the final 1 takes the special
    // unit word, while in 1000001 it stays the plain digit because the rest of its group is zero.
    for (size_t i = group_start; i + 1 < end; ++i) higher_nonzero |= digits[i] != 0;
    for (size_t i = group_start; i < end; ++i) {
      const uint8_t v = digits[i];
      const size_t place = end - i - 1;
      if (v == 0) continue;
      if (v == 1 && place == 1) {
        out += kThaiTen;
      } else if (v == 1 && place == 0 && higher_nonzero) {
        out += kThaiUnitOne;
      } else if (v == 2 && place == 1) {
        out += kThaiTwenty;
      } else {
        out += kThaiDigits[v];
        out += kThaiPlaces[place];
      }
    }
    // Written even after a group of zeros, so 10^12 (groups 1, 000000, 000000) reads as one
    // followed by million twice.
    if (end < n) out += kThaiMillion;
    group_start = end;
    group_len = 6;
  }
  return out;
}

std::string value_to_text(const Value& v, bool strict) {
  switch (v.kind()) {
    case ValueKind::Number: return format_general_number(v.as_number());
    case ValueKind::Text: {
      if (!strict) return std::string(v.as_text());
      std::string out = "\"";
      for (char c : v.as_text()) {
        out.push_back(c);
        // Doubles an inner quote, so a"b is written as "a""b" in strict form.
        if (c == '"') out.push_back('"');
      }
      out.push_back('"');
      return out;
    }
    case ValueKind::Error: return std::string(error_literal(v.as_error()));
    case ValueKind::Empty: return std::string();
    case ValueKind::Bool: return v.as_bool() ? "TRUE" : "FALSE";
    case ValueKind::Array: {
      auto t = v.to_plain_text();
      return t ? std::move(*t) : std::string();
    }
  }
  return std::string();
}

// ---- Reading numbers ----------------------------------------------------------------

Value fn_value(Args args, EvalContext& ctx) {
  if (args.empty()) return Value::error(CellError::Value);
  const Value& v = args[0].value;
  switch (v.kind()) {
    case ValueKind::Empty: return Value::number(0);
    case ValueKind::Number: return finish_result(v.as_number());
    case ValueKind::Error: return v;
    case ValueKind::Text: {
      const std::optional<double> x = parse_formula_number_text(v.as_text(), ctx.uses_1904_dates());
      if (!x) return Value::error(CellError::Value);
      return finish_result(*x);
    }
    // Booleans and arrays end here, so VALUE(TRUE) is #VALUE! and not 1.
    default: return Value::error(CellError::Value);
  }
}

Value fn_numbervalue(Args args, EvalContext& ctx) {
  TAVIX_TRY(text, arg_text(args, 0));
  // The separators default to the interface's own.
  const bool italian = formula_text_conventions() == TextConventions::Italian;
  std::string decimal = italian ? "," : ".";
  std::string group = italian ? "." : ",";
  if (args.size() >= 2) {
    TAVIX_TRY(d, separator_arg(args, 1));
    decimal = std::move(d);
  }
  // With only a decimal separator given, the group separator is still the interface's default, so
  // naming that same character as the decimal is an error. With three arguments the given group
  // replaces the default before any comparison.
  if (args.size() == 2) {
    if (decimal == group) return Value::error(CellError::Value);
  } else if (args.size() >= 3) {
    TAVIX_TRY(g, separator_arg(args, 2));
    if (g == decimal) return Value::error(CellError::Value);
    group = std::move(g);
  }

  std::string s = remove_white_space(text);
  if (s.empty()) return Value::number(0);
  int percents = 0;
  // Only trailing percent signs are counted, and each divides the result by 100 at the end: "5%%"
  // gives 0.0005.
  while (!s.empty() && s.back() == '%') {
    s.pop_back();
    ++percents;
  }

  std::string rewritten;
  rewritten.reserve(s.size());
  bool seen_decimal = false;
  for (size_t i = 0; i < s.size();) {
    const size_t len = utf8::decode(s, i).length;
    const std::string_view c(s.data() + i, len);
    if (c == decimal) {
      if (seen_decimal) return Value::error(CellError::Value);
      seen_decimal = true;
      rewritten.push_back('.');
    } else if (c == group) {
      // Group separators are dropped wherever they stand before the decimal one, without checking
      // for groups of three, but one after it is an error. With "," as decimal and "." as group,
      // "1.234,5" is rewritten to "1234.5".
      if (seen_decimal) return Value::error(CellError::Value);
    } else {
      rewritten.append(c);
    }
    i += len;
  }
  const std::optional<double> x = parse_number_text_with_system(rewritten, ctx.uses_1904_dates());
  if (!x) return Value::error(CellError::Value);
  double r = *x;
  for (int i = 0; i < percents; ++i) r /= 100;
  return finish_result(r);
}

// ---- Writing numbers ------------------------------------------------------------------

Value fn_fixed(Args args, EvalContext&) {
  TAVIX_TRY(r, rounded_number(args));
  TAVIX_TRY(no_commas, arg_bool_or(args, 2, false));
  std::string s = format_fixed(r.decimals, !no_commas, r.value);
  // Tests the rounded value, so -0.001 at two decimals gives "0.00" without a minus.
  if (r.value < 0) s.insert(s.begin(), '-');
  return text_result(std::move(s));
}

Value fn_dollar(Args args, EvalContext&) {
  TAVIX_TRY(r, rounded_number(args));
  const std::string s = format_fixed(r.decimals, true, r.value);
  // Negative amounts go in parentheses: -1234.5 becomes "($1,234.50)".
  return text_result(r.value < 0 ? "($" + s + ")" : "$" + s);
}

Value fn_bahttext(Args args, EvalContext&) {
  TAVIX_TRY(x, arg_number(args, 0));
  const double r = round_decimal(2, x);
  if (!std::isfinite(r)) return Value::error(CellError::Num);
  const std::string amount = format_fixed(2, false, r);
  // The point is always found, because format_fixed was asked for two decimals.
  const size_t point = amount.find('.');
  const std::string_view baht = std::string_view(amount).substr(0, point);
  const std::string_view satang = std::string_view(amount).substr(point + 1);
  const bool baht_nonzero = any_nonzero_digit(baht);
  const bool satang_nonzero = any_nonzero_digit(satang);

  std::string out;
  if (r < 0 && (baht_nonzero || satang_nonzero)) out += kThaiMinus;
  // The baht part is left out only when there are satang alone: 0.05 gives just five satang, while
  // 0 gives zero baht and the word for exact.
  if (!(satang_nonzero && !baht_nonzero)) {
    out += thai_number_words(decimal_digit_values(baht));
    out += kThaiBaht;
  }
  if (satang_nonzero) {
    out += thai_number_words(decimal_digit_values(satang));
    out += kThaiSatang;
  } else {
    out += kThaiExact;
  }
  return text_result(std::move(out));
}

// ---- Values as text ---------------------------------------------------------------------

Value fn_valuetotext(Args args, EvalContext&) {
  TAVIX_TRY(strict, strict_format_arg(args));
  if (args.empty()) return Value::error(CellError::Value);
  // An error argument is written as its literal text and does not become the result's error.
  return text_result(value_to_text(args[0].value, strict));
}

Value fn_arraytotext(Args args, EvalContext&) {
  TAVIX_TRY(strict, strict_format_arg(args));
  if (args.empty()) return Value::error(CellError::Value);
  const Value whole = value_as_array(args[0].value);
  const Array& a = whole.as_array();
  std::string out;
  if (strict) out.push_back('{');
  for (size_t r = 0; r < a.rows; ++r) {
    for (size_t c = 0; c < a.cols; ++c) {
      if (r > 0 || c > 0) {
        if (!strict) {
          out += ", ";
        } else {
          // Strict form separates rows with ';' and columns with ',', as in {1,"a";2,TRUE}. The
          // plain form uses ", " for both, so row breaks cannot be told from column breaks.
          out.push_back(c == 0 ? ';' : ',');
        }
      }
      out += value_to_text(a.data[r * a.cols + c], strict);
      // Checked after every cell so that a huge array stops early. This budget is in bytes;
      // text_result still applies the limit in characters.
      if (out.size() > kJoinByteBudget) return Value::error(CellError::Value);
    }
  }
  if (strict) out.push_back('}');
  return text_result(std::move(out));
}

}  // namespace tavix::text
