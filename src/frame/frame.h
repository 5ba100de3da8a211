// The per-frame update's decisions that need no drawing: the window's
// placement and maximising, the close request behind the save prompt, the
// zoom, the save prompt's answers and the window title.
//
// The update (frame_ui.cpp) gathers a FrameInput from the window and the
// widgets, runs these steps in their fixed order around the drawing, and
// applies the WindowCommands they leave to the window. Keeping them apart
// from the toolkit lets every rule be checked without a display.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "src/app/app.h"
#include "src/frame_tabs/shortcuts.h"
#include "src/frame_actions/block_actions.h"
#include "src/shell/zoom.h"

namespace tavix {

// What the window reports for this frame, in logical points.
struct ViewportInfo {
  std::optional<WindowPos> outer_pos;
  std::optional<WindowSize> inner_size;
  bool maximized = false;
  bool close_requested = false;
};

// The key chords of the frame that the update handles itself. Each is
// consumed when read, so a widget never sees it as well.
struct FrameKeys {
  bool zoom_in = false;     // Ctrl with Plus or Equals, with or without Shift
  bool zoom_out = false;    // Ctrl with Minus
  bool zoom_reset = false;  // Ctrl with 0
  bool f1 = false;          // F1 without modifiers
  bool enter = false;       // Enter without modifiers
  bool escape = false;      // Escape without modifiers
};

struct FrameInput {
  ViewportInfo viewport;
  float zoom_factor = 1.0f;  // pinch or Ctrl with the mouse wheel
  FrameKeys keys;
  ShortcutInput shortcuts;  // step 5
};

// What the update asks of the window at the end of the frame.
struct WindowCommands {
  bool maximize = false;
  bool cancel_close = false;
  bool close = false;
  std::optional<std::string> title;      // only when it changed
  std::optional<std::string> clipboard;  // text for the system clipboard
  std::optional<double> repaint_after;   // seconds until a frame is due without input
  bool full_screen = false;              // the window fills the screen (a Word view's Full Screen)
};

enum class ZoomStep : unsigned char { In, Out, Reset };
// One step of the zoom keys and buttons: 0.1 up or down (within 0.5..3.0)
// or back to 1.0; the drawing code's zoom follows at once.
void step_zoom(Application& app, ZoomStep step);

// Steps 1 to 4: frame count and placement, the close request (settings
// written at once, then the close cancelled behind the save prompt or let
// through), and the zoom.
void begin_frame(Application& app, const FrameInput& input, WindowCommands& commands);

// A message on the status line lasts until the user's next action (a
// click, a key that is not a modifier alone, a typed character): it is
// cleared at the start of that action's frame, before the action runs, so
// the action's own message, if any, is the one shown.
void end_status_on_action(Application& app, bool acted);

// F1 opens the keyboard shortcuts window.
void handle_help_key(Application& app, const FrameKeys& keys);

// The save prompt's texts for the pending action.
struct SavePromptTexts {
  std::string heading;
  std::string state;     // saved before under a name, or never saved
  std::string question;  // with the reason of the pending action
};
SavePromptTexts save_prompt_texts(const Application& app);

enum class SaveAnswer : unsigned char { Save, DontSave, Cancel };
// The prompt's answer, taken the frame it is given.
void answer_save_prompt(Application& app, SaveAnswer answer);

// Step 12's first part: while jobs are pending a repaint is asked for
// kJobRepaintDelay later; the jobs that finished leave `jobs` and are
// returned in start order.
std::vector<FinishedJob> poll_jobs(Application& app, WindowCommands& commands);

// "{}{} — Tavix": a dot for unsaved changes, then the document's name.
std::string window_title_text(const Application& app);
// Step 19: the title goes to the window only when it changed.
void end_frame(Application& app, WindowCommands& commands);

}  // namespace tavix
