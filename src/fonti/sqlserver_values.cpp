// SQL Server values as a TDS client delivers them, into ExtValue.
#include <charconv>
#include <cmath>
#include <string>

#include "sheet/core/civil_days.h"
#include "src/fonti/connectors.h"

namespace tavix::fonti {

namespace {

constexpr int64_t kSecondsPerDay = 86400;

// A moment split into day and time of day. `seconds` may lie outside one day until `from_clock`
// normalizes it.
struct Clock {
  int64_t days = 0;     // from 1970-01-01
  int64_t seconds = 0;  // whole seconds since midnight
  // Set when part of a second was cut off, so that a time just after midnight is not taken for a
  // plain date.
  bool fraction = false;
};

// Stops at 10^19, the largest power of ten that fits 64 bits.
uint64_t power_of_ten(uint8_t n) {
  uint64_t p = 1;
  for (uint8_t i = 0; i < n && i < 19; ++i) p *= 10;
  return p;
}

// SQL Server day counts start at year 1 or at 1900, while `Clock` counts from 1970; these two
// (-719162 and -25567) shift one into the other.
const int64_t kDaysTo0001 = detail::days_from_civil(1, 1, 1);
const int64_t kDaysTo1900 = detail::days_from_civil(1900, 1, 1);

// Date when the time of day is exactly midnight, else DateTime with the
// whole seconds; Empty outside the calendar years 1 to 9999.
ExtValue from_clock(Clock c) {
  // A time of day of a day or more carries into the date.
  c.days += c.seconds / kSecondsPerDay;
  c.seconds %= kSecondsPerDay;
  // The remainder keeps the sign of its operand, so a time moved before midnight is still negative
  // here: -1800 seconds becomes 84600 (23:30) on the day before.
  if (c.seconds < 0) {
    c.seconds += kSecondsPerDay;
    c.days -= 1;
  }
  const detail::Civil d = detail::civil_from_days(c.days);
  if (d.year < 1 || d.year > 9999) return std::monostate{};
  if (c.seconds == 0 && !c.fraction) return ExtDate{int32_t(d.year), int32_t(d.month), int32_t(d.day)};
  return ExtDateTime{int32_t(d.year),          int32_t(d.month),        int32_t(d.day),
                     int32_t(c.seconds / 3600), int32_t(c.seconds / 60 % 60), int32_t(c.seconds % 60)};
}

// Reports a bad scale as -1 seconds, so callers must test the range before they use the result.
// Units 12345678 at scale 7 give 1 second with `fraction` set.
Clock time_clock(const SqlServerTime& t) {
  if (t.scale > 7) return {0, -1, false};  // not a time the server sends
  const uint64_t unit = power_of_ten(t.scale);
  return {0, int64_t(t.units / unit), t.units % unit != 0};
}

ExtValue from_datetime2(const SqlServerDateTime2& v, int64_t offset_seconds) {
  Clock c = time_clock(v.time);
  // This has to come before the offset is added: afterwards a negative count is a legitimate time
  // on the previous day and could not be told from the -1 marker.
  if (c.seconds < 0 || c.seconds >= kSecondsPerDay) return std::monostate{};
  c.days = kDaysTo0001 + v.date.days;
  c.seconds += offset_seconds;
  return from_clock(c);
}

// Prints the bytes in the order they are stored, without swapping any group.
std::string hex_guid(const SqlServerGuid& g) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += kDigits[g.bytes[i] >> 4];
    out += kDigits[g.bytes[i] & 15];
  }
  return out;
}

