// Read-only walks over a formula tree and the rectangle a reference covers.
//
// The dependency graph collects the ranges a formula reads, the evaluator
// resolves references, the formulas tab lists the functions a formula calls
// and the defined-name code asks whether a formula has relative references;
// they all share the one pre-order walk below.
//
// The walk never recurses: a left spine of 200,000 `+` nodes or a
// 100,000-deep intersection chain is walked from an explicit stack, which
// stays inside the walk's own frame for ordinary formulas (nothing is
// allocated) and moves to the heap only for deep or wide trees.
#pragma once

#include <string_view>
#include <vector>

#include "sheet/core/ref.h"
#include "sheet/formula/function_ref.h"
#include "sheet/formula/tree.h"

namespace tavix {

// Called once per node; may keep state between calls.
using NodeVisitor = FunctionRef<void(const FormulaExpr&)>;

// Calls `visit` on every node, each before its children. Children come in
// order: an array's rows and each row's elements; the child of a Unary or
// Paren node; a Binary node's left subtree, then its right one; a Function's
// arguments; a Call's callee, then its arguments. Leaves (a Structured
// reference included: its inside is not walked) have no children.
void for_each_node(const FormulaExpr& root, NodeVisitor visit);

// True when some Ref node has a relative part: a row or column without its
// `$` (for Rows and Cols references, a bound without it).
bool has_relative_references(const FormulaExpr& root);

// The names of the Function nodes in visiting order, repeats included, as
// stored (upper case). The views point into the tree and live as long as it.
std::vector<std::string_view> function_names(const FormulaExpr& root);

// The normalised rectangle a reference covers on its sheet (the sheet
// prefix is not looked at): a cell alone; an area from its smaller to its
// larger row and column; whole rows across every column; whole columns down
// every row. Absolute markers play no part.
RangeRef to_range(const Reference& ref) noexcept;

}  // namespace tavix
