// The Turkish dictionary: its own small reader of the Turkish .aff/.dic
// pair (decimal flags, suffix rules only) and a lookup that strips one
// suffix. Immutable once parsed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tavix::word::proof {

class TurkishDictionary {
 public:
  struct Rule {
    std::string strip, add, condition;
  };
  // Never fails: lines it cannot use are skipped.
  static TurkishDictionary parse(std::string_view aff, std::string_view dic);
  bool contains(std::string_view word) const;
  std::size_t word_count() const { return words_.size(); }
  const std::unordered_map<std::string, std::vector<std::uint16_t>>& words() const { return words_; }
  std::size_t longest_suffix() const { return longest_suffix_; }

 private:
  std::unordered_map<std::string, std::vector<std::uint16_t>> words_;
  std::unordered_map<std::uint16_t, std::vector<Rule>> rules_;
  std::unordered_map<std::string, std::vector<std::pair<std::uint16_t, std::size_t>>> suffix_index_;
  std::size_t longest_suffix_ = 0;
};

std::vector<std::uint16_t> parse_flag_list(std::string_view text);
std::string turkish_lowercase(std::string_view text);
bool turkish_check_word(const TurkishDictionary& dictionary, std::string_view word);
std::vector<std::string> turkish_suggest(const TurkishDictionary& dictionary, std::string_view word,
                                         std::size_t limit);
// The Turkish capital ("i" becomes "İ", "ı" becomes "I") and the case of
// the typed word.
std::string turkish_capitalize(std::string_view text);
std::string turkish_match_case(std::string_view word, std::string_view candidate);
// The Turkish module's dictionary: found and read on first use, kept until
// the next reload.
std::shared_ptr<const TurkishDictionary> turkish_dictionary();
void reset_turkish_dictionary();

}  // namespace tavix::word::proof
