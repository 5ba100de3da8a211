// The review.restrict family.
#include "word/engine/command.h"

namespace tavix::word {

void register_restrict_command(std::vector<CommandSpec>& out) {
  (void)out;
}

}  // namespace tavix::word
