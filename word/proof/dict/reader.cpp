// The affix and word-list file reader: both texts are read line by line
// into an AffixData record and DicEntry list, then built.
#include <map>

#include "word/proof/detail/text.h"
#include "word/proof/hunspell.h"

namespace tavix::word::proof {
namespace {

// Lines of a text: a leading byte order mark skipped, split at LF, a CR
// before the LF removed.
std::vector<std::string_view> split_lines(std::string_view t) {
  if (t.starts_with("\xEF\xBB\xBF")) t.remove_prefix(3);
  // The lines are views into the given text, which has to outlive them.
  std::vector<std::string_view> lines;
  std::size_t at = 0;
  while (at <= t.size()) {
    std::size_t lf = t.find('\n', at);
    if (lf == std::string_view::npos) lf = t.size();
    std::string_view line = t.substr(at, lf - at);
    if (!line.empty() && line.back() == '\r' && lf < t.size()) line.remove_suffix(1);
    // A text that ends in LF gets no extra empty line: "a\n" gives one line. Empty lines elsewhere
    // are kept, so the line numbers in error messages stay right.
    if (lf == t.size() && line.empty()) break;
    lines.push_back(line);
    at = lf + 1;
  }
  return lines;
}

// Exactly one character: its code point.
std::optional<char32_t> single_char(std::string_view f) {
  if (f.empty()) return std::nullopt;
  std::size_t i = 0;
  const char32_t c = text::next(f, i);
  // Bytes left over mean more than one character: "AB" stops at index 1 of 2 and is refused.
  if (i != f.size()) return std::nullopt;
  return c;
}

// Digits only, one leading "+" allowed, within 64 bits.
bool unsigned_number(std::string_view f) {
  if (f.starts_with('+')) f.remove_prefix(1);
  if (f.empty()) return false;
  std::uint64_t v = 0;
  for (char ch : f) {
    if (ch < '0' || ch > '9') return false;
    const unsigned d = unsigned(ch - '0');
    // Tested before the multiplication, so v * 10 + d cannot wrap around.
    if (v > (~std::uint64_t(0) - d) / 10) return false;
    v = v * 10 + d;
  }
  return true;
}

// A file that uses one of these keywords fails as a whole. A keyword that is neither handled nor
// listed here is skipped without notice.
bool is_refused_keyword(std::string_view k) {
  static constexpr std::string_view kRefused[] = {
      "AF", "AM", "ICONV", "OCONV", "IGNORE", "KEEPCASE", "CIRCUMFIX", "NEEDAFFIX", "FULLSTRIP", "PSEUDOROOT",
      "CHECKSHARPS", "SUBSTANDARD", "LEMMA_PRESENT", "COMPOUNDFLAG", "COMPOUNDRULE", "COMPOUNDMIN",
      "COMPOUNDBEGIN", "COMPOUNDMIDDLE", "COMPOUNDEND", "ONLYINCOMPOUND", "COMPOUNDPERMITFLAG",
      "COMPLEXPREFIXES"};
  for (auto r : kRefused)
    if (k == r) return true;
  return false;
}

}  // namespace

// Turns a condition into one item per character position: "[^aeiou]y" gives a negated set of five
// members and then the single character y.
std::expected<std::vector<ConditionItem>, std::string> parse_condition(std::string_view t) {
  std::vector<ConditionItem> items;
  // No items means no restriction, since both matching functions accept an empty list.
  if (t.empty() || t == ".") return items;
  std::size_t i = 0;
  while (i < t.size()) {
    const char32_t c = text::next(t, i);
    if (c == '.') {
      items.push_back(ConditionItem{});
    } else if (c == '[') {
      ConditionItem set;
      set.kind = ConditionItem::Set;
      std::size_t j = i;
      // '^' negates just in first place; later it is an ordinary member.
      if (j < t.size() && t[j] == '^') {
        set.negated = true;
        ++j;
      }
      bool closed = false;
      while (j < t.size()) {
        const char32_t m = text::next(t, j);
        if (m == ']') {
          closed = true;
          break;
        }
        // There are no ranges: "[a-z]" holds the three members 'a', '-' and 'z'.
        set.members.push_back(m);
      }
      if (!closed) return std::unexpected(text::fmt("unclosed `[` in condition `{}`", t));
      i = j;
      items.push_back(std::move(set));
    } else if (c == ']') {
      return std::unexpected(text::fmt("stray `]` in condition `{}`", t));
    } else {
      ConditionItem one;
      one.kind = ConditionItem::One;
      one.character = c;
      items.push_back(std::move(one));
    }
  }
  return items;
}

// Reads both texts in file order. The first affix error ends the reading with its line number,
// while unusable word-list lines are passed over.
std::expected<std::pair<AffixData, std::vector<DicEntry>>, std::string> read_hunspell_texts(std::string_view aff_text,
                                                                                           std::string_view dic_text) {
  AffixData affix;
  // Class headers seen, by (kind, flag): their cross-product setting.
  std::map<std::pair<bool, char32_t>, bool> headers;
  bool map_count_seen = false;
  const auto lines = split_lines(aff_text);
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const std::size_t no = n + 1;
    const auto f = text::space_fields(lines[n]);
    if (f.empty() || f[0].starts_with('#')) continue;
    const std::string_view k = f[0];
    const std::string_view second = f.size() > 1 ? f[1] : std::string_view();
    if (k == "PFX" || k == "SFX") {
      const bool suffix = k == "SFX";
      const auto flag = single_char(second);
      if (!flag) return std::unexpected(text::fmt("line {}: flag `{}` is not one character", no, second));
      if (f.size() < 4) return std::unexpected(text::fmt("line {}: short affix rule", no));
      const auto key = std::make_pair(suffix, *flag);
      // "SFX S Y 2" opens class S; the count is checked to be a number but not used. Once the
      // class has a header, another line of this shape is read as a rule.
      if ((f[2] == "Y" || f[2] == "N") && unsigned_number(f[3]) && !headers.contains(key)) {
        headers[key] = f[2] == "Y";
        continue;
      }
      RawAffixRule rule;
      rule.flag = *flag;
      // A lone "0" stands for empty text, here and in the append field.
      rule.strip = f[2] == "0" ? std::string() : std::string(f[2]);
      const std::string_view app = f[3];
      const std::size_t slash = app.find('/');
      std::string_view append = slash == std::string_view::npos ? app : app.substr(0, slash);
      // "er/S" appends "er" and lets suffixes of class S follow.
      if (slash != std::string_view::npos) rule.cont_flags = std::string(app.substr(slash + 1));
      rule.append = append == "0" ? std::string() : std::string(append);
      rule.condition = f.size() > 4 ? std::string(f[4]) : std::string(".");
      // Parsed here just to report a bad condition with its line number; the items are dropped,
      // and compile_affix_rule parses the text again.
      if (auto c = parse_condition(rule.condition); !c) return std::unexpected(text::fmt("line {}: {}", no, c.error()));
      auto h = headers.find(key);
      // A rule must come after its class header to take its setting; without one it does not
      // combine with affixes on the other side.
      rule.cross_product = h != headers.end() && h->second;
      (suffix ? affix.suffixes : affix.prefixes).push_back(std::move(rule));
    } else if (k == "TRY") {
      affix.try_chars = std::string(second);
    } else if (k == "KEY") {
      affix.key = std::string(second);
    } else if (k == "MAP") {
      // The first numeric MAP line is the count. Later ones are taken as character groups, even if
      // they are all digits.
      if (!map_count_seen && unsigned_number(second)) {
        map_count_seen = true;
        continue;
      }
      // Groups with parentheses, which hold multi-character members, are skipped because each map
      // entry is a list of single characters.
      if (second.find('(') != std::string_view::npos) continue;
      affix.map.push_back(text::decode(second));
    } else if (k == "REP") {
      // This also passes over the count line, such as "REP 12", which has just two fields.
      if (f.size() < 3) continue;
      std::string pattern(f[1]), replacement(f[2]);
      // Fields are split at blanks, so a pattern writes '_' where it means a blank.
      for (char& ch : pattern)
        if (ch == '_') ch = ' ';
      for (char& ch : replacement)
        if (ch == '_') ch = ' ';
      affix.rep.emplace_back(std::move(pattern), std::move(replacement));
    } else if (k == "FORBIDDENWORD" || k == "NOSUGGEST") {
      const auto flag = single_char(second);
      if (!flag || text::is_space(*flag)) return std::unexpected(text::fmt("line {}: {} needs one flag character", no, k));
      (k == "FORBIDDENWORD" ? affix.forbidden_flag : affix.nosuggest_flag) = *flag;
    } else if (k == "FLAG") {
      if (f.size() < 2 || second == "UTF-8" || second == "utf-8" || second == "UTF8" || second == "DEFAULT" ||
          second == "default")
        continue;
      return std::unexpected(text::fmt("line {}: FLAG {} is not supported (one-character flags only)", no, second));
    } else if (is_refused_keyword(k)) {
      return std::unexpected(text::fmt("line {}: {} is not supported", no, k));
    }
  }

