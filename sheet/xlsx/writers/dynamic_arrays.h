// Whether a cell formula is stored as a dynamic-array formula: one whose
// result may be an array, one in which an array meets an operand or
// argument expecting a single value (implicit intersection would change
// the result), or one using the explicit "@" operator. The analysis is
// static and conservative: whatever it cannot settle counts as an array.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tavix {

class Formula;
class Workbook;

// False when the formula's text does not parse.
bool is_dynamic_array_formula(const Workbook& workbook, std::size_t sheet_index, uint32_t row, uint32_t col,
                              const Formula& formula);

// The name the sheet data writer asks by.
inline bool formula_returns_array(const Workbook& workbook, std::size_t sheet_index, uint32_t row, uint32_t col,
                                  const Formula& formula) {
  return is_dynamic_array_formula(workbook, sheet_index, row, col, formula);
}

}  // namespace tavix
