// Workbook views (view modes, custom views), windows (new, hide, unhide,
// the window list, rulers, split) and the read-mostly lists of the extra
// family: the watch window, the recently used functions and the tables.
#include <algorithm>
#include <limits>
#include <string>
#include <utility>

#include "common/json/enum_names.h"
#include "sheet/calc/graph_build.h"
#include "sheet/engine/cmd/table_commands.h"
#include "sheet/engine/cmd/edit_select.h"
#include "sheet/engine/cmd/extra_commands.h"
#include "sheet/engine/cmd/inspect.h"
#include "sheet/engine/detail/edit_session.h"
#include "sheet/engine/engine_state.h"
#include "sheet/engine/execute.h"
#include "sheet/engine/params.h"
#include "sheet/formula/parser.h"
#include "sheet/formula/walk.h"
#include "sheet/model/workbook.h"
#include "sheet/engine/list_filters.h"
#include "sheet/engine/list_helpers.h"

namespace tavix {

namespace {

// This store holds an object, one member per view under its name; the watch store below holds an
// array of reference texts. Readers check for the type they expect.
constexpr std::string_view kCustomViews = "_sc_custom_views";
constexpr std::string_view kWatch = "_sc_watch";

// --- custom views

std::optional<std::pair<uint32_t, uint32_t>> freeze_pair(const JsonValue& value) {
  // The pair is row and column, and elements after the second are ignored. The null that a save
  // writes for unfrozen panes ends here as well and gives no pair.
  if (!value.is_array() || value.size() < 2) return std::nullopt;
  const auto part = [](const JsonValue& v) -> std::optional<uint32_t> {
    if (!v.is_number_integer()) return std::nullopt;
    // Signed and unsigned numbers are checked apart, so that no conversion can wrap: 4294967296 is
    // refused rather than turned into 0. A number with a fraction part, even 2.0, was refused
    // above.
    if (v.is_number_unsigned()) {
      const uint64_t u = v.get<uint64_t>();
      if (u > std::numeric_limits<uint32_t>::max()) return std::nullopt;
      return static_cast<uint32_t>(u);
    }
    const int64_t i = v.get<int64_t>();
    if (i < 0 || i > int64_t(std::numeric_limits<uint32_t>::max())) return std::nullopt;
    return static_cast<uint32_t>(i);
  };
  auto row = part(value[0]), col = part(value[1]);
  if (!row || !col) return std::nullopt;
  return std::pair{*row, *col};
}

// A number can be held as signed even when it is positive, so both kinds are tested; either can
// then be read as unsigned without wrapping.
bool is_non_negative_integer(const JsonValue& v) {
  return v.is_number_unsigned() || (v.is_number_integer() && v.get<int64_t>() >= 0);
}

// Saving or deleting a view goes through run_edit and so counts as an edit of the workbook, unlike
// a change of the watch list below.
CommandResult write_custom_views(EngineState& state, const JsonValue& store) {
  return run_edit(state, [&](EditSession& session) -> CommandResult {
    write_hidden_store(session.workbook, kCustomViews, store);
    return JsonValue();
  });
}

// Applies the parts of a saved view in order, the sheet first, because the selection and the panes
// belong to whichever sheet is active. A part that is missing or of the wrong type is skipped; a
// failing command ends the call with its error.
CommandResult show_custom_view(EngineState& state, const JsonValue& view) {
  if (!view.is_object()) return JsonValue();
  if (auto s = view.find("sheet"); s != view.end() && is_non_negative_integer(*s)) {
    JsonValue p = JsonValue::object();
    p["sheet"] = *s;
    if (auto r = execute_command(state, "sheet.activate", std::move(p)); !r) return r;
  }
  if (auto s = view.find("selection"); s != view.end() && s->is_string()) {
    JsonValue p = JsonValue::object();
    p["range"] = *s;
    if (auto r = execute_command(state, "selection.set", std::move(p)); !r) return r;
  }
  // The zoom goes through `view.zoom` once that command exists; until then
  // it is set with the panes below.
  std::optional<uint16_t> direct_zoom;
  if (auto z = view.find("zoom"); z != view.end() && is_non_negative_integer(*z)) {
    const CommandRecord* zoom = find_command("view.zoom");
    if (zoom != nullptr && zoom->handler != nullptr) {
      JsonValue p = JsonValue::object();
      p["percent"] = *z;
      if (auto r = execute_command(state, "view.zoom", std::move(p)); !r) return r;
    } else {
      // Clamped while still 64 bits wide: 70000 becomes 400, where narrowing first would have made
      // it 4464.
      direct_zoom = static_cast<uint16_t>(std::clamp<uint64_t>(z->get<uint64_t>(), 10, 400));
    }
  }
  const auto freeze = view.find("freeze");
  // With no panes and no zoom left to set, no edit is started.
  if (freeze == view.end() && !direct_zoom) return JsonValue();
  return run_edit(state, [&](EditSession& session) -> CommandResult {
    Sheet* sheet = session.sheet_mut(session.workbook.active_sheet);
    if (sheet == nullptr) return command_message("no such sheet");
    // A stored null clears the frozen panes, while a view without the key leaves them as they are.
    if (freeze != view.end()) sheet->freeze = freeze_pair(*freeze);
    if (direct_zoom) sheet->zoom = *direct_zoom;
    return JsonValue();
  });
}

// --- watch window

JsonValue watch_entry(const Workbook& workbook, const std::string& text) {
  JsonValue entry = JsonValue::object();
  entry["cell"] = text;
  const SheetReference split = split_sheet_reference(text);
  // A reference without a sheet name follows the active sheet, so a watched B3 shows another cell
  // after a switch of sheets, while Sheet2!B3 stays put.
  std::size_t sheet_index = workbook.active_sheet;
  if (split.sheet) {
    if (auto found = workbook.sheet_index(*split.sheet)) sheet_index = *found;
  }
  const CellRef cell = parse_cell_ref(split.rest).value_or(CellRef{});
  const Sheet* sheet = workbook.sheet(sheet_index);
  // The entry is still returned, with nulls, so the answer keeps one entry for each watched text.
  if (sheet == nullptr) {
    entry["value"] = nullptr;
    entry["formula"] = nullptr;
    return entry;
  }
  // The value is the display text, so a number arrives as a string.
  entry["value"] = sheet->value_at(cell.row, cell.col).display_text();
  const CellPtr stored = sheet->cell_at(cell.row, cell.col);
  // A cell with a plain constant has its formula reported as null, as does one that is not stored.
  if (stored != nullptr && stored->formula) {
    entry["formula"] = stored->input_text();
  } else {
    entry["formula"] = nullptr;
  }
  return entry;
}

}  // namespace

// A view setting, not an edit: no recalculation, no protection check, no
// undo step, and a clean window stays clean.
CommandResult set_view_mode(EngineState& state, const JsonValue& params, SheetViewMode mode) {
  auto sheet = param_sheet_range(state, params);
  if (!sheet) return std::unexpected(std::move(sheet.error()));
  WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  // Has to be read before workbook_mut: after the change the window's workbook no longer matches
  // the saved one, and a clean window would look dirty.
  const bool was_clean = !window->is_dirty();
  Sheet* target = window->workbook_mut().sheet_mut(*sheet);
  if (target == nullptr) return command_message("no such sheet");
  target->view = mode;
  // Makes the changed workbook the saved one as well, so the view mode alone does not raise the
  // question of saving.
  if (was_clean) window->saved_workbook = window->workbook;
  JsonValue out = JsonValue::object();
  out["view"] = std::string(enum_name(mode));
  return out;
}

// One action per call, the first present of save, show and delete. Without an action it just
// lists. Each successful path answers with the whole store.
CommandResult custom_views_command(EngineState& state, const JsonValue& params) {
  constexpr std::string_view kId = "view.customViews";
  const WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  JsonValue store = read_hidden_store(*window->workbook->names, kCustomViews);
  if (!store.is_object()) store = JsonValue::object();

  if (auto name = param_str(params, "save")) {
    const Workbook& workbook = *window->workbook;
    const Sheet* sheet = workbook.sheet(workbook.active_sheet);
    if (sheet == nullptr) return no_workbook();
    JsonValue view = JsonValue::object();
    view["sheet"] = workbook.active_sheet;
    // The selection is kept as range text, the form in which show_custom_view hands it to
    // selection.set.
    view["selection"] = ranges_to_text(window->selection);
    view["zoom"] = sheet->zoom;
    if (sheet->freeze) {
      // The same row and column pair that freeze_pair reads back.
      view["freeze"] = JsonValue::array({sheet->freeze->first, sheet->freeze->second});
    } else {
      view["freeze"] = nullptr;
    }
    store[std::string(*name)] = std::move(view);
    if (auto r = write_custom_views(state, store); !r) return r;
  } else if (auto show = param_str(params, "show")) {
    const auto found = store.find(std::string(*show));
    if (found == store.end()) return invalid_params(kId, "no such view");
    const JsonValue view = *found;
    if (auto r = show_custom_view(state, view); !r) return r;
  } else if (auto del = param_str(params, "delete")) {
    store.erase(std::string(*del));
    if (auto r = write_custom_views(state, store); !r) return r;
  }
  // The window is fetched again because the commands run above may have changed which one is
  // active, and the store is read again to include what was just written.
  const WorkbookWindow* after = state.active_window();
  if (after == nullptr) return no_workbook();
  return read_hidden_store(*after->workbook->names, kCustomViews);
}

// A switch between frozen and unfrozen panes, decided by the active sheet; the work is left to the
// two pane commands.
CommandResult split_command(EngineState& state, const JsonValue&) {
  const WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  const Sheet* sheet = window->workbook->sheet(window->workbook->active_sheet);
  const bool frozen = sheet != nullptr && sheet->freeze.has_value();
  return execute_command(state, frozen ? "view.unfreezePanes" : "view.freezePanes", JsonValue::object());
}

CommandResult new_window_command(EngineState& state, const JsonValue&) {
  const WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  // The copy shares the workbook and carries the selections and the
  // histories; its calculation state is built afresh for the same workbook
  // (a calculation state is never shared or copied).
  WorkbookWindow copy;
  build_dependencies(copy.calc, *window->workbook);
  copy.selection = window->selection;
  copy.active_cell = window->active_cell;
  copy.anchor = window->anchor;
  copy.undo = window->undo;
  copy.redo = window->redo;
  // A window titled Book1 gets a copy titled Book1:2.
  copy.title = window->title + ":2";
  copy.sheet_selections = window->sheet_selections;
  copy.unlocked_ranges = window->unlocked_ranges;
  copy.path = window->path;
  copy.workbook = window->workbook;
  copy.saved_workbook = window->saved_workbook;
  copy.version = window->version;
  // The two windows show one workbook but need ids of their own, since window_by_document_id tells
  // windows apart by them.
  copy.document_id = next_document_id();
  copy.file_format = window->file_format;
  // Everything is taken from the old window before this call, because adding a window can move the
  // stored ones and leave the pointer dangling.
  const uint64_t index = state.install_window(std::move(copy));
  JsonValue out = JsonValue::object();
  out["index"] = index;
  return out;
}

CommandResult arrange_all_command(EngineState&, const JsonValue&) { return JsonValue(); }

// Hides by index. The first window not in the hidden list becomes active: with three windows,
// hiding the active window 0 makes 1 active. If all are hidden, index 0 is chosen; a sole window
// stays active.
CommandResult hide_window_command(EngineState& state, const JsonValue&) {
  if (!state.has_active_window()) return no_workbook();
  state.hidden_windows.push_back(state.active);
  if (state.windows.size() > 1) {
    uint64_t next = 0;
    for (uint64_t i = 0; i < state.windows.size(); ++i) {
      if (std::find(state.hidden_windows.begin(), state.hidden_windows.end(), i) == state.hidden_windows.end()) {
        next = i;
        break;
      }
    }
    state.active = next;
  }
  return JsonValue();
}

// Without an index the window hidden last comes back; with nothing hidden the call does nothing.
CommandResult unhide_window_command(EngineState& state, const JsonValue& params) {
  std::optional<uint64_t> index = param_u64(params, "index");
  if (!index) {
    if (state.hidden_windows.empty()) return JsonValue();
    index = state.hidden_windows.back();
  }
  // Removes each copy of the index, so a window that was hidden twice is shown again by one call.
  std::erase(state.hidden_windows, *index);
  // An index past the last window is dropped from the hidden list but not made active.
  if (*index < state.windows.size()) state.active = *index;
  return JsonValue();
}

CommandResult switch_windows_command(EngineState& state, const JsonValue&) {
  JsonValue list = JsonValue::array();
  for (JsonValue& entry : window_list_entries(state, 0)) list.push_back(std::move(entry));
  return list;
}

CommandResult ruler_command(EngineState& state, const JsonValue& params) {
  // Without a given state the ruler flips.
  state.options.show_ruler = param_bool(params, "on").value_or(!state.options.show_ruler);
  JsonValue out = JsonValue::object();
  out["on"] = state.options.show_ruler;
  return out;
}

CommandResult watch_window_command(EngineState& state, const JsonValue& params) {
  WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  std::vector<std::string> list = json_string_items(read_hidden_store(*window->workbook->names, kWatch));
  const std::optional<std::string_view> add = param_str(params, "add");
  const std::optional<std::string_view> remove = param_str(params, "remove");
  // Compared as plain text, so B3 and b3 are two entries. The add runs before the remove; a text
  // given for both ends up off the list.
  if (add && std::find(list.begin(), list.end(), *add) == list.end()) list.emplace_back(*add);
  if (remove) remove_text(list, *remove);
  if (add || remove) {
    // A list of the window, not an edit: no session, recalculation or
    // undo step, but the workbook has unsaved changes.
    JsonValue stored = JsonValue::array();
    for (const std::string& s : list) stored.push_back(s);
    write_hidden_store(window->workbook_mut(), kWatch, stored);
  }
  JsonValue out = JsonValue::array();
  // The values are read from the workbook on each call, not kept in the store, so the answer shows
  // the present cells.
  for (const std::string& s : list) out.push_back(watch_entry(*window->workbook, s));
  return out;
}

CommandResult recently_used_command(EngineState& state, const JsonValue&) {
  std::vector<std::string> names;
  // Goes from the newest command back, so the names come out latest first. The limit of ten is
  // looked at between log entries: with nine names found, a formula that brings three new ones
  // gives twelve.
  for (auto it = state.command_log.rbegin(); it != state.command_log.rend() && names.size() < 10; ++it) {
    if (it->id != "cell.set") continue;
    std::string_view input;
    if (it->params.is_object()) {
      if (auto in = it->params.find("input"); in != it->params.end() && in->is_string()) {
        // Takes a reference to the string in the log. A copy would be gone at the end of this
        // statement and leave the view dangling.
        input = in->get_ref<const std::string&>();
      }
    }
    while (input.starts_with('=')) input.remove_prefix(1);
    auto formula = parse_formula(input);
    // Input that does not parse as a formula is passed over.
    if (!formula) continue;
    for (std::string_view name : function_names(*formula)) {
      // Stored as strings of their own, since the names are views and the parsed formula ends with
      // this turn of the loop.
      if (std::find(names.begin(), names.end(), name) == names.end()) names.emplace_back(name);
    }
  }
  JsonValue out = JsonValue::array();
  for (std::string& n : names) out.push_back(std::move(n));
  return out;
}

// Answers with the tables of the whole workbook, sheet by sheet, each entry carrying the name of
// its sheet.
CommandResult queries_connections_command(EngineState& state, const JsonValue&) {
  const WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  JsonValue out = JsonValue::array();
  for (const Shared<Sheet>& sheet : window->workbook->sheets) {
    for (const Table& table : sheet->tables) out.push_back(table_listing_entry(table, sheet->name));
  }
  return out;
}

}  // namespace tavix
