// Typed cell input and date serial numbers.
//
// The readers here decide whether typed text is empty, a literal text, a
// boolean, an error, a number (plain, percentage, currency, thousands
// separators, exponent, mixed fraction), a time, a date or a date with a
// time, and suggest the number-format code that shows it as typed. They take
// no language setting: the decimal point, comma thousands separators, English
// booleans and month names, dates month first.
//
// The date system flag is false for the 1900 system, true for 1904.
// Suggested format codes are static texts; an empty view means "no code".
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "sheet/core/value.h"

namespace tavix {

struct CellInput {
  Value value;
  std::string_view format;  // suggested number-format code, or empty
};

// Typed cell text: Empty, a text after an apostrophe, a boolean, an error, a
// number with its suggested code, or the text as typed. Never fails.
CellInput parse_cell_input(std::string_view text, bool date1904);

struct TypedNumber {
  double value = 0;
  std::string_view format;  // suggested code, or empty for a plain number
};
// A number written in any of the typed forms; the text is expected trimmed.
std::optional<TypedNumber> parse_typed_number(std::string_view text, bool date1904);
// The text trimmed of Unicode white space and read by parse_typed_number.
std::optional<double> parse_number_text(std::string_view text);
std::optional<double> parse_number_text_with_system(std::string_view text, bool date1904);
// All of the text as a finite number in the C form ("-1.5e3"), after one
// optional "+": none for an empty text, anything more, an infinity or NaN.
// For numbers that files and parameters write, never for typed input.
std::optional<double> parse_plain_number(std::string_view text) noexcept;

struct TimeText {
  double fraction = 0;       // of a day; 1 or more for durations
  bool has_seconds = false;
  bool twelve_hour = false;
};
std::optional<TimeText> parse_time_text(std::string_view text);

struct DateText {
  double serial = 0;
  std::string_view format;
};
// A date typed without a year ("1/2", "2-Jan") falls in current_local_year().
std::optional<DateText> parse_date_text(std::string_view text, bool date1904);

// 1..12 from an English month name or its beginning (three letters or more).
std::optional<int> month_from_name(std::string_view text) noexcept;

// Serial of a calendar date; the day may run past the month's end.
std::optional<double> date_to_serial(bool date1904, int64_t year, int64_t month, int64_t day) noexcept;

struct SerialDateTime {
  int32_t year = 0;
  int32_t month = 0;
  int32_t day = 0;  // 0 for serial 0 of the 1900 system
  int32_t hour = 0;
  int32_t minute = 0;
  int32_t second = 0;
  int32_t millisecond = 0;
  int32_t weekday = 0;  // 0 = Sunday .. 6 = Saturday
};
std::optional<SerialDateTime> serial_to_datetime(bool date1904, double serial) noexcept;

}  // namespace tavix
