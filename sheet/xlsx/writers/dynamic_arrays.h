// Whether a cell formula is stored as a dynamic-array formula: one whose
// result may be an array, one in which an array meets an operand or
// argument expecting a single value (implicit intersection would change
// the result), or one using the explicit "@" operator. The analysis is
// static and conservative: whatever it cannot settle counts as an array.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "sheet/model/formula.h"

namespace tavix {

class Workbook;

// False when the formula's text does not parse.
bool is_dynamic_array_formula(const Workbook& workbook, std::size_t sheet_index, uint32_t row, uint32_t col,
                              const Formula& formula);

// A formula read from a file without the dynamic-array mark (and not an
// array formula) as its writer evaluated it: the same formula with "@"
// wherever an operand or argument that may be an array meets a place
// expecting one value outside an array context, and around the whole
// formula when its result may be an array. None when nothing changes, for
// an array formula, and when the text does not parse.
std::optional<Formula> legacy_formula(const Workbook& workbook, std::size_t sheet_index, uint32_t row, uint32_t col,
                                      const Formula& formula);

// Whether legacy_formula would change a formula of this tree (a shape's,
// or any cell's): the same question without copying the tree.
class FormulaExpr;
bool legacy_formula_differs(const Workbook& workbook, std::size_t sheet_index, uint32_t row, uint32_t col,
                            const FormulaExpr& root);

// The text to write for a formula whose "@"s all stand where a legacy
// evaluation intersects anyway (a legacy formula read from a file shows
// them, legacy_formulas.h): the formula without them, which a reader
// evaluating it as a legacy formula (no dynamic-array mark) gives the same
// result. None when the formula has no "@", is an array formula, does not
// parse, or has an "@" a legacy evaluation would not add.
std::optional<std::string> legacy_formula_text(const Workbook& workbook, std::size_t sheet_index, uint32_t row,
                                               uint32_t col, const Formula& formula);

// The name the sheet data writer asks by.
inline bool formula_returns_array(const Workbook& workbook, std::size_t sheet_index, uint32_t row, uint32_t col,
                                  const Formula& formula) {
  return is_dynamic_array_formula(workbook, sheet_index, row, col, formula);
}

}  // namespace tavix
