// The objects family.
#include "word/engine/command.h"

namespace tavix::word {

void register_object_commands(std::vector<CommandSpec>& out) {
  (void)out;
}

}  // namespace tavix::word
