// Numeral systems: ROMAN and ARABIC (Roman numerals), BASE and DECIMAL
// (positional numerals in bases 2 to 36).
//
// ROMAN builds its numeral greedily from a list of candidates (single
// symbols and the subtractive pairs that a form admits), largest value
// first. The five candidate lists are built once, on first use.
#include <array>
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/core/text.h"
#include "sheet/functions/detail/args.h"
#include "sheet/functions/detail/math_impl.h"
#include "sheet/functions/detail/ordering.h"

namespace tavix::math {

namespace {

struct RomanSymbol {
  char letter;
  uint32_t value;
};
constexpr RomanSymbol kSymbols[] = {{'I', 1},   {'V', 5},   {'X', 10},  {'L', 50},
                                    {'C', 100}, {'D', 500}, {'M', 1000}};

// How far below a larger symbol a smaller one may stand in each form: the
// largest admitted ratio (larger / smaller) for I, X, C and for V, L, D.
constexpr uint32_t kLimitOnes[5] = {10, 10, 100, 100, 1000};
constexpr uint32_t kLimitFives[5] = {0, 20, 20, 200, 200};

bool is_symbol_value(uint32_t v) {
  for (const RomanSymbol& s : kSymbols) {
    if (s.value == v) return true;
  }
  return false;
}

std::vector<RomanCandidate> candidates_of_form(int form) {
  std::vector<RomanCandidate> out;
  for (const RomanSymbol& s : kSymbols) out.push_back({std::string(1, s.letter), s.value});
  for (size_t i = 0; i + 1 < std::size(kSymbols); ++i) {
    const RomanSymbol& small = kSymbols[i];
    // I, X, C have values 1, 10, 100; V, L, D have 5, 50, 500.
    const bool one = small.letter == 'I' || small.letter == 'X' || small.letter == 'C';
    const uint32_t limit = one ? kLimitOnes[form] : kLimitFives[form];
    for (size_t j = i + 1; j < std::size(kSymbols); ++j) {
      const RomanSymbol& big = kSymbols[j];
      const uint32_t value = big.value - small.value;
      // VX, LC and DM would only spell V, L and D the long way.
      if (limit >= big.value / small.value && !is_symbol_value(value)) {
        out.push_back({std::string{small.letter, big.letter}, value});
      }
    }
  }
  sort_roman_candidates(out);
  return out;
}

const std::vector<RomanCandidate>& roman_candidates(int form) {
  static const std::array<std::vector<RomanCandidate>, 5> kForms = {
      candidates_of_form(0), candidates_of_form(1), candidates_of_form(2),
      candidates_of_form(3), candidates_of_form(4)};
  return kForms[size_t(form)];
}

int roman_symbol_value(char c) {
  switch (ascii_lower_char(c)) {
    case 'i': return 1;
    case 'v': return 5;
    case 'x': return 10;
    case 'l': return 50;
    case 'c': return 100;
    case 'd': return 500;
    case 'm': return 1000;
    default: return 0;
  }
}

// 0-9 and then A-Z (either case) for 10..35; -1 for anything else.
int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  const char lower = ascii_lower_char(c);
  if (lower >= 'a' && lower <= 'z') return lower - 'a' + 10;
  return -1;
}

size_t utf8_length(std::string_view s) {
  size_t n = 0;
  for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

}  // namespace

Value fn_roman(Args args, EvalContext&) {
  TAVIX_TRY(x, arg_number(args, 0));
  const double number = std::trunc(x);
  double form = 0;
  if (args.size() >= 2) {
    if (args[1].value.is_bool()) {
      // TRUE asks for the classic form, FALSE for the most concise one.
      form = args[1].value.as_bool() ? 0 : 4;
    } else {
      TAVIX_TRY(f, arg_number(args, 1));
      form = std::trunc(f);
    }
  }
  if (!(number >= 0 && number <= 3999) || !(form >= 0 && form <= 4)) {
    return Value::error(CellError::Value);
  }
  std::string out;
  uint32_t rest = uint32_t(number);
  for (const RomanCandidate& c : roman_candidates(int(form))) {
    while (c.value <= rest) {
      out += c.numeral;
      rest -= c.value;
    }
  }
  return finish_result(Value::text(std::move(out)));
}

Value fn_arabic(Args args, EvalContext&) {
  TAVIX_TRY(raw, arg_text(args, 0));
  std::string_view text = trim_unicode(raw);
  // Any character beyond ASCII is refused below, so bytes measure enough.
  if (text.size() > 255) return Value::error(CellError::Value);
  bool negative = false;
  if (!text.empty() && text.front() == '-') {
    negative = true;
    text.remove_prefix(1);
  }
  std::vector<int> values;
  values.reserve(text.size());
  for (char c : text) {
    const int v = roman_symbol_value(c);
    if (v == 0) return Value::error(CellError::Value);
    values.push_back(v);
  }
  // Not only canonical numerals: IIII is 4 and VX is 5.
  double total = 0;
  for (size_t i = 0; i < values.size(); ++i) {
    if (i + 1 < values.size() && values[i] < values[i + 1]) {
      total -= values[i];
    } else {
      total += values[i];
    }
  }
  return finish_result(negative ? -total : total);
}

Value fn_base(Args args, EvalContext&) {
  TAVIX_TRY(x, arg_number(args, 0));
  TAVIX_TRY(r, arg_number(args, 1));
  TAVIX_TRY(len, arg_number_or(args, 2, 0.0));
  const double number = std::trunc(x);
  const double radix = std::trunc(r);
  const double min_length = std::trunc(len);
  if (!(number >= 0 && number < kTwoPow53) || !(radix >= 2 && radix <= 36) ||
      !(min_length >= 0 && min_length <= 255)) {
    return Value::error(CellError::Num);
  }
  constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  uint64_t n = uint64_t(number);
  const uint64_t b = uint64_t(radix);
  std::string digits;  // least significant first
  do {
    digits.push_back(kDigits[n % b]);
    n /= b;
  } while (n != 0);
  if (digits.size() < size_t(min_length)) digits.resize(size_t(min_length), '0');
  return finish_result(Value::text(std::string(digits.rbegin(), digits.rend())));
}

Value fn_decimal(Args args, EvalContext&) {
  TAVIX_TRY(raw, arg_text(args, 0));
  TAVIX_TRY(r, arg_number(args, 1));
  const double radix = std::trunc(r);
  if (!(radix >= 2 && radix <= 36)) return Value::error(CellError::Num);
  if (utf8_length(raw) > 255) return Value::error(CellError::Num);
  const std::string_view text = trim_unicode(raw);
  double value = 0;
  for (char c : text) {
    const int d = digit_value(c);
    if (d < 0 || d >= int(radix)) return Value::error(CellError::Num);
    value = value * radix + d;
  }
  if (value >= kTwoPow53) return Value::error(CellError::Num);
  return finish_result(value);
}

}  // namespace tavix::math
