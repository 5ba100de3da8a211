// Character steps over format codes and texts that may hold invalid UTF-8.
//
// Codes come from files and users, so a broken sequence must not swallow the
// bytes after it: each byte of an invalid sequence is one character of its
// own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tavix::numfmt_detail {

// Byte length of the character that starts at s[i] (i < s.size()).
inline size_t char_len(std::string_view s, size_t i) noexcept {
  auto b = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
  uint8_t c = b(i);
  if (c < 0x80) return 1;
  size_t n;
  uint32_t min;
  if (c >= 0xC2 && c <= 0xDF) { n = 2; min = 0x80; }
  else if (c >= 0xE0 && c <= 0xEF) { n = 3; min = 0x800; }
  else if (c >= 0xF0 && c <= 0xF4) { n = 4; min = 0x10000; }
  else return 1;
  if (i + n > s.size()) return 1;
  uint32_t cp = c & (0xFF >> (n + 1));
  for (size_t k = 1; k < n; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return 1;
    cp = (cp << 6) | (b(i + k) & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 1;
  return n;
}

inline size_t count_chars(std::string_view s) noexcept {
  size_t n = 0;
  for (size_t i = 0; i < s.size(); i += char_len(s, i)) ++n;
  return n;
}

}  // namespace tavix::numfmt_detail
