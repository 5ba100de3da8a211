// The financial module's argument conventions and calendar: date, frequency,
// basis and par readers; day counts under the five bases; year fractions;
// month shifting with the end-of-month mark; coupon schedules; and the six
// COUP functions that show a schedule directly.
#include <algorithm>
#include <cmath>

#include "sheet/core/input.h"
#include "sheet/functions/detail/fin_impl.h"

namespace tavix::fin {

// ---- Argument conventions ------------------------------------------------------

FnResult<int64_t> read_date(Args args, size_t i, const EvalContext& ctx) noexcept {
  if (i >= args.size()) return std::unexpected(CellError::Value);
  TAVIX_TRY(x, args[i].value.to_number_with_system(ctx.uses_1904_dates()));
  // The fraction is dropped before the range test, so -0.5 becomes zero and passes while -1 fails.
  const double t = std::trunc(x);
  // The negated form makes NaN fail too, which keeps the cast below in range.
  if (!(t >= 0 && t <= double(kLargestDateArg))) return std::unexpected(CellError::Num);
  return static_cast<int64_t>(t);
}

// Truncation comes first, so 2.9 reads as 2. Only 1, 2 and 4 pass, which lets callers divide by
// the frequency and take 12 / frequency as a whole number of months.
FnResult<int> read_frequency(Args args, size_t i) noexcept {
  TAVIX_TRY(x, arg_number(args, i));
  const double f = std::trunc(x);
  if (f != 1 && f != 2 && f != 4) return std::unexpected(CellError::Num);
  return static_cast<int>(f);
}

// An omitted basis is 0. The negated test refuses NaN as well as values outside 0 to 4.
FnResult<int> read_basis(Args args, size_t i) noexcept {
  TAVIX_TRY(x, arg_number_or(args, i, 0.0));
  const double b = std::trunc(x);
  if (!(b >= 0 && b <= 4)) return std::unexpected(CellError::Num);
  return static_cast<int>(b);
}

// The default stands in for an argument that is absent or left empty in the call itself; an empty
// cell reached through a reference goes to arg_number instead.
FnResult<double> read_par(Args args, size_t i) noexcept {
  if (i >= args.size()) return 1000.0;
  if (args[i].value.is_empty() && !args[i].from_reference) return 1000.0;
  return arg_number(args, i);
}

// Reads five arguments in a row from `first`. `given` is passed on unchecked because its bound
// depends on the caller: read_bond_args refuses a price of 0 but accepts a yield of 0.
FnResult<CouponTerms> read_coupon_terms(Args args, size_t first) noexcept {
  TAVIX_TRY(rate, arg_number(args, first));
  TAVIX_TRY(given, arg_number(args, first + 1));
  TAVIX_TRY(redemption, arg_number(args, first + 2));
  TAVIX_TRY(frequency, read_frequency(args, first + 3));
  TAVIX_TRY(basis, read_basis(args, first + 4));
  if (rate < 0 || redemption <= 0) return std::unexpected(CellError::Num);
  return CouponTerms{rate, given, redemption, frequency, basis};
}

// ---- Calendar ------------------------------------------------------------------

FnResult<Ymd> Calendar::parts(int64_t serial) const noexcept {
  auto p = serial_to_datetime(date1904, double(serial));
  if (!p) return std::unexpected(CellError::Num);
  // A day of 0 becomes 1, so that day counts and month shifts start from a real day of the month.
  return Ymd{p->year, p->month, p->day == 0 ? 1 : p->day};
}

FnResult<int64_t> Calendar::serial(int64_t year, int64_t month, int64_t day) const noexcept {
  // The month is tested before month_length is called, which therefore sees only months 1 to 12.
  if (year < 1900 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > month_length(year, month)) {
    return std::unexpected(CellError::Num);
  }
  auto s = date_to_serial(date1904, year, month, day);
  if (!s) return std::unexpected(CellError::Num);
  return static_cast<int64_t>(*s);
}

FnResult<double> Calendar::days_30_360_us(int64_t first, int64_t second) const noexcept {
  TAVIX_TRY(a, parts(first));
  TAVIX_TRY(b, parts(second));
  // "At least" the length of February: serial 60 of the 1900 system (29
  // February 1900) ends February too.
  const bool a_feb_end = a.month == 2 && a.day >= month_length(a.year, 2);
  const bool b_feb_end = b.month == 2 && b.day >= month_length(b.year, 2);
  int d1 = a.day;
  int d2 = b.day;
  // Two February ends count as whole months: 28 February 2023 to 29 February 2024 is exactly 360
  // days.
  if (a_feb_end && b_feb_end) {
    d1 = d2 = 30;
  } else if (a_feb_end) {
    d1 = 30;
    if (b.day == 31) d2 = 30;
  } else {
    // A second day of 31 is cut to 30 only when the first is 30 or 31: 30 January to 31 March
    // gives 60, but 15 January to 31 March gives 76.
    if (b.day == 31) d2 = a.day >= 30 ? 30 : 31;
    if (a.day == 31) d1 = 30;
  }
  return double(d2 - d1) + 30.0 * (b.month - a.month) + 360.0 * (b.year - a.year);
}

// Days are only capped at 30, with no February rule: 28 February to 31 March is 32 days here and
// 30 in the US count.
FnResult<double> Calendar::days_30_360_european(int64_t first, int64_t second) const noexcept {
  TAVIX_TRY(a, parts(first));
  TAVIX_TRY(b, parts(second));
  return double(std::min(b.day, 30) - std::min(a.day, 30)) + 30.0 * (b.month - a.month) +
         360.0 * (b.year - a.year);
}

// Bases 1, 2 and 3 share the actual day count and differ only in the year length that callers
// divide by. The result is negative when `second` is the earlier date.
FnResult<double> Calendar::days_by_basis(int basis, int64_t first, int64_t second) const noexcept {
  if (basis == 0) return days_30_360_us(first, second);
  if (basis == 4) return days_30_360_european(first, second);
  return double(second - first);
}

// The dates are put in order first, so swapping the arguments gives the same fraction. Basis 1 is
// the case that leaves the switch and goes on to the actual/actual rules below.
FnResult<double> Calendar::year_fraction_by_basis(int basis, int64_t x, int64_t y) const noexcept {
  const int64_t s = std::min(x, y);
  const int64_t e = std::max(x, y);
  const double days = double(e - s);
  switch (basis) {
    case 0: {
      TAVIX_TRY(d, days_30_360_us(s, e));
      return d / 360;
    }
    case 2: return days / 360;
    case 3: return days / 365;
    case 4: {
      TAVIX_TRY(d, days_30_360_european(s, e));
      return d / 360;
    }
    default: break;
  }
  TAVIX_TRY(a, parts(s));
  TAVIX_TRY(b, parts(e));
  if (a.year == b.year) return days / (is_leap_year(a.year) ? 366 : 365);
  const bool within_anniversary =
      b.year == a.year + 1 && (b.month < a.month || (b.month == a.month && b.day <= a.day));
  if (within_anniversary) {
    // The divisor is 366 only if a 29 February can lie in the span: 1 March 2023 to 29 February
    // 2024 is 365 / 366.
    const bool leap = (is_leap_year(a.year) && a.month <= 2) ||
                      (is_leap_year(b.year) && (b.month > 2 || (b.month == 2 && b.day >= 29)));
    return days / (leap ? 366 : 365);
  }
  // Longer spans divide by the average length of the calendar years touched. From 1 January 2022
  // to 1 July 2024 that is 912 / (1096 / 3), about 2.496.
  TAVIX_TRY(j1, serial(a.year, 1, 1));
  double j2 = 0;
  if (b.year + 1 > 9999) {
    // 1 January 10000: one day past the system's last serial.
    j2 = date1904 ? 2'957'004.0 : 2'958'466.0;
  } else {
    TAVIX_TRY(next_year, serial(b.year + 1, 1, 1));
    j2 = double(next_year);
  }
  return days / ((j2 - double(j1)) / double(b.year - a.year + 1));
}

FnResult<int64_t> Calendar::add_months_eom(int year, int month, int day, int64_t months,
                                           bool end_of_month) const noexcept {
  // Months are counted from year 0, so a shift across a year end needs no special case: January
  // 2024 less one month is index 24287, giving year 2023 and month 12.
  const int64_t index = int64_t(year) * 12 + (month - 1) + months;
  const int64_t y = dates::floor_div(index, 12);
  const int64_t m = dates::floor_mod(index, 12) + 1;
  if (y < 1900 || y > 9999) return std::unexpected(CellError::Num);
  const int64_t len = month_length(y, m);
  // With the mark, 30 April plus one month is 31 May; without it, 30 May. A day too large for the
  // target month is cut to its last day.
  return serial(y, m, end_of_month ? len : std::min<int64_t>(day, len));
}

// ---- Coupon schedules ------------------------------------------------------------

FnResult<CouponSchedule> coupon_schedule(const Calendar& cal, int64_t settlement,
                                         int64_t maturity, int frequency) noexcept {
  if (settlement >= maturity) return std::unexpected(CellError::Num);
  TAVIX_TRY(dates, period_dates(cal, maturity, frequency));
  // c(j): the coupon date j periods before maturity.
  auto c = [&](int64_t j) { return dates.at(-j); };
  // A first guess at the number of periods from the average year length; the two loops below
  // correct it in either direction.
  const auto n0 = static_cast<int64_t>(std::floor(double(maturity - settlement) / 365.25 *
                                                  double(frequency)));
  int64_t n = 1;
  // Going down until c(k - 1) lies after settlement keeps the count from starting too high. If no
  // k qualifies, n stays 1, which holds because c(0) is maturity.
  for (int64_t k = n0; k >= 2; --k) {
    TAVIX_TRY(after, c(k - 1));
    if (after > settlement) {
      n = k;
      break;
    }
  }
  // Goes up until c(n) <= settlement < c(n - 1). For maturity 15 November 2030, settlement 15
  // February 2028 and frequency 2, the guess is 5; c(5) is 15 May 2028, still too late, so n
  // becomes 6.
  for (int64_t steps = 0;; ++steps) {
    TAVIX_TRY(prev, c(n));
    if (prev <= settlement) break;
    if (steps >= 100'001) return std::unexpected(CellError::Num);
    ++n;
  }
  TAVIX_TRY(previous, c(n));
  TAVIX_TRY(next, c(n - 1));
  return CouponSchedule{previous, next, n};
}

namespace {

struct CouponArgs {
  Calendar cal;
  int64_t settlement = 0;
  int frequency = 1;
  int basis = 0;
  CouponSchedule schedule;
};

// Arguments are read in order and the first failure is returned, so the order of these lines
// decides which error shows when several are bad.
FnResult<CouponArgs> read_coupon_args(Args args, const EvalContext& ctx) noexcept {
  CouponArgs out;
  out.cal = calendar_of(ctx);
  TAVIX_TRY(settlement, read_date(args, 0, ctx));
  TAVIX_TRY(maturity, read_date(args, 1, ctx));
  TAVIX_TRY(frequency, read_frequency(args, 2));
  TAVIX_TRY(basis, read_basis(args, 3));
  TAVIX_TRY(schedule, coupon_schedule(out.cal, settlement, maturity, frequency));
  out.settlement = settlement;
  out.frequency = frequency;
  out.basis = basis;
  out.schedule = schedule;
  return out;
}

}  // namespace

Value fn_coupdaybs(Args args, EvalContext& ctx) {
  TAVIX_TRY(a, read_coupon_args(args, ctx));
  return finish_result(a.cal.days_by_basis(a.basis, a.schedule.previous, a.settlement));
}

Value fn_coupdays(Args args, EvalContext& ctx) {
  TAVIX_TRY(a, read_coupon_args(args, ctx));
  return finish_result(
      period_length(a.basis, a.frequency, a.schedule.previous, a.schedule.next));
}

Value fn_coupdaysnc(Args args, EvalContext& ctx) {
  TAVIX_TRY(a, read_coupon_args(args, ctx));
  if (a.basis == 1 || a.basis == 2 || a.basis == 3) {
    return finish_result(double(a.schedule.next - a.settlement));
  }
  // 30/360 bases: the rest of a 360-day period, which can differ from the
  // days to the next coupon date.
  TAVIX_TRY(run, a.cal.days_by_basis(a.basis, a.schedule.previous, a.settlement));
  // From 31 August to 28 February at frequency 2, settlement on the first date gives 180, while
  // the US day count between the two dates is 178.
  return finish_result(360.0 / a.frequency - run);
}

// This date is strictly after settlement; when settlement is itself a coupon date, COUPPCD returns
// settlement.
Value fn_coupncd(Args args, EvalContext& ctx) {
  TAVIX_TRY(a, read_coupon_args(args, ctx));
  return finish_result(double(a.schedule.next));
}

Value fn_couppcd(Args args, EvalContext& ctx) {
  TAVIX_TRY(a, read_coupon_args(args, ctx));
  return finish_result(double(a.schedule.previous));
}

// The count includes the coupon at maturity, so it is at least 1.
Value fn_coupnum(Args args, EvalContext& ctx) {
  TAVIX_TRY(a, read_coupon_args(args, ctx));
  return finish_result(double(a.schedule.remaining));
}

}  // namespace tavix::fin
