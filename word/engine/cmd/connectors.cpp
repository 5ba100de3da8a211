// The shape.connect family.
#include "word/engine/command.h"

namespace tavix::word {

void register_connect_command(std::vector<CommandSpec>& out) {
  (void)out;
}

}  // namespace tavix::word
