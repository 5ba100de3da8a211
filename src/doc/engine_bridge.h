// Cell queries of the composite document that other parts of it fold over
// rows or use to judge a range (the pivot suggestions).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "src/doc/document.h"

namespace tavix::doc {

// One step of a count over the rows of a column: `count + 1` when the cell
// at (row, col) holds a number, else `count` (also when the sheet is
// missing).
std::size_t count_number_cells(const CompositeDocument& doc, std::string_view sheet, uint32_t col,
                               std::size_t count, uint32_t row);

// The cell is not empty and its grid text is not blank once trimmed; false
// when the sheet is missing.
bool cell_shows_text(const CompositeDocument& doc, std::string_view sheet, uint32_t row, uint32_t col);

}  // namespace tavix::doc
