#include "sheet/engine/file_access.h"

#include "sheet/core/utf8.h"
#include "common/memory/huge_pages.h"
#include "sheet/model/base64.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <type_traits>

namespace tavix {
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

uint32_t be32(std::span<const uint8_t> b, std::size_t at) {
  return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | uint32_t(b[at + 3]);
}
uint32_t be16(std::span<const uint8_t> b, std::size_t at) { return uint32_t(b[at]) << 8 | uint32_t(b[at + 1]); }

}  // namespace

namespace {

// Reads into any contiguous byte buffer (a byte vector, or a string that
// the readers take without another copy).
template <typename Buffer>
std::expected<Buffer, std::string> read_limited(const std::string& path) {
  // O_NONBLOCK: opening a pipe must not wait for a writer; the type check
  // below refuses it anyway.
  Fd file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)};
  if (file.fd < 0) return std::unexpected(system_message(path, errno));
  struct stat st {};
  if (::fstat(file.fd, &st) != 0) return std::unexpected(system_message(path, errno));
  if (S_ISDIR(st.st_mode)) return std::unexpected(system_message(path, EISDIR));
  if (!S_ISREG(st.st_mode)) return std::unexpected(path + ": not a regular file");
  const auto too_large = [] { return std::string("files larger than 2 GB aren't supported"); };
  if (static_cast<uint64_t>(st.st_size) > kMaxReadFileBytes) return std::unexpected(too_large());

  Buffer out;
  if constexpr (std::is_same_v<Buffer, std::string>) {
    // Read over at once: no zeroing pass over a large file first.
    out.resize_and_overwrite(static_cast<std::size_t>(st.st_size), [](char*, std::size_t n) { return n; });
  } else {
    out.resize(static_cast<std::size_t>(st.st_size));
  }
  advise_huge_block(out.data(), out.size());
  std::size_t have = 0;
  // One byte past the limit tells a file that grew while being read.
  const std::size_t most = static_cast<std::size_t>(kMaxReadFileBytes) + 1;
  while (true) {
    if (have == out.size()) {
      if (out.size() >= most) break;
      // Full as the metadata said: a one-byte probe tells whether the file
      // grew, so a file that did not is never copied into a larger buffer.
      uint8_t probe = 0;
      const ssize_t p = ::read(file.fd, &probe, 1);
      if (p < 0) {
        if (errno == EINTR) continue;
        return std::unexpected(system_message(path, errno));
      }
      if (p == 0) break;
      out.resize(std::min(most, std::max<std::size_t>(out.size() * 2, have + 65536)));
      out[have++] = static_cast<typename Buffer::value_type>(probe);
      continue;
    }
    const ssize_t n = ::read(file.fd, reinterpret_cast<uint8_t*>(out.data()) + have, out.size() - have);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(system_message(path, errno));
    }
    if (n == 0) break;
    have += static_cast<std::size_t>(n);
  }
  if (have > kMaxReadFileBytes) return std::unexpected(too_large());
  out.resize(have);
  return out;
}

}  // namespace

std::expected<std::vector<uint8_t>, std::string> read_file_limited(const std::string& path) {
  return read_limited<std::vector<uint8_t>>(path);
}

std::expected<std::string, std::string> read_file_limited_text(const std::string& path) {
  return read_limited<std::string>(path);
}

std::expected<void, std::string> write_file_replacing(const std::string& path, std::span<const uint8_t> bytes) {
  const std::string temp = path + ".sctmp";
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
  if (!write_all(file.fd, bytes)) return fail("writing");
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

std::optional<std::string> absolute_path_text(const std::string& path) {
  if (path.empty()) return std::nullopt;
  std::string base;
  if (!path.starts_with('/')) {
    std::error_code ec;
    const auto cwd = std::filesystem::current_path(ec);
    if (ec) return std::nullopt;
    base = cwd.native();
  }
  std::string out;
  const auto add = [&](std::string_view s) {
    std::size_t start = 0;
    while (start <= s.size()) {
      const auto slash = std::min(s.find('/', start), s.size());
      const std::string_view part = s.substr(start, slash - start);
      start = slash + 1;
      if (part.empty() || part == ".") continue;
      out.push_back('/');
      out.append(part);
    }
  };
  add(base);
  add(path);
  if (out.empty()) out = "/";
  if (!utf8::is_well_formed(out)) return std::nullopt;
  return out;
}

std::optional<std::vector<uint8_t>> base64_decode_lenient(std::string_view text) {
  const auto comma = text.find(',');
  if (text.starts_with("data:") && comma != std::string_view::npos && comma > 4) text.remove_prefix(comma + 1);
  return bytes_from_base64(text);
}


std::optional<std::pair<uint32_t, uint32_t>> image_pixel_size(std::span<const uint8_t> b) {
  if (b.size() >= 4 && b[0] == 0x89 && b[1] == 0x50 && b[2] == 0x4E && b[3] == 0x47) {
    if (b.size() < 24) return std::nullopt;
    return std::pair{be32(b, 16), be32(b, 20)};
  }
  if (b.size() >= 2 && b[0] == 0xFF && b[1] == 0xD8) {
    std::size_t p = 2;
    while (p + 9 < b.size()) {
      if (b[p] != 0xFF) {
        ++p;
        continue;
      }
      const uint8_t m = b[p + 1];
      if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) {
        return std::pair{be16(b, p + 7), be16(b, p + 5)};
      }
      p += 2 + be16(b, p + 2);
    }
  }
  return std::nullopt;
}

std::expected<void, std::string> write_file_replacing(const std::string& path, std::string_view bytes) {
  return write_file_replacing(path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

std::string_view path_file_name(std::string_view path) noexcept {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string path_extension_lower(std::string_view path) {
  const std::string_view name = path_file_name(path);
  const std::size_t dot = name.find_last_of('.');
  if (dot == std::string_view::npos) return {};
  std::string ext(name.substr(dot + 1));
  for (char& c : ext) {
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  return ext;
}

}  // namespace tavix
