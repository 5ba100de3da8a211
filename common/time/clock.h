// The wall clock, injectable so that tests pin it.
//
// Every date or time taken from the clock is read in the local time zone: a
// UTC clock shows an Italian user the wrong hour and, after midnight, the
// wrong day.
#pragma once

#include <cstdint>
#include <optional>

namespace tavix {

// Milliseconds since 1 January 1970 UTC; nothing when the clock reads
// earlier than that.
std::optional<double> now_millis() noexcept;

// The clock's date and time of day in the local time zone (TZ as it is
// now, not as it was at the first call).
struct LocalDateTime {
  int64_t year = 0;
  uint32_t month = 0, day = 0;  // 1-based
  uint32_t hour = 0, minute = 0, second = 0;
};
// Nothing when the clock reads earlier than 1970 or beyond what the C
// library converts.
std::optional<LocalDateTime> local_date_time_now() noexcept;

// The calendar year of the clock in the local time zone; 2026 when the clock
// reads earlier than 1970.
int current_local_year() noexcept;

// Replaces the clock for the life of this object (tests). The function
// returns milliseconds since 1970 UTC as now_millis would read them.
class ScopedClock {
public:
  using Fn = int64_t (*)();
  explicit ScopedClock(Fn fn) noexcept;
  ~ScopedClock();
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;

private:
  Fn previous_;
};

}  // namespace tavix
