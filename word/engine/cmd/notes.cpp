// The notes and captions family.
#include "word/engine/command.h"

namespace tavix::word {

void register_note_commands(std::vector<CommandSpec>& out) {
  (void)out;
}

}  // namespace tavix::word
