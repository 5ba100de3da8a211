/*
 * Turns paths, pasted text and raw file bytes into plain results for file commands, keeping no
 * state between calls. Disk reads and replacements are delegated to the `files` helpers; both read
 * forms pass the same size limit and turn a failure into text through one function. The path,
 * base64 and picture routines report failure as an empty optional instead of a message.
 */
#include "sheet/engine/file_access.h"

#include "common/text/split.h"
#include "common/text/utf8.h"
#include "common/files/files.h"
#include "common/json/base64.h"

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

// The caller must ensure that at + 3 is inside the span. Each byte is widened before its shift, so
// a top byte of 0x80 or more never reaches a sign bit.
uint32_t be32(std::span<const uint8_t> b, std::size_t at) {
  return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | uint32_t(b[at + 3]);
}
uint32_t be16(std::span<const uint8_t> b, std::size_t at) { return uint32_t(b[at]) << 8 | uint32_t(b[at + 1]); }

}  // namespace

namespace {

std::string read_failure_text(files::ReadFailure failure) {
  if (failure.too_large) return "files larger than 2 GB aren't supported";
  return std::move(failure.text);
}

}  // namespace

std::expected<std::vector<uint8_t>, std::string> read_file_limited(const std::string& path) {
  auto read = files::read_whole_file_bytes(path, kMaxReadFileBytes);
  if (!read) return std::unexpected(read_failure_text(std::move(read.error())));
  return std::move(*read);
}

std::expected<std::string, std::string> read_file_limited_text(const std::string& path) {
  auto read = files::read_whole_file(path, kMaxReadFileBytes);
  if (!read) return std::unexpected(read_failure_text(std::move(read.error())));
  return std::move(*read);
}

std::expected<void, std::string> write_file_replacing(const std::string& path, std::span<const uint8_t> bytes) {
  return files::replace_file(path, bytes);
}

std::optional<std::string> absolute_path_text(const std::string& path) {
  if (path.empty()) return std::nullopt;
  std::string base;
  // Only a relative path needs the current folder: from /home/u, "./a//b" becomes "/home/u/a/b".
  if (!path.starts_with('/')) {
    std::error_code ec;
    const auto cwd = std::filesystem::current_path(ec);
    if (ec) return std::nullopt;
    base = cwd.native();
  }
  std::string out;
  const auto add = [&](std::string_view s) {
    for (const std::string_view part : split_at(s, '/')) {
      if (part.empty() || part == ".") continue;
      out.push_back('/');
      out.append(part);
    }
  };
  add(base);
  add(path);
  // Separators are written only before a kept part, so "/" leaves nothing and the root must be put
  // back.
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
    // Width and height are the first fields of the IHDR chunk, at bytes 16 to 23.
    if (b.size() < 24) return std::nullopt;
    return std::pair{be32(b, 16), be32(b, 20)};
  }
  if (b.size() >= 2 && b[0] == 0xFF && b[1] == 0xD8) {
    std::size_t p = 2;
    // The furthest read below is p + 8, the low byte of the width, so this bound covers every
    // access in the loop.
    while (p + 9 < b.size()) {
      if (b[p] != 0xFF) {
        ++p;
        continue;
      }
      const uint8_t m = b[p + 1];
      // Start-of-frame markers hold the size; C4, C8 and CC lie in the same range but are not
      // frames.
      if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) {
        // Height is stored before width, so the offsets are swapped to return width first.
        return std::pair{be16(b, p + 7), be16(b, p + 5)};
      }
      // The segment length counts its own two bytes but not the marker: at p = 2 with length 16,
      // the next marker is at 20.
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
  // A dot at the start counts too: ".profile" gives "profile", while "name." gives "".
  if (dot == std::string_view::npos) return {};
  std::string ext(name.substr(dot + 1));
  for (char& c : ext) {
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  return ext;
}

}  // namespace tavix
