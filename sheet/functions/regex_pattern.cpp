// Compiling patterns, walking matches and expanding templates.
#include "sheet/functions/detail/regex_pattern.h"

#include <algorithm>
#include <map>

#include "common/text/utf8.h"

namespace tavix::text {

int pattern_nesting_depth(std::string_view pattern) noexcept {
  int depth = 0;
  int deepest = 0;
  bool in_class = false;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == '\\') {
      ++i;  // the escaped character is literal (or a class like \d)
      continue;
    }
    if (in_class) {
      if (c == ']') in_class = false;
      continue;
    }
    if (c == '[') {
      in_class = true;
      // A "]" (or "^]") right after the opening bracket is a member.
      if (i + 1 < pattern.size() && pattern[i + 1] == '^') ++i;
      if (i + 1 < pattern.size() && pattern[i + 1] == ']') ++i;
    } else if (c == '(') {
      deepest = std::max(deepest, ++depth);
    } else if (c == ')') {
      depth = std::max(0, depth - 1);
    }
  }
  return deepest;
}

namespace {

// A small cache of compiled patterns per thread. A lifted REGEXTEST over a
// column calls the function once per cell with the same pattern, and
// compiling costs far more than matching a short text, so the last few
// patterns are kept, keyed by their text and the case flag. A compiled RE2
// is immutable for matching, so a cached pattern gives exactly the results
// of a fresh one. Bounded in entries and in pattern length, so a workbook
// of many or huge patterns holds at most a few automata per thread.
struct CachedPattern {
  std::string text;
  bool case_insensitive = false;
  std::shared_ptr<const re2::RE2> re;
};
constexpr size_t kCacheEntries = 8;
constexpr size_t kMaxCachedPatternBytes = 4096;

struct PatternCache {
  CachedPattern entries[kCacheEntries];
  size_t next = 0;  // the slot the next new pattern takes (round robin)
};

PatternCache& pattern_cache() {
  thread_local PatternCache cache;
  return cache;
}

}  // namespace

std::expected<std::shared_ptr<const re2::RE2>, CellError> compile_pattern(std::string_view pattern,
                                                                          bool case_insensitive) {
  const bool cacheable = pattern.size() <= kMaxCachedPatternBytes;
  if (cacheable) {
    for (const CachedPattern& e : pattern_cache().entries) {
      if (e.re && e.case_insensitive == case_insensitive && e.text == pattern) return e.re;
    }
  }
  auto re = compile_uncached_pattern(pattern, case_insensitive);
  if (re && cacheable) {
    PatternCache& cache = pattern_cache();
    cache.entries[cache.next] = CachedPattern{std::string(pattern), case_insensitive, *re};
    cache.next = (cache.next + 1) % kCacheEntries;
  }
  return re;
}

std::expected<std::shared_ptr<const re2::RE2>, CellError> compile_uncached_pattern(
    std::string_view pattern, bool case_insensitive) {
  if (pattern.size() > kMaxPatternBytes) return std::unexpected(CellError::Value);
  if (pattern_nesting_depth(pattern) > kMaxPatternNesting) return std::unexpected(CellError::Value);
  re2::RE2::Options options;
  options.set_case_sensitive(!case_insensitive);
  options.set_max_mem(kRegexMemoryBudget);
  // A bad pattern is the formula's #VALUE!, not a line on standard error.
  options.set_log_errors(false);
  auto re = std::make_shared<const re2::RE2>(re2::StringPiece(pattern.data(), pattern.size()), options);
  if (!re->ok()) return std::unexpected(CellError::Value);
  return re;
}

std::vector<Groups> all_matches(const re2::RE2& re, std::string_view text, size_t groups,
                                size_t limit) {
  std::vector<Groups> out;
  const re2::StringPiece whole(text.data(), text.size());
  Groups m(groups + 1);
  size_t pos = 0;
  bool have_last = false;
  size_t last_end = 0;
  while (out.size() < limit && pos <= text.size()) {
    if (!re.Match(whole, pos, text.size(), re2::RE2::UNANCHORED, m.data(), int(m.size()))) break;
    const size_t start = size_t(m[0].data() - text.data());
    const size_t end = start + m[0].size();
    if (start == end && have_last && start == last_end) {
      // An empty match where the previous one ended: step over one
      // character and search again.
      if (start >= text.size()) break;
      pos = start + utf8::decode(text, start).length;
      continue;
    }
    out.push_back(m);
    have_last = true;
    last_end = end;
    pos = end;
  }
  return out;
}

std::string rewrite_dollar_digits(std::string_view replacement) {
  std::string out;
  out.reserve(replacement.size());
  for (size_t i = 0; i < replacement.size(); ++i) {
    const char c = replacement[i];
    if (c == '$' && i + 1 < replacement.size() && replacement[i + 1] >= '0' &&
        replacement[i + 1] <= '9') {
      size_t j = i + 1;
      while (j < replacement.size() && replacement[j] >= '0' && replacement[j] <= '9') ++j;
      out += "${";
      out.append(replacement.substr(i + 1, j - i - 1));
      out += '}';
      i = j - 1;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

namespace {

bool is_name_char(char c) noexcept {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The text of a group reference, nothing when it names no group or the
// group did not take part.
void append_group(std::string& out, std::string_view ref, const re2::RE2& re, const Groups& match) {
  size_t index = 0;
  if (std::all_of(ref.begin(), ref.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    // Digits only: a group number. Anything past the group count (however
    // many digits) names no group.
    for (char c : ref) {
      index = index * 10 + size_t(c - '0');
      if (index >= match.size()) return;
    }
  } else {
    const std::map<std::string, int>& names = re.NamedCapturingGroups();
    const auto it = names.find(std::string(ref));
    if (it == names.end()) return;
    index = size_t(it->second);
  }
  if (index >= match.size() || match[index].data() == nullptr) return;
  out.append(match[index].data(), match[index].size());
}

}  // namespace

void expand_template(std::string& out, std::string_view tmpl, const re2::RE2& re,
                     const Groups& match) {
  for (size_t i = 0; i < tmpl.size(); ++i) {
    const char c = tmpl[i];
    if (c != '$' || i + 1 >= tmpl.size()) {
      out.push_back(c);
      continue;
    }
    const char next = tmpl[i + 1];
    if (next == '$') {
      out.push_back('$');
      ++i;
    } else if (next == '{') {
      const size_t close = tmpl.find('}', i + 2);
      // No closing brace, or nothing between the braces: no reference.
      if (close == std::string_view::npos || close == i + 2) {
        out.push_back('$');
        continue;
      }
      append_group(out, tmpl.substr(i + 2, close - i - 2), re, match);
      i = close;
    } else if (is_name_char(next)) {
      size_t j = i + 1;
      while (j < tmpl.size() && is_name_char(tmpl[j])) ++j;
      append_group(out, tmpl.substr(i + 1, j - i - 1), re, match);
      i = j - 1;
    } else {
      out.push_back('$');
    }
  }
}

}  // namespace tavix::text
