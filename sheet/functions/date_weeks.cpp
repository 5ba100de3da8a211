// Weekdays and week numbers: WEEKDAY, WEEKNUM and ISOWEEKNUM.
//
// All three share the weekday index of the module (0 = Sunday); they differ
// in where a week begins and in how the first week of a year is chosen.
#include "sheet/functions/detail/date_impl.h"

namespace tavix::dates {

namespace {

// The ISO 8601 week of a whole serial: the week (Monday first) belongs to the
// year of its Thursday.
FnResult<int64_t> iso_week(int64_t s, bool date1904) noexcept {
  const int64_t monday_based = (weekday_index(s, date1904) + 6) % 7;
  const int64_t thursday = s - monday_based + 3;
  int64_t year = 1900;
  if (thursday > 0) {
    TAVIX_TRY(p, split_serial(date1904, thursday));
    year = p.year;
  }
  TAVIX_TRY(jan1, serial_of(date1904, year, 1, 1));
  return floor_div(thursday - jan1, 7) + 1;
}

}  // namespace

Value fn_weekday(Args args, EvalContext& ctx) {
  TAVIX_TRY(s, date_arg(args, 0, ctx));
  TAVIX_TRY(t, whole_arg_or(args, 1, 1, ctx));
  const int64_t w = weekday_index(s, ctx.uses_1904_dates());
  if (t == 1 || t == 17) return finish_result(double(w + 1));
  if (t == 2 || t == 11) return finish_result(double(w == 0 ? 7 : w));
  if (t == 3) return finish_result(double(w == 0 ? 6 : w - 1));
  if (t >= 12 && t <= 16) return finish_result(double(floor_mod(w - (t - 10), 7) + 1));
  return Value::error(CellError::Num);
}

Value fn_weeknum(Args args, EvalContext& ctx) {
  const bool date1904 = ctx.uses_1904_dates();
  TAVIX_TRY(s, date_arg(args, 0, ctx));
  TAVIX_TRY(t, whole_arg_or(args, 1, 1, ctx));
  if (t == 21) return finish_result(iso_week(s, date1904));
  // Days from the week start to Sunday, counted so that (c + weekday of
  // 1 January) mod 7 is the number of days the first week runs before it.
  int64_t c;
  if (t == 1 || t == 17) c = 7;
  else if (t == 2 || t == 11) c = 6;
  else if (t >= 12 && t <= 16) c = 17 - t;
  else return Value::error(CellError::Num);
  TAVIX_TRY(p, split_serial(date1904, s));
  TAVIX_TRY(jan1, serial_of(date1904, p.year, 1, 1));
  const int64_t lead = (c + weekday_index(jan1, date1904)) % 7;
  return finish_result(double(floor_div(s - jan1 + lead, 7) + 1));
}

Value fn_isoweeknum(Args args, EvalContext& ctx) {
  TAVIX_TRY(s, date_arg(args, 0, ctx));
  return finish_result(iso_week(s, ctx.uses_1904_dates()));
}

}  // namespace tavix::dates
