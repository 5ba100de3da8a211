// The Insert tab's object commands: pictures, shapes, icons, text boxes,
// links, symbols, the drawing-object commands (move, delete, anchor mode)
// and the conditional-format rule manager's record. Their records are built
// beside their handlers; the insert family's catalogue places them in its
// own order.
//
// Pictures are the one place where outside bytes meet a decoder here: a
// picture over the cells is never decoded (only its header is read for a
// default size), and a picture placed in a cell is checked against its
// pixel limits from the header before the one limited decode that proves it
// can be shown.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "sheet/engine/command.h"
#include "sheet/model/objects.h"

namespace tavix {

class Workbook;

// Every object command's record, in no particular order.
std::vector<CommandRecord> insert_object_records();

// The anchor mode under `mode`, or under `anchorMode` when `mode` is not a
// text: ASCII letters lowered, blanks, apostrophes, hyphens and underscores
// dropped, then one of the known spellings ("move and size", "oneCell",
// "Don't move or size with cells", ...). None when there is no text or it
// is not known; each caller picks its own default.
std::optional<AnchorMode> param_anchor_mode(const JsonValue& params);

// Whether a link target leaves the workbook (judged on the trimmed text): a
// "#..." target, a defined name visible from the sheet, a table name, or a
// cell or range reference (optionally after a sheet name free of
// / ? # * : [ \ ]) stays inside; everything else is external.
bool is_external_link_target(const Workbook& workbook, std::size_t sheet, std::string_view target);

// Pixel limits of a picture placed in a cell.
inline constexpr uint32_t kCellPictureMaxSide = 8192;
inline constexpr uint64_t kCellPictureMaxPixels = 16'000'000;

}  // namespace tavix
