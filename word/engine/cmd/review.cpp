// The review family.
#include "word/engine/command.h"

namespace tavix::word {

void register_review_commands(std::vector<CommandSpec>& out) {
  (void)out;
}

}  // namespace tavix::word
