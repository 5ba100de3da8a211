/*
 * Turns raw cell values into the texts a table shows and holds rows and cells to their limits. A
 * number format is first classed as date, time or both, and format_date_serial then writes the
 * serial by that class; ISO dates take their own path but end in the same date_text and
 * append_clock. Text grows through append_cell_text, and finished rows go through push_table_row,
 * whose accumulator keeps the running totals between calls. The number and date parsers give
 * nullopt for what they cannot read and leave the fallback to the caller.
 */
#include "word/formats/sheet_table/detail/sheet_rows.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "common/text/ascii.h"
#include "common/text/decimal.h"
#include "common/text/utf8.h"
#include "word/formats/detail/converter_text.h"

namespace tavix::formats::sheets {

namespace {

// Pads to two digits but never cuts: 5 gives "05" and 120 gives "120", which long durations need.
void append_two(std::string& out, std::uint64_t v) {
  if (v < 10) out += '0';
  out += std::to_string(v);
}

// Days since 1970-01-01 as a proleptic Gregorian date.
void civil_from_days(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
  // Moves day zero to 0000-03-01. With years starting in March the leap day comes last and needs
  // no special case. Day 0 becomes 719468, which is era 4, year 369 of it and day 306, hence
  // 1970-01-01.
  z += 719468;
  // Rounds down for negative days too, so that doe stays within 0 to 146096.
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  // January and February close a year that began in March, so they belong to the next calendar
  // year.
  if (m <= 2) ++y;
}

// The sign goes before the padding: -44 gives "-0044".
void append_year(std::string& out, std::int64_t year) {
  std::string digits = std::to_string(year < 0 ? -year : year);
  if (year < 0) out += '-';
  if (digits.size() < 4) out.append(4 - digits.size(), '0');
  out += digits;
}

std::string date_text(std::int64_t year, std::uint64_t month, std::uint64_t day) {
  std::string out;
  append_year(out, year);
  out += '-';
  append_two(out, month);
  out += '-';
  append_two(out, day);
  return out;
}

// "1e+15" as "1E15", "1.5e-10" as "1.5E-10".
std::string exponent_form(std::string text) {
  const std::size_t e = text.find('e');
  if (e == std::string::npos) return text;
  std::string mantissa = text.substr(0, e);
  std::string_view exp = std::string_view(text).substr(e + 1);
  bool negative = false;
  if (!exp.empty() && (exp[0] == '+' || exp[0] == '-')) {
    negative = exp[0] == '-';
    exp.remove_prefix(1);
  }
  while (exp.size() > 1 && exp[0] == '0') exp.remove_prefix(1);
  return mantissa + "E" + (negative ? "-" : "") + std::string(exp);
}

// Gives the shortest digits that read back as the same double, or an empty text if they do not fit
// the buffer.
std::string chars_of(double v, std::chars_format format) {
  char buf[400];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, format);
  return ec == std::errc() ? std::string(buf, end) : std::string();
}

}  // namespace

// The whole text must be the number: "12 " or "12x" gives nullopt, so callers trim first.
std::optional<double> parse_double(std::string_view text) {
  if (text.empty()) return std::nullopt;
  // from_chars takes no leading "+".
  const bool plus = text[0] == '+';
  if (plus) text.remove_prefix(1);
  // Without this "+-5" would pass as -5 once its plus is gone.
  if (text.empty() || (plus && text[0] == '-')) return std::nullopt;
  double v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (end != text.data() + text.size()) return std::nullopt;
  if (ec == std::errc::result_out_of_range) {
    // A decimal past the range is the infinity or the zero it rounds to.
    const bool negative = text[0] == '-';
    const std::size_t e = text.find_first_of("eE");
    // from_chars reports overflow and underflow alike, so the exponent's sign tells them apart:
    // "1e-400" gives 0 and "-1e400" minus infinity.
    const bool tiny = e != std::string_view::npos && text.find('-', e) != std::string_view::npos;
    if (tiny) return negative ? -0.0 : 0.0;
    return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  }
  if (ec != std::errc()) return std::nullopt;
  return v;
}

