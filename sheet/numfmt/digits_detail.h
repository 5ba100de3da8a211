// Allocation-free forms of the digit routines, and the small pieces the
// number, date and text renderers share: they draw every visible cell in
// every frame, so they write into fixed buffers on the stack instead of
// strings.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "sheet/numfmt/digits.h"
#include "sheet/numfmt/format.h"
#include "sheet/numfmt/render.h"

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

// The fill a Fill token asks for, repeated from byte `position` of the text
// written so far; every section kind keeps only its first fill.
inline FormatFill fill_of(const FormatToken& t, size_t position) noexcept {
  FormatFill f;
  f.size = uint8_t(std::min<size_t>(t.text.size(), sizeof f.bytes));
  std::copy_n(t.text.data(), f.size, f.bytes);
  f.position = uint32_t(position);
  return f;
}

// decimal_digits15 by its plain definition (16 digits, then 30 and 800 when
// the sixteenth is a 5), without the shortcuts; for tests of the shortcuts.
Decimal15 decimal_digits15_reference(double x) noexcept;

}  // namespace tavix::numfmt_detail
