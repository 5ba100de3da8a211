// The find engine's subcommand of tavix-bench: doc-find.
#pragma once

#include <string>
#include <vector>

namespace tavix::bench {

// doc-find FILE ARGS: opens a Word file and runs edit.advancedFind with the
// JSON arguments ARGS (Find what text and options) over the body.
// {"ms", "count"} or {"error"}.
int doc_find_command(const std::vector<std::string>& args);

}  // namespace tavix::bench
