// The formula tokenizer. Scanning works on bytes with a UTF-8
// decoder only where a character outside ASCII may decide a rule (word
// characters and the "unexpected character" message); every rule's trigger
// is an ASCII character, so byte offsets are exact.
#include "sheet/formula/tokenizer.h"

#include <charconv>
#include <cmath>
#include <limits>

#include <unicode/uchar.h>

#include "sheet/core/text.h"
#include "sheet/core/utf8.h"

namespace tavix {

namespace {

constexpr bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }
constexpr bool is_alpha(char c) noexcept { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
constexpr bool is_alnum(char c) noexcept { return is_digit(c) || is_alpha(c); }
constexpr bool is_blank(char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Reads the quoted run that starts at `from`, just after its opening
// `quote`, into `out`: a doubled quote stands for one. Returns the position
// of the closing quote, or npos when the text ends first.
size_t read_quoted(std::string_view s, size_t from, char quote, std::string& out) {
  for (size_t j = from;;) {
    // Copy the run up to the next quote at once.
    const size_t q = s.find(quote, j);
    if (q == std::string_view::npos) return q;
    out.append(s.substr(j, q - j));
    if (q + 1 == s.size() || s[q + 1] != quote) return q;
    out += quote;
    j = q + 2;
  }
}

// Length of the run of word characters starting at `p` (0 when none).
size_t word_run_end(std::string_view s, size_t p) noexcept {
  while (p < s.size()) {
    unsigned char b = static_cast<unsigned char>(s[p]);
    if (b < 0x80) {
      if (!is_formula_word_char(b)) break;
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
  while (i < w.size() && is_digit(w[i])) ++i, ++digits;
  return digits > 0 && i == w.size();
}

// from_chars reports a result outside the double range without a value:
// decide between infinity and zero by the decimal magnitude of the text.
double out_of_range_value(std::string_view t) {
  size_t i = 0;
  long lead = 0;  // decimal exponent of the first non-zero digit
  bool found = false;
  long int_digits = 0;
  while (i < t.size() && is_digit(t[i])) {
    if (found || t[i] != '0') {
      if (!found) found = true;
      ++int_digits;
    }
    ++i;
  }
  if (found) {
    lead = int_digits - 1;
  }
  if (i < t.size() && t[i] == '.') {
    ++i;
    long k = 0;
    while (i < t.size() && is_digit(t[i])) {
      ++k;
      if (!found && t[i] != '0') {
        found = true;
        lead = -k;
      }
      ++i;
    }
  }
  long exp = 0;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    bool neg = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) neg = t[i++] == '-';
    while (i < t.size() && is_digit(t[i])) {
      if (exp < 1000000) exp = exp * 10 + (t[i] - '0');
      ++i;
    }
    if (neg) exp = -exp;
  }
  return (found && lead + exp > 0) ? std::numeric_limits<double>::infinity() : 0.0;
}

double convert_number(std::string_view t) {
  double d = 0;
  auto r = std::from_chars(t.data(), t.data() + t.size(), d, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) return out_of_range_value(t);
  return d;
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

bool is_unicode_alphanumeric(char32_t c) noexcept {
  if (c < 0x80) return is_alnum(char(c));
  UChar32 u = static_cast<UChar32>(c);
  if (u_hasBinaryProperty(u, UCHAR_ALPHABETIC)) return true;
  int8_t t = u_charType(u);
  return t == U_DECIMAL_DIGIT_NUMBER || t == U_LETTER_NUMBER || t == U_OTHER_NUMBER;
}

bool is_formula_word_char(char32_t c) noexcept {
  if (c < 0x80) {
    char a = char(c);
    return is_alnum(a) || a == '$' || a == '.' || a == '?' || a == '\\' || a == '_';
  }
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

std::string Token::debug_text() const {
  std::string out(token_kind_name(kind));
  switch (kind) {
    case TokenKind::Number:
      out += '(';
      out += debug_number_text(number);
      out += ')';
      break;
    case TokenKind::Text:
    case TokenKind::Word:
    case TokenKind::Func:
    case TokenKind::Struct:
    case TokenKind::Op:
      out += '(';
      append_quoted(out, text);
      out += ')';
      break;
    case TokenKind::Bool: out += boolean ? "(true)" : "(false)"; break;
    case TokenKind::Error:
      out += '(';
      out += error_kind_name(error);
      out += ')';
      break;
    case TokenKind::Sheet:
      out += '(';
      append_quoted(out, text);
      if (has_last) {
        out += ", Some(";
        append_quoted(out, last);
        out += "))";
      } else {
        out += ", None)";
      }
      break;
    case TokenKind::Trim: {
      static constexpr std::string_view kTrim[] = {"(Leading)", "(Trailing)", "(All)"};
      out += kTrim[size_t(trim)];
      break;
    }
    default: break;
  }
  return out;
}

std::expected<std::vector<Token>, ParseError> tokenize_formula(std::string_view s) {
  std::vector<Token> out;
  if (auto err = tokenize_formula_into(s, out)) return std::unexpected(std::move(*err));
  return out;
}

std::optional<ParseError> tokenize_formula_into(std::string_view s, std::vector<Token>& out) {
  const size_t n = s.size();
  out.clear();
  if (n >= std::numeric_limits<uint32_t>::max()) return ParseError{"formula is too long", 0};
  auto fail = [](std::string message, size_t at) { return ParseError{std::move(message), at}; };
  auto push = [&](TokenKind k, size_t a, size_t b) -> Token& {
    Token& t = out.emplace_back();
    t.kind = k;
    t.start = uint32_t(a);
    t.end = uint32_t(b);
    return t;
  };

  size_t i = 0;
  while (i < n) {
    const char c = s[i];

    // 1. A run of blanks.
    if (is_blank(c)) {
      size_t j = i + 1;
      while (j < n && is_blank(s[j])) ++j;
      push(TokenKind::Space, i, j);
      i = j;
      continue;
    }

    // 2. A text literal; `""` stands for one quote.
    if (c == '"') {
      std::string t;
      const size_t close = read_quoted(s, i + 1, '"', t);
      if (close == std::string_view::npos) return fail("unterminated text", i);
      push(TokenKind::Text, i, close + 1).text = std::move(t);
      i = close + 1;
      continue;
    }

    // 3. The spill operator touching its word, or an error literal.
    if (c == '#') {
      if (!out.empty() && out.back().kind == TokenKind::Word && out.back().end == i) {
        push(TokenKind::Op, i, i + 1).text.assign(s.substr(i, 1));
        ++i;
        continue;
      }
      bool matched = false;
      // #CIRC! (the last error) is not a literal.
      for (int e = 0; e < kCellErrorCount - 1 && !matched; ++e) {
        std::string_view lit = error_literal(CellError(e));
        if (n - i >= lit.size() && equals_ascii_caseless(s.substr(i, lit.size()), lit)) {
          push(TokenKind::Error, i, i + lit.size()).error = CellError(e);
          i += lit.size();
          matched = true;
        }
      }
      if (!matched) return fail("unknown error literal", i);
      continue;
    }

    // 4. A quoted sheet name, which must be followed by `!`.
    if (c == '\'') {
      std::string name;
      const size_t close = read_quoted(s, i + 1, '\'', name);
      if (close == std::string_view::npos) return fail("unterminated sheet name", i);
      const size_t after = close + 1;
      if (after >= n || s[after] != '!') return fail("expected ! after sheet name", after);
      Token& t = push(TokenKind::Sheet, i, after + 1);
      size_t colon = name.find(':');
      if (colon == std::string::npos) {
        t.text = std::move(name);
      } else {
        t.text = name.substr(0, colon);
        t.last = name.substr(colon + 1);
        t.has_last = true;
      }
      i = after + 1;
      continue;
    }

    // 5. `.:` and `.:.`.
    if (c == '.' && i + 1 < n && s[i + 1] == ':') {
      if (i + 3 < n && s[i + 2] == '.' && (s[i + 3] == '$' || is_alnum(s[i + 3]))) {
        push(TokenKind::Trim, i, i + 3).trim = TrimKind::All;
        i += 3;
      } else {
        push(TokenKind::Trim, i, i + 2).trim = TrimKind::Leading;
        i += 2;
      }
      continue;
    }

    // 6. A structured-reference bracket up to its matching `]`.
    if (c == '[') {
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
      push(TokenKind::Struct, i, j + 1).text = std::string(s.substr(i + 1, j - i - 1));
      i = j + 1;
      continue;
    }

    // 7. A number, or the row number that starts a row range (`1:3`).
    if (is_digit(c) || (c == '.' && i + 1 < n && is_digit(s[i + 1]))) {
      size_t j = i;
      while (j < n && is_digit(s[j])) ++j;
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
          if (k < n && is_digit(s[k])) {
            push(TokenKind::Word, i, j).text = std::string(s.substr(i, j - i));
            i = j;
            continue;
          }
        }
      }
      if (j < n && s[j] == '.') {
        ++j;
        while (j < n && is_digit(s[j])) ++j;
      }
      if (j < n && (s[j] == 'e' || s[j] == 'E')) {
        size_t k = j + 1;
        if (k < n && (s[k] == '+' || s[k] == '-')) ++k;
        if (k < n && is_digit(s[k])) {
          while (k < n && is_digit(s[k])) ++k;
          j = k;
        }
      }
      push(TokenKind::Number, i, j).number = convert_number(s.substr(i, j - i));
      i = j;
      continue;
    }

    // 8, 9. Brackets and separators.
    switch (c) {
      case '(': push(TokenKind::LParen, i, i + 1); ++i; continue;
      case ')': push(TokenKind::RParen, i, i + 1); ++i; continue;
      case '{': push(TokenKind::LBrace, i, i + 1); ++i; continue;
      case '}': push(TokenKind::RBrace, i, i + 1); ++i; continue;
      case ',': push(TokenKind::Comma, i, i + 1); ++i; continue;
      case ';': push(TokenKind::Semicolon, i, i + 1); ++i; continue;
      default: break;
    }

    // 10. `:` or `:.`.
    if (c == ':') {
      if (i + 2 < n && s[i + 1] == '.' && (s[i + 2] == '$' || is_alnum(s[i + 2]))) {
        push(TokenKind::Trim, i, i + 2).trim = TrimKind::Trailing;
        i += 2;
      } else {
        push(TokenKind::Colon, i, i + 1);
        ++i;
      }
      continue;
    }

    // 11. Operators.
    switch (c) {
      case '%': case '&': case '*': case '+': case '-': case '/': case '=': case '@': case '^':
        push(TokenKind::Op, i, i + 1).text.assign(s.substr(i, 1));
        ++i;
        continue;
      case '<':
      case '>': {
        // `<=`, `<>` and `>=` are one operator.
        const bool pair = i + 1 < n && (s[i + 1] == '=' || (c == '<' && s[i + 1] == '>'));
        const size_t w = pair ? 2 : 1;
        push(TokenKind::Op, i, i + w).text.assign(s.substr(i, w));
        i += w;
        continue;
      }
      default: break;
    }

    // 12. A run of word characters.
    size_t len = 0;
    char32_t ch = decode_utf8_at(s, i, len);
    if (is_formula_word_char(ch)) {
      const size_t j = word_run_end(s, i);
      std::string_view run = s.substr(i, j - i);
      if (j < n && s[j] == ':') {
        size_t m = word_run_end(s, j + 1);
        if (m > j + 1 && m < n && s[m] == '!') {
          Token& t = push(TokenKind::Sheet, i, m + 1);
          t.text = std::string(run);
          t.last = std::string(s.substr(j + 1, m - j - 1));
          t.has_last = true;
          i = m + 1;
          continue;
        }
      }
      if (j < n && s[j] == '!') {
        push(TokenKind::Sheet, i, j + 1).text = std::string(run);
        i = j + 1;
        continue;
      }
      if (j < n && s[j] == '(') {
        push(TokenKind::Func, i, j + 1).text = std::string(run);
        i = j + 1;
        continue;
      }
      const bool is_true = equals_ascii_caseless(run, "TRUE");
      if ((is_true || equals_ascii_caseless(run, "FALSE")) && !(j < n && s[j] == '[')) {
        push(TokenKind::Bool, i, j).boolean = is_true;
        i = j;
        continue;
      }
      if (run.size() > 1 && run.back() == '.' && j < n && s[j] == ':' &&
          has_reference_shape(run.substr(0, run.size() - 1))) {
        push(TokenKind::Word, i, j - 1).text = std::string(run.substr(0, run.size() - 1));
        i = j - 1;  // the `.` starts the trim operator
        continue;
      }
      push(TokenKind::Word, i, j).text = std::string(run);
      i = j;
      continue;
    }

    // 13. Nothing else starts a token.
    std::string message = "unexpected character `";
    utf8::append(message, ch);
    message += '`';
    return fail(std::move(message), i);
  }
  push(TokenKind::Eof, n, n);
  return std::nullopt;
}

}  // namespace tavix
