// UTF-8 stepping that never fails: a byte that starts no valid sequence is
// one character of its own (U+FFFD), so any byte string can be laid out.
// The decoding itself is the shared one (common/text/utf8.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/text/utf8.h"

namespace tavix::word::layout::detail {

struct Decoded {
  char32_t c = 0;
  std::size_t len = 1;
};

inline Decoded decode(std::string_view s, std::size_t i) {
  const utf8::Decoded d = utf8::decode_or_replacement(s, i);
  return {d.code, d.length};
}

// Whether `i` starts a character (or is the end): not inside a valid sequence.
inline bool is_char_boundary(std::string_view s, std::size_t i) {
  if (i == 0 || i >= s.size()) return i <= s.size();
  if (!utf8::is_continuation(s[i])) return true;
  // A continuation byte is a boundary only when no valid sequence covers it.
  for (std::size_t back = 1; back <= 3 && back <= i; ++back) {
    if (!utf8::is_continuation(s[i - back])) {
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

inline void append_utf8(std::string& out, char32_t c) { utf8::append(out, c); }

// The bytes before the first character of s for which `stop` holds (all of
// s when none does).
template <class Stop> std::size_t bytes_before(std::string_view s, Stop&& stop) {
  std::size_t i = 0;
  while (i < s.size()) {
    const Decoded d = decode(s, i);
    if (stop(d.c)) break;
    i += d.len;
  }
  return i;
}

// The bytes up to and including the last character of s for which `keep`
// holds (0 when none does).
template <class Keep> std::size_t bytes_through_last(std::string_view s, Keep&& keep) {
  std::size_t end = s.size();
  while (end > 0) {
    const Decoded d = decode_before(s, end);
    if (keep(d.c)) break;
    end -= d.len;
  }
  return end;
}

// The full upper-case mapping of c (ICU, root locale) into `out`: the number
// of characters, or -1 when ICU gives none or one longer than 8 UTF-16 units.
std::int32_t upper_mapping(char32_t c, char32_t (&out)[8]);

bool is_east_asian(char32_t c);
bool is_hangul(char32_t c);

// Unicode White_Space, and text split and trimmed by it (the field
// instructions and STYLEREF results).
bool is_white_space(char32_t c);
std::string_view trim_white_space_start(std::string_view s);
std::string_view trim_white_space(std::string_view s);
std::vector<std::string_view> white_space_words(std::string_view s);

}  // namespace tavix::word::layout::detail
