// The find engine (see find.h): pattern translation, Replace with
// templates, the search texts of paragraph groups and the matcher.
#include "common/text/decimal.h"
#include "word/engine/detail/find.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>
#include <unicode/utypes.h>

#include <algorithm>
#include <charconv>
#include <memory>

#include "common/text/ascii.h"
#include "common/text/utf8.h"
#include "word/engine/params.h"
#include "word/engine/text_helpers.h"

namespace tavix::word {

namespace {

// Turns the find text into a regular expression, runs it over a story's undeleted text and maps
// the hits back to document positions. find_in_story compiles the pattern once; then, for each
// group of paragraphs, it fills a GroupText, converts it to UTF-16 in a WideText, resets the
// Searcher on that and searches between the boundaries. Offsets go back from UTF-16 units to
// buffer bytes and through the map to paragraph offsets. Replacement text comes from a template
// parsed beforehand and expanded for each match. Inside a group, paragraph ends appear as CR and
// section ends as 0x1D.
constexpr char32_t kMark = 0x0D;
// A character of its own lets ^b find section ends without also finding every paragraph end.
constexpr char32_t kSectionMark = 0x1D;

// Gives one element for each character, so the translators can look ahead by index and count
// lengths in characters instead of bytes.
std::u32string decode(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    auto [c, len] = utf8_at(text, i);
    out.push_back(c);
    i += len;
  }
  return out;
}

// Printable ASCII other than letters, digits and the space. A backslash makes these literal in a
// pattern, whereas before a letter or digit it could give a new meaning.
bool ascii_symbol(char32_t c) {
  return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) || (c >= 0x7B && c <= 0x7E);
}

// One character as a pattern that matches it alone.
void append_escaped(std::string& out, char32_t c) {
  if (c == kMark) {
    out += "\\r";
  } else if (ascii_symbol(c)) {
    out.push_back('\\');
    out.push_back(static_cast<char>(c));
  } else if (c < 0x20 || c == 0x7F) {
    // The largest value to reach this is 7F, two hex digits, so the buffer has room to spare. A
    // tab becomes \x{9}.
    char buf[8];
    auto r = std::to_chars(buf, buf + sizeof buf, static_cast<unsigned>(c), 16);
    out += "\\x{";
    out.append(buf, r.ptr);
    out.push_back('}');
  } else {
    append_utf8(out, c);
  }
}

std::string escaped(char32_t c) {
  std::string out;
  append_escaped(out, c);
  return out;
}

std::string to_utf8(char32_t c) {
  std::string out;
  append_utf8(out, c);
  return out;
}

// Word start and word end in the engine's syntax.
constexpr std::string_view kWordStart = "(?<!\\w)(?=\\w)";
constexpr std::string_view kWordEnd = "(?<=\\w)(?!\\w)";
// Leaving out both marks keeps ? and * inside one paragraph.
constexpr std::string_view kNotMark = "[^\\r\\x{1D}]";

// The find side's caret codes: the pattern, and whether it matches a mark.
std::optional<std::pair<std::string_view, bool>> caret_code(char32_t c) {
  // The codes are case-sensitive. The flag is true for ^p and ^b, and through caret_escape it
  // makes find_in_story join neighbouring paragraphs into one search text, without which there
  // would be no mark to match.
  switch (c) {
    case 'p': return std::pair{std::string_view("\\r"), true};
    case 'b': return std::pair{std::string_view("\\x{1D}"), true};
    case 't': return std::pair{std::string_view("\\t"), false};
    case 'l': return std::pair{std::string_view("\\n"), false};
    case 'm': return std::pair{std::string_view("\\x{0C}"), false};
    case 'n': return std::pair{std::string_view("\\x{0E}"), false};
    case 's': return std::pair{std::string_view("\\x{A0}"), false};
    case '-': return std::pair{std::string_view("\\x{AD}"), false};
    case '~': return std::pair{std::string_view("\\x{2011}"), false};
    case '+': return std::pair{std::string_view("\\x{2014}"), false};
    case '=': return std::pair{std::string_view("\\x{2013}"), false};
    case 'g': return std::pair{std::string_view("\\x{FFFC}"), false};
    case '#': return std::pair{std::string_view("[0-9]"), false};
    case '$': return std::pair{std::string_view("\\p{L}"), false};
    case '?': return std::pair{kNotMark, false};
    case 'w': return std::pair{std::string_view("[ \\t\\x{A0}]+"), false};
    case '%': return std::pair{std::string_view("\u00A7"), false};
    case 'v': return std::pair{std::string_view("\u00B6"), false};
    case '^': return std::pair{std::string_view("\\^"), false};
    default: return std::nullopt;
  }
}

// The Replace side's caret codes that stand for one character.
std::optional<char32_t> replace_code(char32_t c) {
  // Codes that match a class of characters, such as ^#, ^$ and ^w, have no single character to
  // insert and give nullopt; parse_replace_template then keeps them as typed.
  switch (c) {
    case 'p': return U'\r';
    case 't': return U'\t';
    case 'l': return U'\n';
    case 'm': return 0x0C;
    case 'n': return 0x0E;
    case 's': return 0xA0;
    case '-': return 0xAD;
    case '~': return 0x2011;
    case '+': return 0x2014;
    case '=': return 0x2013;
    case '%': return 0xA7;
    case 'v': return 0xB6;
    case '^': return U'^';
    default: return std::nullopt;
  }
}

