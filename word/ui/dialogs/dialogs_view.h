// The editor's dialog windows: the one pending dialog (`Editor::dialog`)
// drawn as a window whose fields are its state's fields, and what its
// buttons do.
//
// A dialog's state is a JSON object of named fields; the window shows each
// plain field (a flag as a check box, a number or a text as an edit box)
// and lists the rest read-only. OK checks the fields (a number outside its
// range keeps the dialog open with the message, and runs nothing), then
// runs the dialog's command with the fields as its arguments through the
// editor's door; the dialog closes when the command succeeds and stays
// open with the failure in the status line otherwise. Cancel and Escape
// close it without running anything. The prompts (Save Changes, the
// password, the recovery prompt) have buttons of their own.
#pragma once

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "word/ui/dialogs/dialog.h"
#include "word/ui/dialogs/dialog_forms.h"
#include "word/ui/widgets.h"

namespace tavix::word::ui {

// Every dialog name a window can show, with the command its OK runs (empty
// for a dialog that only shows something, such as "wordCount").
struct DialogCommand {
  std::string_view dialog;
  std::string_view command;
};
std::span<const DialogCommand> dialog_commands();

// The title of a dialog, in English.
std::string dialog_title(std::string_view name);

// The fields the window lets the user change: the flags, numbers and
// texts of the state, in the state's order, without the copies of initial
// values the dialog keeps beside them.
std::vector<std::string> editable_fields(const EditorDialog& dialog);

// A number typed in a field (the whole text, blanks around it allowed);
// none for anything else. Read with the marks of the interface's language,
// thousands separators too ("1.234,5" in Italian, "1,234.5" in English);
// the Italian interface takes a lone decimal point as well ("2.5").
std::optional<double> parse_dialog_number(std::string_view text);
// The same where the window, not the editor, says whether the decimal
// comma is taken (`comma`).
std::optional<double> parse_dialog_number(std::string_view text, bool comma);

// A number field outside its range: the message, else nothing.
std::optional<std::string> check_dialog_fields(const EditorDialog& dialog);

// The command and arguments OK gives a dialog confirmed as a plain form
// (its fields as the arguments); none for a dialog that runs nothing.
std::optional<DialogCall> plain_dialog_call(const EditorDialog& dialog, const tavix::word::Session& session);

// OK: checks, runs the command, closes on success. Answers what the
// command answered, or the message of the failed check.
std::expected<JsonValue, std::string> confirm_dialog(Editor& editor);
void cancel_dialog(Editor& editor);

// One labelled field of a state object at the cursor: a flag as a check
// box, a number or a text as an edit box that takes the typing while it
// has the focus. Moves the cursor one row down.
void state_field(Ui& ui, JsonValue& state, const std::string& key, float label_w, float field_w);
// An edit box at `box` for a number or a text value: a click gives it the
// typing; a number whose text does not read as one yet is kept as typed.
// The value shows masked with `masked`.
void edit_value(Ui& ui, const std::string& id, JsonValue& v, const Rect& box, bool masked, int decimals = 2);
// What a dialog's field shows for `value`: the label of a value picked from
// fixed choices ("below" in the caption dialog shows "Below selected item"),
// in the interface language; other values as they are.
std::string_view shown_field_value(std::string_view dialog, std::string_view key, std::string_view value);

// Once the dialog whose OK was refused has closed, its refusal leaves the
// editor's status and `shown` (the status line that took it), unless
// another message took its place there; true when `shown` was cleared.
bool settle_dialog_refusal(Editor& editor, std::string& shown);

// A button of the dialogs' look (the primary one filled with the accent);
// true on the frame it is clicked. One not `enabled` shows greyed and
// takes no click.
bool dialog_button(Ui& ui, std::string_view id, std::string_view text, bool primary, bool enabled = true);

// A dialog's panel centred on `screen`, the screen dimmed behind it and
// `title` at its top; the panel.
Rect dialog_panel(Ui& ui, const Rect& screen, float width, float height, std::string_view title);

// A number of a form dialog outside its range, or typed as no number: the
// message, else nothing.
std::optional<std::string> check_form_fields(const EditorDialog& dialog, const Editor& editor);
// Draws a form dialog (`is_form_dialog`) from its controls.
void draw_form_dialog(Ui& ui, Editor& editor, const Rect& screen);

// The foot of a plain dialog's panel: the last refusal's message, OK
// (or Enter), which confirms the dialog, and Cancel (or Escape).
void dialog_footer(Ui& ui, Editor& editor, const Rect& panel);
// Draws the pending dialog centred on `screen` and acts on its buttons.
void draw_dialog(Ui& ui, Editor& editor, const Rect& screen);

// The More Colors dialog while it is open: the new and current colours,
// the hex text, hue, saturation and lightness with their steps, OK and
// Cancel; OK applies the colour to what the menu was for.
void draw_more_colors(Ui& ui, Editor& editor, const Rect& screen);

}  // namespace tavix::word::ui
