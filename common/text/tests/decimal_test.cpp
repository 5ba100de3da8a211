// Whole decimal numbers: read as digits after one optional plus sign, within
// the type; written as digits after a minus sign when negative. Plain
// decimals read in one division give what from_chars gives. Lengths are
// written with at most two decimals, any double as its shortest plain text.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <charconv>
#include <cstdint>
#include <limits>
#include <random>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "common/text/decimal.h"

namespace tavix {
namespace {

TEST(Decimal, UnsignedNumbersAndWhatIsRefused) {
  // Each text and the number it reads as.
  const std::pair<std::string_view, std::optional<std::uint64_t>> cases[] = {
      {"0", 0},
      {"+42", 42},
      {"007", 7},
      {"18446744073709551615", UINT64_MAX},
      {"18446744073709551616", std::nullopt},  // one past the range
      {"", std::nullopt},
      {"+", std::nullopt},
      {"++1", std::nullopt},
      {"-1", std::nullopt},
      {" 1", std::nullopt},
      {"1 ", std::nullopt},
      {"1.5", std::nullopt},
      {"0x10", std::nullopt},
      {"\xD9\xA3", std::nullopt},  // an Arabic-Indic three is no ASCII digit
  };
  for (const auto& [text, value] : cases) {
    SCOPED_TRACE(std::string(text));
    EXPECT_EQ(ascii::parse_unsigned<std::uint64_t>(text), value);
  }
  EXPECT_EQ(ascii::parse_unsigned<std::uint8_t>("255"), std::uint8_t{255});
  EXPECT_EQ(ascii::parse_unsigned<std::uint8_t>("256"), std::nullopt);
  EXPECT_EQ(ascii::parse_unsigned<std::uint32_t>("4294967296"), std::nullopt);
}

TEST(Decimal, WholeNumbersAsText) {
  EXPECT_EQ(ascii::decimal_text(0), "0");
  EXPECT_EQ(ascii::decimal_text(UINT64_MAX), "18446744073709551615");
  EXPECT_EQ(ascii::decimal_text(INT64_MIN), "-9223372036854775808");
  EXPECT_EQ(ascii::decimal_text(std::int16_t{-32768}), "-32768");
  // A byte is a number here, not a character.
  EXPECT_EQ(ascii::decimal_text(std::uint8_t{65}), "65");
}

TEST(Decimal, TwoDecimalTexts) {
  const std::pair<double, std::string_view> cases[] = {
      {0, "0"},
      {12, "12"},
      {100, "100"},  // zeros before the point stay
      {12.5, "12.5"},
      {0.25, "0.25"},
      {3.999, "4"},
      {1.005e-3, "0"},
      {-0.004, "0"},  // rounds to minus zero
      {-0.0, "0"},
      {-2.5, "-2.5"},
      {-1.25, "-1.25"},
      {1e20, "100000000000000000000"},
      {std::numeric_limits<double>::quiet_NaN(), "0"},
      {std::numeric_limits<double>::infinity(), "0"},
      {-std::numeric_limits<double>::infinity(), "0"},
  };
  for (const auto& [value, text] : cases) {
    SCOPED_TRACE(value);
    EXPECT_EQ(ascii::two_decimal_text(value), text);
  }
  // The largest double is written whole: 309 digits.
  EXPECT_EQ(ascii::two_decimal_text(std::numeric_limits<double>::max()).size(), 309u);
  EXPECT_EQ(ascii::two_decimal_text(-std::numeric_limits<double>::max()).size(), 310u);
}

// A fixed count of decimals, as labels write a level ("95.0%") and
// lengths a size ("21.0"): zeros kept, rounded to the nearest (an exact
// half to the even digit), the count kept within 0 to 60 and the largest
// double written whole.
TEST(Decimal, FixedTextKeepsItsDecimals) {
  struct Case {
    double value;
    int decimals;
    std::string text;
  };
  const Case cases[] = {
      {95, 1, "95.0"},   {97.5, 1, "97.5"}, {2.25, 1, "2.2"},  {2.35, 1, "2.4"},
      {0.15, 1, "0.1"},  {-0.04, 1, "-0.0"}, {3, 0, "3"},        {2.5, 0, "2"},
      {0.5, 3, "0.500"}, {1, -2, "1"},       {1, 99, "1." + std::string(60, '0')},
      {std::numeric_limits<double>::infinity(), 1, "inf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + " " + std::to_string(c.decimals));
    EXPECT_EQ(ascii::fixed_decimal_text(c.value, c.decimals), c.text);
  }
  EXPECT_EQ(ascii::fixed_decimal_text(-std::numeric_limits<double>::max(), 60).size(), 310u + 61u);
}

// A text past the range of doubles: an infinity or a zero with its sign,
// told by the power of ten of its first significant digit, as the C
// library reads it in the C locale.
TEST(Decimal, OutOfRangeTextsAreInfinitiesOrZeros) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  const std::pair<std::string_view, double> cases[] = {
      {"1e400", inf},         {"-1e400", -inf},   {"1e-400", 0.0},      {"0.0001e-330", 0.0},
      {"00012.5e308", inf},   {"0.001e312", inf}, {"0.001e-322", 0.0},  {"1E+999999999", inf},
      {"123456e-330", 0.0},   {".5e309", inf},
  };
  for (const auto& [text, value] : cases) {
    SCOPED_TRACE(text);
    double read = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), read);
    EXPECT_EQ(r.ec, std::errc::result_out_of_range);  // the texts from_chars gives no value for
    const double got = ascii::out_of_range_decimal(text);
    EXPECT_EQ(got, value);
    EXPECT_EQ(std::signbit(got), text.starts_with('-'));
  }
}

