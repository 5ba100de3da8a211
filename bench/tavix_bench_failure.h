// How a tavix-bench subcommand fails: the reason on the error stream after
// "tavix-bench: ", and the exit status kFailed.
#pragma once

#include <cstdio>
#include <string>

namespace tavix::bench {

inline constexpr int kFailed = 1;

// Tells why the subcommand failed and gives its exit status.
inline int fail_command(const std::string& reason) {
  std::fprintf(stderr, "tavix-bench: %s\n", reason.c_str());
  return kFailed;
}

}  // namespace tavix::bench
