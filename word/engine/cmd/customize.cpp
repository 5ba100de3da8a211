// tools.customizeKeyboard, tools.customizeRibbon and tools.search.
#include "word/engine/detail/tools_front.h"

namespace tavix::word {

CommandResult tools_customize_keyboard(Session&, const JsonValue&) {
  return std::unexpected(SessionError::not_available("tools.customizeKeyboard: not built yet"));
}
CommandResult tools_customize_ribbon(Session&, const JsonValue&) {
  return std::unexpected(SessionError::not_available("tools.customizeRibbon: not built yet"));
}
CommandResult tools_search(Session&, const JsonValue&) {
  return std::unexpected(SessionError::not_available("tools.search: not built yet"));
}

}  // namespace tavix::word
