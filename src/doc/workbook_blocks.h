// Default names for new sheets and new workbook blocks, and the sheet
// entries a new workbook block shows.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "src/doc/document.h"

namespace tavix::doc {

// The first of Foglio1, Foglio2, ... that names no sheet of the workbook
// (ASCII case ignored).
std::string next_free_sheet_name(const CompositeDocument& doc);

// The first of Cartella1, Cartella2, ... that is no workbook block's title
// on any page (exact comparison: titles are free text).
std::string next_free_workbook_title(const CompositeDocument& doc);

// One entry per sheet of `workbook`, named like it, without cell controls:
// its used area, at least 5 rows and 4 columns, at most 1000 rows and 26
// columns (5 x 4 for a sheet with nothing in it). A workbook opened from a
// file becomes one block of these.
std::vector<SheetView> sheet_entries_for_workbook(const Workbook& workbook);

// One entry per name, each showing `rows` rows and `cols` columns.
std::vector<SheetView> sheet_entries_for_names(const std::vector<std::string>& names, uint32_t rows, uint32_t cols);

// Whether a cell of row `row` from `first_col` to `last_col` (inclusive)
// exists, has no formula and holds a text: a typed text, which AutoFill
// copies instead of counting it up as a series.
bool row_has_text_constant(const Sheet& sheet, uint32_t row, uint32_t first_col, uint32_t last_col);
// The same over the rows `first_row` to `last_row`, row by row; only the
// stored cells are visited, so a whole-column range costs what the sheet
// holds.
bool block_has_text_constant(const Sheet& sheet, uint32_t first_row, uint32_t last_row, uint32_t first_col,
                             uint32_t last_col);

// The `keys` of the engine's "data.sort": {"column": letters, "order":
// "asc" or "desc"} for each (column, descending) in order.
JsonValue sort_keys_json(const std::vector<std::pair<uint32_t, bool>>& keys);

}  // namespace tavix::doc
