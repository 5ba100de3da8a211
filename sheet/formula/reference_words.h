// Reference words, sheet prefixes and table references.
//
// The tokenizer leaves references, names and table names as Word tokens,
// sheet prefixes as Sheet tokens and table brackets as Struct tokens; the
// parser hands each of them to the routines here, which decide what the word
// is and consume the tokens that belong to it (`:` and a second word, a
// trim operator, `#`, a bracket). Nothing is looked up in a workbook: a
// missing sheet, name or table shows up at evaluation.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "sheet/formula/tokenizer.h"
#include "sheet/formula/tree.h"

namespace tavix {

// The outcome of one step of the parser: done, or the first error.
using ParseStatus = std::expected<void, ParseError>;

// The error `message` followed by the description of `found` (the token
// just consumed), at the start of the token after it: the form of most
// messages.
std::unexpected<ParseError> fail_found(TokenCursor& cur, std::string_view message, const Token& found);

// The parser writes every node straight into the slot that holds it (the
// result, an argument, a child's box) rather than returning it, so a node
// is never moved on its way into the tree, apart from the left operand of
// an operator, which only shows itself to be one after it was read.
// Turns `node` into `op` over what `node` held.
void wrap_unary(FormulaExpr& node, UnaryOp op);
// Turns `node` into `op` with what `node` held as the left operand.
void wrap_binary(FormulaExpr& node, BinaryOp op, std::unique_ptr<FormulaExpr> right);

// Reads into `out` the operand that starts with the Word token `word` just
// consumed: a table reference when a Struct follows and the word is not a
// complete cell reference, otherwise `parse_reference_word` without a sheet
// prefix.
ParseStatus parse_word_operand(TokenCursor& cur, std::string_view word, FormulaExpr& out);
// Reads into `out` the operand after the Sheet token `sheet` just consumed
// (a copy: the cursor reads on).
ParseStatus parse_sheet_operand(TokenCursor& cur, const Token& sheet, FormulaExpr& out);
// Reads the Struct token just consumed, whose text is `bracket`, with no
// table name.
ParseStatus parse_bare_structured_operand(TokenCursor& cur, std::string_view bracket, FormulaExpr& out);

// A cell, an area, whole rows or columns (possibly trimmed, or a spill), or
// a name, from `word` with the prefix `sheet`, into `out`; consumes what
// follows the word as far as it belongs to the reference.
ParseStatus parse_reference_word(TokenCursor& cur, SheetSpec&& sheet, std::string_view word, FormulaExpr& out);

// The text between a table reference's outer brackets, with the table name
// (empty when none was written); the message on failure (without position).
std::expected<StructuredRef, std::string> parse_structured_ref(std::string_view table, std::string_view text);

// "#All", "#Data", "#Headers", "#Totals", "#This Row", trimmed, ASCII case
// ignored; nothing for any other text.
std::optional<TableItem> table_item_code(std::string_view text) noexcept;

// A column name with its escape apostrophes removed; an unescaped `[` or
// `]` is an error naming the whole text.
std::expected<std::string, std::string> parse_table_column(std::string_view text);

// A complete A1 cell reference (`$` markers, 1-3 letters, 1-7 digits,
// nothing after); nothing otherwise.
std::optional<CellAddr> parse_cell_word(std::string_view word) noexcept;

// One bound of a whole-column (`$A`, `$$A`, `xfd`) or whole-row (`$3`)
// reference: 0-based index and whether the text starts with `$`.
struct LineBound {
  uint32_t index = 0;
  bool absolute = false;
};
std::optional<LineBound> parse_column_bound(std::string_view text) noexcept;
std::optional<LineBound> parse_row_bound(std::string_view text) noexcept;

}  // namespace tavix
