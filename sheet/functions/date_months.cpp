// Month shifts and date differences: EDATE, EOMONTH, DAYS and DATEDIF.
#include <algorithm>
#include <string>
#include <string_view>

#include "sheet/core/text.h"
#include "sheet/functions/detail/date_impl.h"

namespace tavix::dates {

namespace {

// Dates are moved by whole months or compared with each other here, on whole-day serials that
// date_arg has already stripped of their time. EDATE and EOMONTH share shift_months, which splits
// the serial, moves a running month number and builds a new serial, differing in the day they
// pick. DAYS subtracts serials directly, while DATEDIF combines the split parts with the serials
// according to its unit.
Value shift_months(Args args, EvalContext& ctx, bool to_month_end) {
  const bool date1904 = ctx.uses_1904_dates();
  TAVIX_TRY(s, date_arg(args, 0, ctx));
  TAVIX_TRY(p, split_serial(date1904, s));
  TAVIX_TRY(n, whole_arg(args, 1, ctx));
  // 200,000 months are over 16,000 years, more than the span of accepted years, so this refuses no
  // reachable date and keeps the sum below small.
  if (n >= 200'001 || n <= -200'001) return Value::error(CellError::Num);
  // Counting months from zero makes the year borrow work: January 2024 with n = -1 gives 24287,
  // which floor division splits into year 2023 and month 11 + 1 = 12.
  const int64_t t = 12 * int64_t(p.year) + p.month + n - 1;
  const int64_t year = floor_div(t, 12);
  const int64_t month = floor_mod(t, 12) + 1;
  if (year < 1900 || year > 9999) return Value::error(CellError::Num);
  const int64_t len = month_length(year, month);
  // EDATE keeps the day but cuts it to the month's length: 31 January 2023 plus one month is 28
  // February.
  const int64_t day = to_month_end ? len : std::min<int64_t>(p.day, len);
  TAVIX_TRY(serial, serial_of(date1904, year, month, day));
  return finish_result(double(serial));
}

}  // namespace

Value fn_edate(Args args, EvalContext& ctx) { return shift_months(args, ctx, false); }
Value fn_eomonth(Args args, EvalContext& ctx) { return shift_months(args, ctx, true); }

// The end date comes first in the arguments, and the result is negative when it lies before the
// start.
Value fn_days(Args args, EvalContext& ctx) {
  TAVIX_TRY(end, date_arg(args, 0, ctx));
  TAVIX_TRY(start, date_arg(args, 1, ctx));
  return finish_result(double(end - start));
}

Value fn_datedif(Args args, EvalContext& ctx) {
  const bool date1904 = ctx.uses_1904_dates();
  TAVIX_TRY(s, date_arg(args, 0, ctx));
  TAVIX_TRY(e, date_arg(args, 1, ctx));
  TAVIX_TRY(unit_text, arg_text(args, 2));
  // The unit has been read by now, so an error in it wins over #NUM! for reversed dates.
  if (e < s) return Value::error(CellError::Num);
  TAVIX_TRY(a, split_serial(date1904, s));
  TAVIX_TRY(b, split_serial(date1904, e));
  int64_t months = 12 * int64_t(b.year - a.year) + (b.month - a.month);
  // A month counts once its day is reached: 20 January to 10 March is two calendar months apart
  // but one whole month.
  if (b.day < a.day) --months;

  auto unit_is = [&](std::string_view u) { return equals_ascii_caseless(unit_text, u); };
  if (unit_is("Y")) return finish_result(double(floor_div(months, 12)));
  if (unit_is("M")) return finish_result(double(months));
  if (unit_is("D")) return finish_result(double(e - s));
  if (unit_is("YM")) return finish_result(double(floor_mod(months, 12)));
  if (unit_is("MD")) {
    if (b.day >= a.day) return finish_result(double(b.day - a.day));
    // The month before January is a 31-day December.
    const int before = b.month == 1 ? 31 : month_length(b.year, b.month - 1);
    // The days left over borrow the length of the month before the end: 20 January to 10 March
    // 2023 gives 28 + 10 - 20 = 18.
    return finish_result(double(before + b.day - a.day));
  }
  if (unit_is("YD")) {
    // YD counts from the latest anniversary of the start: for 15 November 2022 to 10 January 2024
    // that is 15 November 2023, giving 56 days.
    const bool before_anniversary = b.month < a.month || (b.month == a.month && b.day < a.day);
    const int64_t year = before_anniversary ? b.year - 1 : b.year;
    // A start on 29 February has its anniversary on the 28th in common years.
    const int64_t day = std::min<int64_t>(a.day, month_length(year, a.month));
    TAVIX_TRY(anniversary, serial_of(date1904, year, a.month, day));
    return finish_result(double(e - anniversary));
  }
  // An unknown unit, including an empty text, ends here.
  return Value::error(CellError::Num);
}

}  // namespace tavix::dates
