// Formulas read from files as their writers evaluated them.
//
// A spreadsheet file marks the formulas written for dynamic-array
// evaluation (the dynamic-array cell metadata of XLSX); every other cell
// formula was evaluated by its writer with implicit intersection, and an
// array formula over its own range. The engine evaluates every formula
// with dynamic arrays, so a legacy formula is given "@" wherever its
// writer intersected (as the writer shows it to its own users).
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "sheet/core/ref.h"
#include "sheet/formula/function_ref.h"
#include "sheet/model/workbook.h"

namespace tavix {

// Rewrites the formula cells of every sheet that are neither array
// formulas, nor listed in `dynamic` (by sheet position; ascending cells;
// a missing entry lists none), nor left by `leave` (sheet position, cell).
// Returns the number of formulas rewritten.
std::size_t evaluate_formulas_as_written(Workbook& workbook, std::span<const std::vector<CellRef>> dynamic,
                                         FunctionRef<bool(std::size_t, CellRef)> leave);

}  // namespace tavix
