#include "src/app/desktop_open.h"

#include <spawn.h>
#include <sys/wait.h>

#include <system_error>
#include <thread>

extern char** environ;

namespace tavix {

bool openable_target(const std::string& target) {
  if (target.find('\0') != std::string::npos) return false;
  if (target.starts_with("/")) return true;
  return target.starts_with("https://") || target.starts_with("http://") || target.starts_with("mailto:");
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
