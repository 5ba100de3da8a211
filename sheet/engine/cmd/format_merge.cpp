// The merge commands: merge cells, merge across, merge and centre, unmerge.
//
// Merging honours sheet protection before anything changes: a protected
// sheet without `format_cells` refuses every merge command with the same
// message as the other formatting commands. That check also comes before
// merge and centre's first edit, so the command never merges and then
// fails to centre: it succeeds whole or changes nothing.
#include <utility>
#include <vector>

#include "sheet/engine/cmd/format.h"
#include "sheet/engine/cmd/format_handlers.h"
#include "sheet/engine/detail/edit_session.h"
#include "sheet/engine/params.h"
#include "sheet/engine/detail/services.h"

namespace tavix {

namespace {

// Merged areas up to this many cells have their covered cells emptied.
constexpr uint64_t kMaxClearedMerge = 1'000'000;

bool overlaps(const RangeRef& a, const RangeRef& b) { return RangeRef::intersect(a, b).has_value(); }

// Empties every stored cell of the area but its anchor, keeping styles.
void clear_covered(EditSession& session, std::size_t sheet_index, Sheet& sheet, const RangeRef& area) {
  std::vector<PlacedCell> covered;
  for (const CellEntry e : sheet.cells.iter_range(area)) {
    if (e.row == area.start.row && e.col == area.start.col) continue;
    covered.push_back(PlacedCell{e.row, e.col, Cell()});
    covered.back().cell.style = e.cell.style;
  }
  for (PlacedCell& p : covered) {
    sheet.set_cell(p.row, p.col, std::move(p.cell));
    session.mark_changed(sheet_index, p.row, p.col);
  }
}

CommandResult merge_ranges(EngineState& state, const std::vector<RangeRef>& ranges, std::size_t sheet_index,
                           MergeMode mode) {
  return run_edit(state, [&](EditSession& session) -> CommandResult {
    std::vector<RangeRef> affected = ranges;
    for (const RangeRef& range : ranges) {
      Sheet* sheet = session.sheet_mut(sheet_index);
      if (sheet == nullptr) return command_message("no such sheet");
      std::erase_if(sheet->merges, [&](const RangeRef& m) {
        if (!overlaps(m, range)) return false;
        affected.push_back(m);
        return true;
      });
      if (mode == MergeMode::Unmerge) continue;
      if (mode == MergeMode::Across) {
        if (range.cols() < 2) continue;
        for (uint32_t row = range.start.row;; ++row) {
          const RangeRef area = RangeRef::from_corners(row, range.start.col, row, range.end.col);
          sheet->merges.push_back(area);
          clear_covered(session, sheet_index, *sheet, area);
          if (row == range.end.row) break;
        }
        continue;
      }
      if (range.rows() * range.cols() > 1) sheet->merges.push_back(range);
      if (range.rows() * range.cols() <= kMaxClearedMerge) clear_covered(session, sheet_index, *sheet, range);
    }
    // Dynamic arrays that a merge may block or free are computed again.
    const Sheet* sheet = session.workbook.sheet(sheet_index);
    if (sheet == nullptr) return command_message("no such sheet");
    for (const RangeRef& area : affected) {
      for (const auto& [anchor, spill] : sheet->spill_ranges) {
        if (overlaps(spill, area)) session.mark_changed(sheet_index, anchor.row, anchor.col);
      }
      const RangeRef above_left = RangeRef::from_corners(0, 0, area.end.row, area.end.col);
      for (const CellEntry e : sheet->cells.iter_range(above_left)) {
        if (e.cell.formula && e.cell.value.is_error() && e.cell.value.as_error() == CellError::Spill) {
          session.mark_changed(sheet_index, e.row, e.col);
        }
      }
    }
    return JsonValue();
  });
}

}  // namespace

CommandResult merge_command(EngineState& state, const JsonValue& params, MergeMode mode) {
  auto sheet_ranges = param_sheet_and_ranges(state, params);
  if (!sheet_ranges) return std::unexpected(std::move(sheet_ranges.error()));
  auto& [sheet_index, ranges] = *sheet_ranges;
  const WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  if (auto allowed = check_format_allowed(state, sheet_index, FormatPermission::Cells); !allowed) {
    return std::unexpected(std::move(allowed.error()));
  }
  if (mode == MergeMode::Center) {
    // Merge and centre over areas that are already merged unmerges them.
    if (const Sheet* sheet = window->workbook->sheet(sheet_index)) {
      const bool all_merged = std::ranges::all_of(ranges, [&](const RangeRef& r) {
        return std::ranges::find(sheet->merges, r) != sheet->merges.end();
      });
      if (all_merged) mode = MergeMode::Unmerge;
    }
  }
  if (auto merged = merge_ranges(state, ranges, sheet_index, mode); !merged) return merged;
  if (mode != MergeMode::Center) return JsonValue();
  return restyle_target(state, params,
                        [](StyleTable& styles, StyleId id) { return style_with_centre_alignment(styles, id); });
}

}  // namespace tavix
