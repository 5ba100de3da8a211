/*
 * Runs the per-frame work of the application window around the drawing of its content, with state
 * kept in Application and requests to the window handed back through WindowCommands. begin_frame
 * counts the frame, tracks the window's placement, decides whether a close goes through and
 * applies zoom input; end_frame sends the title. A close with unsaved changes is cancelled and
 * parked in app.pending_action, which save_prompt_texts words and answer_save_prompt resolves. The
 * remaining functions handle status text, the help key and finished background jobs.
 */
#include "src/frame/frame.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "src/app/translate.h"
#include "src/app/word_editors.h"

namespace tavix {

namespace {

// Where a window goes on first close when it was never placed in this run
// and no placement was saved before.
constexpr WindowRecord kFallbackPlacement{80, 60, 1280, 900, false};

void zoom_changed(Application& app) {
  set_document_zoom(app.zoom);
  // Pictures rendered for the old zoom are dropped here once they exist.
}

}  // namespace

// The frame counter stops at its maximum instead of wrapping, so the start-up conditions on low
// frame numbers cannot come true a second time.
void begin_frame(Application& app, const FrameInput& input, WindowCommands& commands) {
  // 1. Bookkeeping of the window.
  if (app.frame_count < std::numeric_limits<uint32_t>::max()) ++app.frame_count;
  // Maximizes once, on the second frame: when no placement was ever saved, or when the saved one
  // was maximized.
  if (app.frame_count == 2 && (!app.settings.window || app.settings.window->maximized)) commands.maximize = true;
  const ViewportInfo& vp = input.viewport;
  if (!vp.maximized && app.frame_count >= 3 && vp.outer_pos && vp.inner_size) {
    // Kept as corners and not updated while maximized, so the normal size survives for the next
    // run. Position (80, 60) with size 1280 x 900 is stored as 80, 60, 1360, 960, and the close
    // below turns it back into 1360 - 80 = 1280 wide.
    app.window_placement = WindowCorners{vp.outer_pos->x, vp.outer_pos->y, vp.outer_pos->x + vp.inner_size->width,
                                         vp.outer_pos->y + vp.inner_size->height};
  }

  // 2. A close request writes the placement at once, whatever follows.
  if (vp.close_requested) {
    WindowRecord record;
    if (app.window_placement) {
      const WindowCorners& c = *app.window_placement;
      record = WindowRecord{c.x, c.y, c.right - c.x, c.bottom - c.y, false};
    } else if (app.settings.window) {
      record = *app.settings.window;
    } else {
      record = kFallbackPlacement;
    }
    // The flag comes from the live window while the rectangle stays the unmaximized one, whichever
    // of the three sources supplied it.
    record.maximized = vp.maximized;
    app.settings.window = record;
    app.write_settings();
  }

  // 3. Unsaved changes hold the close behind the save prompt; an entry
  // still being typed into a cell is entered first, and is one.
  if (vp.close_requested && !app.close_confirmed) app.commit_cell_edit();
  // Must follow commit_cell_edit, which can change what this test sees. Once close_confirmed is
  // set, the prompt is skipped.
  if (vp.close_requested && (app.modified || word_edits_pending(app)) && !app.close_confirmed) {
    commands.cancel_close = true;
    app.pending_action = PendingAction{PendingKind::Close};
  } else if (vp.close_requested) {
    commands.close = true;
  }
  // Needs no close request in this frame: a confirmation given after the original request was
  // cancelled still closes the window.
  if (app.close_confirmed) commands.close = true;

  // 4. Zoom.
  if (std::fabs(input.zoom_factor - 1.0f) > 0.0001f) {
    app.zoom = stepped_zoom(app.zoom * input.zoom_factor);
    zoom_changed(app);
  }
  if (input.keys.zoom_in) step_zoom(app, ZoomStep::In);
  if (input.keys.zoom_out) step_zoom(app, ZoomStep::Out);
  // Handled last, so reset wins when several zoom keys arrive in one frame.
  if (input.keys.zoom_reset) step_zoom(app, ZoomStep::Reset);
  set_document_zoom(app.zoom);
}

void end_status_on_action(Application& app, bool acted) {
  if (acted) app.status_text.clear();
}

void step_zoom(Application& app, ZoomStep step) {
  switch (step) {
    case ZoomStep::In: app.zoom = stepped_zoom(app.zoom + 0.1f); break;
    case ZoomStep::Out: app.zoom = stepped_zoom(app.zoom - 0.1f); break;
    case ZoomStep::Reset: app.zoom = 1.0f; break;
  }
  zoom_changed(app);
}

void handle_help_key(Application& app, const FrameKeys& keys) {
  if (keys.f1) app.shortcuts_open = true;
}

SavePromptTexts save_prompt_texts(const Application& app) {
  SavePromptTexts t;
  t.heading = std::string(translate_ui_text("Salvare le modifiche?"));
  // The file the next Save writes: the own document's, or the Word file the
  // window's document is.
  if (app.file_path || app.word_file_path || app.workbook_file_path) {
    const std::string name = app.document_name();
    t.state = app.english() ? "The document \u201c" + name + "\u201d has unsaved changes."
                            : "Il documento \u00ab" + name + "\u00bb contiene modifiche non salvate.";
  } else {
    t.state = std::string(translate_ui_text("Il documento non è ancora stato salvato."));
  }
  // Also the wording used when no action is pending. The translated reason is inserted
  // mid-sentence, so it has to stay a lower-case fragment.
  std::string_view reason = "prima di creare un nuovo documento";
  if (app.pending_action) {
    switch (app.pending_action->kind) {
      case PendingKind::New: reason = "prima di creare un nuovo documento"; break;
      case PendingKind::Example: reason = "prima di aprire il documento di esempio"; break;
      case PendingKind::Open:
      case PendingKind::OpenAsDocument:
      case PendingKind::OpenPath:
      case PendingKind::OpenRecent: reason = "prima di aprire un altro documento"; break;
      case PendingKind::Close: reason = "prima di chiudere Tavix"; break;
      case PendingKind::CloseDocument: reason = "prima di chiudere il documento"; break;
    }
  }
  const std::string what(translate_ui_text(reason));
  t.question = app.english()
                   ? "Do you want to save it " + what + "? If you choose \u201cDon't save\u201d, the changes will be lost."
                   : "Vuoi salvarlo " + what + "? Se scegli \u00abNon salvare\u00bb, le modifiche andranno perse.";
  return t;
}

void answer_save_prompt(Application& app, SaveAnswer answer) {
  if (!app.pending_action) return;
  // Copied and cleared before anything runs, so a new pending action set along the way is not
  // wiped out.
  const PendingAction action = *app.pending_action;
  app.pending_action.reset();
  switch (answer) {
    case SaveAnswer::Save:
      app.save();
      // A document still modified after save() was not saved; the action is then dropped and the
      // changes stay open.
      if (!app.modified) app.run_file_action(action);
      return;
    case SaveAnswer::DontSave:
      app.run_file_action(action);
      return;
    case SaveAnswer::Cancel:
      return;
  }
}

std::vector<FinishedJob> poll_jobs(Application& app, WindowCommands& commands) {
  if (app.jobs.empty()) return {};
  // Asks for another frame as long as jobs are listed, so their completion is noticed without user
  // input.
  commands.repaint_after = kJobRepaintDelay;
  return take_finished_jobs(app.jobs);
}

std::string window_title_text(const Application& app) {
  return std::string(app.modified ? "\u2022 " : "") + app.document_name() + " \u2014 Tavix";
}

void end_frame(Application& app, WindowCommands& commands) {
  std::string title = window_title_text(app);
  // The title is sent only when it differs from the last one, not on every frame.
  if (title != app.window_title) {
    app.window_title = title;
    commands.title = std::move(title);
  }
}

}  // namespace tavix
