// The View tab's commands: frozen panes, the sheet's display switches, zoom
// and the formula bar option.
//
// Freezing and the switches are edits of the active sheet (an undo step, an
// unsaved change). Zoom is a way of looking, not a change of the document:
// it writes the sheet's `zoom` through the window's copy-on-write reference
// and a clean window stays clean.
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "sheet/engine/cmd/view_review.h"
#include "sheet/engine/detail/edit_session.h"
#include "sheet/engine/params.h"

namespace tavix {

namespace {

// Carries the View tab's commands out along three routes. The freeze handlers reduce their
// arguments to a row and column pair and end in `set_freeze`, while the display switches share
// `sheet_switch`; both change the active sheet inside `run_edit`. The zoom handlers end in
// `set_sheet_zoom`, which works on the window directly and has to keep its saved reference in
// step. The formula bar handler flips a field of `state.options` and reads no workbook.
// `view_tab_records` ties each handler to its command id and menu path.
JsonValue freeze_json(const std::optional<std::pair<uint32_t, uint32_t>>& freeze) {
  if (!freeze) return JsonValue{{"freeze", nullptr}};
  return JsonValue{{"freeze", JsonValue::array({freeze->first, freeze->second})}};
}

CommandResult freeze_panes(EngineState& state, const JsonValue& params) {
  const WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  const Workbook& book = *window->workbook;
  const Sheet* sheet = book.sheet(book.active_sheet);
  if (sheet == nullptr) return no_workbook();
  // A frozen sheet and no `cell` key at all: the command unfreezes.
  if (sheet->freeze && param_value(params, "cell") == nullptr) return set_freeze(state, std::nullopt);
  // The result has two layers: the outer one fails when the argument can't be read, and the inner
  // one is empty when there is no cell to use, in which case the window's active cell stands in.
  auto cell = param_cell_named(state, params, "cell", book.active_sheet);
  if (!cell) return std::unexpected(std::move(cell.error()));
  const CellRef at = cell->value_or(window->active_cell);
  // A1 has nothing above or left of it. It is stored as no freeze, not as {0, 0}, because the test
  // above only asks whether `freeze` is set: a stored {0, 0} would make the next call without
  // `cell` unfreeze instead of freezing at the active cell.
  if (at.row == 0 && at.col == 0) return set_freeze(state, std::nullopt);
  // Indices count from 0, so a cell's own row and column are also the numbers of rows and columns
  // before it: B2 is {1, 1} and freezes one row and one column.
  return set_freeze(state, std::pair{at.row, at.col});
}

// The pair is rows, then columns, and it replaces the earlier one whole: freezing the top row of a
// sheet frozen at {3, 2} leaves {1, 0}, so the frozen columns are released too.
CommandResult freeze_top_row(EngineState& state, const JsonValue&) { return set_freeze(state, std::pair{1u, 0u}); }
CommandResult freeze_first_column(EngineState& state, const JsonValue&) {
  return set_freeze(state, std::pair{0u, 1u});
}
CommandResult unfreeze_panes(EngineState& state, const JsonValue&) { return set_freeze(state, std::nullopt); }

// A switch of the active sheet: `on` when it is a boolean, else the
// current value inverted.
CommandResult sheet_switch(EngineState& state, const JsonValue& params, bool Sheet::*field) {
  // The value to invert is read from the same session sheet that is written. With gridlines shown,
  // `{}` stores false and answers {"on": false}; `{"on": true}` stores true however often it is
  // sent.
  return run_edit(state, [&](EditSession& session) -> CommandResult {
    Sheet* sheet = session.sheet_mut(session.workbook.active_sheet);
    if (sheet == nullptr) return command_message("no such sheet");
    const bool on = param_bool(params, "on").value_or(!(sheet->*field));
    sheet->*field = on;
    return JsonValue{{"on", on}};
  });
}

// The member pointer is all that differs between the four switches, so another bool field of
// `Sheet` needs only a wrapper like this one and a record.
CommandResult gridlines(EngineState& state, const JsonValue& params) {
  return sheet_switch(state, params, &Sheet::show_gridlines);
}
CommandResult headings(EngineState& state, const JsonValue& params) {
  return sheet_switch(state, params, &Sheet::show_headings);
}
CommandResult show_zeros(EngineState& state, const JsonValue& params) {
  return sheet_switch(state, params, &Sheet::show_zeros);
}
CommandResult right_to_left(EngineState& state, const JsonValue& params) {
  return sheet_switch(state, params, &Sheet::right_to_left);
}

// Zoom by a percentage given as any JSON number, clamped to 10..400 and
// truncated.
CommandResult set_sheet_zoom(EngineState& state, const JsonValue& params) {
  // The argument is checked before the window, so a missing `percent` is reported even when no
  // workbook is open.
  const std::optional<double> percent = param_number(params, "percent");
  if (!percent) return invalid_params("view.zoom", missing_param_detail("percent"));
  WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  // Clamping must come before the cast, since converting a double outside the range of uint16_t is
  // undefined. 1000 gives 400, 3 gives 10 and 99.9 gives 99.
  const double clamped = std::clamp(*percent, 10.0, 400.0);
  const auto zoom = static_cast<uint16_t>(std::trunc(clamped));
  // Read before `workbook_mut`, which may put a new workbook object behind the window and so
  // change the answer.
  const bool was_clean = !window->is_dirty();
  Workbook& book = window->workbook_mut();
  if (Sheet* sheet = book.sheet_mut(book.active_sheet); sheet != nullptr) sheet->zoom = zoom;
  // Moves the saved reference to the workbook that now holds the zoom, so a clean window still
  // counts as clean. Doing this for a dirty window would pass its unsaved edits off as saved.
  if (was_clean) window->saved_workbook = window->workbook;
  return JsonValue{{"zoom", zoom}};
}

CommandResult zoom_100(EngineState& state, const JsonValue&) {
  return set_sheet_zoom(state, JsonValue{{"percent", 100}});
}

// Finds the largest whole percentage at which the selection fits the view both ways. A selection
// 600 wide and 140 high in the default 1200 by 700 view gives quotients 2 and 5; the smaller one
// wins and the zoom is 200.
CommandResult zoom_to_selection(EngineState& state, const JsonValue& params) {
  const WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  const Sheet* sheet = window->workbook->sheet(window->workbook->active_sheet);
  if (sheet == nullptr) return no_workbook();
  // Of several selected ranges only the last counts; with none, the active cell is the area.
  const RangeRef area = window->selection.empty() ? RangeRef::single(window->active_cell) : window->selection.back();
  // The two corners of a range may come in either order, so they are sorted before being used as
  // bounds.
  const uint32_t r1 = std::min(area.start.row, area.end.row), r2 = std::max(area.start.row, area.end.row);
  const uint32_t c1 = std::min(area.start.col, area.end.col), c2 = std::max(area.start.col, area.end.col);
  // The offset of the column after the last one is that column's far edge, so the difference
  // includes both end columns. Rows work the same way.
  const double w = sheet->column_offset(c2 + 1) - sheet->column_offset(c1);
  const double h = sheet->row_offset(r2 + 1) - sheet->row_offset(r1);
  const double view_w = param_number(params, "viewWidth").value_or(1200.0);
  const double view_h = param_number(params, "viewHeight").value_or(700.0);
  // The floor of 1 keeps an area without width or height from dividing by zero.
  const double sx = view_w / std::max(w, 1.0);
  const double sy = view_h / std::max(h, 1.0);
  // std::fmin takes the other quotient when one is not a number.
  const double s = std::fmin(sx, sy) * 100.0;
  // `fmax` returns its other argument for NaN, so a NaN scale ends as 10. Rounding down keeps the
  // selection inside the view: 133.7 becomes 133, where 134 would overshoot.
  const double percent = std::floor(std::fmin(std::fmax(s, 10.0), 400.0));
  return set_sheet_zoom(state, JsonValue{{"percent", percent}});
}

// Changes an option of the whole engine state, not of a sheet, and opens no edit session.
CommandResult formula_bar(EngineState& state, const JsonValue& params) {
  const bool on = param_bool(params, "on").value_or(!state.options.show_formula_bar);
  state.options.show_formula_bar = on;
  return JsonValue{{"on", on}};
}

}  // namespace

// Stores the pair as it comes. Turning {0, 0} into no freeze is done in `freeze_panes`, so any
// other caller has to do that itself.
CommandResult set_freeze(EngineState& state, std::optional<std::pair<uint32_t, uint32_t>> freeze) {
  return run_edit(state, [&](EditSession& session) -> CommandResult {
    Sheet* sheet = session.sheet_mut(session.workbook.active_sheet);
    if (sheet == nullptr) return command_message("no such sheet");
    sheet->freeze = freeze;
    return freeze_json(freeze);
  });
}

// The order of the pushes is the order of the records, which `view_catalog` keeps at the head of
// its list.
std::vector<CommandRecord> view_tab_records() {
  const std::vector<std::string_view> freeze_menu = {"View", "Window", "Freeze Panes"};
  const std::vector<std::string_view> show = {"View", "Show"};
  const std::vector<std::string_view> zoom = {"View", "Zoom"};
  const auto W = requires_workbook;
  std::vector<CommandRecord> r;
  r.push_back(command_record(std::nullopt, "view.freezePanes", "Freeze Panes", freeze_menu,
                             "{cell?: \"B2\" (rows above and columns left of it freeze)}", W, freeze_panes, true,
                             true));
  r.push_back(command_record(std::nullopt, "view.freezeTopRow", "Freeze Top Row", freeze_menu, "{}", W,
                             freeze_top_row, true, true));
  r.push_back(command_record(std::nullopt, "view.freezeFirstColumn", "Freeze First Column", freeze_menu, "{}", W,
                             freeze_first_column, true, true));
  r.push_back(command_record(std::nullopt, "view.unfreezePanes", "Unfreeze Panes", freeze_menu, "{}", W,
                             unfreeze_panes, true, true));
  r.push_back(command_record(std::nullopt, "view.gridlines", "Gridlines", show, "{on?}", W, gridlines, true, true));
  r.push_back(command_record(std::nullopt, "view.headings", "Headings", show, "{on?}", W, headings, true, true));
  // This record has an empty menu path, and the next one sits under Page Layout although its
  // handler is a switch like the others.
  r.push_back(command_record(std::nullopt, "view.showZeros", "Show Zeros", {}, "{on?}", W, show_zeros, true, true));
  r.push_back(command_record(std::nullopt, "view.rightToLeft", "Sheet Right-to-Left",
                             {"Page Layout", "Sheet Options"}, "{on?}", W, right_to_left, true, true));
  r.push_back(command_record(std::nullopt, "view.zoom", "Zoom", zoom, "{percent: 10..400}", W, set_sheet_zoom, true,
                             true));
  r.push_back(command_record(std::nullopt, "view.zoom100", "100%", zoom, "{}", W, zoom_100, true, true));
  // Available without a workbook, which holds because `formula_bar` touches only `state.options`.
  r.push_back(command_record(std::nullopt, "view.formulaBar", "Formula Bar", show, "{on?: bool}", always_available,
                             formula_bar, false, false));
  r.push_back(command_record(std::nullopt, "view.zoomToSelection", "Zoom to Selection", zoom,
                             "{viewWidth?, viewHeight?}", W, zoom_to_selection, true, true));
  return r;
}

}  // namespace tavix
