// Where a line may end: the Unicode line-breaking rules (ICU) corrected so
// that paths, URLs and dates stay together, Myanmar syllables, and the East
// Asian rules (kinsoku, breaks between ideographs, Latin words broken
// anywhere when word wrap is off). Also the small character routines that
// break finding and run painting share.

#include "word/layout/layout.h"
#include "word/layout/fields.h"
#include "word/layout/detail/text.h"
#include "word/doc/text_boundaries.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utext.h>

#include <algorithm>
#include <memory>

namespace tavix::word::layout {

namespace detail {

// The gaps in the ranges matter: U+3000, the ideographic space, and the combining marks U+3099 and
// U+309A are left out, so break_opportunities adds no break between ideographs next to them.
// Hangul has its own test.
bool is_east_asian(char32_t c) {
  return (c >= 0x2E80 && c <= 0x2FFF) || (c >= 0x3001 && c <= 0x303F) || (c >= 0x3040 && c <= 0x3098) ||
         (c >= 0x309B && c <= 0x30FF) || (c >= 0x3100 && c <= 0x312F) || (c >= 0x3190 && c <= 0x31FF) ||
         (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF01 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

bool is_hangul(char32_t c) {
  return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F) || (c >= 0xAC00 && c <= 0xD7AF);
}

// This includes the no-break spaces, so code that looks for a place to break has to rule those out
// itself, as is_slash_word_start does.
bool is_white_space(char32_t c) { return u_isUWhiteSpace(UChar32(c)); }

std::string_view trim_white_space_start(std::string_view s) {
  return s.substr(bytes_before(s, [](char32_t c) { return !is_white_space(c); }));
}

std::string_view trim_white_space(std::string_view s) {
  s = trim_white_space_start(s);
  return s.substr(0, bytes_through_last(s, [](char32_t c) { return !is_white_space(c); }));
}

// The words are views into s, which must outlive them. Runs of white space give no empty words: "
// a  bc" yields "a" and "bc".
std::vector<std::string_view> white_space_words(std::string_view s) {
  std::vector<std::string_view> out;
  // npos in start means that the scan is between words.
  std::size_t i = 0, start = std::string_view::npos;
  while (i < s.size()) {
    const auto d = decode(s, i);
    if (is_white_space(d.c)) {
      if (start != std::string_view::npos) out.push_back(s.substr(start, i - start));
      start = std::string_view::npos;
    } else if (start == std::string_view::npos) {
      start = i;
    }
    i += d.len;
  }
  if (start != std::string_view::npos) out.push_back(s.substr(start));
  return out;
}

}  // namespace detail

namespace {

bool alphabetic(char32_t c) { return u_hasBinaryProperty(UChar32(c), UCHAR_ALPHABETIC); }
bool numeric(char32_t c) { return u_getIntPropertyValue(UChar32(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE; }

bool alphanumeric(char32_t c) {
  // ASCII is settled without a call into ICU. Setting bit 0x20 folds the capitals onto the small
  // letters, so one range test covers both.
  if (c < 0x80) return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
  // Nothing from U+0080 to U+00A9 is a letter or a number, so the property lookups are skipped
  // there.
  return c >= 0xAA && (alphabetic(c) || numeric(c));
}

// One line-break iterator per thread: making one costs far more than a
// paragraph's breaks.
icu::BreakIterator* line_iterator() {
  thread_local std::unique_ptr<icu::BreakIterator> it = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> made(icu::BreakIterator::createLineInstance(icu::Locale::getRoot(), status));
    // If the iterator can't be made, the thread keeps a null pointer, and break_opportunities then
    // works from its own rules alone.
    if (U_FAILURE(status)) made.reset();
    return made;
  }();
  return it.get();
}

constexpr std::string_view KINSOKU_NO_START =
    "、。，．・：；？！゛゜ヽヾゝゞ々〻〉》」』】〕〗〙〛〞〟）］｝｠｡｣､･ﾞﾟ％￠";
constexpr std::string_view KINSOKU_NO_END = "〈《「『【〔〖〘〚〝（［｛｟｢＄￡￥";

// Looks for one whole encoded character in the list. UTF-8 lead bytes differ from continuation
// bytes, so a match cannot begin in the middle of a listed character.
bool in_list(std::string_view list, std::string_view text, std::size_t at, std::size_t len) {
  return list.find(text.substr(at, len)) != std::string_view::npos;
}

}  // namespace

// Refuses a break if the character after it may not start a line or the one before it may not end
// one: neither before "。" nor after "（". An offset inside a character or past the end is not
// refused here.
bool kinsoku_allows_break(std::string_view text, std::size_t offset) {
  const bool boundary = detail::is_char_boundary(text, offset);
  if (offset < text.size() && boundary) {
    auto d = detail::decode(text, offset);
    if (d.c != 0xFFFD && in_list(KINSOKU_NO_START, text, offset, d.len)) return false;
  }
  // Nothing comes before the first character, so at offset 0 only the rule for line starts
  // applies.
  if (offset == 0) return true;
  if (!boundary || offset > text.size()) return true;
  auto d = detail::decode_before(text, offset);
  if (d.c == 0xFFFD) return true;
  return !in_list(KINSOKU_NO_END, text, offset - d.len, d.len);
}

// True for the slash in "see /usr", where a line may end after the space. The character at offset
// is not tested for being a slash; break_opportunities passes only offsets where it found one.
bool is_slash_word_start(std::string_view text, std::size_t offset) {
  if (offset == 0 || offset >= text.size() || !detail::is_char_boundary(text, offset)) return false;
  auto before = detail::decode_before(text, offset);
  // U+00A0, U+2007 and U+202F count as white space in Unicode but forbid a break, so a slash after
  // one of them is no place to end a line.
  if (!u_isUWhiteSpace(UChar32(before.c)) || before.c == 0xA0 || before.c == 0x2007 || before.c == 0x202F)
    return false;
  if (offset + 1 >= text.size() || !detail::is_char_boundary(text, offset + 1)) return false;
  return alphanumeric(detail::decode(text, offset + 1).c);
}

// The soft hyphen takes two bytes and the break falls after it, so that it stays on the line it
// ends. With base 10 and the hyphen at byte 2, the offset is 14.
std::vector<std::uint64_t> soft_hyphen_break_offsets(std::string_view text, std::uint64_t base) {
  std::vector<std::uint64_t> out;
  for (std::size_t i = text.find("\xC2\xAD"); i != std::string_view::npos; i = text.find("\xC2\xAD", i + 2))
    out.push_back(base + i + 2);
  return out;
}

// Picks the text and marker clusters that end exactly at a given offset, numbered from first. The
// offsets must be in ascending order for the binary search and count from the same origin as the
// clusters' ends.
std::vector<std::uint32_t> break_candidate_clusters(const std::vector<Cluster>& clusters, std::uint32_t first,
                                                    const std::vector<std::uint64_t>& sorted_offsets) {
  std::vector<std::uint32_t> out;
  for (std::size_t i = 0; i < clusters.size(); ++i) {
    const auto& c = clusters[i];
    if (c.kind != ClusterKind::Text && c.kind != ClusterKind::Marker) continue;
    if (std::binary_search(sorted_offsets.begin(), sorted_offsets.end(), c.end))
      out.push_back(std::uint32_t(first + i));
  }
  return out;
}

namespace detail {

// Writes the full upper-case mapping to out and returns its length, or -1 on failure. One
// character can give several: "ß" gives "SS".
std::int32_t upper_mapping(char32_t c, char32_t (&out)[8]) {
  UChar src[2];
  std::int32_t n = 0;
  U16_APPEND_UNSAFE(src, n, UChar32(c));
  UChar upper[8];
  UErrorCode status = U_ZERO_ERROR;
  // The empty locale name selects ICU's root rules, so the result does not depend on the machine's
  // language. A mapping that does not fit in the buffer comes back as an error status.
  const std::int32_t m = u_strToUpper(upper, 8, src, n, "", &status);
  if (U_FAILURE(status) || m > 8) return -1;
  std::int32_t count = 0;
  for (std::int32_t i = 0; i < m;) {
    UChar32 u;
    U16_NEXT(upper, i, m, u);
    out[count++] = char32_t(u);
  }
  return count;
}

}  // namespace detail

void push_display_char(const ResolvedChar& rc, char32_t c, std::string& out) {
  const bool lower = (c >= 'a' && c <= 'z') || (c >= 0xAA && u_hasBinaryProperty(UChar32(c), UCHAR_LOWERCASE));
  // Small caps change only letters that are lower case, while caps map every character. If the
  // mapping fails, the character is added unchanged below.
  if (rc.caps || (rc.small_caps && lower)) {
    char32_t upper[8];
    const std::int32_t m = detail::upper_mapping(c, upper);
    if (m >= 0) {
      for (std::int32_t i = 0; i < m; ++i) detail::append_utf8(out, upper[i]);
      return;
    }
  }
  detail::append_utf8(out, c);
}

namespace {

// The first character of the full upper-case mapping of c.
char32_t first_upper(char32_t c) {
  char32_t upper[8];
  return detail::upper_mapping(c, upper) > 0 ? upper[0] : c;
}

std::size_t utf8_length(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

// Maps one character to one character by taking only the first of its mapping. With keep_lengths,
// a capital whose UTF-8 length differs is not used, so byte offsets into valid text still hold in
// out: "ı" has two bytes and "I" has one, so "ı" stays.
void caps_text(std::string_view text, bool caps, bool small_caps, std::string& out, bool keep_lengths) {
  for (std::size_t i = 0; i < text.size();) {
    const auto d = detail::decode(text, i);
    i += d.len;
    char32_t c = d.c;
    const bool lower = (c >= 'a' && c <= 'z') || (c >= 0xAA && u_hasBinaryProperty(UChar32(c), UCHAR_LOWERCASE));
    if (caps || (small_caps && lower)) {
      const char32_t u = first_upper(c);
      if (!keep_lengths || utf8_length(u) == utf8_length(c)) c = u;
    }
    detail::append_utf8(out, c);
  }
}

}  // namespace

void caps_text_for_layout(std::string_view text, bool caps, bool small_caps, std::string& out) {
  caps_text(text, caps, small_caps, out, false);
}

void caps_text_for_paint(std::string_view text, bool caps, bool small_caps, std::string& out) {
  caps_text(text, caps, small_caps, out, true);
}

// Collects break offsets in steps: ICU's rules less the breaks after slashes, then breaks before
// slashes, Myanmar syllables, East Asian rules and Latin clusters. The result is sorted, has no
// duplicates and leaves out both ends of the text; break_candidate_clusters can search it as it
// is.
std::vector<std::uint64_t> break_opportunities(std::string_view text, bool kinsoku, bool word_wrap) {
  std::vector<std::uint64_t> out;
  if (text.empty()) return out;
  if (auto* it = line_iterator()) {
    UErrorCode status = U_ZERO_ERROR;
    // Opening the text as UTF-8 makes the iterator report byte offsets into it, so nothing has to
    // be converted from UTF-16 positions.
    UText* ut = utext_openUTF8(nullptr, text.data(), std::int64_t(text.size()), &status);
    if (U_SUCCESS(status)) {
      it->setText(ut, status);
      if (U_SUCCESS(status)) {
        for (std::int32_t p = it->first(); p != icu::BreakIterator::DONE; p = it->next()) {
          if (p <= 0) continue;
          const auto off = std::size_t(p);
          const bool mandatory = it->getRuleStatus() >= UBRK_LINE_HARD && it->getRuleStatus() < UBRK_LINE_HARD_LIMIT;
          if (off < text.size() && detail::is_char_boundary(text, off)) {
            const auto before = detail::decode_before(text, off);
            if (before.c == '/') {
              const char32_t at = detail::decode(text, off).c;
              const bool ascii_alnum = at < 0x80 && alphanumeric(at);
              // Drops the break after a slash when a letter or digit follows, so "12/05" and
              // "usr/bin" are not split there. Before other characters the break stays.
              if (ascii_alnum || (at > 0xA9 && alphabetic(at)) || (at > 0xB1 && numeric(at))) continue;
            }
          }
          // The end of the text is no opportunity: nothing follows it.
          (void)mandatory;
          if (off < text.size()) out.push_back(off);
        }
      }
      // The iterator keeps a pointer into the UText; point it at nothing
      // before the text goes away.
      it->setText(icu::UnicodeString());
      utext_close(ut);
    }
  }
  // Breaks before a slash that starts a word are added here, which puts them out of order and may
  // repeat some, hence the sort and unique that follow.
  for (std::size_t i = text.find('/'); i != std::string_view::npos; i = text.find('/', i + 1))
    if (is_slash_word_start(text, i)) out.push_back(i);
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());

