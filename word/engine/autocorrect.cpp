// AutoCorrect's state, its built-in tables and the text rules the
// corrections rely on.
#include "word/engine/autocorrect.h"

#include <algorithm>
#include <array>

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "common/text/ascii.h"
#include "word/engine/text_helpers.h"
#include "word/proof/letters.h"

namespace tavix::word {

namespace {

// Decides what a typed word is replaced with and whether a sentence has just ended. Built-in
// tables are constant; the state holds the user's own entries plus lists of built-in ones switched
// off, and lookups merge the two on each call. `word_before_period` and `ends_sentence` cut out
// the last word in the same way, so an exception learnt from an undo can match later. Exceptions
// are compared in lower case, so `ends_sentence` should get a list such as `effective_exceptions`
// returns.
constexpr std::array<std::pair<std::string_view, std::string_view>, 42> kBuiltinEntries{{
    {"teh", "the"},
    {"adn", "and"},
    {"recieve", "receive"},
    {"recieved", "received"},
    {"seperate", "separate"},
    {"definately", "definitely"},
    {"occured", "occurred"},
    {"untill", "until"},
    {"wich", "which"},
    {"becuase", "because"},
    {"thier", "their"},
    {"alot", "a lot"},
    {"accomodate", "accommodate"},
    {"acheive", "achieve"},
    {"beleive", "believe"},
    {"calender", "calendar"},
    {"goverment", "government"},
    {"tommorow", "tomorrow"},
    {"wierd", "weird"},
    {"i", "I"},
    {"dont", "don't"},
    {"cant", "can't"},
    {"wont", "won't"},
    {"didnt", "didn't"},
    {"doesnt", "doesn't"},
    {"isnt", "isn't"},
    {"(c)", "\u00A9"},
    {"(r)", "\u00AE"},
    {"(tm)", "\u2122"},
    {"...", "\u2026"},
    {"->", "\u2192"},
    {"-->", "\u2192"},
    {"<-", "\u2190"},
    {"=>", "\u21D2"},
    {":)", "\u263A"},
    {":-)", "\u263A"},
    {":(", "\u2639"},
    {":-(", "\u2639"},
    {":|", "\U0001F610"},
    {"1/2", "\u00BD"},
    {"1/4", "\u00BC"},
    {"3/4", "\u00BE"},
}};

// Each must be lower case and keep its final period, because `ends_sentence` looks up the lowered
// word with its period. The array size must match the list, or empty strings fill the rest.
constexpr std::array<std::string_view, 24> kBuiltinExceptions{
    "e.g.", "i.e.", "etc.", "vs.", "cf.", "mr.", "mrs.", "ms.", "dr.", "st.", "no.", "approx.",
    "fig.", "p.",   "pp.",  "jr.", "sr.", "ca.", "inc.", "ltd.", "co.", "vol.", "a.m.", "p.m."};

// Compared with case intact, so "CDs" matches and "CDS" does not.
constexpr std::array<std::string_view, 10> kBuiltinInitialCaps{"CDs", "IDs", "PCs", "TVs", "DJs",
                                                               "GBs", "KBs", "MBs", "TBs", "VMs"};

bool is_ascii_space(char c) { return c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == ' '; }

// Steps back a whole UTF-8 character, not a byte; an empty text gives 0.
char32_t last_char(std::string_view s) { return s.empty() ? 0 : utf8_at(s, utf8_prev(s, s.size())).first; }
std::string_view drop_last_char(std::string_view s) { return s.substr(0, utf8_prev(s, s.size())); }

std::string_view trim_end_space(std::string_view s) {
  while (!s.empty() && is_unicode_space(last_char(s))) s = drop_last_char(s);
  return s;
}
// The last word, words separated by ASCII white space.
std::string_view last_ascii_word(std::string_view s) {
  // Text ending in white space gives an empty word, so callers trim the end first.
  std::size_t i = s.size();
  while (i > 0 && !is_ascii_space(s[i - 1])) --i;
  return s.substr(i);
}


// Tells word entries such as "dont" from symbol entries such as "(c)", which `lookup` offers in
// any language.
bool only_letters_and_apostrophes(std::string_view s) {
  return !any_code_point(s, [](char32_t c) { return c != U'\'' && !proof::text::is_letter(c); });
}

bool only_lower_letters(std::string_view s) {
  return !s.empty() && !any_code_point(s, [](char32_t c) { return !proof::text::is_small(c); });
}

bool is_fraction(std::string_view from) { return from == "1/2" || from == "1/4" || from == "3/4"; }

template <class List>
bool contains(const List& list, std::string_view s) {
  return std::find(list.begin(), list.end(), s) != list.end();
}


}  // namespace

// --- text rules

bool is_opening_mark(char32_t c) {
  // Straight quotes have no direction, so they count as opening marks here and as closing marks
  // below.
  return c == U'"' || c == U'\'' || c == 0x201C || c == 0x2018 || c == U'(' || c == U'[';
}
bool is_closing_mark(char32_t c) {
  return c == U'"' || c == U'\'' || c == 0x201D || c == 0x2019 || c == U')' || c == U']';
}

// Bares the punctuation inside quotes or brackets: `done.")` becomes `done.`.
std::string_view trim_closing_quotes(std::string_view s) {
  while (!s.empty() && is_closing_mark(last_char(s))) s = drop_last_char(s);
  return s;
}
std::string_view trim_opening_quotes(std::string_view s) {
  while (!s.empty() && is_opening_mark(utf8_at(s, 0).first)) s.remove_prefix(utf8_at(s, 0).second);
  return s;
}
bool is_sentence_end_mark(char32_t c) {
  return c == U'.' || c == U',' || c == U';' || c == U':' || c == U'!' || c == U'?' || is_closing_mark(c);
}
std::string_view trim_sentence_end(std::string_view s) {
  while (!s.empty() && is_sentence_end_mark(last_char(s))) s = drop_last_char(s);
  return s;
}

bool is_single_word(std::string_view text) {
  if (trim_unicode_space(text).empty()) return false;
  // The limit counts characters, not bytes, so accented words are not cut short.
  if (utf8_count(text) > 255) return false;
  // U+FFFC is Unicode's object replacement character; text with an object in it is not a word.
  return !any_code_point(text, [](char32_t c) { return is_unicode_space(c) || c == 0xFFFC; });
}

// Gives the form exceptions are kept in, period included: `see "Approx. ` loses its final space,
// then its opening quote, and becomes `approx.`. Without a period at the end the result is empty.
std::string word_before_period(std::string_view text) {
  std::string_view s = trim_closing_quotes(trim_end_space(text));
  if (s.empty() || s.back() != '.') return {};
  return lower_text(trim_opening_quotes(last_ascii_word(s)));
}

std::string lower_char(char32_t c, bool turkic) {
  if (c == U'I' && turkic) return "\u0131";
  // Full case mapping would give an i followed by a combining dot; a plain i is returned in any
  // language.
  if (c == 0x130) return "i";
  return full_case_map(c, false);
}

std::string upper_char(char32_t c, bool turkic) {
  if (c == U'i' && turkic) return "\u0130";
  return full_case_map(c, true);
}

std::string lower_text(std::string_view text) {
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
  u.toLower(icu::Locale::getRoot());
  std::string out;
  u.toUTF8String(out);
  return out;
}

bool ends_sentence(std::string_view before, std::span<const std::string> exceptions) {
  // Nothing but space before the word means it starts the text, which counts as a sentence start.
  if (trim_unicode_space(before).empty()) return true;
  // The space must already be there: "end." is not yet a sentence end, "end. " is.
  if (!is_unicode_space(last_char(before))) return false;
  std::string_view s = trim_closing_quotes(trim_end_space(before));
  if (s.empty()) return false;
  const char end = s.back();
  if (end != '.' && end != '!' && end != '?') return false;
  // A row of dots is a pause, so "Wait... " doesn't end a sentence.
  if (s.ends_with("..") || s.ends_with("\u2026")) return false;
  std::string_view word = trim_opening_quotes(last_ascii_word(s));
  // A single capital and its mark, as in "J. ", is taken for an initial.
  if (utf8_count(word) == 2 && proof::text::is_capital(utf8_at(word, 0).first)) return false;
  return !contains(exceptions, lower_text(word));
}

bool capitalisable_word(std::string_view word, char32_t trigger) {
  std::string_view stem = word;
  while (!stem.empty() && stem.back() == '.') stem.remove_suffix(1);
  // A single letter with a period, such as "a.", may be an abbreviation or a list label and is
  // left alone; "a" before another trigger passes.
  if ((trigger == U'.' || word.ends_with('.')) && utf8_count(stem) < 2) return false;
  if (word.empty()) return false;
  // These would fail the inner-period test at the end, so they are accepted first.
  if (word == "e.g." || word == "i.e.") return true;
  if (!proof::text::is_small(utf8_at(word, 0).first)) return false;
  for (std::size_t i = 0; i < word.size();) {
    auto [c, len] = utf8_at(word, i);
    const bool mark = c == U'\'' || c == 0x2019 || c == U'-' || c == U'.';
    // Digits, symbols and any capital refuse the word, so deliberate spellings such as "mRNA" stay
    // as typed.
    if ((!proof::text::is_letter(c) && !mark) || proof::text::is_capital(c)) return false;
    i += len;
  }
  // A period inside the word refuses it: "a.m." has the stem "a.m".
  return stem.find('.') == std::string_view::npos;
}

bool is_ordinal(std::string_view word) {
  std::size_t digits = 0;
  while (digits < word.size() && word[digits] >= '0' && word[digits] <= '9') ++digits;
  // Nine digits at most, then exactly two bytes of suffix.
  if (digits < 1 || digits > 9 || word.size() != digits + 2) return false;
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < digits; ++i) value = value * 10 + static_cast<std::uint64_t>(word[i] - '0');
  const std::string_view suffix = word.substr(digits);
  const std::uint64_t hundred = value % 100, ten = value % 10;
  std::string_view want = "th";
  // 11 to 13 take "th" in every hundred: 111 leaves 11 and wants "th", while 121 leaves 21 and
  // wants "st".
  if (hundred < 11 || hundred > 13) {
    if (ten == 1) want = "st";
    else if (ten == 2) want = "nd";
    else if (ten == 3) want = "rd";
  }
  return suffix == want;
}

