// Scripts (named lists of command steps kept in the workbook) and the
// hidden stores that keep them, the custom views and the watch list.
#include <string>
#include <utility>

#include "sheet/calc/graph_build.h"
#include "sheet/engine/cmd/shared_routines.h"
#include "sheet/engine/detail/list_entries.h"
#include "sheet/engine/cmd/extra_commands.h"
#include "sheet/engine/detail/edit_session.h"
#include "sheet/engine/detail/names.h"
#include "sheet/engine/engine_state.h"
#include "sheet/engine/execute.h"
#include "sheet/engine/params.h"
#include "sheet/model/workbook.h"

namespace tavix {

namespace {

constexpr std::string_view kScripts = "_sc_scripts";

// Writers index the store by name, which a JSON array or number does not allow. A store of another
// type is therefore replaced by an empty object.
JsonValue object_or_empty(JsonValue value) { return value.is_object() ? std::move(value) : JsonValue::object(); }

std::expected<std::string, std::string> require_name(const JsonValue& params, std::string_view command) {
  auto name = param_str(params, "name");
  if (!name) return invalid_params(command, missing_param_detail("name"));
  return std::string(*name);
}

// Every double quote written twice: the inside of a formula string literal.
std::string double_the_quotes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    out += c;
    if (c == '"') out += '"';
  }
  return out;
}

}  // namespace

// --- hidden stores

JsonValue read_hidden_store(const std::vector<DefinedName>& names, std::string_view store) {
  // The name is compared exactly, case included, and the first match decides. Whatever cannot be
  // read comes back as an empty object, so a caller cannot tell a damaged store from one that was
  // not written yet.
  for (const DefinedName& n : names) {
    if (n.name != store) continue;
    const std::string& f = n.formula;
    // The length is tested first because a lone quote character would pass as both the front and
    // the back.
    if (f.size() < 2 || f.front() != '"' || f.back() != '"') return JsonValue::object();
    std::string text;
    text.reserve(f.size());
    // Takes back the doubling of quotes: the stored "{""a"":1}" gives {"a":1}. The bound i + 2
    // keeps the closing quote of the literal from being taken for the second half of a pair.
    for (std::size_t i = 1; i + 1 < f.size(); ++i) {
      text += f[i];
      if (f[i] == '"' && i + 2 < f.size() && f[i + 1] == '"') ++i;
    }
    // The last argument turns exceptions off, so bad text comes back as a discarded value. Good
    // text may be of any JSON type, as the watch list is an array, so callers check the type
    // themselves.
    JsonValue parsed = JsonValue::parse(text, nullptr, false);
    if (parsed.is_discarded()) return JsonValue::object();
    return parsed;
  }
  return JsonValue::object();
}

// Counterpart of read_hidden_store: the JSON text goes into a hidden defined name as a string
// literal. It opens no edit session itself, so the caller decides whether the change is an
// undoable edit.
void write_hidden_store(Workbook& workbook, std::string_view store, const JsonValue& value) {
  DefinedName name;
  name.name = std::string(store);
  name.formula = "\"" + double_the_quotes(json_compact_text(value)) + "\"";
  name.hidden = true;
  std::vector<DefinedName>& names = workbook.names.mut();
  // Old entries go first, which leaves one entry per store; the reader would otherwise stop at the
  // stale one, since the new one is added at the end.
  remove_names_exact(names, store);
  names.push_back(std::move(name));
}

// --- the guard of commands built from commands

RunGuard::RunGuard(EngineState& state) : state_(state) {
  // Keeps what the window holds before the first nested command. The window is remembered by its
  // document id, as commands may open, close or switch windows meanwhile. Without an active window
  // the kept workbook stays null and restore does nothing.
  if (const WorkbookWindow* window = state.active_window()) {
    document_id_ = window->document_id;
    workbook_ = window->workbook;
    selection_ = window->selection;
    sheet_selections_ = window->sheet_selections;
    active_cell_ = window->active_cell;
    anchor_ = window->anchor;
  }
}

void RunGuard::restore() {
  if (!workbook_) return;
  WorkbookWindow* window = state_.window_by_document_id(document_id_);
  // A window closed meanwhile has nothing to restore. The same workbook object means no step has
  // replaced it, so the rebuild is spared.
  if (window == nullptr || window->workbook.get() == workbook_.get()) return;
  window->workbook = workbook_;
  // The selections of the other sheets are assigned after set_selection, so the kept ones are what
  // remains.
  window->set_selection(selection_, active_cell_, anchor_);
  window->sheet_selections = sheet_selections_;
  // The calculation state still describes the workbook just replaced and must be rebuilt for the
  // one put back.
  build_dependencies(window->calc, *window->workbook);
}

// --- commands

CommandResult new_script_command(EngineState& state, const JsonValue& params) {
  constexpr std::string_view kId = "automate.newScript";
  auto name = require_name(params, kId);
  if (!name) return std::unexpected(std::move(name.error()));
  // Without commands an empty script is saved. The steps themselves are not checked here;
  // run_script_command deals with them one by one.
  JsonValue commands = JsonValue::array();
  if (const JsonValue* given = param_value(params, "commands")) {
    if (!given->is_array()) return invalid_params(kId, "`commands` must be an array");
    commands = *given;
  }
  if (!state.has_active_window()) return no_workbook();
  return run_edit(state, [&](EditSession& session) -> CommandResult {
    JsonValue store = object_or_empty(read_hidden_store(*session.workbook.names, kScripts));
    // A script of the same name is replaced. The steps are moved out, so this body can do its work
    // just once.
    store[*name] = std::move(commands);
    write_hidden_store(session.workbook, kScripts, store);
    JsonValue out = JsonValue::object();
    out["name"] = *name;
    return out;
  });
}

