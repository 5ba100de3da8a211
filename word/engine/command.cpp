#include "word/engine/command.h"

namespace tavix::word {

SessionError SessionError::from_edit(const EditError& error) { return failed(edit_error_text(error)); }

std::string SessionError::display() const {
  switch (kind_) {
    case Kind::unknown_command: return "unknown command `" + message_ + "`";
    case Kind::bad_params: return "bad parameters: " + message_;
    case Kind::not_available: return "not available: " + message_;
    case Kind::failed: break;
  }
  return message_;
}

CommandTable::CommandTable(std::vector<CommandSpec> commands) : commands_(std::move(commands)) {
  index_.reserve(commands_.size() * 2);
  for (std::size_t i = 0; i < commands_.size(); ++i) index_[commands_[i].name] = i;
}

const CommandSpec* CommandTable::find(std::string_view id) const {
  auto it = index_.find(id);
  if (it == index_.end() || it->second >= commands_.size()) return nullptr;
  return &commands_[it->second];
}

}  // namespace tavix::word
