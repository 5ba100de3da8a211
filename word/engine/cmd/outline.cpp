#include "word/engine/command.h"

namespace tavix::word {

void register_outline_commands(std::vector<CommandSpec>& out) { (void)out; }

}  // namespace tavix::word
