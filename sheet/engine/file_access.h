// Small routines every file command shares: whole-file reading with a size
// limit, replacing a file only once the new content is complete, the
// absolute form of a path, base64 that accepts pasted data URLs, and the
// pixel size of a PNG or JPEG taken from its header. Failures are texts
// ready to show.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/crypto/crypto.h"

namespace tavix {

// The largest file read: 2 GiB (a file of exactly that size is accepted).
inline constexpr uint64_t kMaxReadFileBytes = 2ull << 30;

// Reads a regular file whole. Anything else (a directory, a pipe, a device)
// is refused without reading, and no more than 2 GiB + 1 byte is ever read,
// even from a file that grows while it is read.
std::expected<std::vector<uint8_t>, std::string> read_file_limited(const std::string& path);
// The same bytes in a string, for the file readers that take one.
std::expected<std::string, std::string> read_file_limited_text(const std::string& path);

// Writes `bytes` to "<path>.sctmp" in the target's folder and renames it over
// the target, so a failure leaves the old file whole. The temporary file is
// created exclusively (a link planted under its name is removed, never
// followed), flushed to stable storage before the rename, and carries the old
// file's permissions.
std::expected<void, std::string> write_file_replacing(const std::string& path, std::span<const uint8_t> bytes);
std::expected<void, std::string> write_file_replacing(const std::string& path, std::string_view bytes);

// The absolute form of a path, made lexically: "." parts and repeated
// separators go, ".." and symbolic links stay. None for an empty path, an
// unreadable current folder or a result that is not UTF-8.
std::optional<std::string> absolute_path_text(const std::string& path);

// Base64 as pasted: a "data:...," prefix is dropped, white space and "=" are
// skipped. None when any other character is outside the alphabet.
std::optional<std::vector<uint8_t>> base64_decode_lenient(std::string_view text);
// Writing base64 is the shared `base64_encode` of common/crypto.

// The last path component ("" when none).
std::string_view path_file_name(std::string_view path) noexcept;

// The extension after the last dot of the file name, ASCII lower-cased;
// "" when there is none.
std::string path_extension_lower(std::string_view path);

// (width, height) from a PNG or JPEG header, without decoding the picture.
std::optional<std::pair<uint32_t, uint32_t>> image_pixel_size(std::span<const uint8_t> bytes);

}  // namespace tavix
