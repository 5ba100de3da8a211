// Forms that report on references or on the formula's own position rather
// than read values: ROW, COLUMN, ROWS, COLUMNS, AREAS, ISREF, SHEET,
// SHEETS, ISFORMULA, FORMULATEXT, CELL and INDIRECT. Their handlers are
// declared in forms.h; this header adds the routines worth calling on their
// own.
//
// Rows, columns and sheets are reported 1-based. None of these forms reads
// more than the one cell it reports on; ROW and COLUMN over whole columns or
// rows stop at the used range instead of listing a million numbers.
//
// FORMULATEXT shows no formula that is hidden on a protected sheet (#N/A),
// like every other path that shows formulas.
//
// INDIRECT reads reference text from cells, which hold whatever a file or
// an import put there: the text may name a cell, a range, a defined name or
// a table, and nothing else. Operators, function calls and constants give
// #REF! without being evaluated.
#pragma once

#include <cstdint>
#include <string_view>

#include "sheet/calc/context.h"
#include "sheet/calc/evaluator.h"

namespace tavix {

class Sheet;

// CELL's information about one cell, `info` already in lower case ("row",
// "col", "type", "width", "color", "parentheses", "format", "prefix",
// "address", "protect", "contents", "filename", "sheetname"); #VALUE! for
// any other text. A sheet position beyond the workbook reads as a sheet
// without cells, styles or name.
Value cell_info(Evaluator& ev, std::string_view info, uint64_t sheet, uint32_t row, uint32_t col);

// The width of a column in characters as CELL reports it, before rounding
// to a whole number: pixels / 12 up to 12 pixels, else (pixels - 5) / 7,
// both to two decimals; 8.43 without a sheet.
double column_width_in_characters(const Sheet* sheet, uint32_t col);

// The reference a text names, relative to the formula's cell: A1 text, or
// R1C1 text when `a1` is false (text that is not R1C1 may then still be a
// name or a table reference). #REF! for anything that is not a reference.
EvalResult indirect_reference(Evaluator& ev, std::string_view text, bool a1);

}  // namespace tavix
