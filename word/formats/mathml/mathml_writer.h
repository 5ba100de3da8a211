// The MathML writer: one equation's linear text as a self-contained
// Presentation MathML `math` element, with the linear text kept in a
// "application/x-unicodemath" annotation so that a reader gets the exact
// text back. Runs become one `mi` a letter, numbers `mn`, operators `mo`;
// lists nested deeper than 64 levels are left out. One line, no
// indentation; never fails.
#pragma once

#include <string>
#include <string_view>

#include "word/doc/math.h"

namespace tavix::formats {

inline constexpr int kMathmlMaxDepth = 64;
inline constexpr std::string_view kMathmlNamespace = "http://www.w3.org/1998/Math/MathML";

std::string write_mathml(std::string_view linear, bool display);
// The wrapper around the nodes; an empty `linear` is printed from them.
std::string write_mathml_root(const word::MList& nodes, bool display, std::string_view linear);
void write_mathml_nodes(const word::MList& nodes, std::string& out, int depth, bool skip_ampersand);
// Whether a character is written as an `mo` element.
bool is_mathml_operator(char32_t c);

}  // namespace tavix::formats
