#include "common/json/json_read.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <system_error>

#include "common/json/json_write.h"
#include "common/text/hex.h"
#include "common/text/utf8.h"

namespace tavix {

std::string JsonReadError::text() const {
  std::string out = message;
  out += " at line ";
  out += std::to_string(line);
  out += " column ";
  out += std::to_string(column);
  return out;
}

namespace {

bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }

// An integer's magnitude and sign as the integer forms hold it. -0 is the
// float -0.0 and below -2^63 the number is a float too: then false, and
// `out` is left as it was.
bool store_integer(bool negative, uint64_t mant, JsonNumber& out) noexcept {
  if (!negative) {
    out.form = JsonNumber::Form::Unsigned;
    out.u = mant;
    return true;
  }
  if (mant == 0 || mant > uint64_t(1) << 63) return false;
  out.form = JsonNumber::Form::Negative;
  out.i = mant == uint64_t(1) << 63 ? std::numeric_limits<int64_t>::min() : -int64_t(mant);
  return true;
}


// The length of the well-formed UTF-8 sequence starting at s[0] (a byte of
// 0x80 or above), or 0 when it is not one (overlong forms, surrogates and
// code points above U+10FFFF included).
std::size_t utf8_sequence(std::string_view s) noexcept {
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char c = b(0);
  auto cont = [&](std::size_t i) { return i < s.size() && (b(i) & 0xC0) == 0x80; };
  if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    if (!cont(1) || !cont(2)) return 0;
    if (c == 0xE0 && b(1) < 0xA0) return 0;
    if (c == 0xED && b(1) >= 0xA0) return 0;
    return 3;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    if (!cont(1) || !cont(2) || !cont(3)) return 0;
    if (c == 0xF0 && b(1) < 0x90) return 0;
    if (c == 0xF4 && b(1) >= 0x90) return 0;
    return 4;
  }
  return 0;
}

}  // namespace

namespace {

// Characters shown escaped in a described text besides the C0 controls:
// DEL, the C1 controls and the invisible formatting characters a reader
// could not tell apart in a message.
bool is_non_printing(char32_t c) noexcept {
  return (c >= 0x7F && c <= 0x9F) || c == 0xAD || (c >= 0x200B && c <= 0x200F) ||
         (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x2064) || c == 0xFEFF;
}

}  // namespace

void append_described_string(std::string& out, std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    // Decode one UTF-8 sequence; a malformed byte stands for itself.
    char32_t c = b;
    std::size_t len = 1;
    if (b >= 0xC2 && b <= 0xF4) {
      const std::size_t need = b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
      if (i + need <= s.size()) {
        char32_t v = b & (need == 2 ? 0x1F : need == 3 ? 0x0F : 0x07);
        bool ok = true;
        for (std::size_t k = 1; k < need; ++k) {
          const auto cb = static_cast<unsigned char>(s[i + k]);
          if ((cb & 0xC0) != 0x80) {
            ok = false;
            break;
          }
          v = (v << 6) | (cb & 0x3F);
        }
        if (ok) {
          c = v;
          len = need;
        }
      }
    }
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default:
        if (c < 0x20 || (len > 1 && is_non_printing(c)) || c == 0x7F) {
          out += "\\u{";
          char digits[8];
          int n = 0;
          do {
            digits[n++] = kHex[c & 15];
            c >>= 4;
          } while (c != 0);
          while (n > 0) out += digits[--n];
          out += '}';
        } else {
          out.append(s.data() + i, len);
        }
    }
    i += len;
  }
  out += '"';
}

std::string describe_json_number(const JsonNumber& n) {
  switch (n.form) {
    case JsonNumber::Form::Unsigned: return std::to_string(n.u);
    case JsonNumber::Form::Negative: return std::to_string(n.i);
    case JsonNumber::Form::Float: break;
  }
  return plain_shortest_f64(n.f);
}

