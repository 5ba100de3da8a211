// Finding an installed .aff/.dic pair: the folder order decides before the
// stem order. Only file metadata is consulted.
#include <cstdlib>
#include <mutex>
#include <shared_mutex>
#include <sys/stat.h>

#include "word/proof/hunspell.h"

namespace tavix::word::proof {
namespace {

// Finds a dictionary pair by probing folders in a fixed order. find_dictionary_files derives
// extension folder names from the stems, builds the folder list and returns the first complete
// pair. The override set by set_dictionary_dir is shared by the whole process and is searched
// first; readers copy it under a shared lock, and the setter takes the lock exclusively.
std::shared_mutex g_override_lock;
std::optional<std::string> g_override;

std::string join(const std::string& a, const std::string& b) {
  if (b.starts_with('/')) return b;
  if (a.empty() || a.ends_with('/')) return a + b;
  return a + "/" + b;
}

bool regular_file(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

// Just the first stem counts: "de_DE" gives "dict-de" and "dict-de-DE", while "de" gives the
// single name "dict-de".
std::vector<std::string> extension_folder_names(const std::vector<std::string>& stems) {
  if (stems.empty()) return {};
  const std::string& first = stems[0];
  const std::size_t cut = first.find_first_of("_-");
  std::string a = "dict-" + first.substr(0, cut);
  std::string whole = first;
  for (char& ch : whole)
    if (ch == '_') ch = '-';
  std::string b = "dict-" + whole;
  if (a == b) return {a};
  return {a, b};
}

std::vector<std::string> dictionary_search_dirs(const std::vector<std::string>& names) {
  std::vector<std::string> dirs;
  {
    std::shared_lock lock(g_override_lock);
    // The path is copied, so the lock is released before any folder is probed.
    if (g_override) dirs.push_back(*g_override);
  }
  // A variable that is unset or empty adds no folder.
  if (const char* env = std::getenv("PENNAVELO_DICTIONARIES"); env && *env) dirs.emplace_back(env);
  if (const char* home = std::getenv("HOME"); home && *home) dirs.push_back(join(home, ".local/share/hunspell"));
  for (const char* fixed : {"/usr/share/hunspell", "/usr/share/myspell", "/usr/share/myspell/dicts",
                            "/usr/local/share/hunspell", "/usr/local/share/myspell"})
    dirs.emplace_back(fixed);
  for (const char* base : {"/usr/lib/libreoffice/share/extensions", "/opt/libreoffice/share/extensions"})
    for (const auto& n : names) dirs.push_back(join(base, n));
  return dirs;
}

std::optional<DictionaryFiles> probe_dictionary_dir(const std::string& folder, const std::vector<std::string>& stems) {
  for (const auto& s : stems) {
    DictionaryFiles f{join(folder, s + ".aff"), join(folder, s + ".dic")};
    // Both files must be present; a lone .aff moves the search on to the next stem.
    if (regular_file(f.aff) && regular_file(f.dic)) return f;
  }
  return std::nullopt;
}

std::optional<DictionaryFiles> find_dictionary_files(const std::vector<std::string>& stems) {
  if (stems.empty()) return std::nullopt;
  for (const auto& dir : dictionary_search_dirs(extension_folder_names(stems)))
    if (auto f = probe_dictionary_dir(dir, stems)) return f;
  return std::nullopt;
}

void set_dictionary_dir(std::optional<std::string> path) {
  std::unique_lock lock(g_override_lock);
  g_override = std::move(path);
}

}  // namespace tavix::word::proof
