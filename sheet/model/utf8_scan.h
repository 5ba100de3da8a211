// Private: stepping through UTF-8 one Unicode scalar value at a time.
//
// Invalid input never stops a scan: a byte that does not start a well-formed
// sequence (stray continuation, overlong form, surrogate, value past
// U+10FFFF, truncated sequence) is taken as one character, U+FFFD.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tavix::utf8 {

inline constexpr char32_t kReplacement = 0xFFFD;

// Decodes the character at s[i] and advances i past it. Requires i < s.size().
inline char32_t next(std::string_view s, std::size_t& i) noexcept {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) { ++i; return b0; }
  int len = 0;
  char32_t cp = 0;
  char32_t min = 0;
  if (b0 >= 0xC2 && b0 <= 0xDF) { len = 2; cp = b0 & 0x1F; min = 0x80; }
  else if (b0 >= 0xE0 && b0 <= 0xEF) { len = 3; cp = b0 & 0x0F; min = 0x800; }
  else if (b0 >= 0xF0 && b0 <= 0xF4) { len = 4; cp = b0 & 0x07; min = 0x10000; }
  else { ++i; return kReplacement; }
  if (s.size() - i < static_cast<std::size_t>(len)) { ++i; return kReplacement; }
  for (int k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) { ++i; return kReplacement; }
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) { ++i; return kReplacement; }
  i += static_cast<std::size_t>(len);
  return cp;
}

// Number of characters, counted as next() steps.
inline std::size_t count(std::string_view s) noexcept {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size(); ++n) next(s, i);
  return n;
}

}  // namespace tavix::utf8
