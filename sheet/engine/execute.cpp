#include "sheet/engine/execute.h"

#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "common/crypto/crypto.h"
#include "common/json/filtered_copy.h"
#include "common/text/secret_name.h"
#include "sheet/calc/graph_build.h"

namespace tavix {

namespace {

struct Snapshot {
  uint64_t document_id = 0;
  WorkbookRef workbook;
  std::vector<RangeRef> selection;
  CellRef active_cell;
  CellRef anchor;
};

void append_log_entry(EngineState& state, std::string_view id, const JsonValue& params) {
  state.command_log.push_back(CommandLogEntry{std::string(id), redact_logged_params(params)});
  if (state.command_log.size() > kMaxLogEntries) {
    state.command_log.erase(state.command_log.begin(),
                            state.command_log.begin() + static_cast<std::ptrdiff_t>(kLogTrim));
  }
}

// The step of a changing command; without a history of its own the engine
// only counts the change.
void push_undo_step(const EngineState& state, WorkbookWindow& window, const CommandRecord& record, Snapshot& snap) {
  if (state.keeps_undo_history) {
    window.undo.push_back(UndoStep{undo_label(record.label), std::move(snap.selection), snap.active_cell,
                                   snap.anchor, std::move(snap.workbook)});
    if (window.undo.size() > kMaxUndoSteps) window.undo.erase(window.undo.begin());
  }
  window.redo.clear();
  ++window.version;
}

void restore_snapshot(EngineState& state, Snapshot& snap) {
  WorkbookWindow* window = state.window_by_document_id(snap.document_id);
  if (!window) return;
  window->workbook = std::move(snap.workbook);
  window->set_selection(std::move(snap.selection), snap.active_cell, snap.anchor);
  build_dependencies(window->calc, *window->workbook);
}

}  // namespace

void fail_engine_invariant(const std::string& message) { throw EngineInvariantError(message); }

namespace {

// The steps every command takes, whichever door it came by: `run` does the
// handler's work.
template <typename Run>
CommandResult execute_steps(EngineState& state, std::string_view id, const JsonValue& params, Run&& run) {
  // The lookup comes first: an id that names no command is reported as such
  // even when no workbook is open.
  const CommandRecord* record = find_command(id);
  // A record without a handler has not landed: its id names no command yet.
  if (!record || !record->handler) return std::unexpected(unknown_command_error(id));
  if (record->available) {
    if (std::optional<std::string> reason = record->available(state)) {
      return std::unexpected(unavailable_error(id, *reason));
    }
  }

  std::optional<Snapshot> snap;
  if (const WorkbookWindow* window = state.active_window()) {
    snap = Snapshot{window->document_id, window->workbook, window->selection, window->active_cell,
                    window->anchor};
  }

  CommandNesting nesting(state.command_depth);
  const bool outermost = nesting.outermost();
  std::optional<CommandResult> result;
  std::string failure;
  try {
    result = run(*record);
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& e) {
    failure = e.what();
  } catch (...) {
    failure = "panic";
  }

  if (!result) {
    if (snap) restore_snapshot(state, *snap);
    return std::unexpected(internal_error(id, failure));
  }

  if (outermost) {
    if (record->recordable && result->has_value()) append_log_entry(state, id, params);
    if (snap && record->undoable) {
      WorkbookWindow* window = state.window_by_document_id(snap->document_id);
      // Identity, not content: a commit always installs a new reference.
      if (window && window->workbook.get() != snap->workbook.get()) push_undo_step(state, *window, *record, *snap);
    }
  }
  return std::move(*result);
}

}  // namespace

namespace {

// The parameters end with the call: a password among them, at any depth, is
// wiped before it is freed (an explicit stack: parameters come from scripts).
void wipe_given_passwords(JsonValue& params) {
  wipe_member_texts(params, [](const std::string& key) { return names_a_password(key); },
                    [](std::string& text) { wipe_text(text); });
}

}  // namespace

CommandResult execute_command(EngineState& state, std::string_view id, JsonValue params) {
  if (params.is_null()) params = JsonValue::object();
  CommandResult result =
      execute_steps(state, id, params, [&](const CommandRecord& record) { return record.handler(state, params); });
  wipe_given_passwords(params);
  return result;
}

CommandResult execute_command_with(EngineState& state, std::string_view id, const JsonValue& logged,
                                   const std::function<CommandResult(EngineState&)>& body) {
  return execute_steps(state, id, logged, [&](const CommandRecord&) { return body(state); });
}

CommandResult execute_command_text(EngineState& state, std::string_view id, JsonValue params) {
  return execute_command(state, id, std::move(params));
}

}  // namespace tavix
