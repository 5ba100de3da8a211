// Shared by the fuzz targets: a check that stops the run with a message
// when a property fails (libFuzzer records the input as a crash).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace tavix::fuzz {

[[noreturn]] inline void fail(std::string_view what, std::string_view a = {}, std::string_view b = {}) {
  std::fprintf(stderr, "fuzz property failed: %.*s\n  [%.*s]\n  [%.*s]\n", int(what.size()), what.data(),
               int(a.size()), a.data(), int(b.size()), b.data());
  std::abort();
}

// Stops the run with "TARGET: WHAT", for the targets that name themselves.
[[noreturn]] inline void fail_in(const char* target, const char* what) {
  std::fprintf(stderr, "%s: %s\n", target, what);
  std::abort();
}

inline void check(bool ok, std::string_view what, std::string_view a = {}, std::string_view b = {}) {
  if (!ok) fail(what, a, b);
}

}  // namespace tavix::fuzz
