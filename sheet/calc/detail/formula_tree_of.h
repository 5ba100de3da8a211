// The formula tree a cell's formula is walked by, without copying it: the
// record's shape with its anchor, else a parse of its text held by the
// caller. The graph build, the passes and the trial plans all walk cells
// this way, so each reads the same tree for a cell.
#pragma once

#include <utility>
#include <vector>

#include "common/memory/shared.h"
#include "sheet/core/ref.h"
#include "sheet/formula/language.h"
#include "sheet/model/formula_shapes.h"

namespace tavix::detail {

// The record's shape with its anchor (an absolute tree with A1), else a
// parse held in `hold` (anchor A1). Null when the text does not parse.
inline const FormulaExpr* formula_tree_of(const Formula& f, Shared<FormulaTree>& hold, CellRef& anchor) {
  const FormulaTree* tree = formula_shape(f, anchor);
  if (!tree) {
    hold = f.shared_tree();
    tree = hold.get();
    anchor = CellRef{};
  }
  return formula_expr(tree);
}

// The same, a parse kept at the end of `held` (a pass's or a plan's trees).
inline const FormulaExpr* formula_tree_of(const Formula& f, std::vector<Shared<FormulaTree>>& held, CellRef& anchor) {
  Shared<FormulaTree> hold;
  const FormulaExpr* root = formula_tree_of(f, hold, anchor);
  if (hold) held.push_back(std::move(hold));
  return root;
}

}  // namespace tavix::detail
