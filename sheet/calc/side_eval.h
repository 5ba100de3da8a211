// Computing one formula on the side: its value as if it stood in a given
// cell, without storing anything and without starting a recalculation.
// Commands and other parts of the engine use it wherever a formula must be
// computed without being kept (what-if tools, conditional-format
// thresholds, data tools, printing, charts, the workbook reader).
//
// Every cell reads what the sheet stores, formula cells included (their last
// computed value, however stale): nothing is evaluated on demand. The
// random generator starts from the same state at every call, so two calls
// of =RAND() agree; NOW and TODAY read the clock in the local time zone.
// The workbook is only read.
#pragma once

#include <cstdint>
#include <string_view>

#include "sheet/core/value.h"
#include "sheet/formula/tree.h"
#include "sheet/model/workbook.h"

namespace tavix {

// The random state every side evaluation starts from.
inline constexpr uint64_t kSideRandomState = 0x123456789ABCDEF0ull;

// The value of the tree for the cell (row, col) of sheet position `sheet`;
// never a reference or a lambda (a reference is read, a lambda is #CALC!).
Value evaluate_in_cell(const Workbook& workbook, uint64_t sheet, uint32_t row, uint32_t col, const FormulaExpr& tree);

// The same for formula text; one leading "=" is skipped. Text that does not
// parse gives #NAME?.
Value evaluate_formula_text(const Workbook& workbook, uint64_t sheet, uint32_t row, uint32_t col,
                            std::string_view text);

}  // namespace tavix