  std::vector<DicEntry> entries;
  const auto dic_lines = split_lines(dic_text);
  for (std::size_t n = 0; n < dic_lines.size(); ++n) {
    const auto f = text::space_fields(dic_lines[n]);
    if (f.empty()) continue;
    // A number on the first line is the entry count and is not used; on a later line it is a word.
    if (n == 0 && unsigned_number(f[0])) continue;
    // Anything after the first blank on the line is ignored.
    const std::string_view raw = f[0];
    DicEntry e;
    bool in_flags = false;
    for (std::size_t i = 0; i < raw.size(); ++i) {
      const char ch = raw[i];
      if (in_flags) {
        e.flags += ch;
      } else if (ch == '\\' && i + 1 < raw.size() && raw[i + 1] == '/') {
        // An escaped slash belongs to the word and does not start the flags: "km\/h/S" splits into
        // the word "km/h" and the flag S.
        e.word += '/';
        ++i;
      } else if (ch == '/') {
        in_flags = true;
      } else {
        e.word += ch;
      }
    }
    // Entries that are empty, longer than 120 bytes or contain a slash are left out without an
    // error; check_word refuses longer words too.
    if (e.word.empty() || e.word.size() > 120 || e.word.find('/') != std::string::npos ||
        e.word.find('\n') != std::string::npos)
      continue;
    entries.push_back(std::move(e));
  }
  return std::make_pair(std::move(affix), std::move(entries));
}

std::expected<HunspellDictionary, std::string> HunspellDictionary::parse(std::string_view aff_text,
                                                                         std::string_view dic_text,
                                                                         std::vector<std::string> source_labels) {
  // The result owns its strings, but the two texts must stay alive until the reading is done.
  auto read = read_hunspell_texts(aff_text, dic_text);
  if (!read) return std::unexpected(read.error());
  return build(std::move(read->first), std::move(read->second), std::move(source_labels));
}

}  // namespace tavix::word::proof