// Deleting a name that is not there is no error: the erase finds nothing and the store is written
// back as an edit all the same.
CommandResult delete_script_command(EngineState& state, const JsonValue& params) {
  auto name = require_name(params, "automate.deleteScript");
  if (!name) return std::unexpected(std::move(name.error()));
  if (!state.has_active_window()) return no_workbook();
  return run_edit(state, [&](EditSession& session) -> CommandResult {
    JsonValue store = object_or_empty(read_hidden_store(*session.workbook.names, kScripts));
    store.erase(*name);
    write_hidden_store(session.workbook, kScripts, store);
    return JsonValue();
  });
}

CommandResult run_script_command(EngineState& state, const JsonValue& params) {
  constexpr std::string_view kId = "automate.runScript";
  auto name = require_name(params, kId);
  if (!name) return std::unexpected(std::move(name.error()));
  const WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  // The store is read from the workbook as it stands before the run; a missing script and an entry
  // that is not an array give the same error.
  const JsonValue store = read_hidden_store(*window->workbook->names, kScripts);
  if (!store.is_object()) return invalid_params(kId, "no such script");
  const auto found = store.find(*name);
  if (found == store.end() || !found->is_array()) return invalid_params(kId, "no such script");
  // The run works on its own copy: steps that change the store do not
  // change the run.
  const JsonValue steps = *found;

  // A failing step ends the run with its error; the steps before it stay
  // applied. The steps run nested, so they neither log nor push undo steps
  // of their own: the run, as the outermost command, leaves the one undo
  // step that takes the workbook back to before its first step.
  uint64_t ran = 0;
  std::size_t looked_at = 0;
  for (const JsonValue& step : steps) {
    // The limit counts the steps looked at, including the skipped ones, so skipped steps use it up
    // too. Steps past the limit are left out without an error.
    if (looked_at == kMaxScriptSteps) break;
    ++looked_at;
    std::string command;
    JsonValue step_params;
    if (step.is_object()) {
      if (auto c = step.find("command"); c != step.end() && c->is_string()) command = c->get<std::string>();
      if (auto p = step.find("params"); p != step.end()) step_params = *p;
    }
    // Scripts never run, record, save or delete scripts.
    if (command.starts_with("automate.")) continue;
    CommandResult result = execute_command(state, command, std::move(step_params));
    if (!result) return result;
    // Counts completed steps only: five steps of which one is skipped report 4.
    ++ran;
  }
  JsonValue out = JsonValue::object();
  out["ran"] = ran;
  return out;
}

// Works as a switch: the first call marks the present length of the command log, the next one
// turns the log from that mark on into a script. With stop set it ends a recording but does not
// begin one.
CommandResult record_actions_command(EngineState& state, const JsonValue& params) {
  const bool stop = param_bool(params, "stop") == std::optional<bool>(true);
  if (!state.recording_from && !stop) {
    state.recording_from = state.command_log.size();
    JsonValue out = JsonValue::object();
    out["recording"] = true;
    return out;
  }
  // The mark is cleared before anything is saved, so the recording is over even if the save fails.
  const std::optional<uint64_t> mark = std::exchange(state.recording_from, std::nullopt);
  JsonValue out = JsonValue::object();
  out["recording"] = false;
  // A stop with no recording under way is answered without saving anything.
  if (!mark) return out;
  JsonValue steps = JsonValue::array();
  for (JsonValue& step : recorded_script_steps(state.command_log, static_cast<std::size_t>(*mark))) {
    steps.push_back(std::move(step));
  }
  // Counted now, because the steps are moved into the save request below.
  const std::size_t count = steps.size();
  std::string name;
  if (auto given = param_str(params, "name")) {
    name = std::string(*given);
  } else {
    // The default name comes from the log position where recording began: a start after 12 logged
    // commands gives Script 12.
    name = "Script " + std::to_string(*mark);
  }
  JsonValue save = JsonValue::object();
  save["name"] = name;
  save["commands"] = std::move(steps);
  CommandResult saved = execute_command(state, "automate.newScript", std::move(save));
  if (!saved) return saved;
  out["saved"] = name;
  out["steps"] = count;
  return out;
}

CommandResult list_scripts_command(EngineState& state, const JsonValue&) {
  const WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  const Workbook& workbook = *window->workbook;
  JsonValue list = JsonValue::array();
  const JsonValue store = read_hidden_store(*workbook.names, kScripts);
  if (store.is_object()) {
    for (auto it = store.begin(); it != store.end(); ++it) list.push_back(script_list_entry(it.key(), it.value()));
  }
  // A VBA project appears as one more entry after the scripts, by its size alone, with no steps
  // and marked as not executed.
  if (const auto& vba = *workbook.vba_project) {
    JsonValue entry = JsonValue::object();
    entry["name"] = "(VBA)";
    entry["steps"] = 0;
    entry["kind"] = "vba";
    entry["size"] = vba->size();
    entry["executed"] = false;
    list.push_back(std::move(entry));
  }
  return list;
}

}  // namespace tavix
