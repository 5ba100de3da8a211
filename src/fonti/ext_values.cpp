// Values read from databases: column names, dates in texts, display texts
// and day serials.
#include <algorithm>
#include <cmath>
#include <string>

#include "common/time/civil_days.h"
#include "sheet/core/text.h"
#include "common/text/cut_text.h"
#include "common/text/decimal.h"
#include "common/text/utf8.h"
#include "src/fonti/connectors.h"

namespace tavix::fonti {

namespace {

// Compares against the ASCII range directly, so the result does not depend on the locale and a
// negative char is simply not a digit.
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The decimal value of a group of ASCII digits; 0 when empty, not all
// digits or beyond 32 bits.
uint32_t parse_digits(std::string_view group) {
  // The range check after every digit also protects the 64-bit sum: value is at most 4294967295
  // before the next multiplication by 10, so it cannot wrap however long the group is.
  uint64_t value = 0;
  if (group.empty()) return 0;
  for (char c : group) {
    if (!is_digit(c)) return 0;
    value = value * 10 + uint64_t(c - '0');
    if (value > UINT32_MAX) return 0;
  }
  return uint32_t(value);
}

// Gregorian rule: 2024 and 2000 are leap years, 1900 is not.
bool leap_year(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The month is checked before it indexes kDays. The year is not limited, so year 0 passes and
// counts as a leap year.
bool valid_date(int64_t year, int64_t month, int64_t day) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1) return false;
  const int last = kDays[month - 1] + (month == 2 && leap_year(year) ? 1 : 0);
  return day <= last;
}

// Byte positions hold digits exactly where the pattern has 'd' and the
// pattern's own byte elsewhere.
bool shape(std::string_view text, std::size_t from, std::string_view pattern) {
  // Text beyond the pattern is allowed, so callers check the length or the next byte themselves.
  if (text.size() < from + pattern.size()) return false;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = text[from + i];
    if (pattern[i] == 'd' ? !is_digit(c) : c != pattern[i]) return false;
  }
  return true;
}

// Pads a single digit only: 5 gives 05, while 12 or a negative number is written as it is.
void append_two(std::string& out, int64_t n) {
  if (n >= 0 && n < 10) out += '0';
  out += ascii::decimal_text(n);
}

void append_date(std::string& out, int64_t year, int64_t month, int64_t day) {
  append_two(out, day);
  out += '/';
  append_two(out, month);
  out += '/';
  // Fills the year up to four digits: 5 gets "000", 45 gets "00" and 987 gets "0". Negative years
  // get no padding.
  if (year >= 0 && year < 1000) out.append(year < 10 ? "000" : year < 100 ? "00" : "0");
  out += ascii::decimal_text(year);
}

}  // namespace

// Database bytes may be in no valid encoding; texts that are already well formed come back
// unchanged.
std::string utf8_lossy(std::string_view bytes) {
  if (utf8::is_well_formed(bytes)) return std::string(bytes);
  return utf8::replace_invalid(bytes);
}

std::vector<std::string> unique_column_names(const std::vector<std::string>& raw) {
  std::vector<std::string> out;
  out.reserve(raw.size());
  for (std::size_t k = 0; k < raw.size(); ++k) {
    const std::string i = ascii::decimal_text(k + 1);
    std::string name(trim_unicode(raw[k]));
    if (name.empty()) name = "Colonna" + i;
    // The comparison is with the names already given out, not the raw ones, so a made-up name can
    // clash too: for "Colonna2" and "", the second is first named Colonna2 and then becomes
    // Colonna2_2. The raw names id, ID and "" give id, ID_2 and Colonna3.
    for (const std::string& earlier : out) {
      if (equals_ascii_caseless(earlier, name)) {
        name += "_" + i;
        break;
      }
    }
    out.push_back(std::move(name));
  }
  return out;
}

