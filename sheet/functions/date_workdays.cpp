// Working days: NETWORKDAYS, NETWORKDAYS.INTL, WORKDAY and WORKDAY.INTL.
//
// Whole weeks are handled by arithmetic (w working days per seven calendar
// days) and at most one partial week is walked day by day, so the work grows
// with the holidays actually crossed, never with the span: WORKDAY of ten
// million days costs about as much as WORKDAY of ten.
#include <algorithm>
#include <array>
#include <vector>

#include "sheet/functions/detail/date_impl.h"

namespace tavix::dates {

namespace {

// Seven flags, Sunday first (the weekday index); a set flag is a day off.
// Every mask built here leaves at least one working day.
using WeekendMask = std::array<bool, 7>;

constexpr WeekendMask kSaturdaySunday = {true, false, false, false, false, false, true};

FnResult<WeekendMask> weekend_of_code(int64_t code) noexcept {
  WeekendMask m{};
  if (code >= 1 && code <= 7) {
    // 1: Saturday and Sunday, 2: Sunday and Monday, ... 7: Friday and Saturday.
    m[size_t((code + 5) % 7)] = true;
    m[size_t((code + 6) % 7)] = true;
    return m;
  }
  if (code >= 11 && code <= 17) {
    m[size_t((code - 11) % 7)] = true;  // 11 Sunday .. 17 Saturday
    return m;
  }
  return std::unexpected(CellError::Num);
}

// The weekend argument of the .INTL functions (absent: nothing at i).
FnResult<WeekendMask> read_weekend_mask(Args args, size_t i) noexcept {
  if (i >= args.size()) return kSaturdaySunday;
  const FunctionArg& arg = args[i];
  const Value& v = arg.value;
  if (v.is_empty() && !arg.from_reference) return kSaturdaySunday;  // an omitted place
  if (v.is_error()) return std::unexpected(v.as_error());
  if (v.is_text()) {
    const std::string_view t = v.as_text();
    if (t.size() != 7) return std::unexpected(CellError::Value);
    WeekendMask m{};
    bool any_working = false;
    for (size_t k = 0; k < 7; ++k) {
      if (t[k] != '0' && t[k] != '1') return std::unexpected(CellError::Value);
      // The text starts on Monday; the mask on Sunday.
      m[(k + 1) % 7] = t[k] == '1';
      any_working = any_working || t[k] == '0';
    }
    if (!any_working) return std::unexpected(CellError::Value);
    return m;
  }
  TAVIX_TRY(x, v.to_number());
  if (!std::isfinite(x) || std::fabs(x) > kTwoPow53) return std::unexpected(CellError::Num);
  return weekend_of_code(static_cast<int64_t>(std::trunc(x)));
}

// A sorted list of distinct whole serials.
FnResult<std::vector<int64_t>> collect_holidays(Args args, size_t i, const EvalContext& ctx) {
  std::vector<int64_t> out;
  if (i >= args.size()) return out;
  const bool date1904 = ctx.uses_1904_dates();
  auto take = [&](const Value& e) -> std::optional<CellError> {
    if (e.is_empty()) return std::nullopt;
    if (e.is_error()) return e.as_error();
    auto x = e.to_number_with_system(date1904);
    if (!x) return x.error();
    if (!(*x >= 0) || *x >= kSerialLimit) return CellError::Num;
    out.push_back(static_cast<int64_t>(std::floor(*x)));
    return std::nullopt;
  };
  const Value& v = args[i].value;
  if (v.is_array()) {
    const Array& a = v.as_array();
    out.reserve(a.data.size());
    for (const Value& e : a.data) {
      if (auto err = take(e)) return std::unexpected(*err);
    }
  } else if (auto err = take(v)) {
    return std::unexpected(*err);
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

int working_days_per_week(const WeekendMask& mask) noexcept {
  return int(std::count(mask.begin(), mask.end(), false));
}

// Holidays h with lo <= h <= hi that fall on a working weekday.
int64_t holidays_on_working_days(const std::vector<int64_t>& holidays, int64_t lo, int64_t hi,
                                 const WeekendMask& mask, bool date1904) noexcept {
  int64_t n = 0;
  auto it = std::lower_bound(holidays.begin(), holidays.end(), lo);
  for (; it != holidays.end() && *it <= hi; ++it) {
    if (!mask[size_t(weekday_index(*it, date1904))]) ++n;
  }
  return n;
}

Value count_working_days(Args args, EvalContext& ctx, const WeekendMask& mask,
                         size_t holidays_at) {
  const bool date1904 = ctx.uses_1904_dates();
  TAVIX_TRY(s, date_arg(args, 0, ctx));
  TAVIX_TRY(e, date_arg(args, 1, ctx));
  TAVIX_TRY(holidays, collect_holidays(args, holidays_at, ctx));
  const int64_t w = working_days_per_week(mask);
  const int64_t lo = std::min(s, e);
  const int64_t hi = std::max(s, e);
  const int64_t n = hi - lo + 1;
  int64_t count = w * (n / 7);
  for (int64_t d = lo + 7 * (n / 7); d <= hi; ++d) {
    if (!mask[size_t(weekday_index(d, date1904))]) ++count;
  }
  count -= holidays_on_working_days(holidays, lo, hi, mask, date1904);
  return finish_result(double(s <= e ? count : -count));
}

Value add_working_days(Args args, EvalContext& ctx, const WeekendMask& mask,
                       size_t holidays_at) {
  const bool date1904 = ctx.uses_1904_dates();
  TAVIX_TRY(s, date_arg(args, 0, ctx));
  TAVIX_TRY(days, number_arg(args, 1, ctx));
  const double whole = std::trunc(days);
  if (!(std::fabs(whole) <= 10'000'000)) return Value::error(CellError::Num);
  TAVIX_TRY(holidays, collect_holidays(args, holidays_at, ctx));
  if (whole == 0) return finish_result(double(s));

  const int64_t w = working_days_per_week(mask);
  const int64_t step = whole > 0 ? 1 : -1;
  int64_t remaining = static_cast<int64_t>(std::fabs(whole));
  int64_t cur = s;
  while (remaining > 0) {
    // Whole weeks first, then the last partial week day by day.
    const int64_t weeks = (remaining - 1) / w;
    int64_t next = cur + 7 * weeks * step;
    remaining -= weeks * w;
    while (remaining > 0) {
      next += step;
      if (!mask[size_t(weekday_index(next, date1904))]) --remaining;
    }
    // Holidays crossed by this pass push the end on by one working day each.
    remaining = step > 0 ? holidays_on_working_days(holidays, cur + 1, next, mask, date1904)
                         : holidays_on_working_days(holidays, next, cur - 1, mask, date1904);
    cur = next;
    if (cur < 0 || double(cur) >= kSerialLimit) return Value::error(CellError::Num);
  }
  return finish_result(double(cur));
}

}  // namespace

Value fn_networkdays(Args args, EvalContext& ctx) {
  return count_working_days(args, ctx, kSaturdaySunday, 2);
}

Value fn_networkdays_intl(Args args, EvalContext& ctx) {
  // The weekend is read before the dates: NETWORKDAYS.INTL(#N/A, 1, 99) is #NUM!.
  TAVIX_TRY(mask, read_weekend_mask(args, 2));
  return count_working_days(args, ctx, mask, 3);
}

Value fn_workday(Args args, EvalContext& ctx) {
  return add_working_days(args, ctx, kSaturdaySunday, 2);
}

Value fn_workday_intl(Args args, EvalContext& ctx) {
  TAVIX_TRY(mask, read_weekend_mask(args, 2));
  return add_working_days(args, ctx, mask, 3);
}

}  // namespace tavix::dates