std::string chars_text(const std::u32string& chars, std::size_t from, std::size_t to) {
  std::string out;
  for (std::size_t i = from; i < to; ++i) append_utf8(out, chars[i]);
  return out;
}

// A count of a wildcard repetition: none when empty, an error text when bad.
std::expected<std::optional<std::uint64_t>, std::string> parse_count(std::string_view raw, const std::string& content) {
  std::string_view s = ascii::trim_blanks(raw);
  if (s.empty()) return std::optional<std::uint64_t>();
  if (s.front() == '+') s.remove_prefix(1);
  const std::string invalid = "{" + content + "} is not a valid count";
  // Requiring digits throughout rejects 3x, where from_chars alone would read 3 and stop.
  if (s.empty() || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::unexpected(invalid);
  }
  std::uint64_t n = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), n);
  // A number too long for 64 bits makes from_chars fail and gets the same message as 1001.
  if (r.ec != std::errc() || n > 1000) return std::unexpected(std::string("counts go up to 1000"));
  return std::optional<std::uint64_t>(n);
}

// open and close are the indexes of the brackets themselves. [a-z] stays as it is, and [!0-9]
// becomes [^\r\x{1D}0-9].
std::expected<std::string, std::string> wildcard_class(const std::u32string& chars, std::size_t open,
                                                       std::size_t close) {
  const std::size_t first = open + 1;
  if (close == first || (close == first + 1 && chars[first] == '!')) {
    return std::unexpected(std::string("[ ] needs at least one character"));
  }
  std::string out;
  std::size_t k = first;
  if (chars[k] == '!') {
    // A negated class would otherwise match the marks too and let a match run on into the next
    // paragraph.
    out = "[^\\r\\x{1D}";
    ++k;
  } else {
    out = "[";
  }
  while (k < close) {
    char32_t c = chars[k];
    // A backslash makes the next character literal; as the last character of the class it stands
    // for itself.
    if (c == '\\' && k + 1 < close) {
      c = chars[k + 1];
      k += 2;
    } else {
      k += 1;
    }
    // A hyphen makes a range only when another character follows it inside the brackets, so [a-]
    // holds a and a hyphen.
    if (k + 1 < close && chars[k] == '-') {
      const char32_t last = chars[k + 1];
      if (last < c) return std::unexpected("[" + to_utf8(c) + "-" + to_utf8(last) + "] is not in ascending order");
      out += escaped(c) + "-" + escaped(last);
      k += 2;
    } else {
      append_escaped(out, c);
    }
  }
  out.push_back(']');
  return out;
}

// Accepts a comma or a semicolon as the separator: {3} stays {3}, {2;} becomes {2,} and {;4}
// becomes {0,4}. An empty count without a separator, or an upper bound under the lower one as in
// {5,2}, is an error.
std::expected<std::string, std::string> wildcard_repetition(const std::u32string& chars, std::size_t open,
                                                            std::size_t close) {
  const std::string content = chars_text(chars, open + 1, close);
  const std::size_t sep = content.find_first_of(",;");
  if (sep == std::string::npos) {
    auto n = parse_count(content, content);
    if (!n) return std::unexpected(n.error());
    if (!*n) return std::unexpected("{" + content + "} is not a valid count");
    return "{" + ascii::decimal_text(**n) + "}";
  }
  auto n = parse_count(std::string_view(content).substr(0, sep), content);
  if (!n) return std::unexpected(n.error());
  auto m = parse_count(std::string_view(content).substr(sep + 1), content);
  if (!m) return std::unexpected(m.error());
  const std::uint64_t lo = n->value_or(0);
  if (!*m) return "{" + ascii::decimal_text(lo) + ",}";
  if (**m < lo) return std::unexpected("{" + content + "} is not a valid count");
  return "{" + ascii::decimal_text(lo) + "," + ascii::decimal_text(**m) + "}";
}

// The pattern of the caret escape at chars[at] (a caret code such as ^p
// or ^#, or a character code such as ^013 or ^u8364) and how many
// characters it takes, caret included; none when none follows the caret.
// `spans` is set when the pattern matches a paragraph or section mark.
std::optional<std::pair<std::string, std::size_t>> caret_escape(const std::u32string& chars, std::size_t at,
                                                                bool& spans) {
  if (at + 1 >= chars.size()) return std::nullopt;
  // The named codes come first and cannot hide a character code, since none of them is a digit or
  // the letter u.
  if (auto code = caret_code(chars[at + 1])) {
    spans = spans || code->second;
    return std::pair{std::string(code->first), std::size_t{2}};
  }
  if (auto cc = parse_char_code(chars, at + 1)) {
    // ^013 stands for the paragraph mark just as ^p does, so it must also make the search span
    // paragraphs. It takes four characters, the caret and three digits.
    if (cc->first == kMark) spans = true;
    return std::pair{escaped(cc->first), 1 + cc->second};
  }
  return std::nullopt;
}

