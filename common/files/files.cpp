#include "common/files/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <system_error>
#include <type_traits>
#include <vector>

#include "common/memory/cores.h"
#include "common/memory/huge_pages.h"

namespace tavix::files {

namespace {

std::string system_message(const std::string& path, int error) {
  return path + ": " + std::generic_category().message(error);
}

// Closes the descriptor on every path out.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

bool write_all(int fd, std::span<const uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  return true;
}

// A large file is read in slices side by side: copying it out of the page
// cache and faulting in the fresh pages it lands on cost a few
// milliseconds a core for a file of some tens of megabytes, which one
// thread pays alone. Gives the bytes read from the start without a gap
// (the whole buffer unless the file shrank meanwhile), or minus the errno
// of a failed read.
constexpr std::size_t kSliceFrom = std::size_t(4) << 20;
constexpr std::size_t kSlice = std::size_t(2) << 20;

ssize_t read_in_slices(int fd, uint8_t* data, std::size_t size) {
  if (size < kSliceFrom) return 0;
  const std::size_t count = (size + kSlice - 1) / kSlice;
  std::vector<std::size_t> got(count, 0);
  std::atomic<int> error{0};
  for_each_on_cores(
      count,
      [&](std::size_t k) {
        const std::size_t from = k * kSlice, to = std::min(size, from + kSlice);
        std::size_t at = from;
        while (at < to && error.load(std::memory_order_relaxed) == 0) {
          const ssize_t n = ::pread(fd, data + at, to - at, off_t(at));
          if (n < 0) {
            if (errno == EINTR) continue;
            error.store(errno);
            return;
          }
          if (n == 0) break;
          at += std::size_t(n);
        }
        got[k] = at - from;
      },
      4);
  if (const int e = error.load()) return -ssize_t(e);
  std::size_t have = 0;
  for (std::size_t k = 0; k < count && have == k * kSlice; ++k) have += got[k];
  return ssize_t(have);
}

// Reads into any contiguous byte buffer (a byte vector, or a string that
// the readers take without another copy).
template <typename Buffer>
std::expected<Buffer, ReadFailure> read_limited(const std::string& path, uint64_t limit) {
  const auto failed = [&path](int error) { return std::unexpected(ReadFailure{system_message(path, error)}); };
  // O_NONBLOCK: opening a pipe must not wait for a writer; the type check
  // below refuses it anyway.
  Fd file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)};
  if (file.fd < 0) return failed(errno);
  struct stat st {};
  if (::fstat(file.fd, &st) != 0) return failed(errno);
  if (S_ISDIR(st.st_mode)) return failed(EISDIR);
  if (!S_ISREG(st.st_mode)) return std::unexpected(ReadFailure{path + ": not a regular file"});
  const auto too_large = [&path] { return std::unexpected(ReadFailure{path + ": the file is too large", true}); };
  if (static_cast<uint64_t>(st.st_size) > limit) return too_large();

