// The proofing library's entry layer: one paragraph's plain text in, a
// sorted list of spelling and grammar issues out; suggestions for one
// word; the user's custom dictionary and ignore list; the proofing
// generation that tells the layout when cached results are stale.
//
// Offsets are byte offsets into UTF-8 text, end exclusive. Every call owns
// what it builds; the shared state (embedded data, loaded dictionaries,
// the two user lists) is read-only after first use or behind its own
// reader-writer lock, so layout may proof from several threads at once.
//
// check_paragraph: spans merged -> default language (None when the text
// looks Vietnamese) -> words -> spelling per word (address tokens skipped
// on request) -> grammar once per language -> stable sort by (start, end).
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "word/proof/hunspell.h"
#include "word/proof/hyphenation.h"
#include "word/proof/language.h"

namespace tavix::word::proof {

struct LanguageSpan {
  std::uint64_t start = 0, end = 0;
  ProofLanguage language = ProofLanguage::English;
};

struct ProofOptions {
  bool ignoreUppercase = false;
  bool ignoreNumbers = false;
  bool ignoreInternet = false;
};

enum class IssueKind : std::uint8_t { Spelling = 0, Grammar = 1 };

struct ProofIssue {
  std::string message;
  std::vector<std::string> suggestions;
  std::uint64_t start = 0, end = 0;
  IssueKind kind = IssueKind::Spelling;
  ProofLanguage language = ProofLanguage::English;
};

using WordRange = std::pair<std::uint64_t, std::uint64_t>;

std::vector<ProofIssue> check_paragraph(std::string_view text, const std::vector<LanguageSpan>& spans,
                                        const ProofOptions& options, bool check_grammar, bool continues_sentence);
std::vector<WordRange> word_ranges(std::string_view text);
std::vector<WordRange> trim_word_ranges(std::string_view text, const std::vector<WordRange>& ranges);
std::vector<ProofIssue> keep_issues_in_language(std::vector<ProofIssue> issues, const std::vector<LanguageSpan>& spans,
                                                ProofLanguage default_language, ProofLanguage wanted);
bool is_word_correct(std::string_view word, ProofLanguage language, const ProofOptions& options);
bool skip_word(std::string_view word, bool ignore_uppercase, bool ignore_numbers);
std::vector<ProofIssue> grammar_issues(std::string_view text, ProofLanguage language, bool first_word_starts_sentence);
std::vector<std::string> suggest_words(std::string_view word, std::size_t limit, ProofLanguage language);
std::string spelling_message(ProofLanguage language);
// The word ranges of the language modules' grammar rules.
std::vector<WordRange> split_words(std::string_view text);
// The grammar checkers of the language modules: the repeated-word,
// space-before-punctuation and double-space rules, the capital at a
// sentence start and repeated punctuation, with each language's messages
// and the Polish, Russian and Italian word rules; Turkish has rules of its
// own.
std::vector<ProofIssue> module_grammar_issues(ProofLanguage language, std::string_view text, bool sentence_start);

// English, without an installed dictionary.
bool is_base_english_word(std::string_view lower_word);
bool is_known_english_word(std::string_view lower_word);
bool is_english_word_correct(std::string_view word, const ProofOptions& options);
std::vector<std::string> suggest_english(std::string_view word, std::size_t limit);
std::vector<ProofIssue> english_grammar_issues(std::string_view text, bool first_word_starts_sentence);

// Ranking of suggestion candidates and the case of the typed word.
struct SuggestionCandidate {
  std::uint64_t first_key = 0, second_key = 0;
  std::string text;
};
bool suggestion_order(const SuggestionCandidate& a, const SuggestionCandidate& b, std::uint64_t typed_chars);
struct TypedWordFacts {
  bool no_small_letters = false;
  std::uint64_t lower_chars = 0;
  bool starts_with_capital = false;
};
std::vector<std::string> match_typed_case(const std::vector<std::string>& suggestions, std::size_t n,
                                          const TypedWordFacts& typed);
std::vector<std::string> reflexive_forms(const std::vector<std::string>& texts);

// The user's word lists and the proofing generation.
std::optional<std::string> normalize_user_word(std::string_view text);
bool add_custom_word(std::string_view word);     // true when already there
bool remove_custom_word(std::string_view word);  // true when it was there
bool ignore_word(std::string_view word);         // true when already there
bool is_user_word(std::string_view lower_word);
std::vector<std::string> custom_words();
std::vector<std::string> read_custom_dictionary_file(const std::filesystem::path& path);
std::expected<void, std::error_code> save_custom_dictionary(const std::filesystem::path& path,
                                                            const std::vector<std::string>& removed);
std::uint64_t proof_generation();
struct InstalledDictionary {
  ProofLanguage language;
  std::optional<std::string> dic_path;
};
std::vector<InstalledDictionary> installed_dictionaries();
void reload_dictionaries(std::optional<std::string> folder);
// Empties both user lists (tests).
void clear_user_words_for_tests();

// The per-language dictionaries of the language modules: found and loaded
// on first use, kept for the process (six of them until the next reload).
SharedDictionary language_dictionary(ProofLanguage language);
bool check_word_spelling(std::string_view word, ProofLanguage language, bool accept_no_lowercase,
                         bool accept_digits);
// The word checks of the language modules, on a given dictionary.
bool module_check_word(ProofLanguage language, const HunspellDictionary& dictionary, std::string_view word);
// The embedded Russian supplement: the forms of one entry, and the lookup
// (names only when written with a capital).
std::vector<std::string> russian_word_forms(const std::string& base, std::string_view code);
bool is_russian_supplement_word(std::string_view word);
// The Russian word check (its own screening and word-form rules).
bool russian_check_word(const HunspellDictionary& dictionary, std::string_view word);
// The suggesters of the language modules (Italian, Portuguese, Polish,
// Croatian, Russian, and the one Czech and Indonesian share; Turkish has
// its own, turkish_suggest).
std::vector<std::string> module_suggest(ProofLanguage language, const HunspellDictionary& dictionary,
                                        std::string_view word, std::size_t limit);

// Vietnamese-looking text is neither spell-checked as English nor
// hyphenated.
bool is_vietnamese_word(std::string_view word);
bool looks_vietnamese(std::string_view text);

// Spelling of hyphen-joined words.
bool compound_has_unknown_part(const HunspellDictionary& dictionary, std::string_view word);
bool indonesian_compound_has_unknown_part(const HunspellDictionary& dictionary, std::string_view word);

}  // namespace tavix::word::proof
