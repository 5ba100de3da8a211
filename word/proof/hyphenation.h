// Hyphenation: the positions inside a run of text where a line may break
// with a hyphen. Positions count characters (Unicode scalar values) from
// the start of the text; a position p allows a hyphen between characters
// p - 1 and p. English words are looked up in the compiled hyphenated-word
// list first and then hyphenated by patterns; Italian, Polish and
// Portuguese use their Liang patterns; Russian, Turkish and Bulgarian use
// syllable rules. The language data is built once, on first use, and is
// read-only afterwards, so any number of threads may hyphenate at once.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "word/proof/language.h"

namespace tavix::word::proof {

struct HyphenationSettings {
  std::uint64_t min_word = 5;    // below 2 acts as 2
  std::uint64_t min_before = 2;  // 0 acts as 1
  std::uint64_t min_after = 2;   // 0 acts as 1
  bool hyphenate_caps = true;
};

std::vector<std::uint64_t> hyphenate_text(std::string_view text, const HyphenationSettings& settings,
                                          ProofLanguage language);
// Candidates before the settings are applied.
std::vector<std::uint64_t> raw_hyphen_points(std::string_view text, ProofLanguage language);
// The manual hyphenation command's entry: English, the settings unchanged.
std::vector<std::uint64_t> hyphenate_english(std::string_view text, const HyphenationSettings& settings);

}  // namespace tavix::word::proof
