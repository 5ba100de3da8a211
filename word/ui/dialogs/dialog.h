// The one dialog or prompt the editor may have open (`Editor::dialog`).
//
// A dialog value is one of a closed set of kinds, each with a dialog id
// ("font", "pageSetup", "saveChanges", ...). A few kinds answer to several
// ids through a mode of their own (the find kind is "find", "replace" or
// "goto" by its mode alone; the borders kind "borders", "pageBorders" or
// "shading"); `EditorDialog::name` gives the id from the kind and the mode,
// never from the other fields. The state a dialog holds while it is open
// (the values typed into it, the data it was opened with) is kept as a JSON
// object of named fields that the dialog's drawing reads and writes; a kind
// that holds the state of another dialog owns that one in `nested`.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "word/json/doc_json_value.h"

namespace tavix::word::ui {

using tavix::JsonValue;

class Editor;

struct EditorDialog {
  // The kind's first id ("find" for find, replace and goto; "borders" for
  // the three borders ids; "about" for about, contributors and models).
  std::string kind;
  // The kind's mode where it answers to several ids; 0 otherwise.
  int mode = 0;
  // The dialog's fields by name (an object).
  JsonValue state = JsonValue::object();
  // The state of another dialog the kind holds (modify style, organizer,
  // caption numbering, a second borders state).
  std::unique_ptr<EditorDialog> nested;

  EditorDialog() = default;
  EditorDialog(std::string kind, int mode = 0, JsonValue state = JsonValue::object())
      : kind(std::move(kind)), mode(mode), state(std::move(state)) {}
  EditorDialog(EditorDialog&&) = default;
  // A dialog that closes or gives way takes the passwords typed into it
  // with it (wipe_typed_passwords).
  EditorDialog& operator=(EditorDialog&& other) noexcept;
  ~EditorDialog();

  // A deep copy: nested dialogs are copied whole, nothing is shared.
  EditorDialog clone() const;
  // The dialog id.
  std::string name() const;
};

// The texts of `state` under a key that names a password, or under
// "confirm" (its repetition), at any depth, wiped where they lie: the
// fields stay, empty. A new value would free the old text as it was.
void wipe_typed_passwords(JsonValue& state);

// The dialog a name opens, built from the editor's state; none for a name no
// dialog has (and for "restrictEditing", whose row shows its pane instead).
std::optional<EditorDialog> open_dialog(std::string_view name, Editor& editor);
// The dialog asked for with more than its name (an engine command's
// request {"open": name, ...}, the arguments of `ui.dialog`): a dialog that
// takes what was asked opens with it (Paste Special with the payload to
// paste, a table style on the part named), any other as `open_dialog`
// opens it.
std::optional<EditorDialog> open_requested_dialog(std::string_view name, const JsonValue& request, Editor& editor);

// Whether the dialog closes when another document takes the place of the
// one it opened over (the Save Changes prompt does).
bool ends_with_document(const EditorDialog& dialog);

// Whether `open_dialog` knows the name.
bool is_dialog_name(std::string_view name);

// Every name `open_dialog` knows, kinds first, then the names of their modes.
std::vector<std::string_view> dialog_names();

}  // namespace tavix::word::ui
