// The find engine: turns the Find what text and the find options into a
// regular expression, searches one story paragraph by paragraph (or, when
// the pattern can match a paragraph mark, runs of sibling paragraphs as one
// text) and returns every match as a pair of positions, each optionally
// with the text that Replace with makes of it.
//
// Three dialects of Find what: plain text with caret codes ("^p", "^t",
// "^#" ...), wildcard patterns ("<", ">", "*", "?", "@", [classes], {counts},
// (groups)) and raw regular expressions; plus a literal mode. Matching is
// ICU's regular-expression engine, over UTF-16, each segment searched as a
// region with transparent bounds so that look-around sees the whole text.
//
// The search text of a paragraph group: the texts of its runs that are not
// tracked deletions, a paragraph mark (U+000D, or U+001D for a paragraph
// that ends a section) between paragraphs, and segment boundaries wherever
// text was left out; matches never cross a boundary.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "word/doc/document.h"
#include "word/engine/command.h"
#include "word/engine/find_state.h"
#include "word/json/doc_json_value.h"

namespace tavix::word {

inline constexpr std::size_t kFindTextLimit = 1024;
inline constexpr std::size_t kFindMatchLimit = 100000;
inline constexpr std::size_t kFindResultLimit = 200;
// Steps of the matcher (roughly milliseconds) one search of one segment
// may take before it is abandoned as runaway backtracking.
inline constexpr std::int32_t kFindTimeLimit = 2000;
// A whole search may take that many steps plus one per paragraph group and
// one per this many bytes of the searched text, so that a pattern slow on
// every paragraph stops too.
inline constexpr std::size_t kFindBytesPerStep = 64;

struct SearchPattern {
  std::string pattern;  // in the regular-expression engine's own syntax
  bool case_insensitive = false;
  bool spans_paragraphs = false;
  friend bool operator==(const SearchPattern&, const SearchPattern&) = default;
};

// Pieces of a Replace with template.
struct ReplaceFound {
  friend bool operator==(const ReplaceFound&, const ReplaceFound&) = default;
};
struct ReplaceGroup {
  int number = 0;
  friend bool operator==(const ReplaceGroup&, const ReplaceGroup&) = default;
};
struct ReplaceClipboard {
  friend bool operator==(const ReplaceClipboard&, const ReplaceClipboard&) = default;
};
using ReplacePiece = std::variant<std::string, ReplaceFound, ReplaceGroup, ReplaceClipboard>;
using ReplaceTemplate = std::vector<ReplacePiece>;

// Sets the options from a find command's arguments (absent keys and keys of
// another type leave their field alone) and drops the highlight cache.
void apply_find_options(FindState& state, const JsonValue& args);

// The pattern for a Find what text; an error text for a bad one.
std::expected<SearchPattern, std::string> build_search_pattern(std::string_view text, const FindOptions& options);
// A character code after a caret ("0169", "u8212"): the character and the
// number of characters used, or none. `chars` are code points.
std::optional<std::pair<char32_t, std::size_t>> parse_char_code(const std::u32string& chars, std::size_t index);
ReplaceTemplate parse_replace_template(std::string_view text, const FindOptions& options);
// `groups[n]` is group n's text, none when it took no part in the match
// (index 0, the whole match, is not read).
std::string expand_replacement(const ReplaceTemplate& pieces, std::string_view found,
                               const std::vector<std::optional<std::string>>& groups, std::string_view clipboard);

// Compiles `pattern` and searches `text` from `start` to `end` (byte
// offsets on character boundaries), look-around seeing the whole text.
// Non-empty matches as (start, end, groups) byte ranges, leftmost first,
// never overlapping, at most `limit`. Errors: "bad pattern: ...", or the
// time-limit message.
struct RawMatch {
  std::size_t start = 0, end = 0;
  std::vector<std::optional<std::pair<std::size_t, std::size_t>>> groups;  // index 0 unused
};
std::expected<std::vector<RawMatch>, std::string> search_text_window(const SearchPattern& pattern, std::string_view text,
                                                                      std::size_t start, std::size_t end,
                                                                      std::size_t limit = kFindMatchLimit);

// Every match of the state's Find what text in one story, in document order.
// `clipboard` feeds "^c" of Replace with.
std::expected<std::vector<FindMatch>, SessionError> find_in_story(const Document& doc, StoryRef story,
                                                                  const FindState& state, bool want_replacement,
                                                                  std::string_view clipboard);

// The replacement of the first match exactly at [start, end), or none.
std::optional<std::string> match_equal_to_range(const std::vector<FindMatch>& matches, const Pos& start, const Pos& end);
// The first locked content control a match would delete or change: its
// message, or none.
std::optional<std::string> locked_control_message(const Document& doc, StoryRef story,
                                                  const std::vector<FindMatch>& matches);

// {"start": position, "end": position}.
JsonValue find_match_to_json(const FindMatch& match);

}  // namespace tavix::word
