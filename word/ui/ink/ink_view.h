// What the window asks of drawing on the canvas: the Ink Replay bar it
// shows under the pages, and whether Escape belongs to drawing or to
// another gesture on the canvas.
#pragma once

#include <optional>

#include "word/ui/host.h"

namespace tavix::word::ui {

class Editor;
class Ui;

// The Ink Replay bar under the pages while a replay runs: where it sits
// (none while no replay is shown), and the bar itself with its actions.
std::optional<Rect> ink_replay_bar_rect(const Editor& editor, Painter& painter, const Rect& canvas);
void show_ink_replay_bar(Ui& ui, Editor& editor, const Rect& canvas);

// Whether Escape on the canvas would end something of drawing (a replay,
// a lasso selection, a drawing tool, the table tool) rather than nothing.
bool ink_view_holds_escape(const Editor& editor);

// Whether Escape belongs to the canvas rather than to the window around
// it: a header, footer or note being edited (Escape takes the caret back
// to the body), a text box being edited (Escape selects the box), drawing (above), the middle-button autoscroll, the crop mode, or a
// drag under way of an object, a crop mark, a ruler mark or a table line,
// each of which Escape ends without leaving the document.
bool canvas_holds_escape(const Editor& editor);

}  // namespace tavix::word::ui