// Adds a row up to repeat times. Trailing empty cells are cut first and a row with nothing left is
// dropped, so blank rows between filled ones vanish and an index in acc.rows is not the sheet's
// row number.
void push_table_row(SheetRows& acc, TableRow row, std::uint64_t repeat) {
  while (!row.empty() && row.back().empty()) row.pop_back();
  if (row.empty()) return;
  std::uint64_t row_bytes = 0;
  for (std::uint64_t n = 0; n < repeat; ++n) {
    // Tested before every copy, so a huge repeat count stops at the first limit reached instead of
    // running to its end.
    if (acc.rows.size() > kMaxTableRows - 1 || acc.cell_count > kMaxTableCells - 1 ||
        acc.text_bytes >= kMaxTableTextBytes)
      return;
    TableRow copy = n + 1 == repeat ? std::move(row) : row;
    const std::uint64_t room = kMaxTableCells - acc.cell_count;
    // At the cell limit the row is cut to what fits: with room for 3, a row of 5 keeps its first 3
    // cells.
    if (copy.size() > room) copy.resize(room);
    row_bytes = 0;
    for (const std::string& cell : copy) row_bytes += cell.size();
    // At the text limit, by contrast, the whole row is left out.
    if (acc.text_bytes + row_bytes < acc.text_bytes || acc.text_bytes + row_bytes > kMaxTableTextBytes) return;
    acc.text_bytes += row_bytes;
    acc.cell_count += copy.size();
    acc.rows.push_back(std::move(copy));
    if (n + 1 == repeat) return;
  }
}

std::expected<std::size_t, std::string> choose_sheet(const std::vector<std::string>& names,
                                                     const SheetSelector& selector) {
  if (names.empty()) return std::unexpected(std::string("the workbook has no sheets"));
  // The index counts only when no name is given. The message counts from one: index 3 of 3 sheets
  // reports that there is no sheet 4.
  if (!selector.name) {
    if (selector.index < names.size()) return selector.index;
    return std::unexpected("the workbook has " + std::to_string(names.size()) + " sheets; there is no sheet " +
                           std::to_string(selector.index + 1));
  }
  const std::string& wanted = *selector.name;
  // Exact matches come first, so "Data" and "data" in one workbook can both be reached; the
  // trimmed, case-blind search follows only when none is found.
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == wanted) return i;
  const std::string_view trimmed = trim_space(wanted);
  for (std::size_t i = 0; i < names.size(); ++i)
    if (ascii::iequal(names[i], trimmed)) return i;
  return std::unexpected("no sheet named \"" + wanted + "\"");
}

// Finds what a format code shows from the letters left once literal text is removed: "yyyy-mm-dd
// hh:mm" has d and h and is a DateTime, "0.00" is no date.
std::optional<DateKind> classify_number_format(std::string_view code) {
  // Only the letters d, y, h, s and m and the digits decide, and no other
  // character lower-cases to one of them, so ASCII lower case gives what a
  // full Unicode lower-casing would.
  std::string reduced;
  for (std::size_t i = 0; i < code.size(); ++i) {
    const char c = code[i];
    // Only the first section of the code decides.
    if (c == ';') break;
    // Bracketed and quoted parts are skipped because their letters mean nothing here: the d of
    // "[Red]0.00" would otherwise make it a date. An unclosed part ends the scan with what was
    // gathered so far.
    if (c == '[' || c == '"') {
      const std::size_t close = code.find(c == '[' ? ']' : '"', i + 1);
      if (close == std::string_view::npos) break;
      i = close;
    } else if (c == '\\' || c == '_' || c == '*') {
      // The next character is taken literally; it may be several bytes.
      if (i + 1 < code.size()) i += utf8::decode(code, i + 1).length;
    } else {
      reduced += ascii::lower(c);
    }
  }
  if (reduced.empty()) return std::nullopt;
  const auto has = [&reduced](char c) { return reduced.find(c) != std::string::npos; };
  const bool has_date = has('d') || has('y');
  if (has('h') || has('s')) return has_date ? DateKind::DateTime : DateKind::Time;
  if (has_date) return DateKind::Date;
  // An m alone is a month, as in "mmm", unless digit placeholders show that the code formats a
  // number.
  if (has('m') && !has('0') && !has('#')) return DateKind::Date;
  return std::nullopt;
}