// Rewrites each wildcard in regular expression terms and escapes everything else. Parentheses pass
// through as capturing groups, which \1 to \9 in the replacement refer to; an unbalanced one shows
// up as an error when the pattern is compiled.
std::expected<std::string, std::string> translate_wildcards(const std::u32string& chars, bool& spans) {
  std::string out;
  for (std::size_t i = 0; i < chars.size();) {
    const char32_t c = chars[i];
    switch (c) {
      case '(':
      case ')': out.push_back(static_cast<char>(c)); ++i; continue;
      // The repetition is lazy, so a*b ends at the nearest b instead of the last one in the
      // paragraph.
      case '*': out += kNotMark; out += "*?"; ++i; continue;
      case '?': out += kNotMark; ++i; continue;
      case '<': out += kWordStart; ++i; continue;
      case '>': out += kWordEnd; ++i; continue;
      // One or more of whatever comes before it: lo@t becomes lo+t and finds lot and loot.
      case '@': out.push_back('+'); ++i; continue;
      case '[':
      case '{': {
        const bool is_class = c == '[';
        std::size_t close = i + 1;
        while (close < chars.size() && chars[close] != (is_class ? U']' : U'}')) ++close;
        if (close >= chars.size()) {
          return std::unexpected(std::string(is_class ? "a [ needs a closing ]" : "a { needs a closing }"));
        }
        auto piece = is_class ? wildcard_class(chars, i, close) : wildcard_repetition(chars, i, close);
        if (!piece) return piece;
        out += *piece;
        i = close + 1;
        continue;
      }
      case '\\': {
        if (i + 1 >= chars.size()) {
          out += "\\\\";
          ++i;
          continue;
        }
        const char32_t next = chars[i + 1];
        if (next >= '0' && next <= '9') {
          return std::unexpected(std::string("back-references (\\1) work in Replace with, not in Find what"));
        }
        append_escaped(out, next);
        i += 2;
        continue;
      }
      case '^': {
        if (auto piece = caret_escape(chars, i, spans)) {
          out += piece->first;
          i += piece->second;
          continue;
        }
        // A caret that starts no known code is searched for as a plain caret.
        out += "\\^";
        ++i;
        continue;
      }
      default: append_escaped(out, c); ++i; continue;
    }
  }
  return out;
}

bool find_punctuation(char32_t c) {
  return ascii_symbol(c) || (c >= 0x2010 && c <= 0x2027) || c == 0xA1 || c == 0xAB || c == 0xBB || c == 0xBF;
}

// Ignored characters are dropped from the find text and allowed between the remaining ones. With
// ignore_punct, e-mail becomes e, m, a, i and l joined by \p{P}*, which finds both e-mail and
// email. If nothing remains, the pattern can match only empty text, and Searcher::search passes
// over empty matches.
std::string translate_plain(const std::u32string& chars, const FindOptions& o, bool& spans) {
  std::vector<std::string> pieces;
  for (std::size_t i = 0; i < chars.size();) {
    const char32_t c = chars[i];
    if (c == '^') {
      if (auto piece = caret_escape(chars, i, spans)) {
        // Caret escapes never reach the ignore tests below, so an explicit ^s is still required
        // when spaces are ignored.
        pieces.push_back(std::move(piece->first));
        i += piece->second;
        continue;
      }
    }
    ++i;
    if (o.ignore_punct && find_punctuation(c)) continue;
    if (o.ignore_space && (c == ' ' || c == '\t' || c == 0xA0)) continue;
    pieces.push_back(escaped(c));
  }
  std::string_view sep;
  if (o.ignore_punct && o.ignore_space) sep = "[\\p{P} \\t\\x{A0}]*";
  else if (o.ignore_punct) sep = "\\p{P}*";
  else if (o.ignore_space) sep = "[ \\t\\x{A0}]*";
  std::string out;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0) out += sep;
    out += pieces[i];
  }
  return out;
}

// A regular expression as written, with the word-start and word-end
// assertions `\b{start}` and `\b{end}` put in the engine's own terms.
std::string regex_to_engine(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 >= text.size()) {
      out.push_back(text[i]);
      continue;
    }
    const std::string_view rest = text.substr(i);
    if (rest.starts_with("\\b{start}")) {
      out += kWordStart;
      // The assertion is nine characters long; the loop's own step adds the ninth.
      i += 8;
    } else if (rest.starts_with("\\b{end}")) {
      out += kWordEnd;
      i += 6;
    } else {
      out.push_back('\\');
      // Copying the escaped character along with its backslash keeps the second backslash of an
      // escaped pair from being read as the start of \b{start}.
      out.push_back(text[++i]);
    }
  }
  return out;
}

// The group makes the boundaries apply to all of a|b instead of to one side each, and being
// non-capturing it leaves the numbers of the user's own groups unchanged. Prefix and suffix
// together amount to whole word.
void wrap_words(SearchPattern& p, const FindOptions& o) {
  if (o.whole_word || (o.match_prefix && o.match_suffix)) p.pattern = "\\b(?:" + p.pattern + ")\\b";
  else if (o.match_prefix) p.pattern = "\\b(?:" + p.pattern + ")";
  else if (o.match_suffix) p.pattern = "(?:" + p.pattern + ")\\b";
  p.case_insensitive = !o.match_case;
}

// Inserted text uses CR for every paragraph end, so a section mark inside a found text turns into
// an ordinary one.
std::string turn_section_marks(std::string_view text) {
  std::string out(text);
  std::replace(out.begin(), out.end(), '\x1d', '\r');
  return out;
}

// U_REGEX_MISMATCHED_PAREN at offset 2 reads "bad pattern: mismatched paren at character 3", since
// the offset counts from 0. Callers with no position to report pass -1, which leaves that part
// out.
std::string pattern_error_text(UErrorCode status, const UParseError& where) {
  std::string name = u_errorName(status);
  if (name.starts_with("U_REGEX_")) name.erase(0, 8);
  else if (name.starts_with("U_")) name.erase(0, 2);
  for (char& c : name) c = c == '_' ? ' ' : static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (where.offset >= 0) name += " at character " + ascii::decimal_text(static_cast<std::uint64_t>(where.offset) + 1);
  return "bad pattern: " + name;
}

