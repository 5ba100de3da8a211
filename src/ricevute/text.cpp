/*
 * Converts bytes, amounts and day counts to and from text, and chooses between the Italian and
 * English wording of messages. The only state is the g_english flag: pick and fixed_text read it
 * at each call, so a switch affects the texts made after it, not those already built. Amounts come
 * in through parse_decimal and go out through shortest_number, or through fixed2, which relies on
 * round_cents.
 */
#include "src/ricevute/detail/text.h"

#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>

#include <unicode/unistr.h>

#include "common/text/ascii.h"
#include "common/text/ascii_upper.h"
#include "common/text/utf8.h"
#include "common/unicode/case_map.h"
#include "sheet/core/text.h"
#include "src/ricevute/received.h"

namespace tavix::ricevute {

namespace {
// Relaxed order is enough because no other data is published through this flag.
std::atomic<bool> g_english{false};
}

void set_invoice_texts_english(bool english) { g_english.store(english, std::memory_order_relaxed); }
bool invoice_texts_english() { return g_english.load(std::memory_order_relaxed); }

double round_cents(double v) { return std::round(v * 100.0) / 100.0; }

// Latin-1 codes equal the first 256 of Unicode, so a byte from 0x80 up becomes exactly two UTF-8
// bytes: 0xE8 gives 0xC3 0xA8.
std::string latin1_to_text(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  for (unsigned char c : bytes) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

}  // namespace tavix::ricevute

namespace tavix::ricevute::detail {

bool valid_utf8(std::string_view s) { return utf8::is_well_formed(s); }

std::string utf8_lossy(std::string_view s) { return utf8::replace_invalid(s); }

// The qualified name matters: unqualified, the call would find this function and recurse.
std::string_view trim_unicode(std::string_view s) { return tavix::trim_unicode(s); }

// Empty pieces are kept, so "a;;b" split on ";" gives "a", "" and "b", and an empty input gives
// one empty piece. The pieces point into the caller's characters and must not outlive them.
std::vector<std::string_view> split_any(std::string_view s, std::string_view separators) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (;;) {
    auto at = s.find_first_of(separators, start);
    if (at == std::string_view::npos) {
      out.push_back(s.substr(start));
      return out;
    }
    out.push_back(s.substr(start, at - start));
    start = at + 1;
  }
}

std::string lower_unicode(std::string_view s) { return locale_lower(s); }

std::string lower_ascii(std::string_view s) { return ascii::lowered(s); }

std::string upper_ascii(std::string_view s) { return ascii::uppered(s); }

bool ends_with_ci(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && lower_ascii(s.substr(s.size() - suffix.size())) == lower_ascii(suffix);
}

std::optional<double> parse_decimal(std::string_view s) {
  if (!s.empty() && s.front() == '+') {
    // from_chars accepts no leading plus, so it is dropped here; the next check keeps "+-5" from
    // then passing as -5.
    s.remove_prefix(1);
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) return std::nullopt;
  }
  if (s.empty()) return std::nullopt;
  // from_chars also reads "inf" and "nan": an invoice amount is never one.
  for (char c : s)
    if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E')) return std::nullopt;
  double v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
  // The whole text must be consumed: "1.2.3" stops after "1.2" and is refused.
  if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::string shortest_number(double v) {
  if (v == 0) return "0";
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  std::string text(buf, r.ptr);
  // Shortest round trip in fixed form: try growing precisions.
  for (int prec = 0; prec <= 17; ++prec) {
    auto q = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, prec);
    double back = 0;
    std::from_chars(buf, q.ptr, back);
    if (back == v) {
      text.assign(buf, q.ptr);
      break;
    }
  }
  return text;
}

std::string fixed2(double v) {
  // Halves away from zero, as amounts are rounded to cents (a price of
  // 0.125 is 0.13, as its line total is); from 2^52 on a double holds no
  // fraction, and its cents would leave the range of numbers.
  if (std::fabs(v) < 0x1p52) v = round_cents(v);
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 2);
  std::string s(buf, r.ptr);
  // A small negative such as -0.001 rounds to minus zero, which would print its sign.
  if (s == "-0.00") s = "0.00";
  return s;
}

// Day 0 is 1970-01-01. Years are counted from 1 March, which puts the leap day last, in eras of
// 400 years or 146097 days. For z = 0 the shifted count 719468 gives era 4, doe 135080, yoe 369
// and doy 306; mp 10 then means January, d is 1, and the last line moves 1969 to 1970.
void civil_from_days(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  // Division truncates towards zero; the offset makes it round down for negative counts.
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y += m <= 2;
}

// Values fill the "{}" marks in order. Only the template is scanned, so a "{}" inside a value
// stays as it is; marks beyond the last value are copied literally and surplus values are ignored.
std::string pick(std::string_view italian, std::string_view english, std::initializer_list<std::string_view> values) {
  std::string_view tpl = invoice_texts_english() ? english : italian;
  std::string out;
  auto it = values.begin();
  for (std::size_t i = 0; i < tpl.size(); ++i) {
    if (tpl[i] == '{' && i + 1 < tpl.size() && tpl[i + 1] == '}' && it != values.end()) {
      out += *it++;
      ++i;
    } else {
      out.push_back(tpl[i]);
    }
  }
  return out;
}

std::string_view fixed_text(std::string_view italian, std::string_view english) {
  return invoice_texts_english() ? english : italian;
}

}  // namespace tavix::ricevute::detail
