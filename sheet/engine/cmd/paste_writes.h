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
#include <unordered_map>
#include <utility>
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

// The formula `source` of cell `from` copied (filled or pasted) to the cell
// `to`, as a record anchored at `to` that shares its relative form through
// `shapes`. A fill or paste writes one relative form over many cells, so
// their records share one shape, which the dependency graph and the
// evaluation walk as one run and which costs each cell only its anchor and
// its text. `shape` is the source's shape relative to `from`
// (FormulaShapes::shape_of) and `tree` its tree, both read once per source
// cell by the caller (`tree` may be left null: it is read here on first
// need). The text is printed from the shape; a tree is moved only where a
// reference leaves the sheet (it becomes #REF!) or the shape cannot be
// printed that way. Null when the source's text does not parse.
Shared<Formula> copied_formula(const Formula& source, const Shared<FormulaTree>& shape, Shared<FormulaTree>& tree,
                               CellRef from, CellRef to, FormulaShapes& shapes);

// The shapes of the formulas a paste copies, one object per relative form:
// a source whose record keeps a shape of its own (a filled or file-read
// group) and a source that keeps a tree (a typed formula) give their copies
// the same shape when their forms are the same.
class CopiedShapes {
public:
  // As FormulaShapes::shape_of, the shape of `source`, the formula of cell
  // `from`, relative to `from`; null when it has none.
  Shared<FormulaTree> shape_of(const Formula& source, CellRef from);
  FormulaShapes& shapes() noexcept { return shapes_; }

private:
  FormulaShapes shapes_;
  // A record's own shape (kept alive here) and the interned one of its form.
  std::unordered_map<const FormulaTree*, std::pair<Shared<FormulaTree>, Shared<FormulaTree>>> own_;
  const FormulaTree* last_own_ = nullptr;  // neighbours mostly share a shape
  Shared<FormulaTree> last_;
};

}  // namespace tavix
