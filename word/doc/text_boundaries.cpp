/*
 * Answers caret, deletion, word, line-break and direction questions about UTF-8 text by scanning
 * it afresh on each call. Offsets given to the caret, delete and word functions are first floored
 * to a character start, then moved with `char_at` forwards and `char_before` backwards. Cluster
 * functions take candidate boundaries from ICU and drop those that `refined_boundary` rejects. The
 * ICU iterator is shared by the whole thread, so an object built on it must be finished with
 * before another is made. Word and direction scans need no iterator, only character tests.
 */
#include "word/doc/text_boundaries.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>

#include <algorithm>
#include <cstdint>
#include <memory>

#include "common/text/utf8.h"
#include "word/doc/text_filters.h"

namespace tavix::word {
namespace {

bool in(char32_t c, char32_t lo, char32_t hi) { return c >= lo && c <= hi; }

// Goes by whole ranges, so digits and marks inside them count as well as letters.
bool is_rtl(char32_t c) {
  return in(c, 0x0590, 0x08FF) || in(c, 0xFB1D, 0xFDFF) || in(c, 0xFE70, 0xFEFF) || in(c, 0x10800, 0x10FFF) ||
         in(c, 0x1E800, 0x1EFFF);
}

// A sign that joins the next consonant to the one before it. It is missing from
// `is_dependent_sign`, so a boundary in front of it is left to ICU's rules.
bool is_stacking_sign(char32_t c) { return c == 0x1039 || c == 0x17D2 || c == 0x1A60; }

bool is_dependent_sign(char32_t c) {
  return in(c, 0x102B, 0x103E) || in(c, 0x1056, 0x1059) || in(c, 0x105E, 0x1060) || in(c, 0x1062, 0x1064) ||
         in(c, 0x1067, 0x106D) || in(c, 0x1071, 0x1074) || in(c, 0x1082, 0x108D) || c == 0x108F ||
         in(c, 0x109A, 0x109D) || in(c, 0x17B4, 0x17D1) || c == 0x17D3 || c == 0x17DD || in(c, 0x1A55, 0x1A5E) ||
         in(c, 0x1A61, 0x1A7C) || c == 0x1A7F || c == 0xA9E5 || in(c, 0xAA7B, 0xAA7D);
}

bool is_myanmar(char32_t c) { return in(c, 0x1000, 0x109F) || in(c, 0xA9E0, 0xA9FF) || in(c, 0xAA60, 0xAA7F); }

// Letters that can open a syllable. Those of the ranges from U+A9E0 and U+AA60 count in
// `is_myanmar` as a preceding character but open no syllable here.
bool is_myanmar_syllable_letter(char32_t c) {
  return in(c, 0x1000, 0x102A) || c == 0x103F || in(c, 0x1050, 0x1055) || in(c, 0x105A, 0x105D) || c == 0x1061 ||
         in(c, 0x1065, 0x1066) || in(c, 0x106E, 0x1070) || in(c, 0x1075, 0x1081) || c == 0x108E;
}

// Covers whole ranges, not just their vowel signs, since `prev_delete_boundary` looks only at the
// last character before the caret.
bool deletes_by_code_point(char32_t c) {
  return in(c, 0x0900, 0x0DFF) || in(c, 0x0E00, 0x0FFF) || in(c, 0x1000, 0x109F) || in(c, 0x1780, 0x17FF) ||
         in(c, 0x1A20, 0x1AAF) || in(c, 0x1B00, 0x1B7F) || in(c, 0xA980, 0xA9FF) || in(c, 0xAA60, 0xAA7F);
}

bool is_space(char32_t c) { return c == 0x20 || c == 0xA0; }

// The character at `at`; a byte that forms none is its own character, with
// a code no test set holds.
struct At {
  char32_t code;
  std::size_t len;
};
At char_at(std::string_view s, std::size_t at) {
  const utf8::Decoded d = utf8::decode(s, at);
  return {d.valid ? d.code : 0xFFFFFFFFu, d.length};
}

// The start of the character that contains `off` (off < size).
std::size_t char_start(std::string_view s, std::size_t off) {
  // A UTF-8 character has at most four bytes, so its start lies at most three back. For a
  // three-byte character at 0 and `off` 2, back 3 is skipped and back 2 decodes at 0 with 0 + 3 >
  // 2, giving 0. If no earlier start reaches past `off`, the byte there starts its own character.
  for (std::size_t back = 3; back >= 1; --back) {
    if (back > off) continue;
    const std::size_t start = off - back;
    const utf8::Decoded d = utf8::decode(s, start);
    if (d.valid && start + d.length > off) return start;
  }
  return off;
}

// The start of the character that ends at `end` (> 0).
std::size_t char_before(std::string_view s, std::size_t end) { return char_start(s, end - 1); }

std::size_t floored(std::string_view s, std::size_t off) {
  if (off >= s.size()) return s.size();
  return char_start(s, off);
}

// A grapheme iterator over the text, reused by the thread: making one reads
// ICU's rules, far dearer than setting a new text.
class Graphemes {
public:
  explicit Graphemes(std::string_view s) {
    // ICU counts in 32 bits; a longer text falls back to code points.
    if (s.size() > static_cast<std::size_t>(INT32_MAX)) return;
    UErrorCode err = U_ZERO_ERROR;
    // The UText refers to the caller's bytes, so the text must outlive this object.
    text_ = utext_openUTF8(nullptr, s.data(), static_cast<int64_t>(s.size()), &err);
    if (U_FAILURE(err)) return;
    // Owned by the thread, while `it_` only borrows it. A second live object on the same thread
    // would move the first one's iterator to its own text.
    thread_local std::unique_ptr<icu::BreakIterator> cached;
    if (!cached) {
      UErrorCode make = U_ZERO_ERROR;
      cached.reset(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), make));
      if (U_FAILURE(make)) cached.reset();
    }
    if (!cached) return;
    cached->setText(text_, err);
    if (U_SUCCESS(err)) it_ = cached.get();
  }
  ~Graphemes() { utext_close(text_); }
  Graphemes(const Graphemes&) = delete;
  Graphemes& operator=(const Graphemes&) = delete;

