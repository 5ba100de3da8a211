// The wall clock behind an atomic function pointer, so that a test can pin it
// while other threads keep reading it.
#include "common/time/clock.h"
#include "common/time/civil_days.h"

#include <algorithm>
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

constexpr int kYearBeforeEpoch = 2026;

}  // namespace

std::optional<double> now_millis() noexcept {
  int64_t ms = clock_millis();
  if (ms < 0) return std::nullopt;
  return static_cast<double>(ms);
}

std::optional<LocalDateTime> local_date_time_now() noexcept {
  const int64_t ms = clock_millis();
  if (ms < 0) return std::nullopt;
  const int64_t secs = ms / 1000;
  // localtime_r need not look at TZ again after its first call; tzset makes a
  // changed TZ (a test pinning the zone) take effect.
  tzset();
  std::tm tm{};
  const auto t = static_cast<std::time_t>(secs);
  if (static_cast<int64_t>(t) != secs || localtime_r(&t, &tm) == nullptr) return std::nullopt;
  return LocalDateTime{int64_t(tm.tm_year) + 1900, uint32_t(tm.tm_mon + 1), uint32_t(tm.tm_mday),
                       uint32_t(tm.tm_hour), uint32_t(tm.tm_min), uint32_t(std::min(tm.tm_sec, 59))};
}

int current_local_year() noexcept {
  const int64_t ms = clock_millis();
  if (ms < 0) return kYearBeforeEpoch;
  if (const auto local = local_date_time_now()) return static_cast<int>(local->year);
  // Beyond what the C library converts: the UTC year is the best left.
  int64_t y = detail::civil_from_days(ms / 1000 / 86400).year;
  return y > 2147483647 ? 2147483647 : static_cast<int>(y);
}

ScopedClock::ScopedClock(Fn fn) noexcept
    : previous_(g_clock.exchange(fn, std::memory_order_acq_rel)) {}

ScopedClock::~ScopedClock() { g_clock.store(previous_, std::memory_order_release); }

}  // namespace tavix
