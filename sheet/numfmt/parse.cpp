// The number-format parser: split into sections, lex each section, then fix
// the tokens according to the section's kind.
//
// Lexing is deliberately context-free (a "." is always a DecimalPoint, an "m"
// always a Month); the builder then decides with the whole section in view
// which tokens keep their meaning and which become literal text, so the
// lexer never has to look ahead more than a few characters.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

#include "sheet/core/text.h"
#include "common/text/utf8.h"
#include "sheet/numfmt/format.h"

namespace tavix {

namespace {

// Byte length of the character that starts at s[i] (i < s.size()). Codes
// come from files and users: each byte of a broken sequence is a character
// of its own, so it never swallows the bytes after it.
size_t char_len(std::string_view s, size_t i) noexcept {
  // has_currency_char and lex_section advance by this length, so their loops end only if it is at
  // least 1.
  return static_cast<unsigned char>(s[i]) < 0x80 ? 1 : utf8::decode(s, i).length;
}

constexpr size_t kMaxSections = 4;
constexpr size_t kMaxCodeChars = 256;  // this many characters or more: General


bool starts_with_caseless(std::string_view s, size_t i, std::string_view word) noexcept {
  // `i` must not exceed s.size(), or the unsigned subtraction wraps. Only `s` is lower-cased
  // below, so `word` has to be given in lower case.
  if (s.size() - i < word.size()) return false;
  for (size_t k = 0; k < word.size(); ++k)
    if (ascii_lower_char(s[i + k]) != word[k]) return false;
  return true;
}

// Currency symbols that mark a section as currency wherever they appear as
// literal text.
constexpr std::string_view kCurrencySymbols[] = {
    "$", "\xC2\xA2", "\xC2\xA3", "\xC2\xA5",  // $ ¢ £ ¥
    "\xE2\x82\xA9", "\xE2\x82\xAA", "\xE2\x82\xAB", "\xE2\x82\xAC",  // ₩ ₪ ₫ €
    "\xE2\x82\xB9", "\xE2\x82\xBD", "\xE0\xB8\xBF",  // ₹ ₽ ฿
};

bool is_currency_char(std::string_view ch) noexcept {
  for (std::string_view c : kCurrencySymbols)
    if (ch == c) return true;
  return false;
}

bool has_currency_char(std::string_view text) noexcept {
  for (size_t i = 0; i < text.size();) {
    size_t n = char_len(text, i);
    if (is_currency_char(text.substr(i, n))) return true;
    i += n;
  }
  return false;
}

// A finite decimal number: optional sign, digits with an optional point,
// optional exponent. No white space, no "inf" or "nan", no hexadecimal.
std::optional<double> read_decimal(std::string_view s) noexcept {
  size_t i = 0;
  bool negative = false;
  // std::from_chars accepts no leading "+", so the sign is taken off here and put back on the
  // result. A second sign is no digit, and "--5" gives nullopt.
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  const size_t mantissa_start = i;
  // Counted to place the first significant digit when from_chars reports a value out of range. In
  // "0012.5", int_digits is 4 and leading_zeros 2, which gives magnitude 4 - 2 - 1 = 1.
  size_t int_digits = 0, leading_zeros = 0, frac_zeros = 0;
  bool nonzero_seen = false, frac_nonzero = false;
  while (i < s.size() && is_ascii_digit(s[i])) {
    if (s[i] != '0') nonzero_seen = true;
    else if (!nonzero_seen) ++leading_zeros;
    ++int_digits;
    ++i;
  }
  size_t frac_digits = 0;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && is_ascii_digit(s[i])) {
      if (s[i] != '0') frac_nonzero = true;
      else if (!frac_nonzero) ++frac_zeros;
      ++frac_digits;
      ++i;
    }
  }
  if (int_digits + frac_digits == 0) return std::nullopt;
  int64_t exp = 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool eneg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) eneg = s[i++] == '-';
    if (i == s.size()) return std::nullopt;
    while (i < s.size() && is_ascii_digit(s[i])) {
      // Stops growing once it reaches 100000, so a long exponent cannot overflow; the largest
      // value held is 999999, still far beyond a double's range.
      if (exp < 100000) exp = exp * 10 + (s[i] - '0');
      ++i;
    }
    if (eneg) exp = -exp;
  }
  if (i != s.size()) return std::nullopt;
  double value = 0;
  std::string_view body = s.substr(mantissa_start);
  auto r = std::from_chars(body.data(), body.data() + body.size(), value);
  if (r.ec == std::errc::result_out_of_range) {
    // from_chars reports underflow and overflow alike; a number whose first
    // significant digit lies below the units reads as zero.
    int64_t magnitude = nonzero_seen ? int64_t(int_digits - leading_zeros) - 1 + exp
                                     : -int64_t(frac_zeros) - 1 + exp;
    if (!nonzero_seen && !frac_nonzero) magnitude = -1;
    if (magnitude >= 0) return std::nullopt;
    value = 0;
  } else if (r.ec != std::errc() || r.ptr != body.data() + body.size()) {
    return std::nullopt;
  }
  if (!std::isfinite(value)) return std::nullopt;
  return negative ? -value : value;
}

