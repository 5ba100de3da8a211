/*
 * Checks how list and page numbers are written in each numbering format, from plain digits to
 * roman, letter, worded and East Asian systems. One table pairs a format and a number with the
 * exact text expected. A second test then runs the whole range of formats on the largest 32-bit
 * number, to show that names round-trip and that output stays short.
 */
#include "word/doc/number_format.h"

#include <gtest/gtest.h>

#include "common/text/tests/expect_results.h"

namespace tavix::word {
namespace {

// Zero has no form in the roman, letter, Russian and Chicago formats and gives empty text. Formats
// with a limited set of signs fall back to decimal digits outside it, so circled 21 is written as
// 21.
TEST(NumFormat, Texts) {
  using F = NumFormat;
  // Letters repeat after each full alphabet: 28 gives (28 - 1) % 26 = 1, so B, written 27 / 26 + 1
  // = 2 times. Large values are clamped first: 4000000000 ends as thirty z, as 780 would, and
  // 50001 in roman loses its final i. Chinese thousand counting writes one zero sign for skipped
  // places, as in 101, and drops the leading one only in front of ten.
  expect_calls<NumFormat, std::uint32_t, std::string>(format_number, {
      {F::Decimal, 0, "0"},
      {F::Hex, 255, "255"},
      {F::DollarText, 7, "7"},
      {F::LowerRoman, 0, ""},
      {F::LowerRoman, 1994, "mcmxciv"},
      {F::LowerRoman, 50001, std::string(50, 'm')},
      {F::UpperRoman, 4, "IV"},
      {F::UpperLetter, 28, "BB"},
      {F::UpperLetter, 0, ""},
      {F::LowerLetter, 27, "aa"},
      {F::LowerLetter, 53, "aaa"},
      {F::LowerLetter, 4000000000u, std::string(30, 'z')},
      {F::Ordinal, 0, "0th"},
      {F::Ordinal, 11, "11th"},
      {F::Ordinal, 12, "12th"},
      {F::Ordinal, 13, "13th"},
      {F::Ordinal, 111, "111th"},
      {F::Ordinal, 21, "21st"},
      {F::Ordinal, 102, "102nd"},
      {F::Ordinal, 23, "23rd"},
      {F::CardinalText, 0, "Zero"},
      {F::CardinalText, 1234, "One Thousand Two Hundred Thirty-Four"},
      {F::CardinalText, 1000000, "Nine Hundred Ninety-Nine Thousand Nine Hundred Ninety-Nine"},
      {F::OrdinalText, 0, "Zeroth"},
      {F::OrdinalText, 12, "Twelfth"},
      {F::OrdinalText, 40, "Fortieth"},
      {F::OrdinalText, 21, "Twenty-First"},
      {F::OrdinalText, 100, "One Hundredth"},
      {F::OrdinalText, 1000, "One Thousandth"},
      {F::DecimalZero, 0, "00"},
      {F::DecimalZero, 7, "07"},
      {F::DecimalZero, 123, "123"},
      {F::Bullet, 5, ""},
      {F::None, 5, ""},
      {F::Chicago, 0, ""},
      {F::Chicago, 4, "§"},
      {F::Chicago, 5, "**"},
      {F::Chicago, 8, "§§"},
      {F::Chicago, 36, "§§§§§§§§§"},
      {F::Chicago, 1000, "§§§§§§§§§§"},
      {F::RussianLower, 1, "а"},
      {F::RussianLower, 30, "аа"},
      {F::RussianUpper, 29, "Я"},
      {F::RussianUpper, 0, ""},
      {F::NumberInDash, 0, "- 0 -"},
      {F::DecimalEnclosedCircle, 20, "⑳"},
      {F::DecimalEnclosedCircle, 21, "21"},
      {F::DecimalEnclosedCircle, 0, "0"},
      {F::IdeographEnclosedCircle, 10, "㊉"},
      {F::Aiueo, 1, "ｱ"},
      {F::Aiueo, 46, "ﾝ"},
      {F::Aiueo, 47, "47"},
      {F::Aiueo, 0, "0"},
      {F::IrohaFullWidth, 47, "ス"},
      {F::IdeographZodiacTraditional, 1, "甲子"},
      {F::IdeographZodiacTraditional, 11, "甲戌"},
      {F::IdeographZodiacTraditional, 60, "癸亥"},
      {F::IdeographZodiacTraditional, 61, "61"},
      {F::DecimalFullWidth, 123, "１２３"},
      {F::IdeographDigital, 0, "〇"},
      {F::KoreanDigital, 105, "일영오"},
      {F::ChineseCountingThousand, 10, "十"},
      {F::ChineseCountingThousand, 11, "十一"},
      {F::ChineseCountingThousand, 20, "二十"},
      {F::ChineseCountingThousand, 101, "一百零一"},
      {F::ChineseCountingThousand, 110, "一百一十"},
      {F::ChineseCountingThousand, 1001, "一千零一"},
      {F::ChineseCountingThousand, 10001, "一万零一"},
      {F::ChineseCountingThousand, 100010, "十万零一十"},
      {F::ChineseCountingThousand, 101000, "十万零一千"},
      {F::ChineseCountingThousand, 100000000, "一亿"},
      {F::ChineseCountingThousand, 0, "零"},
      {F::JapaneseCounting, 10, "十"},
      {F::JapaneseCounting, 100, "百"},
      {F::JapaneseCounting, 1000, "千"},
      {F::JapaneseCounting, 11000, "一万千"},
      {F::JapaneseCounting, 2020, "二千二十"},
      {F::JapaneseCounting, 0, "〇"},
      {F::JapaneseLegal, 10, "壱拾"},
      {F::JapaneseLegal, 101, "壱百壱"},
      {F::KoreanCounting, 1234, "천이백삼십사"},
      {F::KoreanLegal, 21, "스물하나"},
      {F::KoreanLegal, 99, "아흔아홉"},
      {F::KoreanLegal, 100, "100"},
      {F::KoreanLegal, 0, "0"},
      {F::IdeographLegalTraditional, 0, "零"},
      {F::IdeographLegalTraditional, 10, "壹拾"},
      {F::IdeographLegalTraditional, 101, "壹佰零壹"},
      {F::ChineseCounting, 99, "九十九"},
      {F::ChineseCounting, 100, "一〇〇"},
      {F::JapaneseDigitalTenThousand, 5, "五"},
      {F::JapaneseDigitalTenThousand, 12345, "一万二三四五"},
      {F::JapaneseDigitalTenThousand, 10000, "一万〇〇〇〇"},
      {F::JapaneseDigitalTenThousand, 100000000, "一億〇〇〇〇万〇〇〇〇"},
      {F::JapaneseDigitalTenThousand, 0, "〇"},
  });
}

TEST(NumFormat, EveryFormatWritesTheLargestNumber) {
  // The cast assumes that the formats are numbered 0 to 61 without gaps; a format added after
  // those needs a higher bound.
  for (int i = 0; i < 62; ++i) {
    const auto f = static_cast<NumFormat>(i);
    SCOPED_TRACE(std::string(enum_name(f)));
    EXPECT_FALSE(enum_name(f).empty());
    EXPECT_EQ(num_format_from_name(enum_name(f)), f);
    const std::string s = format_number(f, 4294967295u);
    // The size is in UTF-8 bytes, so a CJK character takes three. Without a clamp, a repeating
    // letter format would write about 165 million letters here.
    EXPECT_LE(s.size(), 200u);
  }
}

}  // namespace
}  // namespace tavix::word