// The shortest plain text that reads back as the same double: never an
// exponent, never more digits than the round trip needs.
TEST(Decimal, PlainTextIsTheShortestRoundTrip) {
  const std::pair<double, std::string_view> cases[] = {
      {0, "0"},
      {-0.0, "-0"},
      {1, "1"},
      {0.1, "0.1"},
      {-2.5, "-2.5"},
      {1.0 / 3.0, "0.3333333333333333"},
      {1e21, "1000000000000000000000"},
      // Past 2^53 the whole digits are the double's exact value.
      {123456789012345680000.0, "123456789012345683968"},
      {1e-7, "0.0000001"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
  };
  for (const auto& [value, text] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(ascii::plain_decimal_text(value), text);
  }
  // The extremes are written whole and read back as themselves.
  for (const double value : {std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min(),
                             -std::numeric_limits<double>::min()}) {
    const std::string text = ascii::plain_decimal_text(value);
    EXPECT_EQ(text.find('e'), std::string::npos) << text;
    double back = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), back);
    EXPECT_EQ(ec, std::errc()) << text;
    EXPECT_EQ(end, text.data() + text.size()) << text;
    EXPECT_EQ(back, value) << text;
  }
}

TEST(PlusDecimal, DigitsThatFitTheType) {
  EXPECT_EQ(ascii::parse_unsigned<std::uint32_t>("0"), 0u);
  EXPECT_EQ(ascii::parse_unsigned<std::uint32_t>("+7"), 7u);
  EXPECT_EQ(ascii::parse_unsigned<std::uint32_t>("0042"), 42u);
  EXPECT_EQ(ascii::parse_unsigned<std::uint32_t>("4294967295"), 4294967295u);
  EXPECT_FALSE(ascii::parse_unsigned<std::uint32_t>("4294967296"));
  EXPECT_EQ(ascii::parse_unsigned<std::uint64_t>("4294967296"), 4294967296u);
  EXPECT_EQ(ascii::parse_unsigned<std::uint64_t>("+18446744073709551615"), UINT64_MAX);
  EXPECT_FALSE(ascii::parse_unsigned<std::uint64_t>("18446744073709551616"));
}

TEST(PlusDecimal, NothingAroundTheDigits) {
  for (std::string_view text : {"", "+", "++1", "-1", "+-1", " 1", "1 ", "1x", "0x1", "1.0", "1e3"}) {
    EXPECT_FALSE(ascii::parse_unsigned<std::uint32_t>(text)) << text;
    EXPECT_FALSE(ascii::parse_unsigned<std::uint64_t>(text)) << text;
  }
}

// Every text the one-division reading takes must give from_chars's double
// bit for bit; the texts it refuses are those it cannot read exactly.
TEST(Decimal, ExactDecimalsAreWhatFromCharsReads) {
  const auto from_chars = [](std::string_view t) {
    double d = 0;
    const auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), d);
    EXPECT_TRUE(ec == std::errc() && p == t.data() + t.size()) << t;
    return d;
  };
  const auto same = [&](std::string_view t) {
    const auto exact = ascii::exact_decimal(t);
    ASSERT_TRUE(exact) << t;
    EXPECT_EQ(std::bit_cast<uint64_t>(*exact), std::bit_cast<uint64_t>(from_chars(t))) << t;
  };
  for (const std::string_view t :
       {"0", "7", "0.1", "0.3", "1.", ".5", "00012.50", "8219.54", "145578.02", "0.0368", "123456789012345",
        "999999999999999", "0.000000000000001", "1.23456789012345", "000000000000000000001", "0123456789012345",
        "12345678.9012345", "0.0000000000000000000001"})
    same(t);
  // Refused: what needs more than one exact division, and what is not a
  // plain decimal at all.
  for (const std::string_view t : {"", ".", "1..2", "1.2.", "-1", "+1", "1e5", " 1", "1 ", "0x10", "inf", "nan",
                                   "4503599627370497", "9007199254740993.", "1234567890123456", "12345678901234567",
                                   "1.0000000000000001", "0.00000000000000000000001"})
    EXPECT_FALSE(ascii::exact_decimal(t)) << t;
  // Many random decimals of every length the short path and the counting
  // path read.
  std::mt19937_64 random(142);
  for (int k = 0; k < 20000; ++k) {
    std::string t;
    const int whole = int(random() % 12), fraction = int(random() % 12);
    for (int i = 0; i < whole; ++i) t += char('0' + random() % 10);
    if (fraction > 0 || whole == 0) {
      t += '.';
      for (int i = 0; i < std::max(fraction, 1); ++i) t += char('0' + random() % 10);
    }
    if (ascii::exact_decimal(t)) same(t);
    else EXPECT_GT(t.size(), 15u) << t;
  }
}

}  // namespace
}  // namespace tavix
