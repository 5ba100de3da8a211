// The page strip: the row of page buttons in the bottom panel. It shows
// every page, marks the active one, and switches, renames, adds, deletes
// and moves pages.
//
// Within a frame the strip records at most one action (the last one wins)
// and carries it out after it is drawn, so the page list it draws from stays
// as it was for the whole row.
#pragma once

#include <cstddef>
#include <cstdint>

#include <imgui.h>

#include "src/app/app.h"

namespace tavix {

enum class PageActionKind : unsigned char { Show, Rename, Delete, Left, Right, New };

struct PageAction {
  PageActionKind kind = PageActionKind::Show;
  std::size_t index = 0;
};

// Carries out one action of the strip: switching is no edit; moving,
// deleting and adding are undoable, and a failed one leaves no undo step.
void apply_page_action(Application& app, PageAction action);

// The rename field lost the keyboard: the rename ends, and with `enter` a
// changed, valid name is applied as one undo step. The caret goes back to
// the active page's first paragraph either way.
void finish_page_rename(Application& app, bool enter);

// What the strip keeps between frames: the active page and page count it
// last drew, so it brings the active tab into view only when they change
// (the user may scroll the strip away from it meanwhile), and where that tab
// and "+" were drawn.
struct PageStripView {
  std::size_t shown_active = SIZE_MAX;
  std::size_t shown_count = 0;
  bool shown_renaming = false;
  ImVec2 active_min, active_max;  // screen points, last frame
  ImVec2 new_min, new_max;        // "+", screen points, last frame
};

// Draws the strip (inside the "pages" panel) and carries out its action.
// The tabs scroll sideways when they do not fit (the wheel scrolls them, a
// scrollbar shows there are more); the label and "+" stay in place.
void draw_page_strip(Application& app, PageStripView& view);

}  // namespace tavix
