// The reading aloud family.
#include "word/engine/command.h"

namespace tavix::word {

void register_read_aloud_commands(std::vector<CommandSpec>& out) {
  (void)out;
}

}  // namespace tavix::word