bool JsonReader::fail_at(std::size_t offset, std::string_view message) {
  if (failed_) return false;
  failed_ = true;
  error_.message = std::string(message);
  // Column of the byte at `offset`, counted from 1; at the end of the input
  // the length of the last line.
  const bool at_eof = offset >= in_.size();
  const std::size_t stop = at_eof ? in_.size() : offset;
  uint64_t line = 1;
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < stop; ++i) {
    if (in_[i] == '\n') {
      ++line;
      line_start = i + 1;
    }
  }
  error_.line = line;
  error_.column = at_eof ? stop - line_start : stop - line_start + 1;
  return false;
}

bool JsonReader::fail_syntax(std::string_view message) { return fail_at(pos_, message); }

bool JsonReader::fail_value(std::string_view message) { return fail_at(pos_ == 0 ? 0 : pos_ - 1, message); }

// The first byte at or after `p` that is not white space, or `n`.
std::size_t JsonReader::skip_ws_from(const char* data, std::size_t p, std::size_t n) noexcept {
  while (p < n && is_ws(data[p])) ++p;
  return p;
}

JsonToken JsonReader::peek_past_ws() noexcept {
  const std::size_t n = in_.size();
  pos_ = skip_ws_from(in_.data(), pos_, n);
  if (pos_ >= n) return JsonToken::End;
  return kTokenOf[static_cast<unsigned char>(in_[pos_])];
}

bool JsonReader::enter(bool object) {
  if (failed_) return false;
  if (remaining_ <= 1) return fail_syntax("recursion limit exceeded");
  --remaining_;
  ++pos_;
  stack_.push_back({object, false});
  return true;
}

bool JsonReader::begin_object() { return enter(true); }
bool JsonReader::begin_array() { return enter(false); }

bool JsonReader::at_next_key() {
  if (failed_) return false;
  Frame& f = stack_.back();
  skip_ws();
  if (pos_ >= in_.size()) return eof_error(true);
  char c = in_[pos_];
  if (c == '}') {
    leave();
    return false;
  }
  if (f.has_items) {
    if (c != ',') return fail_syntax("expected `,` or `}`");
    ++pos_;
    skip_ws();
    if (pos_ >= in_.size()) return fail_syntax("EOF while parsing a value");
    c = in_[pos_];
    if (c == '}') return fail_syntax("trailing comma");
  }
  if (c != '"') return fail_syntax("key must be a string");
  return true;
}

bool JsonReader::end_key() {
  skip_ws();
  if (pos_ >= in_.size()) return eof_error(true);
  if (in_[pos_] != ':') return fail_syntax("expected `:`");
  ++pos_;
  stack_.back().has_items = true;
  return true;
}

bool JsonReader::next_key(std::string_view& key) {
  if (!at_next_key()) return false;
  if (!parse_string_body(key)) return false;
  key_end_ = pos_ - 1;
  return end_key();
}

bool JsonReader::next_numeric_key(uint32_t& key) {
  if (!at_next_key()) return false;
  ++pos_;
  // The digits are read straight from the bytes: an escape is not a digit.
  if (pos_ >= in_.size()) return fail_syntax("EOF while parsing a value");
  const char c = in_[pos_];
  if (!is_digit(c) && c != '-') return fail_syntax("invalid value: expected key to be a number in quotes");
  JsonNumber n;
  if (!parse_number(n)) return false;
  if (n.form != JsonNumber::Form::Unsigned || n.u > std::numeric_limits<uint32_t>::max()) {
    const std::string what = n.form == JsonNumber::Form::Float ? "floating point `" : "integer `";
    return fail_value("invalid value: " + what + describe_json_number(n) + "`, expected u32");
  }
  if (pos_ >= in_.size()) return fail_syntax("EOF while parsing a string");
  if (in_[pos_] != '"') return fail_syntax("expected `\"`");
  key_end_ = pos_;
  ++pos_;
  if (!end_key()) return false;
  key = uint32_t(n.u);
  return true;
}

