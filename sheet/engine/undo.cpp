#include "sheet/engine/detail/undo.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include "sheet/calc/graph_build.h"
#include "sheet/engine/detail/names.h"

namespace tavix {

namespace {

// The first defined name spelt exactly `_sc_watch` (case counts: the watch
// list is the program's own name, never one a user typed).
const DefinedName* find_watch_name(const Workbook& wb) {
  for (const DefinedName& n : *wb.names) {
    if (n.name == kWatchName) return &n;
  }
  return nullptr;
}

// `steps`: a JSON non-negative integer, held to 32 bits; anything else
// (negative, fractional, text, absent) means one step.
uint64_t steps_param(const JsonValue& params) {
  if (!params.is_object()) return 1;
  auto it = params.find("steps");
  if (it == params.end()) return 1;
  constexpr uint64_t kMax = std::numeric_limits<uint32_t>::max();
  if (it->is_number_unsigned()) return std::min<uint64_t>(it->get<uint64_t>(), kMax);
  if (it->is_number_integer() && it->get<int64_t>() >= 0) {
    return std::min<uint64_t>(static_cast<uint64_t>(it->get<int64_t>()), kMax);
  }
  return 1;
}

// Both directions: `from` is the list popped, `to` the list pushed.
CommandResult travel(EngineState& state, const JsonValue& params, bool undo) {
  WorkbookWindow* window = state.active_window();
  if (!window) return no_workbook();
  std::vector<UndoStep>& from = undo ? window->undo : window->redo;
  std::vector<UndoStep>& to = undo ? window->redo : window->undo;
  const WorkbookRef before = window->workbook;
  const uint64_t steps = steps_param(params);
  std::string label;
  for (uint64_t n = 1; !from.empty(); ++n) {
    UndoStep step = std::move(from.back());
    from.pop_back();
    to.push_back(UndoStep{step.label, window->selection, window->active_cell, window->anchor, window->workbook});
    window->workbook = std::move(step.workbook);
    window->set_selection(std::move(step.selection), step.active_cell, step.anchor);
    label = std::move(step.label);
    if (steps <= n) break;
  }
  carry_watch_names(*before, *window);
  // Every snapshot holds computed values: the graph is rebuilt, nothing is
  // recalculated.
  build_dependencies(window->calc, *window->workbook);
  ++window->version;
  JsonValue out = JsonValue::object();
  out[undo ? "undone" : "redone"] = std::move(label);
  return out;
}

}  // namespace

std::optional<std::string> undo_available(const EngineState& state) {
  const WorkbookWindow* window = state.active_window();
  if (!window) return std::string(kNoWorkbookOpen);
  if (window->undo.empty()) return std::string("nothing to undo");
  return std::nullopt;
}

std::optional<std::string> redo_available(const EngineState& state) {
  const WorkbookWindow* window = state.active_window();
  if (!window) return std::string(kNoWorkbookOpen);
  if (window->redo.empty()) return std::string("nothing to redo");
  return std::nullopt;
}

CommandResult undo_command(EngineState& state, const JsonValue& params) { return travel(state, params, true); }

CommandResult redo_command(EngineState& state, const JsonValue& params) { return travel(state, params, false); }

void carry_watch_names(const Workbook& before, WorkbookWindow& window) {
  const DefinedName* old_watch = find_watch_name(before);
  const DefinedName* new_watch = find_watch_name(*window.workbook);
  if (!old_watch && !new_watch) return;
  if (old_watch && new_watch && *old_watch == *new_watch) return;
  std::optional<DefinedName> kept;
  if (old_watch) kept = *old_watch;  // copied first: `before` may be the window's workbook
  std::vector<DefinedName>& names = window.workbook_mut().names.mut();
  remove_watch_names(names);
  if (kept) names.push_back(std::move(*kept));
}

}  // namespace tavix
