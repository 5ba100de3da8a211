// The content controls family.
#include "word/engine/command.h"

namespace tavix::word {

void register_content_control_commands(std::vector<CommandSpec>& out) {
  (void)out;
}

}  // namespace tavix::word
