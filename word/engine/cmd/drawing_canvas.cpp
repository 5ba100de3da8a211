// The drawing canvas family.
#include "word/engine/command.h"

namespace tavix::word {

void register_canvas_commands(std::vector<CommandSpec>& out) {
  (void)out;
}

}  // namespace tavix::word
