#include "sheet/calc/side_eval.h"

#include "sheet/calc/evaluator.h"
#include "sheet/calc/recalc_host.h"
#include "sheet/formula/parser.h"

namespace tavix {

Value evaluate_in_cell(const Workbook& workbook, uint64_t sheet, uint32_t row, uint32_t col, const FormulaExpr& tree) {
  uint64_t random = kSideRandomState;
  // No formula cells of its own: every cell reads as stored.
  RecalcRun run(workbook, PassCells{}, random, current_serial_now());
  return evaluate_formula(run, tree, sheet, row, col);
}

Value evaluate_formula_text(const Workbook& workbook, uint64_t sheet, uint32_t row, uint32_t col,
                            std::string_view text) {
  // The parser skips one leading "=" itself; a second one does not parse.
  auto tree = parse_formula(text);
  if (!tree) return Value::error(CellError::Name);
  return evaluate_in_cell(workbook, sheet, row, col, *tree);
}

}  // namespace tavix
