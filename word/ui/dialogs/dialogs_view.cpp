/*
 * Draws the dialog open in the editor and carries out its OK and Cancel. draw_dialog hands over to
 * the file browser, to a row's own drawing or to the form of controls, and otherwise lays out the
 * members of the dialog's JSON state, which the field editors change in place. dialog_footer turns
 * buttons and keys into confirm_dialog or cancel_dialog. confirm_dialog checks the values, gives
 * the special confirmations their turn, then closes the dialog and runs its commands, putting it
 * back when one fails. Focus and half-typed text live in the Ui's memory between frames.
 */
#include "word/ui/dialogs/dialogs_view.h"
#include "word/ui/dialogs/find_dialog.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <span>

#include "common/crypto/crypto.h"
#include "word/doc/numbers_in_text.h"
#include "word/engine/text_helpers.h"
#include "word/ui/dialogs/dialog_forms.h"
#include "word/ui/file_dialogs/file_browser_view.h"
#include "word/ui/dialogs/detail/form_kit.h"
#include "word/ui/dialogs/detail/references_dialogs.h"
#include "word/ui/dialogs/detail/layout_dialogs.h"
#include "word/ui/detail/text_util.h"
#include "word/ui/field_numbers.h"
#include "word/ui/i18n/texts.h"
#include "word/ui/imgui_input.h"
#include "word/ui/editor.h"
#include "word/ui/file_dialogs/file_browser.h"

