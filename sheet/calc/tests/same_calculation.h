// Two calculations of one workbook that must agree in everything a user
// can see: the tests that compute a workbook two ways (short ways against
// the general evaluation, workers against the sequential order) compare
// their results here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "sheet/calc/calc_state.h"
#include "sheet/model/workbook.h"

namespace tavix {

// "B12" for row 11, column 1.
std::string a1_name(uint32_t row, uint32_t col);

// The cell named `a1` ("B12") on a sheet; a name that is no cell fails the
// current test and gives the first cell.
CellKey cell_key(std::string_view a1, uint64_t sheet = 0);

// Stores a test input at a cell: "=..." a formula, "" clears the cell, a
// number as a number, anything else as a text.
void store_input(Workbook& wb, uint64_t sheet, uint32_t row, uint32_t col, const std::string& text);

// Fails the current test, naming `what` and the first cell that differs,
// unless the two agree: circular cells, random state, evaluation count,
// every stored value bit for bit, the spill areas and the spilled values.
void expect_same_calculation(const Workbook& a, const CalcState& calc_a, const Workbook& b,
                             const CalcState& calc_b, const std::string& what);

}  // namespace tavix