// ---------------------------------------------------------------------------
// Splitting

struct SectionTexts {
  // Views of `storage` in the same object: copying or moving it would leave them pointing at the
  // old strings.
  std::string_view text[kMaxSections];
  std::string storage[kMaxSections];
  size_t count = 1;
};

void split_sections(std::string_view code, SectionTexts& out) {
  // A "[" opens a bracket only if some "]" follows it, and the last "]" answers that for each
  // position. After an unclosed "[" a ";" still splits.
  const size_t last_close = code.rfind(']');
  std::string* cur = &out.storage[0];
  // Quotes, escapes and brackets are copied as written for lex_section to interpret; here they
  // only keep a ";" from splitting, so `0" ; ";0` has two sections.
  bool quoted = false;
  for (size_t i = 0; i < code.size(); ++i) {
    char c = code[i];
    if (c == '"') {
      quoted = !quoted;
      *cur += c;
    } else if (quoted) {
      *cur += c;
    } else if (c == '*' || c == '\\' || c == '_') {
      *cur += c;
      // The next byte is taken unread, so `\;` does not split and `_"` opens no quote. One byte is
      // enough: the rest of a multi-byte character has the high bit set and matches none of the
      // marks.
      if (i + 1 < code.size()) *cur += code[++i];
    } else if (c == '[' && last_close != std::string_view::npos && last_close > i) {
      size_t close = code.find(']', i + 1);
      cur->append(code.substr(i, close - i + 1));
      i = close;
    } else if (c == ';') {
      if (out.count == kMaxSections) break;
      cur = &out.storage[out.count++];
    } else {
      *cur += c;
    }
  }
  // Set only now, because appending can move a string's characters and leave an earlier view
  // dangling.
  for (size_t k = 0; k < out.count; ++k) out.text[k] = out.storage[k];
}

// ---------------------------------------------------------------------------
// Lexing

struct Lexed {
  // Tokens before the section is judged as a whole: commas are still present and minutes are still
  // Months. Of several conditions or colours, the last valid one stays.
  std::vector<FormatToken> tokens;
  std::optional<FormatCondition> condition;
  std::optional<FormatColor> color;
  bool currency = false;
};

FormatToken simple(TokenKind k) {
  FormatToken t;
  t.kind = k;
  return t;
}

void push_literal(Lexed& lx, std::string_view text) {
  if (text.empty()) return;
  if (!lx.tokens.empty() && lx.tokens.back().kind == TokenKind::Literal) {
    lx.tokens.back().text.append(text);
    return;
  }
  FormatToken t;
  t.kind = TokenKind::Literal;
  t.text.assign(text);
  lx.tokens.push_back(std::move(t));
}

void push_date_part(Lexed& lx, DatePart p, size_t count) {
  FormatToken t;
  t.kind = TokenKind::DatePart;
  t.part = p;
  // Codes of 256 characters or more never get here, so a run fits; the minimum keeps a longer one
  // from wrapping.
  t.count = static_cast<uint8_t>(std::min<size_t>(count, 255));
  lx.tokens.push_back(std::move(t));
}

