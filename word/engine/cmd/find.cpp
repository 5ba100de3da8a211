// The find and replace commands of the edit family.
#include "word/engine/command.h"

namespace tavix::word {

void register_find_commands(std::vector<CommandSpec>&) {}

}  // namespace tavix::word
