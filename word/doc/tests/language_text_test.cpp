// Text boundaries, language-tailored sort keys and numbers in document text.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "word/doc/numbers_in_text.h"
#include "word/doc/sort_keys.h"
#include "word/doc/text_boundaries.h"
#include "common/text/tests/expect_results.h"

namespace tavix::word {
namespace {

using Offsets = std::vector<std::size_t>;

// Offsets are bytes into UTF-8 text. Both ends of the text count as boundaries, and so does an
// offset past the end, such as 99 in a text of three bytes.
TEST(TextBoundaries, ClusterBoundary) {
  EXPECT_TRUE(is_cluster_boundary("abc", 0));
  EXPECT_TRUE(is_cluster_boundary("abc", 3));
  EXPECT_TRUE(is_cluster_boundary("abc", 99));
  EXPECT_FALSE(is_cluster_boundary("\u00e9", 1));          // inside a character
  EXPECT_FALSE(is_cluster_boundary("e\u0301", 1));         // the grapheme rules
  // Each of these characters takes three bytes, so 6 is where the second letter starts. It is
  // still no boundary, because the stacking sign binds that letter to the one before it.
  EXPECT_FALSE(is_cluster_boundary("\u1000\u1039\u1000", 6));  // after a stacking sign
  EXPECT_FALSE(is_cluster_boundary("\u1000\u103c", 3));   // before a dependent sign
  EXPECT_TRUE(is_cluster_boundary("a\uFFFCb", 1));
  EXPECT_TRUE(is_cluster_boundary("\xFF\xFE", 1));        // broken bytes stand alone
}

TEST(TextBoundaries, ClusterList) {
  // The list holds cluster starts and leaves out the end of the text, so "ab" gives 0 and 1 but
  // not 2, and an empty text gives nothing.
  EXPECT_EQ(cluster_boundaries("ab"), (Offsets{0, 1}));
  EXPECT_EQ(cluster_boundaries(""), Offsets{});
  EXPECT_EQ(cluster_boundaries("e\u0301x"), (Offsets{0, 3}));
  // The stacked group takes three characters of three bytes, so the next cluster starts at 9.
  EXPECT_EQ(cluster_boundaries("\u1000\u1039\u1000\u1001"), (Offsets{0, 9}));
  EXPECT_EQ(cluster_boundaries("\U0001F44D\U0001F3FDa"), (Offsets{0, 8}));  // emoji with its modifier
  // The list agrees with the single test at every offset.
  for (const std::string& text : {std::string("a\u1000\u1039\u1000\u103c e\u0301\U0001F1EE\U0001F1F9\r\nz"),
                                  std::string("2\xA3x\xE2\x82")}) {
    // The second text holds broken UTF-8, a stray 0xA3 and a sequence cut off after two bytes, so
    // both functions must split bad bytes alike.
    const Offsets list = cluster_boundaries(text);
    // The loop stops before text.size(), where the two differ by design: the single test accepts
    // the end and the list omits it.
    for (std::size_t off = 0; off < text.size(); ++off) {
      const bool listed = std::find(list.begin(), list.end(), off) != list.end();
      EXPECT_EQ(is_cluster_boundary(text, off), listed) << off;
    }
  }
}

// The result holds inner break offsets only. The start of the text is not reported, so a lone
// letter gives an empty list.
TEST(TextBoundaries, MyanmarBreaks) {
  EXPECT_EQ(myanmar_syllable_breaks("\u1000\u1001"), (Offsets{3}));
  // U+103A silences the second letter, which then closes the first syllable instead of opening its
  // own. The next case shows that a medial sign between the two does not change this.
  EXPECT_EQ(myanmar_syllable_breaks("\u1000\u1001\u103a"), Offsets{});
  EXPECT_EQ(myanmar_syllable_breaks("\u1000\u1001\u103b\u103a"), Offsets{});
  // U+1038 does not silence its letter, so the break before that letter stays.
  EXPECT_EQ(myanmar_syllable_breaks("\u1000\u1001\u1038"), (Offsets{3}));
  EXPECT_EQ(myanmar_syllable_breaks("\u1000"), Offsets{});
  EXPECT_EQ(myanmar_syllable_breaks("a\u1000"), Offsets{});  // the predecessor must be Myanmar
  EXPECT_EQ(myanmar_syllable_breaks("\u1039\u1000"), Offsets{});
}

TEST(TextBoundaries, CaretSteps) {
  // Byte layout: a at 0, e at 1, the acute at 2 and 3, b at 4, end at 5. The clusters start at 0,
  // 1 and 4.
  const std::string t = "ae\u0301b";  // a, e + acute, b
  EXPECT_EQ(next_cluster_boundary(t, 0), 1u);
  EXPECT_EQ(next_cluster_boundary(t, 1), 4u);
  EXPECT_EQ(next_cluster_boundary(t, 2), 4u);  // floored to 1 first
  // At the end the caret stays put, and an offset beyond it is first brought back to 5.
  EXPECT_EQ(next_cluster_boundary(t, 5), 5u);
  EXPECT_EQ(next_cluster_boundary(t, 500), 5u);
  EXPECT_EQ(prev_cluster_boundary(t, 4), 1u);
  EXPECT_EQ(prev_cluster_boundary(t, 3), 1u);  // 3 is inside the acute: floored to 2
  EXPECT_EQ(prev_cluster_boundary(t, 0), 0u);
  EXPECT_EQ(prev_cluster_boundary("\u1000\u1039\u1000", 9), 0u);
}

TEST(TextBoundaries, Backspace) {
  // Backspace can take less than a caret step does. Here it removes just the last letter, bytes 6
  // to 8, and leaves the first letter with its sign, while e with an acute goes whole.
  EXPECT_EQ(prev_delete_boundary("\u0915\u094d\u0937", 9), 6u);
  EXPECT_EQ(prev_delete_boundary("e\u0301", 3), 0u);
  EXPECT_EQ(prev_delete_boundary("abc", 0), 0u);
  EXPECT_EQ(prev_delete_boundary("\U0001F1EE\U0001F1F9", 8), 0u);  // a flag goes whole
}

TEST(TextBoundaries, Words) {
  EXPECT_EQ(prev_word_start("hello world", 8), 6u);
  EXPECT_EQ(prev_word_start("hello world", 6), 0u);
  EXPECT_EQ(prev_word_start("hello world", 0), 0u);
  // With no word before the offset, the search runs through blanks and punctuation to the start.
  EXPECT_EQ(prev_word_start("  ,", 3), 0u);
  // Punctuation is a stop of its own. From 0 the move ends at the comma, 5, and from there it
  // passes the comma and the space to reach 7.
  EXPECT_EQ(next_word_start("hello, world", 0), 5u);
  EXPECT_EQ(next_word_start("hello, world", 5), 7u);
  EXPECT_EQ(next_word_start("hello world", 0), 6u);
  // The no-break space is skipped like a plain one but takes two bytes: 2 + 2 + 1 gives 5.
  EXPECT_EQ(next_word_start("hi\u00a0 there", 0), 5u);
  EXPECT_EQ(next_word_start("  x", 0), 2u);
  EXPECT_EQ(next_word_start("'tis", 0), 1u);  // an apostrophe is passed like punctuation
  EXPECT_EQ(next_word_start("abc", 3), 3u);
  EXPECT_EQ(next_word_start("abc", 1), 3u);

  using Range = std::pair<std::size_t, std::size_t>;
  // The range takes in the blank after the word, so offset 5, on that blank, yields the same range
  // as offset 2.
  EXPECT_EQ(word_range_at("hello world", 2), (Range{0, 6}));
  EXPECT_EQ(word_range_at("hello world", 5), (Range{0, 6}));
  // An offset just behind a word picks that word, not the comma that starts there. In the next
  // case a comma precedes the offset, so the range is the second comma with its blank.
  EXPECT_EQ(word_range_at("a, b", 1), (Range{0, 1}));
  EXPECT_EQ(word_range_at("a,, b", 2), (Range{2, 4}));
  EXPECT_EQ(word_range_at("", 3), (Range{0, 0}));
  EXPECT_EQ(word_range_at("ab", 9), (Range{0, 2}));
  EXPECT_EQ(word_range_at("d\u00e9j\u00e0 vu", 3), (Range{0, 7}));
}

TEST(TextBoundaries, WordCharsAndDirection) {
  // Joiners and combining marks must count as word characters, or a word would split at its
  // accents.
  for (char32_t c : {U'a', U'Z', U'7', U'\'', U'_', U'\u00b2', U'\u0640', U'\u200d', U'\u0301', U'\u4e2d'}) {
    EXPECT_TRUE(is_word_char(c)) << std::hex << std::uint32_t(c);
  }
  for (char32_t c : {U' ', U',', U'-', U'\uFFFC', U'$'}) EXPECT_FALSE(is_word_char(c)) << std::hex << std::uint32_t(c);

  // The first character with a strong direction decides. Digits and spaces are passed over, and
  // the invisible marks U+200F and U+200E count as strong.
  expect_results<const char*, bool>(starts_rtl, {
      {"123 \u05e9\u05dc\u05d5\u05dd", true},
      {"abc \u05e9\u05dc\u05d5\u05dd", false},
      {"", false},
      {"\u200fabc", true},
      {"\u200e\u05e9", false},
      {"\u0627", true},
  });
  EXPECT_TRUE(contains_rtl("abc \u05d0"));
  EXPECT_FALSE(contains_rtl("abc"));
  EXPECT_FALSE(contains_rtl(""));
}

SortKey key(const std::string& text, std::optional<std::string_view> tag = std::nullopt) {
  return collation_sort_key(text, tag);
}

TEST(SortKeys, Order) {
  // An accent weighs less than any difference in letters: "äb" follows "ab" but still precedes
  // "ac", because b against c is settled first.
  EXPECT_LT(key("ab"), key("\u00e4b"));
  EXPECT_LT(key("\u00e4b"), key("ac"));
  EXPECT_EQ(key("\u00e4").secondaries, (std::vector<std::uint16_t>{4}));
  // Swedish: ä after z.
  EXPECT_LT(key("z", "sv-SE"), key("\u00e4", "sv-SE"));
  // Primaries are letter codes times 16, which leaves room for tailored letters. With z at 122 *
  // 16 = 1952, the Swedish ä gets 1954, behind z and ahead of the next code.
  EXPECT_EQ(key("\u00e4", "sv-SE").primaries, (std::vector<std::uint32_t>{'z' * 16 + 2}));
  // Czech: ch after h, before i.
  EXPECT_LT(key("hrad", "cs"), key("chata", "cs"));
  EXPECT_LT(key("chata", "cs"), key("ist\u00e9", "cs"));
  EXPECT_GT(key("hrad"), key("chata"));
  // Hungarian: the longest entry wins.
  EXPECT_EQ(key("dzs", "hu").primaries, (std::vector<std::uint32_t>{'d' * 16 + 2}));
  EXPECT_EQ(key("dz", "hu").primaries, (std::vector<std::uint32_t>{'d' * 16 + 1}));
  // Case does not count; composed and decomposed forms are alike.
  EXPECT_EQ(key("Apple"), key("apple"));
  EXPECT_EQ(key("Apple").text, "apple");
  EXPECT_EQ(key("e\u0301"), key("\u00e9"));
  // A leading combining mark adds nothing; a later one adds to the letter.
  EXPECT_EQ(key("\u0300a").primaries, (std::vector<std::uint32_t>{'a' * 16}));
  EXPECT_EQ(key("\u0300a").secondaries, (std::vector<std::uint16_t>{0}));
  // The weight is 0x323 - 0x2E0 = 67.
  EXPECT_EQ(key("x\u0323").secondaries, (std::vector<std::uint16_t>{0x323 - 0x2E0}));
  // Ligatures expand to their letters.
  EXPECT_EQ(key("\u00df").primaries, (std::vector<std::uint32_t>{'s' * 16, 's' * 16}));
  // The 16 on the first letter sets the ligature apart from a plain "ss", whose primaries are the
  // same.
  EXPECT_EQ(key("\u00df").secondaries, (std::vector<std::uint16_t>{16, 0}));
}

TEST(SortKeys, SecondariesSaturate) {
  std::string marks = "a";
  // If U+036F is weighed like U+0323 above, each mark adds 143 and the sum is 286,000. Kept in 16
  // bits without the cap, that would wrap to 23,856 and sort too low.
  for (int i = 0; i < 2000; ++i) marks += "\u036f";
  EXPECT_EQ(key(marks).secondaries, (std::vector<std::uint16_t>{65535}));
}

TEST(SortKeys, Tailorings) {
  const auto size = [](std::optional<std::string_view> tag) { return collation_tailoring(tag).size(); };
  EXPECT_EQ(size("de_CH"), 0u);
  EXPECT_EQ(size("  DE-ch "), 0u);
  EXPECT_EQ(size("pl-PL"), 9u);
  EXPECT_EQ(size(" PL "), 9u);
  EXPECT_EQ(size("fil"), 0u);
  EXPECT_EQ(size(std::nullopt), 0u);
  EXPECT_EQ(size("nb"), size("da"));
  EXPECT_EQ(language_primary_subtag("  DE-ch"), "de");
  // Blanks are trimmed in front of the separator too, not just around the whole tag.
  EXPECT_EQ(language_primary_subtag(" de _CH"), "de");
  EXPECT_EQ(language_primary_subtag(std::nullopt), "");
  // The first pair composes to one character, and the pair with no composed form stays as two.
  EXPECT_EQ(lowercase_and_compose("A\u0301B\u030c\u00c9"), "\u00e1b\u030c\u00e9");  // b has no caron form
  EXPECT_EQ(lowercase_and_compose("\u0130"), "i\u0307");  // full lower-casing
}

TEST(SortKeys, HeadingLetters) {
  // Leading blanks are skipped, and a blank text has no heading. Whether an accented letter heads
  // its own group depends on the tailoring: Å for Swedish, A for German. Letter groups get a
  // capital on the first letter only, as in "Ch" and "Ss".
  expect_calls<std::string, std::optional<std::string_view>, std::optional<std::string>>(index_heading_letter, {
      {"  \u00e5ngstr\u00f6m", "sv", "\u00c5"},
      {"  \u00e5ngstr\u00f6m", "de", "A"},
      {"", std::nullopt, std::nullopt},
      {"   ", std::nullopt, std::nullopt},
      {"1984", std::nullopt, "1"},
      {"chopin", "cs", "Ch"},
      {"\u010dapek", "cs", "\u010c"},
      {"\u00e9cole", std::nullopt, "E"},
      {"\u00dfen", std::nullopt, "Ss"},
      {"zebra", std::nullopt, "Z"},
  });
}

TEST(NumbersInText, DecimalSeparator) {
  // A region can override its language: German takes a comma, de-CH a point. The region must match
  // as a whole subtag, so "de-chx" falls back to German. Unlisted or absent languages get a point.
  expect_results<std::optional<std::string_view>, char>(
      decimal_separator_for_language,
      {{"de", ','}, {"DE_de", ','}, {"de-CH", '.'}, {"de_ch", '.'}, {"de-CH-1996", '.'},
       {"es", ','}, {"es-419", '.'}, {"es-AR", ','}, {"en", '.'}, {"ja", '.'},
       {"", '.'}, {std::nullopt, '.'}, {"pt-BR", ','}, {" it-CH ", '.'}, {"de-chx", ','}});
}

TEST(NumbersInText, Parse) {
  // A point in German text is read by the digits behind it: three make it a grouping mark, so
  // "1.234" is 1234, while "1.5" and "12.34" stay decimals. An English comma only groups, hence no
  // value for "1,5", for a group of four digits or for a leading zero. A percent sign or short
  // unit is dropped without scaling. Exponents, hex and "inf" are refused, though common C parsers
  // take them.
  expect_calls<std::string, std::optional<std::string_view>, std::optional<double>>(parse_localized_number, {
      {"1.234,5", "de", 1234.5}, {"1234,5", "de", 1234.5}, {"1.5", "de", 1.5},      {"1.234", "de", 1234},
      {"12.34", "de", 12.34},   {"0.5", "de", 0.5},       {"1,234.5", "en", 1234.5}, {"1,5", "en", std::nullopt},
      {"1 234.5", "en", 1234.5}, {"1'234.5", "en", 1234.5}, {"1\u2019234.5", "en", 1234.5},
      {"\u22123,5", "fr", -3.5}, {"\u20133", "fr", -3},   {"+7", "fr", 7},         {"- 7", "fr", -7},
      {",5", "fr", 0.5},        {"5,", "fr", 5},          {",", "fr", std::nullopt},
      {"50%", std::nullopt, 50}, {"50 %", std::nullopt, 50}, {"12 kg", std::nullopt, 12},
      {"12 EUR", std::nullopt, 12}, {"EUR 12", std::nullopt, 12}, {"eur 12", std::nullopt, std::nullopt},
      {"12 \u20ac", std::nullopt, 12}, {"12 abcd", std::nullopt, std::nullopt}, {"1  234", std::nullopt, std::nullopt},
      {"$1,234.50", "en-US", 1234.5}, {"1\u00a0234,5 \u20ac", "fr", 1234.5}, {"", std::nullopt, std::nullopt},
      {"-", std::nullopt, std::nullopt}, {"01,234", "en", std::nullopt}, {"1,2345", "en", std::nullopt},
      {"-1.5", "de", -1.5}, {"abc", std::nullopt, std::nullopt}, {"1.2.3", "de", std::nullopt}, {"1.234.567", "de", 1234567},
      {"1e5", std::nullopt, std::nullopt}, {"0x10", std::nullopt, std::nullopt}, {"inf", std::nullopt, std::nullopt},
  });
}

TEST(NumbersInText, ParseLimits) {
  // The limit is 400 characters. The sign is not counted, since the negative text below has 401
  // and is still read.
  EXPECT_FALSE(parse_localized_number(std::string(401, '1'), std::nullopt));
  EXPECT_EQ(parse_localized_number(std::string(400, '9'), std::nullopt), std::numeric_limits<double>::infinity());
  EXPECT_EQ(parse_localized_number("-" + std::string(400, '9'), std::nullopt), -std::numeric_limits<double>::infinity());
  EXPECT_EQ(parse_localized_number("0." + std::string(398, '0'), std::nullopt), 0.0);
  // This text is exactly 400 characters long. Its value, 1e-398, is below the smallest double and
  // becomes zero rather than an error.
  EXPECT_EQ(parse_localized_number("0." + std::string(397, '0') + "1", std::nullopt), 0.0);
  EXPECT_EQ(parse_localized_number("0.1", std::nullopt), 0.1);
}

TEST(NumbersInText, Format) {
  // A whole number is written without decimals, any other with two.
  EXPECT_EQ(format_localized_number(3, "de"), "3");
  EXPECT_EQ(format_localized_number(3, std::nullopt), "3");
  EXPECT_EQ(format_localized_number(2.5, "en"), "2.50");
  EXPECT_EQ(format_localized_number(2.5, "it"), "2,50");
  // The value rounds to zero, and the minus sign must go with it.
  EXPECT_EQ(format_localized_number(-0.001, "en"), "0.00");
  EXPECT_EQ(format_localized_number(-0.001, "it"), "0,00");
  EXPECT_EQ(format_localized_number(std::nan(""), "en"), "0");
  EXPECT_EQ(format_localized_number(-std::numeric_limits<double>::infinity(), "en"), "0");
  // A whole number this large does get decimals, unlike 3 or -42 here.
  EXPECT_EQ(format_localized_number(1e20, "en"), "1" + std::string(20, '0') + ".00");
  EXPECT_EQ(format_localized_number(-42, "en"), "-42");
  EXPECT_EQ(format_localized_number(-0.0, "en"), "0");
  EXPECT_EQ(format_localized_number(1234.567, "de-CH"), "1234.57");
}

}  // namespace
}  // namespace tavix::word
