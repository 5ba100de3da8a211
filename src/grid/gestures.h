// What the end of a pointer gesture does to the workbook: a fill-handle
// drag fills through "edit.autoFill", a drag of the selection's border moves
// the range as a cut and a paste, and a selection made while the format
// painter is armed receives the picked format. Each is one undo step,
// recorded before its command:
//
//   fill   -> record -> autoFill ok -> selection is the target
//                                fail -> status; the step leaves the stack
//                                        when the workbook did not change
//   move   -> record -> cut -> paste ok -> selection is the moved range
//                          any fail -> document restored from the step
//   paint  -> record -> formatPainter ok -> "Formato copiato."
//                                     fail -> step dropped, status
//
// Apart from the toolkit: the grid's input calls these at the release of
// the primary button, and tests call them directly.
#pragma once

#include "sheet/core/ref.h"
#include "sheet/engine/json.h"
#include "sheet/model/sheet.h"
#include "src/grid/block_ui.h"
#include "src/grid/state.h"

namespace tavix::grid {

// The arguments of "edit.autoFill" for a fill from `source` into `target`:
// mode "series", so that the engine continues each column (or row) by its
// own series and repeats what forms none. In the Italian interface the
// Italian day and month names go with them as "lists" ("gen", "lunedì").
JsonValue auto_fill_args(const RangeRef& source, const RangeRef& target, bool italian = false);

// Runs "edit.paste" with {"at": the cell in A1 form} on `sheet` with the
// selection set to that one cell; the engine's outcome unchanged.
CommandResult paste_at_cell(GridHost& host, std::string_view sheet, CellRef cell);

void finish_fill(GridHost& host, const DragFill& drag);
// `replace_confirmed`: the user agreed to replace the cells the range lands
// on; without it a move onto cells that hold something asks the host first.
void finish_move(GridHost& host, const DragMove& drag, bool replace_confirmed = false);
// Only when the format painter is armed and a selection exists; disarms it.
void apply_format_painter(GridHost& host);

}  // namespace tavix::grid
