// The edit family's undo, redo, history and go-back commands. The other
// edit commands (clipboard, find, paste, format painter) register with
// their own code.
#include <array>

#include "word/engine/command.h"
#include "word/engine/params.h"
#include "word/engine/session.h"

namespace tavix::word {

namespace {

using Result = CommandResult;

bool changes_protection(const Document& now, const Document& step) {
  const Settings& a = now.settings;
  const Settings& b = step.settings;
  return !b.protection || a.protection != b.protection || a.protect_formatting != b.protect_formatting ||
         a.protect_hash != b.protect_hash;
}

Result edit_undo(Session& s, const JsonValue&) {
  if (s.document.settings.protection && !s.undo.empty() && changes_protection(s.document, s.undo.back()->document)) {
    return std::unexpected(SessionError::not_available("edit.undo: use Stop Protection to lift the document's protection"));
  }
  s.undo_step();
  return s.selection_value();
}

Result edit_redo(Session& s, const JsonValue&) {
  if (s.document.settings.protection && !s.redo.empty() && changes_protection(s.document, s.redo.back()->document)) {
    return std::unexpected(SessionError::not_available("edit.redo: use Stop Protection to lift the document's protection"));
  }
  s.redo_step();
  return s.selection_value();
}

Result edit_undo_history(Session& s, const JsonValue&) {
  JsonValue labels = JsonValue::array();
  for (std::size_t i = s.undo.size(); i-- > 0 && labels.size() < 100;) labels.push_back(s.undo[i]->label);
  JsonValue v = JsonValue::object();
  v["undo"] = std::move(labels);
  v["depth"] = s.undo.size();
  v["redo"] = s.redo.empty() ? JsonValue() : JsonValue(s.redo.back()->label);
  return v;
}

Result edit_go_back(Session& s, const JsonValue&) {
  auto pos = s.go_back();
  if (!pos) return std::unexpected(SessionError::failed("no edits to go back to yet"));
  s.selection = Selection::collapsed_at(*pos);
  s.goal_x.reset();
  return s.selection_value();
}

}  // namespace

void register_edit_commands(std::vector<CommandSpec>& out) {
  const std::array<CommandSpec, 3> history{{
      {"edit.undo", "Undo", "Quick Access Toolbar", "Mod+Z", "{}", nullptr, edit_undo, false},
      {"edit.undoHistory", "Undo History", "Quick Access Toolbar", "", "{}", nullptr, edit_undo_history, false},
      {"edit.redo", "Redo", "Quick Access Toolbar", "Mod+Y / Mod+Shift+Z", "{}", nullptr, edit_redo, false},
  }};
  out.insert(out.end(), history.begin(), history.end());
  // The find and replace commands sit between the clipboard and go to.
  register_find_commands(out);
  out.push_back({"edit.goBack", "Go Back", "Navigation", "Shift+F5 / Mod+Alt+Z", "{}", nullptr, edit_go_back, false});
}

}  // namespace tavix::word
