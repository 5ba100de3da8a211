// Showing, hiding, colouring and activating sheets.
//
// Hide, unhide and tab colour are edits of the workbook (undoable); they
// change no cell, so their commit recalculates nothing. Activation goes
// through the window (WorkbookWindow::activate_sheet), which keeps each
// sheet's selection and leaves a clean window clean: it is logged, never an
// undo step.
#include <algorithm>
#include <string>
#include <utility>

#include "sheet/core/text.h"
#include "sheet/engine/cmd/format.h"
#include "sheet/engine/cmd/sheet_structure.h"
#include "sheet/engine/detail/edit_session.h"
#include "sheet/engine/engine_state.h"
#include "sheet/engine/list_helpers.h"
#include "sheet/engine/params.h"

namespace tavix {

namespace {

bool visible(const Sheet& sheet) noexcept { return sheet.visibility == SheetVisibility::Visible; }

// The sheet named by the parameters, on a workbook whose structure may
// change.
std::expected<std::size_t, std::string> target_on_unprotected(const EngineState& state, const JsonValue& params) {
  auto target = param_sheet_range(state, params);
  if (!target) return target;
  if (state.active_window()->workbook->protected_structure) return command_message(std::string(kWorkbookProtected));
  return target;
}

// The tab colour: the formatting family's colour reader, where Auto (and a
// missing or unreadable value) means no tab colour.
std::optional<Color> read_tab_color(const JsonValue* value) {
  std::optional<Color> color = parse_color_param(value);
  if (color && color->is_auto()) return std::nullopt;
  return color;
}

}  // namespace

CommandResult hide_sheet_command(EngineState& state, const JsonValue& params) {
  auto target = target_on_unprotected(state, params);
  if (!target) return std::unexpected(std::move(target.error()));
  const std::size_t p = *target;
  const auto& sheets = state.active_window()->workbook->sheets;
  // Counted over every sheet: with one visible sheet even hiding a hidden
  // one is refused.
  if (std::count_if(sheets.begin(), sheets.end(), [](const auto& s) { return visible(*s); }) < 2) {
    return command_message(std::string(kOneVisibleSheet));
  }
  return run_edit(state, [&](EditSession& session) -> CommandResult {
    Workbook& wb = session.workbook;
    wb.sheet_mut(p)->visibility = SheetVisibility::Hidden;
    if (wb.active_sheet == p) {
      // The first visible sheet in order, not the neighbour.
      const auto first = std::find_if(wb.sheets.begin(), wb.sheets.end(), [](const auto& s) { return visible(*s); });
      wb.active_sheet = first == wb.sheets.end() ? 0 : static_cast<uint64_t>(first - wb.sheets.begin());
    }
    return JsonValue();
  });
}

CommandResult unhide_sheet_command(EngineState& state, const JsonValue& params) {
  if (param_value(params, "sheet") == nullptr) {
    const WorkbookWindow* window = state.active_window();
    if (window == nullptr) return no_workbook();
    if (window->workbook->protected_structure) return command_message(std::string(kWorkbookProtected));
    JsonValue hidden = JsonValue::array();
    for (std::string& name : hidden_sheet_names(*window->workbook)) hidden.push_back(std::move(name));
    if (hidden.empty()) return command_message(std::string(kNoSheetsHidden));
    JsonValue args = JsonValue::object();
    args["sheets"] = std::move(hidden);
    state.ui_requests.push_back(UiRequest::dialog("unhideSheet", std::move(args)));
    return JsonValue();
  }
  auto target = target_on_unprotected(state, params);
  if (!target) return std::unexpected(std::move(target.error()));
  const std::size_t p = *target;
  return run_edit(state, [&](EditSession& session) -> CommandResult {
    session.workbook.sheet_mut(p)->visibility = SheetVisibility::Visible;
    session.workbook.active_sheet = p;
    return JsonValue();
  });
}

CommandResult tab_color_command(EngineState& state, const JsonValue& params) {
  auto target = target_on_unprotected(state, params);
  if (!target) return std::unexpected(std::move(target.error()));
  const std::size_t p = *target;
  const std::optional<Color> color = read_tab_color(param_value(params, "color"));
  return run_edit(state, [&](EditSession& session) -> CommandResult {
    session.workbook.sheet_mut(p)->tab_color = color;
    return JsonValue();
  });
}

CommandResult activate_sheet_command(EngineState& state, const JsonValue& params) {
  auto target = param_sheet_range(state, params);
  if (!target) return std::unexpected(std::move(target.error()));
  return activate_sheet_at(state, *target);
}

CommandResult activate_sheet_at(EngineState& state, std::size_t index) {
  WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  if (index >= window->workbook->sheets.size()) return invalid_params("sheet", "no such sheet");
  window->activate_sheet(index);
  JsonValue out = JsonValue::object();
  out["sheet"] = index;
  const Sheet* active = window->workbook->sheet(window->workbook->active_sheet);
  out["name"] = active == nullptr ? JsonValue() : JsonValue(active->name);
  return out;
}

namespace {

// Steps from the active sheet towards one end and activates the first
// visible sheet on the way; at the end without one, nothing changes (a
// hidden sheet is never reached by stepping).
CommandResult step_sheet(EngineState& state, bool forward) {
  WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  const auto& sheets = window->workbook->sheets;
  const uint64_t a = window->workbook->active_sheet;
  if (forward) {
    for (uint64_t i = a + 1; i < sheets.size(); ++i) {
      if (visible(*sheets[i])) {
        window->activate_sheet(i);
        break;
      }
    }
  } else {
    for (uint64_t i = std::min<uint64_t>(a, sheets.size()); i-- > 0;) {
      if (visible(*sheets[i])) {
        window->activate_sheet(i);
        break;
      }
    }
  }
  return JsonValue();
}

}  // namespace

CommandResult next_sheet_command(EngineState& state, const JsonValue&) { return step_sheet(state, true); }
CommandResult previous_sheet_command(EngineState& state, const JsonValue&) { return step_sheet(state, false); }

}  // namespace tavix