// UTF-16 text with the UTF-8 offset of every unit (and of the end).
struct WideText {
  icu::UnicodeString text;
  std::vector<std::uint32_t> to_utf8;

  void assign(std::string_view utf8) {
    to_utf8.clear();
    to_utf8.reserve(utf8.size() + 1);
    // One unit for each byte is always enough room, because no UTF-8 character needs more UTF-16
    // units than it has bytes: four bytes become two units.
    char16_t* buf = text.getBuffer(static_cast<std::int32_t>(utf8.size() + 1));
    std::int32_t n = 0;
    for (std::size_t i = 0; i < utf8.size();) {
      const utf8::Decoded d = utf8::decode_or_replacement(utf8, i);
      const char32_t c = d.code;
      // Characters above FFFF take a surrogate pair, U+1F600 becoming D83D DE00. Both halves are
      // given the same byte offset, which keeps to_utf8 at one entry for each unit.
      if (c >= 0x10000) {
        buf[n++] = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
        buf[n++] = static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        to_utf8.push_back(static_cast<std::uint32_t>(i));
        to_utf8.push_back(static_cast<std::uint32_t>(i));
      } else {
        buf[n++] = static_cast<char16_t>(c);
        to_utf8.push_back(static_cast<std::uint32_t>(i));
      }
      i += d.length;
    }
    text.releaseBuffer(n);
    // The extra entry covers the end of the text, where a match may end; without it that lookup
    // would run past the table.
    to_utf8.push_back(static_cast<std::uint32_t>(utf8.size()));
  }
  // The first unit at or after a byte offset, and the start of the
  // character holding it (an offset inside a character moves back to its start).
  std::int32_t from_utf8(std::size_t off) const {
    return static_cast<std::int32_t>(std::lower_bound(to_utf8.begin(), to_utf8.end(), off) - to_utf8.begin());
  }
  // For the text aé the table is 0, 1, 3. Offset 2 lies inside é, so this gives unit 1 where
  // from_utf8 gives 2. The second lookup also goes from the low half of a surrogate pair back to
  // the high half.
  std::int32_t from_utf8_floor(std::size_t off) const {
    auto it = std::upper_bound(to_utf8.begin(), to_utf8.end(), off);
    if (it == to_utf8.begin()) return 0;
    return from_utf8(*(it - 1));
  }
};

// A compiled pattern with one matcher, reused over many texts.
class Searcher {
public:
  static std::expected<Searcher, std::string> compile(const SearchPattern& p, std::int32_t time_limit) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError where{};
    const icu::UnicodeString source = icu::UnicodeString::fromUTF8(p.pattern);
    const std::uint32_t flags = p.case_insensitive ? UREGEX_CASE_INSENSITIVE : 0;
    std::unique_ptr<icu::RegexPattern> pattern(icu::RegexPattern::compile(source, flags, where, status));
    if (U_FAILURE(status) || !pattern) return std::unexpected(pattern_error_text(status, where));
    std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(status));
    if (U_FAILURE(status) || !matcher) return std::unexpected(pattern_error_text(status, UParseError{-1, -1, {}, {}}));
    // This limit holds for each single search; the budget set up below holds for all searches of
    // the pattern together.
    matcher->setTimeLimit(time_limit, status);
    Searcher s;
    s.pattern_ = std::move(pattern);
    s.matcher_ = std::move(matcher);
    // Kept on the heap because the matcher stores this address for its callback, while the
    // Searcher itself is moved when it is returned; the address of a plain member would then be
    // stale.
    s.budget_ = std::make_unique<std::int64_t>(time_limit);
    s.matcher_->setMatchCallback(&Searcher::tick, s.budget_.get(), status);
    return s;
  }

  // Steps the matcher may still take over all the searches of this pattern,
  // on top of the limit of each single search.
  void allow(std::int64_t steps) { *budget_ += steps; }

  // Matches of [start, end) of `utf8` (already in `wide`), appended to `out`.
  std::expected<void, std::string> search(const WideText& wide, std::size_t start, std::size_t end, std::size_t limit,
                                          bool want_groups, std::vector<RawMatch>& out) {
    UErrorCode status = U_ZERO_ERROR;
    // The start is rounded up and the end down to whole characters, and the start is then held at
    // or below the end, so a range that lies inside one character becomes empty.
    const std::int32_t e16 = wide.from_utf8_floor(end), s16 = std::min(wide.from_utf8(start), e16);
    matcher_->region(s16, e16, s16, status);
    if (U_FAILURE(status)) return std::unexpected(pattern_error_text(status, UParseError{-1, -1, {}, {}}));
    while (out.size() < limit && matcher_->find(status)) {
      const std::int32_t a = matcher_->start(status), b = matcher_->end(status);
      // An empty match has nothing to select or replace. When the status is a failure, find
      // returns false on the next turn and the loop ends, leaving the report to the checks after
      // it.
      if (U_FAILURE(status) || a == b) continue;
      RawMatch m{wide.to_utf8[static_cast<std::size_t>(a)], wide.to_utf8[static_cast<std::size_t>(b)], {}};
      if (want_groups) {
        // A replacement can name groups 1 to 9, so later ones are not kept. Slot 0 stays unused so
        // that a group's number is its index.
        const std::int32_t n = std::min<std::int32_t>(matcher_->groupCount(), 9);
        m.groups.resize(static_cast<std::size_t>(n) + 1);
        for (std::int32_t g = 1; g <= n; ++g) {
          const std::int32_t ga = matcher_->start(g, status), gb = matcher_->end(g, status);
          // A group that took no part in the match has start -1 and keeps its empty slot: in
          // (a)|(b), finding b leaves group 1 empty.
          if (U_SUCCESS(status) && ga >= 0 && gb >= ga) {
            m.groups[static_cast<std::size_t>(g)] = std::pair<std::size_t, std::size_t>(
                wide.to_utf8[static_cast<std::size_t>(ga)], wide.to_utf8[static_cast<std::size_t>(gb)]);
          }
        }
      }
      out.push_back(std::move(m));
    }
    // A runaway pattern ends in one of three ways: the limit of a single search, a full
    // backtracking stack, or the callback refusing to go on. All three give the same message.
    if (status == U_REGEX_TIME_OUT || status == U_REGEX_STACK_OVERFLOW || status == U_REGEX_STOPPED_BY_CALLER) {
      return std::unexpected(std::string("bad pattern: the search takes too long; simplify the Find what text"));
    }
    if (U_FAILURE(status)) return std::unexpected(pattern_error_text(status, UParseError{-1, -1, {}, {}}));
    return {};
  }

  // Must run before search whenever the text changes. The matcher refers to wide.text instead of
  // copying it, so wide has to stay alive and unchanged until the last search on it.
  void reset(const WideText& wide) {
    matcher_->reset(wide.text);
    // Each search covers only a region between boundaries. Transparent bounds let \b and the
    // lookarounds see the text beyond it, so a word is not taken as ending just because the region
    // does; switching off anchoring bounds likewise stops ^ and $ from matching at the region's
    // edges.
    matcher_->useTransparentBounds(true);
    matcher_->useAnchoringBounds(false);
  }

