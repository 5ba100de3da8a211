/*
 * Shows a file dialog by asking the portal first and running zenity as a child process when the
 * portal gives no answer. A request becomes an argument vector, the child's standard output is
 * collected through a pipe, and its exit status decides whether that output is split into paths. A
 * per-thread flag records whether the zenity run failed, since the returned list is empty for a
 * cancel too. The filter patterns and the file URI decoder here also serve the portal's side.
 */
#include "src/filedialog/file_dialog.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

// Handed to posix_spawnp so that the child runs with this process's environment, session variables
// included.
extern char** environ;

namespace tavix::filedialog {

namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reset by run_dialog and set by zenity_dialog; being per thread, a dialog on one thread never
// changes what another reads.
thread_local bool dialog_failed = false;

// Runs `program` with `args`, its standard output collected; its standard
// error goes to ours. The exit status, or none when it did not run or did
// not exit normally.
std::optional<int> run_collecting(const std::string& program, const std::vector<std::string>& args, std::string& out) {
  int pipe_fds[2];
  // Close-on-exec keeps both original ends out of the started program; the copy that dup2 makes as
  // its standard output does not inherit the flag and stays open.
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) {
    std::fprintf(stderr, "%s: %s\n", program.c_str(), std::strerror(errno));
    return std::nullopt;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  std::vector<char*> argv;
  // The array borrows the strings' own buffers, so `program` and `args` must stay unchanged until
  // the spawn returns. The null entry ends the list.
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = ::posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[1]);
  // posix_spawnp returns the error number instead of setting errno, so that value is what strerror
  // gets. No child exists here, so there is nothing to wait for.
  if (spawned != 0) {
    ::close(pipe_fds[0]);
    std::fprintf(stderr, "%s: %s\n", program.c_str(), std::strerror(spawned));
    return std::nullopt;
  }
  char buffer[4096];
  // Reads to end of file before waiting: a child blocked on a full pipe would never exit. End of
  // file can only come because our own write end was closed above.
  for (;;) {
    const ssize_t n = ::read(pipe_fds[0], buffer, sizeof buffer);
    if (n > 0) {
      out.append(buffer, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;
  }
  ::close(pipe_fds[0]);
  int status = 0;
  // A signal may interrupt the wait, which is then repeated so the child is still reaped and its
  // status read.
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return std::nullopt;
  }
  if (!WIFEXITED(status)) return std::nullopt;
  return WEXITSTATUS(status);
}

}  // namespace

// Changes ASCII letters only. "Json" gives "*.json" and "*.JSON"; "7" has no letters, so both
// forms are equal and "*.7" is listed once.
std::vector<std::string> filter_patterns(const FileFilter& filter) {
  std::vector<std::string> out;
  for (const std::string& ext : filter.extensions) {
    std::string lower = "*." + ext;
    std::string upper = lower;
    for (char& c : lower)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    for (char& c : upper)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    out.push_back(lower);
    if (upper != lower) out.push_back(upper);
  }
  return out;
}

