#include "src/export/number_text.h"

#include <charconv>
#include <cmath>
#include <limits>


namespace tavix::exports {

void append_int(std::string& out, int64_t value) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, r.ptr);
}

namespace {

// A whole number as an int64, NaN as 0, past the range its nearest end.
int64_t saturated(double whole) noexcept {
  if (std::isnan(whole)) return 0;
  // 2^63 is exactly representable; anything at or above it saturates.
  if (whole >= 9223372036854775808.0) return std::numeric_limits<int64_t>::max();
  if (whole < -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(whole);
}

}  // namespace

int64_t round_saturated(double value) noexcept { return saturated(std::round(value)); }

int64_t truncate_saturated(double value) noexcept { return saturated(std::trunc(value)); }

void append_rgb_hex(std::string& out, uint32_t rgb) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (int shift = 20; shift >= 0; shift -= 4) out.push_back(kDigits[(rgb >> shift) & 0xF]);
}

}  // namespace tavix::exports