std::optional<DateKind> format_date_kind(std::uint32_t id, const CustomFormats& custom) {
  // An entry in custom decides even for an id that lies in the ranges below.
  if (auto it = custom.find(id); it != custom.end()) return it->second;
  if ((id >= 14 && id <= 17) || (id >= 27 && id <= 36) || (id >= 50 && id <= 58)) return DateKind::Date;
  if ((id >= 18 && id <= 21) || (id >= 45 && id <= 47)) return DateKind::Time;
  if (id == 22) return DateKind::DateTime;
  return std::nullopt;
}

// The result runs parallel to ids, so a kind is looked up by the same position; ids without a date
// format keep kNoDateKind.
std::vector<std::uint8_t> date_kinds_for_formats(const std::vector<std::uint32_t>& ids, const CustomFormats& custom) {
  std::vector<std::uint8_t> out(ids.size(), kNoDateKind);
  for (std::size_t i = 0; i < ids.size(); ++i)
    if (auto kind = format_date_kind(ids[i], custom)) out[i] = static_cast<std::uint8_t>(*kind);
  return out;
}

std::string format_number(double x) {
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x < 0 ? "-inf" : "inf";
  // Whole values print without a point, 3.0 as "3" and -0.0 as "0". The bound also keeps the cast
  // within int64.
  if (x == std::trunc(x) && std::fabs(x) < 1e15) {
    const auto whole = static_cast<std::int64_t>(x);
    return std::to_string(whole);
  }
  double y = x;
  // A number whose shortest form has at most 15 significant digits is its
  // own 15-digit rounding: only the longer ones are rounded.
  std::size_t digits = 0;
  {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
    for (const char* c = buf; ec == std::errc() && c != end && *c != 'e'; ++c) digits += *c >= '0' && *c <= '9';
    if (ec != std::errc()) digits = 17;
  }
  if (digits > 15) {
    char buf[64];
    // 14 digits after the point make 15 significant ones. 0.1 + 0.2 has 17 in its shortest form,
    // is rounded here and prints as "0.3".
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, 14);
    if (ec == std::errc()) {
      if (auto back = parse_double(std::string_view(buf, static_cast<std::size_t>(end - buf)))) y = *back;
    }
  }
  // Measured on the rounded value, because rounding can cross the bound: 999999999999999.9 becomes
  // 1e15 and prints as "1E15".
  const double magnitude = std::fabs(y);
  if (magnitude >= 1e15 || magnitude < 1e-9) return exponent_form(chars_of(y, std::chars_format::scientific));
  return chars_of(y, std::chars_format::fixed);
}

