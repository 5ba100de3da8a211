/*
 * Recognises how a list of dates is spaced and converts between dates and slot numbers. Detection
 * tries an equal numeric step first and turns to calendar months only if that fails. The resulting
 * Timeline is then all that timeline_position needs to place a date, possibly between slots, and
 * timeline_date_at goes the other way to produce future dates. Slot 0 is the first date
 * throughout.
 */
#include "sheet/functions/detail/forecast_timeline.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "sheet/core/input.h"

namespace tavix {
namespace {

bool is_leap(int64_t y) noexcept { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int64_t month_length(int64_t year, int64_t month, bool date1904) noexcept {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2) {
    // The 1900 system's serial numbers count a 29 February 1900.
    if (year == 1900 && !date1904) return 29;
    return is_leap(year) ? 29 : 28;
  }
  return kDays[month - 1];
}

// Numbers months without a break at the year's end: December 2023 is 24287 and January 2024 is
// 24288.
int64_t month_index(const SerialDateTime& d) noexcept { return int64_t(d.year) * 12 + d.month - 1; }

}  // namespace

// The dates must be ascending and distinct; the callers sort and reduce them first.
std::expected<Timeline, CellError> detect_timeline(std::span<const double> d, bool date1904) {
  const size_t n = d.size();
  if (n < 2) return std::unexpected(CellError::Num);
  double g = d[1] - d[0];
  for (size_t i = 2; i < n; ++i) g = std::min(g, d[i] - d[i - 1]);
  if (g > 0 && std::isfinite(g)) {
    bool grid = true;
    for (size_t i = 1; i < n && grid; ++i) {
      // Every gap must be a whole multiple of the smallest, so holes are allowed: 1, 3, 4 has step
      // 1 and lacks slot 1. Firsts of the month fail here, as 31 / 28 is not whole, and go on to
      // the month test.
      const double q = (d[i] - d[i - 1]) / g;
      grid = std::fabs(q - std::round(q)) <= 1e-6;
    }
    if (grid) {
      Timeline t;
      t.kind = TimelineKind::Numeric;
      t.start = d[0];
      t.step = g;
      t.date1904 = date1904;
      return t;
    }
  }

  std::vector<SerialDateTime> dates;
  dates.reserve(n);
  for (double x : d) {
    if (x != std::floor(x)) return std::unexpected(CellError::Num);
    const std::optional<SerialDateTime> dt = serial_to_datetime(date1904, x);
    if (!dt) return std::unexpected(CellError::Num);
    dates.push_back(*dt);
  }
  // The dates must share a day number or all be the last of their month, as with 31 January, 28
  // February and 31 March. If both hold, the shared day decides the kind.
  bool same_day = true, month_end = true;
  for (const SerialDateTime& dt : dates) {
    same_day = same_day && dt.day == dates.front().day;
    month_end = month_end && dt.day == month_length(dt.year, dt.month, date1904);
  }
  if (!same_day && !month_end) return std::unexpected(CellError::Num);
  int64_t step = 0;
  for (size_t i = 1; i < n; ++i) {
    const int64_t diff = month_index(dates[i]) - month_index(dates[i - 1]);
    if (diff <= 0) return std::unexpected(CellError::Num);
    // The greatest common divisor allows for skipped periods: gaps of 3 and 6 months give a step
    // of 3. Starting from 0 works because gcd(0, d) is d.
    step = std::gcd(step, diff);
  }
  Timeline t;
  t.kind = same_day ? TimelineKind::SameDayOfMonth : TimelineKind::MonthEnd;
  t.anchor_day = uint32_t(std::max(dates.front().day, 0));
  t.start_month = month_index(dates.front());
  t.step_months = step;
  t.date1904 = date1904;
  return t;
}

std::optional<double> timeline_position(const Timeline& t, double x) noexcept {
  if (t.kind == TimelineKind::Numeric) return (x - t.start) / t.step;
  const double h = std::floor(x);
  const std::optional<SerialDateTime> dt = serial_to_datetime(t.date1904, h);
  if (!dt) return std::nullopt;
  const double o = double(month_length(dt->year, dt->month, t.date1904));
  // The day that counts as exactly on the slot. An anchor of 31 falls back to the month's length
  // where the month is shorter, so 30 April is on its slot.
  const double reference =
      t.kind == TimelineKind::SameDayOfMonth && o >= double(t.anchor_day) ? double(t.anchor_day) : o;
  const double months = double(month_index(*dt) - t.start_month);
  // Days away from the reference count as a fraction of that month. On a monthly timeline from 15
  // January, 1 March is 2 + (1 - 15) / 31, about 1.55.
  return (months + (x - h + double(dt->day) - reference) / o) / double(t.step_months);
}

std::optional<ForecastTimeline> analyse_forecast_timeline(std::span<const double> values,
                                                          bool date1904) {
  std::vector<double> v(values.begin(), values.end());
  // Checked before sorting, since NaN has no place in the order.
  for (double x : v)
    if (!std::isfinite(x)) return std::nullopt;
  std::sort(v.begin(), v.end());
  v.erase(std::unique(v.begin(), v.end()), v.end());
  const std::expected<Timeline, CellError> t = detect_timeline(v, date1904);
  if (!t) return std::nullopt;
  const std::optional<double> last = timeline_position(*t, v.back());
  if (!last) return std::nullopt;
  const double c = std::round(*last);
  if (!(c >= 0 && c < 200'000)) return std::nullopt;
  // Slots 0 to c less the distinct dates: 8 dates with last index 9 leave 2 missing, within the 30
  // percent allowed.
  const double missing = 1 + c - double(v.size());
  if (missing > 0.3 * (1 + c)) return std::nullopt;
  return ForecastTimeline{*t, int64_t(c)};
}

// Dates before the last slot give a negative count here and are not refused.
std::optional<double> timeline_steps_after_last(const ForecastTimeline& t, double x) noexcept {
  const std::optional<double> p = timeline_position(t.timeline, x);
  if (!p) return std::nullopt;
  const double steps = *p - double(t.last_index);
  if (!std::isfinite(steps)) return std::nullopt;
  return steps;
}

// Returns the date k slots after the last one, so k = 0 is the last slot itself. Overflow in the
// slot or month arithmetic gives no date.
std::optional<double> timeline_date_at(const ForecastTimeline& ft, uint32_t k) noexcept {
  int64_t i;
  if (__builtin_add_overflow(ft.last_index, int64_t(k), &i)) return std::nullopt;
  const Timeline& t = ft.timeline;
  if (t.kind == TimelineKind::Numeric) {
    const double x = double(i) * t.step + t.start;
    if (!std::isfinite(x)) return std::nullopt;
    return x;
  }
  int64_t g;
  if (__builtin_mul_overflow(i, t.step_months, &g) || __builtin_add_overflow(g, t.start_month, &g))
    return std::nullopt;
  int64_t year = g / 12, rem = g % 12;
  // Division truncates toward zero, so a negative month number is shifted to a remainder of 0 to
  // 11 and the year before.
  if (rem < 0) {
    rem += 12;
    year -= 1;
  }
  const int64_t month = rem + 1;
  if (year < 1900) return std::nullopt;
  const int64_t length = month_length(year, month, t.date1904);
  // The anchor is cut to each month separately and never changed, so an anchor of 31 gives 30
  // April and then 31 May again.
  const int64_t day =
      t.kind == TimelineKind::MonthEnd ? length : std::min<int64_t>(t.anchor_day, length);
  return date_to_serial(t.date1904, year, month, day);
}

}  // namespace tavix
