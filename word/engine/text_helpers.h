// Small text routines of the session: UTF-8 stepping, the word around a
// caret offset, and the characters the typing rules test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace tavix::word {

// The code point starting at `off` (U+FFFD for a broken sequence) and its
// length in bytes; (0, 0) at the end.
std::pair<char32_t, std::size_t> utf8_at(std::string_view text, std::size_t off);
// The start of the code point that ends at `off` (0 at the start).
std::size_t utf8_prev(std::string_view text, std::size_t off);
bool utf8_boundary(std::string_view text, std::size_t off);
std::size_t utf8_count(std::string_view text);
void append_utf8(std::string& out, char32_t c);
// The first `n` code points of the text.
std::string_view utf8_prefix(std::string_view text, std::size_t n);

// The word around a caret offset, for the typing-word hint: words are made
// of word characters, U+2019 and "-", and must hold a letter or digit
// before the offset.
std::optional<std::pair<std::size_t, std::size_t>> word_before_offset(std::string_view text, std::size_t off);

// Unicode white space (U+0009-U+000D, U+0020, U+0085, U+00A0, U+1680,
// U+2000-U+200A, U+2028, U+2029, U+202F, U+205F, U+3000).
bool is_unicode_space(char32_t c);

}  // namespace tavix::word
