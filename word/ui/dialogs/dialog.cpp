/*
 * Looks dialog names up in the rows of the form kit and turns them into dialog values, and a
 * value's kind and mode back into its name. What a name opens, and whether the dialog ends with
 * its document, is read from the row found. A request with arguments goes to the row's own opener,
 * or else opens by name alone. Passwords typed into a dialog are wiped when its value is destroyed
 * or assigned over.
 */
#include "word/ui/dialogs/dialog.h"

#include "common/crypto/crypto.h"
#include "common/json/filtered_copy.h"
#include "common/text/secret_name.h"
#include "word/ui/dialogs/detail/form_kit.h"

namespace tavix::word::ui {

void wipe_typed_passwords(JsonValue& state) {
  wipe_member_texts(
      state, [](const std::string& key) { return names_a_password(key) || key == "confirm"; },
      [](std::string& text) { wipe_text(text); });
}

EditorDialog& EditorDialog::operator=(EditorDialog&& other) noexcept {
  // Without this check, assigning a dialog to itself would wipe its own passwords.
  if (this == &other) return *this;
  // The wipe comes before the move, while the old texts can still be reached.
  wipe_typed_passwords(state);
  kind = std::move(other.kind);
  mode = other.mode;
  state = std::move(other.state);
  nested = std::move(other.nested);
  return *this;
}

EditorDialog::~EditorDialog() { wipe_typed_passwords(state); }

EditorDialog EditorDialog::clone() const {
  EditorDialog copy(kind, mode, state);
  // A unique_ptr cannot be copied, so the nested dialog is cloned in turn, to any depth.
  if (nested) copy.nested = std::make_unique<EditorDialog>(nested->clone());
  return copy;
}

std::string EditorDialog::name() const {
  const form::Row* row = form::find_row(kind).row;
  if (!row) return kind;
  // The row's own function wins, then the mode's text, then the name at the mode's index, then the
  // kind.
  if (row->name_of) return row->name_of(*this);
  if (mode >= 0 && mode < 3) {
    if (!row->modes[std::size_t(mode)].empty()) return std::string(row->modes[std::size_t(mode)]);
    if (std::size_t(mode) < row->names.size()) return std::string(row->names[std::size_t(mode)]);
  }
  return kind;
}

bool is_dialog_name(std::string_view name) { return form::find_row(name).row != nullptr; }

bool ends_with_document(const EditorDialog& dialog) {
  const form::Row* row = form::find_row(dialog.kind).row;
  return row && row->ends_with_document;
}

std::vector<std::string_view> dialog_names() {
  std::vector<std::string_view> out;
  for (const form::Row* row : form::all_rows())
    if (!row->pane) out.push_back(row->names.front());
  for (const form::Row* row : form::all_rows())
    for (std::size_t i = 1; i < row->names.size() && !row->pane; ++i) out.push_back(row->names[i]);
  return out;
}

std::optional<EditorDialog> open_dialog(std::string_view name, Editor& editor) {
  return form::open_row(editor, form::find_row(name));
}

std::optional<EditorDialog> open_requested_dialog(std::string_view name, const JsonValue& request, Editor& editor) {
  const form::Found found = form::find_row(name);
  if (found.row && found.row->open_requested) return found.row->open_requested(editor, found.variant, request);
  return open_dialog(name, editor);
}

}  // namespace tavix::word::ui
