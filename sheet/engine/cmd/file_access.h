// The file access routines that the file commands share: reading a whole
// file with a size bound, writing one so that the old content survives any
// failure, the absolute form of a path, and base64 as pasted by a user.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavix {

// Files above 2 GiB are refused before anything is read.
inline constexpr uint64_t kMaxFileBytes = uint64_t(2) << 30;

// The whole file; else "<path>: <system error>" or "files larger than 2 GB
// aren't supported".
std::expected<std::vector<uint8_t>, std::string> read_file_limited(const std::string& path);

// Writes `<path>.sctmp` in the target's folder, flushes it to the disk and
// renames it over the target: the target is either the old file or the
// whole new one. On failure the temporary file is removed and the message
// is "<path>: <system error>".
std::expected<void, std::string> write_file_replacing(const std::string& path, std::string_view bytes);

// The path made absolute without touching the file system ("." and repeated
// separators dropped, ".." kept); none for "" or when the result is not
// UTF-8.
std::optional<std::string> absolute_path_text(std::string_view path);

// Base64 that may start with a data URL prefix ("data:...,"); white space
// and "=" skipped; none when another character appears.
std::optional<std::vector<uint8_t>> base64_decode_lenient(std::string_view text);

// The last path component ("" when none).
std::string_view path_file_name(std::string_view path) noexcept;

// The extension after the last dot of the file name, ASCII lower-cased;
// "" when there is none.
std::string path_extension_lower(std::string_view path);

}  // namespace tavix