private:
  // The matcher calls this from time to time while it works. Each call takes one from the budget,
  // and returning false stops the search with U_REGEX_STOPPED_BY_CALLER.
  static UBool U_CALLCONV tick(const void* context, int32_t) {
    auto* left = static_cast<std::int64_t*>(const_cast<void*>(context));
    return --*left > 0;
  }

  // Declared before the matcher and so destroyed after it, because the matcher refers to its
  // pattern.
  std::unique_ptr<icu::RegexPattern> pattern_;
  std::unique_ptr<icu::RegexMatcher> matcher_;
  std::unique_ptr<std::int64_t> budget_;
};

// The search text of a paragraph group.
struct MapEntry {
  // An entry says that len bytes of the buffer, from buf on, come from paragraph para at para_off.
  // Entries are added in rising order of buf, which the binary search in offset_to_pos needs.
  std::size_t buf = 0;
  std::size_t para = 0;  // index into the story's paragraph list
  std::size_t para_off = 0;
  std::size_t len = 0;
  // Set for the single byte that stands for a paragraph or section end, which has no byte in the
  // paragraph's own text.
  bool mark = false;
};
struct GroupText {
  std::string buffer;
  // Buffer offsets that no match may cross; the last one is the buffer's size, so the final
  // segment is searched too.
  std::vector<std::size_t> boundaries;
  std::vector<MapEntry> map;
};

// Covers the paragraphs from first up to but not including last. A paragraph with abc, a deleted
// XX and then def gives the buffer abcdef, the boundaries 3 and 6, and two entries: buffer 0 to
// paragraph offset 0 and buffer 3 to paragraph offset 5, each three bytes long.
void build_group_text(const Document& doc, StoryRef story, const std::vector<IndexPath>& paths, std::size_t first,
                      std::size_t last, GroupText& g) {
  g.buffer.clear();
  g.boundaries.clear();
  g.map.clear();
  for (std::size_t i = first; i < last; ++i) {
    const Paragraph* p = doc.paragraph_at_path(story, paths[i]);
    if (!p) {
      g.boundaries.push_back(g.buffer.size());
      continue;
    }
    std::size_t run_start = 0, contributed_to = 0;
    for (const Run& run : p->runs) {
      const std::size_t a = run_start, b = run_start + run.len;
      run_start = b;
      // Deleted runs, empty runs and runs whose ends do not fall on characters of the text are
      // left out. run_start has moved on already, while contributed_to stays behind and so reveals
      // the gap.
      if (run.len == 0 || b > p->text.size() || !p->is_boundary(a) || !p->is_boundary(b) || run.props->del) continue;
      // Text was left out just before this run, so its neighbour in the buffer is not its
      // neighbour in the paragraph. The boundary keeps a match from joining the two.
      if (a != contributed_to) g.boundaries.push_back(g.buffer.size());
      MapEntry* back = g.map.empty() ? nullptr : &g.map.back();
      // Runs that follow each other without a gap share one entry, so a change of formatting
      // inside a word does not split the map.
      if (back && back->para == i && !back->mark && back->para_off + back->len == a) {
        back->len += b - a;
      } else {
        g.map.push_back({g.buffer.size(), i, a, b - a, false});
      }
      g.buffer.append(p->text, a, b - a);
      contributed_to = b;
    }
    // The last paragraph gets no mark, as the group has nothing after it for a match to run into.
    // A paragraph searched alone therefore has none.
    if (i + 1 < last) {
      if (contributed_to != p->text.size()) g.boundaries.push_back(g.buffer.size());
      g.map.push_back({g.buffer.size(), i, p->text.size(), 1, true});
      g.buffer.push_back(p->section.has_value() ? '\x1d' : '\r');
    }
  }
  g.boundaries.push_back(g.buffer.size());
}

