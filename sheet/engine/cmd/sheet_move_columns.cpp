// Moving a block of whole columns to another place on the same sheet.
//
// The move is three structural edits in one session, each shifting the
// cells and then the sheet's records; the formulas of the workbook follow
// all three at the end, in one pass that gives what a pass after each edit
// would:
//   1. a gap of n empty columns opens before the destination B;
//   2. the source block (now at s) moves into the gap, with its cells,
//      pictures, column records, stored ranges and floating objects;
//   3. the emptied source columns are deleted.
// The three reference rewrites compose: a reference inside the moved
// columns ends on the same data in its new place, one to the columns in
// between shifts by n the other way, and one that covers the block only in
// part is adjusted by the gap and the deletion alone.
#include <string>
#include <utility>
#include <vector>

#include "sheet/engine/cmd/sheet_filters.h"
#include "sheet/engine/cmd/sheet_structure.h"
#include "sheet/engine/detail/edit_session.h"
#include "sheet/engine/engine_state.h"
#include "sheet/engine/params.h"

namespace tavix {

namespace {

constexpr std::string_view kId = "sheet.moveColumns";
// The message names no spreadsheet program.
constexpr std::string_view kColumnsOffSheet =
    "To prevent possible loss of data, columns cannot be shifted off of the worksheet.";

// The cells of columns s..s+n-1 move to the gap at `dest`, one band of
// rows at a time: what is in flight stays one band long whatever the
// sheet's height. The pictures of those cells leave with them (the caller
// took them first). Both the old and the new place of every moved cell
// count as changed.
void move_cells_into_gap(EditSession& session, std::size_t index, uint32_t s, uint32_t n, uint32_t dest) {
  Sheet& sheet = *session.workbook.sheet_mut(index);
  std::size_t moving = 0;
  for ([[maybe_unused]] auto entry : sheet.cells.iter_range(RangeRef::whole_columns(s, s + n - 1))) ++moving;
  session.changed_cells.reserve(session.changed_cells.size() + 2 * moving);
  std::vector<uint32_t> numbers;
  for (const BandRef& band : sheet.cells.bands()) numbers.push_back(band.number);
  for (const uint32_t number : numbers) {
    const uint32_t top = number << detail::kBandShift;
    std::vector<PlacedCell> part =
        sheet.clear_range(RangeRef::from_corners(top, s, top + detail::kBandRows - 1, s + n - 1));
    if (part.empty()) continue;
    // Still in row-major order: every cell moves by the same columns.
    for (PlacedCell& p : part) {
      session.mark_changed(index, p.row, p.col);
      p.col = dest + (p.col - s);
      session.mark_changed(index, p.row, p.col);
    }
    put_cells_in_order(sheet.cells, std::move(part));
  }
}

}  // namespace

// The three edits, on the working copy. `s` is the source's first column
// once the gap is open, `dest` the gap's first column.
void move_columns_edit(EditSession& session, std::size_t index, uint32_t s, uint32_t n, uint32_t dest) {
  Workbook& wb = session.workbook;
  const std::string name = wb.sheet(index)->name;

  const LineEdit gap{Axis::Columns, dest, n, true};
  Sheet* sheet = wb.sheet_mut(index);
  shift_store_lines(*sheet, gap);
  shift_lines_contents(*sheet, gap);

  const RangeRef source = RangeRef::whole_columns(s, s + n - 1);
  std::vector<PlacedPicture> pictures = pictures_inside_range(sheet->cell_pictures, source);
  move_cells_into_gap(session, index, s, n, dest);

  // Column records go with their columns, replacing any at the destination
  // (the gap's records copy nothing, so there are none unless moved there).
  std::vector<std::pair<uint32_t, LineInfo>> records;
  for (auto it = sheet->cols.lower_bound(s); it != sheet->cols.end() && it->first < s + n;) {
    records.emplace_back(it->first, std::move(it->second));
    it = sheet->cols.erase(it);
  }
  for (auto& [col, info] : records) sheet->cols[dest + (col - s)] = std::move(info);

  const StructuralChange move{StructuralChange::Move{source, 0, dest}};
  shift_block_contents(*sheet, move);

  auto moved = [&](Anchor& a) {
    if (a.mode != AnchorMode::Absolute && a.cell.col >= s && a.cell.col < s + n) a.cell.col = dest + (a.cell.col - s);
  };
  for (Chart& c : sheet->charts) moved(c.anchor);
  for (Image& i : sheet->images) moved(i.anchor);
  for (Shape& sh : sheet->shapes) moved(sh.anchor);

  for (auto& [at, picture] : pictures) sheet->cell_pictures[CellRef{at.row, dest + (at.col - s)}] = std::move(picture);

  const LineEdit close{Axis::Columns, s, n, false};
  shift_store_lines(*sheet, close);
  shift_lines_contents(*sheet, close);

  // The formulas go through the three edits in one pass: a formula each of
  // them reaches is copied and stored once, not three times.
  const StructuralChange changes[] = {gap.change(), move, close.change()};
  retarget_workbook_formulas(wb, name, changes);
}

CommandResult move_columns_command(EngineState& state, const JsonValue& params) {
  auto span = parse_line_span(state, params, Axis::Columns);
  if (!span) return std::unexpected(std::move(span.error()));
  const auto before = param_u32(params, "before");
  if (!before) return invalid_params(kId, missing_param_detail("before"));
  const uint32_t f = span->first;
  const uint32_t n = span->count;
  const uint32_t b = *before;
  const uint64_t e = uint64_t(f) + n;
  if (e > kColCount) return invalid_params(kId, "source columns are outside the worksheet");
  if (b > kMaxCol || uint64_t(b) + n > kColCount) {
    return invalid_params(kId, "destination columns are outside the worksheet");
  }
  // Landing where it is: nothing changes, the clipboard included.
  if (f <= b && b <= e) return JsonValue{{"cols", RangeRef::whole_columns(f, uint32_t(e - 1)).to_a1()}};

  auto index = param_sheet_range(state, params);
  if (!index) return std::unexpected(std::move(index.error()));
  const WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  if (const Sheet* sheet = window->workbook->sheet(*index)) {
    if (auto used = sheet->used_range()) {
      const uint32_t u = used->end.col;
      if (u >= b && uint64_t(u) + n >= kColCount) return command_message(std::string(kColumnsOffSheet));
    }
  }
  if (auto ok = check_line_edit_protection(state, params, Axis::Columns, {b, n}, true); !ok) {
    return std::unexpected(std::move(ok.error()));
  }
  if (auto ok = check_line_edit_protection(state, params, Axis::Columns, {f, n}, false); !ok) {
    return std::unexpected(std::move(ok.error()));
  }
  // Moving left, the temporary gap pushes the block on by n first.
  const uint32_t s = f < b ? f : uint32_t(e);
  if (uint64_t(s) + n > kColCount) return invalid_params(kId, "the move is too close to the worksheet boundary");
  const uint32_t row = window->active_cell.row;
  const uint32_t q = f < b ? b - n : b;

  const std::size_t sheet_index = *index;
  return run_cell_moving_edit(state, [&](EditSession& session) -> CommandResult {
    if (session.workbook.sheet(sheet_index) == nullptr) return command_message("no such sheet");
    move_columns_edit(session, sheet_index, s, n, b);
    const RangeRef moved = RangeRef::whole_columns(q, q + n - 1);
    session.selection = {moved};
    session.active_cell = CellRef{row, q};
    session.anchor = session.active_cell;
    return JsonValue{{"cols", moved.to_a1()}};
  });
}

}  // namespace tavix
