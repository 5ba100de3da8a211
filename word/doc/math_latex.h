// LaTeX math expressions as equations, and equations as LaTeX.
//
// Reading takes the body of a math expression (without "$" or an
// environment around it) and never fails: unknown control words stay as
// text ("\foo"), unbalanced braces are tolerated, and what cannot start an
// atom is skipped. Only the first 20,000 code points are read; lists, atoms
// and arguments nested deeper than 64 levels end the parse (the rest of the
// input is ignored), and scripts and n-ary operands are never attached to a
// node already nested 32 levels deep, so the stack and the tree stay bounded
// whatever the input.
//
// Writing gives one line of LaTeX math text; nodes deeper than 64 levels
// keep their commands and braces but lose their contents.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "word/doc/math.h"

namespace tavix::word {

inline constexpr std::size_t kLatexMaxChars = 20000;
inline constexpr int kLatexMaxDepth = 64;

enum class LatexTokenKind : std::uint8_t { BeginGroup, EndGroup, Superscript, Subscript, AlignTab, RowBreak, Char, Command };

struct LatexToken {
  LatexTokenKind kind = LatexTokenKind::Char;
  char32_t c = 0;    // for Char
  std::string name;  // for Command: the control word without its backslash
  friend bool operator==(const LatexToken&, const LatexToken&) = default;
};

// The tokens of at most the first 20,000 code points of `text`.
std::vector<LatexToken> latex_tokens(std::string_view text);

// The equation of a LaTeX math expression.
MList latex_to_math(std::string_view text);
inline MList math_from_latex(std::string_view text) { return latex_to_math(text); }

// The LaTeX text of an equation, trimmed of white space at both ends.
std::string math_to_latex(const MList& list);

// The LaTeX text of one delimiter character ("." for none, "\{", "\langle ").
std::string latex_delimiter_text(std::optional<char32_t> c);

// --- LaTeX math and the linear format ---
//
// Both conversions go through the equation (math_parse_linear with
// math_to_latex, latex_to_math with math_to_linear), which keeps the
// grouping of scripts, n-ary operands, function applications and fractions,
// so what is written is valid LaTeX and what is read is the linear form of
// the equation the source shows. Neither fails. The symbol table, its
// aliases, the function names and the bracket matching below are kept for
// the LaTeX reader and for callers that rewrite text without an equation.

// The LaTeX math body of linear text.
std::string latex_math_from_linear(std::string_view text);
// The flat form of a text: "#", "$", "%", "&", "\", braces, control
// characters and a "^" right after a "^" dropped.
std::string strip_latex_math_specials(std::string_view text);
// The character of a math command name (without its backslash): the symbol
// table first, then the aliases ("le", "mid", ...); none for anything else.
std::optional<char32_t> latex_symbol_for_command(std::string_view name);
// The first command of the symbol table for a character.
std::optional<std::string_view> latex_command_for_symbol(char32_t c);
// The 32 function names written as commands ("sin", "lim", "Pr", ...).
bool is_latex_math_function(std::string_view name);
// For each position holding `open`, the position of its matching `close`.
std::vector<std::optional<std::size_t>> match_latex_brackets(std::u32string_view chars, char32_t open, char32_t close);
// The linear text of a LaTeX math source (between "$", in an environment).
std::string latex_math_to_linear(std::string_view source);

}  // namespace tavix::word
