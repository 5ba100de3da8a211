/*
 * Reads and writes numbers as text, with the language tag deciding between point and comma.
 * Parsing peels the text from the outside in (percent sign, currency and units, sign, then affixes
 * again), splits it at the decimal separator, checks the integer groups and hands plain digits to
 * from_chars. Text that does not fit yields none rather than a partial value. Formatting shares
 * the separator choice but writes no group separators.
 */
#include "word/doc/numbers_in_text.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

#include "common/text/utf8.h"
#include "word/doc/sort_keys.h"
#include "word/doc/text_filters.h"

namespace tavix::word {
namespace {

// Regions that use a point although their language is in the comma list below, spelled as the
// lookup compares them: lower case with hyphens.
constexpr std::array<std::string_view, 13> kPointTags = {"de-ch", "de-li", "it-ch", "es-mx", "es-us",
                                                         "es-419", "es-pr", "es-do", "es-gt", "es-hn",
                                                         "es-ni", "es-pa", "es-sv"};

constexpr std::array<std::string_view, 48> kCommaLanguages = {
    "af", "az", "be", "bg", "bs", "ca", "cs", "da", "de", "el", "es", "et", "eu", "fi", "fo", "fr",
    "gl", "hr", "hu", "hy", "id", "is", "it", "ka", "kk", "ky", "lb", "lt", "lv", "mk", "mn", "nb",
    "nl", "nn", "no", "pl", "pt", "ro", "ru", "sk", "sl", "sq", "sr", "sv", "tr", "uk", "uz", "vi"};

constexpr std::size_t kMaxNumberBytes = 400;

bool is_space_like(char32_t c) { return c == 0x20 || c == 0xA0 || c == 0x2009 || c == 0x202F; }

bool is_unit_char(char32_t c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.') return true;
  return c >= 0xAA && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC);
}

bool all_digits(std::string_view s) {
  // True for an empty string, which lets ",5" and "5," through with one side missing.
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

struct Char {
  char32_t code;
  std::size_t at, len;
};

// The characters of the text, a byte that forms none counting as itself.
std::vector<Char> chars_of(std::string_view s) {
  std::vector<Char> out;
  for (std::size_t i = 0; i < s.size();) {
    const utf8::Decoded d = utf8::decode(s, i);
    out.push_back({d.valid ? d.code : 0xFFFFFFFFu, i, d.length});
    i += d.length;
  }
  return out;
}

// The integer digits of a grouped integer part, or none when its groups are
// not 1-3 digits (not starting with 0) followed by groups of exactly 3.
std::optional<std::string> ungroup(std::string_view part, char other) {
  std::string digits;
  std::size_t group = 0;
  std::size_t start = 0;
  // Ends a group; the caller drops the digits when it is bad. With '.' as other, "1.234" gives
  // 1234, while "12.34" fails on its second group and "0.500" on its leading zero.
  const auto close = [&](std::size_t end) {
    const std::string_view g = part.substr(start, end - start);
    const bool ok = all_digits(g) && (group == 0 ? (!g.empty() && g.size() <= 3 && g[0] != '0') : g.size() == 3);
    digits.append(g);
    ++group;
    return ok;
  };
  for (std::size_t i = 0; i < part.size();) {
    const utf8::Decoded d = utf8::decode(part, i);
    const char32_t c = d.valid ? d.code : 0xFFFFFFFFu;
    const bool separator = c == 0x20 || c == 0xA0 || c == 0x202F || c == 0x2009 || c == '\'' || c == 0x2019 ||
                           c == static_cast<char32_t>(other);
    if (separator) {
      if (!close(i)) return std::nullopt;
      start = i + d.length;
    }
    i += d.length;
  }
  if (!close(part.size())) return std::nullopt;
  return digits;
}

}  // namespace

char decimal_separator_for_language(std::optional<std::string_view> tag) {
  std::string t(trim_whitespace(tag.value_or("")));
  for (char& c : t) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c == '_') c = '-';
  }
  for (std::string_view p : kPointTags) {
    // The hyphen test keeps matches to whole subtags: "de_CH-1996" matches "de-ch", but "de-chx"
    // does not.
    if (t == p || (t.starts_with(p) && t.size() > p.size() && t[p.size()] == '-')) return '.';
  }
  const std::string primary = language_primary_subtag(tag);
  return std::find(kCommaLanguages.begin(), kCommaLanguages.end(), primary) != kCommaLanguages.end() ? ',' : '.';
}

