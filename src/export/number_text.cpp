#include "src/export/number_text.h"

#include <cmath>
#include <limits>

#include "common/text/decimal.h"
#include "common/text/hex.h"

namespace tavix::exports {

void append_int(std::string& out, int64_t value) { out += ascii::decimal_text(value); }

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

void append_rgb_hex(std::string& out, uint32_t rgb) { ascii::append_hex(out, rgb, 6); }

}  // namespace tavix::exports
