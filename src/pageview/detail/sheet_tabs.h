// The sheet tabs of a workbook block on the application's side: drawing the
// strip with the application's state and carrying out what it recorded.
#pragma once

#include <cstddef>

#include "src/grid/sheet_tabs.h"
#include "src/app/app.h"

namespace tavix {

// Carries out one action of block `block`'s strip (a block index of the
// active page). Showing is no edit; moving, deleting and adding are
// undoable, and a failed one leaves no undo step. An index that names no
// view of the block does nothing.
void apply_sheet_tab_action(Application& app, std::size_t block, grid::SheetTabAction action);

// The rename field gave up the keyboard: the rename ends, and with `enter`
// a changed name (blanks around it removed) is applied as one undo step.
void finish_sheet_rename(Application& app, bool enter);

// Draws the tab strip of block `block`, `width` wide, at the cursor, and
// carries out its action. Needs a current ImGui frame and window.
void draw_sheet_tab_strip(Application& app, std::size_t block, float width);

}  // namespace tavix
