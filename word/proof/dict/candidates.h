// The suggestion candidate list of one request: repeats and the word
// itself dropped, a spelling accepted only when every blank-separated
// piece is a dictionary word (a capitalised first letter costs one
// priority point), the best priority kept per accepted text with the
// acceptance order that set it. Lower priorities are better.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "word/proof/hunspell.h"

namespace tavix::word::proof {

struct SuggestionCandidates {
  std::string word;
  SharedDictionary dictionary;
  std::set<std::string> seen;
  std::map<std::string, std::pair<std::uint32_t, std::uint64_t>> accepted;
  std::uint64_t counter = 0;
};

// Plain variant: excludes forbidden words.
void add_candidate(SuggestionCandidates& list, std::string_view candidate, std::uint32_t priority);
// Strict variant: excludes forbidden and no-suggest words.
void add_candidate_strict(SuggestionCandidates& list, std::string_view candidate, std::uint32_t priority);
void accept_candidate(SuggestionCandidates& list, std::string_view text, std::uint32_t priority);
// The entry both variants end with: the counter advanced, the text entered
// or given the lower priority. The plain suggesters enter the spellings
// they found in the dictionary themselves through it.
void enter_candidate(SuggestionCandidates& list, std::string_view text, std::uint32_t priority);

}  // namespace tavix::word::proof
