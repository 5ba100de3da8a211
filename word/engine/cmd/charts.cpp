// The charts family.
#include "word/engine/command.h"

namespace tavix::word {

void register_chart_commands(std::vector<CommandSpec>& out) {
  (void)out;
}

}  // namespace tavix::word