  // Without ICU every character boundary counts, so callers still move.
  bool is_boundary(std::size_t off) { return it_ ? it_->isBoundary(static_cast<int32_t>(off)) : true; }
  // Gives a later offset, or the text length when ICU has no further boundary.
  std::size_t following(std::size_t off, std::string_view s) {
    if (!it_) return std::min(s.size(), off + char_at(s, off).len);
    const int32_t n = it_->following(static_cast<int32_t>(off));
    return n == icu::BreakIterator::DONE ? s.size() : static_cast<std::size_t>(n);
  }
  std::size_t preceding(std::size_t off, std::string_view s) {
    if (!it_) return off == 0 ? 0 : char_before(s, off);
    const int32_t n = it_->preceding(static_cast<int32_t>(off));
    return n == icu::BreakIterator::DONE ? 0 : static_cast<std::size_t>(n);
  }

private:
  UText* text_ = nullptr;
  icu::BreakIterator* it_ = nullptr;
};

// The refinement on top of a grapheme boundary at `off` (0 < off < size).
bool refined_boundary(std::string_view s, std::size_t off) {
  if (is_stacking_sign(char_at(s, char_before(s, off)).code)) return false;
  return !is_dependent_sign(char_at(s, off).code);
}

bool cluster_boundary(Graphemes& g, std::string_view s, std::size_t off) {
  if (off == 0 || off >= s.size()) return true;
  // An offset inside a character is refused before ICU is asked, which also holds when there is no
  // iterator.
  if ((static_cast<unsigned char>(s[off]) & 0xC0) == 0x80) return false;
  if (!g.is_boundary(off)) return false;
  return refined_boundary(s, off);
}

}  // namespace

