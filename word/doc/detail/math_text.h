// UTF-8 helpers of the equation code. A byte that does not start a
// well-formed character counts as one character, U+FFFD, everywhere in the
// equation code, so caret lengths, splitting and decoding always agree.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/text/utf8.h"

namespace tavix::word::detail {

struct MathChar {
  char32_t c;
  std::size_t len;
};

inline MathChar math_char_at(std::string_view s, std::size_t pos) {
  auto d = utf8::decode(s, pos);
  return {d.valid ? d.code : utf8::kReplacement, d.length};
}

// At most `limit` characters of `s` as code points.
inline std::u32string math_decode(std::string_view s, std::size_t limit = std::u32string::npos) {
  std::u32string out;
  std::size_t i = 0;
  while (i < s.size() && out.size() < limit) {
    auto m = math_char_at(s, i);
    out.push_back(m.c);
    i += m.len;
  }
  return out;
}

inline void math_append(std::string& out, char32_t c) { utf8::append(out, c); }

inline std::string math_encode(std::u32string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char32_t c : s) utf8::append(out, c);
  return out;
}

// The number of characters of `s`.
inline std::size_t math_char_count(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size(); ++n) i += math_char_at(s, i).len;
  return n;
}

// The byte offset of character `k` of `s` (the size when past the end).
inline std::size_t math_byte_offset(std::string_view s, std::size_t k) {
  std::size_t i = 0;
  for (; i < s.size() && k > 0; --k) i += math_char_at(s, i).len;
  return i;
}

}  // namespace tavix::word::detail
