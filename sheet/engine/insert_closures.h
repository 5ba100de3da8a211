// Per-element steps of the insert commands: a picture placed in a cell kept
// in step with cells that move one row down, and the range a chart series'
// values name.
#pragma once

#include <memory>
#include <optional>
#include <utility>

#include "sheet/core/ref.h"
#include "sheet/model/objects.h"
#include "sheet/model/sheet.h"

namespace tavix {

using CellPictureEntry = std::pair<CellRef, std::shared_ptr<const CellPicture>>;

// Cells of columns c0..c1 from row r0 down move one row: an entry there
// moves with them, one pushed off the last row is none (and lets go of its
// picture); any other entry stays as it is.
std::optional<CellPictureEntry> shift_cell_picture_down(uint32_t r0, uint32_t c0, uint32_t c1, CellPictureEntry entry);

// The range covered when the series' values text is one reference (a cell,
// an area, whole rows or columns, with or without a sheet part); none for
// anything else or for text that does not parse.
std::optional<RangeRef> series_values_range(const Series& series);

}  // namespace tavix
