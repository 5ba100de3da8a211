/*
 * Builds the state of a file request and reads one folder into it. The request picks the filters,
 * the selected filter decides which files a listing keeps, and the listing replaces the previous
 * one whole, either with sorted entries or with an error text. Changing the filter or the folder
 * therefore has no effect on the entries until the folder is listed again. A separate step settles
 * which file a typed Save As name stands for, or returns a question when its ending and the chosen
 * kind disagree.
 */
#include "word/ui/file_dialogs/file_browser.h"

#include <algorithm>
#include <system_error>

#include <unicode/unistr.h>

#include "common/text/ascii.h"
#include "word/formats/formats.h"
#include "word/ui/editor.h"
#include "word/ui/file_dialogs/file_filters.h"
#include "word/ui/dialog_lists/orders.h"

namespace tavix::word::ui {

namespace fs = std::filesystem;

namespace {

// A file-system name as display text: bytes that are not UTF-8 become U+FFFD.
std::string display_text(const std::string& bytes) {
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(bytes);
  std::string out;
  u.toUTF8String(out);
  return out;
}

// Replacement characters change the bytes, so a string that survives the round trip was valid.
bool valid_utf8(const std::string& s) { return display_text(s) == s; }

}  // namespace

std::vector<FileFilter> file_filters(const FileRequest& request) {
  if (request.kind == FileRequest::Kind::save && request.purpose == "save") return save_type_filters();
  // Any other save offers the suggested name's own ending first: "report.docx" gives "*.docx" and
  // then every file. A name without an ending, or with one that can't be shown as text, gets the
  // catch-all alone.
  if (request.kind == FileRequest::Kind::save) {
    const fs::path name(request.name);
    std::string ext = name.has_extension() ? name.extension().string().substr(1) : std::string();
    if (!ext.empty() && valid_utf8(ext)) return {{"*." + ext, {ext}}, {"All files", {"*"}}};
    return {{"All files", {"*"}}};
  }
  const std::string& p = request.purpose;
  if (p == "font") return {{"Fonts", {"ttf", "otf", "ttc", "otc", "woff", "woff2"}}};
  if (p == "recipients")
    return {{"Recipient lists", {"csv", "tsv", "txt", "xlsx", "xlsm", "xls", "ods"}}, {"All files", {"*"}}};
  if (p == "picture") return {{"Pictures", {"png", "jpg", "jpeg", "gif", "webp", "bmp", "wmf", "emf"}}};
  if (p == "sources") return {{"Word sources", {"xml"}}, {"All files", {"*"}}};
  std::vector<std::string> documents;
  for (std::string_view ext : tavix::document_extensions()) documents.emplace_back(ext);
  return {{"Documents", std::move(documents)},
          {"Word document", {"docx"}},
          {"All files", {"*"}}};
}

std::variant<fs::path, FileBrowser::TypeQuestion> save_target(const fs::path& typed,
                                                              const std::vector<FileFilter>& filters,
                                                              std::size_t chosen) {
  const auto concrete = [](const FileFilter& f) { return !f.extensions.empty() && f.extensions.front() != "*"; };
  // The catch-all filter, or an index past the list, expresses no format, so the typed name
  // stands.
  if (chosen >= filters.size() || !concrete(filters[chosen])) return typed;
  // No ending, or one no kind has ("relazione.finale", part of the name).
  if (std::optional<std::string> with = name_with_chosen_ending(typed.string(), filters, chosen)) return fs::path(*with);
  const FileFilter& kind = filters[chosen];
  const std::string ending = ascii::lowered(typed.extension().string().substr(1));
  const auto holds = [&](const FileFilter& f) {
    return std::find(f.extensions.begin(), f.extensions.end(), ending) != f.extensions.end();
  };
  if (holds(kind)) return typed;
  // The ending is appended, not replaced. With docx chosen and pdf also offered, "report.pdf" asks
  // between "report.pdf" and "report.pdf.docx".
  fs::path with_kind = typed;
  with_kind += "." + kind.extensions.front();
  for (const FileFilter& other : filters)
    if (concrete(other) && holds(other)) return FileBrowser::TypeQuestion{typed, with_kind, other.name, kind.name};
  return with_kind;
}

void file_browser_list_folder(FileBrowser& b, const fs::path& folder) {
  // `folder` may refer to an entry inside `b.listing`, so it must not be read once the listing has
  // been assigned.
  b.folder = folder;
  b.folder_text = display_text(folder.string());
  b.notice.reset();
  b.pending.reset();
  std::error_code ec;
  fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
  if (ec) {
    b.listing = ec.message();
    return;
  }
  // An index past the filters matches no ending, which leaves folders only. The list is static
  // because a reference to it is kept.
  static const std::vector<std::string> kNone;
  const std::vector<std::string>& extensions =
      b.selected_filter < b.filters.size() ? b.filters[b.selected_filter].extensions : kNone;
  const bool all = std::find(extensions.begin(), extensions.end(), "*") != extensions.end();
  FolderListing out;
  std::size_t read = 0;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    // Tested before counting, so a folder of exactly the limit isn't marked truncated. Hidden and
    // unmatched entries count as read too.
    if (read == kMaxEntriesRead) {
      out.truncated = true;
      break;
    }
    ++read;
    const fs::directory_entry& entry = *it;
    const std::string name = display_text(entry.path().filename().string());
    if (name.starts_with(".")) continue;
    std::error_code type_ec;
    // Asks about the link itself, so one whose target is missing still has a status and is listed
    // as a file instead of being skipped.
    const fs::file_status status = entry.symlink_status(type_ec);
    if (type_ec) continue;
    bool is_folder = fs::is_directory(status);
    if (fs::is_symlink(status)) {
      std::error_code target_ec;
      is_folder = fs::is_directory(entry.path(), target_ec) && !target_ec;
    }
    if (!is_folder) {
      const fs::path ext = entry.path().extension();
      const std::string e = ext.empty() ? std::string() : ext.string().substr(1);
      const bool match = all || (!e.empty() && valid_utf8(e) &&
                                 std::any_of(extensions.begin(), extensions.end(),
                                             [&](const std::string& x) { return ascii::iequal(x, e); }));
      if (!match) continue;
    }
    // Reached only by an entry that passed the filter, so `truncated` means at least one more
    // match was left out.
    if (out.entries.size() == kMaxEntriesListed) {
      out.truncated = true;
      break;
    }
    out.entries.push_back({name, entry.path(), is_folder});
  }
  if (out.entries.size() >= 2) {
    // Folders (kind 0) before files, each by its name's bytes (capitals
    // first, as a file system lists them), equal names in reading order.
    std::vector<FileBrowserEntry> keys;
    keys.reserve(out.entries.size());
    for (std::size_t i = 0; i < out.entries.size(); ++i)
      keys.push_back({std::uint8_t(out.entries[i].is_folder ? 0 : 1), out.entries[i].name, i});
    // Only small keys are sorted; `number` is the index in the unsorted list, from which each
    // entry is then moved once.
    sort_file_browser_entries(keys);
    std::vector<FolderEntry> sorted;
    sorted.reserve(keys.size());
    for (const FileBrowserEntry& key : keys) sorted.push_back(std::move(out.entries[key.number]));
    out.entries = std::move(sorted);
  }
  b.listing = std::move(out);
}

FileBrowser file_browser_new(FileRequest request, std::string action, const fs::path& start, bool no_system_dialog) {
  FileBrowser b;
  // The filters and the file name are taken before `request` is moved away, and the listing comes
  // last because it reads the filters.
  b.filters = file_filters(request);
  if (request.kind == FileRequest::Kind::save) b.file_name = request.name;
  b.request = std::move(request);
  b.action = std::move(action);
  b.no_system_dialog = no_system_dialog;
  file_browser_list_folder(b, start);
  return b;
}

}  // namespace tavix::word::ui
