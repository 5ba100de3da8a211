/*
 * Turns one cell's declared type, typed attribute and displayed text into a value and a style id.
 * read_ods_cell_start comes first and says which attribute holds the raw value; finish_ods_cell
 * then dispatches on the type to the number, date and duration parsers. The parsers answer bad
 * input with none, and finish_ods_cell passes such cells to fallback, which keeps text and adds a
 * warning. The style table, format cache and warnings are the caller's and are updated in place.
 */
#include "sheet/xlsx/ods/ods_values.h"

#include <charconv>
#include <cmath>

#include "sheet/core/input.h"
#include "sheet/xlsx/ods/ods_xml.h"

namespace tavix {
namespace {

constexpr std::string_view kPercentFormat = "0.00%";
constexpr std::string_view kDateFormat = "yyyy-mm-dd";
constexpr std::string_view kDateTimeFormat = "yyyy-mm-dd hh:mm:ss.000";
constexpr std::string_view kDurationFormat = "[h]:mm:ss.000";
constexpr double kMaxDurationDays = 2'958'465;

constexpr bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }

bool all_digits(std::string_view s) noexcept {
  if (s.empty()) return false;
  for (const char c : s) {
    if (!is_digit(c)) return false;
  }
  return true;
}

// Digits already checked; as a double so that no count can overflow.
double digits_value(std::string_view s) noexcept {
  double v = 0;
  std::from_chars(s.data(), s.data() + s.size(), v);
  return v;
}

int two_digits(std::string_view s) noexcept { return (s[0] - '0') * 10 + (s[1] - '0'); }

// An optional sign, digits, a fraction and an exponent, finite.
std::optional<double> parse_ods_number(std::string_view s) {
  // std::from_chars takes a leading '-' but no '+', so the plus is dropped here; the second sign
  // test keeps "+-5" from then being read as -5.
  if (s.starts_with('+')) {
    s.remove_prefix(1);
    if (s.starts_with('-') || s.starts_with('+')) return std::nullopt;
  }
  if (s.empty()) return std::nullopt;
  double v = 0;
  const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
  // The parse must use up the whole text, which turns away "12abc"; std::from_chars also takes
  // "inf" and "nan", which the finite test drops.
  if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

StyleId style_for_format(std::string_view code, StyleTable& styles, OdsFormatCache& cache) {
  for (const auto& [known, id] : cache) {
    if (known == code) return id;
  }
  Style style;
  style.num_fmt = shared_str_from(code);
  const StyleId id = styles.intern(std::move(style));
  cache.emplace_back(std::string(code), id);
  return id;
}

// Displayed text comes first, then the raw value, then a marker that tells a formula from a plain
// cell. The raw value is tested for presence only, so one that is present but empty gives empty
// text and no marker.
OdsCellValue fallback(const OdsCellInput& cell, Notices& warnings) {
  push_notice(warnings, kOdsValueWarning);
  if (!cell.text.empty()) return {Value::text_from_str(cell.text), 0};
  if (cell.raw_value) return {Value::text_from_str(*cell.raw_value), 0};
  return {Value::text_from_str(cell.has_formula ? kOdsUnavailableFormula : kOdsUnsupportedValue), 0};
}

// The error a formula cell's displayed text spells exactly ("#DIV/0!"),
// none for any other text.
std::optional<CellError> shown_error(const OdsCellInput& cell) {
  if (!cell.has_formula) return std::nullopt;
  const std::optional<CellError> e = parse_error_literal(cell.text);
  // Writing the error back and comparing lets through only the exact spelling, whatever else
  // parse_error_literal accepts.
  if (!e || error_literal(*e) != cell.text) return std::nullopt;
  return e;
}

}  // namespace

std::expected<OdsCellStart, SpreadsheetFileError> read_ods_cell_start(const OdsXmlReader& reader) {
  OdsCellStart out;
  auto calc = ods_attribute(reader, kOdsCalcextNs, "value-type");
  if (!calc) return std::unexpected(std::move(calc.error()));
  // Only "error" is taken from this attribute; with any other calcext type the office type
  // decides. finish_ods_cell has no branch for "error", so such a cell ends in its last fallback
  // and keeps its displayed text.
  if (*calc == "error") {
    out.value_type = "error";
    out.value_attribute = "value";
    return out;
  }
  auto type = ods_attribute(reader, kOdsOfficeNs, "value-type");
  if (!type) return std::unexpected(std::move(type.error()));
  out.value_type = std::move(*type);
  out.value_attribute = "value";
  if (!out.value_type) return out;
  const std::string& t = *out.value_type;
  if (t == "date") {
    out.value_attribute = "date-value";
  } else if (t == "time") {
    out.value_attribute = "time-value";
  } else if (t == "string") {
    out.value_attribute = "string-value";
  } else if (t == "boolean") {
    out.value_attribute = "boolean-value";
  }
  return out;
}

OdsCellValue finish_ods_cell(const OdsCellInput& cell, StyleTable& styles, OdsFormatCache& cache, Notices& warnings) {
  if (!cell.value_type) {
    // A formula without a type has no typed result to convert, so it warns even when text is
    // shown; a plain cell with text does not.
    if (cell.has_formula) return fallback(cell, warnings);
    if (cell.text.empty()) return {};
    return {Value::text_from_str(cell.text), 0};
  }
  const std::string_view type = *cell.value_type;
  if (type == "void") {
    if (cell.has_formula) return fallback(cell, warnings);
    return {};
  }
  if (type == "float" || type == "currency" || type == "percentage") {
    const std::optional<double> v = cell.raw_value ? parse_ods_number(*cell.raw_value) : std::nullopt;
    if (!v) return fallback(cell, warnings);
    // A formula's error result stored as the number 0 with the error as
    // its text, by writers that have no error type: the file's own
    // dependents read it as the error, and so does every reader.
    if (*v == 0) {
      if (const std::optional<CellError> e = shown_error(cell)) return {Value::error(*e), 0};
    }
    // The number is not scaled: 0.25 is stored as 0.25 and the format shows it as 25.00%.
    const StyleId style = type == "percentage" ? style_for_format(kPercentFormat, styles, cache) : 0;
    return {Value::number(*v), style};
  }
  if (type == "date") {
    const std::optional<OdsDate> d = cell.raw_value ? parse_ods_date(*cell.raw_value) : std::nullopt;
    if (!d) return fallback(cell, warnings);
    const std::string_view format = cell.date_format.empty() ? d->format : cell.date_format;
    return {Value::number(d->serial), style_for_format(format, styles, cache)};
  }
  if (type == "time") {
    const std::optional<double> days = cell.raw_value ? parse_ods_duration(*cell.raw_value) : std::nullopt;
    if (!days) return fallback(cell, warnings);
    return {Value::number(*days), style_for_format(kDurationFormat, styles, cache)};
  }
  if (type == "string") {
    if (cell.raw_value) return {Value::text_from_str(*cell.raw_value), 0};
    // An empty paragraph counts as a formula's empty string result; with neither a paragraph nor a
    // raw value, the result is missing.
    if (cell.paragraph_count > 0 || !cell.has_formula) return {Value::text_from_str(cell.text), 0};
    return fallback(cell, warnings);
  }
  if (type == "boolean") {
    // An absent raw value equals neither literal, so it reaches the fallback just as "TRUE" does.
    if (cell.raw_value == "true" || cell.raw_value == "1") return {Value::boolean(true), 0};
    if (cell.raw_value == "false" || cell.raw_value == "0") return {Value::boolean(false), 0};
    return fallback(cell, warnings);
  }
  return fallback(cell, warnings);
}

std::optional<double> is_plain_decimal(std::string_view text) {
  const std::size_t dot = text.find('.');
  // Checking digits first keeps out signs, exponents and "inf". Without a dot, substr takes the
  // whole text; "15." fails on its empty fraction and "1.2.3" on the dot left in its fraction.
  if (!all_digits(text.substr(0, dot))) return std::nullopt;
  if (dot != std::string_view::npos && !all_digits(text.substr(dot + 1))) return std::nullopt;
  double v = 0;
  const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::fixed);
  if (ec != std::errc() || p != text.data() + text.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<OdsDate> parse_ods_date(std::string_view text) {
  const std::size_t t = text.find('T');
  const std::string_view date = text.substr(0, t);
  if (date.size() != 10 || date[4] != '-' || date[7] != '-' || !all_digits(date.substr(0, 4)) ||
      !all_digits(date.substr(5, 2)) || !all_digits(date.substr(8, 2))) {
    return std::nullopt;
  }
  const int year = int(digits_value(date.substr(0, 4)));
  const int month = two_digits(date.substr(5, 2));
  const int day = two_digits(date.substr(8, 2));
  // The month must be in range before it indexes kDays below.
  if (year < 1900 || year > 9999 || month < 1 || month > 12) return std::nullopt;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  const int last = month == 2 && leap ? 29 : kDays[month - 1];
  if (day < 1 || day > last) return std::nullopt;
  const std::optional<double> serial = date_to_serial(false, year, month, day);
  if (!serial) return std::nullopt;
  if (t == std::string_view::npos) return OdsDate{*serial, kDateFormat};

  const std::string_view time = text.substr(t + 1);
  const std::size_t c1 = time.find(':');
  if (c1 == std::string_view::npos) return std::nullopt;
  const std::size_t c2 = time.find(':', c1 + 1);
  if (c2 == std::string_view::npos || time.find(':', c2 + 1) != std::string_view::npos) return std::nullopt;
  const std::string_view h = time.substr(0, c1), m = time.substr(c1 + 1, c2 - c1 - 1), s = time.substr(c2 + 1);
  if (h.size() != 2 || m.size() != 2 || !all_digits(h) || !all_digits(m)) return std::nullopt;
  const int hours = two_digits(h), minutes = two_digits(m);
  if (hours >= 24 || minutes >= 60) return std::nullopt;
  const std::optional<double> seconds = is_plain_decimal(s);
  // is_plain_decimal does not limit the whole part, so its width is checked here: "05.5" passes
  // and "5.5" does not. A trailing "Z" has already failed as a non-digit.
  if (!seconds || s.substr(0, s.find('.')).size() != 2 || *seconds >= 60.0) return std::nullopt;
  // 12:30:15.5 is 43200 + 1800 + 15.5 = 45015.5 seconds, so about 0.52101 of a day is added to the
  // date's serial.
  return OdsDate{*serial + (hours * 3600.0 + minutes * 60.0 + *seconds) / 86400.0, kDateTimeFormat};
}

std::optional<double> parse_ods_duration(std::string_view text) {
  bool negative = false;
  if (text.starts_with('-')) {
    negative = true;
    text.remove_prefix(1);
  }
  if (!text.starts_with('P')) return std::nullopt;
  text.remove_prefix(1);
  double days = 0;
  bool days_alone = false;
  // 'D' is looked for in the whole rest, but only digits may precede it, so "PT1D" and "P1Y2D"
  // fail here. "P2D" is complete after this step, while "P2DT" still needs a time part.
  if (const std::size_t d = text.find('D'); d != std::string_view::npos) {
    if (!all_digits(text.substr(0, d))) return std::nullopt;
    days = digits_value(text.substr(0, d));
    text.remove_prefix(d + 1);
    days_alone = text.empty();
  }
  double hours = 0, minutes = 0, seconds = 0;
  if (!days_alone) {
    // "P1Y" and "P1M" end here, as they have neither a day part nor a 'T'.
    if (!text.starts_with('T')) return std::nullopt;
    text.remove_prefix(1);
    bool any = false;
    // Each part is cut off the front once read, which fixes the order hours, minutes, seconds: in
    // "PT5M1H" the text before 'H' is "5M1", not digits.
    if (const std::size_t h = text.find('H'); h != std::string_view::npos) {
      if (!all_digits(text.substr(0, h))) return std::nullopt;
      hours = digits_value(text.substr(0, h));
      text.remove_prefix(h + 1);
      any = true;
    }
    if (const std::size_t m = text.find('M'); m != std::string_view::npos) {
      if (!all_digits(text.substr(0, m))) return std::nullopt;
      minutes = digits_value(text.substr(0, m));
      text.remove_prefix(m + 1);
      any = true;
    }
    if (const std::size_t s = text.find('S'); s != std::string_view::npos) {
      const std::optional<double> v = is_plain_decimal(text.substr(0, s));
      if (!v) return std::nullopt;
      seconds = *v;
      text.remove_prefix(s + 1);
      any = true;
    }
    // "PT" has no part at all and "PT5" leaves a number without a unit; both fail.
    if (!any || !text.empty()) return std::nullopt;
  }
  // Hours may pass 24: "PT36H" is 129600 seconds, or 1.5 days. "-PT1H30M" is 5400 seconds, which
  // gives -0.0625.
  const double total = days * 86400.0 + hours * 3600.0 + minutes * 60.0 + seconds;
  const double result = total / 86400.0;
  if (!std::isfinite(result) || result > kMaxDurationDays) return std::nullopt;
  return negative ? -result : result;
}

}  // namespace tavix
