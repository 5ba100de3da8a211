// Small text routines of the session: UTF-8 stepping, the word around a
// caret offset, and the characters the typing rules test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

// Whether some code point of the text satisfies `pred` (as `utf8_at`
// reads them).
template <class Pred>
bool any_code_point(std::string_view text, Pred pred) {
  for (std::size_t i = 0; i < text.size();) {
    const auto [c, len] = utf8_at(text, i);
    if (pred(c)) return true;
    i += len;
  }
  return false;
}

// The word around a caret offset, for the typing-word hint: words are made
// of word characters, U+2019 and "-", and must hold a letter or digit
// before the offset.
std::optional<std::pair<std::size_t, std::size_t>> word_before_offset(std::string_view text, std::size_t off);

// The full Unicode upper- or lower-case mapping of one character (one to
// three characters: "ß" upper-cases to "SS").
std::string full_case_map(char32_t c, bool upper);
// The pieces of a text between the separators, empty ones included ("a;;b"
// gives "a", "", "b"; an empty text gives one empty piece).
std::vector<std::string_view> split_at(std::string_view text, char separator);
// The items with `separator` between them.
std::string joined(std::span<const std::string_view> items, std::string_view separator);

// The full lower-case mapping of a text, character by character: the key
// by which the editor's name lists sort ignoring case (a broken sequence
// stands as U+FFFD).
std::string lower_case_by_character(std::string_view text);

// Unicode white space (U+0009-U+000D, U+0020, U+0085, U+00A0, U+1680,
// U+2000-U+200A, U+2028, U+2029, U+202F, U+205F, U+3000).
bool is_unicode_space(char32_t c);
// The text without Unicode white space at either end.
std::string_view trim_unicode_space(std::string_view text);
// The words of a text (split at runs of Unicode white space) joined by "_".
std::string words_joined_by_underscores(std::string_view text);

// The one-line preview of a clipboard item: its words (split at white
// space and U+FFFC) joined by single spaces, at most 120 characters, then
// "…" when something was cut.
std::string clipboard_item_preview(std::string_view text);

// 1 to 6 hexadecimal digits of either case naming a character: at least
// U+0020, not U+007F-U+009F, not U+FFFC, not a surrogate, at most U+10FFFF.
std::optional<char32_t> parse_hex_code_point(std::string_view text);
// The character of a decimal code typed on the keypad with Alt held: a
// leading 0 reads it in the ANSI page, without one in the OEM page (whose
// codes 1-31 and 127 are the graphic symbols of page 437), from 256 up as a
// code point. None for control characters, U+FFFC, U+FFFD and U+007F-U+009F.
std::optional<char32_t> char_from_keypad_code(std::string_view code, std::uint16_t ansi_page, std::uint16_t oem_page);

// The process-wide locale tag the editor hands over once at start-up.
void set_system_locale(std::optional<std::string> tag);
std::optional<std::string> system_locale();

}  // namespace tavix::word