bool JsonReader::next_element_rest() {
  if (failed_) return false;
  Frame& f = stack_.back();
  const char* const data = in_.data();
  const std::size_t n = in_.size();
  std::size_t p = skip_ws_from(data, pos_, n);
  pos_ = p;
  if (p >= n) return eof_error(false);
  const char c = data[p];
  if (c == ']') {
    leave();
    return false;
  }
  if (f.has_items) {
    if (c != ',') return fail_syntax("expected `,` or `]`");
    p = skip_ws_from(data, p + 1, n);
    pos_ = p;
    if (p < n && data[p] == ']') return fail_syntax("trailing comma");
  }
  f.has_items = true;
  return true;
}

bool JsonReader::end_array_exact() {
  if (failed_) return false;
  skip_ws();
  if (pos_ >= in_.size()) return eof_error(false);
  char c = in_[pos_];
  if (c == ']') {
    leave();
    return true;
  }
  if (c != ',') return fail_syntax("expected `,` or `]`");
  ++pos_;
  skip_ws();
  if (pos_ < in_.size() && in_[pos_] == ']') return fail_syntax("trailing comma");
  return fail_syntax("trailing characters");
}

bool JsonReader::variant_key(std::string_view& key) {
  if (failed_) return false;
  skip_ws();
  if (pos_ >= in_.size()) return fail_syntax("EOF while parsing a value");
  if (in_[pos_] != '"') return fail_syntax("expected value");
  if (!parse_string_body(key)) return false;
  key_end_ = pos_ - 1;
  return end_key();
}

bool JsonReader::end_variant() {
  if (failed_) return false;
  skip_ws();
  if (pos_ >= in_.size()) return eof_error(true);
  if (in_[pos_] != '}') return fail_syntax("expected value");
  leave();
  return true;
}

bool JsonReader::parse_literal(std::string_view word) {
  for (char c : word) {
    if (pos_ >= in_.size()) return fail_syntax("EOF while parsing a value");
    if (in_[pos_] != c) return fail_syntax("expected ident");
    ++pos_;
  }
  return true;
}

bool JsonReader::read_null() {
  if (failed_) return false;
  skip_ws();
  return parse_literal("null");
}

bool JsonReader::read_bool(bool& out) {
  if (failed_) return false;
  skip_ws();
  if (pos_ < in_.size() && in_[pos_] == 't') {
    out = true;
    return parse_literal("true");
  }
  out = false;
  return parse_literal("false");
}

bool JsonReader::read_number(JsonNumber& out) {
  if (failed_) return false;
  skip_ws();
  return parse_number(out);
}

