// Text pieces and character filters.
#include "common/text/white_space.h"
#include "sheet/functions/detail/text_pieces.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

namespace tavix {
namespace {

using Texts = std::vector<std::string>;

// A text and what a character filter should make of it.
struct FilterCase {
  // Shown in the failure trace, since all cases of a table share one assertion.
  const char* what;
  // A std::string and not a character pointer, so that a text can hold a NUL in its middle.
  std::string in;
  std::string want;
};

// The filter is any callable that takes the input string and returns something comparable with the
// wanted one.
template <class Filter>
void expect_filtered(std::span<const FilterCase> cases, Filter filter) {
  for (const FilterCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(filter(c.in), c.want);
  }
}

TEST(PiecesToTexts, EmptyPiecesAndTheFlag) {
  struct Case {
    const char* what;
    // Pieces hold code points, while the wanted texts are UTF-8.
    std::vector<TextPiece> pieces;
    bool ignore_empty;
    Texts want;
  };
  // Only a piece of length zero counts as empty; a blank, other white space or a NUL is kept. The
  // NUL is built by count because a literal would end at it and give an empty piece. The surrogate
  // 0xD800 and 0x110000, which is past the last code point, each become one U+FFFD.
  const Case cases[] = {
      {"no pieces", {}, false, {}},
      {"no pieces, ignoring empty", {}, true, {}},
      {"three empty pieces", {U"", U"", U""}, false, {"", "", ""}},
      {"three empty pieces, ignoring empty", {U"", U"", U""}, true, {}},
      {"a blank is not empty", {U" "}, true, {" "}},
      {"an empty piece between two", {U"ab", U"", U"c"}, true, {"ab", "c"}},
      {"kept in order", {U"ab", U"", U"c"}, false, {"ab", "", "c"}},
      {"white space stays", {U"\t\u00A0", U"\u3000"}, true, {"\t\u00A0", "\u3000"}},
      {"every UTF-8 length", {U"a\u00E9\u20AC\U0001F600"}, false, {"a\u00E9\u20AC\U0001F600"}},
      {"NUL is a character", {std::u32string(1, U'\0')}, true, {std::string(1, '\0')}},
      {"no character: U+FFFD", {std::u32string{char32_t(0xD800), char32_t(0x110000)}}, false,
       {"\uFFFD\uFFFD"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The table is const, so the pieces are copied to have something the call can move from.
    std::vector<TextPiece> pieces = c.pieces;
    EXPECT_EQ(pieces_to_texts(std::move(pieces), c.ignore_empty), c.want);
  }
}

TEST(RemoveWhiteSpace, DropsExactlyTheWhiteSpaceSet) {
  // Some literals are split because a hex escape takes in every hex digit that follows: "\x01" "a"
  // would otherwise read as one escape. The bytes C0 A0 would give U+0020 if decoded loosely, but
  // an overlong form is malformed and must stay, as do the stray FF and C3 around a blank that
  // goes.
  const FilterCase cases[] = {
      {"ASCII blanks", " 1 234 ", "1234"},
      {"no-break spaces between digits", "1\u00A0234\u202F567", "1234567"},
      {"thin space", "1\u2009000", "1000"},
      {"zero width space stays", "1\u200B234", "1\u200B234"},
      {"BOM stays", "1\uFEFF2", "1\uFEFF2"},
      {"Mongolian vowel separator stays", "1\u180E2", "1\u180E2"},
      {"word joiner stays", "1\u20602", "1\u20602"},
      {"controls outside the set stay", "\x01" "a\x1C\x1F\x7F", "\x01" "a\x1C\x1F\x7F"},
      {"C1 controls except NEL stay", "\u0080\u0084\u0085\u0086", "\u0080\u0084\u0086"},
      {"line feed and tab in the middle", "a\nb\tc\rd\ve\ff", "abcdef"},
      {"only white space", " \t\u3000\u2028\u2029\u205F\u1680", ""},
      {"empty", "", ""},
      {"beyond U+FFFF unchanged", "\U0001F600 \U0001F600", "\U0001F600\U0001F600"},
      {"malformed bytes kept", "a\xFF \xC3", "a\xFF\xC3"},
      {"an overlong blank is no blank", "a\xC0\xA0" "b", "a\xC0\xA0" "b"},
  };
  expect_filtered(cases, [](const std::string& in) { return remove_white_space(in); });
}

TEST(RemoveWhiteSpace, TheTwentyFiveCharacters) {
  // Every code point up to U+3000 plus a few beyond: exactly 25 are white space.
  int count = 0;
  // Each true adds 1, and the loop runs past U+3000, the highest character in the list below.
  for (char32_t c = 0; c <= 0x3100; ++c) count += utf8::is_unicode_space(c);
  EXPECT_EQ(count, 25);
  // The list has 25 different entries, all inside the counted span. Together with the count,
  // finding each of them true proves that no other character up to U+3100 is in the set.
  const char32_t set[] = {0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x20, 0x85, 0xA0, 0x1680,
                          0x2000, 0x2001, 0x2002, 0x2003, 0x2004, 0x2005, 0x2006, 0x2007,
                          0x2008, 0x2009, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
  for (char32_t c : set) EXPECT_TRUE(utf8::is_unicode_space(c)) << std::hex << uint32_t(c);
  EXPECT_FALSE(utf8::is_unicode_space(0xFEFF));
  EXPECT_FALSE(utf8::is_unicode_space(0x10FFFF));
}

TEST(RemoveControlCharacters, DropsBelowU0020Only) {
  // The explicit length 3 keeps the NUL and the b after it, which a plain literal would lose. NEL
  // and the no-break space stay here although remove_white_space drops them, so the two filters
  // cannot stand in for each other.
  const FilterCase cases[] = {
      {"tab, line feed, carriage return", "a\tb\nc\rd", "abcd"},
      {"NUL", std::string("a\0b", 3), "ab"},
      {"every control", std::string("\x01\x02\x1B\x1F") + "x", "x"},
      {"DEL, NEL and NBSP stay", "\x7F\u0085\u00A0", "\x7F\u0085\u00A0"},
      {"unchanged text", "plain text \u00E9\U0001F600", "plain text \u00E9\U0001F600"},
      {"empty", "", ""},
      {"blank stays", " ", " "},
  };
  expect_filtered(cases, [](const std::string& in) { return remove_control_characters(in); });
}

}  // namespace
}  // namespace tavix
