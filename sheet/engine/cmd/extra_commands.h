// Handlers of the extra family (Automate tab, workbook views and windows,
// the Arrange group, Get & Transform Data, checkboxes, theme fonts, the
// watch window and the function lists), and the hidden stores some of them
// keep inside the workbook.
//
// Hidden store: a small JSON document kept as a hidden workbook-level
// defined name whose formula is the compact JSON text written as a quoted
// string literal (double quotes doubled). It travels with every file format
// that keeps defined names. A missing or unreadable store reads as {}.
// Stores in use: "_sc_scripts", "_sc_custom_views", "_sc_watch".
//
// Commands built from commands (scripts, the text import, custom views)
// run their steps through `execute_command`; the steps are part of the
// outer command, which logs once and pushes one undo step. When a step
// fails, the outer command puts the workbook back as it was before it
// started, so a failed run or import never leaves changes without an undo
// step.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/core/ref.h"
#include "sheet/engine/command.h"
#include "sheet/engine/engine_state.h"
#include "sheet/engine/json.h"

namespace tavix {

class Workbook;
struct DefinedName;

// --- hidden stores
JsonValue read_hidden_store(const std::vector<DefinedName>& names, std::string_view store);
void write_hidden_store(Workbook& workbook, std::string_view store, const JsonValue& value);

// Puts the active window back as it was (workbook and selection) after a
// command built from commands failed part-way. Captured before the first
// step; does nothing when the window is gone.
class RunGuard {
public:
  explicit RunGuard(EngineState& state);
  void restore();

private:
  EngineState& state_;
  uint64_t document_id_ = 0;
  std::shared_ptr<const Workbook> workbook_;
  std::vector<RangeRef> selection_;
  std::vector<SheetSelection> sheet_selections_;
  CellRef active_cell_;
  CellRef anchor_;
};

// Steps a script run looks at, at most.
inline constexpr std::size_t kMaxScriptSteps = 100'000;

// --- scripts
CommandResult new_script_command(EngineState& state, const JsonValue& params);
CommandResult delete_script_command(EngineState& state, const JsonValue& params);
CommandResult run_script_command(EngineState& state, const JsonValue& params);
CommandResult record_actions_command(EngineState& state, const JsonValue& params);
CommandResult list_scripts_command(EngineState& state, const JsonValue& params);

// --- views and windows
// The sheet's view (Normal, Page Layout, Page Break Preview); {sheet?}.
CommandResult set_view_mode(EngineState& state, const JsonValue& params, SheetViewMode mode);
template <SheetViewMode mode>
CommandResult view_mode_command(EngineState& state, const JsonValue& params) {
  return set_view_mode(state, params, mode);
}
CommandResult custom_views_command(EngineState& state, const JsonValue& params);
CommandResult split_command(EngineState& state, const JsonValue& params);
CommandResult new_window_command(EngineState& state, const JsonValue& params);
CommandResult arrange_all_command(EngineState& state, const JsonValue& params);
CommandResult hide_window_command(EngineState& state, const JsonValue& params);
CommandResult unhide_window_command(EngineState& state, const JsonValue& params);
CommandResult switch_windows_command(EngineState& state, const JsonValue& params);
CommandResult ruler_command(EngineState& state, const JsonValue& params);

// --- lists
CommandResult watch_window_command(EngineState& state, const JsonValue& params);
CommandResult recently_used_command(EngineState& state, const JsonValue& params);
CommandResult queries_connections_command(EngineState& state, const JsonValue& params);

// --- arrange
CommandResult bring_forward_command(EngineState& state, const JsonValue& params);
CommandResult send_backward_command(EngineState& state, const JsonValue& params);
CommandResult selection_pane_command(EngineState& state, const JsonValue& params);
CommandResult align_command(EngineState& state, const JsonValue& params);
CommandResult arrange_group_command(EngineState& state, const JsonValue& params);
CommandResult rotate_command(EngineState& state, const JsonValue& params);

// --- import
CommandResult import_text_as_table(EngineState& state, const JsonValue& params);
// `data.fromTableRange`: the block (a single cell: its current region) as
// tab-separated text imported into a new sheet named after the active one
// with " (2)"; `table.removeDuplicates` runs `data.removeDuplicates`.
CommandResult from_table_range_command(EngineState& state, const JsonValue& params);
CommandResult table_remove_duplicates_command(EngineState& state, const JsonValue& params);

// --- cells and theme
CommandResult insert_checkbox_command(EngineState& state, const JsonValue& params);
CommandResult toggle_checkbox_command(EngineState& state, const JsonValue& params);
CommandResult theme_fonts_command(EngineState& state, const JsonValue& params);

}  // namespace tavix
