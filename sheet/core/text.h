// Small text helpers of the value layer: Unicode white space and ASCII case.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/text/ascii.h"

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

// The formula language's quoting: `s` with every `quote` in it doubled,
// appended to `out`; quote_doubled also puts it between two quotes, as a
// text literal ("say ""hi""") or a quoted sheet name ('It''s') stands.
inline void append_doubled(std::string& out, std::string_view s, char quote) {
  for (char c : s) {
    if (c == quote) out += quote;
    out += c;
  }
}
inline std::string quote_doubled(std::string_view s, char quote) {
  std::string out(1, quote);
  append_doubled(out, s, quote);
  out += quote;
  return out;
}

constexpr char ascii_lower_char(char c) noexcept { return ascii::lower(c); }

// An ASCII digit, 0 to 9, whatever the locale.
constexpr bool is_ascii_digit(char c) noexcept { return c >= '0' && c <= '9'; }

}  // namespace tavix
