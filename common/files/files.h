// Whole files in memory and files replaced safely. A read takes a regular
// file whole up to a limit (a file of exactly the limit is read; one that
// grows past it while read is refused); a replacement writes a temporary
// file in the target's folder and renames it over the target, so a failed
// write leaves the old file whole. Failures are values with an English
// text that begins with the path.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavix::files {

struct ReadFailure {
  std::string text;         // "{path}: {reason}"
  bool too_large = false;   // past the limit
};

// A regular file whole; a folder, a pipe or a device is refused unread.
std::expected<std::string, ReadFailure> read_whole_file(const std::string& path, uint64_t limit);
std::expected<std::vector<uint8_t>, ReadFailure> read_whole_file_bytes(const std::string& path, uint64_t limit);

// Writes `bytes` to "{path}{suffix}" in the target's folder and renames it
// over the target. The temporary file is created exclusively (a link planted
// under its name is removed, never followed), flushed to stable storage
// before the rename, and carries the old file's permissions; a new file
// gets 0666 less the umask.
std::expected<void, std::string> replace_file(const std::string& path, std::span<const uint8_t> bytes,
                                              std::string_view suffix = ".sctmp");
std::expected<void, std::string> replace_file(const std::string& path, std::string_view bytes,
                                              std::string_view suffix = ".sctmp");

// Takes the next piece of a file's bytes; false once a write has failed.
using FilePieceSink = std::function<bool(std::string_view)>;
// Writes a file's bytes piece by piece through the sink it is given; its
// error is the reason it could not make them all.
using FileContent = std::function<std::expected<void, std::string>(const FilePieceSink&)>;
// replace_file for bytes made while they are written, so a large file is
// never held whole in memory. The target is left as it was when `content`
// fails (its text is the error) or a write fails.
std::expected<void, std::string> replace_file_written(const std::string& path, const FileContent& content,
                                                      std::string_view suffix = ".sctmp");

}  // namespace tavix::files
