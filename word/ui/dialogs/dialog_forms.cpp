// The door of the form dialogs: each call finds the dialog's row in the
// dialog table (detail/form_kit.h) once and does what the row says. The
// rows themselves live with their families in detail/form_*.cpp.
#include "word/ui/dialogs/dialog_forms.h"

#include <algorithm>

#include "word/ui/dialogs/detail/form_kit.h"
#include "word/ui/editor.h"

namespace tavix::word::ui {

std::string_view control_kind_name(ControlKind kind) {
  switch (kind) {
    case ControlKind::check: return "check";
    case ControlKind::number: return "number";
    case ControlKind::choice: return "choice";
    case ControlKind::text: return "text";
    case ControlKind::colour: return "colour";
    case ControlKind::pick: return "pick";
    case ControlKind::rows: return "rows";
    case ControlKind::grid: return "grid";
    case ControlKind::info: return "info";
  }
  // Reached only by a value outside the enumerators. With no default label, a compiler can still
  // warn when a new kind has no case here.
  return "text";
}

bool is_form_dialog(std::string_view name) {
  const form::Found found = form::find_row(name);
  return found.row && found.row->controls;
}

std::vector<DialogControl> dialog_controls(const EditorDialog& d, const Editor& editor) {
  const form::Found found = form::find_row(d.kind);
  if (!found.row || !found.row->controls) return {};
  return found.row->controls(d, editor);
}

// A search through the pages found so far keeps the order of first use: controls on "Font", "",
// "Advanced", "Font" give "Font", "Advanced".
std::vector<std::string> dialog_pages(const std::vector<DialogControl>& controls) {
  std::vector<std::string> pages;
  for (const DialogControl& c : controls)
    if (!c.page.empty() && std::find(pages.begin(), pages.end(), c.page) == pages.end()) pages.push_back(c.page);
  return pages;
}

JsonValue state_value(const JsonValue& state, std::string_view path) {
  JsonValue copy = state;
  // The pointer leads into the local copy, so the value is copied out before that copy goes away.
  const JsonValue* v = form::locate(copy, path);
  return v ? *v : JsonValue();
}

// Text becomes an integer only where the state holds an integer or null: "12" set over 3 is stored
// as 12, but over "3" it stays "12". Text that is no integer is stored as it is.
bool set_state_value(EditorDialog& d, const Editor& editor, std::string_view path, JsonValue value) {
  JsonValue* at = form::locate(d.state, path);
  if (at == nullptr) return false;
  // A choice whose values are numbers keeps them numbers.
  if (value.is_string() && (at->is_number_integer() || at->is_null()))
    if (auto n = form::parse_int(value.get<std::string>())) value = *n;
  *at = std::move(value);
  // The hook runs after the write, because it reads the new value from the state.
  const form::Found found = form::find_row(d.kind);
  if (found.row && found.row->after_set) found.row->after_set(d, editor, path);
  return true;
}

// The outer optional tells confirm_dialog whether to try plain_dialog_call instead; an empty list
// inside it still counts as an answer, and the dialog closes without running a command.
std::optional<std::expected<std::vector<DialogCall>, std::string>> form_dialog_calls(const EditorDialog& d,
                                                                                    const Editor& editor) {
  const form::Found found = form::find_row(d.kind);
  if (!found.row || !found.row->calls) return std::nullopt;
  return found.row->calls(d, editor);
}

std::optional<std::expected<JsonValue, std::string>> confirm_form_dialog(Editor& editor) {
  if (!editor.dialog) return std::nullopt;
  const form::Found found = form::find_row(editor.dialog->kind);
  if (!found.row || !found.row->confirm) return std::nullopt;
  // confirm_dialog returns this answer unchanged, so the row's function itself decides whether the
  // dialog closes.
  return found.row->confirm(editor);
}

}  // namespace tavix::word::ui
