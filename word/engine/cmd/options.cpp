// file.options: the editor options.
#include "word/engine/command.h"

namespace tavix::word {

void register_options_command(std::vector<CommandSpec>&) {}

}  // namespace tavix::word