// In the order of FormatColor::Kind, because lex_bracket turns the index into the enumerator.
constexpr std::string_view kColorNames[] = {"black", "blue",    "cyan",  "green",
                                            "magenta", "red",   "white", "yellow"};

// The text between "[" and "]".
void lex_bracket(std::string_view raw, Lexed& lx) {
  // Keywords are tested on this trimmed lower-case copy; the currency branch goes back to `raw`,
  // since the symbol becomes shown text and must keep its case.
  const std::string t = ascii_lower(trim_unicode(raw));

  for (size_t k = 0; k < std::size(kColorNames); ++k) {
    if (t == kColorNames[k]) {
      lx.color = FormatColor{FormatColor::Kind(k), 0};
      return;
    }
  }

  if (t.starts_with("color")) {
    std::string_view rest = trim_unicode(std::string_view(t).substr(5));
    if (!rest.empty() && rest[0] == '+') rest.remove_prefix(1);
    if (!rest.empty() && std::all_of(rest.begin(), rest.end(), is_ascii_digit)) {
      unsigned n = 0;
      // Capped at 1000, so a long run of digits cannot overflow and stays outside 1..56.
      for (char c : rest) n = std::min(n * 10 + unsigned(c - '0'), 1000u);
      if (n >= 1 && n <= 56) {
        lx.color = FormatColor{FormatColor::Kind::Indexed, uint8_t(n)};
        return;
      }
    }
  }

  if (!t.empty() && (t[0] == '<' || t[0] == '=' || t[0] == '>')) {
    ConditionOp op;
    // Two-character operators are tried first, or "<=5" would be read as "<" with the bound "=5",
    // which is no number.
    size_t len = 2;
    if (t.starts_with("<=")) op = ConditionOp::Le;
    else if (t.starts_with(">=")) op = ConditionOp::Ge;
    else if (t.starts_with("<>")) op = ConditionOp::Ne;
    else {
      len = 1;
      op = t[0] == '<' ? ConditionOp::Lt : t[0] == '>' ? ConditionOp::Gt : ConditionOp::Eq;
    }
    if (auto bound = read_decimal(trim_unicode(std::string_view(t).substr(len))))
      lx.condition = FormatCondition{op, *bound};
    return;
  }

  if (!raw.empty() && raw[0] == '$') {
    std::string_view symbol = raw.substr(1);
    // What follows the first "-" is dropped: "[$€-407]" adds the literal "€", while "[$-409]" has
    // no symbol and adds nothing.
    symbol = symbol.substr(0, symbol.find('-'));
    if (!symbol.empty()) {
      push_literal(lx, symbol);
      lx.currency = true;
    }
    return;
  }

  if (!t.empty() && (t[0] == 'h' || t[0] == 'm' || t[0] == 's') &&
      std::all_of(t.begin(), t.end(), [&](char c) { return c == t[0]; })) {
    DatePart p = t[0] == 'h' ? DatePart::ElapsedHours
               : t[0] == 'm' ? DatePart::ElapsedMinutes
                             : DatePart::ElapsedSeconds;
    push_date_part(lx, p, t.size());
  }
  // Anything else (locale and calendar codes) is ignored.
}

