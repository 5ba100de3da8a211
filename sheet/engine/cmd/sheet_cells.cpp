// Inserting and deleting blocks of cells with the neighbours shifted, and
// the whole-row and whole-column forms, which the row and column commands
// carry out.
#include <string>
#include <utility>
#include <vector>

#include "sheet/engine/cmd/sheet_structure.h"
#include "sheet/engine/cmd/table_commands.h"
#include "sheet/engine/detail/edit_session.h"
#include "sheet/engine/engine_state.h"
#include "sheet/engine/params.h"

namespace tavix {

namespace {

// The block: the first range named, A1 when none.
std::expected<RangeRef, std::string> block_of(const EngineState& state, const JsonValue& params) {
  auto ranges = param_range_or_selection(state, params);
  if (!ranges) return std::unexpected(std::move(ranges.error()));
  return ranges->empty() ? RangeRef::single({}) : ranges->front();
}

// The whole-row and whole-column forms: only the lines are passed on, so
// they act on the active sheet with the default count.
std::optional<CommandResult> delegate_to_lines(EngineState& state, std::string_view shift, const RangeRef& block,
                                               bool insert) {
  JsonValue params = JsonValue::object();
  Axis axis = Axis::Rows;
  if (shift == "row" || shift == "entireRow") {
    params["rows"] = std::to_string(block.start.row + 1) + ":" + std::to_string(block.end.row + 1);
  } else if (shift == "column" || shift == "entireColumn") {
    axis = Axis::Columns;
    params["cols"] = RangeRef::whole_columns(block.start.col, block.end.col).to_a1();
  } else {
    return std::nullopt;
  }
  return insert ? insert_lines_command(state, params, axis) : delete_lines_command(state, params, axis);
}

// Cells beyond the deleted block come back by its width (left) or height
// (up), one band of rows at a time and merged into their bands in order:
// what is in flight stays one band long, and no put lands in the middle of
// a band (which moves the rest of it).
void close_block(CellStore& cells, const RangeRef& block, bool left) {
  const uint32_t width = block.end.col - block.start.col + 1;
  const uint32_t height = block.end.row - block.start.row + 1;
  if (left ? block.end.col == kMaxCol : block.end.row == kMaxRow) return;
  std::vector<uint32_t> numbers;
  for (const BandRef& band : cells.bands()) numbers.push_back(band.number);
  for (const uint32_t number : numbers) {
    const uint32_t top = number << detail::kBandShift;
    const uint32_t bottom = top + (detail::kBandRows - 1);
    RangeRef window;
    if (left) {
      if (bottom < block.start.row || top > block.end.row) continue;
      window = RangeRef::from_corners(std::max(top, block.start.row), block.end.col + 1,
                                      std::min(bottom, block.end.row), kMaxCol);
    } else {
      if (bottom <= block.end.row) continue;
      window = RangeRef::from_corners(std::max(top, block.end.row + 1), block.start.col, bottom, block.end.col);
    }
    std::vector<PlacedCell> part = cells.take_range(window);
    if (part.empty()) continue;
    // Every cell moves by the same amount: the order stays row-major.
    for (PlacedCell& p : part) (left ? p.col : p.row) -= left ? width : height;
    put_cells_in_order(cells, std::move(part));
  }
}

// Runs a block edit on the target sheet once the table check passed.
CommandResult run_block_edit(EngineState& state, const JsonValue& params, const StructuralChange& change) {
  auto index = param_sheet_range(state, params);
  if (!index) return std::unexpected(std::move(index.error()));
  if (const Sheet* sheet = state.active_window()->workbook->sheet(*index)) {
    if (auto refused = check_table_shift_conflict(sheet->tables, change)) return command_message(std::string(*refused));
  }
  const std::size_t s = *index;
  return run_cell_moving_edit(state, [&](EditSession& session) -> CommandResult {
    Sheet* sheet = session.workbook.sheet_mut(s);
    if (sheet == nullptr) return command_message("no such sheet");
    if (const auto* e = std::get_if<StructuralChange::InsertCells>(&change.edit)) {
      const RangeRef& b = e->range;
      if (e->shift_right) {
        sheet->cells.shift_right(b.start.row, b.end.row, b.start.col, b.end.col - b.start.col + 1);
      } else {
        sheet->cells.shift_down(b.start.col, b.end.col, b.start.row, b.end.row - b.start.row + 1);
      }
    } else if (const auto* e = std::get_if<StructuralChange::DeleteCells>(&change.edit)) {
      sheet->clear_range(e->range);
      close_block(sheet->cells, e->range, e->shift_left);
    }
    shift_block_contents(*sheet, change);
    retarget_workbook_formulas(session.workbook, sheet->name, change);
    return JsonValue();
  });
}

}  // namespace

std::optional<std::string_view> check_table_shift_conflict(const std::vector<Table>& tables,
                                                           const StructuralChange& change) {
  RangeRef b;
  bool sideways = false;
  bool up = false;
  if (const auto* e = std::get_if<StructuralChange::InsertCells>(&change.edit)) {
    b = e->range;
    sideways = e->shift_right;
  } else if (const auto* e = std::get_if<StructuralChange::DeleteCells>(&change.edit)) {
    b = e->range;
    sideways = e->shift_left;
    up = !e->shift_left;
  } else {
    return std::nullopt;
  }
  for (const Table& table : tables) {
    const RangeRef& t = table.range;
    bool conflict = false;
    if (sideways) {
      conflict = t.end.row >= b.start.row && t.start.row <= b.end.row && t.end.col >= b.start.col &&
                 (t.start.row < b.start.row || t.end.row > b.end.row);
    } else {
      const bool meets = t.end.row >= b.start.row && t.start.col <= b.end.col && t.end.col >= b.start.col;
      conflict = meets && (t.start.col < b.start.col || t.end.col > b.end.col);
      // Deleting the header row of a table that goes on below would leave
      // a table without its header.
      if (up && b.start.row <= t.start.row && t.start.row <= b.end.row && table.header_row && t.end.row > b.end.row) {
        conflict = true;
      }
    }
    if (conflict) return kTableShiftMessage;
  }
  return std::nullopt;
}

namespace {

// Cells inserted or deleted over the block, the others shifted by `shift`;
// a shift of whole rows or columns goes to their commands.
CommandResult shift_cells(EngineState& state, const JsonValue& params, bool insert) {
  const std::string_view shift = param_str(params, "shift").value_or(insert ? "down" : "up");
  auto block = block_of(state, params);
  if (!block) return std::unexpected(std::move(block.error()));
  if (auto delegated = delegate_to_lines(state, shift, *block, insert)) return std::move(*delegated);
  // Exact: "Right" is no "right" and shifts down.
  if (insert) return run_block_edit(state, params, {StructuralChange::InsertCells{*block, shift == "right"}});
  return run_block_edit(state, params, {StructuralChange::DeleteCells{*block, shift == "left"}});
}

}  // namespace

CommandResult insert_cells_command(EngineState& state, const JsonValue& params) { return shift_cells(state, params, true); }
CommandResult delete_cells_command(EngineState& state, const JsonValue& params) { return shift_cells(state, params, false); }

}  // namespace tavix
