// Running a private command (see word/engine/detail/private_commands.h).
#include "word/engine/detail/private_commands.h"

#include <optional>

namespace tavix::word {

// Lends the session another command table for one execute call, then puts back its own table and
// the repeat slot, so the private command isn't what a repeat would find.
CommandResult execute_private_command(Session& s, const std::shared_ptr<const CommandTable>& table,
                                      std::string_view id, const JsonValue& args) {
  const std::shared_ptr<const CommandTable> own = s.state().commands;
  const RepeatSlot repeat = s.state().repeat_slot;
  const std::size_t recorded = s.state().macro_recording ? s.state().macro_recording->steps.size() : 0;
  s.state().commands = table;
  auto result = s.execute(id, args);
  s.state().commands = own;
  s.state().repeat_slot = repeat;
  // Drops steps recorded during the call. The recording is looked up afresh because the command
  // may have ended it.
  if (s.state().macro_recording && s.state().macro_recording->steps.size() > recorded) s.state().macro_recording->steps.resize(recorded);
  return result;
}

}  // namespace tavix::word
