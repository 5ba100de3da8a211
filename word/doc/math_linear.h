// The linear equation format: an equation as one line of text ("a/b",
// "x^2", "√(n&x)", "■(a&b@c&d)") and back.
//
// Reading never fails: text that forms no structure stays as text. Work is
// bounded before it is done: only the first 20,000 characters are read,
// nesting stops at depth 64, a parse takes at most 400,000 steps, and an
// operator never wraps a node whose subtree already reaches depth 32. Past a
// limit the rest of the input becomes one run.
//
// Writing gives text that reads back to the same structure, except for run
// formatting and the fields the reader always sets itself; lists nested more
// than 64 levels below the written list are left out.
#pragma once

#include <string>
#include <string_view>

#include "word/doc/math.h"

namespace tavix::word {

inline constexpr std::size_t kLinearMaxChars = 20000;
inline constexpr int kLinearMaxDepth = 64;
inline constexpr std::size_t kLinearMaxSteps = 400000;

// The node list of linear-format text (empty for empty text).
MList math_parse_linear(std::string_view text);

// The linear-format text of a node list.
std::string math_to_linear(const MList& list);
// Appends the linear-format text of a node list to `out`.
void math_write_linear(const MList& list, std::string& out);

// True when a top-level run with `nor` and `lit` clear holds "#": the
// equation carries a number.
bool math_list_has_number_mark(const MList& list);
inline bool math_has_number_mark(const MList& list) { return math_list_has_number_mark(list); }

// True for the operator characters of the linear format (space, "+", "=",
// the relations and arrows, the closing brackets, ...).
bool is_linear_operator(char32_t c);

// A list that is exactly one Delim with "(" ")" (or no delimiters) and one
// element gives that element's nodes; any other list is returned as it is.
MList unwrap_paren_group(MList list);

// Adjacent equally formatted runs joined (the run merging of the records).
inline MList math_normalize(MList list) { return math_merge_runs(std::move(list)); }

}  // namespace tavix::word