bool JsonReader::parse_number(JsonNumber& out) {
  const std::size_t start = pos_;
  const std::size_t n = in_.size();
  {
    // Most numbers of a file are integers of a few digits: up to 19 digits
    // fit 64 bits, so they are read without a test of overflow, and any
    // other number (a fraction, an exponent, a leading zero, more digits,
    // -0, a fault) is read again below from its first byte.
    const char* const data = in_.data();
    std::size_t p = start;
    const bool negative = p < n && data[p] == '-';
    p += negative;
    const std::size_t first = p;
    const std::size_t stop = n - p > 19 ? p + 19 : n;
    uint64_t mant = 0;
    while (p < stop && is_digit(data[p])) mant = mant * 10 + uint64_t(data[p++] - '0');
    const std::size_t digits = p - first;
    const bool ends = p >= n || !(is_digit(data[p]) || data[p] == '.' || data[p] == 'e' || data[p] == 'E');
    if (digits > 0 && ends && (digits == 1 || data[first] != '0')) {
      if (store_integer(negative, mant, out)) {
        pos_ = p;
        return true;
      }
    }
  }
  bool negative = false;
  if (pos_ < n && in_[pos_] == '-') {
    negative = true;
    ++pos_;
  }
  if (pos_ >= n) return fail_syntax("EOF while parsing a value");
  if (!is_digit(in_[pos_])) return fail_syntax("invalid number");
  uint64_t mant = 0;
  bool overflow = false;
  if (in_[pos_] == '0') {
    ++pos_;
    if (pos_ < n && is_digit(in_[pos_])) return fail_syntax("invalid number");
  } else {
    while (pos_ < n && is_digit(in_[pos_])) {
      const uint64_t d = uint64_t(in_[pos_] - '0');
      if (mant > (std::numeric_limits<uint64_t>::max() - d) / 10) overflow = true;
      mant = mant * 10 + d;
      ++pos_;
    }
  }
  // A fraction and an exponent each want a digit at least.
  const auto digits = [&] {
    if (pos_ >= n) return fail_syntax("EOF while parsing a value");
    if (!is_digit(in_[pos_])) return fail_syntax("invalid number");
    while (pos_ < n && is_digit(in_[pos_])) ++pos_;
    return true;
  };
  bool is_float = false;
  if (pos_ < n && in_[pos_] == '.') {
    is_float = true;
    ++pos_;
    if (!digits()) return false;
  }
  if (pos_ < n && (in_[pos_] == 'e' || in_[pos_] == 'E')) {
    is_float = true;
    ++pos_;
    if (pos_ < n && (in_[pos_] == '+' || in_[pos_] == '-')) ++pos_;
    if (!digits()) return false;
  }
  if (!is_float && !overflow && store_integer(negative, mant, out)) return true;
  // Correctly rounded, whatever the C locale says.
  const char* first = in_.data() + start;
  const char* last = in_.data() + pos_;
  double d = 0;
  const auto [ptr, ec] = std::from_chars(first, last, d);
  if (ec == std::errc::result_out_of_range) {
    // Out of range either way: too large fails, too small is zero. The
    // magnitude is decided by where the first non-zero digit stands.
    long long exponent = 0;
    long long int_digits = 0, nonzero_index = -1, k = 0;
    bool seen_point = false;
    const char* p = first + (negative ? 1 : 0);
    for (; p < last && *p != 'e' && *p != 'E'; ++p) {
      if (*p == '.') {
        seen_point = true;
        continue;
      }
      if (nonzero_index < 0 && *p != '0') nonzero_index = k;
      ++k;
      if (!seen_point) ++int_digits;
    }
    // The power of ten of the first non-zero digit.
    const long long lead = int_digits - 1 - nonzero_index;
    const bool seen_nonzero = nonzero_index >= 0;
    if (p < last) {
      ++p;
      bool eneg = false;
      if (*p == '+' || *p == '-') eneg = *p++ == '-';
      for (; p < last; ++p) {
        if (exponent < 100000000) exponent = exponent * 10 + (*p - '0');
      }
      if (eneg) exponent = -exponent;
    }
    if (seen_nonzero && lead + exponent >= 0) {
      return fail_at(pos_ - 1, "number out of range");
    }
    d = negative ? -0.0 : 0.0;
  } else if (ec != std::errc() || ptr != last) {
    return fail_at(start, "invalid number");
  }
  out.form = JsonNumber::Form::Float;
  out.f = d;
  return true;
}

bool JsonReader::read_string(std::string_view& out) {
  if (failed_) return false;
  skip_ws();
  return parse_string_body(out);
}

