// Formula records for readers that store each cell as soon as its formula is
// read (the JSON rows reader): the record is built in the shared block the
// cell keeps, not built first and moved there.
#pragma once

#include <cstddef>
#include <string_view>

#include "sheet/core/ref.h"
#include "common/memory/shared.h"
#include "sheet/model/formula.h"

namespace tavix {

class FormulaShapes;

// The record formula_from_file (formula_shapes.h) builds for the formula
// `text` (without the leading "=") of cell `at`, sharing shapes through
// `shapes` (null: none), as a shared block. A text that has the form of a
// shape met just before costs the scan of its characters and the record.
Shared<Formula> shared_formula_from_file(std::string_view text, CellRef at, FormulaShapes* shapes);

// The record of a filled-down formula read straight from a JSON string's
// bytes: `rest` follows the string's opening quote and "=". When the
// formula has the form of a shape met just before and the string ends
// after it with no escape inside (FormulaShapes::take_quoted), gives the
// record, whose text is those bytes, and sets `length` to the text's
// length; else null, and the caller reads the string as usual.
Shared<Formula> quoted_formula_from_file(std::string_view rest, CellRef at, FormulaShapes* shapes,
                                         std::size_t& length);

}  // namespace tavix
