// The WordArt family.
#include "word/engine/command.h"

namespace tavix::word {

void register_word_art_commands(std::vector<CommandSpec>& out) {
  (void)out;
}

}  // namespace tavix::word
