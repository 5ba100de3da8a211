// Text read one character at a time the way comparisons, criteria, SEARCH
// and the text functions read it: each character as its code, a byte that
// starts no well-formed character as a code of its own above the Unicode
// range, and case mapped one character at a time.
//
// Such a byte b is kInvalidByteBase + b: it equals no character, sorts after
// all of them, is never lowered, and can be written back as the byte it was
// (utf8::append keeps byte order for these codes).
#pragma once

#include <cstddef>
#include <string_view>

#include "common/text/utf8.h"

namespace tavix {

inline constexpr char32_t kInvalidByteBase = 0x110000;

// The code of the character at s[i] (i < s.size()); advances i past what it
// read (one byte when no well-formed character starts there).
constexpr char32_t next_code(std::string_view s, std::size_t& i) noexcept {
  const char32_t b = static_cast<unsigned char>(s[i]);
  if (b < 0x80) {
    ++i;
    return b;
  }
  const utf8::Decoded d = utf8::decode(s, i);
  i += d.length;
  return d.valid ? d.code : kInvalidByteBase + d.code;
}

// The first character of the Unicode lowercase mapping of one code (ICU's
// simple mapping is exactly that character for every code point; U+0130
// gives "i"). Codes of invalid bytes stay as they are.
char32_t lower_char_beyond_ascii(char32_t c) noexcept;
inline char32_t lower_char(char32_t c) noexcept {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
  return lower_char_beyond_ascii(c);
}

}  // namespace tavix
