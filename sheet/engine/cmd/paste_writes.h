// Many cell writes into one sheet at once, as a paste makes them.
//
// A band of the cell store keeps its cells in one sorted vector, so a cell
// stored or removed in the middle of a band moves every cell after it:
// writing a block beside existing cells one cell at a time costs the
// band's size per cell (a 1,000 x 1,000 paste next to a filled block took
// minutes). Here the writes are sorted and, for every band that receives
// many of them, the band's cells are taken out once and stored back merged
// with the writes in row-major order, so each store is an append.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "sheet/model/sheet.h"

namespace tavix {

// Bands receiving fewer writes than this take them one by one.
inline constexpr std::size_t kBandRebuildWrites = 16;

enum class PictureWrites : uint8_t { Remove, Keep };

// As `Sheet::set_cell` for every write in order (a later write to the same
// position wins; an all-empty cell clears its position), each write also
// removing a picture placed in its cell unless asked to keep it (a style
// change, as `CellStore::put` alone).
void apply_cell_writes(Sheet& sheet, std::vector<PlacedCell> writes, PictureWrites pictures = PictureWrites::Remove);

}  // namespace tavix
