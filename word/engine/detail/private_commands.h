// Commands that the editor or an add-in runs on a session but that are not
// rows of the session's command table: they run through `Session::execute`
// like any other (protection, rollback, one undo step), with a table that
// adds them to the session's own for that one call. They are not kept for
// Repeat and not recorded into a macro, where the session's table would not
// know them.
#pragma once

#include <memory>
#include <string_view>

#include "word/engine/command.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"

namespace tavix::word {

// Runs `id` from `table` (the session's commands and the private ones).
CommandResult execute_private_command(Session& s, const std::shared_ptr<const CommandTable>& table,
                                      std::string_view id, const JsonValue& args);

}  // namespace tavix::word
