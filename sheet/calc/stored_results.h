// Results a file stored for formulas this engine cannot evaluate.
//
// A formula read from a file that calls a function the engine does not
// have (a macro function, another program's function, a pivot-table or
// linked-data lookup) would only give #NAME?. Opening the file keeps the
// value it stored instead: the formula stays in the dependency graph, so
// the first change of one of its inputs evaluates it as usual, and until
// then saving writes the formula back with that value. Every full
// recalculation (recalc.h) keeps these cells as they are.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/calc/calc_state.h"
#include "sheet/model/workbook.h"

namespace tavix {

struct StoredResults {
  // The formula cells that keep their stored values, ascending by sheet,
  // row and column.
  std::vector<CellKey> cells;
  // The functions they call that the engine lacks, as the formulas spell
  // them, sorted, each once.
  std::vector<std::string> functions;
  // How many formula cells the workbook holds, stored value or not.
  std::size_t formula_cells = 0;
};

// The formula cells holding a stored value whose formulas call a function
// that is neither a worksheet function, an evaluator form, a defined name
// visible from the cell (a named LAMBDA) nor a name the formula binds
// itself (LET, LAMBDA), directly or in the formula of a defined name they
// read (=sales_1 with sales_1 =COMMISSION(A1)), or read a cell of another
// workbook ('[Book.xlsx]Sheet1'!A1, when no sheet of this one has that
// name).
// Formulas whose text does not parse are not listed: every recalculation
// leaves them as they are anyway. `functions` names only the functions.
StoredResults formulas_keeping_stored_results(const Workbook& workbook);

// A sheet name written as another workbook's ("[Book.xlsx]Sheet1") that no
// sheet of this workbook has: the engine cannot read the other file, so a
// formula reading it keeps its stored result and counts as volatile.
bool names_other_workbook(const Workbook& workbook, std::string_view sheet);

// The cells of `candidates` that formulas_keeping_stored_results lists,
// ascending: a full recalculation asks only about its volatile cells, as
// a formula calling a function the engine lacks counts as volatile.
std::vector<CellKey> stored_results_among(const Workbook& workbook, std::span<const CellKey> candidates);

// The functions `formula` (a cell formula of sheet `sheet`) calls that the
// engine lacks, as the formula spells them, in the order they first come,
// each once: why a kept stored result stands. Empty when the text does not
// parse.
std::vector<std::string> functions_the_engine_lacks(const Workbook& workbook, std::size_t sheet,
                                                    const Formula& formula);

}  // namespace tavix