Lexed lex_section(std::string_view s) {
  Lexed lx;
  size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    const char lc = ascii_lower_char(c);
    switch (c) {
      case '"': {
        // An unclosed quote runs to the end of the section, matching split_sections, where a ";"
        // after it did not split.
        size_t close = s.find('"', i + 1);
        std::string_view text =
            close == std::string_view::npos ? s.substr(i + 1) : s.substr(i + 1, close - i - 1);
        push_literal(lx, text);
        if (has_currency_char(text)) lx.currency = true;
        i = close == std::string_view::npos ? s.size() : close + 1;
        continue;
      }
      case '0': case '#': case '?': {
        FormatToken t = simple(TokenKind::Digit);
        t.digit = c;
        lx.tokens.push_back(std::move(t));
        ++i;
        continue;
      }
      case '.': lx.tokens.push_back(simple(TokenKind::DecimalPoint)); ++i; continue;
      case ',': lx.tokens.push_back(simple(TokenKind::Comma)); ++i; continue;
      case '%': lx.tokens.push_back(simple(TokenKind::Percent)); ++i; continue;
      case '@': lx.tokens.push_back(simple(TokenKind::TextAt)); ++i; continue;
      case '/': {
        lx.tokens.push_back(simple(TokenKind::Slash));
        ++i;
        // Only 1 to 9 can open a fixed denominator, since "0" is a placeholder: "/100" gives Slash
        // and Denominator "100", but "/0" gives Slash and Digit.
        if (i < s.size() && s[i] >= '1' && s[i] <= '9') {
          size_t end = i;
          while (end < s.size() && is_ascii_digit(s[end])) ++end;
          FormatToken t = simple(TokenKind::Denominator);
          t.text.assign(s.substr(i, end - i));
          lx.tokens.push_back(std::move(t));
          i = end;
        }
        continue;
      }
      case '*': {
        if (i + 1 >= s.size()) { ++i; continue; }
        size_t n = char_len(s, i + 1);
        FormatToken t = simple(TokenKind::Fill);
        t.text.assign(s.substr(i + 1, n));
        lx.tokens.push_back(std::move(t));
        i += 1 + n;
        continue;
      }
      case '\\': {
        if (i + 1 >= s.size()) { ++i; continue; }
        size_t n = char_len(s, i + 1);
        std::string_view ch = s.substr(i + 1, n);
        push_literal(lx, ch);
        if (is_currency_char(ch)) lx.currency = true;
        i += 1 + n;
        continue;
      }
      case '_': {
        if (i + 1 >= s.size()) { ++i; continue; }
        // One space stands for the character named after "_", which is itself skipped: "0_)" gives
        // a Digit and the literal " ".
        push_literal(lx, " ");
        i += 1 + char_len(s, i + 1);
        continue;
      }
      case '[': {
        size_t close = s.find(']', i + 1);
        if (close == std::string_view::npos) {
          push_literal(lx, "[");
          ++i;
          continue;
        }
        lex_bracket(s.substr(i + 1, close - i - 1), lx);
        i = close + 1;
        continue;
      }
      default:
        break;
    }

    if (lc == 'a') {
      if (starts_with_caseless(s, i, "am/pm")) {
        FormatToken t = simple(TokenKind::DatePart);
        t.part = DatePart::AmPm;
        t.count = 1;
        lx.tokens.push_back(std::move(t));
        i += 5;
      } else if (i + 2 < s.size() && s[i + 1] == '/' && ascii_lower_char(s[i + 2]) == 'p') {
        FormatToken t = simple(TokenKind::DatePart);
        t.part = DatePart::AmPmChars;
        t.count = 1;
        t.text = {s[i], s[i + 2]};
        lx.tokens.push_back(std::move(t));
        i += 3;
      } else {
        push_literal(lx, s.substr(i, 1));
        ++i;
      }
      continue;
    }
    // Tested before the runs of date letters, where "e" means a year: "0E+00" gets an Exponent,
    // while an "e" without a sign falls to the run below.
    if (lc == 'e' && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-')) {
      FormatToken t = simple(TokenKind::Exponent);
      t.upper = c == 'E';
      t.plus = s[i + 1] == '+';
      lx.tokens.push_back(std::move(t));
      i += 2;
      continue;
    }
    if (lc == 'd' || lc == 'h' || lc == 'm' || lc == 's' || lc == 'y' || lc == 'e') {
      // A run of one letter is one token whatever its case: "YYyy" gives Year with count 4. An "m"
      // starts as a Month, and build_date_time finds the minutes.
      size_t end = i;
      while (end < s.size() && ascii_lower_char(s[end]) == lc) ++end;
      size_t run = end - i;
      switch (lc) {
        case 'd': push_date_part(lx, DatePart::Day, run); break;
        case 'h': push_date_part(lx, DatePart::Hour, run); break;
        case 'm': push_date_part(lx, DatePart::Month, run); break;
        case 's': push_date_part(lx, DatePart::Second, run); break;
        case 'y': push_date_part(lx, DatePart::Year, run); break;
        default: push_date_part(lx, DatePart::Year, 4); break;  // "e": the full year
      }
      i = end;
      continue;
    }
    // The word has to be caught at its "g"; one character later, the "e" would be read as a year.
    if (lc == 'g' && starts_with_caseless(s, i, "general")) {
      lx.tokens.push_back(simple(TokenKind::General));
      i += 7;
      continue;
    }

    size_t n = char_len(s, i);
    std::string_view ch = s.substr(i, n);
    push_literal(lx, ch);
    if (is_currency_char(ch)) lx.currency = true;
    i += n;
  }
  return lx;
}