std::optional<std::string> format_date_serial(bool date1904, DateKind kind, double serial) {
  if (!std::isfinite(serial) || serial < 0 || serial >= 2'958'466) return std::nullopt;
  auto days = static_cast<std::int64_t>(std::floor(serial));
  auto seconds = static_cast<std::int64_t>(std::round((serial - static_cast<double>(days)) * 86'400.0));
  // Rounding can fill the day: 1.999999 has 86399.9 seconds left, which round to 86400 and become
  // midnight of day 2.
  if (seconds >= 86'400) {
    ++days;
    seconds -= 86'400;
  }
  // The 1900 system counts a 29 February 1900 that never was, as serial 60. Serials below it need
  // one day more: 1 gives -25567, which is 1900-01-01, while 61 gives 1900-03-01 without the
  // correction. In the 1904 system serial 0 is 1904-01-01.
  std::int64_t day_number = date1904 ? days - 24'107 : days - 25'569 + (days < 60 ? 1 : 0);
  std::int64_t year = 0;
  unsigned month = 0, day = 0;
  civil_from_days(day_number, year, month, day);
  std::string time;
  append_clock(time, static_cast<std::uint64_t>(seconds / 3600), static_cast<std::uint64_t>(seconds / 60 % 60),
               static_cast<std::uint64_t>(seconds % 60));
  switch (kind) {
    case DateKind::Date: return date_text(year, month, day);
    // The day part is dropped, so 1.5 gives "12:00".
    case DateKind::Time: return time;
    case DateKind::DateTime: return date_text(year, month, day) + " " + time;
  }
  return std::nullopt;
}

// Writes "2024-03-05T14:30:00" as "2024-03-05 14:30". A bad date gives nullopt, but an unusable
// time still leaves the date.
std::optional<std::string> iso_date_text(std::string_view text) {
  const std::size_t t = text.find('T');
  const std::string_view date = text.substr(0, t);
  const std::optional<std::string_view> time =
      t == std::string_view::npos ? std::nullopt : std::optional<std::string_view>(text.substr(t + 1));
  const std::size_t dash1 = date.find('-');
  // A dash in first place would be a negative year, which is refused.
  if (dash1 == std::string_view::npos || dash1 == 0) return std::nullopt;
  std::string_view year_text = date.substr(0, dash1);
  if (year_text.starts_with('+')) year_text.remove_prefix(1);
  std::int64_t year = 0;
  {
    if (year_text.empty()) return std::nullopt;
    auto [end, ec] = std::from_chars(year_text.data(), year_text.data() + year_text.size(), year);
    if (ec != std::errc() || end != year_text.data() + year_text.size()) return std::nullopt;
  }
  const std::size_t dash2 = date.find('-', dash1 + 1);
  if (dash2 == std::string_view::npos) return std::nullopt;
  const auto month = ascii::parse_unsigned<std::uint64_t>(date.substr(dash1 + 1, dash2 - dash1 - 1));
  if (!month) return std::nullopt;
  const std::string day_digits = leading_ascii_digits(date.substr(dash2 + 1));
  if (day_digits.empty()) return std::nullopt;
  const auto day = ascii::parse_unsigned<std::uint64_t>(day_digits);
  if (!day || *month < 1 || *month > 12 || *day < 1 || *day > 31) return std::nullopt;
  std::string out = date_text(year, *month, *day);
  if (!time) return out;
  std::string_view clock = *time;
  // Fractions and zone are cut off, not applied: "14:30:00+02:00" stays 14:30.
  clock = clock.substr(0, clock.find_first_of("Z+-."));
  const std::vector<std::uint32_t> numbers = split_unsigned_numbers(clock, ':');
  if (numbers.size() < 2) return out;
  const std::uint64_t h = numbers[0], m = numbers[1], s = numbers.size() > 2 ? numbers[2] : 0;
  // Midnight is taken as a date without a time.
  if (h == 0 && m == 0 && s == 0) return out;
  out += ' ';
  append_clock(out, h, m, s);
  return out;
}

void append_clock(std::string& out, std::uint64_t hours, std::uint64_t minutes, std::uint64_t seconds) {
  append_two(out, hours);
  out += ':';
  append_two(out, minutes);
  // Seconds show only when they are not zero: 13, 30, 0 gives "13:30".
  if (seconds != 0) {
    out += ':';
    append_two(out, seconds);
  }
}

// The limit counts characters, not bytes, and cell.chars holds the count so the text need not be
// decoded again for each piece.
void append_cell_text(CellText& cell, std::string_view piece) {
  if (cell.chars > kMaxCellChars - 1 || piece.empty()) return;
  const std::size_t room = kMaxCellChars - cell.chars;
  // A piece never has more characters than bytes, so one whose bytes fit needs no cutting.
  if (piece.size() <= room) {
    // Fits whole whatever its characters: count them by their first bytes
    // (a byte that starts no character counts as one, as decoding does).
    std::size_t chars = 0;
    for (std::size_t i = 0; i < piece.size();) {
      const auto b = static_cast<unsigned char>(piece[i]);
      if (b < 0x80) {
        ++i;
      } else {
        i += utf8::decode(piece, i).length;
      }
      ++chars;
    }
    cell.text.append(piece);
    cell.chars += chars;
    return;
  }
  std::size_t i = 0, taken = 0;
  // Steps by whole characters so the cut never splits one: with room for 2, "aéb" gives its first
  // 3 bytes.
  while (i < piece.size() && taken < room) {
    i += utf8::decode(piece, i).length;
    ++taken;
  }
  cell.text.append(piece.substr(0, i));
  cell.chars += taken;
}

}  // namespace tavix::formats::sheets
