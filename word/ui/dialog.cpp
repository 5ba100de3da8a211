/*
 * Turns a dialog id into the JSON state that the dialog starts from, and a dialog's kind and mode
 * back into an id. open_dialog checks the id against two tables, hands form dialogs to
 * open_form_dialog, and otherwise maps an alias to a kind and mode before one branch of a long
 * chain fills the state from the session. Some kinds need something in the document first, such as
 * a table or a content control; without it they leave a status message and give no dialog. The
 * kinds of form_over_plain_state get their state here and then extra lists from add_form_lists.
 */
#include "word/ui/detail/dialog.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "word/doc/chart.h"
#include "word/ui/detail/caret_dialogs.h"
#include "word/ui/detail/caption_source_dialogs.h"
#include "word/ui/detail/define_list_dialogs.h"
#include "word/ui/detail/dialog_forms.h"
#include "word/ui/detail/find_dialog.h"
#include "word/ui/detail/layout_dialogs.h"
#include "word/ui/detail/mailing_dialogs.h"
#include "word/ui/detail/paragraph_dialogs.h"
#include "word/ui/detail/paste_special_dialog.h"
#include "word/ui/detail/references_dialogs.h"
#include "word/ui/detail/review_dialogs.h"
#include "word/ui/detail/table_style_dialogs.h"
#include "word/ui/detail/text_util.h"
#include "word/ui/editor.h"
#include "word/ui/detail/texts.h"

