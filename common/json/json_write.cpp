/*
 * Turns numbers, strings and bytes into JSON text, either appended to a std::string by the free
 * functions or written into the buffer of a JsonWriter. Both routes share append_float, which
 * settles non-finite values, zeros and most whole doubles itself and sends the rest through
 * shortest_digits and lay_out. The writer's text collects in out_ up to len_, and with a sink
 * hand_over empties it whenever room runs out and again on finish. After a failure the collected
 * text is dropped instead of handed over, so calls may go on but the joined output is incomplete.
 */
#include "common/json/json_write.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>
#include <type_traits>


#include "common/json/base64.h"
#include "common/memory/huge_pages.h"

namespace tavix {

namespace {

// Shortest round-trip digits of a finite, non-zero value and the decimal
// exponent of the first digit: d1.d2...dn x 10^exp. std::to_chars gives the
// shortest form for the argument's own type, whatever the C locale says.
template <class F>
void shortest_digits(F v, char* digits, int& count, int& exp) {
  char buf[64];
  // The scientific form puts one digit before the point, so the exponent belongs to the first
  // digit: 12.5 gives "1.25e+01", which leaves digits "125", count 3 and exp 1.
  const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  const char* p = buf;
  const char* end = res.ptr;
  if (*p == '-') ++p;
  count = 0;
  for (; p < end && *p != 'e'; ++p) {
    if (*p != '.') digits[count++] = *p;
  }
  // Shortest digits never end in 0, except the lone digit of a power of ten.
  while (count > 1 && digits[count - 1] == '0') --count;
  ++p;  // 'e'
  const bool neg = *p == '-';
  ++p;
  int e = 0;
  for (; p < end; ++p) e = e * 10 + (*p - '0');
  exp = neg ? -e : e;
}

// Text sinks: a std::string, or a fixed buffer long enough for any number
// with plain exponents of at most 20.
struct BufferSink {
  // The next free byte. No bound is checked, so the buffer must hold the longest text written
  // through it, and the length is p minus the buffer's start.
  char* p;
  void operator+=(char c) { *p++ = c; }
  void operator+=(const char* s) {
    while (*s) *p++ = *s++;
  }
  void append(const char* s, std::size_t n) {
    std::memcpy(p, s, n);
    p += n;
  }
  void append(std::size_t n, char c) {
    std::memset(p, c, n);
    p += n;
  }
  template <class It>
  void append(It first, It last) {
    while (first != last) *p++ = *first++;
  }
};

// Places the point among the n digits by the exponent e of the first one. With digits "125", e =
// -2 gives 0.0125, e = 1 gives 12.5 and e = 4 gives 12500.0, padded with e + 1 - n zeros.
template <class Out>
void lay_out(Out& out, bool negative, const char* d, int n, int e, int plain_min, int plain_max) {
  if (negative) out += '-';
  if (e >= plain_min && e <= plain_max) {
    if (e < 0) {
      out += "0.";
      out.append(std::size_t(-e - 1), '0');
      out.append(d, std::size_t(n));
    } else if (n <= e + 1) {
      out.append(d, std::size_t(n));
      out.append(std::size_t(e + 1 - n), '0');
      out += ".0";
    } else {
      out.append(d, std::size_t(e + 1));
      out += '.';
      out.append(d + e + 1, std::size_t(n - e - 1));
    }
    return;
  }
  out += d[0];
  if (n > 1) {
    out += '.';
    out.append(d + 1, std::size_t(n - 1));
  }
  out += 'e';
  // Zero lies inside each plain range passed here, so e is not 0 at this point and the sign is a
  // plain two-way choice.
  out += e > 0 ? '+' : '-';
  char buf[8];
  const auto res = std::to_chars(buf, buf + sizeof buf, e < 0 ? -e : e);
  out.append(buf, res.ptr);
}

template <class Out, class F>
void append_float(Out& out, F v, int plain_min, int plain_max) {
  if (!std::isfinite(v)) {
    out += "null";
    return;
  }
  if (v == 0) {
    // -0.0 compares equal to 0, so only the sign bit can tell them apart.
    out += std::signbit(v) ? "-0.0" : "0.0";
    return;
  }
  // Whole numbers below 10^15 (the common cell value) skip the digit search:
  // their shortest digits are their integer digits.
  // (Doubles only: below 2^53 every integer is exact. A float's integer
  // digits are not its shortest: 1e12f is 999999995904.)
  if (std::is_same_v<F, double> && v > -1e15 && v < 1e15 && v == F(static_cast<int64_t>(v))) {
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, static_cast<int64_t>(v));
    const std::size_t len = std::size_t(res.ptr - buf);
    // The length counts a minus sign: -100 has length 4, and 4 - 1 - 1 gives exponent 2.
    const int e = int(len) - 1 - (v < 0 ? 1 : 0);
    if (e <= plain_max) {
      out.append(buf, len);
      out += ".0";
      return;
    }
  }
  char digits[40];
  int n = 0, e = 0;
  shortest_digits(v, digits, n, e);
  lay_out(out, std::signbit(v), digits, n, e, plain_min, plain_max);
}

}  // namespace

