// File access for the word-processing engine's commands that take a path:
// whole files read into memory (with or without a size limit), the first
// bytes of a file, and a document file renamed without ever replacing
// another file. Every failure is one English text naming the path.
//
// Each access first asks the file-access grant of automation: a read root
// and a write root, held for one thread or for the whole process. While no
// grant is held every path may be read and written.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tavix {

// The folders automation may read from and write to; an absent root grants
// nothing of its kind.
struct FileAccessGrant {
  std::optional<std::string> read_root;
  std::optional<std::string> write_root;
};

// A grant's roots in canonical form (absolute, links resolved), each with
// the text its messages show.
struct AutomationGrant {
  struct Root {
    std::string canonical;
    std::string shown;
  };
  std::optional<Root> read_root;
  std::optional<Root> write_root;
};
// The roots made canonical; a root that can't be resolved is kept as
// given, made absolute.
AutomationGrant automation_grant(const FileAccessGrant& grant);

// None when the grant allows reading (`writes` false) or writing the path;
// otherwise the refusal text. The path is resolved through the file system
// (links followed, missing trailing names kept) and must lie inside the
// root, components compared whole.
std::optional<std::string> check_automation_path(const AutomationGrant& grant, std::string_view path, bool writes);

// The process-wide grant, set once: false (and nothing changes) when one is
// set already.
bool set_process_file_access_grant(const FileAccessGrant& grant);

// A grant for the calling thread while the object lives (none: the thread
// is not confined, whatever the process holds); the thread's earlier slot
// comes back afterwards.
class ThreadFileAccess {
public:
  explicit ThreadFileAccess(std::optional<FileAccessGrant> grant);
  ~ThreadFileAccess();
  ThreadFileAccess(const ThreadFileAccess&) = delete;
  ThreadFileAccess& operator=(const ThreadFileAccess&) = delete;

private:
  struct Slot;
  std::unique_ptr<Slot> previous_;
};

// None when the path may be read (written); otherwise the grant's text.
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
