// Two views of one document: View › Split (and New Window, which this
// window shows the same way) divides the canvas into an upper and a lower
// view of the same session. Each view keeps its own scroll, caret and
// selection; the one last clicked takes the keys. The other view's canvas
// and selection wait here and change places with the editor's own when a
// click moves the keys to it, so everything that works on
// `Editor::canvas` and the session's selection works on the active view.
#pragma once

#include "word/engine/session.h"
#include "word/ui/canvas/canvas.h"

namespace tavix::word::ui {

class Editor;

// The view that does not hold the keys.
struct SecondView {
  Canvas canvas;
  tavix::word::Selection selection;
  bool lower_active = false;  // the lower view holds the keys (else the upper one)
};

inline constexpr float kSplitBarHeight = 6;

// View › Split: opens the second view at the same place, or closes it
// (the view holding the keys stays).
void toggle_split(Editor& editor);
// New Window: a second view of the document; this window shows it as the
// lower view of a split (already split: the split stays).
void open_new_window(Editor& editor);
// The two views' rectangles in the canvas area: upper, lower (the bar
// between them is 6 units high).
std::pair<Box, Box> split_rects(const Box& area);
// The waiting view's canvas and selection change places with the active
// view's (the selection kept inside the document as it is now).
void swap_views(Editor& editor);

}  // namespace tavix::word::ui
