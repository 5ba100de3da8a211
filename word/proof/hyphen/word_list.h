// The compiled hyphenated-word list: lower-case English words with their
// allowed breaks, stored as a raw-deflate stream of front-coded records
// after the magic "WLHYPH1\n". Each record: a prefix length byte (bytes
// taken over from the previous decoded text), a suffix, a LF; the decoded
// text is the word with "-" at every allowed break. Records are in byte
// order of the words without hyphens; lookups are binary searches.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavix::word::proof {

struct HyphenatedWordList {
  std::string words;                       // all stored words back to back
  std::vector<std::uint32_t> ends{0};      // word k spans ends[k]..ends[k+1]
  std::vector<std::uint64_t> masks;        // bit i: a break after i characters
  std::size_t count = 0;
};

struct HyphenatedEntry {
  std::string word;
  std::uint64_t mask = 0;
};
// A decoded text split into its word and break mask.
HyphenatedEntry parse_hyphenated_entry(std::string_view entry);

// Loading from the compressed bytes (raw deflate).
std::expected<HyphenatedWordList, std::string> load_hyphenated_word_list(std::string_view compressed);
// Loading from the inflated bytes (the magic and records).
std::expected<HyphenatedWordList, std::string> parse_hyphenated_word_list(std::string_view data);
std::optional<std::uint64_t> lookup_hyphen_mask(const HyphenatedWordList& list, std::string_view word);
std::string_view word_at(const HyphenatedWordList& list, std::size_t k);

}  // namespace tavix::word::proof
