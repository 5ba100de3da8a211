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

}  // namespace tavix::word
