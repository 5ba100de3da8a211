// The page strip: the row of page buttons in the bottom panel. It shows
// every page, marks the active one, and switches, renames, adds, deletes
// and moves pages.
//
// Within a frame the strip records at most one action (the last one wins)
// and carries it out after it is drawn, so the page list it draws from stays
// as it was for the whole row.
#pragma once

#include <cstddef>

#include "src/main/app.h"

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

// Draws the strip (inside the "pages" panel) and carries out its action.
void draw_page_strip(Application& app);

}  // namespace tavix
