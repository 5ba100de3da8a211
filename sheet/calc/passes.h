// Evaluating a list of formula cells in passes, with iterative calculation.
//
// A pass evaluates its cells with a fresh pass record (recalc_host.h), asks
// for them in ascending CellKey order (which fixes the order in which
// circular references are found; results do not depend on it, since a cell
// reading a waiting formula evaluates it first), iterates the cells that
// read a cycle when the workbook asks for iterative calculation, and writes
// the results back (write_back.h). When the write-back changed spills, the
// formulas that read them and what depends on those form the next pass; the
// volatile formulas join the first pass only (and the one re-seed of the
// write-back), so a volatile spilling formula is not redrawn pass after
// pass. At most 8 passes.
//
// Iterative calculation re-evaluates the cells that read a cycle until
// every cycle cell moves by less than the workbook's max_change, at most
// max_iterations times and never more than about 10,000,000 evaluations in
// all.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sheet/calc/calc_state.h"
#include "sheet/calc/recalc_host.h"
#include "sheet/model/workbook.h"

namespace tavix {

inline constexpr uint32_t kMaxPasses = 8;

// Evaluates the cells (cells that are no formula cells, or lie on sheets
// that do not exist, are not evaluated) and writes their results into the
// sheets. Leaves calc's random_state, last_eval_count and circular_cells as
// the last pass left them.
void evaluate_cells(CalcState& calc, Workbook& workbook, std::vector<CellKey> cells);
// The same for a first pass already gathered: its cells in ascending order,
// each with its tree (build_dependencies gathers those of a full
// recalculation).
// `done` more cells of the first pass were evaluated before it (in place,
// detail/parallel.h): they count in last_eval_count.
void evaluate_gathered(CalcState& calc, Workbook& workbook, GatheredPass first, uint64_t done = 0);

// Writes one profile line to standard error when TABELLIUM_PROFILE is set
// (with any value, the empty one included); the line is written whole.
bool profile_enabled();
// With TABELLIUM_PROFILE=2, also the lines that split the steps further
// (the graph's build, the pass's parts, the levels).
bool profile_detailed();
void profile_line(const std::string& line);
// A time difference in milliseconds with exactly one decimal.
std::string profile_ms(double ms);
// The clock in milliseconds for timing; 0 before 1970.
double clock_ms();
// A steady clock in milliseconds with their fractions, for the detailed
// lines (steps of well under a millisecond).
double fine_clock_ms();

}  // namespace tavix
