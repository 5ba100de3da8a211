// What the benchmark process has used so far, as getrusage tells it: the
// peak resident size, the CPU time and the minor page faults.
#pragma once

#include <sys/resource.h>

namespace tavix_bench {

// The peak resident size in kilobytes (Linux counts ru_maxrss in them); 0
// when it cannot be read.
inline long peak_rss_kb() {
  rusage usage{};
  if (getrusage(RUSAGE_SELF, &usage) != 0) return 0;
  return usage.ru_maxrss;
}

inline double peak_rss_mb() { return double(peak_rss_kb()) / 1024.0; }

// User and system CPU time together, in milliseconds.
inline double cpu_ms() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

inline long minor_faults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

}  // namespace tavix_bench