// --- the state

std::span<const std::pair<std::string_view, std::string_view>> AutoCorrectState::builtin_entries() {
  return kBuiltinEntries;
}
std::span<const std::string_view> AutoCorrectState::builtin_exceptions() { return kBuiltinExceptions; }
std::span<const std::string_view> AutoCorrectState::builtin_initial_caps_exceptions() { return kBuiltinInitialCaps; }

std::optional<std::string> AutoCorrectState::lookup(std::string_view word, bool english) const {
  // The user's entries come first, match only with exact case and apply whatever the language.
  for (const auto& [from, to] : entries) {
    if (from == word) return to;
  }
  std::optional<std::string> lowered;
  for (const auto& [from, to] : kBuiltinEntries) {
    if (contains(deleted, from)) continue;
    // A user entry with the same key hides the built-in one completely, capitalised forms
    // included.
    if (std::any_of(entries.begin(), entries.end(), [&](const auto& e) { return e.first == from; })) continue;
    if (!english && only_letters_and_apostrophes(from)) continue;
    if (!fractions && is_fraction(from)) continue;
    if (from == word) return std::string(to);
    // Lets a lower-case key match a capitalised word: "Teh" lowers to "teh", finds "the" and
    // returns "The". "TEH" gives "The" too. The result can equal the input, as "I" does through
    // the entry for "i".
    if (!word.empty() && only_lower_letters(from) && proof::text::is_capital(utf8_at(word, 0).first)) {
      if (!lowered) lowered = lower_text(word);
      if (*lowered != from) continue;
      std::string out(to);
      if (!out.empty()) {
        auto [c, len] = utf8_at(out, 0);
        if (proof::text::is_small(c)) out = full_case_map(c, true) + out.substr(len);
      }
      return out;
    }
  }
  return std::nullopt;
}

