// AutoCorrect: the session's switches and lists, the small text rules the
// corrections rely on, and the note that lets an undone correction teach
// an exception.
//
// The lists hold only what the user changed: the built-in replacement list
// and the built-in exceptions are fixed tables, and the effective lists are
// merged from both on demand. A user entry with the `from` of a built-in
// entry takes its place; a deleted built-in entry is remembered by its
// `from`.
//
// The corrections themselves run in `Session::autocorrect_word`
// (autocorrect_typing.cpp), called by the typing commands after a typed
// word-ending character and before a paragraph break.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "word/doc/document.h"
#include "word/json/doc_json_value.h"

namespace tavix::word {

// --- text rules

// Not blank, at most 255 characters (counted untrimmed), no white space and
// no object marker.
bool is_single_word(std::string_view text);
// The lower-cased last word of a text that ends with a period (closing
// marks and trailing white space left out), opening marks removed; empty
// when the text does not end with a period.
std::string word_before_period(std::string_view text);
// One character's lower- and upper-case forms (one to three characters),
// with the Turkish and Azerbaijani dotted and dotless i when `turkic`.
std::string lower_char(char32_t c, bool turkic);
std::string upper_char(char32_t c, bool turkic);
// Full Unicode lower-casing of a text.
std::string lower_text(std::string_view text);

// Character classes of the corrections.
// " ' “ ‘ ( [  and  " ' ” ’ ) ]
bool is_opening_mark(char32_t c);
bool is_closing_mark(char32_t c);
// . , ; : ! ? and the closing marks.
bool is_sentence_end_mark(char32_t c);
// The text without the closing quotation marks and brackets at its end
// (" ' ” ’ ) ]), without the opening ones at its start (" ' “
// ‘ ( [), and without sentence punctuation and closing marks at its end
// (. , ; : ! ? and the closing set). Whole characters, never single bytes.
std::string_view trim_closing_quotes(std::string_view text);
std::string_view trim_opening_quotes(std::string_view text);
std::string_view trim_sentence_end(std::string_view text);

// Whether the word after `before` starts a sentence (the exceptions are
// lower-case abbreviations such as "approx.").
bool ends_sentence(std::string_view before, std::span<const std::string> exceptions);
// Whether a word may receive a sentence capital; the trigger is the
// character typed after it (a line feed at a paragraph end).
bool capitalisable_word(std::string_view word, char32_t trigger);
// 1 to 9 digits and their English suffix: "1st", "22nd", "113th".
bool is_ordinal(std::string_view word);

// --- the state

// The note of the last automatic correction.
struct AutoCorrectUndo {
  Pos paragraph;  // story and index path of the corrected paragraph; `off` unused
  std::uint64_t word_start = 0;
  std::string first_letter_word;                  // the period word before a sentence capital
  std::optional<std::string> initial_caps_word;   // the word before a TWo INitial CApitals fix
  std::optional<std::uint64_t> undo_depth;        // stamped by the typing command
};

struct AutoCorrectEntryView {
  std::string from;
  std::string to;
  bool built_in = false;
};

struct AutoCorrectState {
  static constexpr std::size_t kMaxEntries = 10000;
  static constexpr std::size_t kMaxExceptions = 10000;

  std::vector<std::pair<std::string, std::string>> entries;  // the user's, in the order added
  std::vector<std::string> deleted;                          // built-in froms the user deleted
  std::vector<std::string> exceptions;                       // first-letter, lower case
  std::vector<std::string> exceptions_removed;               // built-in first-letter ones deleted
  std::vector<std::string> initial_caps_exceptions;          // as typed

  bool enabled = true;
  bool replace_text = true;
  bool two_initial_caps = true;
  bool cap_sentences = true;
  bool cap_cells = true;
  bool cap_days = true;
  bool caps_lock = true;
  bool smart_quotes = true;
  bool fractions = true;
  bool ordinals = true;
  bool dashes = true;
  bool links = true;
  bool bullets = true;
  bool numbering = true;
  bool border_lines = true;
  bool auto_add_first_letter = true;
  bool auto_add_initial_caps = true;

  // The built-in tables, in their order.
  static std::span<const std::pair<std::string_view, std::string_view>> builtin_entries();
  static std::span<const std::string_view> builtin_exceptions();
  static std::span<const std::string_view> builtin_initial_caps_exceptions();

  // The replacement for a finished word, or none. With `english` false only
  // built-in entries holding other characters than letters and apostrophes
  // apply.
  std::optional<std::string> lookup(std::string_view word, bool english) const;
  // The word must already be lower case.
  void add_exception(std::string_view word);
  void add_initial_caps_exception(std::string_view word);
  // Built-ins not removed, then the user's; sorted by bytes, no duplicates.
  std::vector<std::string> effective_exceptions() const;
  // Built-ins (not deleted, not replaced), then the user's entries.
  std::vector<AutoCorrectEntryView> effective_entries() const;
  // The ten built-ins, then the user's.
  std::vector<std::string> display_initial_caps_exceptions() const;
  bool is_initial_caps_exception(std::string_view core) const;
  // An undone correction: adds the word it capitalised after or the word
  // it changed, as the two auto-add switches ask.
  void learn_from_undo(const AutoCorrectUndo& note);
};

// The settings as `tools.autocorrect` answers them: its switches by their
// argument names, "entries", "user", "exceptions" and "initialCapsExceptions".
JsonValue autocorrect_state_json(const AutoCorrectState& state);

}  // namespace tavix::word
