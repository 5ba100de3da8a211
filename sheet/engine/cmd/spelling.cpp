// Spelling against the system word list, and the thesaurus built on it.
//
// No dictionary ships with the program: the English word list that the
// operating system installs under /usr/share/dict is read once per process
// (under the one-time initialisation of a function-local static) and kept
// read-only. Words the user accepts live in the engine options, never in
// the workbook.
#include <unicode/uchar.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

#include "sheet/core/text.h"
#include "common/text/utf8.h"
#include "sheet/engine/cmd/family_helpers.h"
#include "sheet/engine/cmd/flash_fill.h"
#include "sheet/engine/cmd/view_review.h"
#include "sheet/engine/execute.h"
#include "sheet/engine/list_filters.h"
#include "sheet/engine/params.h"

namespace tavix {

namespace {

// Checks the words of text cells against a set of lower-case words, offers corrections one edit
// away, and lists words that share a stem. The command functions read their parameters and answer
// JSON, while the word functions after them take the word set as an argument and hold no state.
// The set is loaded at the first command that needs it and shared from then on; accepted words sit
// apart in the engine options and are consulted next to it. Corrections are not written to the
// sheet here but handed to other commands through execute_command. The catalog at the end ties
// each function to its command name.
constexpr std::size_t kMaxWordListLines = 2'000'000;
constexpr std::size_t kMaxSuggestions = 6;
constexpr std::size_t kMaxSuggestedWordChars = 64;
constexpr std::size_t kIssueLimit = 500;
constexpr std::size_t kMaxThesaurusWords = 20;
constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz";

std::string lower(std::string_view s) { return apply_case(s, CaseMode::Lower); }

// Edits and cuts work on code points rather than bytes, so a multi-byte letter is never split. A
// malformed sequence becomes the replacement character instead of stopping the loop.
std::vector<char32_t> code_points(std::string_view s) {
  std::vector<char32_t> out;
  for (std::size_t pos = 0; pos < s.size();) {
    const utf8::Decoded d = utf8::decode(s, pos);
    pos += d.length;
    out.push_back(d.valid ? d.code : utf8::kReplacement);
  }
  return out;
}

std::string from_code_points(const std::vector<char32_t>& cps) {
  std::string out;
  for (const char32_t c : cps) utf8::append(out, c);
  return out;
}

// The comparison is exact. The loader stores its words in lower case, so callers must lower the
// word first or a capitalised word will not be found.
bool in_list(const std::unordered_set<std::string>& words, const std::string& w) { return words.contains(w); }

// The words of a cell text: runs of letters and apostrophes, apostrophes
// trimmed from both ends.
std::vector<std::string_view> cell_words(std::string_view text) {
  // The results are views into the text, which must outlive them. Anything that is neither a
  // letter nor an apostrophe ends a word: "abc12def" gives "abc" and "def", and "'don't'" gives
  // "don't".
  std::vector<std::string_view> out;
  std::size_t start = 0;
  bool in_word = false;
  const auto finish = [&](std::size_t end) {
    std::string_view w = text.substr(start, end - start);
    while (!w.empty() && w.front() == '\'') w.remove_prefix(1);
    while (!w.empty() && w.back() == '\'') w.remove_suffix(1);
    // A run made only of apostrophes is trimmed to nothing and dropped.
    if (!w.empty()) out.push_back(w);
  };
  for (std::size_t pos = 0; pos < text.size();) {
    const utf8::Decoded d = utf8::decode(text, pos);
    const bool part = d.valid && (d.code == U'\'' || u_isalpha(UChar32(d.code)));
    if (part && !in_word) {
      start = pos;
      in_word = true;
    } else if (!part && in_word) {
      finish(pos);
      in_word = false;
    }
    pos += d.length;
  }
  // A word that reaches the end of the text has no following character to close it, so it is
  // finished here.
  if (in_word) finish(text.size());
  return out;
}

// Words the check passes over: one character, all capitals (NASA), or any
// character outside ASCII (café).
bool passed_over(std::string_view word) {
  // The length is counted in characters, not bytes. An apostrophe is not a capital, so "DON'T"
  // fails the test below and is still checked.
  if (utf8::count(word) < 2) return true;
  bool all_upper = true;
  for (const char c : word) {
    if (static_cast<unsigned char>(c) >= 0x80) return true;
    if (!(c >= 'A' && c <= 'Z')) all_upper = false;
  }
  return all_upper;
}

const std::unordered_set<std::string>& loaded_words() { return system_word_list(); }

// --- commands

CommandResult spelling(EngineState& state, const JsonValue& params) {
  const auto& words = loaded_words();
  if (words.empty()) {
    return command_message("No dictionary is available on this system (Tabellium uses the system word list).");
  }
  auto found = param_target_sheet(state, params);
  if (!found) return std::unexpected(std::move(found.error()));
  const Sheet* sheet = found->sheet;
  const WorkbookWindow* window = state.active_window();
  // The active cell is the fallback for a sheet without a used range. A range parameter takes
  // precedence, then the used range.
  RangeRef area = RangeRef::single(window->active_cell);
  if (param_str(params, "range")) {
    auto ranges = param_range_or_selection(state, params);
    if (!ranges) return std::unexpected(std::move(ranges.error()));
    // Only the first range is checked when several are given.
    area = ranges->empty() ? RangeRef::single(CellRef{}) : ranges->front();
  } else if (auto used = sheet->used_range()) {
    area = *used;
  }
  JsonValue issues = JsonValue::array();
  for (const CellEntry e : sheet->cells.iter_range(area)) {
    // Numbers and formula cells are skipped, even where a formula yields text.
    if (e.cell.formula || !e.cell.value.is_text()) continue;
    const std::string a1 = CellRef{e.row, e.col}.to_a1();
    for (const std::string_view word : cell_words(e.cell.value.as_text())) {
      // The cheap test comes first, so passed-over words cost no lookup. A word that occurs twice
      // in a cell is reported twice.
      if (passed_over(word) || is_known_word(words, state.options.dictionary_words, word)) continue;
      JsonValue suggestions = JsonValue::array();
      for (std::string& s : spelling_suggestions(words, word)) suggestions.push_back(std::move(s));
      issues.push_back(JsonValue{{"cell", a1}, {"word", std::string(word)}, {"suggestions", std::move(suggestions)}});
    }
    // The limit is tested between cells, so the last cell is always reported whole. With 499
    // issues found and three more in the next cell, the answer holds 502.
    if (issues.size() >= kIssueLimit) break;
  }
  const bool done = issues.empty();
  return JsonValue{{"issues", std::move(issues)}, {"done", done}};
}

CommandResult add_to_dictionary(EngineState& state, const JsonValue& params) {
  auto word = param_str(params, "word");
  if (!word) return invalid_params("review.addToDictionary", missing_param_detail("word"));
  auto& list = state.options.dictionary_words;
  // A word that differs from a stored one only in ASCII case is not added again, and the command
  // still succeeds. The spelling is stored as given, since is_known_word also ignores ASCII case
  // for these words.
  const bool known =
      std::any_of(list.begin(), list.end(), [&](const std::string& w) { return equals_ascii_caseless(w, *word); });
  if (!known) list.emplace_back(*word);
  return JsonValue();
}

CommandResult change_spelling(EngineState& state, const JsonValue& params) {
  constexpr std::string_view kId = "review.changeSpelling";
  auto word = param_str(params, "word");
  if (!word) return invalid_params(kId, missing_param_detail("word"));
  auto to = param_str(params, "to");
  if (!to) return invalid_params(kId, missing_param_detail("to"));
  // An absent flag does not equal true and falls through to the single-cell path. With the flag
  // set, the cell parameter is neither needed nor read.
  if (param_bool(params, "all") == true) {
    return execute_command(state, "edit.replace",
                           JsonValue{{"what", *word}, {"with", *to}, {"matchCase", true}, {"all", true}});
  }
  const WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  const std::size_t active = window->workbook->active_sheet;
  auto cell = require_cell_named(state, params, "cell", active, kId);
  if (!cell) return std::unexpected(std::move(cell.error()));
  const Sheet* sheet = window->workbook->sheet(active);
  std::string text = sheet == nullptr ? std::string() : sheet->input_text_at(cell->row, cell->col);
  // Only the first occurrence in the cell's input text is replaced, with case respected. A second
  // one needs another call.
  if (const auto at = text.find(*word); at != std::string::npos) text.replace(at, word->size(), *to);
  return execute_command(state, "cell.set", JsonValue{{"cell", cell->to_a1()}, {"input", text}});
}

CommandResult thesaurus(EngineState&, const JsonValue& params) {
  const std::string_view word = param_str(params, "word").value_or("");
  JsonValue out = JsonValue::array();
  if (lower(word).size() <= 2) return out;  // before the word list is even loaded
  for (std::string& w : thesaurus_words(loaded_words(), word)) out.push_back(std::move(w));
  return out;
}

}  // namespace

// The paths are alternatives in order of preference: the first file that can be read and is
// well-formed UTF-8 supplies the whole set, and later ones are not merged in. If none qualifies
// the set is empty, which the spelling command reports as having no dictionary.
std::unordered_set<std::string> load_word_list(const std::vector<std::string>& paths) {
  std::unordered_set<std::string> words;
  for (const std::string& path : paths) {
    std::ifstream in(path, std::ios::binary);
    if (!in) continue;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad() || !utf8::is_well_formed(text)) continue;
    std::size_t lines = 0;
    for (std::size_t from = 0; from < text.size() && lines < kMaxWordListLines; ++lines) {
      std::size_t lf = text.find('\n', from);
      // A last line without a line feed runs to the end of the text; the step past it then ends
      // the loop.
      if (lf == std::string::npos) lf = text.size();
      std::string_view line(text.data() + from, lf - from);
      if (line.ends_with('\r')) line.remove_suffix(1);
      words.insert(lower(trim_unicode(line)));
      from = lf + 1;
    }
    return words;
  }
  return words;
}

