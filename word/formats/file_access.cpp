#include "word/formats/file_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <unicode/unistr.h>

namespace tavix {

namespace {

std::string system_text(int error) { return std::strerror(error); }

std::string failure(const std::string& path, int error) { return path + ": " + system_text(error); }

// Reads the open file to its end or to `limit` bytes.
std::expected<std::string, std::string> read_open_file(int fd, const std::string& path, std::uint64_t limit) {
  std::string out;
  char buf[65536];
  while (out.size() < limit) {
    const std::size_t want = std::size_t(std::min<std::uint64_t>(sizeof buf, limit - out.size()));
    const ssize_t got = ::read(fd, buf, want);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(failure(path, errno));
    }
    if (got == 0) break;
    out.append(buf, std::size_t(got));
  }
  return out;
}

std::expected<std::string, std::string> read_path(const std::string& path, std::uint64_t limit) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(failure(path, errno));
  auto bytes = read_open_file(fd, path, limit);
  ::close(fd);
  return bytes;
}

std::string lowered(const std::string& s) {
  std::string out;
  icu::UnicodeString::fromUTF8(s).toLower().toUTF8String(out);
  return out;
}

}  // namespace

std::optional<std::string> check_read_access(std::string_view) { return std::nullopt; }
std::optional<std::string> check_write_access(std::string_view) { return std::nullopt; }

std::expected<std::string, std::string> read_file_bytes(const std::string& path) {
  if (auto refused = check_read_access(path)) return std::unexpected(std::move(*refused));
  return read_path(path, UINT64_MAX);
}

std::expected<std::string, std::string> read_file_limited(const std::string& path, std::uint64_t limit,
                                                          std::string_view what) {
  if (auto refused = check_read_access(path)) return std::unexpected(std::move(*refused));
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::unexpected(failure(path, errno));
  if (!S_ISREG(info.st_mode)) return std::unexpected(path + ": not a file");
  if (std::uint64_t(info.st_size) > limit) {
    return std::unexpected(path + ": the " + std::string(what) + " is larger than " + std::to_string(limit / 1048576) +
                           " MB");
  }
  // The file may grow while it is read: what lies past the limit is not.
  auto bytes = read_path(path, limit + 1);
  if (bytes && bytes->size() > limit) {
    return std::unexpected(path + ": the " + std::string(what) + " is larger than " + std::to_string(limit / 1048576) +
                           " MB");
  }
  return bytes;
}

std::expected<std::string, std::string> read_file_head(const std::string& path, std::uint64_t limit) {
  if (auto refused = check_read_access(path)) return std::unexpected(std::move(*refused));
  return read_path(path, limit);
}

bool is_case_only_rename(const std::string& from, const std::string& to) {
  const std::filesystem::path a(from), b(to);
  if (!a.has_filename() || !b.has_filename() || !a.has_parent_path() || !b.has_parent_path()) return false;
  if (a.parent_path() != b.parent_path()) return false;
  const std::string na = a.filename().string(), nb = b.filename().string();
  if (na == nb || lowered(na) != lowered(nb)) return false;
  std::error_code ec;
  const std::filesystem::path folder = a.parent_path().empty() ? std::filesystem::path(".") : a.parent_path();
  std::filesystem::directory_iterator it(folder, ec);
  if (ec) return false;
  for (const auto& entry : it) {
    if (entry.path().filename().string() == nb) return false;
  }
  return true;
}

std::expected<void, std::string> rename_document_file(const std::string& from, const std::string& to) {
  if (auto refused = check_read_access(from)) return std::unexpected(std::move(*refused));
  if (auto refused = check_write_access(from)) return std::unexpected(std::move(*refused));
  if (auto refused = check_write_access(to)) return std::unexpected(std::move(*refused));
  if (::link(from.c_str(), to.c_str()) == 0) {
    if (::unlink(from.c_str()) != 0) {
      const int error = errno;
      (void)::unlink(to.c_str());
      return std::unexpected("Could not rename document: " + system_text(error));
    }
    return {};
  }
  const int error = errno;
  if (error == EEXIST && is_case_only_rename(from, to)) {
    if (::rename(from.c_str(), to.c_str()) != 0) return std::unexpected("Could not rename document: " + system_text(errno));
    return {};
  }
  return std::unexpected("Could not rename document: " + system_text(error));
}

}  // namespace tavix
