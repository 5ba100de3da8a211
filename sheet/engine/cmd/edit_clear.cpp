/*
 * Clears cells, formats, comments or hyperlinks from a list of ranges on one sheet. clear_range
 * first resolves the ranges and settles the checkbox question for the whole selection, then passes
 * run_edit a body that takes the ranges one by one. Each is cut to the used area, its cell changes
 * are gathered and written as a batch, and comments, links and merges follow before the cells are
 * marked changed. The checkbox question must come before the edit, since clearing the first range
 * could remove the checked value it looks for.
 */
#include "sheet/engine/cmd/edit_clear.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "sheet/engine/detail/cell_entry.h"
#include "sheet/engine/cmd/paste_writes.h"
#include "sheet/engine/cmd/family_helpers.h"
#include "sheet/engine/detail/edit_session.h"
#include "sheet/engine/list_filters.h"
#include "sheet/engine/params.h"

namespace tavix {

namespace {

bool is_checkbox(const StyleTable& styles, StyleId id) { return styles.get(id).num_fmt.view() == kCheckboxFormat; }

// Removes every entry of a map keyed by cell whose cell lies in the range.
template <class Map>
void erase_in_range(Map& map, const RangeRef& r) {
  // Relies on keys sorted by row, then column. For B2:C4 the walk starts at B2 and ends at the
  // first key below row 4; keys between, such as D2 or A3, fail the contains test and stay.
  for (auto it = map.lower_bound(r.start); it != map.end() && it->first.row <= r.end.row;) {
    if (r.contains(it->first)) {
      it = map.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace

StyleId style_with_general_format(StyleTable& styles, StyleId id) {
  return style_with_number_format(styles, id, "General");
}

bool selection_has_checked_checkbox(std::span<const RangeRef> ranges, const Workbook& workbook,
                                    std::size_t sheet_index) {
  const Sheet* sheet = workbook.sheet(sheet_index);
  if (sheet == nullptr) return false;
  const std::optional<RangeRef> used = sheet->used_range();
  for (const RangeRef& range : ranges) {
    // With no used area, just the first cell is probed instead of a possibly huge range.
    RangeRef cut = RangeRef::single(range.start);
    if (used) {
      std::optional<RangeRef> inside = RangeRef::intersect(range, *used);
      if (!inside) continue;
      cut = *inside;
    }
    if (has_true_checkbox(*sheet, cut, *workbook.styles)) return true;
  }
  return false;
}

CommandResult clear_range(EngineState& state, const JsonValue& params, ClearKind kind) {
  auto sheet_ranges = param_sheet_and_ranges(state, params);
  if (!sheet_ranges) return std::unexpected(std::move(sheet_ranges.error()));
  auto& [sheet_index, ranges] = *sheet_ranges;
  const WorkbookWindow* w = state.active_window();
  if (w == nullptr) return no_workbook();
  const std::size_t si = sheet_index;
  // With A1 true and C1 false, both checkboxes, the first clear stores false in both; a second
  // finds none checked and removes both.
  const bool uncheck = kind == ClearKind::Contents && selection_has_checked_checkbox(ranges, *w->workbook, si);

  auto body = [&](EditSession& s) -> CommandResult {
    for (const RangeRef& range : ranges) {
      // Looked up again for each range, because the previous pass may have changed the sheet and
      // its used area.
      const Sheet* before = s.workbook.sheet(si);
      if (before == nullptr) break;
      const std::optional<RangeRef> used = before->used_range();
      if (!used) continue;
      const std::optional<RangeRef> cut = RangeRef::intersect(range, *used);
      if (!cut) continue;
      const RangeRef r = *cut;
      // Asked for only once there is something to clear; `before` is not used after this.
      Sheet& sheet = *s.sheet_mut(si);

      if (kind == ClearKind::All) {
        sheet.clear_range(r);
      } else if (kind == ClearKind::Formats || kind == ClearKind::Contents) {
        std::vector<PlacedCell> cells;
        cells.reserve(std::min<uint64_t>(sheet.cells.len(), r.rows() * r.cols()));
        // Most cells share a few styles: the checkbox test is asked once
        // per style in a row.
        StyleId last_style = kDefaultStyleId;
        bool last_checkbox = is_checkbox(*s.workbook.styles, last_style);
        for (CellEntry e : sheet.cells.iter_range(r)) {
          if (kind == ClearKind::Formats) {
            Cell c = e.cell;
            c.style = kDefaultStyleId;
            cells.push_back(PlacedCell{e.row, e.col, std::move(c)});
            continue;
          }
          // Compares the cell's original style, so switching c.style to General below does not
          // upset the remembered answer.
          if (e.cell.style != last_style) {
            last_style = e.cell.style;
            last_checkbox = is_checkbox(*s.workbook.styles, last_style);
          }
          // A fresh cell drops value and formula and keeps the style.
          Cell c;
          c.style = e.cell.style;
          if (last_checkbox) {
            if (uncheck) {
              c.value = Value::boolean(false);
            } else {
              c.style = style_with_general_format(s.workbook.styles.mut(), c.style);
            }
          }
          cells.push_back(PlacedCell{e.row, e.col, std::move(c)});
        }
        // Stored together: emptied one by one, the cells of a large block
        // would each move the rest of their band. Clearing formats keeps the
        // pictures placed in cells.
        apply_cell_writes(sheet, std::move(cells),
                          kind == ClearKind::Formats ? PictureWrites::Keep : PictureWrites::Remove);
      }
      if (kind == ClearKind::All || kind == ClearKind::Comments) erase_in_range(sheet.comments, r);
      if (kind == ClearKind::All || kind == ClearKind::Hyperlinks) erase_in_range(sheet.hyperlinks, r);
      if (kind == ClearKind::All || kind == ClearKind::Formats) {
        // Merges count as formatting: clearing contents leaves them.
        remove_ranges_inside(sheet.merges, r);
      }
      uint64_t recorded = 0;
      s.changed_cells.reserve(s.changed_cells.size() + std::min<uint64_t>(r.rows() * r.cols(), kMaxClearChangedCells));
      for (uint32_t row = r.start.row; recorded < kMaxClearChangedCells; ++row) {
        for (uint32_t col = r.start.col; recorded < kMaxClearChangedCells; ++col) {
          s.mark_changed(si, row, col);
          ++recorded;
          // Testing after the work keeps the end inclusive and avoids stepping past it, even at
          // the largest uint32_t.
          if (col == r.end.col) break;
        }
        if (row == r.end.row) break;
      }
    }
    return JsonValue();
  };
  return run_edit(state, body);
}

}  // namespace tavix
