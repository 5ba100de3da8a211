// Per-element steps of the insert commands.
#include "sheet/engine/insert_closures.h"

#include "sheet/formula/language.h"
#include "sheet/model/formula_language.h"

namespace tavix {

// For r0 = 3 and columns 1 to 2, a picture at row 3, column 2 goes to row 4, while one at row 2 or
// in column 3 is returned unchanged. The picture pointer is moved, not copied, so no extra owner
// is left behind.
std::optional<CellPictureEntry> shift_cell_picture_down(uint32_t r0, uint32_t c0, uint32_t c1,
                                                        CellPictureEntry entry) {
  const CellRef at = entry.first;
  if (at.col < c0 || at.col > c1 || at.row < r0) return entry;
  const std::optional<CellRef> moved = at.offset(1, 0);
  if (!moved) return std::nullopt;
  return CellPictureEntry{*moved, std::move(entry.second)};
}

std::optional<RangeRef> series_values_range(const Series& series) {
  auto tree = parse_formula_text(series.values);
  if (!tree || *tree == nullptr) return std::nullopt;
  const auto* parsed = dynamic_cast<const ParsedFormula*>(tree->get());
  // Only a formula whose outermost expression is a reference qualifies: A1:A3 does, A1:A3*2 does
  // not.
  if (parsed == nullptr || parsed->expr().kind() != ExprKind::Ref) return std::nullopt;
  const Reference& ref = parsed->expr().as_ref();
  switch (ref.kind) {
    case RefKind::Cell: return RangeRef::from_corners(ref.start.row, ref.start.col, ref.start.row, ref.start.col);
    case RefKind::Area: return RangeRef::from_corners(ref.start.row, ref.start.col, ref.end.row, ref.end.col);
    // Whole rows and columns become full-width or full-height boxes, so callers can treat the four
    // kinds alike.
    case RefKind::Rows: return RangeRef::from_corners(ref.first(), 0, ref.last(), kMaxCol);
    case RefKind::Cols: return RangeRef::from_corners(0, ref.first(), kMaxRow, ref.last());
  }
  return std::nullopt;
}

}  // namespace tavix
