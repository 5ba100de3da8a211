/*
 * Draws the recovery page and the discard prompt afresh each frame from the session and the open
 * dialog's state, keeping nothing of its own. A click is sent on as a command: Open runs
 * `file.recover` with the copy's id, while Discard runs `ui.recoveryDiscard`, which the page calls
 * with an `id` and the prompt with an `answer`.
 */
#include "word/ui/ribbon/recovery_view.h"

#include "word/engine/recovery.h"
#include "word/engine/recovery_worker.h"
#include "word/ui/i18n/texts.h"
#include "word/ui/dialogs/dialogs_view.h"
#include "word/ui/editor.h"

namespace tavix::word::ui {

void draw_recovery_page(Ui& ui, Editor& editor, const Rect& pane) {
  ui.origin = ui.cursor = {pane.min.x + 24, pane.min.y + 24};
  ui.row_height = 0;
  ui.painter.text(ui.cursor, tr("Recover Unsaved Documents"), ui.palette.text);
  ui.cursor.y += 36;
  // The copies this run keeps of the documents open now are not for recovery.
  const std::vector<tavix::word::RecoveryCopy> copies =
      tavix::word::copies_of_earlier_runs(tavix::word::recovery_copies(*editor.session));
  const auto& link = editor.session->recovery();
  if (link && link->error) {
    ui.painter.text(ui.cursor, tr_fill(tr("Document recovery: {error}"), {{"error", *link->error}}),
                    ui.palette.text_disabled);
    ui.cursor.y += 24;
  }
  if (copies.empty()) {
    ui.painter.text(ui.cursor, tr("No unsaved documents to recover."), ui.palette.text_disabled);
    ui.cursor.y += 30;
  } else {
    ui.painter.text(ui.cursor, tr("These documents were not saved when the program last closed."),
                    ui.palette.text_disabled);
    ui.cursor.y += 30;
  }
  const bool busy = link && link->busy;
  for (const tavix::word::RecoveryCopy& copy : copies) {
    // Stops 80 above the pane's lower edge to leave space for the busy line and Keep for Later, so
    // a long list is cut there.
    if (ui.cursor.y > pane.max.y - 80) break;
    const float top = ui.cursor.y;
    ui.painter.text({ui.cursor.x, top + 5}, copy.label, ui.palette.text);
    ui.painter.text({ui.cursor.x + 260, top + 5}, copy.detail, ui.palette.text_disabled);
    ui.cursor.x += 420;
    const bool open = dialog_button(ui, "recover:open:" + copy.id, tr("Open"), true);
    const bool discard = dialog_button(ui, "recover:discard:" + copy.id, tr("Discard"), false);
    ui.cursor = {ui.origin.x, top + 34};
    // Tested after the buttons are drawn, so a row looks the same while the worker is busy and
    // just its clicks are dropped.
    if (busy) continue;
    if (open) (void)editor.run_command("file.recover", JsonValue{{"restore", copy.id}});
    if (discard) (void)editor.run_command("ui.recoveryDiscard", JsonValue{{"id", copy.id}});
  }
  if (busy) {
    ui.painter.text(ui.cursor, tr("Working…"), ui.palette.text_disabled);
    ui.cursor.y += 24;
  }
  ui.cursor.y += 12;
  if (dialog_button(ui, "recover:keep", tr("Keep for Later"), false)) editor.backstage_open = false;
}

void draw_discard_recovery_prompt(Ui& ui, Editor& editor, const Rect& panel) {
  // The prompt reads the dialog's state without a test, so it may be drawn only while a dialog is
  // open.
  const JsonValue& state = editor.dialog->state;
  const std::string name = state.contains("name") && state["name"].is_string() ? state["name"].get<std::string>() : "";
  ui.painter.text(ui.cursor, tr_fill(tr("Discard the recovered copy of {name}?"), {{"name", name}}), ui.palette.text);
  ui.painter.text({ui.cursor.x, ui.cursor.y + 22}, tr("It can't be brought back."), ui.palette.text_disabled);
  // Two buttons of 92 and a margin of 16 put the first one 200 left of the panel's right edge.
  ui.cursor = {panel.max.x - 16 - 2 * 92, panel.max.y - 40};
  const bool discard = dialog_button(ui, "discardRecovery", tr("Discard"), true);
  const bool cancel = dialog_button(ui, "cancel", tr("Cancel"), false) || ui.input.escape;
  // Discard is tested first, so it wins when Escape comes in the same frame.
  if (discard) (void)editor.run_command("ui.recoveryDiscard", JsonValue{{"answer", "discard"}});
  else if (cancel) (void)editor.run_command("ui.recoveryDiscard", JsonValue{{"answer", "cancel"}});
}

}  // namespace tavix::word::ui