std::string_view strip_number_affixes(std::string_view text) {
  text = trim_number_text(text);
  std::vector<Char> cs = chars_of(text);
  // A trailing unit of one to three letters after the last separator.
  for (std::size_t k = cs.size(); k-- > 0;) {
    // The break below makes the last separator the sole candidate: "1 234 kg" loses "kg", and "1
    // 234" stays whole because digits are not unit characters.
    if (!is_space_like(cs[k].code)) continue;
    const std::size_t n = cs.size() - k - 1;
    if (n >= 1 && n <= 3 && std::all_of(cs.begin() + static_cast<std::ptrdiff_t>(k) + 1, cs.end(),
                                        [](const Char& c) { return is_unit_char(c.code); })) {
      text = text.substr(0, cs[k].at);
      // Keeps the characters in step with the shortened text for the currency check below.
      cs.resize(k);
    }
    break;
  }
  // A leading three-capital currency code before the first separator.
  if (!text.empty()) {
    for (std::size_t k = 0; k < cs.size(); ++k) {
      if (!is_space_like(cs[k].code)) continue;
      if (k == 3 && std::all_of(cs.begin(), cs.begin() + 3, [](const Char& c) { return c.code >= 'A' && c.code <= 'Z'; })) {
        text = text.substr(cs[k].at + cs[k].len);
      }
      break;
    }
  }
  return trim_number_text(text);
}

std::optional<double> parse_localized_number(std::string_view text, std::optional<std::string_view> tag) {
  const char sep = decimal_separator_for_language(tag);
  const char other = sep == ',' ? '.' : ',';

  text = trim_whitespace(text);
  // The percent sign is dropped without scaling, so "50%" reads as 50.
  if (text.ends_with('%')) text = trim_end_whitespace(text.substr(0, text.size() - 1));
  text = strip_number_affixes(text);
  if (text.empty()) return std::nullopt;

  bool negative = false;
  const utf8::Decoded first = utf8::decode(text, 0);
  // Stripping again after the sign handles a currency between sign and digits, as in "-€ 5"; one
  // before the sign was removed above.
  if (first.valid && (first.code == '-' || first.code == 0x2212 || first.code == 0x2013)) {
    negative = true;
    text = strip_number_affixes(text.substr(first.length));
  } else if (text.front() == '+') {
    text = strip_number_affixes(text.substr(1));
  }
  if (text.empty() || text.size() > kMaxNumberBytes) return std::nullopt;

  // Splits at the first separator; a second one lands in the fraction and fails its digit test, so
  // "1,2,3" is rejected in German.
  const std::size_t at = text.find(sep);
  const std::string_view int_part = text.substr(0, at);
  const std::optional<std::string_view> frac_part =
      at == std::string_view::npos ? std::nullopt : std::optional(text.substr(at + 1));

  std::optional<std::string> int_digits;
  if (all_digits(int_part)) {
    int_digits = std::string(int_part);
  } else {
    int_digits = ungroup(int_part, other);
  }
  if (!int_digits) {
    // A point where a comma language expects a comma: 1.5 and 0.5 still
    // read in German, once, as if written 1,5 and 0,5.
    if (sep == ',' && text.find(',') == std::string_view::npos && std::count(text.begin(), text.end(), '.') == 1) {
      // In German "1.234" has already passed as a group and means 1234, while "1.5" fails and is
      // retried as "1,5". The retry holds a comma, so it cannot recurse again, and the sign cut
      // off earlier is put back.
      std::string again(text);
      again[again.find('.')] = ',';
      if (negative) again.insert(again.begin(), '-');
      return parse_localized_number(again, tag);
    }
    return std::nullopt;
  }
  const std::string_view frac = frac_part.value_or("");
  if (!all_digits(frac)) return std::nullopt;
  if (int_digits->empty() && frac.empty()) return std::nullopt;

  // The padding gives from_chars digits on both sides of the point: "5" becomes "05.0" and ",5"
  // becomes "0.50". It expects a point whatever the language.
  const std::string number = "0" + *int_digits + "." + std::string(frac) + "0";
  double value = 0;
  const auto res = std::from_chars(number.data(), number.data() + number.size(), value);
  if (res.ec == std::errc::result_out_of_range) {
    // Too large reads as infinity; too small to represent is 0.
    const bool large = int_digits->find_first_not_of('0') != std::string::npos;
    // Integer digits that are not all zero mean a value of at least 1, so the range error must be
    // an overflow.
    value = large ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (res.ec != std::errc() || res.ptr != number.data() + number.size()) {
    return std::nullopt;
  }
  return negative ? -value : value;
}

std::string format_localized_number(double value, std::optional<std::string_view> tag) {
  if (!std::isfinite(value)) return "0";
  std::string out;
  // The bound stays under the long long limit of about 9.22e18, beyond which the cast would be
  // undefined; larger whole values take the two-decimal branch.
  if (std::trunc(value) == value && std::fabs(value) < 9.2e18) {
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(value));
    out.assign(buf, res.ptr);
  } else {
    // Room for the largest double: 309 digits, a sign, the point and two decimals.
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 2);
    out.assign(buf, res.ptr);
    // Small negatives such as -0.001 round to this.
    if (out == "-0.00") out = "0.00";
  }
  if (decimal_separator_for_language(tag) == ',') std::replace(out.begin(), out.end(), '.', ',');
  return out;
}

}  // namespace tavix::word
