// Whole decimal numbers: read as digits after one optional plus sign, within
// the type; written as digits after a minus sign when negative.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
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

}  // namespace
}  // namespace tavix
