// Coverage feedback for libFuzzer from code compiled by g++.
//
// Our code needs g++ (clang 14 cannot compile libstdc++ 12's std::expected),
// and g++ offers -fsanitize-coverage=trace-pc and trace-cmp but not the
// inline 8-bit counters or the pc guards that libFuzzer reads. This file
// bridges the two: every instrumented edge calls __sanitizer_cov_trace_pc,
// which hashes its caller's address into a table of 8-bit counters that is
// registered with libFuzzer as if the compiler had made it. The comparison
// hooks of trace-cmp are libFuzzer's own, apart from the floating-point
// ones g++ also emits, which libFuzzer does not define.
//
// The file itself must not be instrumented (the hook would call itself), so
// every function carries no_sanitize_coverage.
#include <cstddef>
#include <cstdint>

namespace {

// A power of two; collisions only blur the feedback a little.
constexpr std::size_t kCounters = 1u << 18;

alignas(64) uint8_t g_counters[kCounters];

// libFuzzer's PC table: one {pc, flags} pair per counter. The "pc" is only
// an identifier for our hashed slots; flag 1 would mark a function entry.
struct PcEntry {
  uintptr_t pc;
  uintptr_t flags;
};
PcEntry g_pcs[kCounters];

}  // namespace

extern "C" {

void __sanitizer_cov_8bit_counters_init(uint8_t* start, uint8_t* stop);
void __sanitizer_cov_pcs_init(const uintptr_t* pcs_beg, const uintptr_t* pcs_end);

__attribute__((no_sanitize_coverage, no_sanitize("address", "undefined"))) void __sanitizer_cov_trace_pc() {
  const uintptr_t pc = reinterpret_cast<uintptr_t>(__builtin_return_address(0));
  // Fibonacci hashing of the return address spreads nearby edges apart.
  const std::size_t slot = std::size_t((uint64_t(pc) * 0x9E3779B97F4A7C15ull) >> (64 - 18));
  uint8_t& c = g_counters[slot];
  c = uint8_t(c + 1 + (c == 255));  // never wraps back to 0
}

// g++ emits these for floating-point comparisons under trace-cmp.
__attribute__((no_sanitize_coverage)) void __sanitizer_cov_trace_cmpf(float, float) {}
__attribute__((no_sanitize_coverage)) void __sanitizer_cov_trace_cmpd(double, double) {}

}  // extern "C"

namespace {

__attribute__((no_sanitize_coverage, constructor)) void register_counters() {
  for (std::size_t i = 0; i < kCounters; ++i) g_pcs[i] = PcEntry{i + 1, 0};
  __sanitizer_cov_8bit_counters_init(g_counters, g_counters + kCounters);
  __sanitizer_cov_pcs_init(reinterpret_cast<const uintptr_t*>(g_pcs),
                           reinterpret_cast<const uintptr_t*>(g_pcs + kCounters));
}

}  // namespace
