// A workbook block of the page drawn as a live grid: the application lends
// its selection, edit text and drag state to the grid for one frame.
#pragma once

#include <cstddef>

#include "src/app/app.h"

namespace tavix {

// Draws block `index` of the active page at the window's cursor; needs a
// current ImGui frame and window.
void draw_workbook_block(Application& app, std::size_t index);

}  // namespace tavix
