// Character-level helpers of the proofing library: UTF-8 decoding and
// encoding, the Unicode properties the checks test (ICU) and the full case
// mappings. Everything here is a pure function; the ASCII paths never reach
// ICU, so the common case of English text stays cheap.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/text/split.h"
#include "word/proof/letters.h"

namespace tavix::word::proof::text {

// Decodes one scalar value at `i` and advances `i`; an invalid sequence
// yields U+FFFD and advances by one byte.
char32_t next(std::string_view s, std::size_t& i);
void append(std::string& out, char32_t c);
std::vector<char32_t> decode(std::string_view s);
std::string encode(const std::vector<char32_t>& cs);
std::size_t count(std::string_view s);  // scalar values
bool valid_utf8(std::string_view s);
// True when `i` is a boundary between characters (or the end).
bool boundary(std::string_view s, std::size_t i);
// Replaces every invalid sequence by U+FFFD.
std::string lossy(std::string_view s);

// `w` without the characters at either end that `keep` refuses: from the
// front up to the first character it keeps, from the back down to the last.
template <typename Keep>
std::string_view trim_edges(std::string_view w, Keep keep) {
  std::size_t b = 0;
  while (b < w.size()) {
    std::size_t j = b;
    if (keep(next(w, j))) break;
    b = j;
  }
  std::size_t e = w.size();
  while (e > b) {
    std::size_t k = e - 1;
    while (k > b && !boundary(w, k)) --k;
    std::size_t j = k;
    if (keep(next(w, j))) break;
    e = k;
  }
  return w.substr(b, e - b);
}

// The byte ranges of the longest runs of characters that `in_run` takes:
// the walk over a text's words, before their edges are trimmed.
template <typename InRun>
std::vector<std::pair<std::uint64_t, std::uint64_t>> runs_of(std::string_view t, InRun in_run) {
  std::vector<std::pair<std::uint64_t, std::uint64_t>> out;
  std::size_t i = 0;
  std::uint64_t start = 0;
  bool inside = false;
  while (i < t.size()) {
    const std::size_t at = i;
    const bool taken = in_run(next(t, i));
    if (taken && !inside) start = at;
    if (!taken && inside) out.emplace_back(start, at);
    inside = taken;
  }
  if (inside) out.emplace_back(start, t.size());
  return out;
}

bool is_alpha(char32_t c);  // Unicode Alphabetic
bool is_lower(char32_t c);  // Unicode Lowercase
bool is_upper(char32_t c);  // Unicode Uppercase
bool is_space(char32_t c);  // Unicode White_Space
// Nd, Nl or No.
bool is_numeric(char32_t c);
// Alphabetic or numeric (Nd, Nl, No).
bool is_alnum(char32_t c);

// Full Unicode case mappings (one character may become several).
std::string lower(std::string_view s);
std::string upper(std::string_view s);
std::u32string lower_char(char32_t c);
std::u32string upper_char(char32_t c);
// The first character of the full lower-case mapping.
char32_t lower_first(char32_t c);

std::string trim_space(std::string_view s);  // Unicode White_Space at both ends
// The lines of a data file that say something: each trimmed of Unicode
// White_Space, blank ones and comments (a line starting with '#') left out.
std::vector<std::string> data_lines(std::string_view t);
// The pieces of a line between runs of Unicode White_Space.
std::vector<std::string_view> space_fields(std::string_view line);
bool ascii_iequal(std::string_view a, std::string_view b);
// Whether `word` is one of the space-separated words of `list`.
bool in_word_list(std::string_view list, std::string_view word);
// The text with each right single quotation mark (U+2019) turned into "'".
std::string straight_apostrophes(std::string text);
// Whether `ok` holds for each piece of `w` between hyphens, empty ones
// included, in order; false at the first piece it fails.
template <class Ok>
bool every_hyphen_piece(std::string_view w, Ok ok) {
  std::size_t at = 0;
  while (at <= w.size()) {
    std::size_t dash = w.find('-', at);
    if (dash == std::string_view::npos) dash = w.size();
    if (!ok(w.substr(at, dash - at))) return false;
    at = dash + 1;
  }
  return true;
}

// Fills each "{}" of a message pattern with the next argument (texts or
// unsigned numbers).
namespace detail {
inline std::string piece(std::string_view s) { return std::string(s); }
inline std::string piece(const std::string& s) { return s; }
inline std::string piece(const char* s) { return s; }
inline std::string piece(std::uint64_t v) { return std::to_string(v); }
inline std::string piece(unsigned v) { return std::to_string(v); }
inline std::string piece(int v) { return std::to_string(v); }
}  // namespace detail
template <typename... Args>
std::string fmt(std::string_view pattern, const Args&... args) {
  const std::string parts[] = {detail::piece(args)...};
  std::string out;
  std::size_t k = 0, at = 0;
  while (true) {
    const std::size_t b = pattern.find("{}", at);
    if (b == std::string_view::npos || k == sizeof...(Args)) break;
    out.append(pattern.substr(at, b - at));
    out += parts[k++];
    at = b + 2;
  }
  out.append(pattern.substr(at));
  return out;
}
std::string ascii_lower(std::string_view s);

}  // namespace tavix::word::proof::text
