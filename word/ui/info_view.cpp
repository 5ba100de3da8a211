/*
 * Draws the Info page anew on each call: it asks the session for file.info, writes the location
 * and the counts as text lines, then offers the property fields with a button to recover and one
 * to apply. The typed texts live in the editor between calls, not here, and go back to the
 * document as a single file.properties command.
 */
#include "word/ui/detail/info_view.h"

#include <string>

#include "word/ui/detail/texts.h"
#include "word/ui/dialogs_view.h"
#include "word/ui/editor.h"

namespace tavix::word::ui {

namespace {

// The property fields and the keys of file.info's "properties" they start from.
constexpr std::pair<const char*, const char*> kFields[] = {
    {"title", "title"},       {"subject", "subject"},         {"author", "creator"},
    {"keywords", "keywords"}, {"comments", "description"},    {"category", "category"},
};

// A value that is missing, text or not stored as an unsigned integer reads "0" instead of
// throwing.
std::string number_text(const JsonValue& v) { return v.is_number_unsigned() ? std::to_string(v.get<std::uint64_t>()) : "0"; }

}  // namespace

void draw_info_page(Ui& ui, Editor& editor, const Rect& pane) {
  // Asked of the session itself: a look, not a command of the user's.
  auto info = editor.session->execute("file.info", JsonValue::object());
  if (!info) return;
  // Refilling on each call would wipe what the user is typing, so the texts are loaded once per
  // session generation, or when none have been set up yet.
  if (editor.info_generation != editor.session->generation || !editor.info_fields.is_object()) {
    editor.info_fields = JsonValue::object();
    // The fields keep the left-hand names, so creator is stored as author and description as
    // comments; a key absent from the properties gives an empty text.
    for (const auto& [field, key] : kFields) editor.info_fields[field] = (*info)["properties"].value(key, std::string());
    editor.info_generation = editor.session->generation;
  }
  ui.origin = ui.cursor = {pane.min.x + 24, pane.min.y + 24};
  ui.row_height = 0;
  ui.painter.text(ui.cursor, tr("Info"), ui.palette.text);
  ui.cursor.y += 36;
  // A path that is not a string stands for a document without a file.
  const JsonValue& path = (*info)["path"];
  const std::string where = path.is_string() ? tr_fill(tr("Location: {path}"), {{"path", path.get<std::string>()}})
                                             : std::string(tr("Not saved yet"));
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
  ui.cursor.y += 8;
  ui.painter.text(ui.cursor, tr("Properties"), ui.palette.text);
  ui.cursor.y += 30;
  for (const auto& [field, key] : kFields) state_field(ui, editor.info_fields, field, 110, 360);
  ui.cursor.y += 6;
  if (dialog_button(ui, "info:apply", tr("Apply Properties"), true)) {
    auto applied = editor.run_command("file.properties", editor.info_fields);
    // A failed command leaves the status line untouched here.
    if (applied) editor.set_status(tr("The properties are in the document."));
  }
}

}  // namespace tavix::word::ui
