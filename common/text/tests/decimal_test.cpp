// Unsigned decimal numbers: digits after one optional plus sign, within the type.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/text/decimal.h"

namespace tavix {
namespace {

TEST(Decimal, UnsignedNumbersAndWhatIsRefused) {
  struct Case {
    std::string_view text;
    std::optional<std::uint64_t> value;
  };
  const Case cases[] = {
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
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    EXPECT_EQ(ascii::parse_unsigned<std::uint64_t>(c.text), c.value);
  }
  EXPECT_EQ(ascii::parse_unsigned<std::uint8_t>("255"), std::uint8_t{255});
  EXPECT_EQ(ascii::parse_unsigned<std::uint8_t>("256"), std::nullopt);
  EXPECT_EQ(ascii::parse_unsigned<std::uint32_t>("4294967296"), std::nullopt);
}

}  // namespace
}  // namespace tavix