// Marks and joiners are accepted outright, so "e" followed by U+0301 stays in one word. The upper
// bound turns away the code `char_at` gives a broken byte, which therefore ends a word.
bool is_word_char(char32_t c) {
  if (c == '\'' || c == '_' || c == 0x0640 || c == 0x0670 || c == 0x200C || c == 0x200D) return true;
  if (in(c, 0x0300, 0x036F) || in(c, 0x0610, 0x061A) || in(c, 0x064B, 0x065F) || in(c, 0x06D6, 0x06DC) ||
      in(c, 0x06DF, 0x06E8) || in(c, 0x06EA, 0x06ED) || in(c, 0x08D3, 0x08FF)) {
    return true;
  }
  return c <= 0x10FFFF && is_alphanumeric(c);
}

// Digits, spaces and punctuation are passed over: "123 " followed by U+05D0 gives true. Text
// without a strong character gives false.
bool starts_rtl(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const At c = char_at(text, i);
    i += c.len;
    if (c.code == 0x200E) return false;
    if (c.code == 0x200F) return true;
    const bool ascii_letter = (c.code >= 'a' && c.code <= 'z') || (c.code >= 'A' && c.code <= 'Z');
    if (ascii_letter ||
        (c.code >= 0xAA && c.code <= 0x10FFFF && u_hasBinaryProperty(static_cast<UChar32>(c.code), UCHAR_ALPHABETIC))) {
      return is_rtl(c.code);
    }
  }
  return false;
}

// Unlike `starts_rtl`, ignores the mark U+200F but counts Arabic digits, as only the ranges
// matter.
bool contains_rtl(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const At c = char_at(text, i);
    if (is_rtl(c.code)) return true;
    i += c.len;
  }
  return false;
}

bool is_cluster_boundary(std::string_view text, std::size_t offset) {
  if (offset == 0 || offset >= text.size()) return true;
  Graphemes g(text);
  return cluster_boundary(g, text, offset);
}

