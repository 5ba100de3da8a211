// One whole frame of the editor's window without a display: the ribbon,
// the canvas with its panes, the menus and the dialog, with the keys and
// text sent where the window sends them (the focused field of a dialog or
// pane, a comment box, else the canvas). The frame tests and the
// `tavix-bench doc-ui` driver run the editor through it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "word/ui/canvas/canvas_view.h"
#include "word/ui/editor.h"
#include "word/ui/canvas/page_cache.h"
#include "word/ui/widgets.h"

namespace tavix::word::ui {

// "Ctrl+H", "Shift+Enter", "Escape", "F3": the key press; none for a text
// that names no key.
std::optional<KeyPress> parse_key_chord(std::string_view text);

// Keys and text for one frame, before they are routed.
struct WindowInput {
  std::vector<KeyPress> keys;
  std::string text;
  // Alt went down and up alone this frame (key tips on or off); while they
  // show, the text typed is theirs, as the window hands it.
  bool alt_tapped = false;
  // The pointer, and the primary button going down or up this frame.
  std::optional<ImVec2> pointer;
  bool press = false, release = false, held = false;
};

struct WindowFrameReport {
  std::optional<std::string> dialog;  // the open dialog's name
  std::vector<std::string> panes;     // the panes drawn, with "comment" for a comment box typed in
  std::string focus;                  // "canvas", "comment", "navSearch" or a dialog's field
};

// Where the keys go now: "canvas", "comment", "navSearch" or the focused
// field of a dialog.
std::string input_focus(const Editor& editor);

// Whether the window shows the document alone: focus mode or full screen
// hide the ribbon and the status line (Escape brings them back).
bool immersive_view(const Editor& editor);

// One frame over `screen` (the ribbon at its top, the canvas below).
WindowFrameReport run_window_frame(Editor& editor, Painter& painter, PageTextureCache& cache, const Rect& screen,
                                   const WindowInput& input, double time, std::uint64_t frame);

}  // namespace tavix::word::ui
