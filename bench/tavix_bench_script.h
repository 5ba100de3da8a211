// The command-script subcommand of tavix-bench (tavix_bench_script.cpp).
#pragma once

#include <string>
#include <vector>

namespace tavix::bench {

// commands SCRIPT
int commands_command(const std::vector<std::string>& args);

}  // namespace tavix::bench