bool JsonReader::parse_string_body(std::string_view& out) {
  // pos_ is at the opening quote.
  ++pos_;
  const std::size_t start = pos_;
  const std::size_t n = in_.size();
  // Eight bytes at a time up to the first quote, backslash, control
  // character or byte outside ASCII, which the loop below then reads. (A
  // byte is zero in v when (v - 1) & ~v has its top bit, below 0x20 in w
  // when (w - 0x20) & ~w has it; a borrow only reaches the bytes above such
  // a byte, so the lowest byte marked is the first one.)
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  while (n - pos_ >= 8) {
    uint64_t w;
    std::memcpy(&w, in_.data() + pos_, sizeof w);
    const uint64_t quote = w ^ (kOnes * '"');
    const uint64_t backslash = w ^ (kOnes * '\\');
    const uint64_t special = (((quote - kOnes) & ~quote) | ((backslash - kOnes) & ~backslash) |
                              ((w - kOnes * 0x20) & ~w) | w) &
                             (kOnes * 0x80);
    if (special != 0) {
      pos_ += std::size_t(__builtin_ctzll(special)) / 8;
      break;
    }
    pos_ += 8;
  }
  // Plain run: no escape; the result is a view into the input.
  while (pos_ < n) {
    const unsigned char c = static_cast<unsigned char>(in_[pos_]);
    if (c == '"') {
      out = in_.substr(start, pos_ - start);
      ++pos_;
      return true;
    }
    if (c == '\\') break;
    if (c < 0x20) return fail_syntax("control character (\\u0000-\\u001F) found while parsing a string");
    if (c < 0x80) {
      ++pos_;
      continue;
    }
    const std::size_t len = utf8_sequence(in_.substr(pos_));
    if (len == 0) return fail_syntax("invalid unicode code point");
    pos_ += len;
  }
  if (pos_ >= n) return fail_syntax("EOF while parsing a string");
  // Escapes: decode into the scratch buffer.
  scratch_.assign(in_.data() + start, pos_ - start);
  while (pos_ < n) {
    const unsigned char c = static_cast<unsigned char>(in_[pos_]);
    if (c == '"') {
      out = scratch_;
      ++pos_;
      return true;
    }
    if (c < 0x20) return fail_syntax("control character (\\u0000-\\u001F) found while parsing a string");
    if (c >= 0x80) {
      const std::size_t len = utf8_sequence(in_.substr(pos_));
      if (len == 0) return fail_syntax("invalid unicode code point");
      scratch_.append(in_.data() + pos_, len);
      pos_ += len;
      continue;
    }
    if (c != '\\') {
      scratch_ += char(c);
      ++pos_;
      continue;
    }
    ++pos_;
    if (pos_ >= n) return fail_syntax("EOF while parsing a string");
    const char e = in_[pos_];
    switch (e) {
      case '"': scratch_ += '"'; break;
      case '\\': scratch_ += '\\'; break;
      case '/': scratch_ += '/'; break;
      case 'b': scratch_ += '\b'; break;
      case 'f': scratch_ += '\f'; break;
      case 'n': scratch_ += '\n'; break;
      case 'r': scratch_ += '\r'; break;
      case 't': scratch_ += '\t'; break;
      case 'u': {
        auto hex4 = [&](uint32_t& v) {
          v = 0;
          for (int k = 0; k < 4; ++k) {
            ++pos_;
            if (pos_ >= n) return fail_syntax("EOF while parsing a string");
            const int h = ascii::hex_value(in_[pos_]);
            if (h < 0) return fail_syntax("invalid escape");
            v = v * 16 + uint32_t(h);
          }
          return true;
        };
        uint32_t cp = 0;
        if (!hex4(cp)) return false;
        if (cp >= 0xDC00 && cp <= 0xDFFF) return fail_syntax("lone leading surrogate in hex escape");
        if (cp >= 0xD800 && cp <= 0xDBFF) {
          if (pos_ + 2 >= n || in_[pos_ + 1] != '\\' || in_[pos_ + 2] != 'u') {
            ++pos_;
            return fail_syntax("unexpected end of hex escape");
          }
          pos_ += 2;
          uint32_t low = 0;
          if (!hex4(low)) return false;
          if (low < 0xDC00 || low > 0xDFFF) return fail_syntax("lone leading surrogate in hex escape");
          cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        }
        utf8::append(scratch_, static_cast<char32_t>(cp));
        break;
      }
      default: return fail_syntax("invalid escape");
    }
    ++pos_;
  }
  return fail_syntax("EOF while parsing a string");
}

