// Carrying the results of an evaluation pass into the workbook: the value of
// every evaluated formula cell, and the spills of dynamic-array formulas
// laid out over the cells below and to the right of their anchors.
//
// Every spill is checked again at write time, anchors in ascending CellKey
// order, so of two overlapping new spills the first anchor wins and the
// other shows #SPILL!. The write-back returns the seeds of the next pass:
// the formulas that read a spill area that appeared, moved, shrank, grew,
// vanished or got other values, the volatile formulas once per
// recalculation when the pass spilled anything, and the #SPILL! anchors up
// and to the left of freed areas (their spill may fit now). A spill that
// came back with the same area and the same values seeds nothing: its
// readers already read those values.
//
// Writes are made only where something changes: a result equal to the
// stored value leaves the cell's band shared with every undo snapshot, and
// a sheet with nothing to change is not taken for writing.
#pragma once

#include <span>
#include <vector>

#include "sheet/calc/calc_state.h"
#include "sheet/calc/recalc_host.h"
#include "sheet/model/workbook.h"

namespace tavix {

// Writes the Done values of `cells` and the spills of the pass; `pass_list`
// is the pass's cells in ascending order (repeats allowed), an empty one
// standing for the keys of `cells`. The volatile
// re-seed flag is cleared the first time it is used. Returns the next-pass
// seeds, unsorted, with repeats.
std::vector<CellKey> write_back_results(const CalcState& calc, Workbook& workbook,
                                        std::span<const CellKey> pass_list, const PassCells& cells,
                                        const PassSpills& spills, bool& volatile_reseed);

// Whether two values are equal for the write-back: same kind and equal
// payloads, texts case-sensitively, NaN equal to nothing, arrays element by
// element.
bool result_unchanged(const Value& stored, const Value& fresh) noexcept;

}  // namespace tavix