// ---------------------------------------------------------------------------
// Building

// The text a token shows once it has lost its meaning.
std::string_view literal_text(const FormatToken& t, char (&buf)[2]) noexcept {
  // The result may point into `t` or `buf`, so both must outlive its use. Fill, TextAt, General
  // and DatePart have no text here and give an empty view, which emit drops.
  switch (t.kind) {
    case TokenKind::Literal:
    case TokenKind::Denominator: return t.text;
    case TokenKind::Digit: buf[0] = t.digit; return {buf, 1};
    case TokenKind::DecimalPoint: return ".";
    case TokenKind::Comma: return ",";
    case TokenKind::Percent: return "%";
    case TokenKind::Slash: return "/";
    case TokenKind::Exponent:
      buf[0] = t.upper ? 'E' : 'e';
      buf[1] = t.plus ? '+' : '-';
      return {buf, 2};
    default: return {};
  }
}

// Appends a token to a built list, turning it into literal text when `keep`
// is false and merging literal text with a Literal before it.
void emit(std::vector<FormatToken>& out, FormatToken&& t, bool keep) {
  // A Literal takes the merging path below even when `keep` is true, so neighbours that both end
  // up as text become one token.
  if (keep && t.kind != TokenKind::Literal) {
    out.push_back(std::move(t));
    return;
  }
  char buf[2];
  std::string_view text = literal_text(t, buf);
  if (text.empty()) return;
  if (!out.empty() && out.back().kind == TokenKind::Literal) {
    out.back().text.append(text);
    return;
  }
  FormatToken lit;
  lit.kind = TokenKind::Literal;
  lit.text.assign(text);
  out.push_back(std::move(lit));
}

bool is_part(const FormatToken& t, DatePart p) noexcept {
  return t.kind == TokenKind::DatePart && t.part == p;
}

void build_date_time(std::vector<FormatToken>& in, FormatSection& sec) {
  std::vector<FormatToken>& out = sec.tokens;
  for (size_t i = 0; i < in.size(); ++i) {
    FormatToken& t = in[i];
    // A point followed by zeros becomes one token: "ss.000" gives Second and FractionalSecond with
    // count 3. Without a zero after it, the point is text.
    if (t.kind == TokenKind::DecimalPoint) {
      size_t end = i + 1;
      while (end < in.size() && in[end].kind == TokenKind::Digit && in[end].digit == '0') ++end;
      if (end > i + 1) {
        FormatToken fs;
        fs.kind = TokenKind::DatePart;
        fs.part = DatePart::FractionalSecond;
        fs.count = static_cast<uint8_t>(std::min<size_t>(end - i - 1, 255));
        out.push_back(std::move(fs));
        i = end - 1;
        continue;
      }
    }
    // std::move is only a cast here, so `t.kind` is still readable whichever argument is evaluated
    // first. Other tokens lose their meaning: the "/" of "d/m" becomes text.
    emit(out, std::move(t), t.kind == TokenKind::DatePart || t.kind == TokenKind::Fill);
  }

  // "m" and "mm" next to hours or seconds mean minutes. Decided left to right
  // so that a Month already turned into a Minute counts as a Minute.
  for (size_t i = 0; i < out.size(); ++i) {
    FormatToken& t = out[i];
    if (!is_part(t, DatePart::Month) || t.count > 2) continue;
    bool minute = false;
    // The nearest DatePart on each side decides, across literals and fills. "h:mm" has an Hour
    // before and "mm:ss" a Second after, so both show minutes; the first "m" of "d/m h:mm" has Day
    // before and Hour after and stays a Month.
    for (size_t k = i; k-- > 0;) {
      if (out[k].kind != TokenKind::DatePart) continue;
      minute = out[k].part == DatePart::Hour || out[k].part == DatePart::ElapsedHours;
      break;
    }
    if (!minute) {
      for (size_t k = i + 1; k < out.size(); ++k) {
        if (out[k].kind != TokenKind::DatePart) continue;
        minute = out[k].part == DatePart::Second || out[k].part == DatePart::ElapsedSeconds;
        break;
      }
    }
    if (minute) t.part = DatePart::Minute;
  }
}

