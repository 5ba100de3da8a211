// Date serials of both systems, and the injectable clock.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

#include "common/time/clock.h"
#include "common/time/tests/scoped_time_zone.h"
#include "sheet/core/input.h"

namespace tavix {
namespace {

// Months and days outside their usual range carry into the neighbouring ones, and years below 1900
// count from 1900, so 24 is 1924. Serials of the 1904 system lie 1462 below those of the 1900
// system: 45306 becomes 43844. 1903 is no short year, so its last day falls before day 0 of the
// 1904 system and has no serial.
TEST(DateToSerial, BothSystems) {
  struct Case {
    bool date1904;
    int64_t year, month, day;
    std::optional<double> serial;
  };
  // The extreme values would overflow naive month and day arithmetic. The row with kMin + 1 months
  // and kMax days pairs opposite extremes, which could cancel out in a sum; no serial is expected
  // there either.
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  const Case cases[] = {
      {false, 1900, 1, 0, 0},
      {false, 1900, 1, 1, 1},
      {false, 1900, 2, 28, 59},
      {false, 1900, 2, 29, 60},  // the day the calendar does not have
      {false, 1900, 3, 1, 61},
      {false, 1900, 2, 30, 61},  // runs on into March
      {false, 2024, 1, 15, 45306},
      {false, 2024, 13, 1, 45658},  // 1 January 2025
      {false, 2024, 0, 1, 45261},   // 1 December 2023
      {false, 2024, -11, 1, 44927},  // 1 January 2023
      {false, 2024, 1, 0, 45291},   // 31 December 2023
      {false, 2024, 2, 30, 45352},  // 1 March 2024
      {false, 9999, 12, 31, 2958465},
      {false, 9999, 12, 32, std::nullopt},
      {false, 10000, 1, 1, std::nullopt},
      {false, 1899, 12, 31, 693962},  // 1899 is a short year: 3799-12-31
      {false, 24, 1, 1, 8767},        // 1924-01-01
      {false, 1900, 0, 1, std::nullopt},
      {false, 1900, 1, -1, std::nullopt},
      {false, kMax, 1, 1, std::nullopt},
      {false, kMin, 1, 1, std::nullopt},
      {false, 2024, kMax, 1, std::nullopt},
      {false, 2024, kMin, 1, std::nullopt},
      {false, 2024, 1, kMax, std::nullopt},
      {false, 2024, 1, kMin, std::nullopt},
      {false, 9999, kMin + 1, kMax, std::nullopt},
      {true, 1904, 1, 1, 0},
      {true, 1904, 1, 2, 1},
      {true, 2024, 1, 15, 45306 - 1462},
      {true, 9999, 12, 31, 2957003},
      {true, 1903, 12, 31, std::nullopt},
      {true, 1904, 1, 0, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.date1904 ? "1904 " : "1900 ") << c.year << "-"
                                    << c.month << "-" << c.day);
    // Both sides are optional, so one comparison covers the rows with a serial and those that must
    // give none.
    EXPECT_EQ(date_to_serial(c.date1904, c.year, c.month, c.day), c.serial);
  }
}

TEST(SerialToDatetime, BothSystems) {
  struct Case {
    bool date1904;
    double serial;
    SerialDateTime dt;  // year, month, day, hour, minute, second, ms, weekday
  };
  // Weekdays count from 0 for Sunday. Serial 0 of the 1900 system is the day before 1 January,
  // shown as day 0. 45306.999999999 lies about 0.09 ms before midnight, so rounding to
  // milliseconds has to carry through the time into the date and the weekday.
  const Case cases[] = {
      {false, 0, {1900, 1, 0, 0, 0, 0, 0, 6}},
      {false, 0.5, {1900, 1, 0, 12, 0, 0, 0, 6}},
      {false, 1, {1900, 1, 1, 0, 0, 0, 0, 0}},  // a Sunday
      {false, 59, {1900, 2, 28, 0, 0, 0, 0, 2}},
      {false, 60, {1900, 2, 29, 0, 0, 0, 0, 3}},
      {false, 61, {1900, 3, 1, 0, 0, 0, 0, 4}},  // a Thursday
      {false, 45306, {2024, 1, 15, 0, 0, 0, 0, 1}},
      {false, 45306.75, {2024, 1, 15, 18, 0, 0, 0, 1}},
      {false, 45306.999999999, {2024, 1, 16, 0, 0, 0, 0, 2}},  // rounds into the next day
      {false, 45306 + 45296.789 / 86400, {2024, 1, 15, 12, 34, 56, 789, 1}},
      {false, 2958465.5, {9999, 12, 31, 12, 0, 0, 0, 5}},
      {true, 0, {1904, 1, 1, 0, 0, 0, 0, 5}},  // a Friday
      {true, 45306 - 1462, {2024, 1, 15, 0, 0, 0, 0, 1}},
      {true, 2957003, {9999, 12, 31, 0, 0, 0, 0, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.date1904 ? "1904 " : "1900 ") << c.serial);
    const auto dt = serial_to_datetime(c.date1904, c.serial);
    ASSERT_TRUE(dt.has_value());
    EXPECT_EQ(dt->year, c.dt.year);
    EXPECT_EQ(dt->month, c.dt.month);
    EXPECT_EQ(dt->day, c.dt.day);
    EXPECT_EQ(dt->hour, c.dt.hour);
    EXPECT_EQ(dt->minute, c.dt.minute);
    EXPECT_EQ(dt->second, c.dt.second);
    EXPECT_EQ(dt->millisecond, c.dt.millisecond);
    EXPECT_EQ(dt->weekday, c.dt.weekday);
  }
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // -1e-9 is closer to 0 than a millisecond, yet it is refused like -1. 2958466 is the first
  // serial after 31 December 9999. NaN has its own entry because it fails every ordered
  // comparison, so a range check can miss it.
  for (double bad : {-1.0, -1e-9, 2958466.0, nan, inf, -inf}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(serial_to_datetime(false, bad).has_value());
  }
  EXPECT_FALSE(serial_to_datetime(true, 2957004).has_value());
}

// Every serial of both systems goes to a calendar date and back, and the
// weekday advances by one each day.
TEST(SerialToDatetime, EveryDayRoundTrips) {
  for (bool date1904 : {false, true}) {
    // In the 1900 system serial 0 is day 0 of January and no calendar date, so the walk starts at
    // 1; in the 1904 system 0 is 1 January 1904.
    const int64_t first = date1904 ? 0 : 1;
    const int64_t last = date1904 ? 2957003 : 2958465;
    int previous_weekday = -1;
    for (int64_t s = first; s <= last; ++s) {
      const auto dt = serial_to_datetime(date1904, double(s));
      ASSERT_TRUE(dt.has_value()) << s;
      ASSERT_EQ(date_to_serial(date1904, dt->year, dt->month, dt->day), double(s)) << s;
      if (previous_weekday >= 0) {
        ASSERT_EQ(dt->weekday, (previous_weekday + 1) % 7) << s;
      }
      previous_weekday = dt->weekday;
    }
  }
}

class ClockTest : public ::testing::Test {
protected:
  // GoogleTest builds a new fixture for each test, so each one begins in UTC0 whatever zone an
  // earlier test set.
  test::ScopedTimeZone zone_{"UTC0"};
};

TEST_F(ClockTest, LocalYearFollowsTheZone) {
  // 2024-12-31 23:30 UTC.
  ScopedClock clock([]() -> int64_t { return 1735687800000; });
  EXPECT_EQ(now_millis(), 1735687800000.0);
  zone_.set("UTC0");
  EXPECT_EQ(current_local_year(), 2024);
  // POSIX zone strings give the hours to add to local time to reach UTC, so CET-1 is one hour
  // ahead: 00:30 on 1 January 2025. EST5 is five hours behind, 18:30 on 31 December.
  zone_.set("CET-1");
  EXPECT_EQ(current_local_year(), 2025);
  zone_.set("EST5");
  EXPECT_EQ(current_local_year(), 2024);
}

TEST_F(ClockTest, BeforeTheEpoch) {
  zone_.set("UTC0");
  {
    ScopedClock clock([]() -> int64_t { return -1; });
    // A clock before 1970 gives no milliseconds, while the year falls back to the fixed 2026, so a
    // caller that needs a year still gets one.
    EXPECT_FALSE(now_millis().has_value());
    EXPECT_EQ(current_local_year(), 2026);
  }
  {
    // Far beyond what the C library converts: still a year, no failure.
    ScopedClock clock([]() -> int64_t { return std::numeric_limits<int64_t>::max(); });
    EXPECT_GT(current_local_year(), 9999);
  }
}

TEST_F(ClockTest, ScopesNestAndRestore) {
  ScopedClock outer([]() -> int64_t { return 1000; });
  {
    ScopedClock inner([]() -> int64_t { return 2000; });
    EXPECT_EQ(now_millis(), 2000.0);
  }
  EXPECT_EQ(now_millis(), 1000.0);
}

// No clock is injected here, so the value comes from the machine and only a lower bound can be
// checked.
TEST(Clock, SystemClockIsAfterTheEpoch) {
  const auto ms = now_millis();
  ASSERT_TRUE(ms.has_value());
  EXPECT_GT(*ms, 1.6e12);  // later than 2020
}

}  // namespace
}  // namespace tavix
