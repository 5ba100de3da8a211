// The tables family.
#include "word/engine/command.h"

namespace tavix::word {

void register_table_commands(std::vector<CommandSpec>& out) {
  (void)out;
}

}  // namespace tavix::word
