// UTF-8 and UTF-16 helpers of the Word package code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/text/white_space.h"

namespace tavix::docx_detail {

inline constexpr std::string_view kReplacementChar = "\xEF\xBF\xBD";

struct Utf8Char {
  char32_t ch = 0;
  std::size_t len = 1;
  bool valid = true;
};

// One character at `i`; an ill-formed sequence is U+FFFD of length 1, not valid.
Utf8Char decode_utf8(std::string_view s, std::size_t i) noexcept;
void append_utf8(std::string& out, char32_t c);
// Ill-formed sequences become U+FFFD.
std::string lossy_utf8(std::string_view s);
// Position of the first ill-formed sequence, or npos.
std::size_t invalid_utf8_at(std::string_view s) noexcept;

using utf8::for_each_token;
using utf8::is_unicode_space;

// Trims Unicode white space at both ends.
std::string_view trim_unicode(std::string_view s) noexcept;

// Text that starts with a UTF-16 byte-order mark, as UTF-8; otherwise the
// input less a UTF-8 byte-order mark. `converted` receives the UTF-8 text
// when a conversion was needed and the view points into it.
std::string_view decode_xml_input(std::string_view bytes, std::string& converted);

constexpr char ascii_lower(char c) noexcept { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }
constexpr char ascii_upper(char c) noexcept { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }
bool equals_ignore_ascii_case(std::string_view a, std::string_view b) noexcept;
std::string ascii_lowered(std::string_view s);

// Decimal text of an integer.
std::string decimal(int64_t v);
std::string decimal(uint64_t v);

}  // namespace tavix::docx_detail
