/*
 * Reads suffix rules and a word list into lookup tables, then decides whether a Turkish word is
 * spelled correctly. parse builds the tables once; contains undoes at most one suffix rule to
 * reach a listed root, and turkish_check_word wraps it with the exemptions for short words,
 * numbers, user words, apostrophes and hyphens. One process-wide dictionary sits in g_slot behind
 * g_lock: it is loaded on first request, handed out as a shared pointer and dropped by the reset,
 * after which the next request loads again.
 */
#include "word/proof/tr/dictionary.h"

#include <mutex>
#include <shared_mutex>

#include "word/proof/detail/text.h"
#include "word/proof/detail/word_helpers.h"
#include "word/proof/hunspell.h"
#include "word/proof/log.h"
#include "word/proof/proof.h"

namespace tavix::word::proof {

std::string_view trim_word_edges(std::string_view w);
std::string_view trim_apostrophes(std::string_view w);

namespace {

// Accepts one leading plus sign and then one to five decimal digits. Five digits reach at most
// 99999, so v cannot overflow before the range check, which turns away a value such as 70000.
std::optional<std::uint16_t> flag_of(std::string_view f) {
  if (f.starts_with('+')) f.remove_prefix(1);
  if (f.empty() || f.size() > 5) return std::nullopt;
  std::uint32_t v = 0;
  for (char c : f) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + std::uint32_t(c - '0');
  }
  if (v > 65535) return std::nullopt;
  return std::uint16_t(v);
}

bool unsigned_number(std::string_view f) {
  if (f.empty()) return false;
  for (char c : f)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

// Stops at the first entry that is no flag and keeps those before it: "12,7,x,9" gives 12 and 7.
// An empty text or a trailing comma ends the list the same way.
std::vector<std::uint16_t> parse_flag_list(std::string_view t) {
  std::vector<std::uint16_t> out;
  std::size_t at = 0;
  while (at <= t.size()) {
    std::size_t comma = t.find(',', at);
    if (comma == std::string_view::npos) comma = t.size();
    auto f = flag_of(t.substr(at, comma - at));
    if (!f) break;
    out.push_back(*f);
    at = comma + 1;
  }
  return out;
}

TurkishDictionary TurkishDictionary::parse(std::string_view aff, std::string_view dic) {
  TurkishDictionary d;
  for (auto line : text_lines(aff)) {
    const auto f = text::space_fields(line);
    if (f.size() < 4 || f[0] != "SFX") continue;
    const auto flag = flag_of(f[1]);
    if (!flag) continue;
    // A group header such as "SFX 12 Y 3" has the same four fields as a rule without a condition.
    // The Y or N followed by a plain number tells it apart, so it does not become a suffix "3".
    if (f.size() == 4 && (f[2] == "Y" || f[2] == "N") && unsigned_number(f[3])) continue;
    Rule r;
    // A lone "0" in the strip or add field stands for an empty string.
    r.strip = f[2] == "0" ? std::string() : std::string(f[2]);
    r.add = f[3] == "0" ? std::string() : std::string(f[3]);
    r.condition = f.size() > 4 ? std::string(f[4]) : std::string(".");
    // Counted in characters, not bytes, because contains steps back through the word by
    // characters.
    d.longest_suffix_ = std::max(d.longest_suffix_, text::count(r.add));
    d.rules_[*flag].push_back(std::move(r));
  }
  // Maps each added ending to the rules that produce it, as flag and position. Positions rather
  // than pointers keep the index valid when the dictionary is moved or copied.
  for (const auto& [flag, rules] : d.rules_)
    for (std::size_t k = 0; k < rules.size() && k <= 65535; ++k) d.suffix_index_[rules[k].add].emplace_back(flag, k);
  const auto lines = text_lines(dic);
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const std::string line = text::trim_space(lines[n]);
    // Only the first line may be the word count; a bare number further down is taken as a word.
    if (n == 0 && unsigned_number(line)) continue;
    if (line.empty()) continue;
    const std::size_t slash = line.find('/');
    // A word listed twice keeps the flags of its last line, since the assignment replaces the
    // earlier list.
    if (slash == std::string::npos) d.words_[line] = {};
    else d.words_[line.substr(0, slash)] = parse_flag_list(std::string_view(line).substr(slash + 1));
  }
  return d;
}

// Tries each ending from zero characters up to the longest known suffix. For "kitabı" and a rule
// that strips "p" and adds "bı", the two-character ending leaves "kita", the strip text is put
// back to give "kitap", and the word passes if "kitap" carries that rule's flag.
bool TurkishDictionary::contains(std::string_view w) const {
  if (w.empty() || words_.empty()) return false;
  if (words_.contains(std::string(w))) return true;
  const std::size_t n = text::count(w);
  const std::size_t limit = std::min(n, longest_suffix_);
  std::size_t cut = w.size();
  std::string root;
  for (std::size_t m = 0; m <= limit; ++m) {
    if (m > 0) {
      // Stray continuation bytes count as characters but are no
      // boundaries: the front can run out before m reaches the limit.
      if (cut == 0) break;
      std::size_t b = cut - 1;
      while (b > 0 && !text::boundary(w, b)) --b;
      cut = b;
    }
    auto it = suffix_index_.find(std::string(w.substr(cut)));
    if (it == suffix_index_.end()) continue;
    for (const auto& [flag, index] : it->second) {
      root.assign(w.substr(0, cut));
      root += rules_.at(flag)[index].strip;
      auto word = words_.find(root);
      if (word == words_.end()) continue;
      for (auto f : word->second)
        if (f == flag) return true;
    }
  }
  return false;
}

// The dotted and dotless i are handled before the general mapping, which would turn "I" into "i":
// "ISI" must become "ısı".
std::string turkish_lowercase(std::string_view t) {
  std::string out;
  for (std::size_t i = 0; i < t.size();) {
    const char32_t c = text::next(t, i);
    if (c == U'I') text::append(out, U'ı');
    else if (c == U'İ') out += 'i';
    else
      for (char32_t l : text::lower_char(c)) text::append(out, l);
  }
  return out;
}

bool turkish_check_word(const TurkishDictionary& d, std::string_view word) {
  // With no words loaded everything passes, so a missing dictionary does not mark the whole text
  // as wrong.
  if (d.word_count() == 0) return true;
  const std::string_view w = trim_apostrophes(trim_word_edges(word));
  if (text::count(w) <= 1) return true;
  bool digit = false, letter = false;
  for (std::size_t i = 0; i < w.size();) {
    const char32_t c = text::next(w, i);
    digit = digit || (c >= '0' && c <= '9');
    letter = letter || text::is_letter(c);
  }
  if (digit || !letter) return true;
  const std::string tl = turkish_lowercase(w);
  // User words are stored under text::lower, which can differ from the Turkish lower case for a
  // word with "I", so both forms are looked up.
  if (is_user_word(tl) || is_user_word(text::lower(w))) return true;
  if (d.contains(w) || d.contains(tl)) return true;
  // Only the part before the apostrophe is checked: "Ankara'da" passes when "Ankara" does,
  // whatever ending follows.
  if (const auto split = split_at_apostrophe(w)) {
    const std::string& prefix = split->first;
    if (d.contains(prefix) || d.contains(turkish_lowercase(prefix))) return true;
  }
  if (w.find('-') != std::string_view::npos) {
    // Each piece goes through the full check again. A piece holds no hyphen, so the recursion goes
    // no deeper than one level.
    return !some_piece_fails(w, U'-', [&](std::string_view part) { return turkish_check_word(d, part); });
  }
  return false;
}

namespace {
std::shared_mutex g_lock;
std::shared_ptr<const TurkishDictionary> g_slot;

std::shared_ptr<const TurkishDictionary> load() {
  auto empty = std::make_shared<const TurkishDictionary>();
  auto files = find_dictionary_files({"tr_TR", "tr-TR", "tr"});
  if (!files) {
    log(LogLevel::Info, "pennavelo_proof::tr", "Turkish spelling: no Hunspell tr_TR dictionary installed");
    return empty;
  }
  auto aff = read_dictionary_file(files->aff);
  auto dic = read_dictionary_file(files->dic);
  std::string error;
  if (!aff) error = aff.error();
  else if (!dic) error = dic.error();
  else if (!text::valid_utf8(*aff)) error = files->aff + ": not UTF-8";
  else if (!text::valid_utf8(*dic)) error = files->dic + ": not UTF-8";
  if (!error.empty()) {
    log(LogLevel::Warning, "pennavelo_proof::tr", "Turkish spelling: " + error);
    return empty;
  }
  return std::make_shared<const TurkishDictionary>(TurkishDictionary::parse(*aff, *dic));
}
}  // namespace

std::shared_ptr<const TurkishDictionary> turkish_dictionary() {
  {
    std::shared_lock lock(g_lock);
    if (g_slot) return g_slot;
  }
  // Files are read without holding the lock, so other callers are not blocked meanwhile. Two
  // threads may both load; the first to store wins and the other returns that copy. An empty
  // dictionary from a failed load is kept too, so the files are not tried again until a reset.
  auto fresh = load();
  std::unique_lock lock(g_lock);
  if (!g_slot) g_slot = std::move(fresh);
  return g_slot;
}

// Callers that already hold the old dictionary keep it alive through their shared pointer.
void reset_turkish_dictionary() {
  std::unique_lock lock(g_lock);
  g_slot.reset();
}

}  // namespace tavix::word::proof