void build_number(std::vector<FormatToken>& in, FormatSection& sec) {
  const size_t n = in.size();
  // followed_by_digit[i]: the next token after i that is not a Comma is a Digit.
  std::vector<bool> followed_by_digit(n, false);
  {
    // Scanned from the end so that neighbouring commas share one answer: in "0,,0" both are
    // followed by a digit, in "0,," neither is.
    bool next_is_digit = false;
    for (size_t i = n; i-- > 0;) {
      followed_by_digit[i] = next_is_digit;
      if (in[i].kind != TokenKind::Comma) next_is_digit = in[i].kind == TokenKind::Digit;
    }
  }
  size_t first_digit = n, last_exponent = n;
  for (size_t i = 0; i < n; ++i) {
    if (in[i].kind == TokenKind::Digit && first_digit == n) first_digit = i;
    if (in[i].kind == TokenKind::Exponent) last_exponent = i;
  }
  // Found ahead of the main loop, because a comma has to be judged before the Exponent behind it
  // is reached.
  bool exponent_after_first_digit = false;
  for (size_t i = first_digit; i < n; ++i)
    if (in[i].kind == TokenKind::Exponent) exponent_after_first_digit = true;

  // seen_point and in_exponent are set only by tokens that keep their meaning; in "0.0.0" the
  // second point finds seen_point set and becomes text.
  bool seen_digit = false, seen_point = false, in_exponent = false, seen_slash = false;
  size_t bar = n;  // index in `in` of the fraction bar
  std::vector<FormatToken>& out = sec.tokens;
  for (size_t i = 0; i < n; ++i) {
    FormatToken& t = in[i];
    switch (t.kind) {
      case TokenKind::Digit:
        seen_digit = true;
        emit(out, std::move(t), true);
        break;
      case TokenKind::DecimalPoint: {
        bool keep = !seen_point && !in_exponent;
        if (keep) seen_point = true;
        emit(out, std::move(t), keep);
        break;
      }
      case TokenKind::Comma:
        // A comma between digits groups, as in "#,##0". With no digit behind it, it scales: "0,,"
        // has scale_commas 2, a division by a million. Before the first digit, as in ",0", it is
        // text. When an exponent follows the first digit, a comma that does not group is dropped
        // before the scaling test, so "0,E+0" has scale_commas 0.
        if (!seen_point && !in_exponent && seen_digit && followed_by_digit[i]) {
          sec.grouping = true;
        } else if (exponent_after_first_digit && seen_digit) {
          // dropped: a comma inside a scientific mantissa means nothing
        } else if (seen_digit && !followed_by_digit[i]) {
          ++sec.scale_commas;
        } else {
          emit(out, std::move(t), false);
        }
        break;
      case TokenKind::Percent:
        ++sec.percent_count;
        emit(out, std::move(t), true);
        break;
      case TokenKind::Exponent: {
        bool keep = seen_digit && !in_exponent;
        if (keep) sec.exponent = in_exponent = true;
        emit(out, std::move(t), keep);
        break;
      }
      case TokenKind::Slash: {
        bool next_ok = false;
        if (i + 1 < n && in[i + 1].kind == TokenKind::Denominator) {
          next_ok = true;
        } else {
          for (size_t k = i + 1; k < n; ++k) {
            if (in[k].kind == TokenKind::Literal) continue;
            next_ok = in[k].kind == TokenKind::Digit;
            break;
          }
        }
        // The bar needs a digit before it and a denominator or placeholder after it, as in "#
        // ?/?". A decimal point already kept, or an exponent kept before or found after the slash,
        // rules a fraction out: in "0.0/0" the slash is text.
        bool is_bar = seen_digit && next_ok && !seen_slash && !seen_point && !in_exponent &&
                      (last_exponent == n || last_exponent < i);
        if (is_bar) {
          sec.fraction = seen_slash = true;
          seen_point = in_exponent = false;
          bar = i;
        }
        emit(out, std::move(t), is_bar);
        break;
      }
      case TokenKind::Denominator:
        // The digits stay a Denominator only right behind the bar; otherwise they join the text,
        // and "0.0/25" ends with the literal "/25".
        emit(out, std::move(t), bar != n && bar + 1 == i);
        break;
      case TokenKind::Literal:
      case TokenKind::Fill:
      case TokenKind::TextAt:
        emit(out, std::move(t), true);
        break;
      default:
        emit(out, std::move(t), false);
        break;
    }
  }

  // A point after the bar was kept by the loop above, but a fraction section holds no
  // DecimalPoint, so it becomes text now. Going through emit again merges neighbours: `?/?."x"`
  // ends with one Literal ".x".
  if (sec.fraction) {
    std::vector<FormatToken> fixed;
    fixed.reserve(out.size());
    for (FormatToken& t : out) emit(fixed, std::move(t), t.kind != TokenKind::DecimalPoint);
    out = std::move(fixed);
  }
}

