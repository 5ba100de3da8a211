// tools.autocorrect: the AutoCorrect options, entries and exceptions.
#include "word/engine/detail/tools_front.h"

namespace tavix::word {

CommandResult tools_autocorrect(Session&, const JsonValue&) {
  return std::unexpected(SessionError::not_available("tools.autocorrect: not built yet"));
}

}  // namespace tavix::word
