// tools.customizeKeyboard, tools.customizeRibbon and tools.search.
//
// None of them changes the document: they edit the session's keyboard
// customisation and ribbon layout, or read the command table. Each action
// argument runs as it is read, so an error ends the command with the
// earlier actions kept (the dispatcher rolls back only the document); a
// call without any action asks the editor to open the matching dialog.
#include <cstdint>
#include <limits>
#include <type_traits>

#include "word/engine/detail/ribbon_text.h"
#include "word/engine/detail/tools_front.h"
#include "word/engine/keyboard.h"
#include "word/engine/params.h"
#include "word/engine/ribbon.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/text_helpers.h"

namespace tavix::word {

namespace {

// Turns JSON arguments into edits of the session's key assignments and ribbon layout, and answers
// with the outcome. Both customising commands take their actions in the order of the code, not of
// the arguments, gather results in `out` and add the resulting state last, so a later action works
// on what earlier ones left. The helpers turn the plain text errors of the keyboard and ribbon
// models into bad-parameter errors. Searching only reads the command table.
std::unexpected<SessionError> bad(std::string message) {
  return std::unexpected(SessionError::bad_params(std::move(message)));
}

std::string not_a_key(std::string_view text) {
  return "`" + std::string(text) + "` isn't a key (e.g. Mod+Shift+K, Alt+F7, F2)";
}

// The member `by`: a JSON integer within the signed 64-bit range.
std::expected<std::int64_t, SessionError> required_by(const JsonValue& action) {
  const JsonValue& v = arg(action, "by");
  // Tested first because the JSON library counts unsigned numbers as integers too.
  // 9223372036854775808 is one above the signed limit, so it falls through to the error and
  // doesn't wrap to a negative step; 1.0 is no integer and is refused as well.
  if (v.is_number_unsigned()) {
    const auto n = v.get<std::uint64_t>();
    if (n <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return static_cast<std::int64_t>(n);
  } else if (v.is_number_integer()) {
    return v.get<std::int64_t>();
  }
  return bad("`by` (integer, e.g. -1 or 1) is required");
}

// Passes a ribbon model's value on and wraps its text error. A void result has nothing to move
// out, hence the separate branch.
template <class T>
std::expected<T, SessionError> model(std::expected<T, std::string> r) {
  if (!r) return bad(std::move(r.error()));
  if constexpr (std::is_void_v<T>) return {};
  else return std::move(*r);
}

// The command and key of an "assign" or "remove" action.
struct KeyAction {
  std::string command;
  std::string key;
};
// Stops at the first missing member, so an action without either one is told about `command`.
std::expected<KeyAction, SessionError> read_key_action(const JsonValue& action) {
  auto command = required_text(action, "command");
  if (!command) return std::unexpected(command.error());
  auto key = required_text(action, "key");
  if (!key) return std::unexpected(key.error());
  return KeyAction{std::move(*command), std::move(*key)};
}

}  // namespace

// Edits come before lookups, so `command` and `key` report the assignments as this call leaves
// them.
CommandResult tools_customize_keyboard(Session& s, const JsonValue& args) {
  const CommandTable& table = *s.state().commands;
  JsonValue out = JsonValue::object();
  // Set by lookups as well as edits; only a call with neither asks for the dialog.
  bool acted = false;
  // Runs first, so a reset given together with `assign` leaves just the new assignment. A `reset`
  // of false is no action at all.
  if (arg_true(args, "reset")) {
    s.state().keyboard.reset();
    acted = true;
  }
  if (const JsonValue& assign = arg(args, "assign"); !assign.is_null()) {
    acted = true;
    auto action = read_key_action(assign);
    if (!action) return std::unexpected(action.error());
    auto replaced = s.state().keyboard.assign(table, action->command, action->key);
    if (!replaced) return bad(std::move(replaced.error()));
    // The outer result tells whether the assignment worked; the inner optional may be empty, and
    // the answer then holds null.
    out["replaced"] = *replaced ? JsonValue(**replaced) : JsonValue();
  }
  if (const JsonValue& remove = arg(args, "remove"); !remove.is_null()) {
    acted = true;
    auto action = read_key_action(remove);
    if (!action) return std::unexpected(action.error());
    auto removed = s.state().keyboard.remove(table, action->command, action->key);
    if (!removed) return bad(std::move(removed.error()));
    out["removed"] = *removed;
  }
  if (std::optional<std::string> id = optional_text(args, "command")) {
    acted = true;
    // An unknown id is an error, which keeps it apart from a known command that has no keys.
    if (!table.find(*id)) return bad("unknown command `" + *id + "`");
    out["keys"] = s.keys_for_command(*id);
  }
  if (std::optional<std::string> key = optional_text(args, "key")) {
    acted = true;
    // The normalised spelling is used for the lookup and sent back as `key`, so it can differ from
    // what the caller wrote.
    std::optional<std::string> chord = normalize_chord(*key);
    if (!chord) return bad(not_a_key(*key));
    const CommandSpec* runs = s.command_for_key(*chord);
    out["assignedTo"] = runs ? JsonValue(std::string(runs->name)) : JsonValue();
    out["key"] = *chord;
  }
  out["custom"] = s.state().keyboard.to_json();
  // The dialog is only requested through the queue; the command still answers with the present
  // customisation.
  if (!acted) s.state().ui_requests.push_back(JsonValue{{"open", "customizeKeyboard"}});
  return out;
}

// A new tab is made before a new group, and a group before a command is added, so one call can
// build all three by naming them. Renaming and moving follow, and have to use names that are valid
// by then.
CommandResult tools_customize_ribbon(Session& s, const JsonValue& args) {
  const CommandTable& table = *s.state().commands;
  // A reference into the session: each change counts at once, and no later step commits it.
  RibbonLayout& ribbon = s.state().ribbon;
  JsonValue out = JsonValue::object();
  bool acted = false;
  // An action object is read by key: a value that is not an object has no
  // members, so its required ones are missing.
  auto action = [&](std::string_view key) -> const JsonValue* {
    const JsonValue& v = arg(args, key);
    // A null argument counts as absent and doesn't mark the call as having acted.
    if (v.is_null()) return nullptr;
    acted = true;
    return &v;
  };
  auto text_action = [&](std::string_view key) -> std::optional<std::string> {
    std::optional<std::string> v = optional_text(args, key);
    // Set only when text was read, so an argument that yields none is passed over without an
    // error.
    if (v) acted = true;
    return v;
  };

  if (const JsonValue* layout = action("layout")) {
    ribbon = read_ribbon_layout(*layout);
    // A layout from the caller may name commands this table doesn't have; they are dropped before
    // later actions work on it.
    ribbon.drop_unknown_commands(table);
  }
  if (const JsonValue* reset = action("reset")) {
    // Unlike the keyboard's reset, false is refused here. The two string forms each clear one half
    // of the layout and leave the other alone.
    if (reset->is_boolean() && reset->get<bool>()) {
      ribbon = RibbonLayout();
    } else if (reset->is_string() && reset->get_ref<const std::string&>() == "ribbon") {
      ribbon.tabs.clear();
    } else if (reset->is_string() && reset->get_ref<const std::string&>() == "qat") {
      ribbon.qat.reset();
    } else {
      return bad("`reset` is true, \"ribbon\" or \"qat\"");
    }
  }
  if (std::optional<std::string> tab = text_action("hide")) {
    if (auto r = model(ribbon.set_hidden(*tab, true)); !r) return std::unexpected(r.error());
  }
  // Follows `hide`, so a tab named in both ends up shown.
  if (std::optional<std::string> tab = text_action("show")) {
    if (auto r = model(ribbon.set_hidden(*tab, false)); !r) return std::unexpected(r.error());
  }
  if (const JsonValue* a = action("newTab")) {
    auto name = model(ribbon.add_tab(optional_text(*a, "name"), optional_text(*a, "after")));
    if (!name) return std::unexpected(name.error());
    // The name comes from the model, so a caller that gave none can learn which one to use next.
    out["tab"] = *name;
  }
  if (const JsonValue* a = action("newGroup")) {
    auto tab = required_text(*a, "tab");
    if (!tab) return std::unexpected(tab.error());
    auto name = model(ribbon.add_group(*tab, optional_text(*a, "name")));
    if (!name) return std::unexpected(name.error());
    out["group"] = *name;
  }
  if (const JsonValue* a = action("add")) {
    // The required members are read before the ribbon is touched, so a missing one adds nothing.
    auto tab = required_text(*a, "tab");
    if (!tab) return std::unexpected(tab.error());
    auto group = required_text(*a, "group");
    if (!group) return std::unexpected(group.error());
    auto command = required_text(*a, "command");
    if (!command) return std::unexpected(command.error());
    auto added = model(ribbon.add_command(table, *tab, *group, *command, optional_text(*a, "after")));
    if (!added) return std::unexpected(added.error());
    out["added"] = *added;
  }
  if (const JsonValue* a = action("remove")) {
    auto tab = required_text(*a, "tab");
    if (!tab) return std::unexpected(tab.error());
    // Only the tab is required. Group and command are passed on as they came, present or not, for
    // the model to work out which entry is meant.
    if (auto r = model(ribbon.remove_entry(*tab, optional_text(*a, "group"), optional_text(*a, "command"))); !r) {
      return std::unexpected(r.error());
    }
  }
  if (const JsonValue* a = action("rename")) {
    auto tab = required_text(*a, "tab");
    if (!tab) return std::unexpected(tab.error());
    std::optional<std::string> group = optional_text(*a, "group");
    auto to = required_text(*a, "to");
    if (!to) return std::unexpected(to.error());
    auto name = model(ribbon.rename_entry(*tab, group, *to));
    if (!name) return std::unexpected(name.error());
    out["name"] = *name;
  }
  if (const JsonValue* a = action("move")) {
    auto tab = required_text(*a, "tab");
    if (!tab) return std::unexpected(tab.error());
    std::optional<std::string> group = optional_text(*a, "group");
    std::optional<std::string> command = optional_text(*a, "command");
    // The step is signed: -1 and 1 move the entry in opposite directions.
    auto by = required_by(*a);
    if (!by) return std::unexpected(by.error());
    if (auto r = model(ribbon.move_by(*tab, group, command, *by)); !r) return std::unexpected(r.error());
  }
  if (std::optional<std::string> id = text_action("qatAdd")) {
    auto added = model(ribbon.qat_add(table, *id, std::nullopt));
    if (!added) return std::unexpected(added.error());
    out["added"] = *added;
  }
  // Has no error path: what qat_remove answers is reported as `removed`.
  if (std::optional<std::string> id = text_action("qatRemove")) out["removed"] = ribbon.qat_remove(*id);
  if (const JsonValue* a = action("qatMove")) {
    auto command = required_text(*a, "command");
    if (!command) return std::unexpected(command.error());
    auto by = required_by(*a);
    if (!by) return std::unexpected(by.error());
    if (auto r = model(ribbon.qat_move(*command, *by)); !r) return std::unexpected(r.error());
  }
  // Read after the actions, so the answer shows the layout they produced, with its two parts
  // placed beside the action results.
  JsonValue layout = ribbon.to_json();
  out["tabs"] = std::move(layout["tabs"]);
  out["qat"] = std::move(layout["qat"]);
  if (!acted) s.state().ui_requests.push_back(JsonValue{{"open", "customizeRibbon"}});
  return out;
}

// A query that is missing or isn't text asks the editor to open the command list and answers no
// matches. An empty string still counts as a query.
CommandResult tools_search(Session& s, const JsonValue& args) {
  JsonValue matches = JsonValue::array();
  const JsonValue& query = arg(args, "query");
  if (!query.is_string()) {
    s.state().ui_requests.push_back(JsonValue{{"open", "commands"}});
    return JsonValue{{"matches", std::move(matches)}};
  }
  // kMostCommandMatches is handed to the search as its limit, so a broad query can't return the
  // whole table when that is larger.
  for (const CommandSpec* spec : search_commands(*s.state().commands, query.get_ref<const std::string&>(), kMostCommandMatches))
    matches.push_back(JsonValue{{"id", std::string(spec->name)},
                                {"label", std::string(spec->label)},
                                {"location", std::string(spec->location)},
                                {"shortcut", std::string(spec->shortcut)}});
  return JsonValue{{"matches", std::move(matches)}};
}

}  // namespace tavix::word