const std::unordered_set<std::string>& system_word_list() {
  static const std::unordered_set<std::string> words = load_word_list(
      {"/usr/share/dict/words", "/usr/share/dict/american-english", "/usr/share/dict/british-english"});
  return words;
}

// Tries the word itself, then the user's words, then the word with a common ending removed. User
// words get no such stripping, so accepting a name does not accept its plural.
bool is_known_word(const std::unordered_set<std::string>& words, const std::vector<std::string>& user_words,
                   std::string_view word) {
  const std::string l = lower(word);
  if (in_list(words, l)) return true;
  if (std::any_of(user_words.begin(), user_words.end(),
                  [&](const std::string& w) { return equals_ascii_caseless(w, word); })) {
    return true;
  }
  for (const std::string_view suffix : {"s", "es", "ed", "ing", "ly", "er", "ers", "'s"}) {
    if (!l.ends_with(suffix)) continue;
    const std::string stem = l.substr(0, l.size() - suffix.size());
    // The added "e" covers endings that swallow one: "making" gives "mak", which is found as
    // "make". The minimum of three bytes keeps short leftovers from matching, such as "b" from
    // "bed".
    if (stem.size() >= 3 && (in_list(words, stem) || in_list(words, stem + "e"))) return true;
  }
  // Covers a "y" that changed in the plural: "cities" gives "cit" and then "city".
  if (l.ends_with("ies") && in_list(words, l.substr(0, l.size() - 3) + "y")) return true;
  return false;
}