  bool myanmar = false, east_asian = false;
  // Myanmar and East Asian characters all lie from U+1000 on.
  const bool wide = std::any_of(text.begin(), text.end(), [](char b) { return std::uint8_t(b) >= 0xE1; });
  for (std::size_t i = 0; wide && i < text.size();) {
    auto d = detail::decode(text, i);
    if ((d.c >= 0x1000 && d.c <= 0x109F) || (d.c >= 0xA9E0 && d.c <= 0xA9FF) || (d.c >= 0xAA60 && d.c <= 0xAA7F))
      myanmar = true;
    east_asian = east_asian || detail::is_east_asian(d.c);
    i += d.len;
  }
  if (myanmar) {
    for (auto b : myanmar_syllable_breaks(text)) out.push_back(b);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
  }
  if (kinsoku) {
    // The kinsoku rules only take breaks away, and are applied only if the text has an East Asian
    // character.
    if (east_asian)
      std::erase_if(out, [&](std::uint64_t p) { return !kinsoku_allows_break(text, std::size_t(p)); });
  } else if (east_asian) {
    for (std::size_t i = 0; i < text.size();) {
      auto d = detail::decode(text, i);
      const std::size_t next = i + d.len;
      // With kinsoku off, a break is allowed between any two neighbouring East Asian characters,
      // so even "、" may start a line.
      if (next < text.size() && detail::is_east_asian(d.c) && detail::is_east_asian(detail::decode(text, next).c))
        out.push_back(next);
      i = next;
    }
  }
  if (!word_wrap) {
    // Working by cluster keeps a letter together with its combining marks. These breaks are added
    // after the kinsoku step and are not filtered by it.
    auto bounds = cluster_boundaries(text);
    for (std::size_t k = 1; k < bounds.size(); ++k) {
      const auto a = bounds[k - 1], b = bounds[k];
      // The last boundary is the end of the text, where no break is wanted.
      if (a >= text.size() || b >= text.size()) continue;
      if (is_latin_word_start(text.substr(a)) && is_latin_word_start(text.substr(b))) out.push_back(b);
    }
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

}  // namespace tavix::word::layout
