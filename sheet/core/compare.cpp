// Spreadsheet ordering of values and the caseless comparison of texts.
//
// Numbers compare as equal when they agree to 15 significant digits (so
// 0.1 + 0.2 equals 0.3). For finite numbers the rule "identical, else by
// value when they differ by more than 1e-13 of the larger magnitude, else by
// their 15-digit roundings" gives exactly the order of the rounded numbers:
// rounding moves a number by at most 5e-15 of its magnitude, well inside the
// 1e-13 gate. That order is a strict weak order, so sorts may precompute
// `round_to_15_digits` once per value.
//
// NaN never comes from typed input or from the worksheet functions, but a
// value may still hold one (a file, a bug). So that a sort can never see an
// inconsistent order, every NaN equals every other NaN and is greater than
// every other number, +infinity included.
//
// Caseless comparison maps every character through its full Unicode
// lowercase mapping on its own, without context and without language rules:
// "ΟΔΟΣ" equals "οδοσ" (no final-sigma rule), U+0130 becomes "i" followed by
// U+0307, and "ß" stays apart from "ss". Bytes that are not well-formed UTF-8
// are taken one by one as codes above the Unicode range (0x110000 + byte):
// distinct invalid texts stay distinct, sort after every character, and never
// stop the comparison.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <unicode/uchar.h>
#include <unicode/uset.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include "sheet/core/char_codes.h"
#include "common/text/utf8.h"
#include "sheet/core/value.h"

namespace tavix {

namespace {


// The full lowercase mapping of one character: one code point, or more for
// the few characters whose full mapping differs from the simple one.
struct Lowered {
  uint32_t cp[3];
  uint8_t n;
};

struct FullMapping {
  uint32_t from;
  Lowered to;
};

// The characters whose full lowercase mapping is not the simple one
// (u_tolower). Found once from ICU's own data rather than written down, so
// the table follows the Unicode version ICU carries.
struct FullMappings {
  std::vector<FullMapping> list;  // sorted by `from`
  uint32_t lo = 1, hi = 0;        // range of `from`, empty when lo > hi

  FullMappings() {
    UErrorCode err = U_ZERO_ERROR;
    const USet* set = u_getBinaryPropertySet(UCHAR_CHANGES_WHEN_LOWERCASED, &err);
    if (U_FAILURE(err) || set == nullptr) return;
    int32_t ranges = uset_getRangeCount(set);
    for (int32_t r = 0; r < ranges; ++r) {
      UChar32 start = 0, end = 0;
      UErrorCode item_err = U_ZERO_ERROR;
      uset_getItem(set, r, &start, &end, nullptr, 0, &item_err);
      if (U_FAILURE(item_err)) continue;
      for (UChar32 c = start; c <= end; ++c) add_if_special(c);
    }
    if (!list.empty()) {
      lo = list.front().from;
      hi = list.back().from;
    }
  }