// An offset between two entries belongs to the later one as a start and to the earlier one as an
// end. With abc, deleted XX and def, offset 3 becomes paragraph offset 5 as a start but 3 as an
// end, so a match does not take in deleted text at its edges. An offset that no entry covers gives
// nullopt.
std::optional<Pos> offset_to_pos(const GroupText& g, StoryRef story, const std::vector<IndexPath>& paths,
                                 std::size_t off, bool is_end) {
  auto it = std::partition_point(g.map.begin(), g.map.end(), [&](const MapEntry& e) {
    return is_end ? e.buf + e.len < off : e.buf + e.len <= off;
  });
  if (it == g.map.end()) return std::nullopt;
  const MapEntry& e = *it;
  if (is_end ? off <= e.buf : off < e.buf) return std::nullopt;
  const IndexPath& path = paths[e.para];
  if (e.mark) {
    if (is_end && off > e.buf) {
      if (path.empty()) return std::nullopt;
      // A match that takes in a mark ends at the start of the following paragraph. Adding one to
      // the last index reaches it because same_container_next admitted only direct neighbours to
      // the group.
      return Pos{story, path_with_last(path, path.back() + 1), 0};
    }
    return Pos{story, path, e.para_off};
  }
  return Pos{story, path, e.para_off + (off - e.buf)};
}

// Both paths must share a parent and have consecutive last indexes: [2, 0] and [2, 1] qualify,
// while [4] and [6], or [2, 1] and [3], do not.
bool same_container_next(const IndexPath& prev, const IndexPath& next) {
  if (prev.size() != next.size() || prev.empty()) return false;
  if (!std::equal(prev.begin(), prev.end() - 1, next.begin())) return false;
  return next.back() == prev.back() + 1;
}

}  // namespace

void apply_find_options(FindState& s, const JsonValue& args) {
  // Highlights found with the former text and options no longer apply.
  s.highlight_cache.reset();
  // An argument that is not given leaves its setting as it was, so the state carries over from one
  // call to the next.
  if (auto t = optional_text(args, "text")) s.text = std::move(*t);
  FindOptions& o = s.options;
  if (auto b = arg_bool(args, "matchCase")) o.match_case = *b;
  if (auto b = arg_bool(args, "wholeWord")) o.whole_word = *b;
  if (auto b = arg_bool(args, "regex")) o.regex = *b;
  if (auto b = arg_bool(args, "wildcards")) o.wildcards = *b;
  // The argument has the opposite sense: special codes switched off means the text is literal.
  if (auto b = arg_bool(args, "special")) o.literal = !*b;
  if (auto b = arg_bool(args, "matchPrefix")) o.match_prefix = *b;
  if (auto b = arg_bool(args, "matchSuffix")) o.match_suffix = *b;
  if (auto b = arg_bool(args, "ignorePunct")) o.ignore_punct = *b;
  if (auto b = arg_bool(args, "ignoreSpace")) o.ignore_space = *b;
  if (auto t = optional_text(args, "with")) s.replace_with = std::move(*t);
}

// Reads a decimal code at index and returns the character with the number of places used, the u
// included but not the caret. For u8364 that is the euro sign and 5.
std::optional<std::pair<char32_t, std::size_t>> parse_char_code(const std::u32string& chars, std::size_t index) {
  // At most four digits are read, or five after a u, so later digits are ordinary text: 00131 is
  // code 0013 followed by a 1.
  std::size_t i = index, max_digits = 4, used = 0;
  if (i < chars.size() && chars[i] == 'u') {
    ++i;
    ++used;
    max_digits = 5;
  }
  std::uint32_t n = 0;
  std::size_t digits = 0;
  while (digits < max_digits && i < chars.size() && chars[i] >= '0' && chars[i] <= '9') {
    n = n * 10 + static_cast<std::uint32_t>(chars[i] - '0');
    ++digits;
    ++i;
  }
  if (digits == 0) return std::nullopt;
  used += digits;
  char32_t c;
  // These codes get the same characters as the named caret codes: 11 matches ^l, 30 matches ^~ and
  // 31 matches ^-.
  switch (n) {
    case 11: c = 0x0A; break;
    case 12: c = 0x0C; break;
    case 13: c = 0x0D; break;
    case 14: c = 0x0E; break;
    case 30: c = 0x2011; break;
    case 31: c = 0xAD; break;
    default:
      // Surrogates and the remaining control codes, the tab excepted, are refused; the callers
      // then treat the caret as plain text.
      if ((n >= 0xD800 && n <= 0xDFFF) || n > 0x10FFFF || (n < 32 && n != 9) || (n >= 127 && n <= 159)) {
        return std::nullopt;
      }
      c = n;
  }
  return std::pair{c, used};
}

