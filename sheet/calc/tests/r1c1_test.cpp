#include "sheet/calc/r1c1.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace tavix {
namespace {

// Results as one text: the A1 text, "not" or "#REF!".
std::string convert(std::string_view text, uint32_t row, uint32_t col) {
  R1C1Conversion r = r1c1_text_to_a1(text, row, col);
  switch (r.status) {
    case R1C1Conversion::Status::Converted: return r.a1;
    case R1C1Conversion::Status::NotR1C1: return "not";
    case R1C1Conversion::Status::Failed: return std::string(error_literal(r.error));
  }
  return "?";
}

TEST(R1C1Text, ConvertsRelativeToTheCalculatedCell) {
  // The text and what it converts to; the formula sits in C5: row index 4,
  // column index 2.
  const std::pair<const char*, const char*> cases[] = {
      {"R1C1", "$A$1"},
      {"r2c3", "$C$2"},
      {"RC", "C5"},
      {"R[1]C[-1]", "B6"},
      {"R[-1]C", "C4"},
      {"R5C[2]", "E$5"},
      {"R[+2]C+3", "$C7"},
      {"Sheet2!R1C1:R[1]C[1]", "Sheet2!$A$1:D6"},
      {"'a!b'!RC", "'a!b'!C5"},  // the prefix is everything up to the last "!"
      {"R1048576C16384", "$XFD$1048576"},
      {"R[1048571]C[16381]", "XFD1048576"},
      // Off the sheet.
      {"R0C1", "#REF!"},
      {"R1C0", "#REF!"},
      {"R[-5]C", "#REF!"},
      {"RC[16382]", "#REF!"},
      {"R1048577C1", "#REF!"},
      {"R[-9223372036854775808]C", "#REF!"},
      {"R[9223372036854775807]C", "#REF!"},
      {"R0C1:RX", "#REF!"},   // the failure wins over a side that is not R1C1
      {"RX:R0C1", "#REF!"},
      // Not R1C1: the caller reads the text as A1.
      {"A1", "not"},
      {"R1", "not"},
      {"R1:R3", "not"},
      {"R[x]C1", "not"},
      {"R[]C", "not"},
      {"R[+]C", "not"},
      {"R[-]C", "not"},
      {"R[1C", "not"},
      {"R+C1", "not"},
      {"R-1C1", "not"},
      {"R1C1 ", "not"},
      {"R4294967296C1", "not"},           // does not fit 32 bits
      {"R[9223372036854775808]C", "not"},  // does not fit 64 bits
      {"", "not"},
      {"!", "not"},
      {"R1C1:R2C2:R3C3", "not"},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(convert(text, 4, 2), expected);
  }
}

TEST(R1C1Text, PartsReportTheirKind) {
  using S = R1C1Part::Status;
  EXPECT_EQ(parse_r1c1_part("", 7, 10).status, S::Relative);
  EXPECT_EQ(parse_r1c1_part("", 10, 10).status, S::OutOfRange);
  EXPECT_EQ(parse_r1c1_part("[2]", 7, 10).index, 9u);
  EXPECT_EQ(parse_r1c1_part("[3]", 7, 10).status, S::OutOfRange);
  R1C1Part abs = parse_r1c1_part("10", 0, 10);
  EXPECT_EQ(abs.status, S::Absolute);
  EXPECT_EQ(abs.index, 9u);
  EXPECT_EQ(parse_r1c1_part("11", 0, 10).status, S::OutOfRange);
  EXPECT_EQ(parse_r1c1_part("+", 0, 10).status, S::Invalid);
}

}  // namespace
}  // namespace tavix
