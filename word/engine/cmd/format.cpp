// The character-format family (format.*, font.*): registered with its
// handlers as they are built.
#include "word/engine/command.h"

namespace tavix::word {

void register_format_commands(std::vector<CommandSpec>&) {}

}  // namespace tavix::word
