/*
 * Turns text into weights that sort by a language's alphabet, and finds the letter an index files
 * a text under. Both paths first lower-case and compose the text, because the tables hold only
 * lower-case, composed letters, and then read elements from its front. An element comes from the
 * language's tailoring if one matches, else from the accent table, else from the code point
 * itself. Sort keys compare primaries first, then secondaries, then the text, so an accent matters
 * only between words whose letters are otherwise equal.
 */
#include "word/doc/sort_keys.h"

#include <unicode/normalizer2.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <array>

#include "common/text/utf8.h"
#include "word/doc/text_filters.h"
#include "common/text/ascii.h"

namespace tavix::word {
namespace {

// `base` may be two letters, as "ss" for ß; each becomes a primary of its own, while the accent
// weight goes to the first.
struct BaseLetter {
  char32_t letter;
  std::string_view base;
  std::uint16_t accent;
};

// The accented Latin letters sorting with their base letters, by code point.
// Accent weights: 1 acute, 2 grave, 3 circumflex, 4 diaeresis, 5 tilde,
// 6 ring, 7 caron, 8 cedilla, 9 ogonek, 10 dot, 11 stroke, 12 breve,
// 13 macron, 14 double acute, 15 comma below, 16 ligature, 17 dotless,
// 18 eth.
constexpr BaseLetter kBaseLetters[] = {
    {0x00DF, "ss", 16},
    {0x00E0, "a", 2},
    {0x00E1, "a", 1},
    {0x00E2, "a", 3},
    {0x00E3, "a", 5},
    {0x00E4, "a", 4},
    {0x00E5, "a", 6},
    {0x00E6, "ae", 16},
    {0x00E7, "c", 8},
    {0x00E8, "e", 2},
    {0x00E9, "e", 1},
    {0x00EA, "e", 3},
    {0x00EB, "e", 4},
    {0x00EC, "i", 2},
    {0x00ED, "i", 1},
    {0x00EE, "i", 3},
    {0x00EF, "i", 4},
    {0x00F0, "d", 18},
    {0x00F1, "n", 5},
    {0x00F2, "o", 2},
    {0x00F3, "o", 1},
    {0x00F4, "o", 3},
    {0x00F5, "o", 5},
    {0x00F6, "o", 4},
    {0x00F8, "o", 11},
    {0x00F9, "u", 2},
    {0x00FA, "u", 1},
    {0x00FB, "u", 3},
    {0x00FC, "u", 4},
    {0x00FD, "y", 1},
    {0x00FF, "y", 4},
    {0x0101, "a", 13},
    {0x0103, "a", 12},
    {0x0105, "a", 9},
    {0x0107, "c", 1},
    {0x0109, "c", 3},
    {0x010B, "c", 10},
    {0x010D, "c", 7},
    {0x010F, "d", 7},
    {0x0111, "d", 11},
    {0x0113, "e", 13},
    {0x0115, "e", 12},
    {0x0117, "e", 10},
    {0x0119, "e", 9},
    {0x011B, "e", 7},
    {0x011D, "g", 3},
    {0x011F, "g", 12},
    {0x0121, "g", 10},
    {0x0123, "g", 8},
    {0x0125, "h", 3},
    {0x0127, "h", 11},
    {0x0129, "i", 5},
    {0x012B, "i", 13},
    {0x012D, "i", 12},
    {0x012F, "i", 9},
    {0x0131, "i", 17},
    {0x0133, "ij", 16},
    {0x0135, "j", 3},
    {0x0137, "k", 8},
    {0x013A, "l", 1},
    {0x013C, "l", 8},
    {0x013E, "l", 7},
    {0x0140, "l", 10},
    {0x0142, "l", 11},
    {0x0144, "n", 1},
    {0x0146, "n", 8},
    {0x0148, "n", 7},
    {0x014D, "o", 13},
    {0x014F, "o", 12},
    {0x0151, "o", 14},
    {0x0153, "oe", 16},
    {0x0155, "r", 1},
    {0x0157, "r", 8},
    {0x0159, "r", 7},
    {0x015B, "s", 1},
    {0x015D, "s", 3},
    {0x015F, "s", 8},
    {0x0161, "s", 7},
    {0x0163, "t", 8},
    {0x0165, "t", 7},
    {0x0167, "t", 11},
    {0x0169, "u", 5},
    {0x016B, "u", 13},
    {0x016D, "u", 12},
    {0x016F, "u", 6},
    {0x0171, "u", 14},
    {0x0173, "u", 9},
    {0x0175, "w", 3},
    {0x0177, "y", 3},
    {0x017A, "z", 1},
    {0x017C, "z", 10},
    {0x017E, "z", 7},
    {0x0219, "s", 15},
    {0x021B, "t", 15},};

// A binary search, so `kBaseLetters` must stay in ascending order of code point; an entry out of
// order could make letters unfindable. Gives null for a letter not listed.
const BaseLetter* base_letter(char32_t c) {
  const auto it = std::lower_bound(std::begin(kBaseLetters), std::end(kBaseLetters), c,
                                   [](const BaseLetter& b, char32_t v) { return b.letter < v; });
  return (it != std::end(kBaseLetters) && it->letter == c) ? it : nullptr;
}

using E = TailoringEntry;
// Primaries of neighbouring ASCII letters lie 16 apart, so ranks 1 to 15 fit between them: ą gets
// 97 × 16 + 1 = 1553, after a (1552) and before b (1568). Ź and ż take ranks 1 and 2 to keep their
// order.
constexpr E kPl[] = {{"ą", 'a', 1}, {"ć", 'c', 1}, {"ę", 'e', 1}, {"ł", 'l', 1}, {"ń", 'n', 1},
                     {"ó", 'o', 1}, {"ś", 's', 1}, {"ź", 'z', 1}, {"ż", 'z', 2}};
// The base is the letter to sort after, not the one it looks like: "ch" has base h and so lands
// between h and i.
constexpr E kCs[] = {{"č", 'c', 1}, {"ch", 'h', 1}, {"ř", 'r', 1}, {"š", 's', 1}, {"ž", 'z', 1}};
constexpr E kSk[] = {{"ä", 'a', 1}, {"č", 'c', 1}, {"ch", 'h', 1}, {"ô", 'o', 1}, {"š", 's', 1}, {"ž", 'z', 1}};
// Ő and ű share the primary of ö and ü and differ only in the secondary, so they are told apart
// only when the rest of the letters tie.
constexpr E kHu[] = {{"cs", 'c', 1}, {"dz", 'd', 1}, {"dzs", 'd', 2}, {"gy", 'g', 1}, {"ly", 'l', 1},
                     {"ny", 'n', 1}, {"ö", 'o', 1}, {"ő", 'o', 1, 14}, {"sz", 's', 1}, {"ty", 't', 1},
                     {"ü", 'u', 1}, {"ű", 'u', 1, 14}, {"zs", 'z', 1}};
constexpr E kSv[] = {{"å", 'z', 1}, {"ä", 'z', 2}, {"æ", 'z', 2, 16}, {"ö", 'z', 3}, {"ø", 'z', 3, 11}};
constexpr E kDa[] = {{"æ", 'z', 1}, {"ä", 'z', 1, 4}, {"ø", 'z', 2}, {"ö", 'z', 2, 4}, {"å", 'z', 3}};
constexpr E kEs[] = {{"ñ", 'n', 1}};
// Dotless ı takes base h, which puts it just before i.
constexpr E kTr[] = {{"ç", 'c', 1}, {"ğ", 'g', 1}, {"ı", 'h', 1}, {"ö", 'o', 1}, {"ş", 's', 1}, {"ü", 'u', 1}};
constexpr E kHr[] = {{"č", 'c', 1}, {"ć", 'c', 2}, {"dž", 'd', 1}, {"đ", 'd', 2},
                     {"lj", 'l', 1}, {"nj", 'n', 1}, {"š", 's', 1}, {"ž", 'z', 1}};
// The cedilla forms ş and ţ share the primaries of the comma forms and carry secondary 8, so both
// spellings sort together.
constexpr E kRo[] = {{"ă", 'a', 1}, {"â", 'a', 2},      {"î", 'i', 1}, {"ș", 's', 1},
                     {"ş", 's', 1, 8}, {"ț", 't', 1}, {"ţ", 't', 1, 8}};
// Plain z is tailored too: it moves up between š and ž, ahead of t. The four vowels follow w and
// precede x.
constexpr E kEt[] = {{"š", 's', 1}, {"z", 's', 2}, {"ž", 's', 3}, {"õ", 'w', 1},
                     {"ä", 'w', 2}, {"ö", 'w', 3}, {"ü", 'w', 4}};
constexpr E kLt[] = {{"č", 'c', 1}, {"š", 's', 1}, {"ž", 'z', 1}};
constexpr E kLv[] = {{"č", 'c', 1}, {"ģ", 'g', 1}, {"ķ", 'k', 1}, {"ļ", 'l', 1},
                     {"ņ", 'n', 1}, {"š", 's', 1}, {"ž", 'z', 1}};
constexpr E kIs[] = {{"á", 'a', 1}, {"ð", 'd', 1}, {"é", 'e', 1}, {"í", 'i', 1}, {"ó", 'o', 1},
                     {"ú", 'u', 1}, {"ý", 'y', 1}, {"þ", 'z', 1}, {"æ", 'z', 2}, {"ö", 'z', 3}};

struct Tailoring {
  std::string_view subtag;
  std::span<const TailoringEntry> entries;
};

// Languages with the same order share a table. Subtags must be two lower-case letters, since
// `collation_tailoring` turns away other lengths before it searches.
constexpr Tailoring kTailorings[] = {
    {"pl", kPl}, {"cs", kCs}, {"sk", kSk}, {"hu", kHu}, {"sv", kSv}, {"fi", kSv}, {"da", kDa}, {"nb", kDa},
    {"nn", kDa}, {"no", kDa}, {"es", kEs}, {"gl", kEs}, {"tr", kTr}, {"az", kTr}, {"hr", kHr}, {"bs", kHr},
    {"sr", kHr}, {"ro", kRo}, {"et", kEt}, {"lt", kLt}, {"sl", kLt}, {"lv", kLv}, {"is", kIs},
};

// Only these marks are joined to a letter by `lowercase_and_compose`; others stay separate
// characters.
bool is_listed_mark(char32_t c) {
  switch (c) {
    case 0x300: case 0x301: case 0x302: case 0x303: case 0x304: case 0x306: case 0x307:
    case 0x308: case 0x30A: case 0x30B: case 0x30C: case 0x326: case 0x327: case 0x328:
      return true;
    default:
      return false;
  }
}

// UTF-8 to UTF-16 and back through ICU; a byte that forms no character
// becomes U+FFFD.
std::u16string to_utf16(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const utf8::Decoded d = utf8::decode(s, i);
    const char32_t c = d.valid ? d.code : utf8::kReplacement;
    if (c >= 0x10000) {
      // 0xD7C0 is 0xD800 less 0x40, which takes off the 0x10000 offset in the same step: U+1F600
      // gives 0xD83D and then 0xDE00.
      out.push_back(static_cast<char16_t>(0xD7C0 + (c >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 | (c & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
    i += d.length;
  }
  return out;
}

std::string to_utf8(const std::u16string& s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    char32_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      // A surrogate without its partner has no UTF-8 form, so it is replaced.
      c = utf8::kReplacement;
    }
    utf8::append(out, c);
  }
  return out;
}

// Full case mapping with the root locale's rules, chunk by chunk: ICU counts
// in 32 bits, so a text of any length is mapped in chunks that never split a
// surrogate pair.
template <class F>
std::u16string map_case(const std::u16string& in, F f) {
  constexpr std::size_t kChunk = std::size_t{1} << 24;
  std::u16string out;
  out.reserve(in.size());
  for (std::size_t at = 0; at < in.size();) {
    std::size_t len = std::min(kChunk, in.size() - at);
    // A chunk ending in a high surrogate gives that unit to the next chunk, so the pair is mapped
    // whole.
    if (at + len < in.size() && in[at + len - 1] >= 0xD800 && in[at + len - 1] <= 0xDBFF) --len;
    const auto* src = reinterpret_cast<const UChar*>(in.data() + at);
    std::u16string chunk(len + 16, u'\0');
    UErrorCode err = U_ZERO_ERROR;
    int32_t n = f(reinterpret_cast<UChar*>(chunk.data()), static_cast<int32_t>(chunk.size()), src,
                  static_cast<int32_t>(len), "", &err);
    // On overflow ICU returns the length it needs, so the second call gets a buffer of exactly
    // that size. The missing room for a terminator is only a warning there, which `U_FAILURE` does
    // not count.
    if (err == U_BUFFER_OVERFLOW_ERROR) {
      chunk.assign(static_cast<std::size_t>(n), u'\0');
      err = U_ZERO_ERROR;
      n = f(reinterpret_cast<UChar*>(chunk.data()), n, src, static_cast<int32_t>(len), "", &err);
    }
    if (U_FAILURE(err)) {
      // A chunk that cannot be mapped is kept as it was, so no text is lost.
      out.append(in, at, len);
    } else {
      out.append(chunk, 0, static_cast<std::size_t>(n));
    }
    at += len;
  }
  return out;
}

// Stops at 65535 instead of wrapping, so a long run of marks cannot end up with a small weight.
std::uint16_t saturating_add(std::uint16_t a, std::uint16_t b) {
  const unsigned sum = unsigned{a} + b;
  return static_cast<std::uint16_t>(std::min(sum, 65535u));
}

}  // namespace

std::string language_primary_subtag(std::optional<std::string_view> tag) {
  if (!tag) return {};
  std::string_view t = *tag;
  t = t.substr(0, std::min(t.find_first_of("_-"), t.size()));
  t = trim_whitespace(t);
  return ascii::lowered(t);
}

// The span points into the static tables, so it stays valid after the call.
std::span<const TailoringEntry> collation_tailoring(std::optional<std::string_view> tag) {
  const std::string subtag = language_primary_subtag(tag);
  if (subtag.size() != 2) return {};
  for (const Tailoring& t : kTailorings) {
    if (t.subtag == subtag) return t.entries;
  }
  return {};
}

std::string lowercase_and_compose(std::string_view text) {
  const std::string lower = to_utf8(map_case(to_utf16(text), u_strToLower));
  UErrorCode err = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(err);
  std::string out;
  out.reserve(lower.size());
  char32_t last = 0;  // the character last written, when it was a lone ASCII letter
  for (std::size_t i = 0; i < lower.size();) {
    const utf8::Decoded d = utf8::decode(lower, i);
    i += d.length;
    // Lower-casing has already run, so testing a to z covers capitals too. After a join `last` is
    // no longer ASCII, so a second mark on the same letter stays separate. Without a normalizer,
    // marks are simply left in place.
    if (last >= 'a' && last <= 'z' && is_listed_mark(d.code) && U_SUCCESS(err)) {
      const UChar32 composed = nfc->composePair(static_cast<UChar32>(last), static_cast<UChar32>(d.code));
      if (composed >= 0) {
        // Removing one byte is enough because `last` is an ASCII letter here.
        out.pop_back();
        utf8::append(out, static_cast<char32_t>(composed));
        last = static_cast<char32_t>(composed);
        continue;
      }
    }
    utf8::append(out, d.code);
    last = d.code;
  }
  return out;
}

// Expects text from `lowercase_and_compose`; a capital or a decomposed letter would miss the
// tables.
std::optional<CollationElement> collation_element(std::string_view text, std::span<const TailoringEntry> table) {
  if (text.empty()) return std::nullopt;
  const TailoringEntry* best = nullptr;
  for (const TailoringEntry& e : table) {
    // The longest entry wins whatever the table order: Hungarian "dzsem" starts with "dzs", not
    // "dz".
    if (text.starts_with(e.text) && (!best || e.text.size() >= best->text.size())) best = &e;
  }
  if (best) return CollationElement{{static_cast<std::uint32_t>(best->base) * 16 + best->rank}, best->secondary,
                                    best->text.size(), true};

  const utf8::Decoded d = utf8::decode(text, 0);
  const char32_t c = d.valid ? d.code : utf8::kReplacement;
  if (const BaseLetter* b = base_letter(c)) {
    CollationElement e{{}, b->accent, d.length, false};
    for (char base : b->base) e.primaries.push_back(static_cast<std::uint32_t>(base) * 16);
    return e;
  }
  // A mark has no primary, so it cannot affect the order of letters. Its secondary runs from 32 to
  // 143, clear of the table's accent weights 1 to 18.
  if (c >= 0x300 && c <= 0x36F) return CollationElement{{}, static_cast<std::uint16_t>(c - 0x2E0), d.length, false};
  return CollationElement{{static_cast<std::uint32_t>(c) * 16}, 0, d.length, false};
}

SortKey collation_sort_key(std::string_view text, std::optional<std::string_view> tag) {
  SortKey key;
  key.text = lowercase_and_compose(text);
  const auto table = collation_tailoring(tag);
  const std::string_view s = key.text;
  for (std::size_t pos = 0; pos < s.size();) {
    // The rest of the text is not empty while `pos` is below the size, so an element is always
    // there.
    const CollationElement e = *collation_element(s.substr(pos), table);
    if (!e.primaries.empty()) {
      for (std::size_t k = 0; k < e.primaries.size(); ++k) {
        key.primaries.push_back(e.primaries[k]);
        // Padding with 0 keeps one secondary per primary: ß adds primaries 1840, 1840 and
        // secondaries 16, 0.
        key.secondaries.push_back(k == 0 ? e.secondary : 0);
      }
    } else if (!key.secondaries.empty()) {
      // A mark adds its weight to the letter before it. A mark with no letter before it adds no
      // weight and counts only through `key.text`.
      key.secondaries.back() = saturating_add(key.secondaries.back(), e.secondary);
    }
    pos += e.length;
  }
  return key;
}

std::optional<std::string> index_heading_letter(std::string_view text, std::optional<std::string_view> tag) {
  const std::string s = lowercase_and_compose(trim_start_whitespace(text));
  const auto e = collation_element(s, collation_tailoring(tag));
  if (!e) return std::nullopt;
  std::string heading = s.substr(0, e->length);
  // A tailored letter keeps its own heading, as Swedish "ä" does under "Ä"; an untailored accented
  // one falls back to its base, so æ without a tailoring gives "Ae". A leading combining mark has
  // no base letter and stays the heading itself.
  if (!e->tailored && e->secondary != 0) {
    if (const BaseLetter* b = base_letter(utf8::decode(s, 0).code)) heading = std::string(b->base);
  }
  // Only the first character is raised, which gives "Ch" and not "CH".
  const utf8::Decoded first = utf8::decode(heading, 0);
  std::string out = to_utf8(map_case(to_utf16(heading.substr(0, first.length)), u_strToUpper));
  out += heading.substr(first.length);
  return out;
}

}  // namespace tavix::word
