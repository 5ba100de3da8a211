#include "word/engine/command.h"

namespace tavix::word {

void register_column_select_command(std::vector<CommandSpec>& out) { (void)out; }

}  // namespace tavix::word
