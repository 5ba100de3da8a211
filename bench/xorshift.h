// Marsaglia's 64-bit xorshift: a cheap stream of bits, the same on every
// run, for the benchmarks that generate their data.
#pragma once

#include <cstdint>

namespace tavix_bench {

struct XorShift64 {
  std::uint64_t x = 88172645463325252ull;

  std::uint64_t next() {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    return x;
  }
};

}  // namespace tavix_bench
