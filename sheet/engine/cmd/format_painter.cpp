/*
 * A pick-up call stores the active window's workbook, sheet and range in `state.format_pick`; a
 * later paint call reads that pick and hands it to `apply_picked_format`, which tiles the picked
 * style ids over the target in one edit. A paint therefore needs an earlier pick-up. Ids are
 * written as they are when the two style tables match, and are otherwise interned into the target
 * workbook's table first.
 */
#include "sheet/engine/cmd/format_painter.h"

#include <unordered_map>
#include <utility>

#include "sheet/engine/detail/edit_session.h"
#include "sheet/engine/params.h"

namespace tavix {

CommandResult apply_picked_format(EngineState& state, const FormatPick& pick, RangeRef target, bool same_styles,
                                  uint64_t target_sheet) {
  return run_edit(state, [&](EditSession& s) -> CommandResult {
    const Sheet* source = pick.workbook->sheet(pick.sheet);
    if (source == nullptr) return JsonValue();
    const RangeRef& from = pick.range;
    const uint64_t h = from.rows();
    const uint64_t w = from.cols();
    if (target.start == target.end) {
      // A 2 by 3 pick painted on C3 alone covers C3:E4.
      const CellRef end = target.start.offset_clamped(int64_t(h) - 1, int64_t(w) - 1);
      target = RangeRef::from_corners(target.start.row, target.start.col, end.row, end.col);
    }
    // Styles of another table are copied in once per picked id.
    std::unordered_map<StyleId, StyleId> copied;
    Sheet* out = s.sheet_mut(target_sheet);
    if (out == nullptr) return command_message("no such sheet");
    uint64_t painted = 0;
    // Both loops test the cap, so painting runs row by row and can stop in the middle of a row.
    for (uint32_t r = target.start.row; r <= target.end.row && painted < kMaxFormatPaintCells; ++r) {
      for (uint32_t c = target.start.col; c <= target.end.col && painted < kMaxFormatPaintCells; ++c, ++painted) {
        // Offsets wrap at the picked height and width: with two picked rows, the third target row
        // reads the first picked row again.
        const uint32_t sr = from.start.row + uint32_t((r - target.start.row) % h);
        const uint32_t sc = from.start.col + uint32_t((c - target.start.col) % w);
        StyleId id = source->style_id_at(sr, sc);
        if (!same_styles) {
          // The 0 only reserves the entry; a fresh one gets its real id on the next line, before
          // it is used.
          auto [it, fresh] = copied.try_emplace(id, 0);
          if (fresh) it->second = s.workbook.styles.mut().intern(pick.workbook->styles->get(id));
          id = it->second;
        }
        out->set_style_at(r, c, id);
        s.mark_changed(target_sheet, r, c);
      }
    }
    s.selection = {target};
    s.active_cell = target.start;
    s.anchor = target.start;
    return JsonValue();
  });
}

CommandResult format_painter_command(EngineState& state, const JsonValue& params) {
  const std::optional<std::string_view> apply = param_str(params, "apply");
  const std::optional<RangeRef> target = apply ? parse_range_ref(*apply) : std::nullopt;
  if (!target) {
    const WorkbookWindow* w = state.active_window();
    if (w == nullptr) return no_workbook();
    FormatPick pick;
    pick.workbook = w->workbook;
    pick.sheet = w->workbook->active_sheet;
    pick.range = w->selection.empty() ? RangeRef::single(w->active_cell) : w->selection.back();
    pick.sticky = param_bool(params, "sticky").value_or(false);
    state.format_pick = std::move(pick);
    return JsonValue();
  }
  if (!state.format_pick) return command_message("Pick up a format first.");
  // The paint works on its own copy, which also keeps the picked workbook referenced while the
  // edit runs.
  const FormatPick pick = *state.format_pick;
  const WorkbookWindow* w = state.active_window();
  if (w == nullptr) return no_workbook();
  const bool same_styles =
      pick.workbook.get() == w->workbook.get() || pick.workbook->styles->styles() == w->workbook->styles->styles();
  auto done = apply_picked_format(state, pick, *target, same_styles, w->workbook->active_sheet);
  if (!done) return done;
  if (!pick.sticky) state.format_pick.reset();
  return JsonValue();
}

}  // namespace tavix
