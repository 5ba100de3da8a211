// The editing engine's subcommands of tavix-bench: doc-commands, doc-edit,
// doc-type and doc-undo.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <string>
#include <vector>

#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"

namespace tavix::bench {

int doc_commands_command(const std::vector<std::string>& args);
int doc_edit_command(const std::vector<std::string>& args);
int doc_type_command(const std::vector<std::string>& args);
int doc_undo_command(const std::vector<std::string>& args);

// doc-edit's last line: {"ms", "steps", "failed", "undo", "redo",
// "selection", "paragraphs"} of the session after the script.
tavix::JsonValue doc_edit_summary(const word::Session& s, double ms, std::uint64_t steps, std::uint64_t failed);

// A script file of the doc-* commands: a JSON array, else none with the reason
// on standard error (`shape` says what its steps look like).
std::optional<tavix::JsonValue> read_script_file(const std::string& path, std::string_view shape);

}  // namespace tavix::bench