// Builds every string one edit away (a letter dropped, two neighbours swapped, a letter replaced
// or inserted) and keeps those in the set. A word of n characters costs 54n + 25 lookups, 295 for
// five letters, which is why very long words are refused.
std::vector<std::string> spelling_suggestions(const std::unordered_set<std::string>& words, std::string_view word) {
  const std::vector<char32_t> l = code_points(lower(word));
  const std::size_t n = l.size();
  std::vector<std::string> found;
  if (n > kMaxSuggestedWordChars) return found;
  const auto consider = [&](const std::vector<char32_t>& candidate) {
    std::string text = from_code_points(candidate);
    if (in_list(words, text)) found.push_back(std::move(text));
  };
  // The loop runs one past the last character because a letter can also be inserted at the end;
  // the other edits need a character at i.
  for (std::size_t i = 0; i <= n; ++i) {
    if (i < n) {
      std::vector<char32_t> c = l;
      c.erase(c.begin() + static_cast<std::ptrdiff_t>(i));
      consider(c);
      if (i + 1 < n) {
        c = l;
        std::swap(c[i], c[i + 1]);
        consider(c);
      }
      for (const char letter : kLetters) {
        c = l;
        c[i] = static_cast<char32_t>(letter);
        consider(c);
      }
    }
    for (const char letter : kLetters) {
      std::vector<char32_t> c = l;
      c.insert(c.begin() + static_cast<std::ptrdiff_t>(i), static_cast<char32_t>(letter));
      consider(c);
    }
  }
  // Different edits can give the same word: dropping any "t" of "lettter" gives "letter". The cut
  // below therefore keeps the first six distinct words in alphabetical order, not the closest
  // ones.
  std::sort(found.begin(), found.end());
  dedup_texts(found);
  if (found.size() > kMaxSuggestions) found.resize(kMaxSuggestions);
  const utf8::Decoded first = utf8::decode(word, 0);
  // The candidates are lower case, so a leading capital is put back: "Teh" suggests "The".
  if (!word.empty() && first.valid && u_isupper(UChar32(first.code))) {
    for (std::string& s : found) {
      const utf8::Decoded head = utf8::decode(s, 0);
      s = apply_case(s.substr(0, head.length), CaseMode::Upper) + s.substr(head.length);
    }
  }
  return found;
}

