/*
 * Turns numbers into text by interpreting spreadsheet format codes. A chart value is first checked
 * against the date range and the first section of its code; a date section goes through date
 * tokens to calendar and clock fields, anything else to the number path. That path picks a section
 * by sign, cuts it into placeholders, exponents and literals, and builds the text from them. Both
 * tokenisers expect a single section, so the split at semicolons comes first. Data labels join at
 * the number path, or use a plain trimmed form when no specific code is set.
 */
#include "common/chart/number_texts.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <span>

#include "common/text/ascii.h"
#include "common/text/utf8.h"
#include "common/time/civil_days.h"

namespace tavix {

namespace {

using ascii::lower;

std::string decimal(int64_t v) { return std::to_string(v); }

// The exponent of a scientific text ("+05", "-12"); 0 when unreadable.
int64_t exponent_value(std::string_view t) {
  // std::from_chars accepts a minus but no leading plus, so the plus goes first.
  if (t.starts_with('+')) t.remove_prefix(1);
  int64_t v = 0;
  const auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  return ec == std::errc() && p == t.data() + t.size() ? v : 0;
}

// The largest finite double has 309 integer digits; with sign, point and the at most 12 decimals
// asked for here it fits the buffer.
std::string fixed(double v, int decimals) {
  char buf[512];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string("0");
}

// A bracketed "[$text-...]" gives "text"; any other bracket nothing.
std::string bracket_literal(std::string_view inner) {
  // Without a '-', find gives npos and substr keeps the rest, so "$USD" and "$USD-409" both give
  // "USD", while "Red" gives nothing.
  if (inner.empty() || inner.front() != '$') return {};
  inner.remove_prefix(1);
  return std::string(inner.substr(0, inner.find('-')));
}

struct NumToken {
  enum Kind { Placeholder, Exponent, Literal } kind = Literal;
  char ch = 0;        // placeholder character
  bool plus = false;  // exponent written with "+"
  std::string text;   // literal
};

// The texts of the literal tokens, in order; other tokens are skipped.
std::string collect_literal_chars(std::span<const NumToken> tokens) {
  std::string out;
  for (const NumToken& t : tokens) {
    if (t.kind == NumToken::Literal) out += t.text;
  }
  return out;
}

// The text of a quoted or bracketed stretch starting just after `s[i]`,
// with `i` moved past its closing character.
std::string enclosed_text(std::string_view s, std::size_t& i, char terminator) {
  FormatCodeStream rest(s.substr(i + 1));
  std::string text = take_until_char(rest, terminator);
  // The count includes the terminator: for `"kg"0` with i at 0 the stream consumes 3 characters
  // and i becomes 4, the '0'. An unterminated stretch leaves i at the end of s.
  i += 1 + rest.consumed();
  return text;
}

// Cuts one section into tokens. Adjacent plain characters stay separate literals, which does no
// harm because collect_literal_chars joins them again.
std::vector<NumToken> number_tokens(std::string_view s) {
  std::vector<NumToken> out;
  for (std::size_t i = 0; i < s.size();) {
    const char c = s[i];
    if (c == '#' || c == '0' || c == ',' || c == '.') {
      out.push_back({NumToken::Placeholder, c, false, {}});
      ++i;
    } else if ((c == 'E' || c == 'e') && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-')) {
      // The sign is swallowed with the E; only whether it was a plus is remembered, since a
      // negative exponent shows its minus either way.
      out.push_back({NumToken::Exponent, 0, s[i + 1] == '+', {}});
      i += 2;
    } else if (c == '"') {
      out.push_back({NumToken::Literal, 0, false, enclosed_text(s, i, '"')});
    } else if (c == '\\') {
      if (i + 1 < s.size()) {
        const std::size_t len = utf8::decode(s, i + 1).length;
        out.push_back({NumToken::Literal, 0, false, std::string(s.substr(i + 1, len))});
        i += 1 + len;
      } else {
        ++i;
      }
    } else if (c == '_' || c == '*') {
      // Both marks swallow the character after them: "_)" leaves a single space, "*-" leaves
      // nothing.
      if (c == '_') out.push_back({NumToken::Literal, 0, false, " "});
      i += 1;
      if (i < s.size()) i += utf8::decode(s, i).length;
    } else if (c == '[') {
      std::string lit = bracket_literal(enclosed_text(s, i, ']'));
      if (!lit.empty()) out.push_back({NumToken::Literal, 0, false, std::move(lit)});
    } else {
      const std::size_t len = utf8::decode(s, i).length;
      out.push_back({NumToken::Literal, 0, false, std::string(s.substr(i, len))});
      i += len;
    }
  }
  return out;
}

// Uses the fewest decimals, 0 to 5, at which the step becomes a whole number, and 6 if there is
// none. A step of 0.25 scales to 2.5 and then 25, so 2 decimals are used and 0.5 reads "0.50".
std::string general_text(double value, double step) {
  int d = 6;
  for (int k = 0; k <= 5; ++k) {
    const double scaled = step * std::pow(10.0, k);
    // Compared with a tolerance because a decimal step times a power of ten need not come out
    // exactly whole in binary.
    if (std::abs(scaled - std::trunc(scaled)) <= 1e-9) {
      d = k;
      break;
    }
  }
  std::string t = fixed(value, d);
  // A text of nothing but zeros, point and minus is a rounded zero; its sign is cut, so "-0.00"
  // becomes "0.00".
  if (t.find_first_not_of("-.0") == std::string::npos) {
    const std::size_t first = t.find_first_not_of('-');
    t.erase(0, first == std::string::npos ? t.size() : first);
  }
  return t;
}

std::string group_thousands(std::string_view digits) {
  std::string out;
  const std::size_t n = digits.size();
  for (std::size_t i = 0; i < n; ++i) {
    // A comma goes in wherever the number of digits still to come is a multiple of three:
    // "1234567" gets one before index 1 and one before index 4. The test on i keeps "123456" from
    // starting with a comma.
    if (i > 0 && (n - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// Renders a value with one section. The stretch from the first to the last placeholder or exponent
// is the number's picture; literals before it become the prefix and those after it the suffix.
// With "#,##0.00", -1234.5 is printed as "1234.50", grouped to "1,234" plus ".50", and gets its
// sign last: "-1,234.50".
std::string format_section(std::string_view section, double value, double step) {
  const std::vector<NumToken> tokens = number_tokens(section);
  std::size_t first = tokens.size(), last = 0;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].kind == NumToken::Literal) continue;
    if (first == tokens.size()) first = i;
    last = i;
  }
  // A section with no placeholder and no exponent, such as "General", leaves the choice of
  // decimals to the step.
  if (first == tokens.size()) return general_text(value, step);
  const std::span<const NumToken> all(tokens);
  const std::string prefix = collect_literal_chars(all.first(first));
  const std::string suffix = collect_literal_chars(all.subspan(last + 1));
  std::string mantissa_pic, exponent_pic;
  std::optional<bool> exponent_plus;
  for (std::size_t i = first; i <= last; ++i) {
    const NumToken& t = tokens[i];
    // The first exponent token divides the picture: "0.00E+00" gives "0.00" for the mantissa and
    // "00" for the exponent.
    if (t.kind == NumToken::Exponent && !exponent_plus) exponent_plus = t.plus;
    else if (t.kind == NumToken::Placeholder) (exponent_plus ? exponent_pic : mantissa_pic) += t.ch;
  }
  if (exponent_plus) {
    const int m = count_format_decimals(mantissa_pic);
    char buf[512];
    // Formatted without sign, which is added below. 12345 with two decimals gives "1.23e+04"; the
    // part after the 'e' is read back as 4 and padded anew to the width of the picture.
    const auto r = std::to_chars(buf, buf + sizeof buf, std::abs(value), std::chars_format::scientific, m);
    const std::string_view sci(buf, r.ec == std::errc() ? std::size_t(r.ptr - buf) : 0);
    const std::size_t e = sci.find('e');
    const std::string_view mant = sci.substr(0, e);
    int64_t exp = 0;
    if (e != std::string_view::npos)
      exp = exponent_value(sci.substr(e + 1));
    // At least one exponent digit is written, and padding stops at four; longer exponents are not
    // cut.
    const std::size_t w = std::clamp<std::size_t>(exponent_pic.size(), 1, 4);
    std::string digits = decimal(exp < 0 ? -exp : exp);
    if (digits.size() < w) digits.insert(0, w - digits.size(), '0');
    std::string out = prefix;
    if (value < 0) out += '-';
    out += mant;
    out += 'E';
    if (exp < 0) out += '-';
    else if (*exponent_plus) out += '+';
    out += digits;
    out += suffix;
    return out;
  }
  // Scaling has to come before rounding: 0.256 with "0%" becomes 25.6 and then "26%".
  if (prefix.find('%') != std::string::npos || suffix.find('%') != std::string::npos) value *= 100;
  const int d = count_format_decimals(mantissa_pic);
  const std::string text = fixed(std::abs(value), d);
  const std::size_t point = text.find('.');
  std::string int_part = text.substr(0, point);
  const std::string frac_part = point == std::string::npos ? std::string() : text.substr(point);
  if (mantissa_pic.find(',') != std::string::npos) int_part = group_thousands(int_part);
  std::string out;
  // The sign depends on the rounded digits, so -0.001 with "0.00" reads "0.00" and not "-0.00".
  if (value < 0 && text.find_first_not_of("0.") != std::string::npos) out += '-';
  out += prefix;
  out += int_part;
  out += frac_part;
  out += suffix;
  return out;
}

// Dates and times.

using detail::Civil;
using detail::civil_from_days;

// The 1900 serial system has a day 0, shown as January 0, and a February 29, 1900 that the
// calendar lacks. Serials below 60 are therefore counted directly, and those above 60 are shifted
// back by one: 61 maps to day -25508, which is March 1, 1900.
Civil serial_date(int64_t n) {
  if (n == 0) return {1900, 1, 0};
  if (n == 60) return {1900, 2, 29};
  if (n < 60) return n <= 31 ? Civil{1900, 1, n} : Civil{1900, 2, n - 31};
  // 1899-12-31 is day -25568 from 1970-01-01.
  return civil_from_days(-25568 + (n - 1));
}

constexpr std::array<std::string_view, 12> kMonths{"January", "February", "March",     "April",   "May",      "June",
                                                   "July",    "August",   "September", "October", "November", "December"};
constexpr std::array<std::string_view, 7> kDays{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                "Thursday", "Friday", "Saturday"};

bool is_date_letter(char c) {
  const char l = lower(c);
  return l == 'd' || l == 'h' || l == 'm' || l == 's' || l == 'y';
}

// Quoted and bracketed stretches are jumped over, so the letters in `0 "days"` or "[Red]0" do not
// make a date. An unclosed stretch ends the search with no.
bool is_date_format(std::string_view section) {
  for (std::size_t i = 0; i < section.size(); ++i) {
    const char c = section[i];
    if (c == '"' || c == '[') {
      const std::size_t end = section.find(c == '"' ? '"' : ']', i + 1);
      if (end == std::string_view::npos) return false;
      i = end;
    } else if (is_date_letter(c)) {
      return true;
    }
  }
  return false;
}

// A Part is a run of one letter, "mmm" being 'm' with length 3. `minutes` stays false in
// date_tokens; format_date sets it once the neighbouring parts are known.
struct DateToken {
  enum Kind { Literal, AmPmLong, AmPmShort, Part } kind = Literal;
  std::string text;
  char letter = 0;  // lower case
  std::size_t len = 0;
  bool minutes = false;
};

bool starts_with_icase(std::string_view s, std::size_t i, std::string_view what) {
  // The subtraction is unsigned, so i must not lie beyond the end of s.
  if (s.size() - i < what.size()) return false;
  for (std::size_t k = 0; k < what.size(); ++k)
    if (lower(s[i + k]) != lower(what[k])) return false;
  return true;
}

std::vector<DateToken> date_tokens(std::string_view s) {
  std::vector<DateToken> out;
  for (std::size_t i = 0; i < s.size();) {
    const char c = s[i];
    if (c == '"') {
      // This overload of take_until_char starts at the given index, so the opening quote is
      // stepped over here; enclosed_text does that itself.
      ++i;
      out.push_back({DateToken::Literal, take_until_char(s, i, '"')});
    } else if (c == '\\') {
      if (i + 1 < s.size()) {
        const std::size_t len = utf8::decode(s, i + 1).length;
        out.push_back({DateToken::Literal, std::string(s.substr(i + 1, len))});
        i += 1 + len;
      } else {
        ++i;
      }
    } else if (c == '_' || c == '*') {
      if (c == '_') out.push_back({DateToken::Literal, " "});
      i += 1;
      if (i < s.size()) i += utf8::decode(s, i).length;
    } else if (starts_with_icase(s, i, "AM/PM")) {
      out.push_back({DateToken::AmPmLong, {}});
      i += 5;
    } else if (starts_with_icase(s, i, "A/P")) {
      out.push_back({DateToken::AmPmShort, {}});
      i += 3;
    } else if (is_date_letter(c)) {
      const char l = lower(c);
      std::size_t j = i;
      while (j < s.size() && lower(s[j]) == l) ++j;
      DateToken t{DateToken::Part, {}};
      t.letter = l;
      t.len = j - i;
      out.push_back(std::move(t));
      i = j;
    } else if (c == '[') {
      ++i;
      std::string lit = bracket_literal(take_until_char(s, i, ']'));
      if (!lit.empty()) out.push_back({DateToken::Literal, std::move(lit)});
    } else {
      const std::size_t len = utf8::decode(s, i).length;
      out.push_back({DateToken::Literal, std::string(s.substr(i, len))});
      i += len;
    }
  }
  return out;
}

std::string two_digits(int64_t v) {
  std::string t = decimal(v);
  if (v < 10) t.insert(0, 1, '0');
  return t;
}

// Splits the serial into a whole day and the seconds of that day, then writes the tokens in order.
// Serial 45000.75 with "d mmm yyyy h AM/PM" is March 15, 2023 and 64800 seconds, giving "15 Mar
// 2023 6 PM".
std::string format_date(std::string_view section, double serial) {
  const double day_floor = std::floor(serial);
  const int64_t day = int64_t(day_floor);
  // A fraction that rounds up to 86400 is held at 23:59:59, because the day has already been
  // fixed.
  const int64_t seconds = std::clamp<int64_t>(int64_t(std::round((serial - day_floor) * 86400.0)), 0, 86399);
  const Civil date = serial_date(day);
  // Serial 1 counts as a Sunday. Adding 7 keeps serial 0 in range: -1 becomes 6, a Saturday.
  const int weekday = int(((day - 1) % 7 + 7) % 7);
  std::vector<DateToken> tokens = date_tokens(section);
  bool ampm = false;
  std::vector<std::size_t> parts;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].kind == DateToken::Part) parts.push_back(i);
    if (tokens[i].kind == DateToken::AmPmLong || tokens[i].kind == DateToken::AmPmShort) ampm = true;
  }
  for (std::size_t k = 0; k < parts.size(); ++k) {
    DateToken& t = tokens[parts[k]];
    // Only "m" and "mm" are ambiguous; three or more letters are a month.
    if (t.letter != 'm' || t.len > 2) continue;
    // Neighbours are looked up among the parts alone, so the colon in "h:mm" or "mm:ss" does not
    // get in the way. In "yyyy-mm-dd" neither neighbour fits and the month stands.
    const bool after_hour = k > 0 && tokens[parts[k - 1]].letter == 'h';
    const bool before_second = k + 1 < parts.size() && tokens[parts[k + 1]].letter == 's';
    t.minutes = after_hour || before_second;
  }
  const int64_t hour24 = seconds / 3600, minute = seconds / 60 % 60, second = seconds % 60;
  int64_t hour = hour24;
  // Midnight and noon both read 12 on the 12-hour clock; 13 reads 1.
  if (ampm) hour = hour24 % 12 == 0 ? 12 : hour24 % 12;
  std::string out;
  for (const DateToken& t : tokens) {
    switch (t.kind) {
      case DateToken::Literal: out += t.text; break;
      // 43200 seconds is noon, which already counts as PM.
      case DateToken::AmPmLong: out += seconds < 43200 ? "AM" : "PM"; break;
      case DateToken::AmPmShort: out += seconds < 43200 ? "A" : "P"; break;
      case DateToken::Part:
        switch (t.letter) {
          case 'd':
            if (t.len == 1) out += decimal(int64_t(date.day));
            else if (t.len == 2) out += two_digits(date.day);
            else if (t.len == 3) out += kDays[std::size_t(weekday)].substr(0, 3);
            else out += kDays[std::size_t(weekday)];
            break;
          case 'm':
            if (t.minutes) {
              out += t.len == 1 ? decimal(minute) : two_digits(minute);
            } else {
              // March reads "3", "03", "Mar", "March" and, from five letters on, "M".
              const std::string_view name = kMonths[std::size_t(date.month - 1)];
              if (t.len == 1) out += decimal(int64_t(date.month));
              else if (t.len == 2) out += two_digits(date.month);
              else if (t.len == 3) out += name.substr(0, 3);
              else if (t.len == 4) out += name;
              else out += name.substr(0, 1);
            }
            break;
          case 'h': out += t.len == 1 ? decimal(hour) : two_digits(hour); break;
          case 's': out += t.len == 1 ? decimal(second) : two_digits(second); break;
          case 'y':
            if (t.len <= 2) out += two_digits(date.year % 100);
            else out += decimal(date.year);
            break;
          default: break;
        }
        break;
    }
  }
  return out;
}

}  // namespace

