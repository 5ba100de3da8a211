// Table synchronisation at commit: a table's column names follow its header
// cells.
//
// Any command may write a header cell (typing, paste, fill, replace, clear,
// an insertion that moves a table). The first commit step brings every
// touched table back in line: each column is named after its header cell's
// text, names stay unique within the table (a clash gets 2, 3, ... after
// it), a name the cell could not give (an empty or non-text header) is
// written back into the cell as text, and formulas that named a renamed
// column through a structured reference are rewritten. A rename turns the
// commit into a full recalculation.
//
// Which header cells are looked at: with the session's full-recalculation
// flag set (structural edits), every header cell of every table; otherwise
// only the changed cells that lie in a header row. A workbook without
// tables costs one pass over the sheets' table lists.
#pragma once

#include <cstddef>
#include <vector>

#include "sheet/core/ref.h"
#include "sheet/engine/detail/edit_session.h"
#include "sheet/formula/function_ref.h"
#include "sheet/formula/tree.h"

namespace tavix {

struct TableHeaderRow {
  std::size_t sheet = 0;
  RangeRef range;
  friend bool operator==(const TableHeaderRow&, const TableHeaderRow&) = default;
};

// The header row of every table that shows one: sheets in order, tables in
// order.
std::vector<TableHeaderRow> table_header_rows(const Workbook& workbook);

// Rewrites cell formulas of every sheet that a rename may touch: a formula
// whose tree `may_change` accepts for its sheet is parsed again and `rule`
// is applied to each of its reference nodes, saying whether it changed the
// node; a changed formula is stored again (array flag kept). Cells are read
// first and written after, so a sheet without a change is never copied; a
// formula that does not parse stays as it is.
using CellFormulaFilter = FunctionRef<bool(std::size_t sheet, const FormulaExpr& expr)>;
using CellFormulaRule = FunctionRef<bool(std::size_t sheet, CellRef at, FormulaExpr& node)>;
void rewrite_cell_formulas(Workbook& workbook, CellFormulaFilter may_change, CellFormulaRule rule);

// Brings the working copy's table column names up to date with the header
// cells; may set the session's full-recalculation flag. Never fails.
void sync_tables_after_edit(EditSession& edit);

}  // namespace tavix
