// Allocation-free forms of the digit routines, for the renderers: they draw
// every visible cell in every frame, so they write into fixed buffers on the
// stack instead of strings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "sheet/numfmt/digits.h"

namespace tavix::numfmt_detail {

// The marks and names the renderers write: the engine's own (".", ",",
// English names) unless a rendering in the Italian conventions is under way
// on this thread (ItalianOutput in render.cpp).
struct OutputMarks {
  char decimal = '.';
  char group = ',';
  bool italian_names = false;
};
extern thread_local OutputMarks t_output_marks;

// Fixed-point digits: the integer text, then the fraction text, in one buffer.
// Decimals beyond 400 are not stored: they are `extra_zeros` zeros.
struct FixedRaw {
  // Largest split: an exponent of 400 + 15 digits (the renderers stay below
  // 308 + 255) with 400 decimals, plus a carry digit.
  static constexpr size_t kCapacity = 1216;
  char buf[kCapacity];
  uint32_t int_len = 0;
  uint32_t frac_len = 0;
  uint32_t extra_zeros = 0;

  std::string_view integer() const noexcept { return {buf, int_len}; }
  std::string_view fraction() const noexcept { return {buf + int_len, frac_len}; }
};

// The split of split_fixed_digits; the exponent is clamped to -800..400.
void split_fixed_raw(const Decimal15& d, int32_t exponent, uint32_t decimals, FixedRaw& out) noexcept;

// The General text of v in `width` characters, written to `out`; its length,
// or 0 when nothing fits (every text has at least one character).
inline constexpr size_t kGeneralTextMax = 400;
size_t fit_general_to(double v, uint32_t width, char (&out)[kGeneralTextMax]) noexcept;

// decimal_digits15 by its plain definition (16 digits, then 30 and 800 when
// the sixteenth is a 5), without the shortcuts; for tests of the shortcuts.
Decimal15 decimal_digits15_reference(double x) noexcept;

}  // namespace tavix::numfmt_detail
