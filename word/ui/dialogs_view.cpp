/*
 * Runs the editor's dialogs from their JSON state: it draws the fields, writes clicks and typing
 * back into the state, and on OK turns the state into a command. draw_dialog hands the file
 * browser and the specialised dialogs to their own code and lays out the rest itself, one row per
 * editable field, with dialog_footer last. confirm_dialog checks ranges, lets the special handlers
 * and forms go first, then falls back on the table of dialogs and commands. The dialog is closed
 * before such a command runs and a clone of it is put back, with the error, if the command fails.
 * Focus and half-typed numbers live in the Ui's memory between frames.
 */
#include "word/ui/dialogs_view.h"
#include "word/ui/detail/find_dialog.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <span>

#include "common/icons/icon_catalogue.h"
#include "word/engine/text_helpers.h"
#include "word/ui/detail/dialog_forms.h"
#include "word/ui/detail/file_browser_view.h"
#include "word/ui/detail/references_dialogs.h"
#include "word/ui/detail/layout_dialogs.h"
#include "word/ui/detail/paste_special_dialog.h"
#include "word/ui/detail/recovery_view.h"
#include "word/ui/detail/text_util.h"
#include "word/ui/detail/texts.h"
#include "word/ui/editor.h"
#include "word/ui/detail/file_browser.h"

