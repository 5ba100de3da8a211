// Evaluating one formula cell inside a pass (the pass record and host are
// in recalc_host.h).
//
// `evaluate_cell` answers the value of a cell in the current pass:
//  - a cell already Done answers its value;
//  - a cell that is no formula cell of the pass answers what the sheet
//    stores;
//  - a cell that is Open (its evaluation is under way, or parked) is a
//    circular reference: #CIRC! and the cell is listed as circular, or in
//    iterative mode the previous iteration's value;
//  - otherwise its formula is evaluated now, so a formula always sees the
//    new values of the formula cells it reads, whatever order the driver
//    asks in. The result is fitted to a legacy array range, an empty result
//    becomes 0, and an array of two or more rows or columns is recorded as a
//    spill anchored at the cell when the cells it would cover are free
//    (#SPILL! otherwise).
// Nothing is written to the sheets here.
//
// A chain of any depth is evaluated in bounded machine stack: see the
// "Deep chains" note of recalc_host.h.
#pragma once

#include <vector>

#include "sheet/calc/recalc_host.h"

namespace tavix {

// The value of the cell in this pass, evaluating its formula when needed.
Value evaluate_cell(RecalcRun& run, const CellKey& key);
// The same for a cell of the pass whose entry the caller holds.
Value evaluate_cell(RecalcRun& run, PassCell& cell);

// Evaluates a fresh pass (every cell waiting, nothing recorded) whose
// formulas are all plain and read the pass's formula cells only in their
// own column, every one strictly below itself or every one strictly above,
// at least half of them reading some (and of its first 256 cells too): in
// rows from the far end, each cell after what it reads, with no walk to
// order them. False, with nothing done, for any other pass (functions,
// arrays, sideways or mixed reads, iterative calculation, mostly formulas
// reading nothing of the pass).
bool evaluate_in_row_order(RecalcRun& run);
// The formula cells evaluate_in_row_order finished since the process
// started.
uint64_t row_order_cells_finished() noexcept;
// The evaluations since the process started whose result named an area
// holding the formula's own cell: #CIRC!, the area's formulas read without
// building its array.
uint64_t self_holding_results() noexcept;
// Whether formulas of values, value operators and single-cell references
// take their short ways (cell_eval.cpp: run from a list of their nodes,
// and evaluated after the waiting formulas they read). On by default; tests
// turn it off to compare against the general evaluation.
void use_plain_formula_paths(bool on) noexcept;
// The nodes of a formula of values, value operators and single-cell
// references in the order the evaluator finishes them (operands before
// their operator, left before right); false, with no steps, for any other
// formula or while the short ways are off.
bool plain_formula_steps(const FormulaExpr& root, std::vector<const FormulaExpr*>& steps);

// Whether the formula's root is a call whose array result keeps its empty
// elements (GROUPBY, PIVOTBY): their cells' values may be empty.
bool keeps_empty_elements(const FormulaExpr& root);

// The result of a legacy array formula shaped to its range: a scalar fills
// it, a single row or column repeats, positions beyond the result are #N/A;
// above 16,000,000 cells #NUM!.
Value fit_to_array_range(const Value& result, const RangeRef& range);

// Whether the cell store holds, inside the area, a cell other than the
// anchor whose value is not empty or that has a formula.
bool spill_area_occupied(const Sheet& sheet, CellRef anchor, const RangeRef& area);

// Whether an array anchored at the cell may spill at evaluation time: it
// stays on the sheet, meets no merged range, its anchor is in no table, its
// area is free in the cell store, and no stored spill of an anchor outside
// the pass lies in its way.
bool spill_fits(const RecalcRun& run, const Sheet& sheet, const CellKey& anchor, const Array& array);

}  // namespace tavix
