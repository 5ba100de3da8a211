// The formula parser: formula text into a formula tree
// (tree.h), or a ParseError with its message and byte position.
//
// A precedence-climbing parser over the tokens of tokenizer.h. Left-assoc-
// iative chains (`1+1+...`, `A1 A1 ...`, `f(1)(1)...`, `5%%...`) are built by
// the loop of one activation, so their length costs no stack; only real
// nesting (parentheses, prefix operators, right operands, arguments) opens
// activations, and more than 256 of them fail with "formula is nested too
// deeply".
//
// Binding powers: `:` and the trim operators 90, blank (intersection) 85,
// `,` (union, inside parentheses only) 80, `%` 70 (postfix), prefix `-`/`+`
// read their operand at 60, `^` 50, `*` `/` 40, `+` `-` 30, `&` 20,
// comparisons 10; prefix `@` reads a single primary (95). All binary
// operators are left-associative: `2^3^2` is `(2^3)^2`, `-2^2` is `(-2)^2`.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "sheet/formula/tokenizer.h"
#include "sheet/formula/tree.h"

namespace tavix {

// The maximum of nested expression activations, and of arguments of a call.
// The one depth rule of every formula read: a tree from a file (a BIFF
// record) is refused when the text it prints would need more activations
// (formula_nesting), and the analyses of a tree go as deep.
inline constexpr int kMaxFormulaDepth = 256;
inline constexpr size_t kMaxFormulaArguments = 255;

// The binding power the parser gives a binary operator (above).
int binary_power(BinaryOp op) noexcept;

// The expression activations the parser opens, at most, to read the text
// formula_to_text prints for the tree: a chain of left operands, postfix
// operators and call parentheses costs none; a right operand, a prefix
// operator's operand, the inside of parentheses and an argument one each.
// The text parses when this is at most kMaxFormulaDepth.
int formula_nesting(const FormulaExpr& root);

// Formula text as typed: one leading "=" is removed (positions
// count from the character after it), then the text is tokenized and
// parsed. (The model's `parse_formula_text` of formula_language.h goes
// through the installed language, which calls this.)
std::expected<FormulaExpr, ParseError> parse_formula(std::string_view text);

// The stored name of a called function: ASCII upper case; "_xlfn._xlws.",
// "_xlfn." or "_xlws." removed; "_xludf.x" kept as "_xludf." + "X".
std::string normalize_function_name(std::string_view name);

// A token as messages show it: "`)`", "`,`", "end of formula", or the
// token's text form (`Number(3.0)`, `Op("*")`).
std::string describe_token(const Token& t);

}  // namespace tavix