namespace tavix::word::ui {

namespace {

// Which command OK runs for a dialog, looked up by the dialog's name. An empty command means that
// there is nothing to run, so confirm_dialog just closes the dialog. Several dialogs may share a
// command, as "toc", "tocOptions" and "tocStyles" do, so the table can't be read backwards from
// command to dialog.
constexpr DialogCommand kDialogs[] = {
    {"renameDocument", "file.rename"},  {"font", "format.set"},
    {"paragraph", "para.indents"},      {"asianTypography", "para.indents"},
    {"tabs", "para.tabs"},              {"borders", "para.borders"},
    {"pageBorders", "design.pageBorders"}, {"shading", "para.shading"},
    {"find", "edit.find"},              {"replace", "edit.replace"},
    {"goto", "edit.goto"},              {"insertTable", "insert.table"},
    {"pageSetup", "layout.pageSetup"},  {"link", "insert.link"},
    {"bookmark", "insert.bookmark"},    {"wordCount", ""},
    {"zoom", "view.zoom"},              {"watermark", "design.watermark"},
    {"phonetic", "format.phonetic"},    {"newStyle", "styles.create"},
    {"modifyStyle", "styles.modify"},   {"manageStyles", "styles.manage"},
    {"newTableStyle", "table.newStyle"}, {"modifyTableStyle", "table.modifyStyle"},
    {"commands", ""},                   {"symbol", "insert.symbol"},
    {"specialCharacters", "insert.symbol"},
    {"field", "insert.field"},          {"insertSmartArt", "insert.smartArt"},
    {"insertChart", "insert.chart"},    {"changeChartType", "chart.type"},
    {"chartData", "chart.editData"},    {"dropCap", "insert.dropCap"},
    {"columns", "layout.columns"},      {"captionNumbering", "references.caption"},
    {"newLabel", "references.caption"}, {"crossReference", "insert.crossReference"},
    {"index", "references.index"},      {"markEntry", "references.markEntry"},
    {"toc", "references.toc"},          {"tocOptions", "references.toc"},
    {"tocStyles", "references.toc"}, {"sourceManager", "references.sources"},
    {"createSource", "references.citation"}, {"editSource", "references.citation"},
    {"caption", "references.caption"},  {"icons", "insert.icon"},
    {"pasteSpecial", "edit.pasteSpecial"}, {"about", ""},
    {"contributors", ""},               {"models", ""},
    {"discardRecovery", "file.recover"}, {"saveChanges", "ui.saveChanges"},
    {"recipientList", "mailings.editRecipients"}, {"newRecipientList", "mailings.editRecipients"},
    {"selectTable", "mailings.recipients"}, {"insertMergeField", "mailings.insertField"},
    {"fieldCode", "insert.field"},      {"editFieldCode", "fields.setCode"},
    {"findRecipient", "mailings.findRecipient"}, {"ruleIf", "mailings.rules"},
    {"ruleSkipIf", "mailings.rules"},   {"matchFields", ""},
    {"checkErrors", ""},                {"tableProperties", "table.properties"},
    {"tableCellMargins", "table.cellMargins"}, {"password", "file.open"},
    {"encryptPassword", "file.encrypt"}, {"defineList", "list.define"},
    {"trackChangesOptions", "review.trackingOptions"}, {"autoCorrect", "tools.autocorrect"},
    {"compare", "review.compare"},      {"combine", "review.combine"},
    {"customizeKeyboard", "tools.customizeKeyboard"}, {"customizeRibbon", "tools.customizeRibbon"},
    {"customizeQuickAccess", "tools.customizeRibbon"}, {"controlProperties", "developer.properties"},
    {"enclose", "format.enclose"},      {"noteOptions", "references.noteOptions"},
    {"templates", "tools.templates"},   {"organizer", "styles.organizer"},
    {"lineNumbers", "layout.lineNumbers"}, {"hyphenation", "layout.hyphenation"},
    {"manualHyphenation", "text.optionalHyphen"}, {"language", "review.language"},
    {"envelopes", "mailings.envelopes"}, {"labels", "mailings.labels"},
    {"tableFormula", "table.formula"},  {"tableSort", "table.sort"},
    {"splitCells", "table.split"},      {"textToTable", "table.fromText"},
    {"pictureSize", "picture.size"},    {"macros", "tools.macros"},
};

// Both bounds are allowed values: a zoom of 10 or 500 passes, 9.99 does not. Fractions inside the
// bounds pass too. The field is the state's key, before any renaming for the command.
struct Range {
  std::string_view dialog, field;
  double min, max;
};
// The number fields with a range of their own.
constexpr Range kRanges[] = {
    {"zoom", "percent", 10, 500},        {"insertTable", "columns", 1, 63},
    {"insertTable", "rows", 1, 32767},   {"tableSort", "column", 1, 63},
    {"splitCells", "columns", 1, 63},    {"splitCells", "rows", 1, 32767},
    {"lineNumbers", "start", 1, 32767},  {"lineNumbers", "countBy", 1, 100},
    {"columns", "count", 1, 45},         {"dropCap", "lines", 1, 10},
    {"toc", "levels", 1, 9},             {"index", "columns", 1, 4},
    {"noteOptions", "footnoteNumStart", 1, 32767}, {"noteOptions", "endnoteNumStart", 1, 32767},
    {"envelopes", "size", 0, 7},         {"labels", "row", 1, 40},
    {"labels", "col", 1, 10},
};

// Fields whose argument goes by another name.
struct Rename {
  // Dialog and field must both match, so "percent" in a dialog other than "zoom" keeps its name.
  std::string_view dialog, field, arg;
};
constexpr Rename kRenames[] = {{"zoom", "percent", "value"}, {"fieldCode", "code", "instr"}};

// Gives the key under which a field is sent to the command; without a matching row that is the
// field's own key.
std::string argument_name(std::string_view dialog, const std::string& field) {
  for (const Rename& r : kRenames)
    if (r.dialog == dialog && r.field == field) return std::string(r.arg);
  return field;
}

// Fields a state keeps for itself: copies of the values it was opened
// with, what a prompt waits to run, and its last error.
bool internal_field(std::string_view key) {
  // These keys are neither drawn nor sent by plain_dialog_call. The waiting "args" of the password
  // prompt are the exception there: they are picked up again by hand. The test on "initial" is a
  // prefix test, so a new field meant for the user must not begin with that word.
  return key.starts_with("initial") || key == "args" || key == "generation" || key == "command" || key == "error" ||
         key == "picked";
}

// This affects the drawing alone: the state keeps the text as typed, which is what the command
// receives.
bool masked(std::string_view key) { return key == "password" || key == "confirm"; }

// Integers skip the rounding formatter, so they print in full without passing through a double;
// other numbers follow the interface's decimal mark.
std::string number_text(const JsonValue& v, int decimals = 2) {
  if (v.is_number_integer()) return std::to_string(v.get<std::int64_t>());
  return dialog_number_text(v.get<double>(), decimals);
}

// Italian is the one interface language treated as writing a decimal comma; reading and writing of
// numbers both ask here, which keeps them in step.
bool decimal_comma() { return current_language().code == italian().code; }

// A number written with the point alone, as a state's texts carry them.
std::optional<double> plain_number(std::string_view text) {
  // from_chars ignores the locale and stops at the first character it can't use, so the end
  // pointer is compared too: "12pt" stops at the "p" and is refused. It also accepts "inf" and
  // "nan", which the finite test turns away.
  double v = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// Removes one whole code point from the end. Continuation bytes have the form 10xxxxxx, so the
// loop drops them until it has dropped a lead byte: for "è" (C3 A8) it removes A8, goes on,
// removes C3 and stops. Taking a single byte would leave broken UTF-8 behind.
void pop_utf8(std::string& s) {
  while (!s.empty()) {
    const unsigned char c = static_cast<unsigned char>(s.back());
    s.pop_back();
    if ((c & 0xC0) != 0x80) break;
  }
}

// Turns a key into its label: "countBy" becomes "Count By". Just ASCII letters are treated.
// Callers pass the result to tr, so renaming a state key also changes the text that is looked up
// for translation.
std::string words_of(std::string_view camel) {
  std::string out;
  for (char c : camel) {
    if (c >= 'A' && c <= 'Z' && !out.empty()) out += ' ';
    out += out.empty() && c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
  }
  return out;
}

}  // namespace

// Reads what a user typed. In Italian both "10,5" and "10.5" give 10.5, while "1.234,5" is refused
// because it mixes the two marks. In other languages a comma stays in the text and makes
// plain_number refuse it.
std::optional<double> parse_dialog_number(std::string_view text) {
  text = trim_unicode_space(text);
  // The empty test has to come before front() is read below.
  if (text.empty() || text.find_first_of(" \t") != std::string_view::npos) return std::nullopt;
  // A leading "+" is a sign the reader of the standard library refuses.
  if (text.front() == '+') text.remove_prefix(1);
  if (!decimal_comma() || text.find(',') == std::string_view::npos) return plain_number(text);
  // One decimal separator: a comma, or a point, never both.
  if (text.find('.') != std::string_view::npos || text.find(',') != text.rfind(',')) return std::nullopt;
  std::string pointed(text);
  pointed[pointed.find(',')] = '.';
  return plain_number(pointed);
}

// Rounds to at most the given decimals and drops the zeros that say nothing: with two decimals
// 2.504 gives "2.5" and 3.0 gives "3". Infinity and NaN give an empty text. The number of decimals
// is held between 0 and 6.
std::string dialog_number_text(double value, int decimals) {
  if (!std::isfinite(value)) return {};
  decimals = std::clamp(decimals, 0, 6);
  const double scale = std::pow(10.0, decimals);
  double rounded = std::round(value * scale) / scale;
  if (rounded == 0) rounded = 0;  // no "-0"
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, rounded, std::chars_format::fixed, decimals);
  std::string out(buf, r.ptr);
  // Zeros are trimmed only behind a point; without this test a whole number such as 100, written
  // with no decimals, would shrink to "1".
  if (out.find('.') != std::string::npos) {
    while (out.back() == '0') out.pop_back();
    if (out.back() == '.') out.pop_back();
  }
  // The comma goes in last, since the trimming above looks for a point.
  if (decimal_comma())
    if (auto dot = out.find('.'); dot != std::string::npos) out[dot] = ',';
  return out;
}

std::span<const DialogCommand> dialog_commands() { return kDialogs; }

// The title comes back in English and the caller translates it. A name without a row here is split
// into words: "renameDocument" gives "Rename Document".
std::string dialog_title(std::string_view name) {
  // Titles the name alone does not give; every other title is the name in words.
  static constexpr std::pair<std::string_view, std::string_view> kTitles[] = {
      {"saveChanges", "Save Changes"},
      {"goto", "Go To"},
      {"toc", "Table of Contents"},
      {"encryptPassword", "Encrypt with Password"},
      {"phonetic", "Phonetic Guide"},
      {"newStyle", "Create New Style"},
      {"discardRecovery", "Recovered Documents"},
      {"recipientList", "Mail Merge Recipients"},
      {"checkErrors", "Checking and Reporting Errors"},
      {"tableCellMargins", "Table Options"},
      {"defineList", "Define New List"},
      {"controlProperties", "Content Control Properties"},
      {"enclose", "Enclose Characters"},
      {"noteOptions", "Footnote and Endnote"},
      {"insertSmartArt", "Choose a SmartArt Graphic"},
      {"tocOptions", "Table of Contents Options"},
      {"tocStyles", "Table of Contents Styles"},
      {"tableFormula", "Formula"},
      {"tableSort", "Sort"},
      {"textToTable", "Convert Text to Table"},
      {"autoCorrect", "AutoCorrect"},
      {"ruleIf", "Insert Word Field: IF"},
      {"ruleSkipIf", "Insert Word Field: SKIPIF"},
      {"customizeQuickAccess", "Customize Quick Access Toolbar"},
  };
  for (auto& [n, t] : kTitles)
    if (n == name) return std::string(t);
  return words_of(name);
}

// This list decides the rows that draw_dialog lays out, the order in which Tab visits them and the
// arguments that plain_dialog_call sends. Null, arrays and objects are left out; draw_dialog shows
// those as summary lines.
std::vector<std::string> editable_fields(const EditorDialog& dialog) {
  std::vector<std::string> out;
  if (!dialog.state.is_object()) return out;
  for (auto it = dialog.state.begin(); it != dialog.state.end(); ++it) {
    if (internal_field(it.key())) continue;
    if (it->is_boolean() || it->is_number() || it->is_string()) out.push_back(it.key());
  }
  return out;
}

// Gives the message for the first field out of range, or nothing when all pass. A field missing
// from the state is not an error. Text is read as the user would write it, and text that is no
// number fails like a value out of range: 64 columns in "insertTable" gives "Columns must be a
// number from 1 to 63."
std::optional<std::string> check_dialog_fields(const EditorDialog& dialog) {
  const std::string name = dialog.name();
  for (const Range& r : kRanges) {
    // The search goes on past a matching row because a dialog may have several ranges, as
    // "insertTable" has for rows and columns.
    if (r.dialog != name || !dialog.state.is_object()) continue;
    auto it = dialog.state.find(std::string(r.field));
    if (it == dialog.state.end()) continue;
    const std::optional<double> v = it->is_number() ? std::optional<double>(it->get<double>())
                                    : it->is_string() ? parse_dialog_number(it->get<std::string>())
                                                      : std::nullopt;
    if (!v || *v < r.min || *v > r.max) {
      return tr_fill(tr("{field} must be a number from {min} to {max}."),
                     {{"field", tr(words_of(r.field))}, {"min", dialog_number_text(r.min)},
                      {"max", dialog_number_text(r.max)}});
    }
  }
  return std::nullopt;
}

// Closing normally throws the state away and runs nothing. The save prompt differs: cancelling it
// is an answer that its command must receive, so the dialog is left for that command to deal with.
void cancel_dialog(Editor& editor) {
  if (editor.dialog && editor.dialog->kind == "saveChanges") {
    (void)editor.run_command("ui.saveChanges", JsonValue{{"answer", "cancel"}});
    return;
  }
  editor.dialog.reset();
  editor.chrome.focused_field.clear();
}

// Builds the command and its arguments without running anything or changing the dialog. Gives
// nothing for a name that is not in the table or has no command.
std::optional<DialogCall> plain_dialog_call(const EditorDialog& dialog, const Session& session) {
  const std::string name = dialog.name();
  const auto* row = std::find_if(std::begin(kDialogs), std::end(kDialogs),
                                 [&](const DialogCommand& c) { return c.dialog == name; });
  if (row == std::end(kDialogs) || row->command.empty()) return std::nullopt;
  JsonValue args = JsonValue::object();
  for (const std::string& key : editable_fields(dialog)) {
    // Text that reads as a number is sent as one, so "12" becomes 12. The keys "name", "text" and
    // "password" are exempt, because a bookmark called "2024" or a password made of digits must
    // stay text. The exemption looks at the state's key, before renaming. Only the decimal point
    // is understood here, so "10,5" is sent as text.
    const JsonValue& v = dialog.state[key];
    if (v.is_string())
      if (auto n = plain_number(v.get<std::string>()); n && key != "name" && key != "text" && key != "password") {
        args[argument_name(name, key)] = *n;
        continue;
      }
    args[argument_name(name, key)] = v;
  }
  // A dialog with a mapping of its own replaces the whole set of arguments, so nothing gathered
  // above survives unless the mapping carries it over.
  if (auto mapped = dialog_command_arguments(name, args, session)) args = std::move(*mapped);
  // The password prompt repeats the call that needed the password: it takes a copy of the waiting
  // arguments and adds the password to them, dropping the prompt's other fields.
  if (name == "password" && dialog.state.contains("args") && dialog.state["args"].is_object()) {
    JsonValue open = dialog.state["args"];
    open["password"] = args["password"];
    args = std::move(open);
  }
  return DialogCall{std::string(row->command), std::move(args)};
}

// The steps run from the most special to the most general, and the first that applies ends the
// call. Ranges come before them all, so that no handler meets a number outside its limits.
std::expected<JsonValue, std::string> confirm_dialog(Editor& editor) {
  if (!editor.dialog) return std::unexpected(std::string("no dialog is open"));
  // Puts the message in two places, the dialog's own state, where the footer finds it, and the
  // status line, and hands it back as the error.
  auto refuse = [&editor](std::string message) -> std::expected<JsonValue, std::string> {
    if (editor.dialog) editor.dialog->state["error"] = message;
    editor.set_status(message);
    return std::unexpected(std::move(message));
  };
  if (auto problem = check_dialog_fields(*editor.dialog)) return refuse(*problem);
  if (is_form_dialog(editor.dialog->name()))
    if (auto problem = check_form_fields(*editor.dialog, editor)) return refuse(*problem);
  // An empty result from one of these handlers means that the dialog is not its concern, and the
  // next one is tried.
  if (auto done = confirm_manual_hyphenation(editor)) return *done;
  if (auto done = confirm_paste_special(editor)) return *done;
  // Here OK leads on to the caption dialog instead of running a command. The answer names that
  // dialog, so the caller can tell this from a finished command.
  if (auto caption = caption_dialog_after(*editor.dialog, editor)) {
    editor.dialog = std::move(*caption);
    editor.chrome.focused_field.clear();
    return JsonValue{{"dialog", "caption"}};
  }
  if (auto done = confirm_reference_dialog(editor)) return *done;
  // The name is copied because the dialog is reset below while the name is still needed.
  const std::string name = editor.dialog->name();
  // Two levels of result: an empty optional means that the dialog is no form and falls through to
  // the table, while an error inside it means a form whose values can't be turned into calls.
  if (auto calls = form_dialog_calls(*editor.dialog, editor)) {
    if (!*calls) return refuse(calls->error());
    EditorDialog kept = editor.dialog->clone();
    // The dialog must be closed before the commands run; otherwise the test below would take the
    // old dialog for one that the command had opened again. The calls and the clone are made first
    // because both need its state.
    editor.dialog.reset();
    editor.chrome.focused_field.clear();
    JsonValue last = JsonValue::object();
    // Calls run in order and the first failure ends the loop; what earlier calls did is not undone
    // here. On success the caller gets the last answer.
    for (DialogCall& call : **calls) {
      auto answer = editor.run_command(call.command, std::move(call.args));
      // A command that asks for its dialog again lacked a value: the dialog
      // stays with what was typed instead of reopening empty.
      if (answer && editor.dialog && editor.dialog->name() == kept.name())
        answer = std::unexpected(std::string(tr("The dialog's values are not complete.")));
      if (!answer) {
        editor.dialog = std::move(kept);
        return refuse(answer.error());
      }
      last = std::move(*answer);
    }
    return last;
  }
  const auto* row = std::find_if(std::begin(kDialogs), std::end(kDialogs),
                                 [&](const DialogCommand& c) { return c.dialog == name; });
  if (row == std::end(kDialogs) || row->command.empty()) {
    editor.dialog.reset();
    return JsonValue::object();
  }
  // This prompt has a row in the table but doesn't send its fields: OK means the answer "save",
  // and the command itself decides what becomes of the dialog.
  if (name == "saveChanges") {
    auto answer = editor.run_command("ui.saveChanges", JsonValue{{"answer", "save"}});
    if (!answer) return std::unexpected(answer.error());
    return *answer;
  }
  // The dereference holds because plain_dialog_call searches the same table, where a row with a
  // command has just been found.
  DialogCall call = *plain_dialog_call(*editor.dialog, *editor.session);
  JsonValue args = std::move(call.args);
  const std::string command(row->command);
  EditorDialog kept = editor.dialog->clone();
  editor.dialog.reset();
  editor.chrome.focused_field.clear();
  auto answer = editor.run_command(command, std::move(args));
  // A command that opens its own dialog again lacked a value: the dialog
  // stays with what was typed instead (the hyphenation walk goes on to the
  // next word in a dialog of its own).
  if (answer && editor.dialog && editor.dialog->name() == kept.name() && name != "manualHyphenation")
    answer = std::unexpected(std::string(tr("The dialog's values are not complete.")));
  if (!answer) {
    // The dialog stays open with what was typed, and says why.
    editor.dialog = std::move(kept);
    return refuse(answer.error());
  }
  return *answer;
}

// The button is as wide as its text plus 24, but at least 76: a text 60 wide gives 84, one 40 wide
// gives 76. A primary button keeps the accent colour under the pointer. The "dlg:" prefix keeps
// its id apart from those of fields and icons.
bool dialog_button(Ui& ui, std::string_view id, std::string_view text, bool primary) {
  const ImVec2 size = ui.painter.text_size(text);
  Response r = ui.item("dlg:" + std::string(id), {std::max(size.x + 24, 76.f), 26});
  ui.painter.fill_rect(r.rect, primary ? ui.palette.accent : (r.hovered ? ui.palette.hover_fill : ui.palette.window_fill), 4);
  ui.painter.stroke_rect(r.rect, ui.palette.popup_border, 1, 4);
  ui.painter.text({(r.rect.min.x + r.rect.max.x - size.x) / 2, r.rect.min.y + (26 - size.y) / 2}, text,
                  primary ? ui.palette.popup_fill : ui.palette.text);
  return r.clicked;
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
// Ties a list of choices to one field of one dialog. The span doesn't own the list, so the list
// must be static like those above.
struct ChoiceField {
  std::string_view dialog, key;
  std::span<const FieldChoice> choices;
};
constexpr ChoiceField kChoiceFields[] = {
    {"caption", "position", kCaptionPositions},
    {"caption", "format", kCaptionFormats},
};

// An empty span means that the field has no choices, which is how draw_dialog knows to draw an
// ordinary field.
std::span<const FieldChoice> field_choices(std::string_view dialog, std::string_view key) {
  for (const ChoiceField& f : kChoiceFields)
    if (f.dialog == dialog && f.key == key) return f.choices;
  return {};
}

}  // namespace

// A value outside the choices is shown as it is. In that case the result is a view of the
// argument, so the caller's string must live as long as the result is used.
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
    // Finds the current value and takes the one after it, wrapping at the end: with two choices,
    // index 1 goes to (1 + 1) % 2 = 0. A value not among the choices goes to the first.
    std::size_t at = 0;
    while (at < choices.size() && choices[at].value != value) ++at;
    v = std::string(choices[at < choices.size() ? (at + 1) % choices.size() : 0].value);
    // Takes the focus from whichever edit field had it, so that further typing doesn't land there.
    ui.memory.focused_field.clear();
  }
  ui.painter.fill_rect(box, r.hovered ? ui.palette.hover_fill : ui.palette.popup_fill, 3);
  ui.painter.stroke_rect(box, ui.palette.popup_border, 1, 3);
  ui.painter.push_clip(box);
  // The value is read again from the state, because the click above may just have changed it.
  ui.painter.text({box.min.x + 5, box.min.y + 5},
                  shown_field_value(dialog, key, v.is_string() ? v.get<std::string>() : std::string()), ui.palette.text);
  ui.painter.pop_clip();
  const std::string_view arrow = "\u25BE";
  ui.painter.text({box.max.x - 5 - ui.painter.text_size(arrow).x, box.min.y + 5}, arrow, ui.palette.text);
  ui.cursor.y += 30;
}

}  // namespace

