// Private: the children of a formula node, for the walks that keep their own
// stack instead of recursing (node_stack.h). This is the one place that
// knows where each kind of node keeps its children.
//
// Written order is the order of the formula's text: array elements row by
// row, a left operand before the right one, a callee before its arguments.
// A walk that pops its next node from a stack pushes the children last
// first, so that they come off the stack in written order.
#pragma once

#include <cstddef>

#include "sheet/formula/tree.h"

namespace tavix::detail {

// Calls `box` on each owned child slot of `e` (a std::unique_ptr, which may
// be empty) and `list` on each list of children (arguments, an array row),
// in written order, or in the reverse order with `LastFirst`; a list itself
// is given whole. `Node` is FormulaExpr or const FormulaExpr.
template <bool LastFirst = false, class Node, class Box, class List>
void for_each_child_slot(Node& e, Box&& box, List&& list) {
  switch (e.kind()) {
    case ExprKind::Array: {
      auto& rows = e.as_array().rows;
      if constexpr (LastFirst) {
        for (std::size_t r = rows.size(); r-- > 0;) list(rows[r]);
      } else {
        for (auto& row : rows) list(row);
      }
      break;
    }
    case ExprKind::Unary: box(e.as_unary().child); break;
    case ExprKind::Binary:
      if constexpr (LastFirst) {
        box(e.as_binary().right);
        box(e.as_binary().left);
      } else {
        box(e.as_binary().left);
        box(e.as_binary().right);
      }
      break;
    case ExprKind::Function: list(e.as_function().args); break;
    case ExprKind::Call:
      if constexpr (LastFirst) {
        list(e.as_call().args);
        box(e.as_call().callee);
      } else {
        box(e.as_call().callee);
        list(e.as_call().args);
      }
      break;
    case ExprKind::Paren: box(e.as_paren().child); break;
    default: break;
  }
}

// Calls `visit` on each child of `e` in written order; each child comes
// with the constness of `Node`.
template <class Node, class Visit>
void for_each_child(Node& e, Visit&& visit) {
  for_each_child_slot(
      e,
      [&](auto& p) {
        if (p) visit(static_cast<Node&>(*p));
      },
      [&](auto& xs) {
        for (auto& x : xs) visit(x);
      });
}

// Calls `visit` on the same children in the reverse of written order.
template <class Node, class Visit>
void for_each_child_last_first(Node& e, Visit&& visit) {
  for_each_child_slot<true>(
      e,
      [&](auto& p) {
        if (p) visit(static_cast<Node&>(*p));
      },
      [&](auto& xs) {
        for (std::size_t i = xs.size(); i-- > 0;) visit(xs[i]);
      });
}

}  // namespace tavix::detail
