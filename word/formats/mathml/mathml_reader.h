// The MathML reader: a Presentation MathML `math` element (the small tree
// the HTML reader gathers, or a .mml file's) as one equation's linear text
// and its display flag. The writer's "application/x-unicodemath"
// annotation is preferred, so exported equations come back exactly; else
// the markup is read into equation nodes (token elements as runs, layout
// elements as fractions, scripts, roots, n-ary operators, limits, accents,
// bars, delimiters, enclosures, phantoms, arrays and matrices; unknown
// elements read through) and printed as linear text; else a TeX annotation.
//
// Bounds: elements deeper than 64 levels and those past a budget of 20,000
// read nothing; a table keeps 256 rows of 256 cells. Never fails: a math
// element without text gives none.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "word/doc/math.h"
#include "word/formats/html/html_math.h"

namespace tavix::formats {

inline constexpr int kMathmlReadMaxDepth = 64;
inline constexpr std::size_t kMathmlReadBudget = 20000;
inline constexpr std::size_t kMathmlMaxTableRows = 256;

// The equation nodes of one element; `budget` shrinks by one an element.
word::MList read_mathml_node(const HtmlNode& element, int depth, std::size_t& budget);
// Consecutive siblings: a function name joins its argument, an n-ary
// operator its body.
word::MList read_mathml_siblings(std::span<const HtmlNode* const> elements, int depth, std::size_t& budget);

// The first equation of a MathML document's text (a .mml file's); none
// when no math element yields one.
std::optional<MathReading> read_mathml_text(std::string_view text);

}  // namespace tavix::formats
