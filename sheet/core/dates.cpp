// Date serial numbers of the 1900 and 1904 systems.
//
// Both systems count days; the 1900 system also counts 29 February 1900, a
// day the calendar does not have, as serial 60, so serials from 61 on are one
// day later than a plain count from 31 December 1899 would give.
#include <cmath>

#include "common/time/civil_days.h"
#include "sheet/core/input.h"

namespace tavix {

namespace {

using detail::Civil;
using detail::civil_from_days;
using detail::days_from_civil;

constexpr int64_t kLargestSerial1900 = 2958465;  // 31 December 9999
constexpr int64_t kLargestSerial1904 = 2957003;
constexpr int64_t kMillisPerDay = 86400000;

static_assert(days_from_civil(1970, 1, 1) == 0);
static_assert(days_from_civil(9999, 12, 31) + 25569 == kLargestSerial1900);
static_assert(days_from_civil(9999, 12, 31) + 24107 == kLargestSerial1904);

}  // namespace

std::optional<double> date_to_serial(bool date1904, int64_t year, int64_t month,
                                     int64_t day) noexcept {
  if (year <= 1899) year += 1900;  // a two-digit or short year: 24 is 1924
  // Months outside 1..12 move whole years; floor division keeps month 0 in
  // the year before.
  int64_t m0;
  if (__builtin_sub_overflow(month, 1, &m0)) return std::nullopt;
  int64_t years = m0 / 12;
  int64_t rem = m0 % 12;
  if (rem < 0) {
    rem += 12;
    years -= 1;
  }
  if (__builtin_add_overflow(year, years, &year)) return std::nullopt;
  month = rem + 1;
  const int64_t first_year = date1904 ? 1904 : 1900;
  if (year < first_year || year > 9999) return std::nullopt;

  int64_t offset = 25569;
  if (date1904) offset = 24107;
  else if (year == 1900 && month <= 2) offset = 25568;  // before the phantom 29 February
  int64_t serial = days_from_civil(year, month, 1) + offset;
  // The day is not checked against the month: it runs on into the next ones.
  int64_t day_offset;
  if (__builtin_sub_overflow(day, 1, &day_offset)) return std::nullopt;
  if (__builtin_add_overflow(serial, day_offset, &serial)) return std::nullopt;
  const int64_t largest = date1904 ? kLargestSerial1904 : kLargestSerial1900;
  if (serial < 0 || serial > largest) return std::nullopt;
  return static_cast<double>(serial);
}

std::optional<SerialDateTime> serial_to_datetime(bool date1904, double serial) noexcept {
  const double limit = static_cast<double>((date1904 ? kLargestSerial1904 : kLargestSerial1900) + 1);
  if (!std::isfinite(serial) || serial < 0 || serial >= limit) return std::nullopt;

  const double whole = std::floor(serial);
  int64_t days = static_cast<int64_t>(whole);
  int64_t ms = static_cast<int64_t>(std::round((serial - whole) * double(kMillisPerDay)));
  if (ms >= kMillisPerDay) {  // 23:59:59.9995 and later round into the next day
    days += 1;
    ms -= kMillisPerDay;
  }

  Civil c{};
  if (date1904) {
    c = civil_from_days(days_from_civil(1904, 1, 1) + days);
  } else if (days == 60) {
    c = {1900, 2, 29};
  } else if (days == 0) {
    c = {1900, 1, 0};
  } else if (days < 60) {
    c = civil_from_days(days_from_civil(1899, 12, 31) + days);
  } else {
    c = civil_from_days(days_from_civil(1899, 12, 30) + days);
  }

  SerialDateTime out;
  out.year = static_cast<int32_t>(c.year);
  out.month = static_cast<int32_t>(c.month);
  out.day = static_cast<int32_t>(c.day);
  out.hour = static_cast<int32_t>(ms / 3600000);
  out.minute = static_cast<int32_t>(ms / 60000 % 60);
  out.second = static_cast<int32_t>(ms / 1000 % 60);
  out.millisecond = static_cast<int32_t>(ms % 1000);
  if (date1904) {
    // Serial 0, 1 January 1904, was a Friday.
    out.weekday = static_cast<int32_t>(((days - 24103) % 7 + 7) % 7);
  } else {
    // Serial 1 is a Sunday (the phantom 29 February keeps the count going).
    out.weekday = static_cast<int32_t>((days + 6) % 7);
  }
  return out;
}

}  // namespace tavix