std::optional<std::string> path_from_file_uri(std::string_view uri) {
  constexpr std::string_view kScheme = "file://";
  if (!uri.starts_with(kScheme)) return std::nullopt;
  std::string_view rest = uri.substr(kScheme.size());
  // An empty host or "localhost": this machine. Any other host is not a
  // local path.
  if (rest.starts_with("localhost/")) rest.remove_prefix(9);
  if (!rest.starts_with('/')) return std::nullopt;
  std::string path;
  path.reserve(rest.size());
  for (std::size_t i = 0; i < rest.size(); ++i) {
    // A NUL, written or escaped, would cut the path short where the system
    // reads it.
    if (rest[i] == '\0') return std::nullopt;
    if (rest[i] != '%') {
      path.push_back(rest[i]);
      continue;
    }
    // Both digits must lie inside the text: in "/a%4" the percent sign is at 2 and the size is 4,
    // so 2 + 2 >= 4 refuses it.
    if (i + 2 >= rest.size()) return std::nullopt;
    const int hi = hex_digit(rest[i + 1]);
    const int lo = hex_digit(rest[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    // "%20" gives 2 * 16 + 0 = 32, a space. Escapes are decoded byte by byte, so a multibyte
    // character is rebuilt from several of them.
    const char c = static_cast<char>(hi * 16 + lo);
    if (c == '\0') return std::nullopt;
    path.push_back(c);
    // Skips the two digits; the loop's own step passes the percent sign.
    i += 2;
  }
  return path;
}

// Each option and its value form one argument, so spaces or a leading dash in a title or name
// cannot split it or turn it into another option.
std::vector<std::string> zenity_arguments(const DialogRequest& request) {
  std::vector<std::string> args{"--file-selection"};
  if (!request.title.empty()) args.push_back("--title=" + request.title);
  switch (request.kind) {
    case DialogKind::Open:
    case DialogKind::OpenMany:
      if (request.kind == DialogKind::OpenMany) {
        args.push_back("--multiple");
        // zenity_dialog splits the output at this same character; the two must change together.
        args.push_back("--separator=\n");
      }
      // A folder name ending in "/" opens the dialog in that folder.
      if (!request.proposed_name.empty())
        args.push_back("--filename=" + request.proposed_name + (request.proposed_name.ends_with('/') ? "" : "/"));
      break;
    case DialogKind::Save:
      args.push_back("--save");
      args.push_back("--confirm-overwrite");
      if (!request.proposed_name.empty()) args.push_back("--filename=" + request.proposed_name);
      break;
  }
  for (const FileFilter& f : request.filters) {
    // A filter "Data" with the ending "json" becomes "--file-filter=Data | *.json *.JSON".
    std::string arg = "--file-filter=" + f.name + " |";
    for (const std::string& p : filter_patterns(f)) arg += " " + p;
    args.push_back(std::move(arg));
  }
  return args;
}

std::vector<std::string> zenity_dialog(const DialogRequest& request, const DialogEnvironment& environment) {
  std::string out;
  const std::optional<int> status = run_collecting(environment.zenity, zenity_arguments(request), out);
  // 1 is the user's Cancel; anything else but 0 is a failure, which zenity
  // has reported on standard error already.
  dialog_failed = !status || (*status != 0 && *status != 1);
  // Output is used only after a status of 0; a cancel and a failure both return no paths, and
  // differ only in the flag set above.
  if (!status || *status != 0) return {};
  if (out.ends_with('\n')) out.pop_back();
  std::vector<std::string> paths;
  if (request.kind == DialogKind::OpenMany) {
    std::size_t start = 0;
    // For "/a\n/b", size 5, the first newline is at 2 and gives "/a"; the next search finds none,
    // so the end is 5 and gives "/b". The start then becomes 6 and the loop stops. Empty pieces
    // are skipped.
    while (start <= out.size()) {
      const std::size_t end = std::min(out.find('\n', start), out.size());
      if (end > start) paths.push_back(out.substr(start, end - start));
      start = end + 1;
    }
  } else if (!out.empty()) {
    paths.push_back(std::move(out));
  }
  return paths;
}

std::vector<std::string> run_dialog(const DialogRequest& request, const DialogEnvironment& environment) {
  // Cleared first because a portal answer returns without reaching zenity_dialog, and an earlier
  // failure would otherwise still show.
  dialog_failed = false;
  // An empty list inside the optional is still an answer, such as a cancel, and must not open a
  // second dialog; only an absent one leads to zenity.
  if (std::optional<std::vector<std::string>> answered = portal_dialog(request, environment)) return std::move(*answered);
  return zenity_dialog(request, environment);
}

bool last_dialog_failed() { return dialog_failed; }

std::optional<std::string> open_file(std::string_view title, std::vector<FileFilter> filters,
                                     const DialogEnvironment& environment, std::string_view folder) {
  // For an open request the proposed name is the folder to start in, so `folder` goes in that
  // field.
  DialogRequest request{DialogKind::Open, std::string(title), std::move(filters), std::string(folder)};
  std::vector<std::string> paths = run_dialog(request, environment);
  if (paths.empty()) return std::nullopt;
  return std::move(paths.front());
}

std::optional<std::string> save_file(std::string_view title, std::vector<FileFilter> filters,
                                     std::string_view proposed_name, const DialogEnvironment& environment) {
  DialogRequest request{DialogKind::Save, std::string(title), std::move(filters), std::string(proposed_name)};
  std::vector<std::string> paths = run_dialog(request, environment);
  if (paths.empty()) return std::nullopt;
  return std::move(paths.front());
}

}  // namespace tavix::filedialog