// Edits text or a number in place. Typing is added at the end and backspace removes from the end;
// there is no caret position to keep. A value that is neither text nor number shows as empty and
// becomes text once typed into.
void edit_value(Ui& ui, const std::string& id, JsonValue& v, const Rect& box, bool hide, int decimals) {
  UiMemory& m = ui.memory;
  Response r = ui.sense(id, box);
  // Read before the click is handled, so a field that was just clicked starts to take typing in
  // the next frame.
  const bool focused = m.focused_field == id;
  if (r.clicked) m.focused_field = id;
  ui.painter.fill_rect(box, ui.palette.popup_fill, 3);
  ui.painter.stroke_rect(box, focused ? ui.palette.accent : ui.palette.popup_border, focused ? 1.5f : 1, 3);
  // A number being typed shows its text as typed while it still reads as
  // the value it gave; anything else shows the value.
  if (m.edit_id == id && (!focused || m.edit_read != v)) m.edit_id.clear();
  // While "10.5" is being typed it passes through "10.", which already reads as 10. Showing the
  // value would give "10" and lose the point, so the typed text is shown instead.
  std::string text = m.edit_id == id ? m.edit_text
                     : v.is_string() ? v.get<std::string>()
                     : v.is_number() ? number_text(v, decimals)
                                     : std::string();
  if (focused && (!ui.input.typed.empty() || ui.input.backspace)) {
    if (ui.input.backspace) pop_utf8(text);
    text += ui.input.typed;
    // Clearing a number leaves an empty text in the state, which no longer looks like a number.
    // numeric_edit remembers that the field was one, so typing "5" next gives the number 5 and not
    // the text "5".
    if (v.is_number() || m.numeric_edit == id) {
      if (auto n = parse_dialog_number(text)) {
        v = *n;
        m.numeric_edit.clear();
      } else {
        v = text;  // kept as typed; OK reports it
        m.numeric_edit = id;
      }
      // edit_read keeps the value that the text gave. If the state's value changes by another way,
      // the comparison above fails and the typed text is given up.
      m.edit_id = id;
      m.edit_text = text;
      m.edit_read = v;
    } else {
      v = text;
    }
  }
  const std::string shown = hide ? std::string(text.size(), '*') : text;
  ui.painter.push_clip(box);
  ui.painter.text({box.min.x + 5, box.min.y + 5}, shown, ui.palette.text);
  // The caret shows for the first half of each second, behind the last character.
  if (focused && std::fmod(ui.input.time, 1.0) < 0.5) {
    const float x = box.min.x + 5 + ui.painter.text_size(shown).x + 1;
    ui.painter.line({x, box.min.y + 4}, {x, box.max.y - 4}, ui.palette.text);
  }
  ui.painter.pop_clip();
}

