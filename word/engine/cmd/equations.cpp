// The equations family.
#include "word/engine/command.h"

namespace tavix::word {

void register_equation_commands(std::vector<CommandSpec>& out) {
  (void)out;
}

}  // namespace tavix::word
