// Small text filters and trims of the document model. Each builds a new text
// (or a slice of its input) and never fails; characters it keeps stay in
// order, and bytes that form no UTF-8 character pass through as they are.
//
// White space means the Unicode White_Space property: U+0009..U+000D,
// U+0020, U+0085, U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029, U+202F,
// U+205F and U+3000.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tavix::word {

bool is_white_space(char32_t c);

// The value of an ASCII hexadecimal digit (either case); -1 for any other
// byte.
int hex_digit_value(char c);

// Alphabetic, or a numeric general category (Nd, Nl, No).
bool is_alphanumeric(char32_t c);

// One of the 17 currency signs trimmed around numbers ($, ¢, £, ¥, ฿, ₩, ₪,
// ₫, €, ₱, ₴, ₸, ₹, ₺, ₼, ₽, ₾).
bool is_currency_sign(char32_t c);

// Without leading and trailing white space.
std::string_view trim_whitespace(std::string_view text);
std::string_view trim_start_whitespace(std::string_view text);
std::string_view trim_end_whitespace(std::string_view text);
inline std::string_view trim_unicode_whitespace(std::string_view text) { return trim_whitespace(text); }
inline std::string_view trim_start_unicode_whitespace(std::string_view text) {
  return trim_start_whitespace(text);
}

// Without white space and currency signs at both ends; the middle is never
// touched. Text made only of them gives the empty slice at its start.
std::string_view trim_blanks_and_currency(std::string_view text);
inline std::string_view trim_number_text(std::string_view text) { return trim_blanks_and_currency(text); }

// Without U+FFFC.
std::string strip_object_markers(std::string_view text);

// The first `limit` characters, each control character (U+0000..U+001F,
// U+007F..U+009F) turned into a space.
std::string replace_control_chars(std::string_view text, std::size_t limit);

// Without U+0000..U+0020 and U+007F.
std::string strip_spaces_and_controls(std::string_view text);

// Without white space, "-" and "_".
std::string strip_spaces_and_separators(std::string_view text);
inline std::string strip_name_separators(std::string_view text) { return strip_spaces_and_separators(text); }

// Only the alphabetic and numeric characters.
std::string keep_alphanumerics(std::string_view text);

// ASCII digits turned into the fullwidth digits U+FF10..U+FF19.
std::string to_fullwidth_digits(std::string_view text);

// Each ASCII digit d of a decimal number replaced by table[d].
std::string map_decimal_digits(std::string_view digits, std::span<const char32_t, 10> table);

// Like `map_decimal_digits` for any text: a byte below '0' takes table[0],
// one above '9' becomes '?'.
std::string map_digits_through_table(std::string_view digits, std::span<const char32_t, 10> table);

// Appends `c` n times; nothing when there is no character.
void push_repeated_char(std::string& out, std::size_t n, std::optional<char32_t> c);

// Without U+0020.
std::string remove_spaces(std::string_view text);

// Every non-overlapping occurrence of `pattern`, from the left, replaced by
// `c`. An empty pattern changes nothing.
std::string replace_all_with_char(std::string_view text, std::string_view pattern, char32_t c);

// Equal length and equal bytes with ASCII letters compared without case.
bool eq_ignore_ascii_case_long(std::string_view a, std::string_view b);

// The text with the characters of a symbol font (Symbol, Wingdings, ...)
// turned into the Unicode characters they show; an unchanged copy for any
// other font.
std::string symbol_font_to_unicode(std::string_view text, std::string_view font);

}  // namespace tavix::word
