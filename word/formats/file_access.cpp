/*
 * Guards path access with a read root and a write root, then reads or renames files with POSIX
 * calls. A check first finds the grant in force, the thread's slot before the process's, then
 * resolves the path through the file system and compares it with the root by components. The read
 * functions and the rename ask for access before they touch the file. The process grant is set at
 * most once and stays allocated, while a thread's grant follows the nesting of ThreadFileAccess
 * objects.
 */
#include "word/formats/file_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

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
    // One read may return less than was asked, so the request is worked out anew each time. With a
    // limit of 100000 the first asks for 65536 bytes and, if it is filled, the second for 34464.
    const std::size_t want = std::size_t(std::min<std::uint64_t>(sizeof buf, limit - out.size()));
    const ssize_t got = ::read(fd, buf, want);
    if (got < 0) {
      // A signal interrupted the call before any byte arrived; that is no error, so the read is
      // repeated.
      if (errno == EINTR) continue;
      return std::unexpected(failure(path, errno));
    }
    if (got == 0) break;
    out.append(buf, std::size_t(got));
  }
  return out;
}

std::expected<std::string, std::string> read_path(const std::string& path, std::uint64_t limit) {
  // O_CLOEXEC keeps the descriptor from passing to a program that this process starts meanwhile.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(failure(path, errno));
  // The result is held in a local so that the descriptor is closed after success and failure
  // alike.
  auto bytes = read_open_file(fd, path, limit);
  ::close(fd);
  return bytes;
}

std::string lowered(const std::string& s) {
  std::string out;
  // ICU's toLower without an argument follows the default locale, so the result for some letters
  // depends on it.
  icu::UnicodeString::fromUTF8(s).toLower().toUTF8String(out);
  return out;
}

namespace fs = std::filesystem;

bool has_root(const AutomationGrant& g, bool writes) { return writes ? g.write_root.has_value() : g.read_root.has_value(); }

// Whether every component of the root leads the path's components.
bool contains(const fs::path& root, const fs::path& path) {
  // Whole components are compared, not characters: root "/a/b" holds "/a/b" and "/a/b/c" but not
  // "/a/bc".
  auto p = path.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++p) {
    if (r->empty()) continue;  // a trailing separator
    if (p == path.end() || *p != *r) return false;
  }
  return true;
}

// The grant in force on this thread: the thread's slot when it is set
// (empty: not confined), else the process's.
struct GrantSlot {
  bool set = false;
  std::shared_ptr<const AutomationGrant> grant;
};
thread_local GrantSlot t_slot;
std::atomic<const AutomationGrant*> g_process_grant{nullptr};

std::shared_ptr<const AutomationGrant> grant_in_force() {
  if (t_slot.set) return t_slot.grant;
  // The acquire load pairs with the release store in set_process_file_access_grant, so a thread
  // that sees the pointer also sees the finished grant behind it.
  const AutomationGrant* process = g_process_grant.load(std::memory_order_acquire);
  // The process grant lives as long as the process: no owner to count.
  if (process) return std::shared_ptr<const AutomationGrant>(std::shared_ptr<void>(), process);
  return nullptr;
}

std::optional<std::string> check_access(std::string_view path, bool writes) {
  // Holding the shared pointer keeps the grant alive until the check ends.
  const std::shared_ptr<const AutomationGrant> grant = grant_in_force();
  if (!grant) return std::nullopt;
  return check_automation_path(*grant, path, writes);
}

AutomationGrant::Root root_of(const std::string& folder) {
  std::error_code ec;
  fs::path canonical = fs::canonical(folder, ec);
  // A folder that can't be resolved, such as one not created yet, is made absolute and tidied as
  // text alone: its links are not followed.
  if (ec) canonical = fs::absolute(folder, ec).lexically_normal();
  return {canonical.string(), folder};
}

}  // namespace

AutomationGrant automation_grant(const FileAccessGrant& grant) {
  AutomationGrant out;
  if (grant.read_root) out.read_root = root_of(*grant.read_root);
  if (grant.write_root) out.write_root = root_of(*grant.write_root);
  return out;
}

std::optional<std::string> check_automation_path(const AutomationGrant& grant, std::string_view path_text,
                                                 bool writes) {
  const std::string text(path_text);
  if (!has_root(grant, writes)) {
    return std::string("automation filesystem access is not granted: ") + (writes ? "write" : "read") +
           " authority is absent: " + text;
  }
  if (text.empty()) return std::string("automation path rejected: path is empty");
  const auto cannot_resolve = [&text](const std::error_code& ec) {
    return "automation path rejected: cannot resolve " + text + ": " + ec.message();
  };
  std::error_code ec;
  // A relative path is taken from the process's current folder.
  const fs::path given = fs::absolute(fs::path(text), ec);
  if (ec) return cannot_resolve(ec);
  // "." steps go; ".." steps stay for the file system to resolve.
  fs::path current;
  for (const fs::path& part : given) {
    if (part != ".") current /= part;
  }
  std::vector<fs::path> trailing;  // missing names below `current`, nearest last
  fs::path resolved;
  // Finds the longest leading part that exists, then puts the missing names back. For
  // "/work/new/a.docx" with only "/work" present, `trailing` collects "a.docx" and then "new";
  // read backwards onto the canonical "/work", they give the full path again with the links in its
  // existing part resolved.
  for (;;) {
    std::error_code canon_ec;
    fs::path canonical = fs::canonical(current, canon_ec);
    if (!canon_ec) {
      resolved = std::move(canonical);
      for (auto it = trailing.rbegin(); it != trailing.rend(); ++it) resolved /= *it;
      break;
    }
    std::error_code status_ec;
    // symlink_status looks at the link itself, so a link whose target is missing still counts as
    // existing here although canonical failed. Treating it as a missing name would compare the
    // link's place with the root instead of its target's.
    const fs::file_status st = fs::symlink_status(current, status_ec);
    if (!status_ec && fs::exists(st)) {
      if (fs::is_symlink(st)) return "automation path rejected: a link that leads nowhere: " + text;
      return cannot_resolve(canon_ec);
    }
    // Only a plain "not found" lets the search go up a level; another error leaves unknown what
    // the name is.
    if (status_ec && st.type() != fs::file_type::not_found) return cannot_resolve(status_ec);
    const fs::path name = current.filename();
    // A ".." can't be resolved below a folder that isn't there, and putting it into `trailing`
    // would let it step out of the compared path.
    if (name == "..") return "automation path rejected: parent traversal below a folder that doesn't exist: " + text;
    // Each pass takes one name off, so the loop ends here at the latest, when no name or parent is
    // left.
    if (name.empty() || name == "." || !current.has_parent_path() || current.parent_path() == current) {
      return cannot_resolve(canon_ec);
    }
    trailing.push_back(name);
    current = current.parent_path();
  }
  // has_root above has made sure that the chosen root is present.
  const AutomationGrant::Root& root = writes ? *grant.write_root : *grant.read_root;
  if (contains(fs::path(root.canonical), resolved)) return std::nullopt;
  return std::string("automation path rejected: outside the ") + (writes ? "write" : "read") + " root " + root.shown +
         ": " + text;
}

