// Decimal whole numbers: an optional '+' and digits that fit, nothing else.
#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

#include "common/text/decimal.h"

namespace tavix {
namespace {

TEST(PlusDecimal, DigitsThatFitTheType) {
  EXPECT_EQ(plus_decimal<std::uint32_t>("0"), 0u);
  EXPECT_EQ(plus_decimal<std::uint32_t>("+7"), 7u);
  EXPECT_EQ(plus_decimal<std::uint32_t>("0042"), 42u);
  EXPECT_EQ(plus_decimal<std::uint32_t>("4294967295"), 4294967295u);
  EXPECT_FALSE(plus_decimal<std::uint32_t>("4294967296"));
  EXPECT_EQ(plus_decimal<std::uint64_t>("4294967296"), 4294967296u);
  EXPECT_EQ(plus_decimal<std::uint64_t>("+18446744073709551615"), UINT64_MAX);
  EXPECT_FALSE(plus_decimal<std::uint64_t>("18446744073709551616"));
}

TEST(PlusDecimal, NothingAroundTheDigits) {
  for (std::string_view text : {"", "+", "++1", "-1", "+-1", " 1", "1 ", "1x", "0x1", "1.0", "1e3"}) {
    EXPECT_FALSE(plus_decimal<std::uint32_t>(text)) << text;
    EXPECT_FALSE(plus_decimal<std::uint64_t>(text)) << text;
  }
}

}  // namespace
}  // namespace tavix
