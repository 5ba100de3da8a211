// Loading formula nodes ahead of the walks that read them.
//
// A formula's nodes are separate heap blocks; once a million formulas are
// parsed they lie scattered, and a walk over the formulas in cell order
// waits for memory at nearly every node. The walks (the graph build, a
// pass) therefore ask for the nodes of the formulas a few cells ahead, in
// stages: the root first, then, some cells later and the root in cache by
// then, the nodes under it, a level at a time.
#pragma once

#include "sheet/calc/calc_state.h"
#include "sheet/formula/tree.h"

namespace tavix {

// Starts loading a node (it spans two or three lines, its kind at the end).
inline void prefetch_node(const FormulaExpr* e) noexcept { prefetch_span(e, sizeof(FormulaExpr)); }

// Starts loading the nodes `depth` levels under `e` (1: its children), at
// most `budget` of them; reads `e` and the levels between, which an earlier
// stage loaded. The recursion is as deep as `depth`: callers pass 1 or 2.
inline void prefetch_level(const FormulaExpr& e, unsigned depth, unsigned& budget) noexcept {
  const auto under = [&](const FormulaExpr* child) {
    if (!child || budget == 0) return;
    if (depth == 1) {
      prefetch_node(child);
      --budget;
    } else {
      prefetch_level(*child, depth - 1, budget);
    }
  };
  switch (e.kind()) {
    case ExprKind::Binary:
      under(e.as_binary().left.get());
      under(e.as_binary().right.get());
      return;
    case ExprKind::Unary: under(e.as_unary().child.get()); return;
    case ExprKind::Paren: under(e.as_paren().child.get()); return;
    case ExprKind::Function:
      for (const FormulaExpr& a : e.as_function().args) under(&a);
      return;
    default: return;
  }
}

// The same with a budget of 8 nodes: the nodes of a wider formula would not
// stay in cache until its walk anyway.
inline void prefetch_level(const FormulaExpr& e, unsigned depth) noexcept {
  unsigned budget = 8;
  prefetch_level(e, depth, budget);
}

}  // namespace tavix
