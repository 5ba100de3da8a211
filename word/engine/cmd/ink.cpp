// The drawing and ink family.
#include "word/engine/command.h"

namespace tavix::word {

void register_ink_commands(std::vector<CommandSpec>& out) {
  (void)out;
}

}  // namespace tavix::word