bool JsonReader::skip_value() {
  if (failed_) return false;
  // Iterative: a skipped value may nest deeper than the budget allows, so
  // its open containers are kept here (one byte each), never on the C++
  // stack, and they take nothing of the budget.
  std::vector<char> open;  // '{' or '['
  bool expect_value = true;
  std::string_view ignored;
  // In an object, after its '{' or a ',': a key and the colon after it.
  const auto skip_key = [&] {
    if (pos_ >= in_.size()) return eof_error(true);
    if (in_[pos_] != '"') return fail_syntax("key must be a string");
    if (!parse_string_body(ignored)) return false;
    skip_ws();
    if (pos_ >= in_.size()) return eof_error(true);
    if (in_[pos_] != ':') return fail_syntax("expected `:`");
    ++pos_;
    return true;
  };
  // After a '[' or '{': past the container when it is empty (its closing
  // bracket next), else at its first item.
  const auto enter_empty = [&](char close) {
    ++pos_;
    skip_ws();
    if (pos_ >= in_.size() || in_[pos_] != close) return false;
    ++pos_;
    return true;
  };
  JsonNumber num;
  while (true) {
    if (expect_value) {
      switch (peek()) {
        case JsonToken::End: return fail_syntax("EOF while parsing a value");
        case JsonToken::Invalid: return fail_syntax("expected value");
        case JsonToken::Null:
          if (!parse_literal("null")) return false;
          break;
        case JsonToken::Bool:
          if (!parse_literal(in_[pos_] == 't' ? "true" : "false")) return false;
          break;
        case JsonToken::Number:
          if (!parse_number(num)) return false;
          break;
        case JsonToken::String:
          if (!parse_string_body(ignored)) return false;
          break;
        case JsonToken::Array:
          if (enter_empty(']')) break;
          open.push_back('[');
          continue;  // an element follows
        case JsonToken::Object:
          if (enter_empty('}')) break;
          open.push_back('{');
          if (!skip_key()) return false;
          continue;
      }
    }
    // A value is complete: close containers or move to the next item.
    if (open.empty()) return true;
    skip_ws();
    const bool object = open.back() == '{';
    if (pos_ >= in_.size()) return eof_error(object);
    const char c = in_[pos_];
    if (c == (object ? '}' : ']')) {
      ++pos_;
      open.pop_back();
      expect_value = false;
      continue;
    }
    if (c != ',') return fail_syntax(object ? "expected `,` or `}`" : "expected `,` or `]`");
    ++pos_;
    skip_ws();
    if (pos_ < in_.size() && in_[pos_] == (object ? '}' : ']')) return fail_syntax("trailing comma");
    if (object && !skip_key()) return false;
    expect_value = true;
  }
}

std::string JsonReader::describe_next() {
  if (failed_) return {};
  switch (peek()) {
    case JsonToken::End: fail_syntax("EOF while parsing a value"); return {};
    case JsonToken::Invalid: fail_syntax("expected value"); return {};
    case JsonToken::Null: return read_null() ? "null" : std::string();
    case JsonToken::Bool: {
      bool b = false;
      if (!read_bool(b)) return {};
      return b ? "boolean `true`" : "boolean `false`";
    }
    case JsonToken::Number: {
      JsonNumber n;
      if (!parse_number(n)) return {};
      return (n.form == JsonNumber::Form::Float ? "floating point `" : "integer `") + describe_json_number(n) + "`";
    }
    case JsonToken::String: {
      std::string_view s;
      if (!parse_string_body(s)) return {};
      std::string out = "string ";
      append_described_string(out, s);
      return out;
    }
    case JsonToken::Array: ++pos_; return "sequence";
    case JsonToken::Object: ++pos_; return "map";
  }
  return {};
}

bool JsonReader::fail_invalid_type(std::string_view expected) {
  const std::string found = describe_next();
  if (failed_) return false;
  return fail_value("invalid type: " + found + ", expected " + std::string(expected));
}

}  // namespace tavix
