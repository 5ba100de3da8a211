// The formula tokenizer. Scanning works on bytes with a UTF-8
// decoder only where a character outside ASCII may decide a rule (word
// characters and the "unexpected character" message); every rule's trigger
// is an ASCII character, so byte offsets are exact.
#include "sheet/formula/tokenizer.h"

#include <array>
#include <charconv>
#include <cmath>

#include <unicode/uchar.h>

#include "sheet/core/text.h"
#include "common/text/decimal.h"
#include "common/text/utf8.h"

namespace tavix {

namespace {

constexpr bool is_alpha(char c) noexcept { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
constexpr bool is_alnum(char c) noexcept { return is_ascii_digit(c) || is_alpha(c); }
constexpr bool is_blank(char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Finds the end of the quoted run that starts at `from`, just after its
// opening `quote`: a doubled quote stands for one and does not end it.
// Returns the position of the closing quote, or npos when the text ends
// first; `doubled` tells whether a doubled quote occurred.
size_t find_closing_quote(std::string_view s, size_t from, char quote, bool& doubled) noexcept {
  doubled = false;
  for (size_t j = from;;) {
    const size_t q = s.find(quote, j);
    if (q == std::string_view::npos) return q;
    if (q + 1 == s.size() || s[q + 1] != quote) return q;
    doubled = true;
    j = q + 2;
  }
}

// `raw` with every doubled `quote` undone.
std::string undouble(std::string_view raw, char quote) {
  std::string out;
  out.reserve(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) {
    out += raw[i];
    if (raw[i] == quote && i + 1 < raw.size() && raw[i + 1] == quote) ++i;
  }
  return out;
}

// The ASCII word characters, looked up by byte (the rest of the set is
// decided by the Unicode properties).
constexpr std::array<bool, 128> kAsciiWordChar = [] {
  std::array<bool, 128> t{};
  for (int c = 0; c < 128; ++c) {
    t[size_t(c)] = is_alnum(char(c)) || c == '$' || c == '.' || c == '?' || c == '\\' || c == '_';
  }
  return t;
}();

// Length of the run of word characters starting at `p` (0 when none).
[[gnu::always_inline]] inline size_t word_run_end(std::string_view s, size_t p) noexcept {
  while (p < s.size()) {
    unsigned char b = static_cast<unsigned char>(s[p]);
    if (b < 0x80) {
      if (!kAsciiWordChar[b]) break;
      ++p;
      continue;
    }
    size_t len = 0;
    char32_t c = decode_utf8_at(s, p, len);
    if (!is_formula_word_char(c)) break;
    p += len;
  }
  return p;
}

// The shape of a cell, column or row reference: `$?L{1,3}`,
// `$?L{1,3}$?D+`, `$?D+`, ASCII letters and digits only.
bool has_reference_shape(std::string_view w) noexcept {
  size_t i = 0;
  if (i < w.size() && w[i] == '$') ++i;
  size_t letters = 0;
  while (i < w.size() && is_alpha(w[i])) ++i, ++letters;
  if (letters > 3) return false;
  if (letters > 0 && i == w.size()) return true;
  if (letters > 0 && i < w.size() && w[i] == '$') ++i;
  size_t digits = 0;
  while (i < w.size() && is_ascii_digit(w[i])) ++i, ++digits;
  return digits > 0 && i == w.size();
}

// The decimal text of a number token (digits, an optional fraction, an
// optional exponent) as the nearest double: the plain forms in one
// division (ascii::exact_decimal), the rest as from_chars reads them.
double convert_number(std::string_view t) {
  if (const auto exact = ascii::exact_decimal(t)) return *exact;
  double d = 0;
  auto r = std::from_chars(t.data(), t.data() + t.size(), d, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) return ascii::out_of_range_decimal(t);
  return d;
}

// Starts the token `t` of kind `k` over [a, b). Only the fields its kind
// reads are set afresh (the caller sets the payload): a token slot is
// rewritten for every token of a text.
Token& set_token(Token& t, TokenKind k, size_t a, size_t b) noexcept {
  t.kind = k;
  t.has_last = false;
  t.doubled_quotes = false;
  t.start = uint32_t(a);
  t.end = uint32_t(b);
  return t;
}

// Rule 7, at a digit or at "." before a digit: a number, or the row number
// that starts a row range (`1:3`). Returns the position after the token.
size_t read_number(std::string_view s, size_t i, Token& t) {
  // Most numbers are a few digits followed by an operator or the end: their
  // value is the digits' integer, exact below 2^53.
  {
    const size_t n = s.size();
    size_t j = i;
    uint64_t value = 0;
    while (j < n && j - i < 15 && is_ascii_digit(s[j])) value = value * 10 + uint64_t(s[j++] - '0');
    const char after = j < n ? s[j] : '\0';
    if (j > i && !is_ascii_digit(after) && after != '.' && after != ':' && after != 'e' && after != 'E') {
      set_token(t, TokenKind::Number, i, j).number = double(value);
      return j;
    }
  }
  const NumberScan scan = scan_formula_number(s, i);
  if (scan.row_number) {
    set_token(t, TokenKind::Word, i, scan.digits_end).text = s.substr(i, scan.digits_end - i);
    return scan.digits_end;
  }
  set_token(t, TokenKind::Number, i, scan.end).number = convert_number(s.substr(i, scan.end - i));
  return scan.end;
}

// TRUE or FALSE in any ASCII case.
bool is_boolean_word(std::string_view w, bool& value) noexcept {
  if (w.size() == 4 && equals_ascii_caseless(w, "TRUE")) {
    value = true;
    return true;
  }
  value = false;
  return w.size() == 5 && equals_ascii_caseless(w, "FALSE");
}

// Rule 12, at a word character: a sheet prefix, a function name, a boolean
// or a word. Returns the position after the token.
// `next_run` holds the run after a `:` that was read to look for a 3-D
// prefix (`A1:B2`), so the word that starts there is not read twice.
size_t read_word(std::string_view s, size_t i, Token& out, WordRun& next_run) {
  const size_t n = s.size();
  const size_t j = next_run.start == i ? next_run.end : word_run_end(s, i);
  std::string_view run = s.substr(i, j - i);
  if (j < n && s[j] == ':') {
    size_t m = word_run_end(s, j + 1);
    next_run = {j + 1, m};
    if (m > j + 1 && m < n && s[m] == '!') {
      Token& t = set_token(out, TokenKind::Sheet, i, m + 1);
      t.text = run;
      t.last = s.substr(j + 1, m - j - 1);
      t.has_last = true;
      return m + 1;
    }
  }
  if (j < n && s[j] == '!') {
    set_token(out, TokenKind::Sheet, i, j + 1).text = run;
    return j + 1;
  }
  if (j < n && s[j] == '(') {
    set_token(out, TokenKind::Func, i, j + 1).text = run;
    return j + 1;
  }
  bool value = false;
  if (is_boolean_word(run, value) && !(j < n && s[j] == '[')) {
    set_token(out, TokenKind::Bool, i, j).boolean = value;
    return j;
  }
  if (run.size() > 1 && run.back() == '.' && j < n && s[j] == ':' &&
      has_reference_shape(run.substr(0, run.size() - 1))) {
    set_token(out, TokenKind::Word, i, j - 1).text = run.substr(0, run.size() - 1);
    return j - 1;  // the `.` starts the trim operator
  }
  set_token(out, TokenKind::Word, i, j).text = run;
  return j;
}

void append_quoted(std::string& out, std::string_view s) {
  out += '"';
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += '"';
}

}  // namespace

NumberScan scan_formula_number(std::string_view s, size_t i, char mark) noexcept {
  const size_t n = s.size();
  NumberScan scan;
  size_t j = i;
  while (j < n && is_ascii_digit(s[j])) ++j;
  scan.digits_end = j;
  if (j > i) {
    size_t k = std::string_view::npos;
    if (j < n && s[j] == ':') {
      k = j + 1;
    } else if (j + 1 < n && s[j] == '.' && s[j + 1] == ':') {
      k = j + 2;
    }
    if (k != std::string_view::npos) {
      if (k < n && s[k] == '.') ++k;
      if (k < n && s[k] == '$') ++k;
      if (k < n && is_ascii_digit(s[k])) {
        scan.fraction_end = scan.end = j;
        scan.row_number = true;
        return scan;
      }
    }
  }
  if (j < n && s[j] == mark) {
    ++j;
    while (j < n && is_ascii_digit(s[j])) ++j;
  }
  scan.fraction_end = j;
  if (j < n && (s[j] == 'e' || s[j] == 'E')) {
    size_t k = j + 1;
    if (k < n && (s[k] == '+' || s[k] == '-')) ++k;
    if (k < n && is_ascii_digit(s[k])) {
      while (k < n && is_ascii_digit(s[k])) ++k;
      j = k;
    }
  }
  scan.end = j;
  return scan;
}

bool is_unicode_alphanumeric(char32_t c) noexcept {
  if (c < 0x80) return is_alnum(char(c));
  UChar32 u = static_cast<UChar32>(c);
  if (u_hasBinaryProperty(u, UCHAR_ALPHABETIC)) return true;
  int8_t t = u_charType(u);
  return t == U_DECIMAL_DIGIT_NUMBER || t == U_LETTER_NUMBER || t == U_OTHER_NUMBER;
}

bool is_formula_word_char(char32_t c) noexcept {
  if (c < 0x80) return kAsciiWordChar[c];
  return is_unicode_alphanumeric(c);
}

std::string_view token_kind_name(TokenKind k) noexcept {
  static constexpr std::string_view kNames[] = {
      "Number", "Text",  "Bool",   "Error",  "Word",   "Sheet",     "Func",  "Struct", "Op",  "LParen",
      "RParen", "LBrace", "RBrace", "Comma", "Semicolon", "Colon", "Trim",  "Space",  "Eof"};
  return kNames[size_t(k)];
}

std::string debug_number_text(double d) {
  if (std::isnan(d)) return "NaN";
  if (std::isinf(d)) return d < 0 ? "-inf" : "inf";
  char buf[64];
  double a = std::fabs(d);
  if (a != 0 && (a >= 1e16 || a < 1e-4)) {
    auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
    std::string_view t(buf, size_t(r.ptr - buf));
    size_t e = t.find('e');
    std::string out(t.substr(0, e));
    out += 'e';
    std::string_view ex = t.substr(e + 1);
    if (!ex.empty() && ex[0] == '-') out += '-';
    if (!ex.empty() && (ex[0] == '-' || ex[0] == '+')) ex.remove_prefix(1);
    while (ex.size() > 1 && ex[0] == '0') ex.remove_prefix(1);
    out += ex;
    return out;
  }
  auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed);
  std::string out(buf, r.ptr);
  if (out.find('.') == std::string::npos) out += ".0";
  return out;
}

std::string Token::text_value() const {
  if (!doubled_quotes) return std::string(text);
  return undouble(text, kind == TokenKind::Text ? '"' : '\'');
}

std::string Token::last_value() const {
  if (!doubled_quotes) return std::string(last);
  return undouble(last, '\'');
}

std::string Token::debug_text() const {
  // What stands between the parentheses after the kind's name; the kinds
  // without a payload print their name alone.
  std::string payload;
  switch (kind) {
    case TokenKind::Number: payload = debug_number_text(number); break;
    case TokenKind::Text: append_quoted(payload, text_value()); break;
    case TokenKind::Word:
    case TokenKind::Func:
    case TokenKind::Struct:
    case TokenKind::Op: append_quoted(payload, text); break;
    case TokenKind::Bool: payload = boolean ? "true" : "false"; break;
    case TokenKind::Error: payload = error_kind_name(error); break;
    case TokenKind::Sheet:
      append_quoted(payload, text_value());
      if (has_last) {
        payload += ", Some(";
        append_quoted(payload, last_value());
        payload += ')';
      } else {
        payload += ", None";
      }
      break;
    case TokenKind::Trim: {
      static constexpr std::string_view kTrim[] = {"Leading", "Trailing", "All"};
      payload = kTrim[size_t(trim)];
      break;
    }
    default: return std::string(token_kind_name(kind));
  }
  std::string out(token_kind_name(kind));
  out += '(';
  out += payload;
  out += ')';
  return out;
}

std::expected<std::vector<Token>, ParseError> tokenize_formula(std::string_view s) {
  std::vector<Token> out;
  if (auto err = tokenize_formula(s, out)) return std::unexpected(std::move(*err));
  return out;
}


bool FormulaScanner::fail(const char* message, size_t at) {
  state_ = State::Failed;
  error_ = ParseError{message, at};
  return false;
}

bool FormulaScanner::fail_again() {
  // A text refused for its length fails on the first read, at 0.
  if (state_ == State::TooLong) return fail("formula is too long", 0);
  return false;
}

[[gnu::always_inline]] inline bool FormulaScanner::scan(Token& t, Position& p) {
  const std::string_view s = s_;
  const size_t n = s.size();
  size_t i = p.i;
  if (state_ != State::Reading) {
    if (state_ == State::Ended) {
      set_token(t, TokenKind::Eof, n, n);
      return true;
    }
    return fail_again();
  }
  if (i >= n) {
    set_token(t, TokenKind::Eof, n, n);
    state_ = State::Ended;
    return true;
  }
  const bool after_word = p.after_word;
  p.after_word = false;
  const char c = s[i];
  // Every rule but the last starts with an ASCII character of its own,
  // apart from "." (a trim operator, a number or a word, in that order)
  // and the digits (a number before a word).
  switch (c) {
    // 1. A run of blanks.
    case ' ': case '\t': case '\n': case '\r': {
      size_t j = i + 1;
      while (j < n && is_blank(s[j])) ++j;
      set_token(t, TokenKind::Space, i, j);
      p.i = j;
      return true;
    }

    // 2. A text literal; `""` stands for one quote.
    case '"': {
      bool doubled = false;
      const size_t close = find_closing_quote(s, i + 1, '"', doubled);
      if (close == std::string_view::npos) return fail("unterminated text", i);
      set_token(t, TokenKind::Text, i, close + 1);
      t.text = s.substr(i + 1, close - i - 1);
      t.doubled_quotes = doubled;
      p.i = close + 1;
      return true;
    }

    // 3. The spill operator touching its word, or an error literal.
    case '#': {
      if (after_word) {
        set_token(t, TokenKind::Op, i, i + 1).text = std::string_view(s.data() + i, 1);
        p.i = i + 1;
        return true;
      }
      // #CIRC! (the last error) is not a literal.
      for (int e = 0; e < kCellErrorCount - 1; ++e) {
        std::string_view lit = error_literal(CellError(e));
        if (n - i >= lit.size() && equals_ascii_caseless(s.substr(i, lit.size()), lit)) {
          set_token(t, TokenKind::Error, i, i + lit.size()).error = CellError(e);
          p.i = i + lit.size();
          return true;
        }
      }
      return fail("unknown error literal", i);
    }

    // 4. A quoted sheet name, which must be followed by `!`.
    case '\'': {
      bool doubled = false;
      const size_t close = find_closing_quote(s, i + 1, '\'', doubled);
      if (close == std::string_view::npos) return fail("unterminated sheet name", i);
      const size_t after = close + 1;
      if (after >= n || s[after] != '!') return fail("expected ! after sheet name", after);
      set_token(t, TokenKind::Sheet, i, after + 1);
      t.doubled_quotes = doubled;
      // Splitting before the doubled quotes are undone splits alike: ":"
      // is no quote.
      const std::string_view name = s.substr(i + 1, close - i - 1);
      const size_t colon = name.find(':');
      if (colon == std::string_view::npos) {
        t.text = name;
      } else {
        t.text = name.substr(0, colon);
        t.last = name.substr(colon + 1);
        t.has_last = true;
      }
      p.i = after + 1;
      return true;
    }

    // 5. `.:` and `.:.`; otherwise a number (`.5`) or a word.
    case '.':
      if (i + 1 < n && s[i + 1] == ':') {
        if (i + 3 < n && s[i + 2] == '.' && (s[i + 3] == '$' || is_alnum(s[i + 3]))) {
          set_token(t, TokenKind::Trim, i, i + 3).trim = TrimKind::All;
          p.i = i + 3;
        } else {
          set_token(t, TokenKind::Trim, i, i + 2).trim = TrimKind::Leading;
          p.i = i + 2;
        }
        return true;
      }
      if (i + 1 < n && is_ascii_digit(s[i + 1])) {
        p.i = read_number(s, i, t);
        p.after_word = t.kind == TokenKind::Word;
        return true;
      }
      break;

    // 6. A structured-reference bracket up to its matching `]`.
    case '[': {
      size_t depth = 0;
      size_t j = i;
      bool closed = false;
      while (j < n) {
        char b = s[j];
        if (b == '\'') {
          j += 2;  // the next character is ordinary
          continue;
        }
        if (b == '[') {
          ++depth;
        } else if (b == ']') {
          if (--depth == 0) {
            closed = true;
            break;
          }
        }
        ++j;
      }
      if (!closed) return fail("unbalanced [", i);
      set_token(t, TokenKind::Struct, i, j + 1).text = s.substr(i + 1, j - i - 1);
      p.i = j + 1;
      return true;
    }

    // 7. A number, or the row number that starts a row range (`1:3`).
    case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7': case '8': case '9':
      p.i = read_number(s, i, t);
      p.after_word = t.kind == TokenKind::Word;
      return true;

    // 8, 9. Brackets and separators.
    case '(': set_token(t, TokenKind::LParen, i, i + 1); p.i = i + 1; return true;
    case ')': set_token(t, TokenKind::RParen, i, i + 1); p.i = i + 1; return true;
    case '{': set_token(t, TokenKind::LBrace, i, i + 1); p.i = i + 1; return true;
    case '}': set_token(t, TokenKind::RBrace, i, i + 1); p.i = i + 1; return true;
    case ',': set_token(t, TokenKind::Comma, i, i + 1); p.i = i + 1; return true;
    case ';': set_token(t, TokenKind::Semicolon, i, i + 1); p.i = i + 1; return true;

    // 10. `:` or `:.`.
    case ':':
      if (i + 2 < n && s[i + 1] == '.' && (s[i + 2] == '$' || is_alnum(s[i + 2]))) {
        set_token(t, TokenKind::Trim, i, i + 2).trim = TrimKind::Trailing;
        p.i = i + 2;
      } else {
        set_token(t, TokenKind::Colon, i, i + 1);
        p.i = i + 1;
      }
      return true;

    // 11. Operators.
    case '%': case '&': case '*': case '+': case '-': case '/': case '=': case '@': case '^':
      set_token(t, TokenKind::Op, i, i + 1).text = std::string_view(s.data() + i, 1);
      p.i = i + 1;
      return true;
    case '<':
    case '>': {
      // `<=`, `<>` and `>=` are one operator.
      const bool pair = i + 1 < n && (s[i + 1] == '=' || (c == '<' && s[i + 1] == '>'));
      const size_t w = pair ? 2 : 1;
      set_token(t, TokenKind::Op, i, i + w).text = std::string_view(s.data() + i, w);
      p.i = i + w;
      return true;
    }
    default: break;
  }

  // 12. A run of word characters.
  size_t len = 0;
  char32_t ch = decode_utf8_at(s, i, len);
  if (is_formula_word_char(ch)) {
    p.i = read_word(s, i, t, p.next_run);
    p.after_word = t.kind == TokenKind::Word;
    return true;
  }

  // 13. Nothing else starts a token.
  return fail_character(ch, i);
}

bool FormulaScanner::fail_character(char32_t c, size_t at) {
  std::string message = "unexpected character `";
  utf8::append(message, c);
  message += '`';
  state_ = State::Failed;
  error_ = ParseError{std::move(message), at};
  return false;
}

bool FormulaScanner::next(Token& t) { return scan(t, pos_); }

[[gnu::always_inline]] inline void TokenCursor::read(Token& t, FormulaScanner::Position& p) {
  if (!finished_) {
    if (scanner_.scan(t, p)) {
      if (t.kind == TokenKind::Eof) finished_ = true;
      return;
    }
    finished_ = failed_ = true;
  }
  t = Token{};  // kind Eof, span starting at 0
}

void TokenCursor::read_apart(Token& t) { read(t, scanner_.pos_); }

[[gnu::always_inline]] inline void TokenCursor::fill_one(FormulaScanner::Position& p) {
  Token& t = slot(count_);
  read(t, p);
  if (t.kind == TokenKind::Space) {
    // Spaces come one run at a time, so the token after a blank is none.
    const uint32_t start = t.start;
    const uint32_t end = t.end;
    const TokenKind before = before_;
    read(t, p);
    const TokenKind after = t.kind;
    const bool keep = (before == TokenKind::Error || before == TokenKind::Word || before == TokenKind::Struct ||
                       before == TokenKind::RParen) &&
                      (after == TokenKind::Error || after == TokenKind::Word || after == TokenKind::Sheet ||
                       after == TokenKind::Func || after == TokenKind::LParen);
    if (keep) {
      slot(count_ + 1) = t;
      t = Token{};
      t.kind = TokenKind::Space;
      t.start = start;
      t.end = end;
      ++count_;
    }
  }
  before_ = slot(count_).kind;
  ++count_;
}

void TokenCursor::fill() {
  if (finished_) {
    slot(count_++) = Token{};  // past the end: kind Eof, span starting at 0
    return;
  }
  // The scanner's position stays in registers for the batch.
  FormulaScanner::Position p = scanner_.pos_;
  do {
    fill_one(p);
  } while (!finished_ && count_ + 2 <= kSlots);
  scanner_.pos_ = p;
}

const ParseError* TokenCursor::lexical_error() {
  Token rest;
  while (!finished_) read_apart(rest);
  return failed_ ? &scanner_.error() : nullptr;
}

std::optional<ParseError> tokenize_formula(std::string_view s, std::vector<Token>& out) {
  out.clear();
  FormulaScanner scanner(s);
  FormulaScanner::Position p;  // in registers for the loop
  for (;;) {
    // A fresh token each: the fields its kind leaves unused stay clear.
    Token& t = out.emplace_back();
    if (!scanner.scan(t, p)) {
      out.pop_back();
      return scanner.error();
    }
    if (t.kind == TokenKind::Eof) return std::nullopt;
  }
}

}  // namespace tavix
