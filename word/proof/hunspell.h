// Hunspell-format spelling dictionaries: our own reader of the affix
// (.aff) and word-list (.dic) files, the compact read-only model it builds,
// the lookups on it, the loader that decodes the files' character set, and
// the discovery of installed file pairs.
//
// The reader covers a subset of the format: one-character flags, prefix and
// suffix classes (strip, append, continuation flags, conditions), TRY, KEY,
// MAP, REP, FORBIDDENWORD and NOSUGGEST. A file that relies on compounding,
// flag aliases, conversions or a few other options is refused with an error
// naming the line and the keyword ("line 12: COMPOUNDFLAG is not
// supported"); unknown keywords are ignored. The word list never fails:
// malformed entries are skipped.
//
// Invariants of a built dictionary: stems are unique, strictly increasing
// in byte order, 1 to 120 bytes, without "/" or line feed; every stem index
// sits in exactly one slot of the open-addressing table; nothing changes
// after the build, so any number of threads may read one dictionary.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tavix::word::proof {

// A set of up to 128 flags: bit i stands for the i-th character of the
// dictionary's flag alphabet (its distinct flags sorted by code point).
struct FlagMask {
  std::uint64_t lo = 0, hi = 0;
  bool empty() const { return lo == 0 && hi == 0; }
  bool meets(const FlagMask& o) const { return (lo & o.lo) || (hi & o.hi); }
  bool within(const FlagMask& o) const { return !(lo & ~o.lo) && !(hi & ~o.hi); }
  FlagMask operator|(const FlagMask& o) const { return {lo | o.lo, hi | o.hi}; }
  bool operator==(const FlagMask&) const = default;
  void set(unsigned bit) { (bit < 64 ? lo : hi) |= std::uint64_t(1) << (bit % 64); }
};

inline constexpr char32_t kNoFlag = 0xFFFFFFFF;

// One element of an affix condition.
struct ConditionItem {
  enum Kind : std::uint8_t { Any = 0, One = 1, Set = 2 };
  Kind kind = Any;
  bool negated = false;     // Set only
  char32_t character = 0;   // One only
  std::vector<char32_t> members;  // Set only
};

std::expected<std::vector<ConditionItem>, std::string> parse_condition(std::string_view text);
bool condition_item_matches(const ConditionItem& item, char32_t c);

// One PFX or SFX rule line as read.
struct RawAffixRule {
  std::string strip, append, cont_flags;
  char32_t flag = 0;
  bool cross_product = false;
  std::string condition = ".";
};

// The affix file as read.
struct AffixData {
  std::vector<RawAffixRule> prefixes, suffixes;
  std::string try_chars, key;
  std::vector<std::vector<char32_t>> map;
  std::vector<std::pair<std::string, std::string>> rep;
  char32_t forbidden_flag = kNoFlag;
  char32_t nosuggest_flag = kNoFlag;
};

// One word-list entry: the word and its flag characters as written.
struct DicEntry {
  std::string word, flags;
};

// A compiled affix rule.
struct AffixEntry {
  std::string strip, append;
  std::vector<ConditionItem> conditions;
  std::string cont_flags;
  FlagMask class_mask, cont_mask;
  char32_t flag = 0;
  bool cross_product = false;
};

// The suffix rules that share one append text and one strip text.
struct SuffixGroup {
  std::string strip;
  std::vector<std::uint32_t> rules;  // indices into suffixes, increasing
};

// 0 no capital, 1 initial capital only, 2 all capitals, 3 mixed.
enum class CasePattern : std::uint8_t { NoCapital = 0, Initial = 1, AllCapitals = 2, Mixed = 3 };
CasePattern case_pattern(std::string_view word);
std::string capitalize_first(std::string_view text);

std::uint64_t stem_hash(std::string_view bytes);

class HunspellDictionary;

// A scan over the stems from the first one not below a start text.
struct WordScan {
  std::string start;
  const HunspellDictionary* dictionary = nullptr;
  std::size_t next = 0;
  std::size_t count = 0;
  // The next stem, or nothing at the end.
  std::optional<std::string_view> read();
};

class HunspellDictionary {
 public:
  // An empty dictionary (no stems): it stands for a missing one.
  HunspellDictionary();

  static std::expected<HunspellDictionary, std::string> parse(std::string_view aff_text,
                                                               std::string_view dic_text,
                                                               std::vector<std::string> source_labels);
  static std::expected<HunspellDictionary, std::string> build(AffixData affix, std::vector<DicEntry> entries,
                                                               std::vector<std::string> source_labels);