// When several modes are on, regex wins over literal, and literal over wildcards. Only the
// wildcard and plain translations can set spans_paragraphs, so in the other two modes it keeps its
// initial value.
std::expected<SearchPattern, std::string> build_search_pattern(std::string_view text, const FindOptions& o) {
  const std::u32string chars = decode(text);
  if (chars.size() > kFindTextLimit) {
    return std::unexpected("the Find what text is longer than " + ascii::decimal_text(kFindTextLimit) + " characters");
  }
  SearchPattern p;
  if (o.regex) {
    p.pattern = regex_to_engine(text);
    wrap_words(p, o);
    return p;
  }
  if (o.literal) {
    for (char32_t c : chars) append_escaped(p.pattern, c);
    if (o.wildcards) return p;
    wrap_words(p, o);
    return p;
  }
  if (o.wildcards) {
    auto pattern = translate_wildcards(chars, p.spans_paragraphs);
    // A wildcard pattern never goes through wrap_words, so the case and word options have no
    // effect on it; < and > mark word edges instead.
    if (!pattern) return std::unexpected(pattern.error());
    p.pattern = std::move(*pattern);
    return p;
  }
  p.pattern = translate_plain(chars, o, p.spans_paragraphs);
  wrap_words(p, o);
  return p;
}

// Cuts the text into literal pieces and placeholders once, ahead of the matches. With wildcards,
// \2, \1 becomes group 2, the literal comma and space, and group 1. In literal and regex modes the
// whole text is one literal piece, so carets and backslashes there stand for themselves.
ReplaceTemplate parse_replace_template(std::string_view text, const FindOptions& o) {
  ReplaceTemplate out;
  if (o.literal || o.regex) {
    out.emplace_back(std::string(text));
    return out;
  }
  const std::u32string chars = decode(text);
  std::string lit;
  auto flush = [&] {
    if (!lit.empty()) out.emplace_back(std::move(lit));
    // A string that has been moved from has no guaranteed content, so it is cleared before more
    // text is added.
    lit.clear();
  };
  for (std::size_t i = 0; i < chars.size();) {
    const char32_t c = chars[i];
    // Without wildcards there are no groups to name, so a backslash stays ordinary text. With
    // them, a backslash before anything but 1 to 9 gives that character itself.
    if (c == '\\' && o.wildcards && i + 1 < chars.size()) {
      const char32_t next = chars[i + 1];
      if (next >= '1' && next <= '9') {
        flush();
        out.emplace_back(ReplaceGroup{static_cast<int>(next - '0')});
      } else {
        append_utf8(lit, next);
      }
      i += 2;
      continue;
    }
    if (c == '^' && i + 1 < chars.size()) {
      const char32_t next = chars[i + 1];
      if (next == '&' || next == 'c') {
        flush();
        if (next == '&') out.emplace_back(ReplaceFound{});
        else out.emplace_back(ReplaceClipboard{});
        i += 2;
        continue;
      }
      if (auto r = replace_code(next)) {
        append_utf8(lit, *r);
        i += 2;
        continue;
      }
      if (auto cc = parse_char_code(chars, i + 1)) {
        append_utf8(lit, cc->first);
        i += 1 + cc->second;
        continue;
      }
    }
    // A caret that begins no known code also ends up here and is inserted as typed.
    append_utf8(lit, c);
    ++i;
  }
  flush();
  return out;
}

// groups is indexed by group number with slot 0 unused; a group that is missing or took no part in
// the match adds nothing.
std::string expand_replacement(const ReplaceTemplate& pieces, std::string_view found,
                               const std::vector<std::optional<std::string>>& groups, std::string_view clipboard) {
  std::string out;
  for (const ReplacePiece& piece : pieces) {
    if (const auto* lit = std::get_if<std::string>(&piece)) {
      out += *lit;
    } else if (std::holds_alternative<ReplaceFound>(piece)) {
      out += turn_section_marks(found);
    } else if (const auto* g = std::get_if<ReplaceGroup>(&piece)) {
      const auto n = static_cast<std::size_t>(g->number);
      if (n < groups.size() && groups[n]) out += turn_section_marks(*groups[n]);
    } else {
      // Brings every line end to a single CR, the paragraph mark: CR LF counts as one, so "a", CR
      // LF, "b", LF, "c" gives a, b and c with one CR between each.
      for (std::size_t i = 0; i < clipboard.size(); ++i) {
        if (clipboard[i] == '\r' && i + 1 < clipboard.size() && clipboard[i + 1] == '\n') {
          out.push_back('\r');
          ++i;
        } else {
          out.push_back(clipboard[i] == '\n' ? '\r' : clipboard[i]);
        }
      }
    }
  }
  return out;
}

// Searches one plain text with a searcher of its own. All offsets, in and out, are UTF-8 bytes of
// text, and the window is cut to fit it. Characters outside the window still count for word edges.
std::expected<std::vector<RawMatch>, std::string> search_text_window(const SearchPattern& pattern, std::string_view text,
                                                                      std::size_t start, std::size_t end,
                                                                      std::size_t limit) {
  auto searcher = Searcher::compile(pattern, kFindTimeLimit);
  if (!searcher) return std::unexpected(searcher.error());
  WideText wide;
  wide.assign(text);
  searcher->reset(wide);
  std::vector<RawMatch> out;
  end = std::min(end, text.size());
  start = std::min(start, end);
  if (auto r = searcher->search(wide, start, end, limit, true, out); !r) return std::unexpected(r.error());
  return out;
}

