// Equation characters: the styled mathematical letters and digits, the
// control words that stand for one character, and small conversions the
// equation readers and the layout share.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "word/doc/math.h"

namespace tavix::word {

// The Mathematical Alphanumeric Symbols character for a letter or digit in
// a style and letter family, or `c` itself when the combination has none.
char32_t math_variant_char(char32_t c, bool bold, bool italic, MathScr variant);

// The character of a control word (without its backslash): the fixed table,
// then "double", "script" or "fraktur" followed by one ASCII letter or digit.
std::optional<char32_t> math_keyword_char(std::string_view word);

// The first control word in table order that stands for `c`, or none.
std::optional<std::string_view> math_keyword_for_char(char32_t c);

// The number of control words in the fixed table.
std::size_t math_keyword_count();

// One equation character code per character: code point * 16, style 0.
std::vector<std::uint32_t> math_codes_from_text(std::string_view text);

// Row-list equality of equation arrays and of matrices.
bool math_rows_equal(const std::vector<MList>& a, const std::vector<MList>& b);
bool math_rows_equal(const std::vector<std::vector<MList>>& a, const std::vector<std::vector<MList>>& b);

// A style applied to every run of an equation, however deep: a given `sty`
// replaces the run's, a `scr` other than roman replaces the run's, and
// `nor` can be set but never cleared.
struct MathStyleOverride {
  std::optional<MathSty> sty;
  MathScr scr = MathScr::roman;
  bool nor = false;
};
MList math_apply_run_style(MList list, const MathStyleOverride& style);

// The 38 function names ("sin", "lim", ...) that the equation formats
// write upright, and the ten of them that take a limit below.
bool math_is_function_name(std::u32string_view name);
bool math_is_function_name(std::string_view name);
bool math_is_limit_function_name(std::u32string_view name);
bool math_is_limit_function_name(std::string_view name);
// The 38 function names themselves, for searches within a text.
std::span<const std::string_view> math_function_names();

// The n-ary operator characters (sums, products, integrals, ...).
bool math_is_nary_char(char32_t c);

}  // namespace tavix::word