  void add_if_special(UChar32 c) {
    UChar src[2];
    int32_t src_len = 0;
    U16_APPEND_UNSAFE(src, src_len, c);
    UChar dst[16];
    UErrorCode err = U_ZERO_ERROR;
    // The root locale (""): no Turkish or Lithuanian rules. A lone character
    // has no cased letter before it, so no final-sigma rule applies either.
    int32_t n = u_strToLower(dst, 16, src, src_len, "", &err);
    if (U_FAILURE(err) || n <= 0) return;
    Lowered out{{0, 0, 0}, 0};
    for (int32_t k = 0; k < n;) {
      UChar32 cp;
      U16_NEXT(dst, k, n, cp);
      if (out.n == 3) return;  // longer than any mapping Unicode defines
      out.cp[out.n++] = static_cast<uint32_t>(cp);
    }
    if (out.n == 1 && out.cp[0] == static_cast<uint32_t>(u_tolower(c))) return;
    list.push_back({static_cast<uint32_t>(c), out});
  }
};

const FullMappings& full_mappings() {
  static const FullMappings table;
  return table;
}

void lower_code(uint32_t c, Lowered& out) noexcept {
  out.n = 1;
  if (c < 0x80 || c >= kInvalidByteBase) {
    out.cp[0] = lower_char(c);
    return;
  }
  const FullMappings& fm = full_mappings();
  if (c >= fm.lo && c <= fm.hi) {
    auto it = std::lower_bound(fm.list.begin(), fm.list.end(), c,
                               [](const FullMapping& m, uint32_t v) { return m.from < v; });
    if (it != fm.list.end() && it->from == c) {
      out = it->to;
      return;
    }
  }
  out.cp[0] = lower_char_beyond_ascii(c);
}

// Reads the lowercase code points of a text one at a time.
class LowerStream {
public:
  LowerStream(std::string_view s, size_t pos) noexcept : s_(s), pos_(pos) {}
  // False when the text has run out.
  bool next(uint32_t& cp) noexcept {
    if (k_ == buf_.n) {
      if (pos_ >= s_.size()) return false;
      lower_code(next_code(s_, pos_), buf_);
      k_ = 0;
    }
    cp = buf_.cp[k_++];
    return true;
  }

private:
  std::string_view s_;
  size_t pos_;
  Lowered buf_{{0, 0, 0}, 0};
  uint8_t k_ = 0;
};

unsigned char ascii_lower(unsigned char c) noexcept {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c;
}

template <class T>
std::weak_ordering order_of(T a, T b) noexcept {
  if (a < b) return std::weak_ordering::less;
  if (b < a) return std::weak_ordering::greater;
  return std::weak_ordering::equivalent;
}

std::weak_ordering compare_numbers(double a, double b) noexcept {
  if (a == b) return std::weak_ordering::equivalent;
  bool a_nan = std::isnan(a), b_nan = std::isnan(b);
  if (a_nan || b_nan) {
    if (a_nan && b_nan) return std::weak_ordering::equivalent;
    return a_nan ? std::weak_ordering::greater : std::weak_ordering::less;
  }
  double gap = std::fabs(a - b);
  double larger = std::max(std::fabs(a), std::fabs(b));
  if (gap > 1e-13 * larger) return order_of(a, b);
  return order_of(round_to_15_digits(a), round_to_15_digits(b));
}

// Rank of each kind among different kinds: numbers, texts, booleans, errors,
// empty, arrays.
int kind_rank(ValueKind k) noexcept {
  switch (k) {
    case ValueKind::Number: return 0;
    case ValueKind::Text: return 1;
    case ValueKind::Bool: return 2;
    case ValueKind::Error: return 3;
    case ValueKind::Empty: return 4;
    case ValueKind::Array: return 5;
  }
  return 5;
}

// An empty value against a non-empty one: it stands for that kind's zero.
std::weak_ordering compare_empty_with(const Value& other) noexcept {
  switch (other.kind()) {
    case ValueKind::Number: return compare_numbers(0.0, other.as_number());
    case ValueKind::Text:
      return other.as_text().empty() ? std::weak_ordering::equivalent : std::weak_ordering::less;
    case ValueKind::Bool:
      return other.as_bool() ? std::weak_ordering::less : std::weak_ordering::equivalent;
    case ValueKind::Error: return std::weak_ordering::greater;
    case ValueKind::Array: return std::weak_ordering::less;
    case ValueKind::Empty: return std::weak_ordering::equivalent;
  }
  return std::weak_ordering::equivalent;
}

std::weak_ordering reversed(std::weak_ordering o) noexcept {
  if (o < 0) return std::weak_ordering::greater;
  if (o > 0) return std::weak_ordering::less;
  return std::weak_ordering::equivalent;
}

}  // namespace

char32_t lower_char_beyond_ascii(char32_t c) noexcept {
  if (c >= kInvalidByteBase) return c;
  return static_cast<char32_t>(u_tolower(static_cast<UChar32>(c)));
}

std::weak_ordering compare_text_caseless(std::string_view a, std::string_view b) {
  // ASCII fast path: while both sides are ASCII each byte is one character
  // and maps to one code point, so positions stay aligned.
  size_t i = 0;
  size_t n = std::min(a.size(), b.size());
  for (; i < n; ++i) {
    auto ca = static_cast<unsigned char>(a[i]);
    auto cb = static_cast<unsigned char>(b[i]);
    if ((ca | cb) >= 0x80) break;
    ca = ascii_lower(ca);
    cb = ascii_lower(cb);
    if (ca != cb) return order_of(ca, cb);
  }
  if (i == n) return order_of(a.size(), b.size());

  LowerStream sa(a, i), sb(b, i);
  for (;;) {
    uint32_t x = 0, y = 0;
    bool has_a = sa.next(x);
    bool has_b = sb.next(y);
    if (!has_a || !has_b) return order_of(has_a, has_b);
    if (x != y) return order_of(x, y);
  }
}

std::string caseless_key(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  for (; i < s.size(); ++i) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0x80) break;
    out += static_cast<char>(ascii_lower(c));
  }
  LowerStream rest(s, i);
  uint32_t cp = 0;
  // The codes of invalid bytes (0x110000..0x1100FF) continue the four-byte
  // pattern past U+10FFFF (F4 90 ..), so byte order still follows code order.
  while (rest.next(cp)) utf8::append(out, cp);
  return out;
}

std::weak_ordering Value::compare(const Value& a, const Value& b) {
  if (a.is_empty()) return compare_empty_with(b);
  if (b.is_empty()) return reversed(compare_empty_with(a));
  if (a.kind() != b.kind()) return order_of(kind_rank(a.kind()), kind_rank(b.kind()));
  switch (a.kind()) {
    case ValueKind::Number: return compare_numbers(a.as_number(), b.as_number());
    case ValueKind::Text: return compare_text_caseless(a.as_text(), b.as_text());
    case ValueKind::Bool: return order_of(a.as_bool(), b.as_bool());
    case ValueKind::Error:
      return order_of(error_type_number(a.as_error()), error_type_number(b.as_error()));
    case ValueKind::Array:  // contents are not compared
    case ValueKind::Empty: return std::weak_ordering::equivalent;
  }
  return std::weak_ordering::equivalent;
}

std::weak_ordering Value::sort_key_compare(const Value& a, const Value& b) {
  if (a.is_empty()) return b.is_empty() ? std::weak_ordering::equivalent : std::weak_ordering::greater;
  if (a.is_error() && b.is_error()) return std::weak_ordering::equivalent;
  if (b.is_empty()) return std::weak_ordering::less;
  return compare(a, b);
}

}  // namespace tavix
