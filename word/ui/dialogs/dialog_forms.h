// The dialogs drawn as forms of typed controls: what each dialog shows (a
// number with its unit and steps, a choice among fixed values, a flag, a
// text, a colour, a pick list, an editable list of rows), on which page of
// a tabbed dialog, and the commands its OK runs with the arguments built
// from what the user changed.
//
// The states of these dialogs are JSON objects of named fields, as every
// dialog's: a control names the field it edits by a path ("left",
// "tabs/2/pos"). Each dialog keeps the values it opened with under
// "initial", so that OK sends only what changed. Each form dialog is one
// row of the dialog table (detail/form_kit.h); these calls find the row of
// the dialog and do what it says.
#pragma once

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "word/ui/dialogs/dialog.h"

namespace tavix::word {
class Session;
struct ChartSpec;
}

namespace tavix::word::ui {

class Editor;

enum class ControlKind {
  check,   // a flag
  number,  // a number with its unit and steps
  choice,  // one of fixed values
  text,    // a line of text
  colour,  // "RRGGBB", empty for automatic
  pick,    // one of a list the state holds (bookmarks, field names, commands)
  rows,    // an editable list of rows: add, remove, move
  grid,    // the symbol grid: a code point
  info,    // shown, not edited
};

std::string_view control_kind_name(ControlKind kind);

struct DialogControl {
  std::string key;    // the state path the control edits
  std::string label;  // in English; shown translated
  ControlKind kind = ControlKind::text;
  std::string page;   // the tab of a tabbed dialog (English), empty otherwise
  std::string unit;   // shown after a number
  double min = -1e9, max = 1e9, step = 1;
  std::vector<std::pair<std::string, std::string>> choices;  // (value, English label)
  std::string source;  // pick: the state member listing the values; rows: the
                       // member holding the selected row ("selected" when empty)
  std::vector<std::string> columns;  // rows: the fields of one row
  JsonValue fresh;     // rows: the row Add puts in (null: a copy of the selected one)
  bool chord = false;  // text: takes the chord pressed in it, not the letters typed
  std::string font;    // text: the state path of the (symbol) font its characters show in
};

// Whether the dialog of this name is drawn from its controls.
bool is_form_dialog(std::string_view name);

// The controls of a form dialog as its state stands (a list's selected row
// shows its fields), in drawing order; empty for another dialog.
std::vector<DialogControl> dialog_controls(const EditorDialog& dialog, const Editor& editor);
// The tab pages of the controls, in order of first use.
std::vector<std::string> dialog_pages(const std::vector<DialogControl>& controls);

// The value at a state path; null when the path leads nowhere.
JsonValue state_value(const JsonValue& state, std::string_view path);
// Sets the value at a state path that exists (or a member of an object
// that exists); false otherwise. Keeps dependent fields in step (picking
// another field name rebuilds the field code, another category lists its
// commands).
bool set_state_value(EditorDialog& dialog, const Editor& editor, std::string_view path, JsonValue value);

// One command OK runs.
struct DialogCall {
  std::string command;
  JsonValue args;
};

// The commands a form dialog's OK runs, in order (none when nothing
// changed); the message when a value cannot be sent. None for a dialog
// confirmed as a plain form.
std::optional<std::expected<std::vector<DialogCall>, std::string>> form_dialog_calls(const EditorDialog& dialog,
                                                                                    const Editor& editor);

// OK of a form dialog whose OK does more than run commands: the manual
// hyphenation walks on to the next word, the caption numbering and new
// label dialogs hand their values back to the caption dialog. None for
// another dialog.
std::optional<std::expected<JsonValue, std::string>> confirm_form_dialog(Editor& editor);

// The Match Fields or Check for Errors dialog of what `mailings.matchFields`
// or `mailings.checkErrors` answered; none for another command.
std::optional<EditorDialog> mail_merge_result_dialog(std::string_view command, const JsonValue& result);

// The font dialog's values as character properties in the engine's JSON
// form: every flag, the kerning as its mode says, and the font, size and
// colour when they read as such.
JsonValue font_dialog_props(const JsonValue& state);

// The paragraph dialog's values in the engine's JSON form (lengths in
// points).
JsonValue paragraph_dialog_props(const JsonValue& state, float points_per_unit);

// The characters of the symbol dialog's Special Characters tab.
std::span<const std::uint32_t> special_characters();
// Whether the symbol grid offers the character: not a control character
// (C0, DEL, C1), not a surrogate, not beyond Unicode.
bool is_offered_symbol(std::uint32_t cp);

// The name of the bookmark that holds the caret, the last in reading
// order; names beginning with "_" are left out. Empty when none does.
std::string caret_bookmark_name(const Session& session);

// The chart of the selected object, none when no chart is selected.
const ChartSpec* selected_chart(const Session& session);

}  // namespace tavix::word::ui
