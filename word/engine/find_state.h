// What the editor reads of the session's find and replace state: the Find
// what and Replace with texts, the options, and the matches of the last
// search. Only the find commands (and the navigation pane's search, through
// `Session::search_from_navigation_pane`) change it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "word/doc/document.h"

namespace tavix::word {

struct FindOptions {
  bool match_case = false;
  bool whole_word = false;
  bool match_prefix = false;
  bool match_suffix = false;
  bool ignore_punct = false;
  bool ignore_space = false;
  bool wildcards = false;
  bool regex = false;
  bool literal = false;  // the JSON key `special`, inverted
  friend bool operator==(const FindOptions&, const FindOptions&) = default;
};

struct FindMatch {
  Pos start;
  Pos end;
  std::optional<std::string> replacement;
  friend bool operator==(const FindMatch&, const FindMatch&) = default;
};

// The session's find and replace state.
struct FindState {
  std::string text;          // Find what
  std::string replace_with;  // Replace with
  FindOptions options;
  bool highlight = false;
  std::vector<FindMatch> matches;
  std::size_t current = 0;
  // The body's matches for the page painter, made at `highlight_stamp`
  // (the session's change counter); dropped whenever the options change.
  std::optional<std::vector<FindMatch>> highlight_cache;
  std::uint64_t highlight_stamp = 0;
};

}  // namespace tavix::word
