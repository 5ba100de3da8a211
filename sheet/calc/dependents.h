// Questions asked of the dependency graph (calc_state.h): which formulas
// read a cell or a rectangle, what a formula reads, and which formulas must
// run again after a set of cells changed.
//
// The graph is only read; every answer is a fresh list owned by the caller.
// `direct_dependents` and `range_dependents` append to the caller's list and
// may name a formula more than once (once per way it reads the cell, in the
// graph's own order); callers that need each formula once drop repeats.
//
// Nothing here recurses: the closure is a breadth-first walk with its own
// queue, so a chain of a million formulas each reading the one above is
// closed in constant thread stack.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "sheet/calc/calc_state.h"
#include "sheet/core/ref.h"

namespace tavix {

// The formula cells that read cell (sheet, row, col) directly: the members
// of its dependent set, the column spans of its column covering the row,
// and the area spans of its sheet covering the cell. Appended to `out`.
void direct_dependents(const CalcState& calc, uint64_t sheet, uint32_t row, uint32_t col, std::vector<CellKey>& out);

// The formula cells that read any cell of `range` on `sheet`, appended to
// `out`. The corners may come in either order. Over a huge range (more
// than 4,096 cells and more than the graph has single-cell entries, or more
// columns than there are column indexes) the graph's entries are walked
// instead of the range's cells, so a whole sheet costs the size of the
// graph, not 17 billion lookups.
void range_dependents(const CalcState& calc, uint64_t sheet, const RangeRef& range, std::vector<CellKey>& out);

// The ranges the formula cell reads, as recorded, repeats kept; empty when
// the cell is no formula cell of the graph.
std::vector<SheetRange> formula_precedents(const CalcState& calc, const CellKey& cell);

// Whether the volatile formula cells join a closure. A recalculation's
// first pass takes them; the follow-up passes that only chase changed
// spills do not, so a volatile formula is not redrawn pass after pass.
enum class VolatileCells : uint8_t { Include = 0, Exclude = 1 };

// Every formula that must run again after the seeds changed: each seed that
// is a formula cell, everything that reads a seed directly or through other
// formulas, and (VolatileCells::Include) every volatile formula with what
// reads it. Without repeats, in no particular order. Seeds may repeat and
// need not be formula cells.
std::vector<CellKey> dependent_closure(const CalcState& calc, std::span<const CellKey> seeds,
                                       VolatileCells volatile_cells = VolatileCells::Include);

// Trace Dependents: the direct dependents of the cell, ascending, each once.
std::vector<CellKey> trace_dependents(const CalcState& calc, uint64_t sheet, uint32_t row, uint32_t col);

}  // namespace tavix
