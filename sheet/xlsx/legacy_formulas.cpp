/*
 * Walks the formula cells of each sheet, asks the formula language for the legacy reading of each
 * candidate, and stores the replacements after the walk. Array formulas, cells marked dynamic and
 * cells claimed by the callback are passed over first.
 */
#include "sheet/xlsx/legacy_formulas.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "sheet/formula/language.h"
#include "sheet/model/formula_shapes.h"
#include "sheet/xlsx/writers/dynamic_arrays.h"

namespace tavix {

std::size_t evaluate_formulas_as_written(Workbook& workbook, std::span<const std::vector<CellRef>> dynamic,
                                         FunctionRef<bool(std::size_t, CellRef)> leave) {
  std::size_t rewritten = 0;
  for (std::size_t s = 0; s < workbook.sheets.size(); ++s) {
    const Sheet& sheet = *workbook.sheets[s];
    // Gives the reference below something to bind to when the list has no entry for this sheet.
    const std::vector<CellRef> none;
    const std::vector<CellRef>& marked = s < dynamic.size() ? dynamic[s] : none;
    // The cells of one shape share the answer: a column of a million copies
    // of a formula that needs no "@" is looked at once.
    std::unordered_map<const FormulaTree*, bool> shape_differs;
    // Replacements are collected first, so the cell store is not changed while it is being walked,
    // and a sheet without any is not opened for writing.
    std::vector<std::pair<CellRef, Shared<Formula>>> rewrites;
    sheet.cells.for_each_formula_cell([&](uint32_t row, uint32_t col, const Cell& cell) {
      if (cell.formula->array) return;
      const CellRef at{row, col};
      if (std::binary_search(marked.begin(), marked.end(), at) || leave(s, at)) return;
      CellRef anchor;
      if (const FormulaTree* shape = formula_shape(*cell.formula, anchor)) {
        auto it = shape_differs.find(shape);
        if (it == shape_differs.end()) {
          const FormulaExpr* root = formula_expr(shape);
          it = shape_differs.emplace(shape, root && legacy_formula_differs(workbook, s, at.row, at.col, *root)).first;
        }
        // A shape that differs still goes through legacy_formula cell by cell, since the new
        // formula is built for its own position.
        if (!it->second) return;
      }
      if (auto legacy = legacy_formula(workbook, s, at.row, at.col, *cell.formula)) {
        rewrites.emplace_back(at, Shared<Formula>::make(std::move(*legacy)));
      }
    });
    if (rewrites.empty()) continue;
    Sheet* target = workbook.sheet_mut(s);
    for (auto& [at, formula] : rewrites) {
      if (CellHandle cell = target->cells.get_mut(at.row, at.col)) cell->formula = std::move(formula);
    }
    rewritten += rewrites.size();
  }
  return rewritten;
}

}  // namespace tavix
