// Undo and redo: moving a window back and forth through its history.
//
// A step is a whole snapshot (the shared workbook of that moment and the
// selection), so undoing swaps references instead of replaying or inverting
// an operation; a step costs only the sheets later commands changed, since
// sheets and their cell bands are shared between snapshots. Execution
// (execute.h) pushes steps; only these two commands pop them.
//
// The watch list (the hidden defined name `_sc_watch`) is kept out of the
// history: undo and redo carry the current watch list into the workbook
// they bring back, so undoing a cell edit never drops a watched cell.
#pragma once

#include <optional>
#include <string>

#include "sheet/engine/command.h"
#include "sheet/engine/engine_state.h"

namespace tavix {

// The defined name that holds the watch list.
inline constexpr std::string_view kWatchName = "_sc_watch";

// "no workbook open"; else "nothing to undo" while the undo list is empty.
std::optional<std::string> undo_available(const EngineState& state);
// "no workbook open"; else "nothing to redo" while the redo list is empty.
std::optional<std::string> redo_available(const EngineState& state);

// `edit.undo` {steps?}: undoes min(steps, available) steps (one when
// `steps` is absent or not a non-negative integer) and answers
// {undone: label of the last step undone}.
CommandResult undo_command(EngineState& state, const JsonValue& params);
// `edit.redo` {steps?}: the same towards the future; {redone: label}.
CommandResult redo_command(EngineState& state, const JsonValue& params);

// Makes the window's workbook hold the same `_sc_watch` definition as
// `before`; the workbook is copied only when the two differ.
void carry_watch_names(const Workbook& before, WorkbookWindow& window);

}  // namespace tavix
