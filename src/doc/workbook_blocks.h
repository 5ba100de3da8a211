// Default names for new sheets and new workbook blocks, and the sheet
// entries a new workbook block shows.
#pragma once

#include <string>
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

}  // namespace tavix::doc
