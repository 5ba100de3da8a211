// File access for the word-processing engine's commands that take a path:
// whole files read into memory (with or without a size limit), the first
// bytes of a file, and a document file renamed without ever replacing
// another file. Every failure is one English text naming the path.
//
// Each access first asks the file-access policy of automation; while no
// policy is in force (the only case so far) every path may be read and
// written.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace tavix {

// None when the path may be read (written); otherwise the policy's text.
std::optional<std::string> check_read_access(std::string_view path);
std::optional<std::string> check_write_access(std::string_view path);

std::expected<std::string, std::string> read_file_bytes(const std::string& path);
// "{path}: the {what} is larger than {limit / 1 MiB} MB" past the limit; a
// file of exactly `limit` bytes is read. Folders are "{path}: not a file".
std::expected<std::string, std::string> read_file_limited(const std::string& path, std::uint64_t limit,
                                                          std::string_view what);
// At most `limit` bytes from the start of the file.
std::expected<std::string, std::string> read_file_head(const std::string& path, std::uint64_t limit);
// `from` renamed `to` through a hard link, so that an existing `to` is
// never replaced; a change of letter case alone on a file system that
// ignores case is one rename. Failures: "Could not rename document: {}".
std::expected<void, std::string> rename_document_file(const std::string& from, const std::string& to);
// Both in the same folder, names differing only in letter case (Unicode
// lower case), and no entry of the folder named exactly `to`'s name.
bool is_case_only_rename(const std::string& from, const std::string& to);

}  // namespace tavix
