// The language data carried inside the program, each piece built on first
// use behind a once-guard and kept, read-only, until the process ends.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>

#include "word/proof/hyphen/patterns.h"
#include "word/proof/hyphen/word_list.h"

namespace tavix::word::proof {

const PatternSet& italian_patterns();
const PatternSet& polish_patterns();
const PatternSet& portuguese_patterns();
const PatternSet& english_patterns();
// The compiled English word list; an empty list when it cannot be loaded
// (the error is logged once under "pennavelo_proof::hyphen").
const HyphenatedWordList& english_word_list();
const std::unordered_set<std::string>& english_supplement();

// The raw embedded bytes (tests and benchmarks).
std::string_view embedded_english_word_list();
std::string_view embedded_pattern_text(std::string_view name);  // "it", "pl", "pt", "en-us"

// Counts of pattern sets built so far (tests).
int pattern_sets_built();

// The supplement's line reader.
std::unordered_set<std::string> read_word_lines(std::string_view text);
// The loader of the word list with its failure logged (the embedded list's
// path, shared with tests).
HyphenatedWordList load_word_list_or_log(std::string_view compressed);

}  // namespace tavix::word::proof
