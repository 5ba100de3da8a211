// Keeping a workbook window's formula values up to date after a change.
//
// Each window holds a CalcState (calc_state.h) beside its workbook. Two
// entries (and a third, recalculate_after_moving_rows below, a full
// recalculation that knows which formulas a sort leaves as they were):
//  - recalculate_workbook: everything afresh. Rebuilds the dependency graph,
//    forgets every sheet's spilled results and evaluates every formula cell
//    whose text parses (one that does not keeps its stored value). A new
//    window, a structural change, Calculate Now and a loaded document come
//    here.
//  - recalculate_changed_cells: after a command wrote some cells (their new
//    contents already in the workbook). Records the changed formulas in the
//    graph, gathers the seeds (the changed cells, the spills a change lands
//    in or may unblock, the spill areas that changed or vanished), takes
//    every formula that depends on a seed plus every volatile formula, and
//    evaluates exactly those. A typed formula whose text does not parse
//    shows #NAME?. In manual calculation mode only the changed formula cells
//    themselves are evaluated; nothing records what else is stale until
//    Calculate Now.
// Both end in evaluate_cells (passes.h).
//
// With TABELLIUM_PROFILE in the environment (any value, empty too) each
// pass prints its timings to standard error, and an incremental
// recalculation in an automatic mode ends with
//   recalc: <seeds> seeds, closure <cells> cells <t1> ms, run <t2> ms
// while one after moved rows starts with
//   moved rows: <n> formulas keep their values, <t> ms
// TABELLIUM_PROFILE=2 adds lines that split the steps further: the graph's
// build, the parts of a pass, the levels of the workers, a full
// recalculation's whole time.
#pragma once

#include <span>
#include <vector>

#include "sheet/calc/calc_state.h"
#include "sheet/model/workbook.h"

namespace tavix {

// Full recalculation.
void recalculate_workbook(CalcState& calc, Workbook& workbook);

// Starts the threads that large recalculations share out their work to,
// so that the first of them does not wait for the threads to start; they
// start one another in the background, and this returns at once. Without
// it they start with the first recalculation that needs them.
void start_recalc_workers();

// Rows first_row..last_row of one sheet that were put in another order
// between columns first_col..last_col: each moved whole (value, formula as
// a copy of itself at the new row, style), nothing else changed.
struct MovedRows {
  uint64_t sheet = 0;
  uint32_t first_row = 0;
  uint32_t last_row = 0;
  uint32_t first_col = 0;
  uint32_t last_col = 0;
};

// The formula cells of the moved block that provably keep the values they
// hold (moved_rows.cpp says when), ascending. Read on the workbook after
// the move, whose values were up to date before it.
std::vector<CellKey> formulas_keeping_values(const Workbook& workbook, const MovedRows& moved);

// Full recalculation after such a move: the graph rebuilt and every
// formula evaluated as recalculate_workbook does, except the formulas that
// keep their values, which are left as they are (in automatic mode without
// iterative calculation; otherwise recalculate_workbook itself). The
// results are those of recalculate_workbook.
void recalculate_after_moving_rows(CalcState& calc, Workbook& workbook, const MovedRows& moved);

// Incremental recalculation after the given cells changed. Keys may name
// constants, formulas, empty cells and sheets that do not exist; they may
// repeat.
void recalculate_changed_cells(CalcState& calc, Workbook& workbook, std::span<const CellKey> changed);

}  // namespace tavix
