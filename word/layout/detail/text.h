// UTF-8 stepping that never fails: a byte that starts no valid sequence is
// one character of its own (U+FFFD), so any byte string can be laid out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tavix::word::layout::detail {

struct Decoded {
  char32_t c = 0;
  std::size_t len = 1;
};

inline Decoded decode(std::string_view s, std::size_t i) {
  const auto b0 = std::uint8_t(s[i]);
  if (b0 < 0x80) return {b0, 1};
  std::size_t len = b0 >= 0xF0 && b0 <= 0xF4 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC2 && b0 < 0xE0 ? 2 : 0;
  if (len == 0 || i + len > s.size()) return {0xFFFD, 1};
  char32_t c = b0 & (0x7F >> len);
  for (std::size_t k = 1; k < len; ++k) {
    const auto b = std::uint8_t(s[i + k]);
    if ((b & 0xC0) != 0x80) return {0xFFFD, 1};
    c = (c << 6) | (b & 0x3F);
  }
  const char32_t min = len == 2 ? 0x80 : len == 3 ? 0x800 : 0x10000;
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return {0xFFFD, 1};
  return {c, len};
}

// Whether `i` starts a character (or is the end): not inside a valid sequence.
inline bool is_char_boundary(std::string_view s, std::size_t i) {
  if (i == 0 || i >= s.size()) return i <= s.size();
  if ((std::uint8_t(s[i]) & 0xC0) != 0x80) return true;
  // A continuation byte is a boundary only when no valid sequence covers it.
  for (std::size_t back = 1; back <= 3 && back <= i; ++back) {
    const auto b = std::uint8_t(s[i - back]);
    if ((b & 0xC0) != 0x80) {
      auto d = decode(s, i - back);
      return !(d.len > back);
    }
  }
  return true;
}

// The character that ends at `i` (i > 0).
inline Decoded decode_before(std::string_view s, std::size_t i) {
  for (std::size_t back = 1; back <= 4 && back <= i; ++back) {
    if (is_char_boundary(s, i - back)) {
      auto d = decode(s, i - back);
      if (d.len == back) return d;
      return {0xFFFD, 1};
    }
  }
  return {0xFFFD, 1};
}

inline void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(char(c));
  } else if (c < 0x800) {
    out.push_back(char(0xC0 | (c >> 6)));
    out.push_back(char(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(char(0xE0 | (c >> 12)));
    out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(char(0x80 | (c & 0x3F)));
  } else {
    out.push_back(char(0xF0 | (c >> 18)));
    out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(char(0x80 | (c & 0x3F)));
  }
}

bool is_east_asian(char32_t c);
bool is_hangul(char32_t c);

}  // namespace tavix::word::layout::detail
