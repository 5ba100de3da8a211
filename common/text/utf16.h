// UTF-16 text to UTF-8, for the file formats that store text as UTF-16
// code units in either byte order: the one rule for surrogates that every
// reader of such text follows.
#pragma once

#include <cstddef>
#include <string>

#include "common/text/utf8.h"

namespace tavix::utf8 {

// The character of UTF-16 text whose code units begin at unit `i` of `n`
// (i < n), `unit(k)` giving the k-th unit in whichever byte order the text
// is stored. A high surrogate followed by a low one is one character of two
// units; any other surrogate stands for U+FFFD and is one unit, not valid.
// The length counts units here.
template <class UnitAt>
constexpr Decoded decode_utf16(const UnitAt& unit, std::size_t i, std::size_t n) noexcept {
  const char32_t u = unit(i);
  if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n) {
    const char32_t low = unit(i + 1);
    if (low >= 0xDC00 && low <= 0xDFFF) return {0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00), 2, true};
  }
  if (u >= 0xD800 && u <= 0xDFFF) return {kReplacement, 1, false};
  return {u, 1, true};
}

// Appends the UTF-8 of the whole UTF-16 text of `n` units, as
// `decode_utf16` reads them.
template <class UnitAt>
void append_utf16(std::string& out, const UnitAt& unit, std::size_t n) {
  for (std::size_t i = 0; i < n;) {
    const Decoded d = decode_utf16(unit, i, n);
    append(out, d.code);
    i += d.length;
  }
}

}  // namespace tavix::utf8