// Empty find text gives no matches and no error. The pattern is compiled once and reused for every
// group; a bad or too slow pattern is reported as bad parameters, and the matches found so far are
// dropped.
std::expected<std::vector<FindMatch>, SessionError> find_in_story(const Document& doc, StoryRef story,
                                                                  const FindState& state, bool want_replacement,
                                                                  std::string_view clipboard) {
  std::vector<FindMatch> out;
  if (state.text.empty()) return out;
  auto pattern = build_search_pattern(state.text, state.options);
  if (!pattern) return std::unexpected(SessionError::bad_params(pattern.error()));
  auto searcher = Searcher::compile(*pattern, kFindTimeLimit);
  if (!searcher) return std::unexpected(SessionError::bad_params(searcher.error()));
  ReplaceTemplate templ;
  if (want_replacement) templ = parse_replace_template(state.replace_with, state.options);

  const std::vector<IndexPath> paths = doc.paragraph_paths(story);
  GroupText g;
  WideText wide;
  std::vector<RawMatch> raw;
  for (std::size_t first = 0; first < paths.size() && out.size() < kFindMatchLimit;) {
    std::size_t last = first + 1;
    // Paragraphs are joined only when the pattern can match a mark; otherwise each is searched
    // alone.
    if (pattern->spans_paragraphs) {
      while (last < paths.size() && same_container_next(paths[last - 1], paths[last])) ++last;
    }
    build_group_text(doc, story, paths, first, last, g);
    // Moved on before the empty check, whose continue would otherwise repeat the same group
    // forever.
    first = last;
    if (g.buffer.empty()) continue;
    wide.assign(g.buffer);
    searcher->reset(wide);
    // The budget grows with the amount of text, so a long story does not run out merely because of
    // its size; the added 1 gives a short paragraph a share as well.
    searcher->allow(static_cast<std::int64_t>(g.buffer.size() / kFindBytesPerStep + 1));
    raw.clear();
    std::size_t seg_start = 0;
    for (std::size_t boundary : g.boundaries) {
      // Boundaries may repeat or stand at 0, for instance when a paragraph begins with deleted
      // text; such empty segments are skipped.
      if (boundary > seg_start) {
        auto r = searcher->search(wide, seg_start, boundary, kFindMatchLimit - out.size() - raw.size(),
                                  want_replacement, raw);
        if (!r) return std::unexpected(SessionError::bad_params(r.error()));
      }
      seg_start = std::max(seg_start, boundary);
    }
    for (const RawMatch& m : raw) {
      auto a = offset_to_pos(g, story, paths, m.start, false);
      auto b = offset_to_pos(g, story, paths, m.end, true);
      // A match whose ends have no place in the document is dropped.
      if (!a || !b) continue;
      FindMatch fm{std::move(*a), std::move(*b), std::nullopt};
      if (want_replacement) {
        const std::string_view found = std::string_view(g.buffer).substr(m.start, m.end - m.start);
        std::vector<std::optional<std::string>> groups(m.groups.size());
        for (std::size_t k = 1; k < m.groups.size(); ++k) {
          if (m.groups[k]) groups[k] = g.buffer.substr(m.groups[k]->first, m.groups[k]->second - m.groups[k]->first);
        }
        fm.replacement = expand_replacement(templ, found, groups, clipboard);
      }
      out.push_back(std::move(fm));
    }
  }
  return out;
}

// The result is the replacement for a match with exactly these ends, or an empty string when none
// was computed; nullopt means the range is not a match.
std::optional<std::string> match_equal_to_range(const std::vector<FindMatch>& matches, const Pos& start,
                                                const Pos& end) {
  for (const FindMatch& m : matches) {
    if (m.start == start && m.end == end) return m.replacement.value_or(std::string());
  }
  return std::nullopt;
}

// Checks the matches against the story's content controls before they are replaced and returns the
// first objection. Matches in other stories are passed over.
std::optional<std::string> locked_control_message(const Document& doc, StoryRef story,
                                                  const std::vector<FindMatch>& matches) {
  const std::vector<ControlRange> controls = doc.story_controls(story);
  if (controls.empty()) return std::nullopt;
  for (const FindMatch& m : matches) {
    if (m.start.story != story) continue;
    for (const ControlRange& c : controls) {
      const ControlLock lock = c.control.lock;
      // The control's end marker takes three bytes, so a match must reach past them to contain the
      // whole control.
      const Pos end_marker_end{c.end.story, c.end.path, c.end.off + 3};
      // A match around the whole control would delete it, which the lock on the control itself
      // forbids; a match that takes only part of it is a matter for the content lock.
      // SdtContentLocked counts as both.
      const bool swallows = compare_pos(m.start, c.start) <= 0 && compare_pos(m.end, end_marker_end) >= 0;
      const bool sdt_locked = lock == ControlLock::SdtLocked || lock == ControlLock::SdtContentLocked;
      const bool content_locked = lock == ControlLock::ContentLocked || lock == ControlLock::SdtContentLocked;
      if (swallows && sdt_locked) return std::string("This content control can't be deleted.");
      // The comparisons are strict, so a match that only touches the edge of the contents is
      // allowed.
      if (!swallows && content_locked && compare_pos(m.start, c.end) < 0 && compare_pos(m.end, c.inner_start()) > 0) {
        return std::string("The contents of this content control can't be edited.");
      }
    }
  }
  return std::nullopt;
}

JsonValue find_match_to_json(const FindMatch& match) {
  JsonValue v = JsonValue::object();
  v["start"] = pos_to_json(match.start);
  v["end"] = pos_to_json(match.end);
  return v;
}

}  // namespace tavix::word
