// Small text helpers of the value layer: Unicode white space and ASCII case.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tavix {

// Trims characters with the Unicode White_Space property; invalid UTF-8 is
// kept as it is.
std::string_view trim_unicode(std::string_view s) noexcept;
std::string_view trim_unicode_start(std::string_view s) noexcept;
std::string_view trim_unicode_end(std::string_view s) noexcept;

// Byte length of the White_Space character that starts at `pos` (or ends
// just before `end`), 0 when there is none.
size_t white_space_length_at(std::string_view s, size_t pos) noexcept;
size_t white_space_length_before(std::string_view s, size_t end) noexcept;

// Compares without regard to ASCII letter case only.
bool equals_ascii_caseless(std::string_view a, std::string_view b) noexcept;
std::string ascii_lower(std::string_view s);

// The text with every doubled apostrophe made single, as a quoted sheet
// name holds it between its quotes ("It''s" -> "It's").
std::string undouble_apostrophes(std::string_view s);
constexpr char ascii_lower_char(char c) noexcept {
  return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

}  // namespace tavix
