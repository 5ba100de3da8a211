#include "sheet/formula/structural.h"

#include <algorithm>

#include "sheet/formula/rewrite.h"
#include "sheet/formula/walk.h"
#include "sheet/model/sheet_name.h"

namespace tavix {

namespace {

constexpr uint32_t last_line(Axis axis) { return axis == Axis::Rows ? kMaxRow : kMaxCol; }

// Inserting `count` lines at `at`: a line at or after `at` moves down by
// `count` and is lost past the last line.
bool insert_index(uint32_t& v, uint32_t at, uint32_t count, uint32_t last) {
  if (v < at) return true;
  const uint64_t moved = uint64_t(v) + count;
  if (moved > last) return false;
  v = uint32_t(moved);
  return true;
}

// A span grows when it holds `at`, moves when it lies after, and is cut at
// the last line when pushed partly past it. `a` and `b` are the stored
// bounds in either order; they come back smaller first.
bool insert_span(uint32_t& a, uint32_t& b, uint32_t at, uint32_t count, uint32_t last) {
  uint64_t lo = std::min(a, b);
  uint64_t hi = std::max(a, b);
  if (lo >= at) lo += count;
  if (hi >= at) hi += count;
  hi = std::min<uint64_t>(hi, last);
  if (lo > hi) return false;
  a = uint32_t(lo);
  b = uint32_t(hi);
  return true;
}

// One past the last deleted line, saturated so a huge count cannot wrap.
uint32_t delete_end(uint32_t at, uint32_t count) {
  return uint32_t(std::min<uint64_t>(uint64_t(at) + count, UINT32_MAX));
}

bool delete_index(uint32_t& v, uint32_t at, uint32_t count) {
  if (v < at) return true;
  if (v < delete_end(at, count)) return false;
  v -= count;
  return true;
}

// A span wholly inside the deleted lines is lost; one losing its end stops
// at the line before them, one losing its start begins at the first line
// after them (now line `at`), one around them shrinks by `count`.
bool delete_span(uint32_t& a, uint32_t& b, uint32_t at, uint32_t count) {
  const uint32_t end = delete_end(at, count);
  uint32_t lo = std::min(a, b);
  uint32_t hi = std::max(a, b);
  if (at <= lo && hi < end) return false;
  const uint32_t new_lo = lo < at ? lo : (lo < end ? at : lo - count);
  uint32_t new_hi = hi < at ? hi : (hi >= end ? hi - count : (at == 0 ? 0 : at - 1));
  if (new_hi < new_lo) new_hi = new_lo;
  a = new_lo;
  b = new_hi;
  return true;
}

// Inserting or deleting lines on one axis. A Rows reference ignores the
// column axis and a Cols reference the row axis; a cell or an area changes
// on the edited axis only.
bool apply_lines(Reference& r, bool insert, uint32_t at, uint32_t count, Axis axis) {
  const bool rows = axis == Axis::Rows;
  if (r.kind == (rows ? RefKind::Cols : RefKind::Rows)) return true;
  const uint32_t last = last_line(axis);
  uint32_t& a = rows ? r.start.row : r.start.col;
  uint32_t& b = rows ? r.end.row : r.end.col;
  if (r.kind == RefKind::Cell) {
    const bool ok = insert ? insert_index(a, at, count, last) : delete_index(a, at, count);
    r.end = r.start;
    return ok;
  }
  return insert ? insert_span(a, b, at, count, last) : delete_span(a, b, at, count);
}

// Inserting or deleting a block of cells shifts only the references that lie
// wholly within the block's band (its rows for a sideways shift, its columns
// for a vertical one); a reference straddling the band's edge stays.
bool apply_cells(Reference& r, const RangeRef& block, bool sideways, bool insert) {
  const RangeRef area = to_range(r);
  if (sideways) {
    if (block.start.row > area.start.row || area.end.row > block.end.row) return true;
    return apply_lines(r, insert, block.start.col, uint32_t(block.cols()), Axis::Columns);
  }
  if (block.start.col > area.start.col || area.end.col > block.end.col) return true;
  return apply_lines(r, insert, block.start.row, uint32_t(block.rows()), Axis::Rows);
}

bool move_index(uint32_t& v, int64_t d, uint32_t last) {
  const int64_t moved = int64_t(v) + d;  // both below 2^33: no overflow
  if (moved < 0 || moved > int64_t(last)) return false;
  v = uint32_t(moved);
  return true;
}

// Cut and paste: a reference wholly inside the source moves with it, its
// absolute parts too; anything else stays, also when it covers the
// destination. `moved` tells the caller whether it moved.
bool apply_move(Reference& r, const RangeRef& source, uint32_t dest_row, uint32_t dest_col, bool& moved) {
  moved = false;
  const RangeRef area = to_range(r);
  if (area.start.row < source.start.row || area.end.row > source.end.row || area.start.col < source.start.col ||
      area.end.col > source.end.col)
    return true;
  moved = true;
  const int64_t dr = int64_t(dest_row) - int64_t(source.start.row);
  const int64_t dc = int64_t(dest_col) - int64_t(source.start.col);
  const bool rows = r.kind != RefKind::Cols;
  const bool cols = r.kind != RefKind::Rows;
  auto corner = [&](CellAddr& c) {
    return (!rows || move_index(c.row, dr, kMaxRow)) && (!cols || move_index(c.col, dc, kMaxCol));
  };
  if (!corner(r.start)) return false;
  if (r.kind == RefKind::Cell) {
    r.end = r.start;
    return true;
  }
  return corner(r.end);
}

struct Applier {
  Reference& r;
  bool operator()(const StructuralChange::Insert& c) const { return apply_lines(r, true, c.at, c.count, c.axis); }
  bool operator()(const StructuralChange::Delete& c) const { return apply_lines(r, false, c.at, c.count, c.axis); }
  bool operator()(const StructuralChange::Move& c) const {
    bool moved = false;
    return apply_move(r, c.source, c.dest_row, c.dest_col, moved);
  }
  bool operator()(const StructuralChange::InsertCells& c) const { return apply_cells(r, c.range, c.shift_right, true); }
  bool operator()(const StructuralChange::DeleteCells& c) const { return apply_cells(r, c.range, c.shift_left, false); }
  bool operator()(const StructuralChange::MoveToSheet& c) const {
    bool moved = false;
    if (!apply_move(r, c.source, c.dest_row, c.dest_col, moved)) return false;
    if (moved) r.sheet = SheetSpec::single(c.sheet);
    return true;
  }
};

}  // namespace

std::optional<Reference> apply_structural_change(const Reference& ref, const StructuralChange& change) {
  Reference r = ref;
  if (!std::visit(Applier{r}, change.edit)) return std::nullopt;
  return r;
}

bool retarget_reference(Reference& r, bool host_changed, std::string_view changed_sheet,
                        const StructuralChange& change) {
  const bool touched = r.sheet.kind() == SheetSpec::Kind::None ? host_changed
                       : r.sheet.kind() == SheetSpec::Kind::Single ? sheet_names_equal(r.sheet.first(), changed_sheet)
                                                                 : false;  // 3-D references never change
  if (!touched) return true;
  return std::visit(Applier{r}, change.edit);
}

FormulaExpr retarget_references(FormulaExpr root, std::string_view host_sheet, std::string_view changed_sheet,
                                const StructuralChange& change) {
  const bool host_changed = sheet_names_equal(host_sheet, changed_sheet);
  return rewrite_references(std::move(root), [&](FormulaExpr& node) {
    if (!node.is(ExprKind::Ref)) return;
    // Rewritten in place: the edit either succeeds whole or the node
    // becomes #REF!, so a half-edited reference never survives.
    if (!retarget_reference(node.as_ref(), host_changed, changed_sheet, change)) {
      node = FormulaExpr::error(CellError::Ref);
    }
  });
}

}  // namespace tavix
