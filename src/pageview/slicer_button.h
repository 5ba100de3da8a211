// Inserisci ▸ "Filtro dati": a slicer panel over the column of the table
// that holds the active cell, placed right of the table. Its buttons then
// filter the table from the grid (src/grid/slicers.h).
#pragma once

#include "src/app/app.h"

namespace tavix {

// The button of the ribbon's Tabelle group.
void slicer_button(Application& app);

// What the button does: one undo step that adds the slicer; true when it was
// added. Outside a table nothing changes and the status line says why.
bool insert_slicer_at_selection(Application& app);

}  // namespace tavix
