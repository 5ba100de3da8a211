/*
 * Applies a batch of cell writes to one sheet and builds the formula records that such a batch
 * carries. `apply_cell_writes` sorts the batch, drops overwritten duplicates and then works
 * through it one 64-row band at a time. `copied_formula` first asks the shared shapes for the copy
 * and falls back on moving a tree and printing it. `CopiedShapes` supplies the shape objects, so
 * one instance has to serve a whole paste if its records are to share them.
 */
#include "sheet/engine/cmd/paste_writes.h"

#include <algorithm>
#include <utility>

#include "sheet/formula/language.h"
#include "sheet/formula/print.h"
#include "sheet/formula/rewrite.h"

namespace tavix {

namespace {

bool before(const PlacedCell& a, const PlacedCell& b) { return a.row != b.row ? a.row < b.row : a.col < b.col; }
bool same_place(const PlacedCell& a, const PlacedCell& b) { return a.row == b.row && a.col == b.col; }

}  // namespace

void apply_cell_writes(Sheet& sheet, std::vector<PlacedCell> writes, PictureWrites pictures) {
  if (writes.empty()) return;
  if (pictures == PictureWrites::Remove && !sheet.cell_pictures.empty()) {
    for (const PlacedCell& w : writes) sheet.cell_pictures.erase(CellRef{w.row, w.col});
  }
  // A paste walks its block row by row, so the writes mostly come sorted.
  if (!std::is_sorted(writes.begin(), writes.end(), before)) std::stable_sort(writes.begin(), writes.end(), before);
  // The last write to a position wins.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < writes.size(); ++i) {
    // Equal positions are neighbours once sorted, and the stable sort keeps them in call order, so
    // skipping all but the last of a run keeps the latest write.
    if (i + 1 < writes.size() && same_place(writes[i], writes[i + 1])) continue;
    if (kept != i) writes[kept] = std::move(writes[i]);
    ++kept;
  }
  writes.resize(kept);

  CellStore& store = sheet.cells;
  std::size_t i = 0;
  while (i < writes.size()) {
    // Row 130 gives 130 >> 6 = 2: the band from row 128 to row 191.
    const uint32_t band = writes[i].row >> 6;
    std::size_t j = i;
    while (j < writes.size() && (writes[j].row >> 6) == band) ++j;
    if (j - i < kBandRebuildWrites) {
      for (; i < j; ++i) store.put(writes[i].row, writes[i].col, std::move(writes[i].cell));
      continue;
    }
    const uint32_t top = band << 6;
    std::vector<PlacedCell> old = store.take_range(RangeRef::from_corners(top, 0, std::min(top + 63, kMaxRow), kMaxCol));
    std::size_t k = 0;
    while (k < old.size() || i < j) {
      if (i == j || (k < old.size() && before(old[k], writes[i]))) {
        store.put(old[k].row, old[k].col, std::move(old[k].cell));
        ++k;
        continue;
      }
      // Neither cell is before the other here, so the old one is passed over and the write stored
      // in its place.
      if (k < old.size() && same_place(old[k], writes[i])) ++k;  // overwritten
      store.put(writes[i].row, writes[i].col, std::move(writes[i].cell));
      ++i;
    }
  }
}

Shared<Formula> copied_formula(const Formula& source, const Shared<FormulaTree>& shape, Shared<FormulaTree>& tree,
                               CellRef from, CellRef to, FormulaShapes& shapes) {
  if (shape) {
    if (std::optional<Formula> copy = shapes.copied(shape, from, to)) return Shared<Formula>::make(std::move(*copy));
  }
  // Filled through the caller's handle, so further copies of the same source reuse it.
  if (!tree) tree = source.shared_tree();
  const FormulaExpr* expr = formula_expr(tree.get());
  if (expr == nullptr) return {};
  const FormulaExpr moved = shift_references(FormulaExpr(*expr), int64_t(to.row) - from.row, int64_t(to.col) - from.col);
  return Shared<Formula>::make(formula_from_file(formula_to_text(moved), to, &shapes));
}

Shared<FormulaTree> CopiedShapes::shape_of(const Formula& source, CellRef from) {
  CellRef anchor;
  const FormulaTree* own = source.shape(anchor);
  // A shape anchored at another cell isn't relative to `from`, so it can't be used as it stands.
  if (own == nullptr || anchor != from) return shapes_.shape_of(source, from);
  if (own != last_own_) {
    auto [it, fresh] = own_.try_emplace(own);
    if (fresh) {
      // Trees are counted in place: one more handle on the record's shape.
      it->second.first = Shared<FormulaTree>(const_cast<FormulaTree*>(own));
      it->second.second = shapes_.intern(own->clone());
    }
    // A run of cells with the same shape skips the map lookup from here on.
    last_own_ = own;
    last_ = it->second.second;
  }
  return last_;
}

}  // namespace tavix