std::vector<std::size_t> cluster_boundaries(std::string_view text) {
  std::vector<std::size_t> out;
  if (text.empty()) return out;
  Graphemes g(text);
  out.push_back(0);
  // One iterator serves the whole walk. A rejected `at` is still an ICU boundary, so the search
  // goes on from it.
  for (std::size_t at = g.following(0, text); at < text.size(); at = g.following(at, text)) {
    // A stray continuation byte never starts a cluster, as in the single
    // test; ICU reads it as a replacement character of its own.
    if ((static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) continue;
    if (refined_boundary(text, at)) out.push_back(at);
  }
  return out;
}

std::vector<std::size_t> myanmar_syllable_breaks(std::string_view text) {
  struct C {
    char32_t code;
    std::size_t at;
  };
  std::vector<C> cs;
  for (std::size_t i = 0; i < text.size();) {
    const At c = char_at(text, i);
    cs.push_back({c.code, i});
    i += c.len;
  }
  std::vector<std::size_t> out;
  // Starts at 1 because a break needs a Myanmar character on its left. For U+1019 U+103C U+1014
  // U+103A U+1019 U+102C, U+1014 is refused for its U+103A, and the second U+1019 gives the only
  // break, at byte 12.
  for (std::size_t i = 1; i < cs.size(); ++i) {
    const char32_t p = cs[i - 1].code, c = cs[i].code;
    if (!is_myanmar(p) || !is_myanmar_syllable_letter(c) || is_stacking_sign(p)) continue;
    std::size_t k = i + 1;
    // One medial sign may stand between the letter and the sign that decides.
    if (k < cs.size() && (cs[k].code == 0x103B || cs[k].code == 0x103E)) ++k;
    // Such a sign ties the letter to the syllable before it, as its final or as the upper part of
    // a stack.
    if (k < cs.size() && (cs[k].code == 0x1037 || cs[k].code == 0x1039 || cs[k].code == 0x103A)) continue;
    out.push_back(cs[i].at);
  }
  return out;
}

namespace {

// The first cluster boundary after `at` (before it unless `forward`). Each
// step's iterator is gone before the boundary test sets the thread's one
// to the text again.
std::size_t step_to_cluster_boundary(std::string_view text, std::size_t at, bool forward) {
  // Moves at least once, so a caret already on a boundary still advances. It ends because offset 0
  // and the text length always pass the test.
  do {
    Graphemes g(text);
    at = forward ? g.following(at, text) : g.preceding(at, text);
  } while (!is_cluster_boundary(text, at));
  return at;
}

}  // namespace

std::size_t next_cluster_boundary(std::string_view text, std::size_t offset) {
  std::size_t at = floored(text, offset);
  if (at >= text.size()) return text.size();
  return step_to_cluster_boundary(text, at, true);
}

std::size_t prev_cluster_boundary(std::string_view text, std::size_t offset) {
  std::size_t at = floored(text, offset);
  if (at == 0) return 0;
  return step_to_cluster_boundary(text, at, false);
}

// For U+0E01 U+0E34 at offset 6 the last character is in the listed ranges, so the result is 3 and
// the consonant stays. For "e" with U+0301 at offset 3 it is not, and the whole cluster from 0
// goes.
std::size_t prev_delete_boundary(std::string_view text, std::size_t offset) {
  const std::size_t at = floored(text, offset);
  if (at == 0) return 0;
  const std::size_t before = char_before(text, at);
  if (deletes_by_code_point(char_at(text, before).code)) return before;
  return prev_cluster_boundary(text, at);
}

// Passes back over non-word characters, then over the word itself. In "foo bar", offset 6 gives 4,
// but offset 4, already a word start, gives 0.
std::size_t prev_word_start(std::string_view text, std::size_t offset) {
  std::size_t at = floored(text, offset);
  while (at > 0) {
    const std::size_t before = char_before(text, at);
    if (is_word_char(char_at(text, before).code)) break;
    at = before;
  }
  while (at > 0) {
    const std::size_t before = char_before(text, at);
    if (!is_word_char(char_at(text, before).code)) return at;
    at = before;
  }
  return 0;
}

// Punctuation is a stop of its own: in "foo, bar" offset 0 gives 3, and offset 3 gives 5 after the
// comma and space.
std::size_t next_word_start(std::string_view text, std::size_t offset) {
  std::size_t at = floored(text, offset);
  if (at >= text.size()) return text.size();
  const auto skip_spaces = [&] {
    while (at < text.size()) {
      const At c = char_at(text, at);
      if (!is_space(c.code)) break;
      at += c.len;
    }
  };
  const At s = char_at(text, at);
  // An apostrophe inside a word is passed with it, but one at the offset counts as punctuation:
  // "don't" gives 5 from 0 and 4 from 3.
  if (is_word_char(s.code) && s.code != '\'') {
    while (at < text.size()) {
      const At c = char_at(text, at);
      if (!is_word_char(c.code)) break;
      at += c.len;
    }
    if (at >= text.size() || !is_space(char_at(text, at).code)) return at;
    skip_spaces();
    return at;
  }
  if (!is_space(s.code)) at += s.len;
  skip_spaces();
  return at;
}

// Grows both ways from the offset, so a caret just behind a word still finds it: in "foo bar"
// offsets 1 and 3 both give (0, 4).
std::pair<std::size_t, std::size_t> word_range_at(std::string_view text, std::size_t offset) {
  if (text.empty()) return {0, 0};
  const std::size_t at = floored(text, offset);
  std::size_t start = at;
  while (start > 0) {
    const std::size_t before = char_before(text, start);
    if (!is_word_char(char_at(text, before).code)) break;
    start = before;
  }
  std::size_t end = at;
  while (end < text.size()) {
    const At c = char_at(text, end);
    if (!is_word_char(c.code)) break;
    end += c.len;
  }
  // With no word on either side, the single character at the offset is taken. At the end of the
  // text there is none, and the range stays empty.
  if (start == at && end == at && at < text.size()) end = at + char_at(text, at).len;
  while (end < text.size() && text[end] == ' ') ++end;
  return {start, end};
}

}  // namespace tavix::word
