// The data-source subcommands of tavix-bench (tavix_bench_sources.cpp).
#pragma once

#include <string>
#include <vector>

namespace tavix::bench {

// sql-sheets FILE QUERY
int sql_sheets_command(const std::vector<std::string>& args);
// source-import KIND HOST PORT DATABASE USER QUERY
int source_import_command(const std::vector<std::string>& args);

}  // namespace tavix::bench
