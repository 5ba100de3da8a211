// The custom dictionary, the ignore list and the proofing generation.
#include <algorithm>
#include <atomic>
#include <fstream>
#include <mutex>
#include <shared_mutex>
#include <unistd.h>
#include <unordered_set>

#include "word/proof/detail/text.h"
#include "word/proof/proof.h"

namespace tavix::word::proof {
namespace {

constexpr std::size_t kMaxFileBytes = 1000000;
// Limits the words taken from one file and the set size at which a merge from the file stops;
// insert does not check it.
constexpr std::size_t kMaxWords = 100000;

struct WordSet {
  std::shared_mutex lock;
  std::unordered_set<std::string> words;
};

// Built on first call, which C++ makes thread-safe and which avoids depending on the
// initialisation order of globals.
WordSet& custom_set() {
  static WordSet s;
  return s;
}
WordSet& ignore_set() {
  static WordSet s;
  return s;
}
// Rises when a word set changes or on an explicit bump, so a holder of earlier results can compare
// numbers to see that they are stale.
std::atomic<std::uint64_t> g_generation{0};

void bump() { g_generation.fetch_add(1, std::memory_order_release); }

// Returns true when the word was already there. The generation moves only for a new word, and
// after the lock is released. The word is lower-cased but neither trimmed nor checked here;
// normalize_user_word does that.
bool insert(WordSet& set, std::string_view word) {
  const std::string l = text::lower(word);
  bool fresh;
  {
    std::unique_lock lock(set.lock);
    fresh = set.words.insert(l).second;
  }
  if (fresh) bump();
  return !fresh;
}

}  // namespace

// Takes a single word of 1 to 64 characters. Inner spaces, control characters and U+FFFD, the mark
// of undecodable bytes, refuse the whole entry instead of being removed.
std::optional<std::string> normalize_user_word(std::string_view t) {
  const std::string w = text::trim_space(t);
  const std::size_t n = text::count(w);
  if (n < 1 || n > 64) return std::nullopt;
  for (std::size_t i = 0; i < w.size();) {
    const char32_t c = text::next(w, i);
    if (text::is_space(c) || c <= 0x1F || (c >= 0x7F && c <= 0x9F) || c == 0xFFFD) return std::nullopt;
  }
  return text::lower(w);
}

bool add_custom_word(std::string_view word) { return insert(custom_set(), word); }
bool ignore_word(std::string_view word) { return insert(ignore_set(), word); }

bool remove_custom_word(std::string_view word) {
  const std::string l = text::lower(word);
  bool was;
  {
    std::unique_lock lock(custom_set().lock);
    was = custom_set().words.erase(l) > 0;
  }
  if (was) bump();
  return was;
}

// The key is compared as given, so the caller must pass it in lower case. The two locks are taken
// one after the other, never together.
bool is_user_word(std::string_view w) {
  const std::string key(w);
  {
    std::shared_lock lock(custom_set().lock);
    if (custom_set().words.contains(key)) return true;
  }
  std::shared_lock lock(ignore_set().lock);
  return ignore_set().words.contains(key);
}

std::vector<std::string> custom_words() {
  std::vector<std::string> out;
  {
    std::shared_lock lock(custom_set().lock);
    out.assign(custom_set().words.begin(), custom_set().words.end());
  }
  // Sorting a copy outside the lock gives the saved file a stable order, as the set itself has
  // none.
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<std::string> read_custom_dictionary_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::string bytes(kMaxFileBytes, '\0');
  in.read(bytes.data(), std::streamsize(bytes.size()));
  if (in.bad()) return {};
  // A file shorter than the buffer ends the read with the fail bit but not the bad bit; gcount
  // then gives the real length.
  bytes.resize(std::size_t(in.gcount()));
  const std::string t = text::lossy(bytes);
  std::vector<std::string> out;
  for (std::string_view line : text_lines(t)) {
    if (out.size() >= kMaxWords) break;
    if (auto w = normalize_user_word(line)) out.push_back(std::move(*w));
  }
  return out;
}

// Merges the file into memory before writing, so words another process saved are kept. With a and
// b in the file, c in memory and b in removed, both end up with a and c. The merge stays in memory
// even if writing fails.
std::expected<void, std::error_code> save_custom_dictionary(const std::filesystem::path& path,
                                                            const std::vector<std::string>& removed) {
  std::unordered_set<std::string> R;
  for (const auto& r : removed) R.insert(text::lower(r));
  const auto file_words = read_custom_dictionary_file(path);
  bool changed = false;
  {
    std::unique_lock lock(custom_set().lock);
    auto& words = custom_set().words;
    for (const auto& w : file_words) {
      if (words.size() >= kMaxWords) break;
      if (R.contains(w)) continue;
      // The insert stands first because a true "changed" on the left would short-circuit and skip
      // it. The erase below relies on the same order.
      changed = words.insert(w).second || changed;
    }
    for (const auto& r : R) changed = words.erase(r) > 0 || changed;
  }
  if (changed) bump();
  std::string content;
  for (const auto& w : custom_words()) content += w + "\n";
  std::error_code ec;
  const auto parent = path.parent_path();
  if (!parent.empty()) {
    std::filesystem::create_directories(parent, ec);
    if (ec) return std::unexpected(ec);
  }
  const std::string name = path.has_filename() ? path.filename().string() : "custom-dictionary.txt";
  // The temporary file lies in the target's directory so that the rename stays within one file
  // system and replaces the old file in one step. The process id keeps two processes from sharing
  // it.
  const auto tmp = parent / ("." + name + "." + std::to_string(::getpid()) + ".tmp");
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (out) out.write(content.data(), std::streamsize(content.size()));
    if (out) out.flush();
    if (!out) {
      // The error is captured before the cleanup, which could overwrite errno.
      const std::error_code err(errno ? errno : EIO, std::generic_category());
      std::filesystem::remove(tmp, ec);
      return std::unexpected(err);
    }
  }
  std::filesystem::rename(tmp, path, ec);
  if (ec) {
    // A separate code keeps the cleanup from replacing the rename error that is returned.
    std::error_code ignored;
    std::filesystem::remove(tmp, ignored);
    return std::unexpected(ec);
  }
  return {};
}

std::uint64_t proof_generation() { return g_generation.load(std::memory_order_acquire); }
void bump_proof_generation() { bump(); }

// Empties both sets but leaves the generation number as it is.
void clear_user_words_for_tests() {
  {
    std::unique_lock lock(custom_set().lock);
    custom_set().words.clear();
  }
  std::unique_lock lock(ignore_set().lock);
  ignore_set().words.clear();
}

}  // namespace tavix::word::proof