ExtValue ext_value_from_text(std::string_view text) {
  const auto as_text = [&] { return ExtValue(std::string(text)); };
  // Once the shape holds, the fixed offsets below are inside the text and each group is all
  // digits, so a 0 from parse_digits is a real zero and not a failure.
  if (!shape(text, 0, "dddd-dd-dd")) return as_text();
  const uint32_t year = parse_digits(text.substr(0, 4));
  const uint32_t month = parse_digits(text.substr(5, 2));
  const uint32_t day = parse_digits(text.substr(8, 2));
  // A well-shaped but impossible date such as 2023-02-29 stays text, so nothing the database sent
  // is lost.
  if (!valid_date(year, month, day)) return as_text();
  const ExtDate date{int32_t(year), int32_t(month), int32_t(day)};
  if (text.size() == 10) return date;
  // The shortest date-time has 16 bytes: 10 for the date, the separator and hh:mm. The length test
  // comes first because text[10] is read right after it.
  if (text.size() <= 15 || (text[10] != 'T' && text[10] != ' ') || !shape(text, 11, "dd:dd")) return as_text();
  const uint32_t hour = parse_digits(text.substr(11, 2));
  const uint32_t minute = parse_digits(text.substr(14, 2));
  uint32_t second = 0;
  std::size_t rest = 16;
  // Without seconds rest stays at 16. A half-written group such as "10:20:5" then leaves ':' at
  // that position, which the next test rejects, so the value stays text.
  if (shape(text, 16, ":dd")) {
    second = parse_digits(text.substr(17, 2));
    rest = 19;
  }
  // Only the first byte of the tail is looked at, and the tail is then dropped: a fraction is not
  // rounded in, and a "+" offset does not shift the time.
  if (rest < text.size() && text[rest] != '+' && text[rest] != '.' && text[rest] != 'Z') return as_text();
  if (hour > 23 || minute > 59 || second > 59) return as_text();
  // Gives the plain date that producers owe for midnight, so 2024-03-05 00:00:00 and 2024-03-05
  // compare equal as values.
  if (hour == 0 && minute == 0 && second == 0) return date;
  return ExtDateTime{date.year, date.month, date.day, int32_t(hour), int32_t(minute), int32_t(second)};
}

std::string ext_value_display(const ExtValue& value, bool english) {
  // std::visit needs a call that fits every alternative of ExtValue, so a new alternative needs
  // its overload here.
  struct Visitor {
    bool english;
    std::string operator()(std::monostate) const { return {}; }
    std::string operator()(int64_t n) const { return ascii::decimal_text(n); }
    std::string operator()(double x) const {
      if (std::isnan(x)) return "NaN";
      if (std::isinf(x)) return x < 0 ? "-inf" : "inf";
      // The result always has a point at first; 1234.5 is then shown as 1234,5 in Italian.
      std::string out = ascii::plain_decimal_text(x);
      // The Italian interface writes the decimal comma, as its grid does.
      if (!english) std::replace(out.begin(), out.end(), '.', ',');
      return out;
    }
    std::string operator()(const std::string& s) const { return s; }
    std::string operator()(const ExtDate& d) const {
      std::string out;
      append_date(out, d.year, d.month, d.day);
      return out;
    }
    std::string operator()(const ExtDateTime& d) const {
      std::string out;
      append_date(out, d.year, d.month, d.day);
      out += ' ';
      append_two(out, d.hour);
      out += ':';
      append_two(out, d.minute);
      out += ':';
      append_two(out, d.second);
      return out;
    }
    std::string operator()(bool b) const {
      if (english) return b ? "TRUE" : "FALSE";
      return b ? "VERO" : "FALSO";
    }
    std::string operator()(const ExtBytes& b) const { return "[" + ascii::decimal_text(b.length) + " byte]"; }
  };
  return std::visit(Visitor{english}, value);
}

std::string preview_cell_text(std::string_view display) { return cut_after_chars(display, 40); }

std::optional<double> ext_value_serial(const ExtValue& value) {
  int64_t y = 0, m = 0, d = 0, seconds = 0;
  if (const auto* date = std::get_if<ExtDate>(&value)) {
    y = date->year, m = date->month, d = date->day;
  } else if (const auto* dt = std::get_if<ExtDateTime>(&value)) {
    y = dt->year, m = dt->month, d = dt->day;
    // Out-of-range times are clamped rather than refused, unlike the date: hour 25 counts as 23.
    // The fraction therefore stays below one day and cannot spill into the next.
    seconds = int64_t(std::clamp(dt->hour, 0, 23)) * 3600 + int64_t(std::clamp(dt->minute, 0, 59)) * 60 +
              std::clamp(dt->second, 0, 59);
  } else {
    return std::nullopt;
  }
  // Must come before the day count, which is meant for real calendar dates; a zero date such as
  // 0000-00-00 gives no serial.
  if (!valid_date(y, m, d)) return std::nullopt;
  // Counting from 1899-12-30 makes 2024-03-05 day 45356; at 18:00 the 64800 seconds add 0.75,
  // giving 45356.75. Earlier dates come out negative.
  const int64_t days = detail::days_from_civil(y, m, d) - detail::days_from_civil(1899, 12, 30);
  return double(days) + double(seconds) / 86400.0;
}

// Only the needed count varies; the 0 is part of the fixed text.
std::string parameter_count_message(int needed) {
  return "Wrong number of parameters passed to query. Got 0, needed " + ascii::decimal_text(needed);
}

}  // namespace tavix::fonti
