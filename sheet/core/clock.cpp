// The wall clock behind an atomic function pointer, so that a test can pin it
// while other threads keep reading it.
#include "sheet/core/clock.h"

#include <atomic>
#include <chrono>
#include <ctime>

namespace tavix {

namespace {

std::atomic<ScopedClock::Fn> g_clock{nullptr};

int64_t system_millis() noexcept {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

int64_t clock_millis() noexcept {
  ScopedClock::Fn fn = g_clock.load(std::memory_order_acquire);
  return fn ? fn() : system_millis();
}

// Proleptic Gregorian year of a day count from 1970-01-01 (H. Hinnant's
// civil-from-days), for when the C library cannot convert the time.
int64_t year_from_days(int64_t z) noexcept {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  return yoe + era * 400 + (mp >= 10 ? 1 : 0);
}

constexpr int kYearBeforeEpoch = 2026;

}  // namespace

std::optional<double> now_millis() noexcept {
  int64_t ms = clock_millis();
  if (ms < 0) return std::nullopt;
  return static_cast<double>(ms);
}

int current_local_year() noexcept {
  int64_t ms = clock_millis();
  if (ms < 0) return kYearBeforeEpoch;
  const int64_t secs = ms / 1000;
  // localtime_r need not look at TZ again after its first call; tzset makes a
  // changed TZ (a test pinning the zone) take effect.
  tzset();
  std::tm tm{};
  const auto t = static_cast<std::time_t>(secs);
  if (static_cast<int64_t>(t) == secs && localtime_r(&t, &tm) != nullptr)
    return tm.tm_year + 1900;
  // Beyond what the C library converts: the UTC year is the best left.
  int64_t y = year_from_days(secs / 86400);
  return y > 2147483647 ? 2147483647 : static_cast<int>(y);
}

ScopedClock::ScopedClock(Fn fn) noexcept
    : previous_(g_clock.exchange(fn, std::memory_order_acq_rel)) {}

ScopedClock::~ScopedClock() { g_clock.store(previous_, std::memory_order_release); }

}  // namespace tavix
