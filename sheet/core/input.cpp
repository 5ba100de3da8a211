// Readers of typed cell text: numbers in their typed forms, times, dates.
//
// Numbers are read with std::from_chars only: strtod, streams and printf
// follow the C locale, and an Italian locale must never turn "1.5" into 15 or
// a failure.
//
// Every reader is linear in the length of its text and allocates nothing in
// the common case (coercing a text to a number must stay allocation-free), so
// pasted megabytes of text cost a few passes, never a quadratic search.
#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

#include "common/time/clock.h"
#include "sheet/core/input.h"
#include "sheet/core/text.h"

namespace tavix {

namespace {

constexpr std::string_view kPercent = "0%";
constexpr std::string_view kPercentDecimals = "0.00%";
constexpr std::string_view kCurrency = "\"$\"#,##0";
constexpr std::string_view kCurrencyDecimals = "\"$\"#,##0.00";
// The euro after the number, as the program's own euro format shows it.
constexpr std::string_view kEuro = "\xE2\x82\xAC";
constexpr std::string_view kEuroCurrency = "#,##0 \xE2\x82\xAC";
constexpr std::string_view kEuroCurrencyDecimals = "#,##0.00 \xE2\x82\xAC";
constexpr std::string_view kThousands = "#,##0";
constexpr std::string_view kThousandsDecimals = "#,##0.00";
constexpr std::string_view kExponent = "0.00E+00";
constexpr std::string_view kFraction = "# ?/?";
constexpr std::string_view kTime = "h:mm";
constexpr std::string_view kTimeSeconds = "h:mm:ss";
constexpr std::string_view kTime12 = "h:mm AM/PM";
constexpr std::string_view kTime12Seconds = "h:mm:ss AM/PM";
constexpr std::string_view kDuration = "[h]:mm:ss";
constexpr std::string_view kDateTime = "m/d/yyyy h:mm";
constexpr std::string_view kDayMonth = "d-mmm";
constexpr std::string_view kMonthYear = "mmm-yy";
constexpr std::string_view kIsoDate = "yyyy-mm-dd";
constexpr std::string_view kUsDate = "m/d/yyyy";
constexpr std::string_view kDayMonthYear = "d-mmm-yy";


// White space length at i, with ASCII decided inline: the scans that call
// this run over every byte of a text.
inline size_t space_at(std::string_view s, size_t i) noexcept {
  const auto c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) return (c == ' ' || (c >= 0x09 && c <= 0x0D)) ? 1 : 0;
  return white_space_length_at(s, i);
}

bool ends_with_caseless(std::string_view s, std::string_view lower_suffix) noexcept {
  if (s.size() < lower_suffix.size()) return false;
  return equals_ascii_caseless(s.substr(s.size() - lower_suffix.size()), lower_suffix);
}

// ---------------------------------------------------------------------------
// Floats

// Decimal exponent of the leading significant digit of a float text that
// from_chars accepted as a whole (digits, a point, an optional exponent) and
// found out of range: it tells an overflow (no number) from an underflow
// (zero). Only its sign matters, so the exponent saturates.
int64_t decimal_magnitude(std::string_view s) noexcept {
  size_t i = 0;
  int64_t int_digits = 0;  // integer digits from the first non-zero one
  int64_t frac_zeros = 0;  // zeros after the point before the first non-zero
  bool point = false;
  bool nonzero = false;
  for (; i < s.size() && s[i] != 'e' && s[i] != 'E'; ++i) {
    const char c = s[i];
    if (c == '.') {
      point = true;
    } else if (!point) {
      if (nonzero || c != '0') {
        nonzero = true;
        ++int_digits;
      }
    } else if (!nonzero) {
      if (c == '0') ++frac_zeros;
      else nonzero = true;
    }
  }
  int64_t magnitude = int_digits > 0 ? int_digits - 1 : -(frac_zeros + 1);
  if (i < s.size()) {
    ++i;  // the 'e'
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    int64_t e = 0;
    for (; i < s.size(); ++i)
      if (e < 1'000'000'000'000) e = e * 10 + (s[i] - '0');
    magnitude += negative ? -e : e;
  }
  return magnitude;
}

// Standard decimal syntax without a sign: digits and a point, an optional
// exponent, the whole text, and a finite result. The character check comes
// first because from_chars also takes "inf", "nan" and other spellings.
std::optional<double> read_decimal(std::string_view s) noexcept {
  if (s.empty() || !(is_ascii_digit(s[0]) || s[0] == '.')) return std::nullopt;
  for (char c : s)
    if (!(is_ascii_digit(c) || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-'))
      return std::nullopt;
  double v = 0;
  const char* end = s.data() + s.size();
  auto [ptr, ec] = std::from_chars(s.data(), end, v, std::chars_format::general);
  if (ptr != end) return std::nullopt;
  if (ec == std::errc::result_out_of_range) {
    // from_chars reports both directions alike; a value too small for a
    // double is zero, one too large is no number.
    if (decimal_magnitude(s) < 0) return 0.0;
    return std::nullopt;
  }
  if (ec != std::errc() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// A float with an optional sign, as in the parts of fractions and times.
std::optional<double> read_float(std::string_view s) noexcept {
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  auto v = read_decimal(s);
  if (v && negative) *v = -*v;
  return v;
}

// ---------------------------------------------------------------------------
// Plain numbers: sign, currency, percentage, thousands separators, exponent

// The digits without their thousands separators, written to the stack buffer
// (or `heap` when longer): the integer part split at commas, the first group
// 1..3 characters, every other exactly 3; then the decimals. Nothing when the
// groups break the rule.
std::optional<std::string_view> join_thousands(std::string_view s, std::string& heap,
                                               char* stack_buf, size_t stack_size) {
  const size_t point = s.find('.');
  const std::string_view int_part = s.substr(0, point);
  const std::string_view decimals =
      point == std::string_view::npos ? std::string_view{} : s.substr(point + 1);

  size_t total = 0;
  size_t group_index = 0;
  size_t start = 0;
  for (;;) {
    size_t comma = int_part.find(',', start);
    size_t len = (comma == std::string_view::npos ? int_part.size() : comma) - start;
    if (group_index == 0 ? (len < 1 || len > 3) : len != 3) return std::nullopt;
    total += len;
    ++group_index;
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  if (point != std::string_view::npos) total += 1 + decimals.size();
  if (total == 0) return std::nullopt;

  char* out = stack_buf;
  if (total > stack_size) {
    heap.resize(total);
    out = heap.data();
  }
  size_t n = 0;
  for (char c : int_part)
    if (c != ',') out[n++] = c;
  if (point != std::string_view::npos) {
    out[n++] = '.';
    for (char c : decimals) out[n++] = c;
  }
  return std::string_view(out, n);
}

// Sign, dollar sign, percent sign, thousands separators and the decimal
// itself; nothing sends the caller on to the fraction, time and date forms.
std::optional<TypedNumber> read_plain_number(std::string_view rest) {
  bool negative = false;
  bool currency = false;
  bool euro = false;
  bool percent = false;

  if (rest.front() == '-' || rest.front() == '+') {
    negative = rest.front() == '-';
    rest = trim_unicode_start(rest.substr(1));
    if (rest.empty()) return std::nullopt;
  }
  if (rest.front() == '$') {
    currency = true;
    rest = trim_unicode_start(rest.substr(1));
    if (rest.empty()) return std::nullopt;
    // "$-5" and "+$-5" are negative like "-$5"; "-$-5" is no number.
    if (!negative && rest.front() == '-') {
      negative = true;
      rest = trim_unicode_start(rest.substr(1));
      if (rest.empty()) return std::nullopt;
    }
  }
  if (!currency && rest.ends_with(kEuro)) {
    // "5 €", "-1,234.5 €": the euro after the number, as the euro format
    // shows it (a euro before the number stays a text).
    currency = euro = true;
    rest = trim_unicode_end(rest.substr(0, rest.size() - kEuro.size()));
    if (rest.empty()) return std::nullopt;
  }
  if (rest.back() == '%') {
    percent = true;
    rest = trim_unicode_end(rest.substr(0, rest.size() - 1));
    if (rest.empty()) return std::nullopt;
  }

  bool thousands = false;
  std::string heap;
  char stack_buf[128];
  std::string_view digits = rest;
  if (rest.find(',') != std::string_view::npos) {
    auto joined = join_thousands(rest, heap, stack_buf, sizeof stack_buf);
    if (!joined) return std::nullopt;
    digits = *joined;
    thousands = true;
  }

  auto v = read_decimal(digits);
  if (!v) return std::nullopt;
  double value = *v;
  if (percent) value /= 100;
  if (negative) value = -value;

  bool has_point = false;
  bool has_exponent = false;
  for (char c : digits) {
    has_point |= c == '.';
    has_exponent |= c == 'e' || c == 'E';
  }
  std::string_view code;
  if (euro) code = has_point ? kEuroCurrencyDecimals : kEuroCurrency;
  else if (currency) code = has_point ? kCurrencyDecimals : kCurrency;
  else if (percent) code = has_point ? kPercentDecimals : kPercent;
  else if (has_exponent) code = kExponent;
  else if (thousands) code = has_point ? kThousandsDecimals : kThousands;
  return TypedNumber{value, code};
}

// "1 1/2", "-1 1/2": a whole number, a space and a fraction.
std::optional<double> read_mixed_fraction(std::string_view t) noexcept {
  const size_t space = t.find(' ');
  if (space == std::string_view::npos) return std::nullopt;
  std::string_view whole_text = t.substr(0, space);
  while (!whole_text.empty() && whole_text.front() == '-') whole_text.remove_prefix(1);
  const auto whole = read_float(whole_text);
  if (!whole) return std::nullopt;
  const std::string_view fraction = trim_unicode(t.substr(space + 1));
  const size_t slash = fraction.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const auto numerator = read_float(fraction.substr(0, slash));
  const auto denominator = read_float(fraction.substr(slash + 1));
  if (!numerator || !denominator || *denominator == 0) return std::nullopt;
  double value = *whole + *numerator / *denominator;
  if (t.front() == '-' && space != 0) value = -value;
  return value;
}

// "1/15/2024 10:30": a date, a space, a time; the first space from the left
// that splits the text into both wins.
//
// Trying every space would be quadratic on long texts. Two facts keep it
// linear without changing the result: a time holds at most one run of white
// space (between the clock and an am/pm suffix), so only a space in the last
// two runs can start one; and both readers trim their texts, so every space
// of one run gives the same two texts and only one need be tried.
std::optional<TypedNumber> read_date_time(std::string_view t, bool date1904) {
  struct Run {
    size_t space = std::string_view::npos;  // first U+0020 of the run
  };
  Run last[2];
  size_t runs = 0;
  for (size_t i = 0; i < t.size();) {
    size_t n = space_at(t, i);
    if (n == 0) {
      ++i;
      continue;
    }
    Run run;
    while (n != 0) {
      if (t[i] == ' ' && run.space == std::string_view::npos) run.space = i;
      i += n;
      n = i < t.size() ? space_at(t, i) : 0;
    }
    if (i == t.size()) break;  // trailing white space leaves no time after it
    last[0] = last[1];
    last[1] = run;
    ++runs;
  }
  for (size_t k = runs >= 2 ? 0 : 1; k < 2 && runs > 0; ++k) {
    const size_t space = last[k].space;
    if (space == std::string_view::npos) continue;
    const auto date = parse_date_text(t.substr(0, space), date1904);
    if (!date) continue;
    const auto time = parse_time_text(t.substr(space + 1));
    if (!time) continue;
    return TypedNumber{date->serial + time->fraction, kDateTime};
  }
  return std::nullopt;
}

// Every form but the accounting parentheses, on a non-empty text.
std::optional<TypedNumber> read_typed_forms(std::string_view t, bool date1904) {
  if (auto n = read_plain_number(t)) return n;
  if (auto f = read_mixed_fraction(t)) return TypedNumber{*f, kFraction};
  if (auto time = parse_time_text(t)) {
    std::string_view code;
    if (time->fraction >= 1) code = kDuration;
    else if (time->twelve_hour) code = time->has_seconds ? kTime12Seconds : kTime12;
    else code = time->has_seconds ? kTimeSeconds : kTime;
    return TypedNumber{time->fraction, code};
  }
  if (auto date = parse_date_text(t, date1904)) return TypedNumber{date->serial, date->format};
  return read_date_time(t, date1904);
}

// ---------------------------------------------------------------------------
// Dates

constexpr std::string_view kMonthNames[12] = {
    "january", "february", "march",     "april",   "may",      "june",
    "july",    "august",   "september", "october", "november", "december"};

// A signed decimal integer: an optional sign and digits, nothing else. Values
// beyond any date field saturate, so leading zeros still read exactly.
std::optional<int64_t> read_integer(std::string_view s) noexcept {
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return std::nullopt;
  constexpr int64_t kCap = 1'000'000'000'000;
  int64_t v = 0;
  for (char c : s) {
    if (!is_ascii_digit(c)) return std::nullopt;
    if (v < kCap) v = v * 10 + (c - '0');
  }
  return negative ? -v : v;
}

struct DatePart {
  std::string_view text;
  std::optional<int64_t> number;
  std::optional<int> month;  // from a month name
};

DatePart classify(std::string_view text) noexcept {
  DatePart p;
  p.text = text;
  p.number = read_integer(text);
  if (!p.number) p.month = month_from_name(text);
  return p;
}

bool is_leap(int64_t y) noexcept { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

bool day_exists(bool date1904, int64_t year, int64_t month, int64_t day) noexcept {
  if (day < 1 || month < 1 || month > 12) return false;
  static constexpr int kLength[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int64_t length = kLength[month - 1];
  // The 1900 system counts a 29 February 1900 (serial 60).
  if (month == 2 && (is_leap(year) || (!date1904 && year == 1900))) length = 29;
  return day <= length;
}

// A year written with one or two characters is widened into 1930..2029.
int64_t widen_year(const DatePart& p) noexcept {
  int64_t y = *p.number;
  if (p.text.size() <= 2 && y >= 0) return y < 30 ? 2000 + y : 1900 + y;
  return y;
}

// The serial of a checked calendar date. Years before 1900 are refused here:
// date_to_serial would read them as short years and move them centuries on.
std::optional<DateText> make_date(bool date1904, int64_t year, int64_t month, int64_t day,
                                  std::string_view code) noexcept {
  if (year < 1900 || !day_exists(date1904, year, month, day)) return std::nullopt;
  auto serial = date_to_serial(date1904, year, month, day);
  if (!serial) return std::nullopt;
  return DateText{*serial, code};
}

// Splits at slashes, hyphens and points into at most N parts; false when
// there are more (no form has a use for them).
template <size_t N>
bool split_date(std::string_view s, DatePart (&parts)[N], size_t& count) noexcept {
  count = 0;
  size_t start = 0;
  for (;;) {
    size_t end = start;
    while (end < s.size() && s[end] != '/' && s[end] != '-' && s[end] != '.') ++end;
    if (count == N) return false;
    parts[count++] = classify(trim_unicode(s.substr(start, end - start)));
    if (end == s.size()) return true;
    start = end + 1;
  }
}

// Pieces between white space and commas, empty ones dropped; false when
// there are more than N.
template <size_t N>
bool split_words(std::string_view s, DatePart (&parts)[N], size_t& count) noexcept {
  count = 0;
  size_t i = 0;
  while (i < s.size()) {
    size_t n = space_at(s, i);
    if (n != 0 || s[i] == ',') {
      i += n != 0 ? n : 1;
      continue;
    }
    const size_t start = i;
    while (i < s.size() && s[i] != ',' && space_at(s, i) == 0) ++i;
    if (count == N) return false;
    parts[count++] = classify(s.substr(start, i - start));
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------

namespace {

// Every typed form, with the value as computed: a mixed fraction or a date
// can come out infinite ("1 1e308/1e-308"), which typed input turns into
// #NUM! and every other reader refuses.
std::optional<TypedNumber> read_typed_number(std::string_view text, bool date1904) {
  // Accounting negatives nest: each pair of parentheses negates once. A loop,
  // not recursion, so that a megabyte of parentheses cannot exhaust the stack.
  std::string_view t = text;
  bool negate = false;
  while (t.size() >= 2 && t.front() == '(' && t.back() == ')') {
    t = trim_unicode(t.substr(1, t.size() - 2));
    negate = !negate;
  }
  if (t.empty()) return std::nullopt;
  auto n = read_typed_forms(t, date1904);
  if (n && negate) n->value = -n->value;
  return n;
}

}  // namespace

std::optional<TypedNumber> parse_typed_number(std::string_view text, bool date1904) {
  auto n = read_typed_number(text, date1904);
  // A text that reads as an infinite number is no number: criteria, text
  // arithmetic and VALUE would otherwise compute with the infinity.
  if (n && !std::isfinite(n->value)) return std::nullopt;
  return n;
}

CellInput parse_cell_input(std::string_view text, bool date1904) {
  if (text.empty()) return {Value(), {}};
  if (text.front() == '\'') return {Value::text_from_str(text.substr(1)), {}};
  const std::string_view t = trim_unicode(text);
  if (equals_ascii_caseless(t, "true")) return {Value::boolean(true), {}};
  if (equals_ascii_caseless(t, "false")) return {Value::boolean(false), {}};
  if (auto e = parse_error_literal(t)) return {Value::error(*e), {}};
  if (auto n = read_typed_number(t, date1904)) {
    if (!std::isfinite(n->value)) return {Value::error(CellError::Num), {}};
    const double v = n->value == 0 ? 0.0 : n->value;  // no negative zero in a cell
    return {Value::number(v), n->format};
  }
  return {Value::text_from_str(text), {}};
}

std::optional<double> parse_plain_number(std::string_view text) noexcept {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<double> parse_number_text(std::string_view text) {
  return parse_number_text_with_system(text, false);
}

std::optional<double> parse_number_text_with_system(std::string_view text, bool date1904) {
  auto n = parse_typed_number(trim_unicode(text), date1904);
  if (!n) return std::nullopt;
  return n->value;
}

std::optional<TimeText> parse_time_text(std::string_view text) {
  std::string_view s = trim_unicode(text);
  bool twelve_hour = false;
  bool after_noon = false;
  if (ends_with_caseless(s, "am") || ends_with_caseless(s, "pm")) {
    twelve_hour = true;
    after_noon = ascii_lower_char(s[s.size() - 2]) == 'p';
    s.remove_suffix(2);
  } else if (ends_with_caseless(s, "a") || ends_with_caseless(s, "p")) {
    twelve_hour = true;
    after_noon = ascii_lower_char(s.back()) == 'p';
    s.remove_suffix(1);
  }
  if (twelve_hour) s = trim_unicode_end(s);

  std::string_view parts[3];
  size_t count = 0;
  size_t start = 0;
  for (;;) {
    const size_t colon = s.find(':', start);
    if (count == 3) return std::nullopt;
    const size_t end = colon == std::string_view::npos ? s.size() : colon;
    parts[count] = s.substr(start, end - start);
    if (parts[count].empty()) return std::nullopt;
    ++count;
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  if (!twelve_hour && count < 2) return std::nullopt;  // a lone number is no time

  double fields[3] = {0, 0, 0};
  for (size_t i = 0; i < count; ++i) {
    auto v = read_float(parts[i]);
    if (!v) return std::nullopt;
    fields[i] = *v;
  }
  double hours = fields[0];
  const double minutes = fields[1];
  const double seconds = fields[2];
  if (hours < 0 || minutes < 0 || minutes >= 60 || seconds < 0 || seconds >= 60)
    return std::nullopt;
  if (twelve_hour) {
    if (hours > 12) return std::nullopt;
    if (hours == 12) hours = 0;
    if (after_noon) hours += 12;
  } else if (hours >= 10000) {
    return std::nullopt;
  }
  TimeText out;
  out.fraction = (hours * 3600 + minutes * 60 + seconds) / 86400;
  out.has_seconds = count == 3;
  out.twelve_hour = twelve_hour;
  return out;
}

std::optional<DateText> parse_date_text(std::string_view text, bool date1904) {
  std::string_view s = trim_unicode(text);
  while (!s.empty() && s.back() == ',') s.remove_suffix(1);

  // A form whose parts have the kinds it expects decides: a bad date there is
  // no date, and the later forms are not tried.
  DatePart p[3];
  size_t count = 0;
  if (split_date(s, p, count)) {
    if (count == 2) {
      if (p[0].number && p[1].number) {
        const int64_t month = *p[0].number;
        const int64_t second = *p[1].number;
        if (month < 1 || month > 12) return std::nullopt;
        const int64_t year = current_local_year();
        if (second >= 1 && second <= 31) return make_date(date1904, year, month, second, kDayMonth);
        if (p[1].text.size() == 4 && second >= 1900)
          return make_date(date1904, second, month, 1, kMonthYear);
        return std::nullopt;
      }
      if (p[0].number && p[1].month)
        return make_date(date1904, current_local_year(), *p[1].month, *p[0].number, kDayMonth);
      if (p[0].month && p[1].number) {
        // "Feb-01" is the first of February this year, as every spreadsheet
        // reads it: a number of at most two digits that is a day of the
        // month is the day; any other number is the year ("Feb-2001",
        // "Feb-30").
        const int64_t year = current_local_year();
        if (p[1].text.size() <= 2 && day_exists(date1904, year, *p[0].month, *p[1].number))
          return make_date(date1904, year, *p[0].month, *p[1].number, kDayMonth);
        return make_date(date1904, widen_year(p[1]), *p[0].month, 1, kMonthYear);
      }
    } else if (count == 3) {
      const bool all_numbers = p[0].number && p[1].number && p[2].number;
      if (all_numbers && p[0].text.size() == 4)
        return make_date(date1904, *p[0].number, *p[1].number, *p[2].number, kIsoDate);
      if (all_numbers)
        return make_date(date1904, widen_year(p[2]), *p[0].number, *p[1].number, kUsDate);
      if (p[0].number && p[1].month && p[2].number && p[0].text.size() == 4)
        return make_date(date1904, *p[0].number, *p[1].month, *p[2].number, kDayMonthYear);
      if (p[0].number && p[1].month && p[2].number)
        return make_date(date1904, widen_year(p[2]), *p[1].month, *p[0].number, kDayMonthYear);
    }
  }

  if (!split_words(s, p, count) || count != 3) return std::nullopt;
  if (p[0].month && p[1].number && p[2].number)
    return make_date(date1904, widen_year(p[2]), *p[0].month, *p[1].number, kDayMonthYear);
  if (p[0].number && p[1].month && p[2].number)
    return make_date(date1904, widen_year(p[2]), *p[1].month, *p[0].number, kDayMonthYear);
  return std::nullopt;
}

std::optional<int> month_from_name(std::string_view text) noexcept {
  if (text.size() < 3) return std::nullopt;
  for (int m = 0; m < 12; ++m) {
    const std::string_view name = kMonthNames[m];
    if (text.size() <= name.size() && equals_ascii_caseless(text, name.substr(0, text.size())))
      return m + 1;
  }
  return std::nullopt;
}

}  // namespace tavix
