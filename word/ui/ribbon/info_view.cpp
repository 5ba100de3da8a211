/*
 * Draws the Info page and handles its clicks in the same pass, so each call both paints a control
 * and reports whether it was used. Lookups go through the session's execute, while what the user
 * asks for goes through the editor's run_command. What must outlast a frame is kept on the editor:
 * the property fields with the generation they were read at, the inspection result with its change
 * counter, and the version label being typed. Controls are placed from the shared cursor, so the
 * order of statements is also the layout.
 */
#include "word/ui/ribbon/detail/info_view.h"

#include <algorithm>
#include <string>

#include "word/ui/i18n/texts.h"
#include "word/ui/dialogs/dialogs_view.h"
#include "word/ui/editor.h"

namespace tavix::word::ui {

namespace {

// The property fields and the keys of file.info's "properties" they start from.
constexpr std::pair<const char*, const char*> kFields[] = {
    {"title", "title"},       {"subject", "subject"},         {"author", "creator"},
    {"keywords", "keywords"}, {"comments", "description"},    {"category", "category"},
};

// Anything other than an unsigned number, such as null or a negative value, reads as "0".
std::string number_text(const JsonValue& v) { return v.is_number_unsigned() ? std::to_string(v.get<std::uint64_t>()) : "0"; }

// How many of a kind the inspection found: a count, or one for a flag set.
std::uint64_t found_count(const JsonValue& v) {
  // A true flag counts as 1, which is enough for document_tools to offer its removal; a missing
  // key arrives as null and counts as 0.
  if (v.is_number_unsigned()) return v.get<std::uint64_t>();
  if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
  return 0;
}

// The kinds the inspection reports (the key of its "found"), what a removal
// names them and their line.
struct InspectKind {
  const char* found;
  const char* remove;
  const char* line;
};
// The rows are drawn in this order. Hidden text is the row whose two keys differ: it is reported
// as "hiddenCount" but removed as "hidden".
constexpr InspectKind kInspectKinds[] = {
    {"comments", "comments", "Comments: {count}"},
    {"revisions", "revisions", "Tracked changes: {count}"},
    {"properties", "properties", "Document properties and personal information: {count}"},
    {"hiddenCount", "hidden", "Hidden text: {count}"},
    {"headers", "headers", "Headers and footers: {count}"},
};

// Draws at the cursor and moves it down without touching x, so the caller must have set the
// column's left edge first.
void heading(Ui& ui, std::string_view text) {
  ui.painter.text(ui.cursor, text, ui.palette.text);
  ui.cursor.y += 26;
}

void note(Ui& ui, std::string_view text) {
  ui.painter.text(ui.cursor, text, ui.palette.text_disabled);
  ui.cursor.y += 22;
}

// A button on a row of its own at the cursor's left edge.
bool row_button(Ui& ui, std::string_view id, std::string_view text, float x) {
  // Moving the origin with the cursor and clearing the row height starts a fresh row, so the
  // button does not inherit the layout of what was drawn before.
  ui.origin = ui.cursor = {x, ui.cursor.y};
  ui.row_height = 0;
  const bool clicked = dialog_button(ui, id, text, false);
  // The cursor ends 32 lower at the left edge. document_tools subtracts the same 32 to put a
  // second button on this row, so the two numbers must change together.
  ui.cursor = {x, ui.cursor.y + 32};
  return clicked;
}

// Protection, inspection and versions: the right column of the page.
void document_tools(Ui& ui, Editor& editor, float x, float y) {
  ui.origin = ui.cursor = {x, y};
  // Protect Document: what holds now, and the two ways to change it.
  heading(ui, tr("Protect Document"));
  const auto& protection = editor.session->document().settings.protection;
  if (protection)
    note(ui, tr_fill(tr("Editing is restricted: {mode}."), {{"mode", std::string(tr(*protection))}}));
  else
    note(ui, tr("Anyone can open, copy and change any part of this document."));
  if (row_button(ui, "info:protect", tr("Restrict Editing"), x)) (void)editor.run_command("file.protect", JsonValue::object());
  // Takes back row_button's advance, so that the encryption button sits beside the first one, 190
  // to its right.
  ui.cursor.y -= 32;
  ui.cursor.x = x + 190;
  ui.origin = ui.cursor;
  if (dialog_button(ui, "info:encrypt", tr("Encrypt with Password"), false))
    (void)editor.run_command("file.encrypt", JsonValue::object());
  ui.cursor = {x, ui.cursor.y + 40};
  // Inspect Document: what it found, each kind with its removal.
  heading(ui, tr("Inspect Document"));
  if (row_button(ui, "info:inspect", tr("Check for Issues"), x)) {
    auto found = editor.session->execute("file.inspect", JsonValue::object());
    // A failed inspection stores null, and the list below is then not drawn.
    editor.info_inspection = found ? (*found)["found"] : JsonValue();
    // The counter is recorded together with the result; without it the comparison that follows
    // would throw the fresh result away.
    editor.info_inspection_counter = editor.session->change_counter();
  }
  // What it found holds until the document changes.
  if (editor.info_inspection_counter != editor.session->change_counter()) editor.info_inspection = JsonValue();
  if (editor.info_inspection.is_object()) {
    for (const InspectKind& kind : kInspectKinds) {
      const std::uint64_t n = found_count(editor.info_inspection.value(kind.found, JsonValue()));
      ui.painter.text({x, ui.cursor.y + 4}, tr_fill(tr(kind.line), {{"count", std::to_string(n)}}), ui.palette.text);
      // Kinds with nothing found still show their line with a zero, but get no removal button.
      if (n > 0) {
        ui.origin = ui.cursor = {x + 400, ui.cursor.y};
        ui.row_height = 0;
        if (dialog_button(ui, std::string("info:remove:") + kind.remove, tr("Remove All"), false)) {
          // What is left after the removal.
          if (editor.run_command("file.inspect", JsonValue{{"remove", JsonValue::array({kind.remove})}})) {
            // Inspecting again and recording the new counter keeps the list on the page after the
            // removal has changed the document; otherwise the counter comparison would clear it on
            // the next draw.
            auto found = editor.session->execute("file.inspect", JsonValue::object());
            editor.info_inspection = found ? (*found)["found"] : JsonValue();
            editor.info_inspection_counter = editor.session->change_counter();
          }
        }
      }
      ui.cursor = {x, ui.cursor.y + 30};
    }
  }
  ui.cursor.y += 6;
  if (row_button(ui, "info:accessibility", tr("Check Accessibility"), x))
    (void)editor.run_command("file.accessibility", JsonValue::object());
  // Same step back as for the encryption button: the compatibility button shares the accessibility
  // button's row.
  ui.cursor.y -= 32;
  ui.cursor.x = x + 190;
  ui.origin = ui.cursor;
  if (dialog_button(ui, "info:compatibility", tr("Check Compatibility"), false)) {
    if (auto answer = editor.run_command("file.compatibility", JsonValue::object())) {
      // Only the first issue reaches the status line. An empty list, or a first entry that is not
      // a string, is reported as no issues; a failed command leaves the status as it was.
      const JsonValue& issues = (*answer)["issues"];
      if (issues.is_array() && !issues.empty() && issues[0].is_string())
        editor.set_status_owned(std::string(tr(issues[0].get<std::string>())));
      else
        editor.set_status(tr("No compatibility issues were found."));
    }
  }
  ui.cursor = {x, ui.cursor.y + 40};
  // Version History: the versions kept this session, newest first.
  heading(ui, tr("Version History"));
  // Asked on every draw, so a version saved or restored shows up without any cached list to
  // refresh. A failed listing is treated as an empty one.
  auto listing = editor.session->execute("file.versions", JsonValue::object());
  const JsonValue versions = listing ? *listing : JsonValue::array();
  if (versions.empty()) note(ui, tr("No versions saved yet."));
  // Counts down with an unsigned index: three versions are visited as 2, 1, 0, and an empty list
  // never enters the body.
  for (std::size_t i = versions.size(); i-- > 0;) {
    const JsonValue& v = versions[i];
    const std::string label = v.value("label", std::string());
    const std::string when = v.value("date", std::string());
    // A version without a label is shown by its date alone; otherwise the label comes first and
    // the date after the dot.
    ui.painter.text({x, ui.cursor.y + 4}, label.empty() ? when : label + "  ·  " + when, ui.palette.text);
    ui.origin = ui.cursor = {x + 400, ui.cursor.y};
    ui.row_height = 0;
    // The button's id comes from the position in the list, while the command sends the version's
    // own "index" and falls back to the position when that key is absent.
    if (dialog_button(ui, "info:restore:" + std::to_string(i), tr("Restore"), false))
      (void)editor.run_command("file.versions", JsonValue{{"restore", v.value("index", std::uint64_t(i))}});
    ui.cursor = {x, ui.cursor.y + 30};
  }
  ui.origin = ui.cursor;
  ui.row_height = 0;
  // The box gets an explicit rectangle 220 wide, so the cursor is then moved by hand to 230,
  // leaving a gap of 10 before the button.
  edit_value(ui, "info:versionLabel", editor.info_version_label,
             {{x, ui.cursor.y}, {x + 220, ui.cursor.y + 24}}, false);
  ui.cursor = {x + 230, ui.cursor.y};
  ui.origin = ui.cursor;
  if (dialog_button(ui, "info:saveVersion", tr("Save a Version"), false)) {
    const std::string label = editor.info_version_label.is_string() ? editor.info_version_label.get<std::string>() : "";
    // The label is cleared only when the save succeeds, so a refused one leaves the typed text in
    // place.
    if (editor.run_command("file.versions", JsonValue{{"save", label}})) {
      editor.info_version_label = "";
      editor.set_status(tr("The version is kept for this session."));
    }
  }
}

}  // namespace

void draw_info_page(Ui& ui, Editor& editor, const Rect& pane) {
  // Asked of the session itself: a look, not a command of the user's.
  auto info = editor.session->execute("file.info", JsonValue::object());
  // Without the document's information nothing is drawn, including the tools column.
  if (!info) return;
  // Fields are refilled only for a new generation or when there are none yet; refilling on each
  // draw would wipe what the user is typing. A property the document lacks starts as an empty
  // string.
  if (editor.info_generation != editor.session->generation() || !editor.info_fields.is_object()) {
    editor.info_fields = JsonValue::object();
    for (const auto& [field, key] : kFields) editor.info_fields[field] = (*info)["properties"].value(key, std::string());
    editor.info_generation = editor.session->generation();
  }
  ui.origin = ui.cursor = {pane.min.x + 24, pane.min.y + 24};
  ui.row_height = 0;
  ui.painter.text(ui.cursor, tr("Info"), ui.palette.text);
  ui.cursor.y += 36;
  const JsonValue& path = (*info)["path"];
  std::optional<std::string> kept_in = path.is_string() ? std::optional<std::string>(path.get<std::string>()) : std::nullopt;
  // When the host has a file location, it replaces the path the session reported.
  if (editor.host.files != nullptr)
    if (std::optional<std::string> window_file = editor.host.files->location()) kept_in = std::move(window_file);
  const std::string where =
      kept_in ? tr_fill(tr("Location: {path}"), {{"path", *kept_in}}) : std::string(tr("Not saved yet"));
  const std::string lines[] = {
      where,
      tr_fill(tr("Pages: {count}"), {{"count", number_text((*info)["pages"])}}),
      tr_fill(tr("Words: {count}"), {{"count", number_text((*info)["words"])}}),
      tr_fill(tr("Paragraphs: {count}"), {{"count", number_text((*info)["paragraphs"])}}),
      tr_fill(tr("Last modified by: {name}"),
              {{"name", (*info)["properties"].value("lastModifiedBy", std::string())}}),
  };
  for (const std::string& line : lines) {
    ui.painter.text(ui.cursor, line, ui.palette.text);
    ui.cursor.y += 22;
  }
  ui.cursor.y += 6;
  if (dialog_button(ui, "info:recover", tr("Recover Unsaved Documents"), false))
    (void)editor.run_command("file.recover", JsonValue::object());
  ui.origin = ui.cursor = {pane.min.x + 24, ui.cursor.y + 36};
  ui.painter.text(ui.cursor, tr("Properties"), ui.palette.text);
  ui.cursor.y += 30;
  // Each field edits info_fields in place under its own name; the second key of the pair matters
  // only when the fields are filled.
  for (const auto& [field, key] : kFields) state_field(ui, editor.info_fields, field, 110, 360);
  ui.cursor.y += 6;
  if (dialog_button(ui, "info:apply", tr("Apply Properties"), true)) {
    // Sends all six fields, changed or not. The status message appears only if the command
    // succeeds.
    auto applied = editor.run_command("file.properties", editor.info_fields);
    if (applied) editor.set_status(tr("The properties are in the document."));
  }
  // Beside the properties (a label and a field: 110 and 360 wide).
  document_tools(ui, editor, pane.min.x + 24 + 110 + 360 + 48, pane.min.y + 60);
}

}  // namespace tavix::word::ui
