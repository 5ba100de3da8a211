/*
 * Finds paper sizes by name and derives paper, units and decimal separator from a locale.
 * `parse_locale` reduces a text to a lower-case language and a region, and the later functions
 * compare those codes with fixed lists. An explicit choice of 0 or 1 in the locale's paper or unit
 * byte is looked at before the region. Nothing here changes shared state, so calls need no order
 * beyond having a locale to pass.
 */
#include "word/geom/paper.h"

#include <algorithm>
#include <array>

#include "common/text/ascii.h"
#include "common/text/utf8.h"
#include "common/text/white_space.h"

namespace tavix::word {
namespace {

// `paper_for_locale` picks entries 0 and 4 by position, so Letter and A4 must keep their places.
const std::array<PaperSize, 12> kPapers = {{
    {"Letter", 612.0f, 792.0f},
    {"Legal", 612.0f, 1008.0f},
    {"Executive", 522.0f, 756.0f},
    {"A3", 841.89f, 1190.55f},
    {"A4", 595.28f, 841.89f},
    {"A5", 419.53f, 595.28f},
    {"B4 (JIS)", 728.5f, 1031.8f},
    {"B5 (JIS)", 515.9f, 728.5f},
    {"Tabloid", 792.0f, 1224.0f},
    {"Statement", 396.0f, 612.0f},
    {"Envelope #10", 297.0f, 684.0f},
    {"Envelope DL", 311.8f, 623.6f},
}};

// The Unicode White_Space property; the set is small and fixed.
bool is_white_space(char32_t c) { return utf8::is_unicode_space(c); }

std::string_view trim_white_space(std::string_view s) {
  std::size_t begin = 0;
  while (begin < s.size()) {
    const auto d = utf8::decode(s, begin);
    if (!d.valid || !is_white_space(d.code)) break;
    begin += d.length;
  }
  std::size_t end = s.size();
  while (end > begin) {
    // Step back to the start of the last character.
    std::size_t start = end - 1;
    while (start > begin && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80 && end - start < 4) --start;
    const auto d = utf8::decode(s, start);
    // The decoded character must end exactly at `end`; stray continuation bytes therefore stop the
    // trimming. U+3000 takes three bytes, so the loop above steps back twice to reach its first
    // one.
    if (!d.valid || start + d.length != end || !is_white_space(d.code)) break;
    end = start;
  }
  return s.substr(begin, end - begin);
}

char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

template <std::size_t N>
bool listed(std::string_view code, const std::array<std::string_view, N>& list) {
  // The comparison is exact, so a locale filled in by hand needs the same letter case that
  // `parse_locale` produces.
  return std::find(list.begin(), list.end(), code) != list.end();
}

constexpr std::array<std::string_view, 14> kLetterRegions = {
    "BZ", "CA", "CL", "CO", "CR", "GT", "MX", "NI", "PA", "PH", "PR", "SV", "US", "VE"};

constexpr std::array<std::string_view, 47> kCommaLanguages = {
    "af", "az", "be", "bg", "bs", "ca", "cs", "da", "de", "el", "es", "et", "eu", "fi", "fo", "fr",
    "gl", "hr", "hu", "hy", "id", "is", "it", "ka", "kk", "ky", "lb", "lt", "lv", "mk", "nb", "nl",
    "nn", "no", "pl", "pt", "ro", "ru", "sk", "sl", "sq", "sr", "sv", "tr", "uk", "uz", "vi"};

constexpr std::array<std::string_view, 11> kSpanishPointRegions = {
    "CU", "DO", "GT", "HN", "MX", "NI", "PA", "PE", "PR", "SV", "US"};

constexpr std::array<std::string_view, 42> kEnglishCommaRegions = {
    "AR", "AT", "BE", "BG", "BO", "BR", "CL", "CO", "CZ", "DE", "DK", "EC", "EE", "ES",
    "FI", "FR", "GR", "HR", "HU", "ID", "IS", "IT", "LT", "LU", "LV", "NL", "NO", "PL",
    "PT", "PY", "RO", "RS", "RU", "SE", "SI", "SK", "TR", "UA", "UY", "VE", "VN", "ZA"};

}  // namespace

std::span<const PaperSize> paper_sizes() { return kPapers; }

std::optional<PaperSize> parse_paper_size(std::string_view text) {
  const std::string_view name = trim_white_space(text);
  for (const PaperSize& p : kPapers) {
    if (ascii::iequal(name, p.name)) return p;
  }
  return std::nullopt;
}

LocaleInfo default_locale() { return LocaleInfo{}; }

LocaleInfo parse_locale(std::string_view text) {
  // At most 64 characters.
  std::size_t cut = 0;
  // Advancing by whole decoded characters keeps the cut from splitting a multi-byte one.
  for (int n = 0; n < 64 && cut < text.size(); ++n) cut += utf8::decode(text, cut).length;
  text = text.substr(0, cut);
  // The encoding or modifier suffix goes.
  text = text.substr(0, std::min(text.find('.'), text.find('@')));
  // Trimming follows the suffix cut so that spaces just before the '.' or '@' go too. A text like
  // ".UTF-8" is empty by now and gives the default.
  text = trim_white_space(text);
  if (text.empty() || ascii::iequal(text, "c") || ascii::iequal(text, "posix")) {
    return default_locale();
  }

  std::size_t pos = 0;
  const auto next_part = [&]() -> std::string_view {
    const std::size_t end = std::min(text.find_first_of("_-", pos), text.size());
    std::string_view part = text.substr(pos, end - pos);
    // After the last part `pos` is size + 1, which ends the loop below. After a trailing separator
    // it equals the size and yields one empty part. Calling again beyond that would make substr
    // throw.
    pos = end + 1;
    return part;
  };

  const std::string_view language = next_part();
  if (language.size() < 2 || language.size() > 3 || !std::all_of(language.begin(), language.end(), is_ascii_letter)) {
    return default_locale();
  }
  LocaleInfo out;
  // A new LocaleInfo starts as en / US; without clearing, "fr" would come out with region US.
  out.language.clear();
  out.region.clear();
  for (char c : language) out.language.push_back(ascii::lower(c));

  // The first part shaped like a region wins and others are skipped: "sr_Latn_RS" passes over
  // "Latn" and takes "RS".
  while (pos <= text.size()) {
    const std::string_view part = next_part();
    if (part.size() == 2 && is_ascii_letter(part[0]) && is_ascii_letter(part[1])) {
      out.region = {ascii_upper(part[0]), ascii_upper(part[1])};
      break;
    }
    if (part.size() == 3 && std::all_of(part.begin(), part.end(), is_ascii_digit)) {
      out.region = std::string(part);
      break;
    }
    // A one-character part ends the search, so a code after it is not taken for the region.
    if (utf8::count(part) == 1) break;
  }
  // Only English gets a region filled in. "fr" keeps an empty one, which matches no list and so
  // leads to A4 and metric units.
  if (out.region.empty() && out.language == "en") out.region = "US";
  return out;
}

bool locale_uses_letter(const LocaleInfo& locale) {
  if (locale.letter_paper == 0) return false;
  if (locale.letter_paper == 1) return true;
  // Reached for a byte of 2, and equally for other values besides 0 and 1.
  return listed(locale.region, kLetterRegions);
}

PaperSize paper_for_locale(const LocaleInfo& locale) {
  return locale_uses_letter(locale) ? kPapers[0] : kPapers[4];
}

bool locale_uses_metric(const LocaleInfo& locale) {
  if (locale.imperial_units == 0) return true;
  if (locale.imperial_units == 1) return false;
  return !(locale.region == "LR" || locale.region == "MM" || locale.region == "US");
}

char decimal_separator(const LocaleInfo& locale) {
  const std::string& lang = locale.language;
  const std::string& region = locale.region;
  // The language decides first, then the region may overrule it. For Spanish an empty or unlisted
  // region gives ',', and "419" is tested apart from the two-letter codes. English is not in the
  // comma list, so it has its own test below, with '.' unless the region is listed.
  if (listed(lang, kCommaLanguages)) {
    if (lang == "de" && (region == "CH" || region == "LI")) return '.';
    if (lang == "it" && region == "CH") return '.';
    if (lang == "es") return (region == "419" || listed(region, kSpanishPointRegions)) ? '.' : ',';
    return ',';
  }
  if (lang == "en") return listed(region, kEnglishCommaRegions) ? ',' : '.';
  return '.';
}

}  // namespace tavix::word
