/*
 * Writes a file through a temporary one in the same folder, which is flushed and then renamed over
 * the target, so a failure before the rename leaves the old contents in place. If the folder
 * refuses the temporary file, the target is created directly, but only where none exists yet.
 * Errors come back as an errno value with a text.
 */
#include "word/engine/detail/safe_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

namespace tavix::word {

namespace {

// Shared by all threads; together with the process id it gives each attempt its own temporary
// name.
std::atomic<std::uint64_t> g_attempt{0};

WriteError os_error(int code) { return WriteError{code, std::strerror(code)}; }

// Writes everything and flushes; the errno of the first failure otherwise.
int write_all(int fd, std::string_view bytes, std::optional<mode_t> mode) {
  // A single write may take only part of the bytes, so the loop goes on from `done`; a call
  // interrupted by a signal is repeated.
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<std::size_t>(n);
  }
  if (mode && ::fchmod(fd, *mode) != 0) return errno;
  if (::fsync(fd) != 0) return errno;
  return 0;
}

// Accepts "dir/name/" by looking at the parent path, and refuses "/" and "dir/..", which name no
// file.
bool has_file_name(const std::string& target) {
  if (target.empty()) return false;
  std::filesystem::path p(target);
  std::string name = p.filename().string();
  if (name.empty()) name = p.parent_path().filename().string();  // "dir/name/" keeps its name
  if (name.empty() || name == "..") return false;
  return !(p.filename().empty() && p.parent_path() == p.root_path());
}

}  // namespace

WriteError write_access_error(const WriteError& cause, std::string_view message) {
  return WriteError{cause.code, cause.text + ". " + std::string(message) +
                                    " Use Save As to save the document in another folder, or get write access to this "
                                    "folder, then save again."};
}

std::expected<void, WriteError> safe_write_file(const std::string& target, std::string_view bytes) {
  struct stat st {};
  std::optional<mode_t> mode;
  if (::stat(target.c_str(), &st) == 0) {
    // The old file's permission bits are kept for its replacement. A new file has no mode here and
    // gets 0666 less the umask.
    if (S_ISREG(st.st_mode)) mode = st.st_mode & 07777;
  } else if (errno != ENOENT) {
    return std::unexpected(os_error(errno));
  }
  if (!has_file_name(target)) return std::unexpected(WriteError{EINVAL, "save destination needs a file name"});
  std::filesystem::path folder = std::filesystem::path(target).parent_path();
  // For "dir/name/" the first parent path is "dir/name", so one more step up reaches "dir".
  if (std::filesystem::path(target).filename().empty()) folder = folder.parent_path();
  std::optional<WriteError> refused;
  for (int attempt = 0; attempt < 128; ++attempt) {
    const std::uint64_t n = g_attempt.fetch_add(1);
    const std::string name = ".pennavelo-save-" + std::to_string(::getpid()) + "-" + std::to_string(n) + ".tmp";
    const std::string temp = (folder / name).string();
    // While an existing file is being replaced, the temporary one is open to its owner alone until
    // write_all() sets the final mode.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode ? 0600 : 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      if (errno == EACCES || errno == EPERM) {
        refused = os_error(errno);
        break;
      }
      return std::unexpected(os_error(errno));
    }
    if (const int err = write_all(fd, bytes, mode); err != 0) {
      ::close(fd);
      ::unlink(temp.c_str());
      return std::unexpected(os_error(err));
    }
    ::close(fd);
    if (::rename(temp.c_str(), target.c_str()) != 0) {
      const int err = errno;
      ::unlink(temp.c_str());
      return std::unexpected(os_error(err));
    }
    return {};
  }
  if (!refused) return std::unexpected(WriteError{EEXIST, "could not create a save temporary file"});
  // The folder refuses the temporary file: only a new file may be written.
  const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    // The target exists and can't be replaced by a rename. Writing into it could lose the old
    // contents halfway, so the first refusal is reported instead.
    if (errno == EEXIST) {
      return std::unexpected(write_access_error(
          *refused, "This folder doesn't let Pennavelo create the temporary file a safe save needs, so the existing file was left unchanged."));
    }
    if (errno == EACCES || errno == EPERM) {
      return std::unexpected(write_access_error(os_error(errno), "Pennavelo can't create files in this folder."));
    }
    return std::unexpected(os_error(errno));
  }
  if (const int err = write_all(fd, bytes, mode); err != 0) {
    ::close(fd);
    // O_EXCL guarantees that this call created the file, so removing it destroys no earlier
    // contents.
    if (::unlink(target.c_str()) != 0) {
      const int del = errno;
      return std::unexpected(WriteError{err, std::string(std::strerror(err)) + "; removing the incomplete new file also failed (" +
                                                 std::strerror(del) + ")"});
    }
    return std::unexpected(os_error(err));
  }
  ::close(fd);
  return {};
}

}  // namespace tavix::word
