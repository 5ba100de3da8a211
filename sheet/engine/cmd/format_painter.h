// The Format Painter: formats picked up in one call, painted in another.
//
// A call without a parsable `apply` range picks up the active window's
// current range (its last selected range, else the active cell): the pick
// holds a reference to the workbook as it is now, so later edits do not
// change what is painted. A call with `apply` paints the picked styles over
// that range of the active sheet, the picked block repeating over a larger
// range and cut off at a smaller one; one cell stretches to the picked
// block's size. Only style ids travel (number format, font, fill, borders,
// alignment, protection); values, merges and column widths stay. A pick
// made with `sticky` stays for further paints; any other is used up by
// its first successful paint. A failed paint keeps the pick.
#pragma once

#include <cstdint>

#include "sheet/core/ref.h"
#include "sheet/engine/command.h"
#include "sheet/engine/engine_state.h"

namespace tavix {

// The most target cells one paint writes; the rest keep their styles.
inline constexpr uint64_t kMaxFormatPaintCells = 2'000'000;

// `edit.formatPainter` {sticky?} picks up; {apply: "C3:D4"} paints. -> null.
CommandResult format_painter_command(EngineState& state, const JsonValue& params);

// Paints `pick` over `target` on the active window's sheet `target_sheet`
// in one edit session. `same_styles`: the pick's style ids are valid in the
// window's workbook as they are.
CommandResult apply_picked_format(EngineState& state, const FormatPick& pick, RangeRef target, bool same_styles,
                                  uint64_t target_sheet);

}  // namespace tavix
