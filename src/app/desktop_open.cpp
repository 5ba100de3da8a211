#include "src/app/desktop_open.h"

#include <spawn.h>
#include <sys/wait.h>

#include <string_view>
#include <system_error>
#include <thread>

extern char** environ;

namespace tavix {

bool openable_target(const std::string& target) {
  if (target.find('\0') != std::string::npos) return false;
  if (target.starts_with("/")) return true;
  // Schemes are case-insensitive: a link written "HTTP://..." is as good as
  // one in lower case, and the engine accepts both.
  const auto has_scheme = [&target](std::string_view scheme) {
    if (target.size() < scheme.size()) return false;
    for (std::size_t i = 0; i < scheme.size(); ++i) {
      char c = target[i];
      if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
      if (c != scheme[i]) return false;
    }
    return true;
  };
  return has_scheme("https://") || has_scheme("http://") || has_scheme("mailto:");
}

void open_with_default_program(const std::string& target) {
  if (!openable_target(target)) return;
  std::string program = "xdg-open";
  std::string argument = target;
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  if (::posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) return;
  // The opener may outlive the frame; a thread of its own collects it so no
  // finished child lingers.
  try {
    std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
  } catch (const std::system_error&) {
  }
}

}  // namespace tavix
