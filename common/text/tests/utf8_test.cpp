// The shared UTF-8 decoder and encoder: both sides of every boundary of
// well-formed UTF-8, sequences cut short by the text's end, and round trips
// of every scalar value.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "common/text/tests/expect_results.h"
#include "common/text/utf16.h"
#include "common/text/utf8.h"

namespace tavix {
namespace {

struct DecodeCase {
  std::string_view bytes;
  char32_t code;
  uint32_t length;
  bool valid;
};

TEST(Utf8, DecodesEachBoundaryOfWellFormedText) {
  const DecodeCase cases[] = {
      {"A", U'A', 1, true},
      {"\x7F", 0x7F, 1, true},
      {"\x80\x80", 0x80, 1, false},           // a lone continuation byte
      {"\xBF", 0xBF, 1, false},
      {"\xC0\x80", 0xC0, 1, false},           // overlong NUL
      {"\xC1\xBF", 0xC1, 1, false},           // overlong U+007F
      {"\xC2\x80", 0x80, 2, true},
      {"\xDF\xBF", 0x7FF, 2, true},
      {"\xC2\x41", 0xC2, 1, false},           // no continuation byte
      {"\xE0\x9F\xBF", 0xE0, 1, false},       // overlong U+07FF
      {"\xE0\xA0\x80", 0x800, 3, true},
      {"\xED\x9F\xBF", 0xD7FF, 3, true},
      {"\xED\xA0\x80", 0xED, 1, false},       // surrogate U+D800
      {"\xED\xBF\xBF", 0xED, 1, false},       // surrogate U+DFFF
      {"\xEE\x80\x80", 0xE000, 3, true},
      {"\xEF\xBF\xBF", 0xFFFF, 3, true},
      {"\xE4\xB8\x41", 0xE4, 1, false},       // third byte not a continuation
      {"\xF0\x8F\xBF\xBF", 0xF0, 1, false},   // overlong U+FFFF
      {"\xF0\x90\x80\x80", 0x10000, 4, true},
      {"\xF0\x9F\x98\x80", 0x1F600, 4, true},
      {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4, true},
      {"\xF4\x90\x80\x80", 0xF4, 1, false},   // U+110000
      {"\xF5\x80\x80\x80", 0xF5, 1, false},
      {"\xF0\x9F\x41\x80", 0xF0, 1, false},
      {"\xF0\x9F\x98\x41", 0xF0, 1, false},
      {"\xFF", 0xFF, 1, false},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    const utf8::Decoded d = utf8::decode(c.bytes, 0);
    EXPECT_EQ(d.code, c.code);
    EXPECT_EQ(d.length, c.length);
    EXPECT_EQ(d.valid, c.valid);
  }
}

TEST(Utf8, NeverReadsPastTheTextsEnd) {
  // The bytes after the view would complete each sequence.
  const std::string_view whole = "x\xE6\x97\xA5\xF0\x9F\x98\x80";
  for (size_t end = 2; end < 4; ++end) {
    const utf8::Decoded d = utf8::decode(whole.substr(0, end), 1);
    EXPECT_FALSE(d.valid);
    EXPECT_EQ(d.length, 1u);
    EXPECT_EQ(d.code, 0xE6u);
  }
  for (size_t end = 5; end < 8; ++end) EXPECT_FALSE(utf8::decode(whole.substr(0, end), 4).valid);
  EXPECT_EQ(utf8::decode(whole, 1).code, 0x65E5u);
  EXPECT_EQ(utf8::decode(whole, 4).code, 0x1F600u);
}

TEST(Utf8, EveryScalarValueRoundTrips) {
  std::string text;
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    char bytes[4];
    const size_t n = utf8::encode(c, bytes);
    const utf8::Decoded d = utf8::decode(std::string_view(bytes, n), 0);
    if (!d.valid || d.code != c || d.length != n) {
      ADD_FAILURE() << "U+" << std::hex << uint32_t(c);
      break;
    }
  }
  utf8::append(text, U'a');
  utf8::append(text, 0xE9);
  utf8::append(text, 0x65E5);
  utf8::append(text, 0x1F600);
  EXPECT_EQ(text, "a\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80");
}

TEST(Utf8, CodesPastTheUnicodeRangeKeepTheirOrderAsBytes) {
  // Callers give invalid bytes the codes 0x110000 + byte so that they sort
  // after every character; their bytes must sort the same way.
  std::string last;
  utf8::append(last, 0x10FFFF);
  for (char32_t c = 0x110000; c <= 0x1100FF; ++c) {
    std::string next;
    utf8::append(next, c);
    ASSERT_EQ(next.size(), 4u);
    EXPECT_LT(last, next);
    last = next;
  }
  std::string first;
  utf8::append(first, 0x110000);
  EXPECT_EQ(first, "\xF4\x90\x80\x80");
}

TEST(Utf8, WholeTextChecksAndCounts) {
  struct Case {
    std::string_view text;
    bool well_formed;
    size_t count;
  };
  const Case cases[] = {
      {"", true, 0},
      {"abc", true, 3},
      {"\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80", true, 3},
      {"\xC0\x80", false, 2},
      {"abc\xED\xA0\x80", false, 6},
      {"a\xF0\x9F\x98", false, 4},  // cut short: each byte is one character
      {"\xE4\xB8\x41", false, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
    EXPECT_EQ(utf8::is_well_formed(c.text), c.well_formed);
    EXPECT_EQ(utf8::count(c.text), c.count);
  }
}

// Stray bytes become U+FFFD; well-formed text, and the replacement rule of
// a single decode, are what the readers of text rely on.
TEST(Utf8, ReplacesWhatIsNotWellFormed) {
  const auto f = [&](const auto& bytes) { return utf8::replace_invalid(bytes); };
  expect_results<std::string_view, std::string_view>(f, {
      {"", ""},
      {"abc \xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80", "abc \xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80"},
      {"a\xC3", "a\xEF\xBF\xBD"},
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xED\xA0\x80x", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDx"},
      {"\xEF\xBF\xBD", "\xEF\xBF\xBD"},  // a genuine U+FFFD stays
  });
  EXPECT_EQ(utf8::decode_or_replacement("\xFF", 0).code, utf8::kReplacement);
  EXPECT_FALSE(utf8::decode_or_replacement("\xFF", 0).valid);
  EXPECT_EQ(utf8::decode_or_replacement("\xC3\xA9", 0).code, 0xE9u);
  EXPECT_TRUE(utf8::is_continuation('\x80'));
  EXPECT_FALSE(utf8::is_continuation('\xC3'));
  EXPECT_FALSE(utf8::is_continuation('a'));
}

TEST(Utf8, FromUtf16PairsSurrogatesAndReplacesLoneOnes) {
  const auto utf8_of = [](std::u16string_view units) {
    std::string out;
    utf8::append_utf16(out, [&](std::size_t i) { return units[i]; }, units.size());
    return out;
  };
  EXPECT_EQ(utf8_of(u""), "");
  EXPECT_EQ(utf8_of(u"a\u00E9\u65E5"), "a\xC3\xA9\xE6\x97\xA5");
  EXPECT_EQ(utf8_of(u"\U0001F600"), "\xF0\x9F\x98\x80");
  const char16_t high = 0xD83D, low = 0xDE00;
  const std::u16string lone_high = {u'x', high, u'y'}, lone_low = {low, u'z'}, high_at_end = {u'x', high};
  const std::u16string two_highs = {high, high, low}, reversed = {low, high};
  EXPECT_EQ(utf8_of(lone_high), "x\xEF\xBF\xBDy");
  EXPECT_EQ(utf8_of(lone_low), "\xEF\xBF\xBDz");
  EXPECT_EQ(utf8_of(high_at_end), "x\xEF\xBF\xBD");
  EXPECT_EQ(utf8_of(two_highs), "\xEF\xBF\xBD\xF0\x9F\x98\x80");
  EXPECT_EQ(utf8_of(reversed), "\xEF\xBF\xBD\xEF\xBF\xBD");
  const auto pair = utf8::decode_utf16([&](std::size_t i) { return two_highs[i]; }, 1, two_highs.size());
  EXPECT_EQ(pair.code, 0x1F600u);
  EXPECT_EQ(pair.length, 2u);
  EXPECT_TRUE(pair.valid);
  const auto lone = utf8::decode_utf16([&](std::size_t i) { return two_highs[i]; }, 0, 1);
  EXPECT_EQ(lone.code, utf8::kReplacement);
  EXPECT_EQ(lone.length, 1u);
  EXPECT_FALSE(lone.valid);
}

}  // namespace
}  // namespace tavix
