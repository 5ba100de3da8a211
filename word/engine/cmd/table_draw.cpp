// The table.draw, table.eraser, table.resizeDrag family.
#include "word/engine/command.h"

namespace tavix::word {

void register_table_drawing_commands(std::vector<CommandSpec>& out) {
  (void)out;
}

}  // namespace tavix::word
