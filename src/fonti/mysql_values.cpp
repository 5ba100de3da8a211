// MySQL and MariaDB values as the client delivers them, into ExtValue.
#include <charconv>
#include <optional>
#include <string>

#include "sheet/core/text.h"
#include "src/fonti/connectors.h"

namespace tavix::fonti {

namespace {

// The group decides how from_bytes reads a value that arrives as raw bytes; values that arrive
// already typed bypass it.
enum class Group : uint8_t { Integer, Decimal, Date, Bit, String, Other };

// A code not listed falls to Other, whose bytes become text, so a column of an unknown type still
// shows something.
Group group_of(uint8_t code) {
  switch (code) {
    case 1: case 2: case 3: case 8: case 9: case 13: return Group::Integer;
    case 0: case 4: case 5: case 246: return Group::Decimal;
    case 7: case 10: case 12: case 14: case 17: case 18: return Group::Date;
    case 16: return Group::Bit;
    case 15: case 249: case 250: case 251: case 252: case 253: case 254: case 255: return Group::String;
    default: return Group::Other;
  }
}

// Pads to at least two digits and never cuts: 7 gives "07", 123 gives "123". The buffer has room
// for the 20 digits of the largest uint64_t, so to_chars cannot fail here.
std::string two_digits(uint64_t n) {
  char digits[24];
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, n);
  std::string out(digits, end);
  if (out.size() < 2) out.insert(0, 1, '0');
  return out;
}

// The trimmed text with one optional leading "+" taken off (from_chars
// reads a "-" itself but no "+"); none when nothing or a second sign is
// left.
std::optional<std::string_view> number_text(std::string_view text) {
  // The result is a view into the caller's characters, so the string behind it must outlive it;
  // from_bytes keeps that string in a local.
  std::string_view t = trim_unicode(text);
  if (!t.empty() && t.front() == '+') {
    t.remove_prefix(1);
    if (!t.empty() && t.front() == '-') return std::nullopt;
  }
  if (t.empty()) return std::nullopt;
  return t;
}

ExtValue from_bytes(std::string_view bytes, Group group, bool binary) {
  switch (group) {
    case Group::Integer: {
      std::string text = utf8_lossy(bytes);
      if (const auto t = number_text(text)) {
        int64_t n = 0;
        const auto [end, ec] = std::from_chars(t->data(), t->data() + t->size(), n);
        // The number counts only if it was read to the end of the text: "12abc", or a value beyond
        // int64_t, stays text and loses no digits.
        if (ec == std::errc() && end == t->data() + t->size()) return n;
      }
      return text;
    }
    case Group::Decimal: {
      std::string text = utf8_lossy(bytes);
      if (const auto t = number_text(text)) {
        double x = 0;
        const auto [end, ec] = std::from_chars(t->data(), t->data() + t->size(), x, std::chars_format::general);
        if (ec == std::errc() && end == t->data() + t->size()) return x;
      }
      return text;
    }
    case Group::Date: {
      ExtValue v = ext_value_from_text(utf8_lossy(bytes));
      // Text that reads as anything but a date or a date with time becomes an empty value, so a
      // date column yields neither text nor numbers from here.
      if (std::holds_alternative<ExtDate>(v) || std::holds_alternative<ExtDateTime>(v)) return v;
      return std::monostate{};
    }
    case Group::Bit: {
      uint64_t n = 0;
      // The most significant byte comes first: the bytes 1 and 2 give 1 * 256 + 2 = 258. No bytes
      // give 0.
      for (unsigned char b : bytes) n = (n << 8) | b;
      return int64_t(n);
    }
    case Group::String:
      if (binary) return ExtBytes{bytes.size()};
      return utf8_lossy(bytes);
    case Group::Other: return utf8_lossy(bytes);
  }
  return std::monostate{};
}

}  // namespace

ExtValue mysql_value(const MySqlValue& value, uint8_t type_code, bool binary) {
  struct Visitor {
    uint8_t code;
    bool binary;
    ExtValue operator()(std::monostate) const { return std::monostate{}; }
    ExtValue operator()(const MySqlBytes& b) const { return from_bytes(b.bytes, group_of(code), binary); }
    ExtValue operator()(int64_t n) const { return n; }
    ExtValue operator()(uint64_t n) const {
      // From 2^63 on the value no longer fits int64_t and becomes a double, which keeps its size
      // but rounds the last digits.
      if (n < (uint64_t(1) << 63)) return int64_t(n);
      return double(n);
    }
    ExtValue operator()(float x) const { return double(x); }
    ExtValue operator()(double x) const { return x; }
    ExtValue operator()(const MySqlDateTime& d) const {
      // This test comes first, so a zero date is empty even when its time is set.
      if (d.year == 0 && d.month == 0 && d.day == 0) return std::monostate{};
      // A time of exactly midnight is dropped, so a date-time column can yield both kinds of
      // value.
      if (d.hour == 0 && d.minute == 0 && d.second == 0)
        return ExtDate{int32_t(d.year), int32_t(d.month), int32_t(d.day)};
      return ExtDateTime{int32_t(d.year), int32_t(d.month),  int32_t(d.day),
                         int32_t(d.hour), int32_t(d.minute), int32_t(d.second)};
    }
    ExtValue operator()(const MySqlTime& t) const {
      std::string out = t.negative ? "-" : "";
      // Days are folded into the hours, as a time may exceed a day: 2 days and 3 hours begin with
      // "51".
      out += two_digits(uint64_t(t.days) * 24 + t.hours);
      out += ':';
      out += two_digits(t.minutes);
      out += ':';
      out += two_digits(t.seconds);
      return out;
    }
  };
  return std::visit(Visitor{type_code, binary}, value);
}

}  // namespace tavix::fonti
