// The dialogs of the file, of editing and of the view: Rename, the Save
// Changes and recovered documents prompts, the passwords, Templates, Find
// (with Replace and Go To), Paste Special and Zoom.
#include <cmath>

#include "word/engine/session.h"
#include "word/ui/dialogs/find_dialog.h"
#include "word/ui/dialogs/detail/form_kit.h"
#include "word/ui/detail/prompts.h"
#include "word/ui/dialogs/detail/paste_special_dialog.h"
#include "word/ui/ribbon/recovery_view.h"
#include "word/ui/dialogs/detail/references_dialogs.h"
#include "word/ui/i18n/texts.h"
#include "word/ui/dialogs/dialogs_view.h"
#include "word/ui/editor.h"

namespace tavix::word::ui {

namespace form {
namespace {

// Rename's fields, the arguments of `file.rename`.
struct RenameForm {
  std::string name, second;
  bool flag = true;
  static constexpr auto fields() {
    using F = RenameForm;
    // The row for this dialog lists no renames, so a key changed here also changes the argument
    // name meant for the command.
    return std::tuple{field("name", &F::name), field("second", &F::second), field("flag", &F::flag)};
  }
};

std::optional<EditorDialog> open_rename(Editor& editor, std::size_t) {
  // The values are matched by position to name, second and flag. Swapping the two strings in the
  // struct would still compile but put the display name in the wrong field.
  return opened("renameDocument", 0, record_state(RenameForm{editor.document_display_name(), "", true}));
}

// ---- save changes, recovered documents ----------------------------------

std::optional<EditorDialog> open_save_changes(Editor&, std::size_t) {
  return opened("saveChanges", 0, JsonValue::object());
}

// The question with Save, Don't Save and Cancel.
void draw_save_changes(Ui& ui, Editor& editor, const Rect& screen) {
  // The dialog must be open: the optional is dereferenced without a test, and d refers into the
  // editor rather than to a copy.
  const EditorDialog& d = *editor.dialog;
  const Rect panel = dialog_panel(ui, screen, 440, 160, tr(dialog_title(d.name())));
  ui.origin = ui.cursor = {panel.min.x + 16, panel.min.y + 44};
  ui.row_height = 0;
  const SaveChangesPrompt prompt = read_record<SaveChangesPrompt>(d.state);
  // The sentence is translated before the name is filled in, so each language can place {name}
  // where its grammar needs it.
  const std::string question = tr_fill(tr("Do you want to save the changes to {name}?"), {{"name", prompt.name}});
  ui.painter.text(ui.cursor, question, ui.palette.text);
  const std::string& error = prompt.error;
  if (!error.empty()) ui.painter.text({ui.cursor.x, ui.cursor.y + 22}, error, ui.palette.text_disabled);
  // The row of buttons starts far enough left for three steps of 90 plus the margin of 16, which
  // is 286 from the panel's right edge.
  ui.cursor = {panel.max.x - 16 - 3 * 90, panel.max.y - 40};
  // Save goes through confirm_dialog, for which the row supplies save_changes_confirm; Don't Save
  // has no such hook and runs its command directly.
  if (dialog_button(ui, "save", tr("Save"), true)) {
    (void)confirm_dialog(editor);
    // Leaving here lets one frame give one answer: otherwise Escape pressed in the same frame as
    // the click would also cancel.
    return;
  }
  if (dialog_button(ui, "dontSave", tr("Don't Save"), false)) {
    (void)editor.run_command("ui.saveChanges", JsonValue{{"answer", "dontSave"}});
    return;
  }
  // Escape is tested after the other two buttons, so a click on either of them wins over it.
  if (dialog_button(ui, "cancel", tr("Cancel"), false) || ui.input.escape) cancel_dialog(editor);
}

// The command's result is passed back, so the caller can see a failed save; the other two answers
// drop theirs.
std::expected<JsonValue, std::string> save_changes_confirm(Editor& editor) {
  return editor.run_command("ui.saveChanges", JsonValue{{"answer", "save"}});
}

void save_changes_cancel(Editor& editor) { (void)editor.run_command("ui.saveChanges", JsonValue{{"answer", "cancel"}}); }

std::optional<EditorDialog> open_discard_recovery(Editor&, std::size_t) {
  return opened("discardRecovery", 0, JsonValue::object());
}

// Only the panel and the starting cursor are set here; the prompt's contents are left to
// draw_discard_recovery_prompt, which gets the panel to place them in.
void draw_discard_recovery(Ui& ui, Editor& editor, const Rect& screen) {
  const Rect panel = dialog_panel(ui, screen, 440, 160, tr(dialog_title(editor.dialog->name())));
  ui.origin = ui.cursor = {panel.min.x + 16, panel.min.y + 44};
  ui.row_height = 0;
  draw_discard_recovery_prompt(ui, editor, panel);
}

// ---- passwords ----------------------------------------------------------

std::optional<EditorDialog> open_password(Editor&, std::size_t) { return opened("password", 0, JsonValue::object()); }

// The open the password is for, with the password typed.
void password_args(const EditorDialog& d, JsonValue& args) {
  // The state holds the arguments of the open that needs the password, while args holds what was
  // typed. With {"path": "a.docx"} in the state and {"password": "x"} typed, the command gets both
  // keys. If the state has no such object, args stays as it is.
  JsonValue with = read_record<PasswordPrompt>(d.state).args;
  if (!with.is_object()) return;
  with["password"] = args["password"];
  // The order matters: the password is copied out first, and the typed values are wiped before the
  // assignment below replaces args, after which they could no longer be reached.
  wipe_typed_passwords(args);
  args = std::move(with);
}

// The password a document is encrypted with, typed twice, and the last
// refusal.
struct EncryptForm {
  std::string password, confirm, error;
  static constexpr auto fields() {
    using F = EncryptForm;
    return std::tuple{field("password", &F::password), field("confirm", &F::confirm), field("error", &F::error)};
  }
};

std::optional<EditorDialog> open_encrypt_password(Editor&, std::size_t) {
  return opened("encryptPassword", 0, record_state(EncryptForm{}));
}

// ---- templates ----------------------------------------------------------

std::optional<EditorDialog> open_templates(Editor& editor, std::size_t) {
  std::optional<std::string> picked;  // the editor keeps no picked template file
  return opened("templates", 0, templates_dialog_json(templates_dialog_state(*editor.session, picked)));
}

// ---- find, paste special, zoom ------------------------------------------

std::optional<EditorDialog> open_find(Editor& editor, std::size_t variant) {
  // The variant follows the order of the row's names: 0 is find, 1 is replace and 2 is goto. The
  // row's commands and titles are listed in the same order.
  return opened("find", int(variant), find_dialog_state(*editor.session));
}

// Opened without a paste behind it, the dialog gets an empty request and is built by the same
// function as in paste_special_requested.
std::optional<EditorDialog> open_paste_special(Editor& editor, std::size_t) {
  return paste_special_dialog(editor, JsonValue::object());
}

// Asked for by a paste, with what it would paste.
std::optional<EditorDialog> paste_special_requested(Editor& editor, std::size_t, const JsonValue& request) {
  return paste_special_dialog(editor, request);
}

// The zoom's field: the percentage, sent to `view.zoom` as its value.
struct ZoomForm {
  double percent = 100;
  static constexpr auto fields() { return std::tuple{field("percent", &ZoomForm::percent)}; }
};

std::optional<EditorDialog> open_zoom(Editor& editor, std::size_t) {
  // The view keeps its zoom as a factor, so 1.25 shows as 125. Rounding removes the float's error:
  // 0.67 widened to double and multiplied by 100 is slightly more than 67.
  return opened("zoom", 0, record_state(ZoomForm{std::round(double(editor.session->view().zoom) * 100)}));
}

// The limits are percentages, so they stand for factors of 0.1 to 5. Naming the field through its
// member keeps this entry and the rename below tied to the key in ZoomForm.
constexpr FieldRange kZoomRanges[] = {{key(&ZoomForm::percent), 10, 500}};
constexpr FieldRename kZoomRenames[] = {{key(&ZoomForm::percent), "value"}};

// Names, commands and titles match by position, which is why find and replace have empty titles
// ahead of "Go To". Designated initializers must follow the order in which Row declares its
// members, so a new entry has to be placed accordingly.
const Row kRows[] = {
    {.names = {"renameDocument"}, .open = open_rename, .commands = {"file.rename"}},
    {.names = {"saveChanges"},
     .open = open_save_changes,
     .confirm = save_changes_confirm,
     .commands = {"ui.saveChanges"},
     .draw = draw_save_changes,
     .cancel = save_changes_cancel,
     .ends_with_document = true,
     .titles = {"Save Changes"}},
    {.names = {"discardRecovery"}, .open = open_discard_recovery, .commands = {"file.recover"}, .draw = draw_discard_recovery, .titles = {"Recovered Documents"}},
    {.names = {"password"}, .open = open_password, .commands = {"file.open"}, .complete_args = password_args},
    {.names = {"encryptPassword"}, .open = open_encrypt_password, .commands = {"file.encrypt"}, .titles = {"Encrypt with Password"}},
    {.names = {"templates"}, .open = open_templates, .commands = {"tools.templates"}, .runs = references_templates_runs},
    {.names = {"find", "replace", "goto"}, .open = open_find, .commands = {"edit.find", "edit.replace", "edit.goto"}, .draw = draw_find_dialog, .titles = {"", "", "Go To"}},
    {.names = {"pasteSpecial"},
     .open = open_paste_special,
     .open_requested = paste_special_requested,
     .confirm = confirm_paste_special,
     .commands = {"edit.pasteSpecial"},
     .draw = draw_paste_special_dialog},
    {.names = {"zoom"}, .open = open_zoom, .commands = {"view.zoom"}, .ranges = kZoomRanges, .renames = kZoomRenames},
};

}  // namespace

// The span points at a static array, so callers may keep it for as long as the program runs.
std::span<const Row> file_rows() { return kRows; }

}  // namespace form

}  // namespace tavix::word::ui
