// Rewriting the references of a formula tree: copies and fills (relative
// parts move), sheet renames and sheet deletions. Structural edits of a sheet
// (structural.h) use the same walk.
//
// A rewrite takes the tree over and gives back the rewritten tree: trees
// that are shared (the model's cached trees) are never changed, so a caller
// holding one passes a copy. Untouched subtrees stay where they are; lists
// of arguments and array elements keep their storage. A reference that can
// no longer be expressed becomes the error node #REF! (the printer drops a
// spill or trim operator around it). No rewrite fails.
//
// Sheet names are compared without regard to ASCII letter case (A-Z equal
// a-z; every other character exactly).
//
// The walk never recurses: any depth of tree is rewritten from an explicit
// stack.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "sheet/formula/function_ref.h"
#include "sheet/formula/tree.h"

namespace tavix {

// A rewrite rule: given a node whose children are already rewritten, leaves
// it or replaces it in place (`node = FormulaExpr::error(CellError::Ref)`).
// It may keep state between calls.
using NodeRule = FunctionRef<void(FormulaExpr& node)>;

// Passes every node to `rule` exactly once, children before parents, left
// to right: an array's elements row by row; a Unary or Paren child; a Binary
// node's left operand, then its right one; a Function's arguments; a Call's
// callee, then its arguments. What the rule leaves in a node's place stays
// in the tree.
FormulaExpr rewrite_references(FormulaExpr root, NodeRule rule);

// For a formula copied or filled `drow` rows down and `dcol` columns right:
// every part of a reference without its `$` moves by the offsets; a
// reference with a moved part off the sheet becomes #REF!. Absolute parts
// never move; sheet prefixes and markers stay.
FormulaExpr shift_references(FormulaExpr root, int64_t drow, int64_t dcol);

// As shift_references, but moved rows wrap modulo 1,048,576 and moved
// columns modulo 16,384 (so -1 is the last row or column) and nothing
// becomes #REF!. Defined names keep their relative references relative to
// A1 this way.
FormulaExpr shift_references_wrapping(FormulaExpr root, int64_t drow, int64_t dcol);

// One reference moved as shift_references_wrapping moves the references of
// a tree.
void shift_reference_wrapping(Reference& ref, int64_t drow, int64_t dcol) noexcept;

// Every reference prefix naming `old_name` (either end of a 3-D prefix on
// its own) takes `new_name`, and so does the sheet part of a name written
// `Old!Word`.
FormulaExpr rename_sheet_references(FormulaExpr root, std::string_view old_name, std::string_view new_name);

// Removes the references to the sheet `deleted`: a single-sheet reference to
// it becomes #REF!; a 3-D reference that ends on it ends one sheet further
// in (a 3-D reference of that sheet alone becomes #REF!). `sheets` is the
// workbook's sheet list in tab order, the deleted sheet still among them;
// a 3-D reference whose ends are not both in it is left as it is.
FormulaExpr drop_sheet_references(FormulaExpr root, std::string_view deleted,
                                  std::span<const std::string_view> sheets);

}  // namespace tavix