void append_f64(std::string& out, double v) { append_float(out, v, -5, 15); }

void append_f32(std::string& out, float v) { append_float(out, v, -6, 12); }

std::string plain_shortest_f64(double v) {
  std::string out;
  if (!std::isfinite(v)) {
    out = std::isnan(v) ? "NaN" : v < 0 ? "-inf" : "inf";
    return out;
  }
  if (v == 0) return std::signbit(v) ? "-0.0" : "0.0";
  char digits[40];
  int n = 0, e = 0;
  shortest_digits(v, digits, n, e);
  // The bounds lie far beyond the exponents of a double, about -324 to 308, so lay_out stays in
  // its plain branch.
  lay_out(out, std::signbit(v), digits, n, e, -100000, 100000);
  return out;
}

void append_json_string(std::string& out, std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  std::size_t run = 0;  // start of the bytes copied as they are
  for (std::size_t i = 0; i < s.size(); ++i) {
    // As a signed char, a UTF-8 byte such as 0xC3 would be negative and fall in with the control
    // characters.
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(s.data() + run, i - run);
    run = i + 1;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      default:
        out += "\\u00";
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
  }
  out.append(s.data() + run, s.size() - run);
  out += '"';
}

void JsonWriter::advise_large(char* data, std::size_t size) noexcept {
  constexpr std::size_t kHuge = std::size_t(2) << 20;
  // Buffers under 8 MiB, four huge pages of 2 MiB, are left as they are.
  if (size < 4 * kHuge) return;
  advise_huge_block(data, size);
}

void JsonWriter::hand_over() {
  // Without a sink the text must stay in the buffer, where text and take find it.
  if (!sink_ || len_ == 0) return;
  // A failed writer sends nothing more, yet len_ is still reset below so that later writes can
  // reuse the buffer.
  if (!failed_ && !sink_(std::string_view(out_.data(), len_))) fail("the text could not be written");
  len_ = 0;
}

void JsonWriter::key(std::string_view k) {
  separate();
  put_string(k);
  put(": ", 2);
}

void JsonWriter::unsigned_int(uint64_t v) {
  char buf[24];
  const auto res = std::to_chars(buf, buf + sizeof buf, v);
  put(buf, std::size_t(res.ptr - buf));
}

void JsonWriter::signed_int(int64_t v) {
  char buf[24];
  const auto res = std::to_chars(buf, buf + sizeof buf, v);
  put(buf, std::size_t(res.ptr - buf));
}

void JsonWriter::f64(double v) {
  // 24 characters are the most a double needs: a sign, 17 digits, a point and "e+308", or a sign,
  // "0.0000" and 17 digits.
  char buf[48];
  BufferSink sink{buf};
  append_float(sink, v, -5, 15);
  put(buf, std::size_t(sink.p - buf));
}

void JsonWriter::f32(float v) {
  char buf[48];
  BufferSink sink{buf};
  append_float(sink, v, -6, 12);
  put(buf, std::size_t(sink.p - buf));
}

void JsonWriter::string(std::string_view s) { put_string(s); }

// Escapes by the same rules as append_json_string, so a change to one form belongs in both.
void JsonWriter::put_string(std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  put('"');
  std::size_t run = 0;  // start of the bytes copied as they are
  for (std::size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    put(s.data() + run, i - run);
    run = i + 1;
    switch (c) {
      case '"': put("\\\"", 2); break;
      case '\\': put("\\\\", 2); break;
      case '\b': put("\\b", 2); break;
      case '\t': put("\\t", 2); break;
      case '\n': put("\\n", 2); break;
      case '\f': put("\\f", 2); break;
      case '\r': put("\\r", 2); break;
      default: {
        // room counts the six bytes as text at once, so all six must be filled here.
        char* p = room(6);
        std::memcpy(p, "\\u00", 4);
        p[4] = kHex[c >> 4];
        p[5] = kHex[c & 15];
      }
    }
  }
  put(s.data() + run, s.size() - run);
  put('"');
}

void JsonWriter::bytes(std::span<const uint8_t> b) {
  put('"');
  // The base64 alphabet holds no quote, backslash or control character, so the text needs no
  // escaping.
  const std::string text = bytes_to_base64(b);
  put(text.data(), text.size());
  put('"');
}

// Reads the views kept by set_context, whose strings must still be alive here.
void JsonWriter::fail_not_finite() {
  std::string m = "the value of `";
  m += key_;
  m += "` in a ";
  m += record_;
  m += " record is not a finite number";
  fail(std::move(m));
}

}  // namespace tavix
