// Routines of the text module that several of its functions share, public
// within the library so the tests reach them directly.
//
//   format_fixed, decimal_digit_values,      FIXED, DOLLAR, BAHTTEXT,
//   thai_number_words, value_to_text         VALUETOTEXT, ARRAYTOTEXT
//   delimiter_list, find_delimiters,         TEXTBEFORE, TEXTAFTER,
//   split_at_delimiters                      TEXTSPLIT
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/core/value.h"

namespace tavix::text {

// |x| in plain decimal notation (every integer digit written, no exponent)
// with max(d, 0) digits after the point, a comma between groups of three
// integer digits when `commas` is set. The sign is never written. The
// digits are the shortest that read back as x, padded with zeros, so a
// number already rounded to d decimals shows no binary noise.
std::string format_fixed(int64_t d, bool commas, double x);

// The values of the decimal digits of a text from its first digit 1 to 9 on;
// every other character is skipped ("0050" gives 5, 0).
std::vector<uint8_t> decimal_digit_values(std::string_view text);

// The Thai words of a digit list, in groups of six with the million word
// between groups; an empty list gives the word for zero.
std::string thai_number_words(const std::vector<uint8_t>& digits);

// The text of one value: concise (a text as it is) or strict (a text in
// double quotes, inner quotes doubled). Numbers in the General form, errors
// by their literal, an array by its first element's plain text ("" for an
// error element or no element).
std::string value_to_text(const Value& v, bool strict);

// A match of a delimiter: character positions from 0, end exclusive.
struct Span {
  size_t start = 0;
  size_t end = 0;
};

// The element texts of a value (one for a value that is not an array), the
// empty ones included; the first error element is the result.
std::expected<std::vector<std::u32string>, CellError> delimiter_list(const Value& v);

// The non-overlapping matches of the delimiters in the text, left to right:
// at each position the first delimiter in list order that matches, or a
// longer later one that matches there too. Empty delimiters are ignored;
// with none left every position 0..length is an empty match. With
// `caseless`, characters compare by the first character of their lowercase
// mapping.
std::vector<Span> find_delimiters(std::u32string_view text,
                                  const std::vector<std::u32string>& delimiters, bool caseless);

// The pieces of the text between the matches (empty pieces included); the
// whole text as one piece when no delimiter is non-empty.
std::vector<std::u32string> split_at_delimiters(std::u32string_view text,
                                                const std::vector<std::u32string>& delimiters,
                                                bool caseless);

}  // namespace tavix::text
