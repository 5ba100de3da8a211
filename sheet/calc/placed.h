// Where a reference of a formula's shape points.
//
// A formula record may hold its tree as a shape anchored at a cell
// (sheet/model/formula_shapes.h): every row and column written without `$` is kept
// relative to the anchor, wrapping modulo the sheet's size. Walking the
// shape with the anchor added to each relative part gives exactly what the
// record's absolute tree holds, without building that tree. An anchor at A1
// (row 0, column 0) leaves every reference as it stands.
#pragma once

#include "sheet/core/ref.h"
#include "sheet/formula/tree.h"
#include "sheet/formula/walk.h"

namespace tavix {

// The cell a single-cell reference (RefKind::Cell) names in a shape
// anchored at `anchor`: placed_range(ref, anchor).start, without building
// the rectangle (the plain formulas' reads, cell_eval.cpp).
inline CellRef placed_cell(const Reference& ref, CellRef anchor) noexcept {
  CellRef at{ref.start.row, ref.start.col};
  if (anchor.row == 0 && anchor.col == 0) return at;
  if (!ref.start.row_abs) at.row = (at.row + anchor.row) & kMaxRow;
  if (!ref.start.col_abs) at.col = (at.col + anchor.col) & kMaxCol;
  return at;
}

// The rectangle `ref` names in a shape anchored at `anchor` (to_range of
// the absolute reference).
inline RangeRef placed_range(const Reference& ref, CellRef anchor) noexcept {
  if (ref.kind == RefKind::Cell) return RangeRef::single(placed_cell(ref, anchor));
  if (anchor.row == 0 && anchor.col == 0) return to_range(ref);
  // The row and column counts are powers of two: the wrap is a mask.
  const bool rows = ref.kind != RefKind::Cols;
  const bool cols = ref.kind != RefKind::Rows;
  auto place = [&](CellAddr a) {
    if (rows && !a.row_abs) a.row = (a.row + anchor.row) & kMaxRow;
    if (cols && !a.col_abs) a.col = (a.col + anchor.col) & kMaxCol;
    return a;
  };
  // As to_range of the reference moved, without copying it (its sheet
  // prefix plays no part in the rectangle).
  const CellAddr a = place(ref.start), b = place(ref.end);
  switch (ref.kind) {
    case RefKind::Area: return RangeRef::from_corners(a.row, a.col, b.row, b.col);
    case RefKind::Rows: return RangeRef::whole_rows(a.row, b.row);
    case RefKind::Cols: return RangeRef::whole_columns(a.col, b.col);
    case RefKind::Cell: break;
  }
  return RangeRef::single(CellRef{a.row, a.col});
}

}  // namespace tavix