FormatSection build_section(Lexed&& lx) {
  FormatSection sec;
  sec.condition = lx.condition;
  sec.color = lx.color;
  sec.currency = lx.currency;

  auto any = [&](TokenKind k) {
    return std::any_of(lx.tokens.begin(), lx.tokens.end(),
                       [k](const FormatToken& t) { return t.kind == k; });
  };
  // The order is the precedence: one date part makes the section DateTime whatever else it holds,
  // so `0 h` is a DateTime, while in `0 "h"` the quoted letter is a Literal and the section is a
  // Number.
  if (any(TokenKind::DatePart)) sec.kind = SectionKind::DateTime;
  else if (any(TokenKind::General)) sec.kind = SectionKind::General;
  else if (any(TokenKind::Digit)) { sec.kind = SectionKind::Number; sec.has_digits = true; }
  else if (any(TokenKind::TextAt)) sec.kind = SectionKind::Text;
  else sec.kind = SectionKind::Number;
  sec.has_fill = any(TokenKind::Fill);

  switch (sec.kind) {
    case SectionKind::DateTime:
      build_date_time(lx.tokens, sec);
      break;
    case SectionKind::General:
      // Placeholders, points and percent signs become text, and percent_count stays 0: "General%"
      // keeps the sign but asks for no scaling.
      for (FormatToken& t : lx.tokens)
        emit(sec.tokens, std::move(t), t.kind == TokenKind::General || t.kind == TokenKind::Fill);
      break;
    case SectionKind::Text:
      for (FormatToken& t : lx.tokens)
        emit(sec.tokens, std::move(t), t.kind == TokenKind::TextAt || t.kind == TokenKind::Fill);
      break;
    case SectionKind::Number:
      build_number(lx.tokens, sec);
      break;
  }
  return sec;
}

Shared<ParsedFormat> general_format(std::string_view code) {
  auto f = Shared<ParsedFormat>::make();
  ParsedFormat& p = f.make_mut();
  p.is_general = true;
  p.code.assign(code);
  return f;
}

}  // namespace

bool FormatCondition::matches(double v) const noexcept {
  // Comparisons are exact, without a tolerance. A NaN `v` fails each test but Ne.
  switch (op) {
    case ConditionOp::Eq: return v == bound;
    case ConditionOp::Ne: return v != bound;
    case ConditionOp::Lt: return v < bound;
    case ConditionOp::Le: return v <= bound;
    case ConditionOp::Gt: return v > bound;
    case ConditionOp::Ge: return v >= bound;
  }
  return false;
}