namespace tavix::word::ui {

namespace {

// The command a plain OK of the dialog of this id runs; empty for none.
std::string_view dialog_command(const form::Found& found) {
  // Variants past 2 share the last command: variant 4 reads commands[2]. Without a row the result
  // is empty, which plain_dialog_call takes as nothing to run.
  return found.row ? found.row->commands[std::min<std::size_t>(found.variant, 2)] : std::string_view();
}

// The first matching rename wins; a field without one is sent under its own name.
std::string argument_name(const form::Row* row, const std::string& field) {
  if (row)
    for (const form::FieldRename& r : row->renames)
      if (r.field == field) return std::string(r.arg);
  return field;
}

// Fields a state keeps for itself: copies of the values it was opened
// with, what a prompt waits to run, and its last error.
bool internal_field(std::string_view key) {
  // "initial" is matched as a prefix, so "initialLeft" is kept back as well. A field named here is
  // neither drawn nor sent, since both go through this test.
  return key.starts_with("initial") || key == "args" || key == "generation" || key == "command" || key == "error" ||
         key == "picked";
}

// These fields are drawn as asterisks, and plain_dialog_call keeps them as text, so a password
// "1234" is not sent as a number.
bool masked(std::string_view key) { return key == "password" || key == "confirm"; }

// A dialog that stays open after its command refused a password (a wrong
// one, or two that differ) keeps no copy of it: it is typed again.
EditorDialog without_typed_passwords(EditorDialog dialog) {
  wipe_typed_passwords(dialog.state);
  return dialog;
}

std::string number_text(const JsonValue& v, int decimals = 2) {
  // Integers are printed directly, because a double would lose digits beyond 2^53.
  if (v.is_number_integer()) return std::to_string(v.get<std::int64_t>());
  return dialog_number_text(v.get<double>(), decimals);
}

// A number written with the point alone, as a state's texts carry them.
std::optional<double> plain_number(std::string_view text) {
  double v = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  // The whole text must be read: "12pt" stops at the "p" and is refused. from_chars also accepts
  // "inf" and "nan", which the last test turns away.
  if (r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// Turns a field or dialog name into its English label, which is also the text handed to tr:
// "firstLine" becomes "First Line". Each ASCII capital after the first character starts a new
// word, so "pageURL" becomes "Page U R L".
std::string words_of(std::string_view camel) {
  std::string out;
  for (char c : camel) {
    if (c >= 'A' && c <= 'Z' && !out.empty()) out += ' ';
    out += out.empty() && c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
  }
  return out;
}

}  // namespace

std::optional<double> parse_dialog_number(std::string_view text) { return parse_dialog_number(text, decimal_comma()); }

std::optional<double> parse_dialog_number(std::string_view text, bool comma) {
  text = trim_unicode_space(text);
  // Space around the number is trimmed, but a space or tab inside it refuses the text, so "1 234"
  // is not read as 1234.
  if (text.empty() || text.find_first_of(" \t") != std::string_view::npos) return std::nullopt;
  // A leading "+" is a sign the reader of the standard library refuses.
  if (text.front() == '+') text.remove_prefix(1);
  // With the point as decimal sign and no comma in the text, the plain reader suffices, and it
  // takes exponents: "1e3" gives 1000. Where the comma is the decimal sign, the same text goes on
  // and fails the character test below.
  if (!comma && text.find(',') == std::string_view::npos) return plain_number(text);
  // The field has its own unit: no currency, percent or unit of the
  // document's number reading gets in.
  if (text.find_first_not_of("0123456789.,-") != std::string_view::npos) return std::nullopt;
  // Written as the interface's language writes numbers: "1.234,5" in
  // Italian, "1,234.5" in English; an Italian "2.5" still reads 2.5, as
  // the document reads a number of its language.
  const std::optional<double> n = word::parse_localized_number(text, comma ? "it" : "en");
  if (!n || !std::isfinite(*n)) return std::nullopt;
  return n;
}

// The table is built on the first call and lives until the program ends, so the span stays valid.
// Rows marked as panes add nothing, and the index is capped as in dialog_command so that both name
// the same command.
std::span<const DialogCommand> dialog_commands() {
  static const std::vector<DialogCommand> table = [] {
    std::vector<DialogCommand> out;
    for (const form::Row* row : form::all_rows())
      for (std::size_t i = 0; i < row->names.size() && !row->pane; ++i)
        out.push_back({row->names[i], row->commands[std::min<std::size_t>(i, 2)]});
    return out;
  }();
  return table;
}

// A title missing or empty for this variant falls back to the name's words: "insertChart" gives
// "Insert Chart". The result is English; draw_dialog translates it.
std::string dialog_title(std::string_view name) {
  const form::Found found = form::find_row(name);
  if (found.row && found.variant < found.row->titles.size() && !found.row->titles[found.variant].empty())
    return std::string(found.row->titles[found.variant]);
  return words_of(name);
}

// The one list behind drawing, Tab order and plain arguments: a field left out here is neither
// editable nor sent. Null, arrays and objects are left out.
std::vector<std::string> editable_fields(const EditorDialog& dialog) {
  std::vector<std::string> out;
  if (!dialog.state.is_object()) return out;
  for (auto it = dialog.state.begin(); it != dialog.state.end(); ++it) {
    if (internal_field(it.key())) continue;
    if (it->is_boolean() || it->is_number() || it->is_string()) out.push_back(it.key());
  }
  // The state lists its fields by name; a password's confirmation is typed
  // after the password, so it follows it.
  const auto confirm = std::find(out.begin(), out.end(), "confirm");
  const auto password = std::find(out.begin(), out.end(), "password");
  // Moves the confirmation to just behind the password and shifts those between one place forward:
  // confirm, hint, password becomes hint, password, confirm.
  if (confirm != out.end() && password != out.end() && confirm < password)
    std::rotate(confirm, confirm + 1, password + 1);
  return out;
}

// Reports the first field out of range and looks no further. Text is read in the interface's
// number style, so a number half typed or left as text is caught here before any command runs.
std::optional<std::string> check_dialog_fields(const EditorDialog& dialog) {
  const form::Row* row = form::find_row(dialog.kind).row;
  if (!row || !dialog.state.is_object()) return std::nullopt;
  for (const form::FieldRange& r : row->ranges) {
    auto it = dialog.state.find(std::string(r.field));
    // A range whose field this state does not hold is skipped.
    if (it == dialog.state.end()) continue;
    const std::optional<double> v = it->is_number() ? std::optional<double>(it->get<double>())
                                    : it->is_string() ? parse_dialog_number(it->get<std::string>())
                                                      : std::nullopt;
    // Both bounds are allowed values. A value that is neither a number nor readable text, such as
    // null, is refused like one out of range.
    if (!v || *v < r.min || *v > r.max) {
      return tr_fill(tr("{field} must be a number from {min} to {max}."),
                     {{"field", tr(words_of(r.field))}, {"min", dialog_number_text(r.min)},
                      {"max", dialog_number_text(r.max)}});
    }
  }
  return std::nullopt;
}

// Clears up after a refusal once its dialog has gone; while a dialog is open it does nothing.
// Returns true only when the caller was showing that very message, which is then emptied.
bool settle_dialog_refusal(Editor& editor, std::string& shown) {
  if (editor.dialog || editor.dialog_refusal.empty()) return false;
  // Taking the message out makes this happen once for each refusal.
  const std::string refusal = std::exchange(editor.dialog_refusal, std::string());
  // The status is cleared only while it still shows the refusal, so a newer message stays.
  if (editor.status && editor.status->text == refusal) editor.status.reset();
  if (shown != refusal) return false;
  shown.clear();
  return true;
}

void cancel_dialog(Editor& editor) {
  if (editor.dialog)
    if (const form::Row* row = form::find_row(editor.dialog->kind).row; row && row->cancel) {
      // The row's own cancel takes over completely, closing the dialog included; the lines below
      // do not run after it.
      row->cancel(editor);
      return;
    }
  editor.dialog.reset();
  editor.chrome.focused_field.clear();
}

// Builds the single command of a dialog without its own list of calls, from its editable fields.
// None when the row names no command, and confirm_dialog then just closes the dialog.
std::optional<DialogCall> plain_dialog_call(const EditorDialog& dialog, const Session& session) {
  const std::string name = dialog.name();
  const form::Found found = form::find_row(name);
  const std::string_view command = dialog_command(found);
  if (command.empty()) return std::nullopt;
  const form::Row* row = found.row;
  JsonValue args = JsonValue::object();
  for (const std::string& key : editable_fields(dialog)) {
    const JsonValue& v = dialog.state[key];
    // Text that reads as a number with a point is sent as one: "2.5" goes as 2.5, while "2,5"
    // stays text. Names, texts and passwords are left alone, so a name "2024" remains a name.
    if (v.is_string())
      if (auto n = plain_number(v.get<std::string>()); n && key != "name" && key != "text" && !masked(key)) {
        args[argument_name(row, key)] = *n;
        continue;
      }
    args[argument_name(row, key)] = v;
  }
  // The row cannot be null here, since without one the command was empty. The arguments are
  // reshaped first, and complete_args then works on the reshaped object.
  if (row->arguments) args = row->arguments(args, session);
  if (row->complete_args) row->complete_args(dialog, args);
  return DialogCall{std::string(command), std::move(args)};
}

std::expected<JsonValue, std::string> confirm_dialog(Editor& editor) {
  if (!editor.dialog) return std::unexpected(std::string("no dialog is open"));
  // Puts the message in three places: the state's "error", which dialog_footer draws, the status,
  // and dialog_refusal, by which settle_dialog_refusal later finds and clears it.
  auto refuse = [&editor](std::string message) -> std::expected<JsonValue, std::string> {
    if (editor.dialog) editor.dialog->state["error"] = message;
    editor.set_status(message);
    editor.dialog_refusal = message;
    return std::unexpected(std::move(message));
  };
  if (auto problem = check_dialog_fields(*editor.dialog)) return refuse(*problem);
  if (is_form_dialog(editor.dialog->name()))
    if (auto problem = check_form_fields(*editor.dialog, editor)) return refuse(*problem);
  // The special confirmations come before any command is gathered. The first to answer ends the
  // call, with the dialog as that function left it.
  if (auto done = confirm_form_dialog(editor)) return *done;
  if (auto done = confirm_reference_dialog(editor)) return *done;
  std::vector<DialogCall> calls;
  if (auto form_calls = form_dialog_calls(*editor.dialog, editor)) {
    if (!*form_calls) return refuse(form_calls->error());
    calls = std::move(**form_calls);
  } else if (auto call = plain_dialog_call(*editor.dialog, *editor.session)) {
    calls.push_back(std::move(*call));
  } else {
    // Nothing to run: OK only closes the dialog and answers an empty object.
    editor.dialog.reset();
    return JsonValue::object();
  }
  // The dialog is closed before the commands run, so one found open afterwards was opened by a
  // command; the test in the loop depends on this. The copy is what comes back after a failure.
  EditorDialog kept = editor.dialog->clone();
  editor.dialog.reset();
  editor.chrome.focused_field.clear();
  JsonValue last = JsonValue::object();
  // The commands run in order up to the first failure. If the second of three fails, the third
  // never runs and this loop does not take back the first. Only the last answer is returned.
  for (DialogCall& call : calls) {
    auto answer = editor.run_command(call.command, std::move(call.args));
    // A command that asks for its dialog again lacked a value: the dialog
    // stays with what was typed instead of reopening empty.
    if (answer && editor.dialog && editor.dialog->name() == kept.name())
      answer = std::unexpected(std::string(tr("The dialog's values are not complete.")));
    if (!answer) {
      // The dialog stays open with what was typed, and says why; a password
      // typed into it is not kept.
      editor.dialog = without_typed_passwords(std::move(kept));
      // The dialog must be back in the editor by now, or refuse would have no state to write the
      // error into.
      return refuse(answer.error());
    }
    last = std::move(*answer);
  }
  return last;
}

bool dialog_button(Ui& ui, std::string_view id, std::string_view text, bool primary, bool enabled) {
  const ImVec2 size = ui.painter.text_size(text);
  // The width is the text plus 12 on either side, but at least 76: a text 100 wide gives 124, one
  // 30 wide gives 76.
  Response r = ui.item("dlg:" + std::string(id), {std::max(size.x + 24, 76.f), 26});
  const bool accent = primary && enabled;
  ui.painter.fill_rect(r.rect, accent ? ui.palette.accent : (r.hovered && enabled ? ui.palette.hover_fill : ui.palette.window_fill), 4);
  ui.painter.stroke_rect(r.rect, ui.palette.popup_border, 1, 4);
  ui.painter.text({(r.rect.min.x + r.rect.max.x - size.x) / 2, r.rect.min.y + (26 - size.y) / 2}, text,
                  !enabled ? ui.palette.text_disabled : accent ? ui.palette.popup_fill : ui.palette.text);
  // A disabled button still takes its place and is drawn, but its clicks are dropped.
  return r.clicked && enabled;
}

namespace {

bool button(Ui& ui, std::string_view id, std::string_view text, bool primary) {
  return dialog_button(ui, id, text, primary);
}

}  // namespace

namespace {

// Fields whose values are a command's own words: the dialog shows each
// value's label and a click takes the next value.
struct FieldChoice {
  std::string_view value, label;
};
constexpr FieldChoice kCaptionPositions[] = {{"below", "Below selected item"}, {"above", "Above selected item"}};
constexpr FieldChoice kCaptionFormats[] = {{"ARABIC", "1, 2, 3, \u2026"},
                                           {"alphabetic", "a, b, c, \u2026"},
                                           {"ALPHABETIC", "A, B, C, \u2026"},
                                           {"roman", "i, ii, iii, \u2026"},
                                           {"ROMAN", "I, II, III, \u2026"}};
// A chart's type by the name its gallery gives it (the value is the word
// `insert.chart` and `chart.type` take).
constexpr FieldChoice kChartTypes[] = {{"column", "Clustered Column"}, {"columnStacked", "Stacked Column"},
                                       {"bar", "Clustered Bar"},       {"barStacked", "Stacked Bar"},
                                       {"line", "Line"},               {"area", "Area"},
                                       {"pie", "Pie"},                 {"doughnut", "Doughnut"},
                                       {"scatter", "Scatter"}};
struct ChoiceField {
  std::string_view dialog, key;
  std::span<const FieldChoice> choices;
};
// Matched by dialog and field together, so a "type" in another dialog stays an ordinary field. The
// spans point at the constant arrays above.
constexpr ChoiceField kChoiceFields[] = {
    {"caption", "position", kCaptionPositions},
    {"caption", "format", kCaptionFormats},
    {"insertChart", "type", kChartTypes},
    {"changeChartType", "type", kChartTypes},
};

// An empty span means the field has no fixed values; draw_dialog then draws it with state_field.
std::span<const FieldChoice> field_choices(std::string_view dialog, std::string_view key) {
  for (const ChoiceField& f : kChoiceFields)
    if (f.dialog == dialog && f.key == key) return f.choices;
  return {};
}

}  // namespace

// A value not among the choices is shown as it is. The view returned is then the caller's own, so
// the text behind it must outlive its use.
std::string_view shown_field_value(std::string_view dialog, std::string_view key, std::string_view value) {
  for (const FieldChoice& c : field_choices(dialog, key))
    if (c.value == value) return tr(c.label);
  return value;
}

namespace {

// A value picked from its choices: the label in a box, a click the next one.
void choice_field(Ui& ui, JsonValue& state, const std::string& key, std::span<const FieldChoice> choices,
                  std::string_view dialog, float label_w, float field_w) {
  JsonValue& v = state[key];
  const float y = ui.cursor.y;
  ui.painter.text({ui.cursor.x, y + 4}, tr(words_of(key)), ui.palette.text);
  const Rect box{{ui.cursor.x + label_w, y}, {ui.cursor.x + label_w + field_w, y + 24}};
  Response r = ui.sense("field:" + key, box);
  const std::string value = v.is_string() ? v.get<std::string>() : std::string();
  if (r.clicked) {
    std::size_t at = 0;
    while (at < choices.size() && choices[at].value != value) ++at;
    // The next choice, wrapping at the end: with five formats, "ROMAN" at index 4 gives (4 + 1) %
    // 5 = 0, "ARABIC". A value not in the list starts at the first. The list must not be empty,
    // which draw_dialog checks before calling.
    v = std::string(choices[at < choices.size() ? (at + 1) % choices.size() : 0].value);
    // Takes the focus from any text field, so later keys do not go on editing it.
    ui.memory.focused_field.clear();
  }
  ui.painter.fill_rect(box, r.hovered ? ui.palette.hover_fill : ui.palette.popup_fill, 3);
  ui.painter.stroke_rect(box, ui.palette.popup_border, 1, 3);
  ui.painter.push_clip(box);
  // Reads the state again instead of using the value from before the click, so the new label shows
  // in the same frame.
  ui.painter.text({box.min.x + 5, box.min.y + 5},
                  shown_field_value(dialog, key, v.is_string() ? v.get<std::string>() : std::string()), ui.palette.text);
  ui.painter.pop_clip();
  const std::string_view arrow = "\u25BE";
  ui.painter.text({box.max.x - 5 - ui.painter.text_size(arrow).x, box.min.y + 5}, arrow, ui.palette.text);
  ui.cursor.y += 30;
}

}  // namespace

// Draws one value in a box and edits it in place while its id has the focus. The text is rebuilt
// each frame from the value, or from the memory while a number is being typed.
void edit_value(Ui& ui, const std::string& id, JsonValue& v, const Rect& box, bool hide, int decimals) {
  UiMemory& m = ui.memory;
  Response r = ui.sense(id, box);
  // Read before the click is handled, so a field just clicked takes keys from the next frame on.
  const bool focused = m.focused_field == id;
  if (r.clicked) m.focused_field = id;
  ui.painter.fill_rect(box, ui.palette.popup_fill, 3);
  ui.painter.stroke_rect(box, focused ? ui.palette.accent : ui.palette.popup_border, focused ? 1.5f : 1, 3);
  // A number being typed shows its text as typed while it still reads as
  // the value it gave; anything else shows the value.
  if (m.edit_id == id && (!focused || m.edit_read != v)) m.edit_id.clear();
  // With a decimal point, typing "2." already gives 2; the kept text still ends in the point, so
  // "2.5" can be finished. If something else changes the value, the kept text is dropped above.
  std::string text = m.edit_id == id ? m.edit_text
                     : v.is_string() ? v.get<std::string>()
                     : v.is_number() ? number_text(v, decimals)
                                     : std::string();
  if (!focused && m.caret_field == id) m.caret_field.clear();
  if (hide && text.capacity() < 64) {
    // Room to type into: growing would free the typed text unwiped.
    std::string roomy;
    // Reserving first means the copy does not reallocate. The old buffer is wiped before the swap
    // and freed wiped when this block ends.
    roomy.reserve(64);
    roomy.assign(text);
    wipe_text(text);
    text.swap(roomy);
  }
  if (focused && hide) note_masked_field_keys(ui.input.frame);
  if (focused && edit_field_keys(field_caret(m, id), ui.input, text, ui.clipboard, !hide)) {
    // numeric_edit remembers that a field now holding text was a number. Typing "12a" over 12
    // stores text; deleting the "a" makes it readable again, and the value returns to the number
    // 12.
    if (v.is_number() || m.numeric_edit == id) {
      if (auto n = parse_dialog_number(text)) {
        v = *n;
        m.numeric_edit.clear();
      } else {
        v = text;  // kept as typed; OK reports it
        m.numeric_edit = id;
      }
      m.edit_id = id;
      m.edit_text = text;
      // The text is kept together with the value it gave; the next frame compares the two to see
      // whether the text still holds.
      m.edit_read = v;
    } else if (hide && v.is_string()) {
      // In place: a new value would free the old one, a password, unwiped.
      std::string& held = v.get_ref<std::string&>();
      // At least doubles the room, so that few keystrokes need a new buffer: capacity 15 with 16
      // bytes typed reserves 30. The old buffer is wiped before it is swapped out and freed.
      if (text.size() > held.capacity()) {
        std::string grown;
        grown.reserve(std::max(text.size(), 2 * held.capacity()));
        wipe_text(held);
        held.swap(grown);
      }
      held.assign(text);
    } else {
      v = text;
    }
  }
  // One asterisk for each byte, so the hidden text is as long as the typed one and the same caret
  // position fits both.
  const std::string shown = hide ? std::string(text.size(), '*') : text;
  draw_field_text(ui, box, {box.min.x + 5, box.min.y + 5}, shown, m.field_caret, focused && m.caret_field == id);
  // The frame's copy of a password goes with the frame.
  if (hide) wipe_text(text);
}

void state_field(Ui& ui, JsonValue& state, const std::string& key, float label_w, float field_w) {
  // A reference into the state: an edit is stored at once, and confirm_dialog finds it there
  // without a separate step.
  JsonValue& v = state[key];
  const std::string words = words_of(key);
  const std::string_view label = tr(words);
  const float y = ui.cursor.y;
  ui.painter.text({ui.cursor.x, y + 4}, label, ui.palette.text);
  const Rect box{{ui.cursor.x + label_w, y}, {ui.cursor.x + label_w + (v.is_boolean() ? 18 : field_w), y + (v.is_boolean() ? 18 : 24)}};
  if (v.is_boolean()) {
    Response r = ui.sense("field:" + key, box);
    ui.painter.stroke_rect(box, ui.palette.popup_border, 1, 3);
    if (v.get<bool>()) ui.painter.fill_rect({{box.min.x + 4, box.min.y + 4}, {box.max.x - 4, box.max.y - 4}}, ui.palette.accent, 2);
    if (r.clicked) v = !v.get<bool>();
  } else {
    // The bare key serves as the field's id, so focused_field holds key names; the Tab handling in
    // draw_dialog compares them with its field list.
    edit_value(ui, key, v, box, masked(key));
  }
  ui.cursor.y += 30;
}


// Centres the panel: 440 wide on a screen from 0 to 1000, it spans 280 to 720. The whole screen is
// dimmed first, so the panel is drawn over the shade.
Rect dialog_panel(Ui& ui, const Rect& screen, float width, float height, std::string_view title) {
  const ImVec2 c{(screen.min.x + screen.max.x) / 2, (screen.min.y + screen.max.y) / 2};
  const Rect panel{{c.x - width / 2, c.y - height / 2}, {c.x + width / 2, c.y + height / 2}};
  ui.menu_rect = panel;
  ui.painter.fill_rect(screen, IM_COL32(0, 0, 0, 60), 0);
  ui.painter.fill_rect(panel, ui.palette.popup_fill, 6);
  ui.painter.stroke_rect(panel, ui.palette.popup_border, 1, 6);
  ui.painter.text({panel.min.x + 16, panel.min.y + 12}, title, ui.palette.text);
  return panel;
}

void draw_dialog(Ui& ui, Editor& editor, const Rect& screen) {
  // An open file browser comes before any dialog, which stays in the editor but is not drawn.
  if (editor.file_browser) {
    draw_file_browser(ui, editor, screen);
    return;
  }
  if (!editor.dialog) return;
  EditorDialog& d = *editor.dialog;
  const form::Row* row = form::find_row(d.kind).row;
  if (row && row->draw) {
    row->draw(ui, editor, screen);
    return;
  }
  if (row && row->controls) {
    draw_form_dialog(ui, editor, screen);
    return;
  }
  const std::string name = d.name();
  const std::vector<std::string> fields = editable_fields(d);
  // Members that cannot be edited here, such as arrays and objects, are only summed up in grey
  // below the fields.
  std::vector<std::string> other;
  if (d.state.is_object())
    for (auto it = d.state.begin(); it != d.state.end(); ++it)
      if (!internal_field(it.key()) && !(it->is_boolean() || it->is_number() || it->is_string())) other.push_back(it.key());
  const float width = 440;
  const float above = row && row->draw_above ? row->above_height : 0;
  // 44 for the title, 30 a field, 20 a summary line, and 78 for the error line and buttons. Three
  // fields and one summary with nothing above give 44 + 90 + 20 + 78 = 232. The steps must match
  // how far each drawing function moves the cursor.
  const float height = 44 + 30 * float(fields.size()) + 20 * float(other.size()) + 56 + 22 + above;
  const Rect panel = dialog_panel(ui, screen, width, height, tr(dialog_title(name)));
  ui.origin = ui.cursor = {panel.min.x + 16, panel.min.y + 44};
  ui.row_height = 0;
  if (row && row->draw_above) row->draw_above(ui, d);
  // The widest translated label sets the column, so that all boxes start at the same place.
  float label_w = 0;
  for (const auto& f : fields) label_w = std::max(label_w, ui.painter.text_size(tr(words_of(f))).x);
  label_w += 12;
  for (const auto& f : fields) {
    if (const auto choices = field_choices(name, f); !choices.empty())
      choice_field(ui, d.state, f, choices, name, label_w, width - 32 - label_w);
    else
      state_field(ui, d.state, f, label_w, width - 32 - label_w);
  }
  for (const auto& key : other) {
    const JsonValue& v = d.state[key];
    // An array shows its length, as "Tabs: 3 items"; null shows a dash and anything else an
    // ellipsis.
    std::string summary = std::string(tr(words_of(key))) + ": " +
                          (v.is_array() ? std::to_string(v.size()) + " " + std::string(tr("items")) : v.is_null() ? "—" : "…");
    ui.painter.text(ui.cursor, summary, ui.palette.text_disabled);
    ui.cursor.y += 20;
  }
  // Tab moves between the edit fields.
  if (ui.input.tab && !fields.empty()) {
    auto at = std::find(fields.begin(), fields.end(), ui.memory.focused_field);
    // From the last field, or when the focus is on none of these, Tab goes to the first.
    ui.memory.focused_field = at == fields.end() || at + 1 == fields.end() ? fields.front() : *(at + 1);
  }
  // Must stay last: OK or Cancel may close the dialog, and the reference d would then point at
  // nothing.
  dialog_footer(ui, editor, panel);
}

// Needs an open dialog, as it reads the error from its state.
void dialog_footer(Ui& ui, Editor& editor, const Rect& panel) {
  if (const JsonValue& error = detail::member(editor.dialog->state, "error");
      error.is_string() && !error.get<std::string>().empty())
    ui.painter.text({panel.min.x + 16, panel.max.y - 62}, error.get<std::string>(), IM_COL32(192, 0, 0, 255));
  ui.cursor = {panel.max.x - 16 - 2 * 84, panel.max.y - 40};
  // The button comes first in the test because calling it also draws it; with the key first,
  // pressing Enter would skip the drawing for that frame.
  const bool ok = button(ui, "ok", tr("OK"), true) || ui.input.enter;
  const bool cancel = button(ui, "cancel", tr("Cancel"), false) || ui.input.escape;
  // OK wins when both arrive in one frame, so a dialog just confirmed is not cancelled too. The
  // result can be dropped because refuse leaves its message in the state for the next frame.
  if (ok) (void)confirm_dialog(editor);
  else if (cancel) cancel_dialog(editor);
}

}  // namespace tavix::word::ui
