// format.phonetic: the phonetic guide over the selection.
#include "word/engine/command.h"

namespace tavix::word {

void register_phonetic_command(std::vector<CommandSpec>&) {}

}  // namespace tavix::word
