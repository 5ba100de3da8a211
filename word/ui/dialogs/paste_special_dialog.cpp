/*
 * Opens, draws and confirms the Paste Special dialog, whose whole state is a JSON object. Opening
 * stores the payload, the formats it allows and a first choice; drawing lets clicks and arrow keys
 * change the choice; confirming runs edit.pasteSpecial with the payload and that choice. A failed
 * confirmation leaves the dialog open with its message under "error".
 */
#include "word/ui/dialogs/detail/paste_special_dialog.h"

#include <algorithm>

#include "word/engine/paste_formats.h"
#include "word/ui/detail/clipboard.h"
#include "word/ui/detail/text_util.h"
#include "word/ui/i18n/texts.h"
#include "word/ui/dialogs/dialogs_view.h"
#include "word/ui/editor.h"

namespace tavix::word::ui {

namespace {

// Only these members, and only as strings, are taken from the arguments into the payload.
constexpr const char* kPayloadKeys[] = {"text", "html", "rtf", "picture"};

}  // namespace

EditorDialog paste_special_dialog(Editor& editor, const JsonValue& args) {
  JsonValue payload = JsonValue::object();
  if (args.is_object())
    for (const char* key : kPayloadKeys)
      if (const JsonValue& v = detail::member(args, key); v.is_string()) payload[key] = v;
  std::vector<std::string> ids = available_paste_formats(*editor.session, payload);
  if (ids.empty()) {
    // Neither the payload nor the editor's own clipboard has anything: the
    // kinds the system clipboard offers, read as a paste would read them.
    JsonValue offered = payload;
    (void)fill_paste_arguments(editor, "edit.pasteSpecial", offered);
    // The clipboard's content replaces the payload only if it yields a format; otherwise the first
    // payload is kept.
    ids = available_paste_formats(*editor.session, offered);
    if (!ids.empty()) payload = std::move(offered);
  }
  JsonValue state = JsonValue::object();
  state["formats"] = paste_format_entries(ids);
  state["payload"] = std::move(payload);
  // The first format is chosen in advance. Without formats the choice is null, which
  // confirm_paste_special answers with an error.
  state["choice"] = ids.empty() ? JsonValue() : JsonValue(ids.front());
  return EditorDialog("pasteSpecial", 0, std::move(state));
}

std::expected<JsonValue, std::string> confirm_paste_special(Editor& editor) {
  // With no dialog open, this succeeds with an empty object and runs no command.
  if (!editor.dialog) return JsonValue::object();
  const JsonValue& choice = detail::member(editor.dialog->state, "choice");
  if (!choice.is_string()) {
    std::string message(tr("The clipboard holds nothing to paste."));
    editor.dialog->state["error"] = message;
    editor.set_status(message);
    return std::unexpected(std::move(message));
  }
  JsonValue args = detail::member(editor.dialog->state, "payload").is_object() ? editor.dialog->state["payload"]
                                                                              : JsonValue::object();
  args["as"] = choice;
  // The dialog is closed and the field focus cleared before the command runs, so a copy is taken
  // first. If the command fails, that copy comes back with the error and the payload and choice
  // are still there.
  EditorDialog kept = editor.dialog->clone();
  editor.dialog.reset();
  editor.chrome.focused_field.clear();
  auto answer = editor.run_command("edit.pasteSpecial", std::move(args));
  if (!answer) {
    editor.dialog = std::move(kept);
    editor.dialog->state["error"] = answer.error();
    editor.set_status(answer.error());
  }
  return answer;
}

void draw_paste_special_dialog(Ui& ui, Editor& editor, const Rect& screen) {
  // Requires an open dialog, as the pointer is used unchecked.
  EditorDialog& d = *editor.dialog;
  const JsonValue& formats = detail::member(d.state, "formats");
  const std::size_t count = formats.is_array() ? formats.size() : 0;
  const float width = 360, row = 26;
  // Three formats give 44 + 22 + 78 + 24 + 56 = 224. At least one row is reserved, since an empty
  // list shows a message there.
  const float height = 44 + 22 + row * float(std::max<std::size_t>(count, 1)) + 24 + 56;
  const Rect panel = dialog_panel(ui, screen, width, height, tr("Paste Special"));
  ui.origin = ui.cursor = {panel.min.x + 16, panel.min.y + 44};
  ui.row_height = 0;
  ui.painter.text(ui.cursor, tr("As:"), ui.palette.text);
  ui.cursor.y += 22;
  const JsonValue& choice = detail::member(d.state, "choice");
  std::optional<std::string> picked;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string id = detail::member(formats[i], "id").is_string() ? formats[i]["id"].get<std::string>() : "";
    const std::string label =
        detail::member(formats[i], "label").is_string() ? formats[i]["label"].get<std::string>() : id;
    const Rect box{ui.cursor, {panel.max.x - 16, ui.cursor.y + row - 2}};
    Response r = ui.sense("paste:" + id, box);
    const bool chosen = choice.is_string() && choice.get<std::string>() == id;
    if (chosen || r.hovered) ui.painter.fill_rect(box, chosen ? ui.palette.checked_fill : ui.palette.hover_fill, 3);
    ui.painter.text({box.min.x + 8, box.min.y + 5}, tr(label), ui.palette.text);
    if (r.clicked) picked = id;
    ui.cursor.y += row;
  }
  if (count == 0) {
    ui.painter.text(ui.cursor, tr("The clipboard holds nothing to paste."), ui.palette.text_disabled);
    ui.cursor.y += row;
  }
  // Written after the loop because `choice` refers into the state; a change halfway would make
  // rows of one frame compare with different choices.
  if (picked) d.state["choice"] = *picked;
  // Up and down move the choice.
  if (const int step = ui.input.arrow_down - ui.input.arrow_up; count > 0 && step != 0) {
    const JsonValue now = detail::member(d.state, "choice");
    std::size_t at = 0;
    while (at < count && !(now.is_string() && detail::member(formats[at], "id") == now)) ++at;
    // A choice not in the list counts as the first entry. Presses in both directions cancel out.
    const long moved = (at == count ? 0 : long(at)) + step;
    // The ends stop the movement: from the last of three, index 2, one step down gives 3 and is
    // held at 2.
    d.state["choice"] = formats[std::size_t(std::clamp(moved, 0L, long(count) - 1))]["id"];
  }
  dialog_footer(ui, editor, panel);
}

}  // namespace tavix::word::ui