void AutoCorrectState::add_exception(std::string_view word) {
  if (!is_single_word(word)) return;
  // Comes before the built-in check: adding back a built-in exception that was removed only needs
  // its removal mark erased.
  std::erase(exceptions_removed, word);
  if (contains(kBuiltinExceptions, word)) return;
  if (contains(exceptions, word) || exceptions.size() >= kMaxExceptions) return;
  exceptions.emplace_back(word);
}

void AutoCorrectState::add_initial_caps_exception(std::string_view word) {
  if (!is_single_word(word) || contains(kBuiltinInitialCaps, word) || contains(initial_caps_exceptions, word) ||
      initial_caps_exceptions.size() >= kMaxExceptions) {
    return;
  }
  initial_caps_exceptions.emplace_back(word);
}

std::vector<std::string> AutoCorrectState::effective_exceptions() const {
  std::vector<std::string> out;
  for (std::string_view e : kBuiltinExceptions) {
    if (std::none_of(exceptions_removed.begin(), exceptions_removed.end(),
                     [&](const std::string& r) { return ascii::iequal(r, e); })) {
      out.emplace_back(e);
    }
  }
  for (const std::string& e : exceptions) out.push_back(lower_text(e));
  // `unique` drops only neighbours, so the list must be sorted first. It merges user words that
  // repeat a built-in one or differ only in case.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// Hides built-in entries as `lookup` does, but ignores language and the fraction switch. The flag
// is true for built-in entries; the user's follow them.
std::vector<AutoCorrectEntryView> AutoCorrectState::effective_entries() const {
  std::vector<AutoCorrectEntryView> out;
  for (const auto& [from, to] : kBuiltinEntries) {
    if (contains(deleted, from)) continue;
    if (std::any_of(entries.begin(), entries.end(), [&](const auto& e) { return e.first == from; })) continue;
    out.push_back({std::string(from), std::string(to), true});
  }
  for (const auto& [from, to] : entries) out.push_back({from, to, false});
  return out;
}

std::vector<std::string> AutoCorrectState::display_initial_caps_exceptions() const {
  std::vector<std::string> out(kBuiltinInitialCaps.begin(), kBuiltinInitialCaps.end());
  out.insert(out.end(), initial_caps_exceptions.begin(), initial_caps_exceptions.end());
  return out;
}

bool AutoCorrectState::is_initial_caps_exception(std::string_view core) const {
  return contains(kBuiltinInitialCaps, core) || contains(initial_caps_exceptions, core);
}

// An undone correction becomes an exception, each kind under its own switch. The add methods
// refuse duplicates and non-words, so repeated undos are harmless.
void AutoCorrectState::learn_from_undo(const AutoCorrectUndo& note) {
  if (auto_add_first_letter && !note.first_letter_word.empty()) add_exception(note.first_letter_word);
  if (auto_add_initial_caps && note.initial_caps_word) add_initial_caps_exception(*note.initial_caps_word);
}

}  // namespace tavix::word
