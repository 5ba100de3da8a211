// The editing engine's subcommands of tavix-bench: doc-commands, doc-edit,
// doc-type and doc-undo.
#pragma once

#include <string>
#include <vector>

namespace tavix::bench {

int doc_commands_command(const std::vector<std::string>& args);
int doc_edit_command(const std::vector<std::string>& args);
int doc_type_command(const std::vector<std::string>& args);
int doc_undo_command(const std::vector<std::string>& args);

}  // namespace tavix::bench
