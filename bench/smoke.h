// The smoke switch every benchmark file can share: CTest sets
// TAVIX_BENCH_SMOKE=1 to run each benchmark once at a tiny size.
#pragma once

#include <cstdlib>

namespace tavix_bench {

inline bool smoke() {
  const char* s = std::getenv("TAVIX_BENCH_SMOKE");
  return s && s[0] == '1';
}

}  // namespace tavix_bench
