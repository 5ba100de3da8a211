// Unicode white space (the White_Space property) and the words between it,
// for texts both engines split without a break iterator.
#pragma once

#include <cstddef>
#include <string_view>

#include "common/text/utf8.h"

namespace tavix::utf8 {

// The characters with the Unicode White_Space property.
constexpr bool is_unicode_space(char32_t c) noexcept {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Calls f with each non-empty run between white space, in order, until f
// returns false; runs of white space count once. A byte that starts no
// well-formed character belongs to a word.
template <class F>
void for_each_token(std::string_view s, F&& f) {
  std::size_t i = 0, start = std::string_view::npos;
  while (i < s.size()) {
    const Decoded c = decode(s, i);
    if (c.valid && is_unicode_space(c.code)) {
      if (start != std::string_view::npos && !f(s.substr(start, i - start))) return;
      start = std::string_view::npos;
    } else if (start == std::string_view::npos) {
      start = i;
    }
    i += c.length;
  }
  if (start != std::string_view::npos) f(s.substr(start));
}

// The bytes of the first `limit` characters.
constexpr std::string_view first_chars(std::string_view text, std::size_t limit) noexcept {
  std::size_t i = 0, n = 0;
  while (i < text.size() && n < limit) {
    i += decode(text, i).length;
    ++n;
  }
  return text.substr(0, i);
}

}  // namespace tavix::utf8
