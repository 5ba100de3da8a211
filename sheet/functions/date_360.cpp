// 30/360 day counts and year fractions: DAYS360 and YEARFRAC.
//
// These two worksheet functions have end-of-February rules of their own,
// different from each other and from the financial module's day counts;
// each rule lives in one place below.
#include <algorithm>

#include "sheet/functions/detail/date_impl.h"

namespace tavix::dates {

namespace {

int last_of_february(int64_t year) noexcept { return is_leap_year(year) ? 29 : 28; }

double days_360(const SerialDateTime& a, int d1, const SerialDateTime& b, int d2) noexcept {
  return 360.0 * (b.year - a.year) + 30.0 * (b.month - a.month) + (d2 - d1);
}

// DAYS360's US method: the start moves to day 30 on day 31 or on the last
// day of February; the end moves only when the start already sits on 30.
double days360_us(const SerialDateTime& a, const SerialDateTime& b) noexcept {
  int d1 = a.day;
  if (a.day == 31 || (a.month == 2 && a.day == last_of_february(a.year))) d1 = 30;
  int d2 = b.day;
  if (b.day == 31 && d1 >= 30) d2 = 30;
  return days_360(a, d1, b, d2);
}

// YEARFRAC basis 0: the first rule that applies.
double yearfrac_us_days(const SerialDateTime& a, const SerialDateTime& b) noexcept {
  int d1 = a.day;
  int d2 = b.day;
  const bool a_feb_end = a.month == 2 && a.day == last_of_february(a.year);
  const bool b_feb_end = b.month == 2 && b.day == last_of_february(b.year);
  if (a.day == 31 && b.day == 31) {
    d1 = d2 = 30;
  } else if (a.day == 31) {
    d1 = 30;
  } else if (a.day == 30 && b.day == 31) {
    d2 = 30;
  } else if (a_feb_end && b_feb_end) {
    d1 = d2 = 30;
  } else if (a_feb_end) {
    d1 = 30;
  }
  return days_360(a, d1, b, d2);
}

double days_360_european(const SerialDateTime& a, const SerialDateTime& b) noexcept {
  return days_360(a, std::min(a.day, 30), b, std::min(b.day, 30));
}

// YEARFRAC basis 1 (actual/actual).
double actual_actual(bool date1904, int64_t s, int64_t e, const SerialDateTime& a,
                     const SerialDateTime& b) noexcept {
  const double days = double(e - s);
  if (a.year == b.year && is_leap_year(a.year)) return days / 366;
  const bool within_year =
      a.year == b.year ||
      (b.year == a.year + 1 && (a.month > b.month || (a.month == b.month && a.day >= b.day)));
  if (within_year) {
    bool leap_day_inside = b.month == 2 && b.day == 29;
    for (int64_t y = a.year; y <= b.year && !leap_day_inside; ++y) {
      if (!is_leap_year(y)) continue;
      auto feb29 = date_to_serial(date1904, y, 2, 29);
      if (feb29 && *feb29 >= double(s) && *feb29 <= double(e)) leap_day_inside = true;
    }
    return days / (leap_day_inside ? 366 : 365);
  }
  // Longer spans: the average length of the years the span touches.
  auto j1 = date_to_serial(date1904, a.year, 1, 1);
  auto j2 = date_to_serial(date1904, b.year + 1, 1, 1);
  const double first = j1 ? *j1 : double(s);
  const double past = j2 ? *j2 : double(e + 1);
  return days / ((past - first) / double(b.year - a.year + 1));
}

}  // namespace

Value fn_days360(Args args, EvalContext& ctx) {
  const bool date1904 = ctx.uses_1904_dates();
  TAVIX_TRY(s, date_arg(args, 0, ctx));
  TAVIX_TRY(a, split_serial(date1904, s));
  TAVIX_TRY(e, date_arg(args, 1, ctx));
  TAVIX_TRY(b, split_serial(date1904, e));
  TAVIX_TRY(european, arg_bool_or(args, 2, false));
  if (european) return finish_result(days_360_european(a, b));
  return finish_result(days360_us(a, b));
}

Value fn_yearfrac(Args args, EvalContext& ctx) {
  TAVIX_TRY(first, date_arg(args, 0, ctx));
  TAVIX_TRY(second, date_arg(args, 1, ctx));
  int64_t basis = 0;
  if (args.size() >= 3 && !args[2].value.is_empty()) {
    TAVIX_TRY(b, whole_arg(args, 2, ctx));
    basis = b;
  }
  const bool date1904 = ctx.uses_1904_dates();
  const int64_t s = std::min(first, second);
  const int64_t e = std::max(first, second);
  TAVIX_TRY(a, split_serial(date1904, s));
  TAVIX_TRY(b, split_serial(date1904, e));
  switch (basis) {
    case 0: return finish_result(yearfrac_us_days(a, b) / 360);
    case 1: return finish_result(actual_actual(date1904, s, e, a, b));
    case 2: return finish_result(double(e - s) / 360);
    case 3: return finish_result(double(e - s) / 365);
    case 4: return finish_result(days_360_european(a, b) / 360);
    default: return Value::error(CellError::Num);
  }
}

}  // namespace tavix::dates
