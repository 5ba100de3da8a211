// The time zone pinned for a test, the counterpart of ScopedClock: the TZ
// variable is set for the life of the object and put back as it was (or
// removed again) afterwards, so that a test of the local clock sees the day
// and hour of the zone it names whatever the machine's zone. A POSIX zone
// text such as "CET-1CEST,M3.5.0,M10.5.0/3" needs no tzdata.
#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace tavix::test {

class ScopedTimeZone {
public:
  explicit ScopedTimeZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) saved_ = old;
    set(zone);
  }
  ~ScopedTimeZone() {
    if (saved_) {
      setenv("TZ", saved_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

  // Another zone for the rest of the object's life.
  void set(const char* zone) {
    setenv("TZ", zone, 1);
    tzset();
  }

private:
  std::optional<std::string> saved_;
};

}  // namespace tavix::test
