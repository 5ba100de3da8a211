// The user's settings file, impostazioni.json: recent files, the language of
// the interface and of function names, the certified-mail mailbox settings
// the last window placement and the interface size.
//
// Reading never fails: a missing, unreadable or damaged file gives the
// defaults, and the damaged file stays on disk untouched until the program
// next saves settings. Saving replaces the whole file through a temporary
// file in the same folder, so a failed save leaves the old file whole; its
// failures are not reported to the user.
//
// The mailbox password is never among these records: it lives only in the
// system key store.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

#include "src/shell/options.h"

namespace tavix {

// The language of the interface texts and of worksheet function names,
// stored as "It" or "En".
enum class FormulaLang : unsigned char { It, En };

// The certified-mail (PEC) mailbox, without its password.
struct PecConfig {
  std::string host = "imaps.pec.aruba.it";
  std::uint16_t port = 993;
  std::string user;
  std::uint32_t days = 60;  // how many days back the mailbox is searched

  bool operator==(const PecConfig&) const = default;
};

// The window record is the one the window options read (options.h).
using WindowState = WindowRecord;

inline constexpr std::size_t kMaxRecentFiles = 10;

struct AppSettings {
  std::vector<std::string> recent;  // newest first, at most kMaxRecentFiles, no path twice
  FormulaLang formula_lang = FormulaLang::It;
  PecConfig pec;
  std::optional<WindowState> window;
  // The size of menus and buttons: 1, 1.25 or 1.5 (View ▸ "Dimensione
  // interfaccia"); a stored value outside 1..1.5 reads as 1.
  float interface_zoom = 1.0f;
  // The name new comments and tracked changes are signed with ("" : the
  // system account's full name).
  std::string user_name;
};

bool operator==(const AppSettings& a, const AppSettings& b);

// The product's folder and the older folder that is only ever read.
inline constexpr std::string_view kSettingsFolder = "Tavix";
inline constexpr std::string_view kOlderSettingsFolder = "Tessmoor";
inline constexpr std::string_view kSettingsFileName = "impostazioni.json";

// base / folder / impostazioni.json, the base being APPDATA when set, else
// XDG_CONFIG_HOME when set, else HOME/.config; none when none of the three is
// set. A variable counts as set even when its value is empty.
std::optional<std::filesystem::path> settings_path(std::string_view folder);

// The settings of the "Tavix" file; the "Tessmoor" file only when the first
// cannot be read at all (a file that is read but fails to parse gives the
// defaults, with no second try).
AppSettings load_settings();

// Writes the whole record to the "Tavix" file, creating its folders; any
// failure leaves the old file as it was and is otherwise ignored.
void save_settings(const AppSettings& settings);

// Puts `path` first in the recent list (removing an equal entry, keeping at
// most kMaxRecentFiles) and saves the settings at once, with `save` (the
// application passes its own, which tests replace; none saves nothing).
void remember_recent_file(AppSettings& settings, std::string_view path,
                          const std::function<void(const AppSettings&)>& save = save_settings);

// --- What the functions above are built from. ---

// Strict reading of the file's text: one JSON object with only white space
// after it, no key twice in any object, every known key of its type; a
// missing key takes its default and an unknown key is skipped. The error
// names the first fault ("duplicate field `port`", "missing field `height`").
std::expected<AppSettings, std::string> parse_settings(std::string_view text);

// The file's text: pretty JSON with two spaces of indentation, keys in their
// fixed order, window coordinates in their shortest float32 form.
std::string format_settings(const AppSettings& settings);

// The recent-list rule of remember_recent_file, without saving. A path that
// is not UTF-8 text cannot be stored in the file and leaves the list as it is.
void add_recent_file(AppSettings& settings, std::string_view path);

// Reads the file at `path` when it exists and is UTF-8 text; none otherwise.
std::optional<std::string> read_settings_text(const std::filesystem::path& path);

// Who may read a file written by write_file_replacing: only the user (the
// settings), or as the user's other files: a new file gets 0666 less the
// process's umask, a replaced one keeps the old file's permissions.
enum class FileAccess : uint8_t { Private, AsUserFiles };

// The process's file-creation mask, read without changing it.
mode_t current_umask();

// Writes `text` to `path` through a fresh file beside it that is then
// renamed over it: the old file stays whole when anything fails. The
// folder is made when missing. The error names the step and the system's
// reason.
std::expected<void, std::string> write_file_replacing(const std::filesystem::path& path, std::string_view text,
                                                      FileAccess access = FileAccess::AsUserFiles);

// Writes the settings to `path` through a temporary file in the same folder,
// renamed over the old file once fully written and flushed.
std::expected<void, std::string> write_settings_file(const std::filesystem::path& path,
                                                     const AppSettings& settings);

}  // namespace tavix
