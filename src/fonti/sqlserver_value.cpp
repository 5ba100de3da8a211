/*
 * Turns one decoded TDS value into the cell value the rest of the program works with. A single
 * visit picks the branch for the value's type, and the date branches share helpers that count days
 * from 0001-01-01 and times of day in ticks of 10^-scale seconds. Each branch checks scale and
 * range before it computes, so out-of-range input ends as `std::monostate` instead of an overflow
 * or an impossible date. The code keeps no state between calls.
 */
#include "src/fonti/sqlserver_value.h"

#include "common/time/civil_days.h"
#include "src/fonti/text_fill.h"

namespace tavix::fonti {

namespace {

// A day count from 0001-01-01 as a civil date (proleptic Gregorian).
struct Civil {
  int64_t year;
  int month, day;
};
// The shared calendar helper counts from its own epoch, so the day number of 0001-01-01 is added
// first; day 0 therefore gives 1 January of year 1.
Civil civil_from_days(int64_t days_from_0001) {
  const tavix::detail::Civil c =
      tavix::detail::civil_from_days(days_from_0001 + tavix::detail::days_from_civil(1, 1, 1));
  return {c.year, static_cast<int>(c.month), static_cast<int>(c.day)};
}

constexpr int64_t kDays1900 = 693595;     // 1900-01-01 from 0001-01-01
constexpr int64_t kMaxDays = 3652058;     // 9999-12-31 from 0001-01-01
// The largest scales a server sends: times and decimals with more digits
// are no values of theirs and become Empty.
constexpr uint8_t kMaxTimeScale = 7;
constexpr uint8_t kMaxDecimalScale = 38;

// The result fits 64 bits only up to n = 19. Callers compare the scale with `kMaxTimeScale` before
// they call.
uint64_t pow10(uint8_t n) {
  uint64_t v = 1;
  while (n-- > 0) v *= 10;
  return v;
}

// A date and a time of day in whole seconds as a cell value: `Date` at
// exactly midnight (no fraction either), else `DateTime`.
ExtValue date_time_value(int64_t days, uint64_t units, uint8_t scale) {
  if (scale > kMaxTimeScale) return std::monostate{};
  uint64_t per_second = pow10(scale);
  // `units` counts ticks of 10^-scale seconds since midnight, so a full day is already out of
  // range: at scale 0 the largest accepted value is 86399.
  if (days < 0 || days > kMaxDays || units >= 86400 * per_second) return std::monostate{};
  Civil c = civil_from_days(days);
  // The test is on the raw ticks, not on whole seconds: one tick at scale 7 still gives a
  // date-time, shown as 00:00:00.
  if (units == 0) return ExtDate{static_cast<int32_t>(c.year), c.month, c.day};
  uint64_t seconds = units / per_second;
  return ExtDateTime{static_cast<int32_t>(c.year), c.month, c.day, static_cast<int32_t>(seconds / 3600),
                     static_cast<int32_t>(seconds / 60 % 60), static_cast<int32_t>(seconds % 60)};
}

}  // namespace

ExtValue sqlserver_value(const TdsValue& value) {
  return std::visit(
      [](const auto& v) -> ExtValue {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, TdsNull>) {
          return std::monostate{};
        } else if constexpr (std::is_same_v<T, TdsInt>) {
          return v.value;
        } else if constexpr (std::is_same_v<T, TdsFloat>) {
          return v.value;
        } else if constexpr (std::is_same_v<T, TdsMoney>) {
          // The integer counts ten-thousandths, so 1234500 becomes 123.45.
          return static_cast<double>(v.ten_thousandths) / 10000.0;
        } else if constexpr (std::is_same_v<T, TdsDecimal>) {
          if (v.scale > kMaxDecimalScale) return std::monostate{};
          constexpr TdsU128 kMax = static_cast<TdsU128>(INT64_MAX);
          // Whole numbers stay exact integers as long as they fit int64. The negative side reaches
          // one further, to 2^63, which is why the sign is applied in 128 bits before narrowing.
          if (v.scale == 0 && (v.magnitude <= kMax || (v.negative && v.magnitude == kMax + 1)))
            return v.negative ? static_cast<int64_t>(-static_cast<TdsI128>(v.magnitude))
                              : static_cast<int64_t>(v.magnitude);
          // The scale check above keeps the divisor at 10^38 or less, which still fits 128 bits.
          // Integer part and remainder are converted separately: magnitude 12345 at scale 2 gives
          // 123 + 45/100 = 123.45.
          TdsU128 divisor = 1;
          for (uint8_t i = 0; i < v.scale; ++i) divisor *= 10;
          double whole = static_cast<double>(v.magnitude / divisor);
          double fraction = static_cast<double>(v.magnitude % divisor) / static_cast<double>(divisor);
          double x = whole + fraction;
          return v.negative ? -x : x;
        } else if constexpr (std::is_same_v<T, TdsBit>) {
          return v.value;
        } else if constexpr (std::is_same_v<T, TdsText> || std::is_same_v<T, TdsXml>) {
          return v.utf8;
        } else if constexpr (std::is_same_v<T, TdsGuid>) {
          const auto& b = v.bytes;
          // The first three groups arrive with their low byte first, so they are reversed for the
          // text while the last eight bytes keep their order. Bytes 00 01 02 ... 0f print as
          // 03020100-0504-0706-0809-0a0b0c0d0e0f.
          static constexpr int order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
          std::string out;
          for (int i = 0; i < 16; ++i) {
            if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
            out += fill("{:02x}", b[order[i]]);
          }
          return out;
        } else if constexpr (std::is_same_v<T, TdsBinary>) {
          // Only the length goes into the cell value, not the bytes themselves.
          return ExtBytes{v.length};
        } else if constexpr (std::is_same_v<T, TdsDate>) {
          if (v.days < 0 || v.days > kMaxDays) return std::monostate{};
          Civil c = civil_from_days(v.days);
          return ExtDate{static_cast<int32_t>(c.year), c.month, c.day};
        } else if constexpr (std::is_same_v<T, TdsTime>) {
          if (v.scale > kMaxTimeScale) return std::monostate{};
          uint64_t per_second = pow10(v.scale);
          if (v.units >= 86400 * per_second) return std::monostate{};
          uint64_t s = v.units / per_second;
          // A time without a date becomes text, and its fraction of a second is dropped.
          return fill("{:02}:{:02}:{:02}", s / 3600, s / 60 % 60, s % 60);
        } else if constexpr (std::is_same_v<T, TdsDateTime2>) {
          return date_time_value(v.days, v.units, v.scale);
        } else if constexpr (std::is_same_v<T, TdsDateTimeOffset>) {
          // The clock time at the value's own offset.
          if (v.scale > kMaxTimeScale) return std::monostate{};
          uint64_t per_day = 86400 * pow10(v.scale);
          if (v.units >= per_day || v.offset_minutes < -14 * 60 || v.offset_minutes > 14 * 60)
            return std::monostate{};
          // Date and time are joined into one tick count so that the offset can carry across
          // midnight. At scale 0, day 10 with 84600 units (23:30) and an offset of +60 minutes
          // gives 952200, which splits into day 11 and 1800 units, or 00:30.
          TdsI128 total = static_cast<TdsI128>(v.days) * per_day + v.units +
                           static_cast<TdsI128>(v.offset_minutes) * 60 * pow10(v.scale);
          // Division truncates toward zero, so a negative total has to go before the split. Totals
          // past year 9999 are caught by the day check in `date_time_value`.
          if (total < 0) return std::monostate{};
          return date_time_value(static_cast<int64_t>(total / per_day), static_cast<uint64_t>(total % per_day),
                                 v.scale);
        } else if constexpr (std::is_same_v<T, TdsLegacyDateTime>) {
          // 1/300 s: a fraction of a second makes it a date-time, shown in whole seconds.
          int64_t days = v.days + kDays1900;
          if (days < 0 || days > kMaxDays || v.three_hundredths < 0 || v.three_hundredths >= 86400LL * 300)
            return std::monostate{};
          Civil c = civil_from_days(days);
          if (v.three_hundredths == 0) return ExtDate{static_cast<int32_t>(c.year), c.month, c.day};
          int64_t s = v.three_hundredths / 300;
          return ExtDateTime{static_cast<int32_t>(c.year), c.month, c.day, static_cast<int32_t>(s / 3600),
                             static_cast<int32_t>(s / 60 % 60), static_cast<int32_t>(s % 60)};
        }
      },
      value);
}

}  // namespace tavix::fonti
