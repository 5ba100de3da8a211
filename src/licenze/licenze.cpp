/*
 * Serves the component list and licence notices built into the program, writes texts into a
 * per-user private folder for an outside viewer, and formats or matches short interface strings.
 * The component list is parsed once and kept, while notice lookups return views straight into the
 * built-in text. A text to be viewed passes through a name check, a folder check and an exclusive
 * file creation before its path is handed on. Failures travel back as ready-made sentences in the
 * chosen language, inside `std::unexpected`, so callers need no errno of their own.
 */
#include "src/licenze/licenze.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "common/text/ascii.h"
#include "common/text/decimal.h"
#include "common/unicode/case_map.h"

namespace tavix::licenze {

namespace detail {
// A namespace-scope const has internal linkage by default; `extern` makes these names refer to
// definitions in another translation unit.
extern const std::string_view kComponentList;
extern const std::string_view kNoticesText;
}  // namespace detail

namespace {

// The Italian text comes before the English one although the flag asks for English; swapping the
// arguments would compile and show the wrong language.
std::string pick(bool english, std::string_view italian, std::string_view english_text) {
  return std::string(english ? english_text : italian);
}

// Why a write failed, in the interface language. The C library's own
// description follows its locale, not the interface's.
std::string write_error_text(int error_number, bool english) {
  switch (error_number) {
    case EACCES:
    case EPERM: return pick(english, "permesso negato", "permission denied");
    case ENOSPC:
    case EDQUOT: return pick(english, "il disco è pieno", "the disk is full");
    case EROFS: return pick(english, "il disco è di sola lettura", "the disk is read-only");
    case ENOENT:
    case ENOTDIR: return pick(english, "la cartella non esiste", "the folder does not exist");
    default: break;
  }
  // Errors without a text of their own keep their number: EIO, 5 on Linux, gives "system error 5".
  return pick(english, "errore di sistema ", "system error ") +
         ascii::decimal_text(static_cast<std::size_t>(error_number));
}

// Closes a descriptor when it goes out of scope.
struct Fd {
  int fd = -1;
  explicit Fd(int f) : fd(f) {}
  // A copy would close the same number twice, and the second close could hit a descriptor opened
  // in between.
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// The effective user id keeps users apart in a shared temporary folder: id 1000 under /tmp gives
// "/tmp/tavix-1000".
std::string folder_path() {
  std::error_code ec;
  std::filesystem::path base = std::filesystem::temp_directory_path(ec);
  if (ec) base = "/tmp";
  return (base / ("tavix-" + ascii::decimal_text(static_cast<std::size_t>(::geteuid())))).string();
}

// Opens the private folder, making it when missing; checks it is a real
// folder of this user that nobody else may enter. Returns the descriptor or
// the error text.
std::expected<int, std::string> open_private_folder(const std::string& path, bool english) {
  // EEXIST is accepted because the folder normally remains from an earlier call; the checks below
  // decide whether it may be used. Only the last path component is made, so a missing parent ends
  // here with ENOENT.
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return std::unexpected(write_error_text(errno, english));
  // O_NOFOLLOW refuses a link in the last component only. Everything after this works on the
  // descriptor, so the folder examined is the one used even if the path is changed meanwhile.
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    // A link in the folder's place reads as ELOOP or ENOTDIR.
    if (errno == ELOOP || errno == ENOTDIR)
      return std::unexpected(pick(english, "la cartella non è privata", "the folder is not private"));
    return std::unexpected(write_error_text(errno, english));
  }
  // The owner must be the effective user, the same id that names the folder and that mkdir gives
  // it.
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) {
    ::close(fd);
    return std::unexpected(pick(english, "la cartella non è privata", "the folder is not private"));
  }
  // Our own folder left open to others (a umask at creation, a hand
  // change): closing it again is safe, as only we may change its mode.
  if ((info.st_mode & 077) != 0 && ::fchmod(fd, 0700) != 0) {
    ::close(fd);
    return std::unexpected(pick(english, "la cartella non è privata", "the folder is not private"));
  }
  // The descriptor stays open and now belongs to the caller, who must close it.
  return fd;
}

// A "/" would lead out of the folder, and a NUL would cut the name short once it is passed as a C
// string.
bool plain_file_name(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

// True for an empty view, so callers must rule out empty fields themselves.
bool ascii_digits(std::string_view s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

std::string_view component_list_text() { return detail::kComponentList; }
std::string_view notices_text() { return detail::kNoticesText; }

std::optional<Component> split_component_line(std::string_view line) {
  const std::size_t first = line.find('\t');
  if (first == std::string_view::npos) return std::nullopt;
  Component c;
  c.name = std::string(line.substr(0, first));
  const std::string_view after = line.substr(first + 1);
  const std::size_t second = after.find('\t');
  if (second == std::string_view::npos) {
    if (after.empty()) return std::nullopt;
    // With a single tab, "zlib\t1.3" gives version "1.3" and rest "1.3".
    c.version = std::string(after);
    c.rest = c.version;
    return c;
  }
  c.version = std::string(after.substr(0, second));
  // Later tabs stay in the rest: "a\t1\tMIT\tsrc" gives "MIT\tsrc", which `component_licence` cuts
  // at its tab.
  c.rest = std::string(after.substr(second + 1));
  return c;
}

// The result points into `component.rest`, so it must not outlive the component or a change to
// that string. Without a tab, `find` gives npos and the whole rest is returned.
std::string_view component_licence(const Component& component) {
  const std::string_view rest = component.rest;
  return rest.substr(0, rest.find('\t'));
}

const std::vector<Component>& components() {
  // Initialisation of a local static runs once even with concurrent first calls, and the returned
  // reference stays valid until the program's static objects are destroyed.
  static const std::vector<Component> list = [] {
    std::vector<Component> out;
    std::string_view text = component_list_text();
    while (!text.empty()) {
      const std::size_t end = text.find('\n');
      const std::string_view line = text.substr(0, end);
      if (std::optional<Component> c = split_component_line(line)) out.push_back(std::move(*c));
      // A last line without a newline has already been handled above; stopping here keeps `end +
      // 1` from wrapping to 0, which would loop forever.
      if (end == std::string_view::npos) break;
      text.remove_prefix(end + 1);
    }
    return out;
  }();
  return list;
}

std::string_view find_notice_in(std::string_view notices, std::string_view name, std::string_view version) {
  std::string needle;
  needle.reserve(name.size() + version.size() + 24);
  // The newlines on both sides anchor the whole heading line, so version "1.2" does not match a
  // heading ending in "1.2.1", and the licence label rules out the same words in running text.
  needle.append("\n").append(name).append(" ").append(version).append("\nLicenza / License:");
  const std::size_t at = notices.find(needle);
  if (at == std::string_view::npos) return {};
  // Skips the newline that opened the needle, so the section begins at the name.
  const std::size_t start = at + 1;
  const std::size_t end = notices.find("\n========", start);
  return notices.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

std::string_view find_notice(std::string_view name, std::string_view version) {
  return find_notice_in(notices_text(), name, version);
}

std::expected<std::string, std::string> private_temp_folder(bool english) {
  const std::string path = folder_path();
  auto fd = open_private_folder(path, english);
  if (!fd) return std::unexpected(fd.error());
  ::close(*fd);
  return path;
}

std::expected<std::string, std::string> write_private_file(const std::string& folder, std::string_view file_name,
                                                           std::string_view text, bool english) {
  // Checked before the folder is touched, so a refused name neither creates a folder nor removes a
  // file.
  if (!plain_file_name(file_name)) return std::unexpected(pick(english, "nome di file non valido", "invalid file name"));
  auto dir = open_private_folder(folder, english);
  if (!dir) return std::unexpected(dir.error());
  // Owns the folder's descriptor through every return below; the unlink and open calls are
  // relative to it, not to the path.
  const Fd dir_fd(*dir);
  const std::string name(file_name);
  // Only this user may write in the folder, so the name removed here cannot
  // come back as someone else's link; the exclusive creation below refuses
  // anything that did appear all the same.
  if (::unlinkat(dir_fd.fd, name.c_str(), 0) != 0 && errno != ENOENT)
    return std::unexpected(write_error_text(errno, english));
  const int fd = ::openat(dir_fd.fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return std::unexpected(write_error_text(errno, english));
  std::size_t written = 0;
  // `write` may take only part of the data, so each round continues at the offset reached. An
  // empty text skips the loop and leaves an empty file.
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Saved first, because the clean-up calls may overwrite errno.
      const int error = errno;
      ::close(fd);
      ::unlinkat(dir_fd.fd, name.c_str(), 0);  // no half-written text is left for a viewer
      return std::unexpected(write_error_text(error, english));
    }
    written += static_cast<std::size_t>(n);
  }
  // Some file systems report a failed write only at close, so the file counts as written only once
  // this succeeds.
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlinkat(dir_fd.fd, name.c_str(), 0);
    return std::unexpected(write_error_text(error, english));
  }
  return folder + "/" + name;
}

std::string open_text_in_viewer(std::string_view file_name, std::string_view text, bool english,
                                const std::function<void(const std::string& path)>& open) {
  const std::string folder = folder_path();
  const std::string path = folder + "/" + std::string(file_name);
  auto written = write_private_file(folder, file_name, text, english);
  if (!written) return pick(english, "Impossibile aprire ", "Cannot open ") + path + ": " + written.error();
  // Reached only after the file is complete and closed. An empty `open` is skipped, and the status
  // line is the same.
  if (open) open(path);
  return pick(english, "Aperto ", "Opened ") + path;
}

std::string clock_text(std::time_t now) {
  std::tm local{};
  if (::localtime_r(&now, &local) == nullptr) return "--:--";
  // Starts as five colons, of which index 2 is kept; 9:05 fills the others with 0, 9, 0 and 5,
  // giving "09:05".
  std::string out(5, ':');
  out[0] = static_cast<char>('0' + local.tm_hour / 10);
  out[1] = static_cast<char>('0' + local.tm_hour % 10);
  out[3] = static_cast<char>('0' + local.tm_min / 10);
  out[4] = static_cast<char>('0' + local.tm_min % 10);
  return out;
}

std::string clock_text() { return clock_text(std::time(nullptr)); }

// For example, 200 rows, 5 columns and a cut preview give "200 rows (the first) · 5 columns" in
// English.
std::string preview_summary_text(std::size_t rows, std::size_t columns, bool cut, bool english) {
  std::string out = ascii::decimal_text(rows);
  if (english)
    out += cut ? " rows (the first) \u00B7 " : " rows \u00B7 ";
  else
    out += cut ? " righe (le prime) \u00B7 " : " righe \u00B7 ";
  out += ascii::decimal_text(columns);
  out += english ? " columns" : " colonne";
  return out;
}

std::string lower_case(std::string_view text) { return locale_lower(text); }

bool filter_item_matches(std::string_view search, std::string_view id, std::string_view label) {
  if (search.empty()) return true;
  // Both sides go through the same lower-casing, so "ROM" finds the label "Roma".
  const std::string needle = lower_case(search);
  if (lower_case(id).find(needle) != std::string::npos) return true;
  return lower_case(label).find(needle) != std::string::npos;
}

std::optional<std::string> iso_date_from_text(std::string_view text) {
  text = ascii::trim(text);
  const std::size_t a = text.find('/');
  if (a == std::string_view::npos) return std::nullopt;
  const std::size_t b = text.find('/', a + 1);
  // Exactly two slashes are required; a third one rejects the text.
  if (b == std::string_view::npos || text.find('/', b + 1) != std::string_view::npos) return std::nullopt;
  const std::string_view day = text.substr(0, a);
  const std::string_view month = text.substr(a + 1, b - a - 1);
  const std::string_view year = text.substr(b + 1);
  // An empty day or month would come out as "00": not a date.
  if (day.empty() || day.size() > 2 || month.empty() || month.size() > 2 || year.size() != 4) return std::nullopt;
  if (!ascii_digits(day) || !ascii_digits(month) || !ascii_digits(year)) return std::nullopt;
  // "3/7/2024" splits into "3", "7" and "2024" and is rebuilt, padded, as "2024-07-03";
  // "31/2/2024" likewise passes as "2024-02-31".
  std::string out(year);
  out += '-';
  if (month.size() == 1) out += '0';
  out += month;
  out += '-';
  if (day.size() == 1) out += '0';
  out += day;
  return out;
}

}  // namespace tavix::licenze
