// Date serials and date parts: the module's argument readers, DATE, TIME,
// YEAR, MONTH, DAY, HOUR, MINUTE, SECOND, NOW and TODAY.
#include <cmath>

#include "sheet/functions/detail/date_impl.h"

namespace tavix::dates {

// Arguments become numbers, whole numbers or day serials through a few shared readers, and the
// handlers build or take apart dates and times with them. The readers return either a value or a
// cell error, which TAVIX_TRY passes straight out of the handler, so the order of reads decides
// which error the user sees. number_arg is the base of the others and converts under the
// workbook's date system. Date parts go through split_serial, clock parts through a rounded second
// of the day, and NOW and TODAY through the context's clock.
FnResult<double> number_arg(Args args, size_t i, const EvalContext& ctx) noexcept {
  if (i >= args.size()) return std::unexpected(CellError::Value);
  return args[i].value.to_number_with_system(ctx.uses_1904_dates());
}

// The time of day is dropped: 45000.75 gives 45000. Writing the test as !(x >= 0) refuses NaN as
// well as negatives, before the cast.
FnResult<int64_t> date_arg(Args args, size_t i, const EvalContext& ctx) noexcept {
  TAVIX_TRY(x, number_arg(args, i, ctx));
  if (!(x >= 0) || x >= kSerialLimit) return std::unexpected(CellError::Num);
  return static_cast<int64_t>(std::floor(x));
}

// Fractions are cut toward zero, so -1.7 becomes -1. The size check comes first because casting an
// infinite or too large double to an integer is undefined.
FnResult<int64_t> whole_arg(Args args, size_t i, const EvalContext& ctx) noexcept {
  TAVIX_TRY(x, number_arg(args, i, ctx));
  if (!std::isfinite(x) || std::fabs(x) > kTwoPow53) return std::unexpected(CellError::Num);
  return static_cast<int64_t>(std::trunc(x));
}

// The default applies to an argument left off the end; one that is present but empty still goes
// through whole_arg.
FnResult<int64_t> whole_arg_or(Args args, size_t i, int64_t def, const EvalContext& ctx) noexcept {
  if (i >= args.size()) return def;
  return whole_arg(args, i, ctx);
}

// Turns a failed conversion into #NUM!, so callers can use TAVIX_TRY on it.
FnResult<SerialDateTime> split_serial(bool date1904, int64_t serial) noexcept {
  auto parts = serial_to_datetime(date1904, static_cast<double>(serial));
  if (!parts) return std::unexpected(CellError::Num);
  return *parts;
}

// The reverse of split_serial, with the same #NUM! on failure.
FnResult<int64_t> serial_of(bool date1904, int64_t year, int64_t month, int64_t day) noexcept {
  auto s = date_to_serial(date1904, year, month, day);
  if (!s) return std::unexpected(CellError::Num);
  return static_cast<int64_t>(*s);
}

Value fn_date(Args args, EvalContext& ctx) {
  TAVIX_TRY(year, whole_arg(args, 0, ctx));
  TAVIX_TRY(month, whole_arg(args, 1, ctx));
  TAVIX_TRY(day, whole_arg(args, 2, ctx));
  // The range checks wait until all three are read, so DATE(20000, #N/A, 1)
  // shows the error of the month.
  if (year < 0 || year > 9999) return Value::error(CellError::Num);
  // Months outside 1 to 12 and days outside the month are not refused here but passed on to
  // serial_of; these limits just bound their size.
  if (month > 1'000'000 || month < -1'000'000) return Value::error(CellError::Num);
  if (day > 100'000'000 || day < -100'000'000) return Value::error(CellError::Num);
  TAVIX_TRY(serial, serial_of(ctx.uses_1904_dates(), year, month, day));
  return finish_result(static_cast<double>(serial));
}

// All three parts are read before any range check, so an error in a later argument wins over
// #NUM!.
Value fn_time(Args args, EvalContext& ctx) {
  double part[3];
  for (size_t i = 0; i < 3; ++i) {
    TAVIX_TRY(x, number_arg(args, i, ctx));
    part[i] = std::trunc(x);
  }
  for (double p : part) {
    if (p > 32767) return Value::error(CellError::Num);
  }
  // Single parts may be negative as long as the total is not: TIME(1, -30, 0) gives 1800 seconds,
  // half past midnight.
  const double total = part[0] * 3600 + part[1] * 60 + part[2];
  if (total < 0) return Value::error(CellError::Num);
  // Whole days are dropped: TIME(25, 0, 0) is 90000 seconds, leaves 3600 and shows 1:00.
  return finish_result(std::fmod(total, 86400.0) / 86400.0);
}

namespace {

enum class Part { Year, Month, Day };

Value date_part(Args args, EvalContext& ctx, Part which) {
  TAVIX_TRY(serial, date_arg(args, 0, ctx));
  TAVIX_TRY(p, split_serial(ctx.uses_1904_dates(), serial));
  switch (which) {
    case Part::Year: return finish_result(double(p.year));
    case Part::Month: return finish_result(double(p.month));
    case Part::Day: return finish_result(double(p.day));
  }
  // The cases above cover the whole enum; this return serves a value outside it.
  return Value::error(CellError::Num);
}

// Seconds into the day, rounded half away from zero; 86,400 when the time
// rounds up to the next midnight. The date system plays no part.
FnResult<int64_t> seconds_of_day(Args args, EvalContext& ctx) noexcept {
  TAVIX_TRY(x, number_arg(args, 0, ctx));
  // The same bounds as date_arg, so HOUR and DAY refuse the same serials.
  if (!(x >= 0) || x >= kSerialLimit) return std::unexpected(CellError::Num);
  return static_cast<int64_t>(std::round((x - std::floor(x)) * 86400.0));
}

}  // namespace

Value fn_year(Args args, EvalContext& ctx) { return date_part(args, ctx, Part::Year); }
Value fn_month(Args args, EvalContext& ctx) { return date_part(args, ctx, Part::Month); }
Value fn_day(Args args, EvalContext& ctx) { return date_part(args, ctx, Part::Day); }

// A time that rounds up to midnight shows hour 0; dividing 86400 by 3600 would give 24.
Value fn_hour(Args args, EvalContext& ctx) {
  TAVIX_TRY(s, seconds_of_day(args, ctx));
  return finish_result(s >= 86400 ? 0.0 : double(s / 3600));
}

// 3725 seconds are 62 whole minutes, of which 2 remain after the hour.
Value fn_minute(Args args, EvalContext& ctx) {
  TAVIX_TRY(s, seconds_of_day(args, ctx));
  return finish_result(s > 86399 ? 0.0 : double((s / 60) % 60));
}

// 3725 seconds leave 5 after 62 whole minutes.
Value fn_second(Args args, EvalContext& ctx) {
  TAVIX_TRY(s, seconds_of_day(args, ctx));
  return finish_result(s > 86399 ? 0.0 : double(s % 60));
}

namespace {

// The evaluator's time of this recalculation (a 1900 serial of the local
// wall clock) in the workbook's system.
double now_serial(const EvalContext& ctx) noexcept {
  double n = ctx.now();
  // The 1904 system starts 1462 days later, so the same moment has a smaller serial there.
  if (ctx.uses_1904_dates()) n -= 1462;
  return n;
}

}  // namespace

Value fn_now(Args, EvalContext& ctx) { return finish_result(now_serial(ctx)); }

// Taking the floor of the value NOW uses keeps the two on the same date system.
Value fn_today(Args, EvalContext& ctx) { return finish_result(std::floor(now_serial(ctx))); }

}  // namespace tavix::dates