bool set_process_file_access_grant(const FileAccessGrant& grant) {
  // The lock joins the test and the store, so of two callers at the same moment only one sets the
  // grant.
  static std::mutex once;
  std::lock_guard lock(once);
  if (g_process_grant.load(std::memory_order_acquire)) return false;
  // Deliberately kept for the life of the process: grant_in_force hands out this raw pointer
  // without counting owners.
  g_process_grant.store(new AutomationGrant(automation_grant(grant)), std::memory_order_release);
  return true;
}

// Defined here because GrantSlot is local to this source file; the header only declares the name.
struct ThreadFileAccess::Slot {
  GrantSlot slot;
};

// The old slot is copied before it is overwritten, and the destructor puts it back. Nested objects
// must therefore end in reverse order, on the thread that made them, since t_slot belongs to one
// thread.
ThreadFileAccess::ThreadFileAccess(std::optional<FileAccessGrant> grant)
    : previous_(std::make_unique<Slot>(Slot{t_slot})) {
  // Set even when no grant is given: a set slot with a null grant is what frees the thread from
  // the process grant.
  t_slot.set = true;
  t_slot.grant = grant ? std::make_shared<const AutomationGrant>(automation_grant(*grant)) : nullptr;
}

ThreadFileAccess::~ThreadFileAccess() { t_slot = std::move(previous_->slot); }

std::optional<std::string> check_read_access(std::string_view path) { return check_access(path, false); }
std::optional<std::string> check_write_access(std::string_view path) { return check_access(path, true); }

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
  // A file already too large is refused before any of it is read.
  if (std::uint64_t(info.st_size) > limit) {
    return std::unexpected(path + ": the " + std::string(what) + " is larger than " + std::to_string(limit / 1048576) +
                           " MB");
  }
  // The file may grow while it is read: what lies past the limit is not.
  auto bytes = read_path(path, limit + 1);
  // One byte beyond the limit was asked for, which tells a file of exactly `limit` bytes from a
  // longer one: with a limit of 100, a result of 101 bytes is refused.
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
  // Folders are compared as written, so two spellings of the same folder count as different; names
  // without a folder part were answered false above.
  if (a.parent_path() != b.parent_path()) return false;
  const std::string na = a.filename().string(), nb = b.filename().string();
  if (na == nb || lowered(na) != lowered(nb)) return false;
  std::error_code ec;
  const std::filesystem::path folder = a.parent_path().empty() ? std::filesystem::path(".") : a.parent_path();
  std::filesystem::directory_iterator it(folder, ec);
  if (ec) return false;
  // On a file system that ignores case, renaming "a.docx" to "A.docx" finds the target "existing",
  // yet the folder lists only "a.docx". An entry spelled exactly like the new name is a file of
  // its own and must not be replaced.
  for (const auto& entry : it) {
    if (entry.path().filename().string() == nb) return false;
  }
  return true;
}

std::expected<void, std::string> rename_document_file(const std::string& from, const std::string& to) {
  // The old name needs both rights, since its content is carried over and the name removed; the
  // new name needs the write right.
  if (auto refused = check_read_access(from)) return std::unexpected(std::move(*refused));
  if (auto refused = check_write_access(from)) return std::unexpected(std::move(*refused));
  if (auto refused = check_write_access(to)) return std::unexpected(std::move(*refused));
  // link fails when the target exists, in one step with creating it, so no other program can slip
  // a file in between a test and the rename.
  if (::link(from.c_str(), to.c_str()) == 0) {
    if (::unlink(from.c_str()) != 0) {
      // Saved before the next unlink can change errno. That unlink takes the new name back,
      // leaving the file under its old name alone.
      const int error = errno;
      (void)::unlink(to.c_str());
      return std::unexpected("Could not rename document: " + system_text(error));
    }
    return {};
  }
  // Saved because the folder listing in is_case_only_rename may change errno before the message is
  // built.
  const int error = errno;
  if (error == EEXIST && is_case_only_rename(from, to)) {
    if (::rename(from.c_str(), to.c_str()) != 0) return std::unexpected("Could not rename document: " + system_text(errno));
    return {};
  }
  return std::unexpected("Could not rename document: " + system_text(error));
}

}  // namespace tavix