ExtValue from_decimal(const SqlServerDecimal& d) {
  if (d.scale == 0 && d.magnitude <= uint64_t(INT64_MAX)) {
    const int64_t n = int64_t(d.magnitude);
    return d.negative ? -n : n;
  }
  // 2^63 has no positive int64 form to negate, so the lowest value is returned directly.
  if (d.scale == 0 && d.negative && d.magnitude == uint64_t(INT64_MAX) + 1) return INT64_MIN;
  // The integer part plus the fraction over 10^scale (38 digits at most).
  __extension__ unsigned __int128 unit = 1;
  // 10^38 is the largest power of ten that 128 bits hold. The split below keeps the integer part
  // apart from the fraction: magnitude 12345678 at scale 4 gives 1234 + 0.5678.
  for (uint8_t i = 0; i < d.scale && i < 38; ++i) unit *= 10;
  const double whole = double(d.magnitude / unit);
  const double fraction = double(d.magnitude % unit) / double(unit);
  const double x = whole + fraction;
  return d.negative ? -x : x;
}

}  // namespace

// Each alternative has its own overload, and the date types all end in `from_clock`, which decides
// between date, date-time and Empty.
ExtValue sqlserver_value(const SqlServerValue& value) {
  struct Visitor {
    ExtValue operator()(std::monostate) const { return std::monostate{}; }
    ExtValue operator()(int64_t n) const { return n; }
    // Widening keeps the float's exact value, so 0.1f shows up as about 0.100000001490116.
    ExtValue operator()(float x) const { return double(x); }
    ExtValue operator()(double x) const { return x; }
    ExtValue operator()(const SqlServerMoney& m) const { return double(m.ten_thousandths) / 10000.0; }
    ExtValue operator()(const SqlServerDecimal& d) const { return from_decimal(d); }
    ExtValue operator()(bool b) const { return b; }
    ExtValue operator()(const std::string& s) const { return s; }
    ExtValue operator()(const SqlServerGuid& g) const { return hex_guid(g); }
    ExtValue operator()(const SqlServerXml& x) const { return x.text; }
    ExtValue operator()(const SqlServerBinary& b) const { return ExtBytes{b.length}; }
    ExtValue operator()(const SqlServerDate& d) const { return from_clock({kDaysTo0001 + d.days, 0, false}); }
    ExtValue operator()(const SqlServerDateTime& d) const {
      if (d.three_hundredths >= 300 * kSecondsPerDay) return std::monostate{};
      // The remainder matters even when the whole seconds are zero: 299 three-hundredths give 0
      // seconds with a fraction, hence a date-time at 00:00:00 and not a date.
      return from_clock({kDaysTo1900 + d.days, d.three_hundredths / 300, d.three_hundredths % 300 != 0});
    }
    ExtValue operator()(const SqlServerSmallDateTime& d) const {
      // A day has 1440 minutes, so 1439 (23:59) is the last one accepted.
      if (d.minutes >= 1440) return std::monostate{};
      return from_clock({kDaysTo1900 + d.days, int64_t(d.minutes) * 60, false});
    }
    ExtValue operator()(const SqlServerDateTime2& d) const { return from_datetime2(d, 0); }
    ExtValue operator()(const SqlServerDateTimeOffset& d) const {
      // The stored moment is UTC, and adding the offset gives the local clock time: 00:30 with -60
      // minutes becomes 23:30 of the previous day.
      return from_datetime2(d.utc, int64_t(d.offset_minutes) * 60);
    }
    ExtValue operator()(const SqlServerTime& t) const {
      const Clock c = time_clock(t);
      if (c.seconds < 0 || c.seconds >= kSecondsPerDay) return std::monostate{};
      char text[16];
      // Writes exactly two digits. The range check above keeps hours at 23 or less, so `n` stays
      // below 100.
      const auto two = [](char* at, int64_t n) {
        at[0] = char('0' + n / 10);
        at[1] = char('0' + n % 10);
      };
      two(text, c.seconds / 3600);
      text[2] = ':';
      two(text + 3, c.seconds / 60 % 60);
      text[5] = ':';
      two(text + 6, c.seconds % 60);
      // The buffer has no terminating zero, so the length is given explicitly.
      return std::string(text, 8);
    }
  };
  return std::visit(Visitor{}, value);
}

}  // namespace tavix::fonti