// The results are views into `code`, which must outlive them. Inside quotes a backslash is an
// ordinary character, and `0;"a;b"` has two sections.
std::vector<std::string_view> split_format_sections(std::string_view code) {
  std::vector<std::string_view> out;
  bool quoted = false, escaped = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i < code.size(); ++i) {
    const char c = code[i];
    if (escaped) {
      escaped = false;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == '\\' && !quoted) {
      escaped = true;
    } else if (c == ';' && !quoted) {
      out.push_back(code.substr(start, i - start));
      start = i + 1;
    }
  }
  // Added even when empty, which is why callers may take element 0 unchecked.
  out.push_back(code.substr(start));
  return out;
}

int count_format_decimals(std::string_view picture) {
  const std::size_t point = picture.find('.');
  if (point == std::string_view::npos) return 0;
  int n = 0;
  for (char c : picture.substr(point + 1))
    if (c == '#' || c == '0') ++n;
  // The cap also bounds the text that the fixed and scientific conversions write into their
  // buffers.
  return std::min(n, 12);
}

std::string format_number_code(std::string_view code, double value, double step) {
  // Residue from tick arithmetic counts as zero: with a step of 0.1, a value of 1e-17 is printed
  // as 0.
  if (std::abs(value) < 1e-9 * step) value = 0;
  const std::vector<std::string_view> sections = split_format_sections(code);
  // The second section brings its own sign marks, so it gets the absolute value: -5 with "0;(0)"
  // gives "(5)".
  if (sections.size() >= 2 && value < 0) return format_section(sections[1], std::abs(value), step);
  return format_section(sections[0], value, step);
}

