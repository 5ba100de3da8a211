// Two views of one document in the canvas.
#include "word/ui/canvas/split_view.h"

#include <algorithm>
#include <utility>

#include "word/ui/i18n/texts.h"
#include "word/ui/editor.h"

namespace tavix::word::ui {

// Closing drops only the waiting view; the active canvas and the session's selection are already
// the editor's own, so nothing is copied back.
void toggle_split(Editor& editor) {
  if (editor.second_view) {
    editor.second_view.reset();
    editor.canvas.reveal_caret = true;
    return;
  }
  SecondView view;
  // The new lower view starts where the view was, without the focus.
  view.canvas.pending_scroll = editor.canvas.scroll_offset;
  view.canvas.scroll_offset = editor.canvas.scroll_offset;
  view.canvas.reveal_caret = false;
  view.canvas.focus_request = false;
  view.canvas.page_hint = editor.canvas.page_hint;
  view.selection = editor.session->selection();
  // `lower_active` is still false here, so the upper view keeps the keys.
  editor.second_view = std::move(view);
  editor.canvas.reveal_caret = true;
}

void open_new_window(Editor& editor) {
  // Toggling an existing split would close it, hence the check.
  if (!editor.second_view) toggle_split(editor);
  editor.set_status(tr("The second window of the document is the lower view; View › Split closes it."));
}

std::pair<Box, Box> split_rects(const Box& area) {
  // For y from 0 to 101, mid is 51: the upper box ends at 48, the lower starts at 54. In an area
  // under 6 units high, both boxes shrink to zero height rather than invert.
  const float mid = std::clamp(std::round((area.y0 + area.y1) / 2), area.y0, area.y1);
  const float half = kSplitBarHeight / 2;
  return {Box{area.x0, area.y0, area.x1, std::max(area.y0, mid - half)},
          Box{area.x0, std::min(area.y1, mid + half), area.x1, area.y1}};
}

void swap_views(Editor& editor) {
  if (!editor.second_view) return;
  SecondView& other = *editor.second_view;
  std::swap(editor.canvas, other.canvas);
  Session& s = *editor.session;
  const Selection shown = std::exchange(other.selection, s.selection());
  // The document may have been edited while this selection waited, so both ends are clamped to
  // positions it still has.
  s.set_selection(Selection{s.document().clamp_position(shown.anchor), s.document().clamp_position(shown.focus)});
  s.forget_goal_x();
}

}  // namespace tavix::word::ui
