// The insert family.
#include "word/engine/command.h"

namespace tavix::word {

void register_insert_commands(std::vector<CommandSpec>& out) {
  (void)out;
}

}  // namespace tavix::word