std::string format_chart_value(std::string_view code, double value, bool date1904, double step) {
  // Day 0 of the 1904 system, January 1, 1904, is serial 1462 in the 1900 system.
  const double serial = date1904 ? value + 1462 : value;
  // Serial 2958465 is December 31, 9999, the last day accepted. Values outside the range are
  // printed as numbers, without the 1904 shift.
  if (!std::isfinite(serial) || serial < 0 || serial >= 2958466) return format_number_code(code, value, step);
  const std::string_view first = split_format_sections(code)[0];
  if (!is_date_format(first)) return format_number_code(code, value, step);
  return format_date(first, serial);
}

std::optional<std::string> data_label_text(const ChartModelSeries& series, std::size_t index) {
  if (!series.show_values || index >= series.label_values.size() || !series.label_values[index]) return std::nullopt;
  const double v = *series.label_values[index];
  if (series.values_format && !ascii::iequal(*series.values_format, "General"))
    return format_number_code(*series.values_format, v, 1);
  std::string t;
  if (std::abs(v) < 1e15 && std::trunc(v) == v) {
    t = fixed(v, 0);
  } else {
    // Six decimals are written and the trailing zeros cut: 2.5 goes from "2.500000" to "2.5".
    t = fixed(v, 6);
    if (t.find('.') != std::string::npos) {
      while (!t.empty() && t.back() == '0') t.pop_back();
      while (!t.empty() && t.back() == '.') t.pop_back();
    }
  }
  // A small negative such as -1e-7 rounds to "-0.000000" and is trimmed to "-0".
  if (t == "-0") t = "0";
  return t;
}

std::string take_until_char(std::string_view text, std::size_t& at, char terminator) {
  // Clamping `at` matters for substr, which throws when the start lies past the end.
  const std::size_t end = text.find(terminator, std::min(at, text.size()));
  const std::size_t stop = end == std::string_view::npos ? text.size() : end;
  std::string out(text.substr(std::min(at, text.size()), stop - std::min(at, stop)));
  at = end == std::string_view::npos ? text.size() : end + 1;
  return out;
}

std::string take_until_char(FormatCodeStream& stream, char terminator) {
  std::string out;
  while (auto c = stream.next()) {
    // next() has already consumed the terminator here, and enclosed_text relies on consumed()
    // counting it.
    if (*c == terminator) break;
    out += *c;
  }
  return out;
}

}  // namespace tavix
