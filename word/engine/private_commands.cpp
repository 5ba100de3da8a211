// Running a private command (see word/engine/detail/private_commands.h).
#include "word/engine/detail/private_commands.h"

#include <optional>

namespace tavix::word {

CommandResult execute_private_command(Session& s, const std::shared_ptr<const CommandTable>& table,
                                      std::string_view id, const JsonValue& args) {
  const std::shared_ptr<const CommandTable> own = s.commands;
  const std::optional<MacroStep> repeat = s.repeat_slot;
  const std::size_t recorded = s.macro_recording ? s.macro_recording->steps.size() : 0;
  s.commands = table;
  auto result = s.execute(id, args);
  s.commands = own;
  s.repeat_slot = repeat;
  if (s.macro_recording && s.macro_recording->steps.size() > recorded) s.macro_recording->steps.resize(recorded);
  return result;
}

}  // namespace tavix::word
