// Filling and maintaining the dependency graph of a calculation state
// (calc_state.h) from a workbook's formulas.
//
//  - build_dependencies: the whole graph afresh, when a window's workbook is
//    installed, replaced or restructured (a full recalculation starts here;
//    undo, redo, a failed command's restore and Insert Copied Cells call it
//    after putting a workbook back).
//  - set_formula_dependencies / remove_formula_dependencies: one formula
//    cell at a time when cells change; compact_span_indexes once after the
//    batch and before any dependents are looked up.
//
// What a formula reads is found by walking its parsed tree once
// (collect_references): the trees and shapes kept with the formulas are
// walked in place (a shape with its anchor added to each relative part),
// never re-parsed or copied, and the walk keeps its own stack, so a formula
// of any depth is collected in constant thread stack.
//
// A formula whose reads cannot be known statically is marked volatile and
// recomputed at every recalculation instead: NOW, TODAY, RAND, RANDBETWEEN,
// RANDARRAY, OFFSET, INDIRECT, CELL, INFO, any defined name or table
// reference, any function that is neither a registered worksheet function
// nor a form the evaluator handles itself (a misspelt or user-defined
// name), and SUMIF/AVERAGEIF whose sum range is computed.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "sheet/calc/calc_state.h"
#include "sheet/calc/recalc_host.h"
#include "sheet/formula/tree.h"
#include "sheet/model/workbook.h"

namespace tavix {

class InPlaceBands;

// One column span of a split range.
struct SheetColumnSpan {
  uint64_t sheet = 0;
  uint32_t col = 0;
  uint32_t first_row = 0;
  uint32_t last_row = 0;

  friend bool operator==(const SheetColumnSpan&, const SheetColumnSpan&) = default;
  friend auto operator<=>(const SheetColumnSpan&, const SheetColumnSpan&) = default;
};

// A formula's ranges split the way the graph keeps them, each list sorted
// and without repeats.
struct ClassifiedRefs {
  std::vector<CellKey> cells;                  // ranges of one cell
  std::vector<SheetColumnSpan> column_spans;   // ranges of 1..64 columns, one per column
  std::vector<SheetRange> areas;               // ranges of 65 columns or more
};

// Splits ranges: one cell; else 1 to 64 columns, one column span each; else
// a wide area. A range given with its corners swapped is taken normalised.
ClassifiedRefs classify_references(std::span<const SheetRange> ranges);

// What the formula `tree`, held by a cell of sheet position `sheet`, reads:
// its ranges in walk order (parents before children) and whether it is
// volatile. Sheet names are looked up in `workbook`; a reference to a sheet
// that does not exist contributes nothing.
FormulaRefs collect_references(const FormulaExpr& tree, const Workbook& workbook, uint64_t sheet);
// The same for a shape anchored at `anchor` (sheet/model/formula_shapes.h):
// what the record's absolute tree reads.
FormulaRefs collect_references(const FormulaExpr& tree, const Workbook& workbook, uint64_t sheet, CellRef anchor);

// Empties the seven graph collections and records every formula of the
// workbook whose text parses, sheet by sheet, rows then columns; then
// compacts. circular_cells, random_state and last_eval_count are kept.
// A workbook of recalc_parallel_threshold() slots or more, with four
// workers or more (detail/parallel.h), has its cells gone through on the
// workers first, slice by slice, and recorded in order on one of them:
// the graph, the pass and the layout of every table are the same as a
// build in one thread gives.
void build_dependencies(CalcState& calc, const Workbook& workbook);
// The same, also adding every formula cell it records to `pass` with its
// tree and array flag, in the order met (ascending keys): exactly the cells
// a full recalculation evaluates, gathered without a second walk over the
// formulas.
void build_dependencies(CalcState& calc, const Workbook& workbook, GatheredPass& pass);
// The same, leaving the cells of `unchanged` (ascending) out of `pass`:
// they are recorded in the graph but not evaluated.
void build_dependencies(CalcState& calc, const Workbook& workbook, GatheredPass& pass,
                        std::span<const CellKey> unchanged);
// The same, leaving out of `pass` the cells of the bands `in_place`
// evaluated already (detail/parallel.h) too.
void build_dependencies(CalcState& calc, const Workbook& workbook, GatheredPass& pass,
                        std::span<const CellKey> unchanged, const InPlaceBands& in_place);

// Records that the formula cell reads `refs`, replacing what was recorded
// for it. Leaves the touched span indexes dirty until compaction.
void set_formula_dependencies(CalcState& calc, const CellKey& cell, FormulaRefs refs);

// Forgets everything recorded for the cell; nothing when it is no recorded
// formula cell.
void remove_formula_dependencies(CalcState& calc, const CellKey& cell);

// Compacts every dirty span index, frees those that became empty and
// empties both dirty sets.
void compact_span_indexes(CalcState& calc);

// The recording step of an incremental recalculation for one changed cell:
// when the cell exists and holds a formula that parses, its references are
// collected and set; otherwise whatever was recorded for it is removed.
// True when the cell is now a formula cell of the graph. (The driver deals
// with the spill and the #NAME? of a cell that stopped being one.)
bool update_formula_dependencies(CalcState& calc, const Workbook& workbook, const CellKey& cell);

}  // namespace tavix
