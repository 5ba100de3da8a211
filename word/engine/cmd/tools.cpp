// The tools family: macros, repeat, AutoCorrect, customisation and search,
// and the thin front ends of the document tools.
#include "word/engine/command.h"

namespace tavix::word {

void register_tools_commands(std::vector<CommandSpec>&) {}

}  // namespace tavix::word
