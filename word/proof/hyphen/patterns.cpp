/*
 * Reads hyphenation patterns and exceptions into a set, then scores a word's gaps against it.
 * Reading gives each new letter a small code, and the codes of a pattern are packed into one
 * integer key. Scoring packs every stretch of the word the same way, so a match is a plain map
 * lookup. Both sides must therefore share the set's codes and the length limit.
 */
#include "word/proof/hyphen/patterns.h"

#include <algorithm>

#include "word/proof/detail/text.h"

namespace tavix::word::proof {
namespace {
constexpr std::size_t kMaxPatternLetters = 20;
// Codes must fit in 6 bits; a larger one would spill into its neighbour in the key.
constexpr unsigned kMaxCode = 62;

// Twenty letters of 6 bits fill bits 0 to 119, so the length sits above them without overlap.
PatternKey key_with_length(PatternKey codes, std::size_t j) {
  return codes | (static_cast<PatternKey>(j) << 120);
}
}  // namespace

std::uint8_t PatternSet::code_of(char32_t c) const {
  if (c < 128) return ascii_codes[c];
  for (const auto& [ch, code] : wide_codes)
    if (ch == c) return code;
  return 0;
}

// Values hold one digit per gap, one more than the letters: "a1bc3d" gives letters "abcd" and
// values 0 1 0 3 0. A repeated pattern replaces the earlier one.
void add_pattern(PatternSet& set, std::string_view token) {
  std::vector<std::uint8_t> values(1, 0);
  PatternKey codes = 0;
  std::size_t letters = 0;
  bool dropped = false;
  for (std::size_t i = 0; i < token.size();) {
    const char32_t c = text::next(token, i);
    if (c >= '0' && c <= '9') {
      values.back() = std::uint8_t(c - '0');
      continue;
    }
    std::uint8_t code = set.code_of(c);
    if (code == 0) {
      if (set.next_code > kMaxCode) {
        dropped = true;
        continue;
      }
      code = set.next_code++;
      if (c < 128) set.ascii_codes[c] = code;
      else set.wide_codes.emplace_back(c, code);
    }
    ++letters;
    if (letters <= kMaxPatternLetters) codes = (codes << 6) | code;
    values.push_back(0);
  }
  if (dropped || letters == 0 || letters > kMaxPatternLetters) return;
  set.longest_pattern = std::max(set.longest_pattern, letters);
  set.patterns[key_with_length(codes, letters)] = std::move(values);
}

void add_exception(PatternSet& set, std::string_view token) {
  std::vector<std::uint64_t> positions;
  std::string key;
  std::uint64_t i = 0;
  for (std::size_t at = 0; at < token.size();) {
    const char32_t c = text::next(token, at);
    if (c == '-') {
      if (i != 0 && (positions.empty() || positions.back() != i)) positions.push_back(i);
      continue;
    }
    ++i;
    for (char32_t l : text::lower_char(c)) text::append(key, l);
  }
  // A hyphen after the last letter marks no inner break. "ta-ble-" is stored as "table" with
  // position 2 alone.
  std::erase_if(positions, [&](std::uint64_t p) { return p >= i; });
  if (i > 0) set.exceptions[key] = std::move(positions);
}

PatternSet parse_pattern_text(std::string_view t) {
  PatternSet set;
  bool exception_mode = false;
  for (const std::string& line : text::data_lines(t)) {
    std::string_view body(line);
    if (const auto pct = body.find('%'); pct != std::string_view::npos) body = body.substr(0, pct);
    // Tokens at runs of white space.
    for (std::string_view token : text::space_fields(body)) {
      // The mode is copied before a closing brace clears it, so the last token of a block, such as
      // "ta-ble}", is still read as part of it.
      bool mode = exception_mode;
      if (token.starts_with('\\')) {
        const std::size_t brace = token.find('{');
        const std::string_view name = token.substr(1, brace == std::string_view::npos ? token.npos : brace - 1);
        token = brace == std::string_view::npos ? std::string_view() : token.substr(brace + 1);
        mode = name == "hyphenation";
        exception_mode = mode;
        if (!token.empty() && token.ends_with('}')) exception_mode = false;
      } else if (token.ends_with('}')) {
        exception_mode = false;
      }
      while (token.ends_with('}')) token.remove_suffix(1);
      if (token.empty()) continue;
      if (mode || token.find('-') != std::string_view::npos) add_exception(set, token);
      else add_pattern(set, token);
    }
  }
  return set;
}

// Gives nothing when a letter has no code, which sends callers to their fallback. Otherwise
// element p of the result is the value of the gap before w[p], with n + 1 elements in all.
std::optional<std::vector<std::uint8_t>> pattern_values(const PatternSet& set, const std::vector<char32_t>& w) {
  const std::size_t n = w.size();
  std::vector<std::uint8_t> codes;
  codes.reserve(n + 2);
  // Code 1 frames the word at both ends, so patterns holding that code can match at its edges.
  codes.push_back(1);
  for (char32_t c : w) {
    const std::uint8_t code = set.code_of(c);
    if (code == 0) return std::nullopt;
    codes.push_back(code);
  }
  codes.push_back(1);
  std::vector<std::uint8_t> values(n + 3, 0);
  if (!set.patterns.empty() && set.longest_pattern > 0) {
    const std::size_t longest = std::min(set.longest_pattern, kMaxPatternLetters);
    for (std::size_t i = 0; i < n + 2; ++i) {
      PatternKey key = 0;
      for (std::size_t k = 1; k <= longest && i + k <= n + 2; ++k) {
        key = (key << 6) | codes[i + k - 1];
        auto it = set.patterns.find(key_with_length(key, k));
        if (it == set.patterns.end()) continue;
        const auto& v = it->second;
        // Overlapping patterns compete and the highest digit wins each gap. With "a1b" on "cab"
        // the match starts at i = 2 and sets values[3] to 1, returned as element 2.
        for (std::size_t m = 0; m <= k && m < v.size(); ++m) values[i + m] = std::max(values[i + m], v[m]);
      }
    }
  }
  return std::vector<std::uint8_t>(values.begin() + 1, values.begin() + std::ptrdiff_t(n) + 2);
}

}  // namespace tavix::word::proof
