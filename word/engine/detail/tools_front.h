// Handlers of the tools family whose code lives with AutoCorrect, the
// keyboard customisation, the ribbon and command search.
#pragma once

#include "word/engine/command.h"

namespace tavix::word {

CommandResult tools_autocorrect(Session& s, const JsonValue& args);
CommandResult tools_customize_keyboard(Session& s, const JsonValue& args);
CommandResult tools_customize_ribbon(Session& s, const JsonValue& args);
CommandResult tools_search(Session& s, const JsonValue& args);

}  // namespace tavix::word
