// The date and time module's implementations and shared readers.
//
// Private to the library: the registry reaches these functions only through
// the entries of `date_catalogue()` (date_catalogue.cpp). Every
// implementation reads its arguments from left to right, stops at the first
// error and ends with `finish_result`.
//
// Dates are serial numbers of the workbook's date system (`uses_1904_dates`
// of the context). A text argument is read as a number in that same system,
// as VALUE and DATEVALUE read it: reading "1/15/2024" as a 1900 serial in a
// 1904 workbook would move the date four years on.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

#include "sheet/core/input.h"
#include "sheet/core/value.h"
#include "sheet/functions/detail/args.h"
#include "sheet/functions/detail/function_body.h"
#include "sheet/functions/registry.h"

namespace tavix::dates {

using Args = std::span<const FunctionArg>;

// The first serial past every date argument, in both date systems.
inline constexpr double kSerialLimit = 2'958'466.0;
inline constexpr double kTwoPow53 = 9007199254740992.0;

// Argument i as a number, texts read in the workbook's date system; absent
// → #VALUE!.
FnResult<double> number_arg(Args args, size_t i, const EvalContext& ctx) noexcept;
// The date-argument rule: a number below 0 or from 2,958,466 on is #NUM!;
// otherwise floored to a whole serial.
FnResult<int64_t> date_arg(Args args, size_t i, const EvalContext& ctx) noexcept;
// The whole-number rule: not finite or beyond 2^53 is #NUM!; otherwise
// truncated toward zero.
FnResult<int64_t> whole_arg(Args args, size_t i, const EvalContext& ctx) noexcept;
// whole_arg, or `def` when the argument is absent.
FnResult<int64_t> whole_arg_or(Args args, size_t i, int64_t def, const EvalContext& ctx) noexcept;

// serial_to_datetime and date_to_serial with their failures as #NUM!.
FnResult<SerialDateTime> split_serial(bool date1904, int64_t serial) noexcept;
FnResult<int64_t> serial_of(bool date1904, int64_t year, int64_t month, int64_t day) noexcept;

// 0 = Sunday .. 6 = Saturday for a whole serial of the system (serial 1 of
// the 1900 system counts as a Sunday).
inline int weekday_index(int64_t serial, bool date1904) noexcept {
  const int64_t w = (serial + 6 - (date1904 ? 1 : 0)) % 7;
  return static_cast<int>(w < 0 ? w + 7 : w);
}

// Gregorian rules: February 1900 has 28 days here, although the 1900
// system has a serial for 29 February 1900.
inline bool is_leap_year(int64_t y) noexcept {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}
inline int month_length(int64_t y, int64_t m) noexcept {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m == 2) return is_leap_year(y) ? 29 : 28;
  return kDays[(m - 1) % 12];
}

// Floor division and the non-negative remainder.
inline int64_t floor_div(int64_t a, int64_t b) noexcept {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}
inline int64_t floor_mod(int64_t a, int64_t b) noexcept { return a - floor_div(a, b) * b; }

// ---- Serials and date parts (date_parts.cpp) ----
FunctionBody fn_date, fn_time, fn_year, fn_month, fn_day, fn_hour, fn_minute, fn_second, fn_now,
    fn_today;

// ---- Weekdays and week numbers (date_weeks.cpp) ----
FunctionBody fn_weekday, fn_weeknum, fn_isoweeknum;

// ---- Month shifts and date differences (date_months.cpp) ----
FunctionBody fn_edate, fn_eomonth, fn_days, fn_datedif;

// ---- 30/360 days and year fractions (date_360.cpp) ----
FunctionBody fn_days360, fn_yearfrac;

// ---- Working days (date_workdays.cpp) ----
FunctionBody fn_networkdays, fn_networkdays_intl, fn_workday, fn_workday_intl;

// ---- Dates and times written as text (date_text.cpp) ----
FunctionBody fn_datevalue, fn_timevalue;

}  // namespace tavix::dates
