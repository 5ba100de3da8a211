// The editor's built-in file browser: its state for one file request, with
// the filters that suit the request, and the listing of one folder.
//
// A listing never fails: an unreadable folder becomes its error text,
// unreadable entries are skipped, hidden entries (".name") never show, and
// a folder is read up to its first 100,000 entries and listed up to 5,000
// matching ones (`truncated` then says so). Folders come first, then files,
// each by their full Unicode lower-case names, ties in reading order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "word/ui/host.h"
#include "word/ui/widgets.h"

namespace tavix::word::ui {

struct FileRequest {
  enum class Kind { open, open_many, save } kind = Kind::open;
  std::string purpose = "document";  // open and open_many
  std::string name;                  // save
};

struct FolderEntry {
  std::string name;
  std::filesystem::path path;
  bool is_folder = false;
  friend bool operator==(const FolderEntry&, const FolderEntry&) = default;
};

struct FolderListing {
  std::vector<FolderEntry> entries;
  bool truncated = false;
};

inline constexpr std::size_t kMaxEntriesRead = 100000;
inline constexpr std::size_t kMaxEntriesListed = 5000;

struct FileBrowser {
  FileRequest request;
  std::optional<std::string> notice;
  std::filesystem::path folder;
  std::string folder_text;
  std::string file_name;
  FieldCaret name_caret;  // the caret in the name box, which always has the keys
  std::vector<FileFilter> filters;
  std::variant<FolderListing, std::string> listing;  // the entries, or why the folder can't be read
  std::optional<std::string> pending;
  std::string action;
  // The document's generation when the browser opened: a save is refused
  // when the document was replaced meanwhile.
  std::uint64_t generation = 0;
  std::size_t selected_filter = 0;
  // A name whose ending is another kind's than the one chosen: the two
  // files it could be saved as, waiting for the user to pick one.
  struct TypeQuestion {
    std::filesystem::path as_named, as_chosen;
    std::string named, chosen;  // the kinds' names
  };
  std::optional<TypeQuestion> type_question;
  bool no_system_dialog = false;
  bool first_frame = true;
  // The window's highlighted row and the first row in view.
  std::size_t highlighted = 0;
  std::size_t first_row = 0;
};

// The filters of a request; the first is selected. A document's Save As
// (purpose "save") offers the kinds it is saved as.
std::vector<FileFilter> file_filters(const FileRequest& request);
// The file a Save As writes for `typed` with filter `chosen` of `filters`
// selected: a name without an ending takes the chosen kind's (as does one
// whose ending names no kind offered); one ending as the chosen kind, or
// any name while every file is shown, is kept. A name ending as another
// offered kind gives the question which of the two it is.
std::variant<std::filesystem::path, FileBrowser::TypeQuestion> save_target(const std::filesystem::path& typed,
                                                                          const std::vector<FileFilter>& filters,
                                                                          std::size_t chosen);

FileBrowser file_browser_new(FileRequest request, std::string action, const std::filesystem::path& start,
                             bool no_system_dialog);
void file_browser_list_folder(FileBrowser& browser, const std::filesystem::path& folder);

}  // namespace tavix::word::ui