void state_field(Ui& ui, JsonValue& state, const std::string& key, float label_w, float field_w) {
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
    // The bare key serves as id because Tab in draw_dialog stores bare keys in the focus; with a
    // prefix the two would not match.
    edit_value(ui, key, v, box, masked(key));
  }
  ui.cursor.y += 30;
}


// Dims the whole screen, then draws a centred panel over it and returns its rectangle, in which
// the caller places its fields and buttons.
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

// Called for each frame. The file browser comes before an open dialog, so a dialog beneath it
// stays hidden until the browser closes.
void draw_dialog(Ui& ui, Editor& editor, const Rect& screen) {
  if (editor.file_browser) {
    draw_file_browser(ui, editor, screen);
    return;
  }
  if (!editor.dialog) return;
  EditorDialog& d = *editor.dialog;
  if (d.kind == "find") {
    draw_find_dialog(ui, editor, screen);
    return;
  }
  if (d.kind == "pasteSpecial") {
    draw_paste_special_dialog(ui, editor, screen);
    return;
  }
  const std::string name = d.name();
  if (is_form_dialog(name)) {
    draw_form_dialog(ui, editor, screen);
    return;
  }
  const std::vector<std::string> fields = editable_fields(d);
  std::vector<std::string> other;
  if (d.state.is_object())
    for (auto it = d.state.begin(); it != d.state.end(); ++it)
      if (!internal_field(it.key()) && !(it->is_boolean() || it->is_number() || it->is_string())) other.push_back(it.key());
  const bool prompt = name == "saveChanges";
  const bool recovery_prompt = name == "discardRecovery";
  const bool icon_grid = name == "icons";
  const float width = 440;
  // The panel is sized before anything is drawn, so these numbers must follow the steps used
  // below: 30 for a field row, 20 for a summary line. Two fields and no summary give 44 + 60 + 56
  // + 22 = 182; the icon grid adds 144.
  float height = 44 + 30 * float(fields.size()) + 20 * float(other.size()) + 56 + 22 + (icon_grid ? 4 * 34 + 8 : 0);
  if (prompt || recovery_prompt) height = 160;
  const Rect panel = dialog_panel(ui, screen, width, height, tr(dialog_title(name)));
  ui.origin = ui.cursor = {panel.min.x + 16, panel.min.y + 44};
  ui.row_height = 0;
  if (recovery_prompt) {
    draw_discard_recovery_prompt(ui, editor, panel);
    return;
  }
  if (prompt) {
    const std::string question = tr_fill(tr("Do you want to save the changes to {name}?"),
                                         {{"name", d.state.value("name", std::string())}});
    ui.painter.text(ui.cursor, question, ui.palette.text);
    const std::string error = d.state.value("error", std::string());
    if (!error.empty()) ui.painter.text({ui.cursor.x, ui.cursor.y + 22}, error, ui.palette.text_disabled);
    ui.cursor = {panel.max.x - 16 - 3 * 90, panel.max.y - 40};
    // After a button's command this function returns at once: d refers to the editor's open
    // dialog, which the command may have closed or replaced.
    if (button(ui, "save", tr("Save"), true)) {
      (void)confirm_dialog(editor);
      return;
    }
    if (button(ui, "dontSave", tr("Don't Save"), false)) {
      (void)editor.run_command("ui.saveChanges", JsonValue{{"answer", "dontSave"}});
      return;
    }
    if (button(ui, "cancel", tr("Cancel"), false) || ui.input.escape) cancel_dialog(editor);
    return;
  }
  if (icon_grid) {
    // The program's one icon catalogue, four rows of ten; a click picks one.
    const std::string picked = d.state.value("name", std::string());
    int n = 0;
    for (const auto& icon : tavix::icons::icon_catalogue()) {
      Response r = ui.item("icon:" + std::string(icon.name), {30, 30});
      const bool chosen = picked == icon.name;
      if (chosen || r.hovered) ui.painter.fill_rect(r.rect, chosen ? ui.palette.checked_fill : ui.palette.hover_fill, 4);
      const ImVec2 g = ui.painter.text_size(icon.glyph);
      ui.painter.text({r.rect.min.x + (30 - g.x) / 2, r.rect.min.y + (30 - g.y) / 2}, icon.glyph, ui.palette.text);
      ui.offer_hint(r, {std::string(icon.label), {}});
      if (r.clicked) d.state["name"] = std::string(icon.name);
      if (++n % 10 == 0) ui.next_row(2);
    }
    ui.cursor.y += 8;
  }
  float label_w = 0;
  // The widest translated label sets one column for all rows, so the boxes line up. A label 88
  // wide gives a column of 100, which leaves 440 - 32 - 100 = 308 for the box.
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
    std::string summary = std::string(tr(words_of(key))) + ": " +
                          (v.is_array() ? std::to_string(v.size()) + " " + std::string(tr("items")) : v.is_null() ? "—" : "…");
    ui.painter.text(ui.cursor, summary, ui.palette.text_disabled);
    ui.cursor.y += 20;
  }
  // Tab moves between the edit fields.
  if (ui.input.tab && !fields.empty()) {
    auto at = std::find(fields.begin(), fields.end(), ui.memory.focused_field);
    // Tab goes from the last field back to the first, and also to the first when the focus is on
    // none of them.
    ui.memory.focused_field = at == fields.end() || at + 1 == fields.end() ? fields.front() : *(at + 1);
  }
  // The footer comes last for two reasons: Enter then confirms with what was typed in this same
  // frame, and confirming may close the dialog that the rows above still read.
  dialog_footer(ui, editor, panel);
}

void dialog_footer(Ui& ui, Editor& editor, const Rect& panel) {
  if (const JsonValue& error = detail::member(editor.dialog->state, "error");
      error.is_string() && !error.get<std::string>().empty())
    ui.painter.text({panel.min.x + 16, panel.max.y - 62}, error.get<std::string>(), IM_COL32(192, 0, 0, 255));
  ui.cursor = {panel.max.x - 16 - 2 * 84, panel.max.y - 40};
  // The button stands before the key in the condition because the other order would skip drawing
  // it when Enter is pressed. Both results are gathered before either is acted on, so Cancel is
  // drawn too; if both come in one frame, OK wins.
  const bool ok = button(ui, "ok", tr("OK"), true) || ui.input.enter;
  const bool cancel = button(ui, "cancel", tr("Cancel"), false) || ui.input.escape;
  if (ok) (void)confirm_dialog(editor);
  else if (cancel) cancel_dialog(editor);
}

}  // namespace tavix::word::ui