size_t format_code_length(std::string_view code) noexcept { return utf8::count(code); }

Shared<ParsedFormat> parse_number_format(std::string_view code) noexcept {
  // Trimmed for this test only: the code is split as passed in, so " 0" keeps its leading space as
  // a Literal. "general" matches in any case, "checkbox" only in lower case.
  std::string_view trimmed = trim_unicode(code);
  if (trimmed.empty() || equals_ascii_caseless(trimmed, "general") || trimmed == "checkbox")
    return general_format(code);
  if (utf8::count(code) >= kMaxCodeChars) return general_format(code);

  SectionTexts texts;
  split_sections(code, texts);

  auto f = Shared<ParsedFormat>::make();
  ParsedFormat& p = f.make_mut();
  p.code.assign(code);
  p.sections.reserve(texts.count);
  for (size_t k = 0; k < texts.count; ++k)
    p.sections.push_back(build_section(lex_section(texts.text[k])));

  const size_t count = p.sections.size();
  // The last of four sections is for text whatever it holds; with fewer, only if its kind is Text.
  // "0;@" gives one number section and text_section 1, "@" alone gives none and text_section 0,
  // "0;" gives two and no text section.
  if (count == 4) {
    p.number_section_count = 3;
    p.text_section = 3;
  } else if (p.sections.back().kind == SectionKind::Text) {
    p.number_section_count = uint32_t(count - 1);
    p.text_section = uint32_t(count - 1);
  } else {
    p.number_section_count = uint32_t(count);
  }
  return f;
}

bool has_date_section(const ParsedFormat& f) noexcept {
  // Formats from parse_number_format keep this rule; the test stops a ParsedFormat filled in
  // otherwise from being read past its sections.
  if (f.number_section_count > f.sections.size()) return false;
  for (size_t k = 0; k < f.number_section_count; ++k)
    if (f.sections[k].kind == SectionKind::DateTime) return true;
  return false;
}

FormatCategory format_category(const ParsedFormat& f) noexcept {
  if (f.is_general) return FormatCategory::General;
  if (f.number_section_count == 0 && f.text_section) return FormatCategory::Text;
  // Tested before the sections, which hold ordinary placeholders: "00000" would otherwise come out
  // as Number.
  if (f.code == "00000" || f.code == "00000-0000" || f.code == "000-00-0000" ||
      f.code == "[<=9999999]###-####;(###) ###-####")
    return FormatCategory::Special;
  if (f.sections.empty()) return FormatCategory::Custom;

  const FormatSection& s = f.sections[0];
  switch (s.kind) {
    case SectionKind::Number:
      // The order of the tests settles overlaps: "$0.00%" is a Percentage despite its symbol, and
      // a fill beside digits means Accounting before the symbol is looked at. A symbol without
      // digits or fill, as in `"$"`, is Custom.
      if (s.fraction) return FormatCategory::Fraction;
      if (s.exponent) return FormatCategory::Scientific;
      if (s.percent_count > 0) return FormatCategory::Percentage;
      if (s.has_digits && s.has_fill) return FormatCategory::Accounting;
      if (s.currency) return s.has_digits ? FormatCategory::Currency : FormatCategory::Custom;
      return s.has_digits ? FormatCategory::Number : FormatCategory::Custom;
    case SectionKind::DateTime:
      // build_date_time has already turned minutes into DatePart::Minute, so "h:mm" has no Month
      // left and is a Time, while "d h:mm" is a Date.
      for (const FormatToken& t : s.tokens)
        if (is_part(t, DatePart::Year) || is_part(t, DatePart::Month) || is_part(t, DatePart::Day))
          return FormatCategory::Date;
      return FormatCategory::Time;
    case SectionKind::Text: return FormatCategory::Text;
    case SectionKind::General: return FormatCategory::General;
  }
  return FormatCategory::Custom;
}

}  // namespace tavix