namespace tavix::word::ui {

namespace {

// Ids whose kind answers to one id only.
constexpr std::string_view kPlainIds[] = {
    "renameDocument", "font", "paragraph", "tabs", "insertTable", "pageSetup", "link", "bookmark", "wordCount",
    "zoom", "watermark", "phonetic", "newStyle", "modifyStyle", "manageStyles", "commands", "icons",
    "pasteSpecial", "discardRecovery", "saveChanges", "recipientList", "selectTable", "insertMergeField",
    "fieldCode", "findRecipient", "matchFields", "checkErrors", "tableProperties", "tableCellMargins", "password",
    "encryptPassword", "defineList", "trackChangesOptions", "customizeKeyboard", "controlProperties", "enclose",
    "noteOptions", "templates", "organizer", "macros",
    // insert group
    "columns", "symbol", "field", "insertSmartArt", "chartData", "dropCap",
    // references group
    "caption", "captionNumbering", "newLabel", "crossReference", "index", "markEntry", "toc", "tocOptions",
    "tocStyles", "sourceManager",
    // layout group
    "lineNumbers", "hyphenation", "manualHyphenation", "language", "envelopes", "labels", "tableFormula",
    "tableSort", "splitCells", "textToTable", "pictureSize",
    // compare group
    "autoCorrect",
    // kinds with modes, by their first id
    "find", "borders", "about", "insertChart", "ruleIf", "newTableStyle", "customizeRibbon", "compare",
    "createSource"};

// (name, kind, mode) of the names that pick a mode of another kind.
struct Alias {
  std::string_view name, kind;
  // Selects the name in the kind's row of mode_name: "goto" has mode 2, and entry 2 of the "find"
  // row is "goto".
  int mode;
};
// "asianTypography" and "newRecipientList" have mode 0, so a dialog opened through them reports
// the plain id of its kind from name().
constexpr Alias kAliases[] = {
    {"replace", "find", 1},          {"goto", "find", 2},
    {"pageBorders", "borders", 1},   {"shading", "borders", 2},
    {"contributors", "about", 1},    {"models", "about", 2},
    {"changeChartType", "insertChart", 1}, {"ruleSkipIf", "ruleIf", 1},
    {"modifyTableStyle", "newTableStyle", 1}, {"customizeQuickAccess", "customizeRibbon", 1},
    {"combine", "compare", 1},       {"editSource", "createSource", 1},
    {"editFieldCode", "fieldCode", 1}, {"asianTypography", "paragraph", 0},
    {"newRecipientList", "recipientList", 0}, {"specialCharacters", "symbol", 1},
};

// The ids of the kinds with modes, by mode.
std::string mode_name(std::string_view kind, int mode) {
  struct Names {
    std::string_view kind;
    // Three slots, as the largest kinds have three modes; an empty slot marks a mode the kind does
    // not have.
    std::array<std::string_view, 3> names;
  };
  // Both modes of customizeRibbon give the same id here, so its two pages are told apart by the
  // mode and not by name().
  static constexpr Names table[] = {
      {"find", {"find", "replace", "goto"}},
      {"borders", {"borders", "pageBorders", "shading"}},
      {"about", {"about", "contributors", "models"}},
      {"insertChart", {"insertChart", "changeChartType", ""}},
      {"ruleIf", {"ruleIf", "ruleSkipIf", ""}},
      {"newTableStyle", {"newTableStyle", "modifyTableStyle", ""}},
      {"customizeRibbon", {"customizeRibbon", "customizeRibbon", ""}},
      {"compare", {"compare", "combine", ""}},
      {"createSource", {"createSource", "editSource", ""}},
      {"fieldCode", {"fieldCode", "editFieldCode", ""}},
      {"symbol", {"symbol", "specialCharacters", ""}},
  };
  // A mode out of range or an empty slot falls through to the kind itself: mode 2 of "compare"
  // gives "compare", and so does a kind without a row.
  for (const auto& row : table)
    if (row.kind == kind && mode >= 0 && mode < 3 && !row.names[std::size_t(mode)].empty())
      return std::string(row.names[std::size_t(mode)]);
  return std::string(kind);
}

// A failed command gives an empty object, so the caller can store the answer without a test.
JsonValue engine_answer(Editor& editor, std::string_view id) {
  auto answer = editor.session->execute(id, JsonValue::object());
  return answer ? *answer : JsonValue::object();
}


}  // namespace

// Nested dialogs are copied recursively, so the copy gets a chain of its own and closing or
// editing one leaves the other alone.
EditorDialog EditorDialog::clone() const {
  EditorDialog copy(kind, mode, state);
  if (nested) copy.nested = std::make_unique<EditorDialog>(nested->clone());
  return copy;
}

// The mode plays no part for ruleIf: editing the rule in the state changes the id as well. A rule
// that is missing or not text counts as ruleIf.
std::string EditorDialog::name() const {
  if (kind == "ruleIf")  // the rule text alone decides
    return detail::member(state, "rule").is_string() && detail::member(state, "rule").get<std::string>() == "SKIPIF" ? "ruleSkipIf"
                                                                                                    : "ruleIf";
  return mode_name(kind, mode);
}

// "restrictEditing" is in neither table and gives false, because it opens a pane and not a dialog.
bool is_dialog_name(std::string_view name) {
  if (std::find(std::begin(kPlainIds), std::end(kPlainIds), name) != std::end(kPlainIds)) return true;
  return std::any_of(std::begin(kAliases), std::end(kAliases), [&](const Alias& a) { return a.name == name; });
}

// The views point into the constant tables above, so they stay valid as long as the program runs.
std::vector<std::string_view> dialog_names() {
  std::vector<std::string_view> out(std::begin(kPlainIds), std::end(kPlainIds));
  for (const Alias& a : kAliases) out.push_back(a.name);
  return out;
}

// An empty answer does not have to mean an unknown id: "restrictEditing" opens a pane, and several
// kinds refuse with a status message when the selection does not fit them.
std::optional<EditorDialog> open_dialog(std::string_view name, Editor& editor) {
  if (name == "restrictEditing") {
    show_restrict_editing_pane(editor);
    return std::nullopt;
  }
  if (!is_dialog_name(name)) return std::nullopt;
  // This runs before aliases are resolved, because open_form_dialog picks the page itself from ids
  // such as "pageBorders". The ids of form_over_plain_state pass on to the chain below, which
  // builds their state.
  if (is_form_dialog(name) && !form_over_plain_state(name)) return open_form_dialog(name, editor);
  std::string kind(name);
  int mode = 0;
  for (const auto& alias : kAliases)
    if (alias.name == name) {
      kind = alias.kind;
      mode = alias.mode;
    }
  if (kind == "pasteSpecial") return paste_special_dialog(editor, JsonValue::object());
  EditorDialog d(kind, mode);
  JsonValue& s = d.state;
  const auto& session = *editor.session;
  if (kind == "renameDocument") {
    s = {{"name", editor.document_display_name()}, {"second", ""}, {"flag", true}};
  } else if (kind == "find") {
    s = find_dialog_state(session);
  } else if (kind == "insertTable") {
    s = {{"columns", 2}, {"rows", 5}};
  } else if (kind == "insertChart") {
    // The selected chart's type, so OK keeps it unless another is picked;
    // a new chart starts from a column chart, so OK inserts one instead of
    // asking again. Changing the type needs a chart.
    const ChartSpec* chart = selected_chart(session);
    if (mode == 1 && !chart) {
      editor.set_status(tr("Select a chart first."));
      return std::nullopt;
    }
    s = {{"type", chart ? std::string(enum_name(chart->kind)) : std::string("column")}};
  } else if (kind == "insertSmartArt") {
    s = {{"category", "All"}, {"layout", "basicList"}};
  } else if (kind == "link") {
    s = {{"address", "https://"}, {"text", session.selection_text()}, {"newWindow", true}};
  } else if (kind == "wordCount") {
    s = {{"counts", engine_answer(editor, "review.wordCount")}};
  } else if (kind == "zoom") {
    // The view keeps the zoom as a factor: 1.25 becomes 125.
    s = {{"percent", std::round(double(session.view().zoom) * 100)}};
  } else if (kind == "watermark") {
    s = {{"text", std::string(tr("DRAFT"))}, {"setting", 1}};
  } else if (kind == "newStyle") {
    s = {{"name", "Style1"}, {"basedOn", "Normal"}, {"setting", 0}};
  } else if (auto layout = layout_dialog_state(kind, session)) {
    // This test has to stay ahead of the next two branches. They turn a table or picture kind that
    // got no state here into a status message, so placed first they would keep those dialogs from
    // opening at all.
    s = layout_dialog_json(*layout, session);
  } else if (kind == "tableFormula" || kind == "tableSort" || kind == "splitCells") {
    editor.set_status(tr("Put the caret in a table first."));
    return std::nullopt;
  } else if (kind == "pictureSize") {
    editor.set_status(tr("Select a picture or shape first."));
    return std::nullopt;
  } else if (kind == "autoCorrect") {
    s = auto_correct_dialog_json(auto_correct_dialog_state(session));
  } else if (kind == "compare") {
    s = compare_dialog_json(compare_dialog_state(session, mode == 1));
  } else if (kind == "language") {
    s = language_dialog_json(language_dialog_state(session));
  } else if (kind == "envelopes") {
    s = envelope_dialog_json(envelopes_dialog_state(session));
  } else if (kind == "labels") {
    s = labels_dialog_json(labels_dialog_state(session));
  } else if (kind == "noteOptions") {
    s = note_options_json(note_options_state(*editor.session));
  } else if (kind == "controlProperties") {
    const auto control = control_properties_state(*editor.session);
    if (!control) {
      editor.set_status(tr("Put the caret in a content control first."));
      return std::nullopt;
    }
    s = control_properties_json(*control);
  } else if (kind == "encryptPassword") {
    s = {{"password", ""}, {"confirm", ""}, {"error", ""}};
  } else if (kind == "caption" || kind == "createSource" || kind == "sourceManager" || kind == "toc" ||
             kind == "index" || kind == "markEntry" || kind == "crossReference") {
    // The id is rebuilt from kind and mode, so "editSource", held as mode 1 of createSource, is
    // asked for under its own name again. Without an answer the dialog still opens, with its state
    // left unfilled.
    if (auto state = open_reference_dialog(mode_name(kind, mode), editor)) s = reference_dialog_json(*state);
  } else if (kind == "templates") {
    std::optional<std::string> picked;  // the editor keeps no picked template file
    s = templates_dialog_json(templates_dialog_state(session, picked));
  } else if (kind == "organizer") {
    s = organizer_dialog_json(open_style_organizer(editor, std::nullopt));
  }
  // Comes last because add_form_lists derives its lists from members that the chain has just
  // filled, such as "entries" and "styles".
  if (form_over_plain_state(name)) add_form_lists(d);
  return d;
}

}  // namespace tavix::word::ui
