// The Insert tab's object commands: pictures, shapes, icons, text boxes,
// links, symbols and checkboxes. Their records are built beside their
// handlers; the insert family's catalogue places them in its own order.
#pragma once

#include <vector>

#include "sheet/engine/command.h"

namespace tavix {

// Every object command's record, in no particular order.
std::vector<CommandRecord> insert_object_records();

}  // namespace tavix
