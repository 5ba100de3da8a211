// The table styles family.
#include "word/engine/command.h"

namespace tavix::word {

void register_table_style_commands(std::vector<CommandSpec>& out) {
  (void)out;
}

}  // namespace tavix::word