  std::size_t stem_count() const { return flag_set_ids_.size(); }
  std::string_view stem(std::size_t i) const {
    return std::string_view(text_).substr(offsets_[i], offsets_[i + 1] - offsets_[i]);
  }
  const FlagMask& stem_flags(std::size_t i) const { return flag_sets_[flag_set_ids_[i]]; }

  std::optional<FlagMask> lookup_stem(std::string_view word, const FlagMask& exclude) const;
  bool check_word(std::string_view word, const FlagMask& exclude) const;
  bool check(std::string_view word, const FlagMask& exclude) const;
  bool check(std::string_view word) const { return check(word, forbidden_mask_); }
  bool check_suffixed(std::string_view word, const FlagMask& required, const FlagMask& exclude) const;
  bool check_continued(std::string_view word, const FlagMask& allowed, const FlagMask& exclude) const;
  std::vector<std::string> expand_stem(std::string_view stem) const;
  WordScan words_from(std::string_view text) const;

  const FlagMask& forbidden_mask() const { return forbidden_mask_; }
  const FlagMask& nosuggest_mask() const { return nosuggest_mask_; }
  std::uint64_t max_suffix_chars() const { return max_suffix_chars_; }
  const std::vector<char32_t>& flag_alphabet() const { return flag_alphabet_; }
  const std::vector<AffixEntry>& prefixes() const { return prefixes_; }
  const std::vector<AffixEntry>& suffixes() const { return suffixes_; }
  const std::unordered_map<std::string, std::vector<SuffixGroup>>& suffix_index() const { return suffix_index_; }
  std::size_t slot_count() const { return slots_.size(); }
  const std::vector<std::uint32_t>& offsets() const { return offsets_; }
  const std::string& try_chars() const { return try_chars_; }
  const std::string& key() const { return key_; }
  const std::vector<std::vector<char32_t>>& map() const { return map_; }
  const std::vector<std::pair<std::string, std::string>>& rep() const { return rep_; }
  const std::vector<std::string>& source_labels() const { return source_labels_; }

 private:
  std::unordered_map<std::string, std::vector<SuffixGroup>> suffix_index_;
  FlagMask forbidden_mask_, nosuggest_mask_;
  std::uint64_t max_suffix_chars_ = 0;
  std::string text_;
  std::vector<std::uint32_t> offsets_{0};
  std::vector<std::uint16_t> flag_set_ids_;
  std::vector<FlagMask> flag_sets_;
  std::vector<std::uint32_t> slots_;
  std::vector<char32_t> flag_alphabet_;
  std::vector<AffixEntry> prefixes_, suffixes_;
  std::string try_chars_, key_;
  std::vector<std::vector<char32_t>> map_;
  std::vector<std::pair<std::string, std::string>> rep_;
  std::vector<std::string> source_labels_;
};

// The affix file and word list read into records (no build).
std::expected<std::pair<AffixData, std::vector<DicEntry>>, std::string> read_hunspell_texts(std::string_view aff_text,
                                                                                           std::string_view dic_text);
std::expected<AffixEntry, std::string> compile_affix_rule(const RawAffixRule& rule,
                                                          const std::vector<char32_t>& alphabet);

// Loading a file pair found by discovery: both files read whole (at most
// 64 MiB each), decoded by the affix file's SET line and parsed.
std::expected<HunspellDictionary, std::string> load_hunspell_dictionary(const std::string& aff_path,
                                                                         const std::string& dic_path);
std::expected<std::string, std::string> read_dictionary_file(const std::string& path);
std::expected<std::pair<std::string, std::string>, std::string> decode_dictionary_texts(std::string_view aff_bytes,
                                                                                        std::string_view dic_bytes);

// Discovery of installed .aff/.dic pairs.
struct DictionaryFiles {
  std::string aff, dic;
};
std::optional<DictionaryFiles> find_dictionary_files(const std::vector<std::string>& stems);
std::vector<std::string> dictionary_search_dirs(const std::vector<std::string>& extension_names);
std::vector<std::string> extension_folder_names(const std::vector<std::string>& stems);
std::optional<DictionaryFiles> probe_dictionary_dir(const std::string& folder, const std::vector<std::string>& stems);
void set_dictionary_dir(std::optional<std::string> path);

using SharedDictionary = std::shared_ptr<const HunspellDictionary>;

}  // namespace tavix::word::proof
