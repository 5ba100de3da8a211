// Command execution: the one entry point through which anything runs a
// spreadsheet command (the application, the sample builder, scripts, and
// commands that run other commands).
//
// `execute_command` finds the command, checks that it may run now, takes a
// snapshot of the active window (one workbook reference and the selection,
// never a copy of the workbook), runs the handler, and keeps the engine's
// two histories: the command log and the undo steps of the window. In this
// order:
//   lookup -> availability -> snapshot -> handler -> (recovery | log and
//   undo step) -> result.
//
// Internal failures. A handler that finds one of its invariants broken
// throws EngineInvariantError (the only exception that leaves a handler on
// purpose; other exceptions are treated the same way, as the failure of a
// bug). Execution catches it, puts the snapshot back into the window it was
// taken from (found again by document id, since the handler may have moved
// or closed windows) and rebuilds its dependency graph; the undo and redo
// lists, `version`, the saved workbook and the log are left as they were. So
// a broken invariant costs the user one command, never the workbook.
// Running out of memory is not caught: std::bad_alloc ends the process.
//
// Nesting. A command run by a handler through `execute_command` is part of
// the outer command: it neither logs nor pushes an undo step; the outer
// command does both once, for the whole change.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "sheet/engine/command.h"
#include "sheet/engine/engine_state.h"

namespace tavix {

// A broken internal invariant found inside a command handler.
class EngineInvariantError : public std::logic_error {
public:
  using std::logic_error::logic_error;
};

// Throws EngineInvariantError with the message; for handlers only.
[[noreturn]] void fail_engine_invariant(const std::string& message);

// Runs the command `id` with its parameters (null counts as {}); the state
// is changed in place. The error is the text the user sees.
CommandResult execute_command(EngineState& state, std::string_view id, JsonValue params);

// The application's form of the same call: the JSON result, or the error's
// display text.
CommandResult execute_command_text(EngineState& state, std::string_view id, JsonValue params);

// The typed door's form (typed_door.h): the command `id` with all the same
// steps, its handler's work done by `body` on parameters the caller already
// holds in typed form. `logged` is the parameter object the command log
// keeps, as the JSON command would have received it, so a recorded macro
// replays it.
CommandResult execute_command_with(EngineState& state, std::string_view id, const JsonValue& logged,
                                   const std::function<CommandResult(EngineState&)>& body);

}  // namespace tavix