  Buffer out;
  if constexpr (std::is_same_v<Buffer, std::string>) {
    // Read over at once: no zeroing pass over a large file first.
    out.resize_and_overwrite(static_cast<std::size_t>(st.st_size), [](char*, std::size_t n) { return n; });
  } else {
    out.resize(static_cast<std::size_t>(st.st_size));
  }
  advise_huge_block(out.data(), out.size());
  const ssize_t sliced = read_in_slices(file.fd, reinterpret_cast<uint8_t*>(out.data()), out.size());
  if (sliced < 0) return failed(int(-sliced));
  std::size_t have = std::size_t(sliced);
  // What the slices left (all of a small file; what follows a gap, when
  // the file shrank meanwhile) is read in order from there.
  if (have != 0 && ::lseek(file.fd, off_t(have), SEEK_SET) < 0) return failed(errno);
  // One byte past the limit tells a file that grew while being read.
  const std::size_t most = static_cast<std::size_t>(limit) + 1;
  while (true) {
    if (have == out.size()) {
      if (out.size() >= most) break;
      // Full as the metadata said: a one-byte probe tells whether the file
      // grew, so a file that did not is never copied into a larger buffer.
      uint8_t probe = 0;
      const ssize_t p = ::read(file.fd, &probe, 1);
      if (p < 0) {
        if (errno == EINTR) continue;
        return failed(errno);
      }
      if (p == 0) break;
      out.resize(std::min(most, std::max<std::size_t>(out.size() * 2, have + 65536)));
      out[have++] = static_cast<typename Buffer::value_type>(probe);
      continue;
    }
    const ssize_t n = ::read(file.fd, reinterpret_cast<uint8_t*>(out.data()) + have, out.size() - have);
    if (n < 0) {
      if (errno == EINTR) continue;
      return failed(errno);
    }
    if (n == 0) break;
    have += static_cast<std::size_t>(n);
  }
  if (have > limit) return too_large();
  out.resize(have);
  return out;
}

}  // namespace

std::expected<std::string, ReadFailure> read_whole_file(const std::string& path, uint64_t limit) {
  return read_limited<std::string>(path, limit);
}

std::expected<std::vector<uint8_t>, ReadFailure> read_whole_file_bytes(const std::string& path, uint64_t limit) {
  return read_limited<std::vector<uint8_t>>(path, limit);
}

std::expected<void, std::string> replace_file_written(const std::string& path, const FileContent& content,
                                                      std::string_view suffix) {
  const std::string temp = path + std::string(suffix);
  // The new file keeps the old one's permissions; a new target gets the
  // usual 0666 less the umask.
  struct stat old {};
  const bool had_old = ::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode);

  const int flags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW;
  Fd file{::open(temp.c_str(), flags, 0666)};
  if (file.fd < 0 && errno == EEXIST) {
    // A leftover of an interrupted save, or a link planted under our name:
    // unlink removes the name itself, never what a link points to.
    ::unlink(temp.c_str());
    file.fd = ::open(temp.c_str(), flags, 0666);
  }
  if (file.fd < 0) return std::unexpected(system_message(path, errno));

  const auto fail = [&](const char* step) {
    const int error = errno;
    ::close(file.fd);
    file.fd = -1;
    ::unlink(temp.c_str());
    return std::unexpected(path + ": " + step + ": " + std::generic_category().message(error));
  };
  if (had_old && ::fchmod(file.fd, old.st_mode & 07777) != 0) return fail("setting permissions");
  // The first failed write ends the writing; its reason is kept for the
  // message, whatever the content does after it.
  bool write_failed = false;
  int write_error = 0;
  const std::expected<void, std::string> made = content([&](std::string_view piece) {
    if (write_failed) return false;
    if (!write_all(file.fd, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(piece.data()), piece.size()))) {
      write_failed = true;
      write_error = errno;
    }
    return !write_failed;
  });
  if (write_failed) {
    errno = write_error;
    return fail("writing");
  }
  if (!made) {
    ::close(file.fd);
    file.fd = -1;
    ::unlink(temp.c_str());
    return std::unexpected(made.error());
  }
  if (::fsync(file.fd) != 0) return fail("flushing");
  const int fd = file.fd;
  file.fd = -1;
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    return std::unexpected(path + ": writing: " + std::generic_category().message(error));
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    return std::unexpected(path + ": renaming: " + std::generic_category().message(error));
  }
  return {};
}

std::expected<void, std::string> replace_file(const std::string& path, std::span<const uint8_t> bytes,
                                              std::string_view suffix) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return replace_file_written(
      path,
      [&](const FilePieceSink& put) -> std::expected<void, std::string> {
        put(text);
        return {};
      },
      suffix);
}

std::expected<void, std::string> replace_file(const std::string& path, std::string_view bytes, std::string_view suffix) {
  return replace_file(path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
                      suffix);
}

}  // namespace tavix::files
