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

#include "sheet/formula/tree.h"
#include "sheet/model/formula_shapes.h"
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

// The formula `expr` (held at one cell) copied to a cell `drow` rows and
// `dcol` columns away, as a record anchored at `at` that shares its
// relative form through `shapes`. A fill or paste writes one relative form
// over many cells, so their records share one shape, which the dependency
// graph and the evaluation walk as one run and which costs each cell only
// its anchor and its text. A reference moved off the sheet becomes #REF!.
Shared<Formula> copied_formula(const FormulaExpr& expr, int64_t drow, int64_t dcol, CellRef at, FormulaShapes& shapes);

}  // namespace tavix