// Scans the whole set and returns matches in no particular order, so the caller must sort before
// cutting. The length limit counts bytes and allows four more than the query.
std::vector<std::string> word_candidates(const std::unordered_set<std::string>& words, std::string_view prefix,
                                         std::string_view query) {
  std::vector<std::string> out;
  for (const std::string& w : words) {
    if (w.starts_with(prefix) && w != query && w.size() <= query.size() + 4) out.push_back(w);
  }
  return out;
}

std::vector<std::string> thesaurus_words(const std::unordered_set<std::string>& words, std::string_view word) {
  const std::string l = lower(word);
  if (l.size() <= 2) return {};
  const std::vector<char32_t> cps = code_points(l);
  // Drops the last two characters but keeps at least three: "running" gives "runni", "house" gives
  // "hou". The inner test stops the unsigned subtraction from wrapping, and the outer minimum
  // keeps the cut within words of fewer than three characters.
  const std::size_t keep = std::min(cps.size(), std::max<std::size_t>(cps.size() >= 2 ? cps.size() - 2 : 0, 3));
  const std::string stem = from_code_points(std::vector<char32_t>(cps.begin(), cps.begin() + static_cast<std::ptrdiff_t>(keep)));
  std::vector<std::string> out = word_candidates(words, stem, l);
  std::sort(out.begin(), out.end());
  if (out.size() > kMaxThesaurusWords) out.resize(kMaxThesaurusWords);
  return out;
}

std::vector<CommandRecord> spelling_catalog() {
  const auto W = requires_workbook;
  std::vector<CommandRecord> r;
  // The arrow is written as UTF-8 bytes. The space after it also ends the last hex escape, which
  // would otherwise absorb a following hex digit.
  r.push_back(command_record("F7", "review.spelling", "Spelling", {"Review", "Proofing"},
                             "{range?, sheet?} \xE2\x86\x92 misspelled words with cells and suggestions", W, spelling,
                             false, false));
  r.push_back(command_record(std::nullopt, "review.addToDictionary", "Add to Dictionary", {}, "{word}", W,
                             add_to_dictionary, true, false));
  r.push_back(command_record(std::nullopt, "review.changeSpelling", "Change", {}, "{cell, word, to, all?: bool}", W,
                             change_spelling, true, true));
  r.push_back(command_record(std::nullopt, "review.thesaurus", "Thesaurus", {"Review", "Proofing"},
                             "{word} \xE2\x86\x92 related words (words sharing the stem in the dictionary)", W,
                             thesaurus, false, false));
  return r;
}

}  // namespace tavix
