// Small UTF-8 helpers of the paragraph module.
#pragma once

#include "common/text/utf8.h"
#include "common/text/white_space.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace tavix::word::detail {

// Unicode White_Space.
constexpr bool is_white_space(char32_t c) { return utf8::is_unicode_space(c); }

inline std::string_view trim_end_ws(std::string_view s) {
  // Walk forward keeping the end of the last non-space character.
  std::size_t end = 0, i = 0;
  while (i < s.size()) {
    const auto d = utf8::decode(s, i);
    i += d.length;
    if (!(d.valid && is_white_space(d.code))) end = i;
  }
  return s.substr(0, end);
}

inline std::string_view trim_ws(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto d = utf8::decode(s, i);
    if (!(d.valid && is_white_space(d.code))) break;
    i += d.length;
  }
  return trim_end_ws(s.substr(i));
}

// The first n characters of s (a character being one decoded unit).
inline std::string_view first_chars(std::string_view s, std::size_t n) {
  std::size_t i = 0;
  while (i < s.size() && n > 0) {
    i += utf8::decode(s, i).length;
    --n;
  }
  return s.substr(0, i);
}

inline std::size_t char_count(std::string_view s) {
  std::size_t i = 0, n = 0;
  while (i < s.size()) {
    i += utf8::decode(s, i).length;
    ++n;
  }
  return n;
}

inline bool ascii_iequal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

inline std::string to_utf8(char32_t c) {
  std::string s;
  utf8::append(s, c);
  return s;
}

}  // namespace tavix::word::detail
