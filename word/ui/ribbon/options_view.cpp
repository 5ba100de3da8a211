/*
 * Shows the settings pane by pane and sends back what the user changed. The settings are flattened
 * into two equal copies on the editor, "kept" and "edited"; the controls write into "edited", and
 * Save sends the difference between the two. Dictionary words, AutoSave and the document's privacy
 * flags bypass that difference and run their command on the click. Clearing the editor's copy, as
 * Cancel does, makes the next draw read the settings again.
 */
#include "word/ui/ribbon/options_view.h"

#include <algorithm>
#include <string_view>

#include "word/ui/detail/text_util.h"
#include "word/ui/i18n/texts.h"
#include "word/ui/dialogs/dialogs_view.h"
#include "word/ui/editor.h"
#include "word/ui/detail/autosave.h"

namespace tavix::word::ui {

namespace {

// The first string is the name stored in backstage_pane and the second the title to translate. The
// order here is the order of the list, and the accent bar is placed by index.
constexpr std::pair<std::string_view, std::string_view> kPanes[] = {
    {"general", "General"},   {"display", "Display"},           {"proofing", "Proofing"}, {"save", "Save"},
    {"language", "Language"}, {"accessibility", "Accessibility"}, {"advanced", "Advanced"}, {"agents", "Agents"}};

// These sit under "marks" in the settings but at the top level of the page's fields;
// options_fields_from lifts them out and options_changes nests them again.
constexpr std::string_view kMarks[] = {"tabs", "spaces", "paragraphs", "hidden"};
constexpr std::string_view kFlags[] = {"typingReplacesSelection", "insertKeyOvertype", "overtype", "checkSpelling",
                                       "markGrammar", "ignoreUppercase", "ignoreNumbers", "ignoreInternet"};
// "auto" is not a unit: it stands for taking the units from the region.
constexpr std::string_view kUnits[] = {"auto", "centimeters", "millimeters", "inches", "points", "picas"};

// The keys each pane shows, in its order.
std::vector<std::string_view> pane_keys(std::string_view pane) {
  // The units choice is missing from the advanced keys because draw_options_page draws it as a row
  // of buttons. A pane with no keys gets the "nothing to set" line, except for save, which draws
  // its own controls.
  if (pane == "general") return {"author", "initials"};
  if (pane == "display") return {"tabs", "spaces", "paragraphs", "hidden"};
  if (pane == "proofing")
    return {"checkSpelling", "markGrammar", "ignoreUppercase", "ignoreNumbers", "ignoreInternet", "dictionariesFolder"};
  if (pane == "language") return {"region"};
  if (pane == "advanced") return {"typingReplacesSelection", "insertKeyOvertype", "overtype"};
  return {};
}

// A row of choices; answers the one clicked.
std::optional<std::string> choice_row(Ui& ui, std::string_view id, std::span<const std::string_view> choices,
                                      const std::string& current) {
  std::optional<std::string> picked;
  for (std::string_view c : choices) {
    // Only the visible text of "auto" differs; the button id and the returned choice keep the raw
    // name.
    const std::string_view text = tr(c == "auto" ? std::string_view("Automatic") : c);
    // The width is the text's plus 16, which leaves 8 on each side of the label drawn below.
    Response r = ui.item(std::string(id) + ":" + std::string(c), {ui.painter.text_size(text).x + 16, 24});
    button_background(ui, r.rect, r, current == c);
    ui.painter.stroke_rect(r.rect, ui.palette.popup_border, 1, 3);
    ui.painter.text({r.rect.min.x + 8, r.rect.min.y + 4}, text, ui.palette.text);
    if (r.clicked) picked = std::string(c);
  }
  return picked;
}

}  // namespace

// Gives every key a value of a fixed kind, whatever the settings hold: text falls back to empty
// and flags to false. The two copies can then be compared key by key without a missing value
// looking like an edit.
JsonValue options_fields_from(const JsonValue& settings) {
  JsonValue f = JsonValue::object();
  f["author"] = detail::member(settings, "author").is_string() ? detail::member(settings, "author") : JsonValue("");
  f["initials"] = detail::member(settings, "initials").is_string() ? detail::member(settings, "initials") : JsonValue("");
  for (std::string_view key : kFlags)
    f[std::string(key)] = detail::member(settings, key).is_boolean() && detail::member(settings, key).get<bool>();
  for (std::string_view key : kMarks) {
    const JsonValue& v = detail::member(detail::member(settings, "marks"), key);
    f[std::string(key)] = v.is_boolean() && v.get<bool>();
  }
  const bool units_auto = detail::member(settings, "unitsFromRegion").is_boolean() && detail::member(settings, "unitsFromRegion").get<bool>();
  // The region flag wins over a stored unit: with unitsFromRegion true and units "inches", the
  // field shows "auto".
  f["units"] = units_auto || !detail::member(settings, "units").is_string() ? JsonValue("auto") : detail::member(settings, "units");
  const JsonValue& region = detail::member(settings, "region");
  std::string tag;
  // A region taken from the system leaves the tag empty. Otherwise language "it" and territory
  // "IT" give "it-IT", and an empty territory gives just "it".
  if (!(detail::member(settings, "regionFromSystem").is_boolean() && detail::member(settings, "regionFromSystem").get<bool>())) {
    tag = detail::member(region, "language").is_string() ? detail::member(region, "language").get<std::string>() : "";
    const JsonValue& territory = detail::member(region, "territory");
    if (territory.is_string() && !territory.get<std::string>().empty()) tag += "-" + territory.get<std::string>();
  }
  f["region"] = tag;
  const JsonValue& folder = detail::member(settings, "dictionariesFolder");
  f["dictionariesFolder"] = folder.is_string() ? folder : JsonValue("");
  // Scratch text for the dictionary box. options_changes does not look at it, so a half-typed word
  // is not sent by Save.
  f["addWord"] = "";
  return f;
}

// Holds only the keys whose values differ, so an empty object means there is nothing to save.
JsonValue options_changes(const JsonValue& edited, const JsonValue& kept) {
  JsonValue out = JsonValue::object();
  for (const char* key : {"author", "initials", "units"})
    if (detail::member(edited, key) != detail::member(kept, key)) out[key] = detail::member(edited, key);
  // An empty region or folder is the automatic one.
  for (const char* key : {"region", "dictionariesFolder"})
    if (detail::member(edited, key) != detail::member(kept, key)) {
      const JsonValue& v = detail::member(edited, key);
      // Clearing a region that was "it-IT" sends "auto". A field that was already empty does not
      // differ and is left out.
      out[key] = v.is_string() && v.get<std::string>().empty() ? JsonValue("auto") : v;
    }
  for (std::string_view key : kFlags)
    if (detail::member(edited, key) != detail::member(kept, key)) out[std::string(key)] = detail::member(edited, key);
  // "marks" comes into being with the first mark that differs: switching on tabs alone gives a
  // "marks" object holding just tabs as true.
  for (std::string_view key : kMarks)
    if (detail::member(edited, key) != detail::member(kept, key)) out["marks"][std::string(key)] = detail::member(edited, key);
  return out;
}

void draw_options_page(Ui& ui, Editor& editor, const Rect& pane) {
  // The settings are read when the page opens, and again after a save.
  if (!editor.options_fields.is_object()) {
    // The count is taken before the read so that requests the read adds can be dropped again: with
    // 2 before and 3 after, the first 2 stay. The trimming comes before the failure check, so it
    // happens on both paths.
    const std::size_t requests = editor.session->ui_requests().size();
    auto settings = editor.session->execute("file.options", JsonValue::object());
    // Asked only to read them: the page is open already.
    editor.session->keep_first_ui_requests(requests);
    // The fields stay unset after a failure, so the next draw tries again.
    if (!settings) return;
    editor.options_fields = JsonValue{{"kept", options_fields_from(*settings)},
                                      {"edited", options_fields_from(*settings)},
                                      {"dictionary", (*settings)["dictionary"]}};
  }
  // Both references point into options_fields. Replacing that object as a whole, as Save and
  // Cancel do, has to come after their last use.
  JsonValue& edited = editor.options_fields["edited"];
  const JsonValue& kept = editor.options_fields["kept"];
  ui.origin = ui.cursor = {pane.min.x + 24, pane.min.y + 24};
  ui.row_height = 0;
  ui.painter.text(ui.cursor, tr("Options"), ui.palette.text);
  // The panes on the left.
  const float list_x = pane.min.x + 24, fields_x = pane.min.x + 220;
  ui.cursor = {list_x, pane.min.y + 60};
  for (const auto& [name, title] : kPanes)
    if (menu_item(ui, "options:pane:" + std::string(name), tr(title), {}, true, 180)) editor.backstage_pane = std::string(name);
  // Worked out after the menu, so a click shows its pane in the same draw. A backstage_pane that
  // names none of these panes falls back to general.
  const std::string current = std::any_of(std::begin(kPanes), std::end(kPanes),
                                          [&](const auto& p) { return p.first == editor.backstage_pane; })
                                  ? editor.backstage_pane
                                  : std::string("general");
  // The step of 22 has to match the height of a menu row. For proofing, at index 2, the bar runs
  // from 107 to 123 below the pane's top.
  for (std::size_t i = 0; i < std::size(kPanes); ++i)
    if (kPanes[i].first == current)
      ui.painter.fill_rect({{list_x - 6, pane.min.y + 60 + 22 * float(i) + 3}, {list_x - 3, pane.min.y + 60 + 22 * float(i) + 19}},
                           ui.palette.accent, 1);
  // The chosen pane's settings.
  ui.origin = ui.cursor = {fields_x, pane.min.y + 60};
  for (std::string_view key : pane_keys(current)) state_field(ui, edited, std::string(key), 260, 320);
  if (current == "language") {
    ui.painter.text(ui.cursor, tr("Empty: the system's region."), ui.palette.text_disabled);
    ui.cursor.y += 30;
  }
  if (current == "advanced") {
    ui.painter.text({fields_x, ui.cursor.y + 4}, tr("Units"), ui.palette.text);
    ui.origin = ui.cursor = {fields_x + 260, ui.cursor.y};
    ui.row_height = 0;
    const std::string units = edited.value("units", std::string("auto"));
    // The choice goes into the edited copy and is sent with Save, not on the click.
    if (auto picked = choice_row(ui, "options:units", kUnits, units)) edited["units"] = *picked;
    ui.cursor = {fields_x, ui.cursor.y + 34};
  }
  if (current == "proofing") {
    // The custom dictionary: its words, each with its removal, and one to add.
    ui.painter.text(ui.cursor, tr("Custom dictionary"), ui.palette.text);
    ui.cursor.y += 26;
    const JsonValue& words = editor.options_fields["dictionary"];
    // The clicked word is remembered and removed after the loop, because the answer replaces the
    // very list being walked.
    std::optional<std::string> remove;
    if (words.is_array())
      for (const JsonValue& w : words) {
        if (!w.is_string()) continue;
        ui.painter.text({fields_x, ui.cursor.y + 4}, w.get<std::string>(), ui.palette.text);
        ui.origin = ui.cursor = {fields_x + 260, ui.cursor.y};
        ui.row_height = 0;
        if (dialog_button(ui, "options:removeWord:" + w.get<std::string>(), tr("Delete"), false)) remove = w.get<std::string>();
        ui.cursor = {fields_x, ui.cursor.y + 30};
      }
    state_field(ui, edited, "addWord", 260, 200);
    const std::string add = edited.value("addWord", std::string());
    JsonValue change = JsonValue::object();
    ui.origin = ui.cursor = {fields_x + 260, ui.cursor.y};
    ui.row_height = 0;
    // Clicking Add with an empty box does nothing.
    if (dialog_button(ui, "options:addWord", tr("Add"), false) && !add.empty()) change["addWords"] = JsonValue::array({add});
    ui.cursor = {fields_x, ui.cursor.y + 34};
    if (remove) change["removeWords"] = JsonValue::array({*remove});
    if (!change.empty()) {
      auto answer = editor.run_command("file.options", change);
      if (answer) {
        // Only the dictionary is replaced, so unsaved edits in other panes survive. The box is
        // cleared on success alone, and a refused word stays there to be corrected.
        editor.options_fields["dictionary"] = (*answer)["dictionary"];
        edited["addWord"] = "";
      }
    }
  }
  if (current == "save") {
    const bool on = editor.session->autosave();
    ui.painter.text(ui.cursor, on ? tr("AutoSave is on") : tr("AutoSave is off"), ui.palette.text);
    ui.cursor.y += 22;
    ui.painter.text(ui.cursor, tr(kAutoSaveKeeps), ui.palette.text_disabled);
    ui.cursor.y += 26;
    if (dialog_button(ui, "options:autosave", on ? tr("Turn AutoSave Off") : tr("Turn AutoSave On"), false))
      (void)editor.run_command("file.autosave", JsonValue{{"value", !on}});
    ui.cursor = {fields_x, ui.cursor.y + 40};
    // The document's own privacy settings, which every copy saved of it
    // follows; a click sets one at once, as an undoable change.
    const Settings& settings = editor.session->document().settings;
    // A throwaway copy built from the document on each draw. state_field changes the copy, and
    // comparing it with the earlier value reveals the click; the command then sends that one key
    // with its new value.
    JsonValue privacy{{"removePersonalInfo", settings.remove_personal_info},
                      {"removeDateTime", settings.remove_date_time}};
    for (const char* key : {"removePersonalInfo", "removeDateTime"}) {
      const bool before = privacy[key].get<bool>();
      state_field(ui, privacy, key, 420, 18);
      if (privacy[key].get<bool>() != before) (void)editor.run_command("file.privacyOptions", JsonValue{{key, !before}});
    }
  }
  if (pane_keys(current).empty() && current != "save") {
    ui.painter.text(ui.cursor, tr("Nothing to set here yet."), ui.palette.text_disabled);
    ui.cursor.y += 30;
  }
  // Save sends what changed; a refusal names the setting and keeps the page.
  const JsonValue changes = options_changes(edited, kept);
  // On short panes the button stays 340 below the pane's top; longer ones push it down to 10 below
  // their last control.
  ui.origin = ui.cursor = {fields_x, std::max(ui.cursor.y + 10, pane.min.y + 340)};
  ui.row_height = 0;
  if (dialog_button(ui, "options:save", tr("Save"), true) && !changes.empty()) {
    auto answer = editor.run_command("file.options", changes);
    if (answer) {
      // Both copies are rebuilt from the answer, so they match what was accepted and the next
      // difference is empty.
      editor.options_fields = JsonValue{{"kept", options_fields_from(*answer)},
                                        {"edited", options_fields_from(*answer)},
                                        {"dictionary", (*answer)["dictionary"]}};
      editor.set_status(tr("The options are saved."));
    }
  }
  // Drops the edits without sending anything. This comes last because edited and kept no longer
  // refer to anything afterwards.
  if (dialog_button(ui, "options:reset", tr("Cancel"), false)) editor.options_fields = JsonValue();
}

}  // namespace tavix::word::ui
