/*
 * Moves whole files between disk and memory through POSIX calls, and does the path and base64 text
 * work the file commands need. Both I/O routines return failures as values that name the requested
 * path, and close their descriptor before returning. Reading is bounded twice, by the reported
 * size and by the bytes that arrive; writing goes through a temporary file that takes the target's
 * place only at the last step. The extension is taken from the file name alone, so a dot in a
 * folder name doesn't count.
 */
#include "sheet/engine/cmd/file_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "sheet/core/utf8.h"
#include "sheet/model/base64.h"

namespace tavix {

namespace {

std::string system_error(const std::string& path, int err) { return path + ": " + std::strerror(err); }

}  // namespace

std::expected<std::vector<uint8_t>, std::string> read_file_limited(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(system_error(path, errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    // Saved first, because close may overwrite errno.
    const int err = errno;
    ::close(fd);
    return std::unexpected(system_error(path, err));
  }
  if (uint64_t(st.st_size) > kMaxFileBytes) {
    ::close(fd);
    return std::unexpected(std::string("files larger than 2 GB aren't supported"));
  }
  std::vector<uint8_t> bytes;
  // The reported size is only a hint for the allocation. The loop below reads until end of file,
  // so a file that reports 0 bytes or changes size is still read to its end.
  bytes.reserve(std::size_t(st.st_size));
  uint8_t buf[1 << 16];
  while (true) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      return std::unexpected(system_error(path, err));
    }
    if (n == 0) break;
    bytes.insert(bytes.end(), buf, buf + n);
    // A file that grows while read is still bounded.
    if (bytes.size() > kMaxFileBytes) {
      ::close(fd);
      return std::unexpected(std::string("files larger than 2 GB aren't supported"));
    }
  }
  ::close(fd);
  return bytes;
}

std::expected<void, std::string> write_file_replacing(const std::string& path, std::string_view bytes) {
  const std::string tmp = path + ".sctmp";
  // O_TRUNC empties a temporary file left by an interrupted save, so no old bytes can follow the
  // new ones.
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return std::unexpected(system_error(path, errno));
  // The error arrives by value, so errno has been read before close and unlink can change it.
  auto fail = [&](int err) -> std::expected<void, std::string> {
    ::close(fd);
    ::unlink(tmp.c_str());
    return std::unexpected(system_error(path, err));
  };
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errno);
    }
    // A write may accept only part of the bytes; the next one continues after them.
    done += std::size_t(n);
  }
  // On the disk before the rename: a crash must not leave an empty target.
  if (::fsync(fd) != 0) return fail(errno);
  // A failed close doesn't go through `fail`, which would close the same descriptor again.
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(tmp.c_str());
    return std::unexpected(system_error(path, err));
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    const int err = errno;
    ::unlink(tmp.c_str());
    return std::unexpected(system_error(path, err));
  }
  return {};
}

// With the current folder /home/u, "a/./b//c" gives "/home/u/a/b/c" and "../x" gives
// "/home/u/../x". The ".." stays because folding it away could name another file when a folder is
// a symbolic link.
std::optional<std::string> absolute_path_text(std::string_view path) {
  if (path.empty()) return std::nullopt;
  std::error_code ec;
  std::filesystem::path p(path);
  if (p.is_relative()) {
    const std::filesystem::path cwd = std::filesystem::current_path(ec);
    if (ec) return std::nullopt;
    p = cwd / p;
  }
  std::string out;
  for (const auto& part : p) {
    const std::string s = part.string();
    if (s == "/" ) continue;
    if (s.empty() || s == ".") continue;
    out += '/';
    out += s;
  }
  // The root itself leaves no parts to join.
  if (out.empty()) out = "/";
  if (!utf8::is_well_formed(out)) return std::nullopt;
  return out;
}

std::optional<std::vector<uint8_t>> base64_decode_lenient(std::string_view text) {
  const std::size_t comma = text.find(',');
  // The first comma ends the prefix, as base64 has none of its own: "data:image/png;base64,QUJD"
  // leaves "QUJD". The media type isn't checked.
  if (text.starts_with("data:") && comma != std::string_view::npos && comma > 4) text.remove_prefix(comma + 1);
  return bytes_from_base64(text);
}

std::string_view path_file_name(std::string_view path) noexcept {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string path_extension_lower(std::string_view path) {
  const std::string_view name = path_file_name(path);
  const std::size_t dot = name.find_last_of('.');
  // A leading dot counts too: ".profile" gives "profile", while "a." gives "".
  if (dot == std::string_view::npos) return {};
  std::string ext(name.substr(dot + 1));
  for (char& c : ext) {
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  return ext;
}

}  // namespace tavix
