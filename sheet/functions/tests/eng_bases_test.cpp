// Number-base conversions and bitwise functions: the two's-complement
// boundaries of each base, how each kind of source value is read, the places
// argument and the order in which failures are reported.
#include <gtest/gtest.h>

#include "sheet/functions/detail/eng_shared.h"
#include "sheet/functions/tests/math_test_support.h"

namespace tavix {
namespace {

using namespace mathtest;

// Checks conversions between number bases and the bit functions through tables run by name, then
// the shared formatting routine directly. Reading a based text comes first, writing one second,
// and conversions between two based forms pass through both steps, so their rows depend on the
// earlier rules. T builds the expected text values; the order of failures matters because it
// decides which error a call with two bad arguments reports.
Value T(const char* s) { return Value::text_from_str(s); }

// Only a text of the full ten digits can be negative. For binary, 1111111111 is 1023 - 1024 = -1
// and 1000000000 is 512 - 1024 = -512, while nine ones are plain 511. A number is read by its
// decimal digits, so 101 means binary 5 and 100 in HEX2DEC means 256. The length limit counts
// leading zeros, so eleven characters fail even when the value is small.
TEST(EngineeringBases, ReadingBasedTexts) {
  run_cases({
      {"BIN2DEC", {"1111111111"}, -1},
      {"BIN2DEC", {"0111111111"}, 511},
      {"BIN2DEC", {"111111111"}, 511},
      {"BIN2DEC", {"1000000000"}, -512},
      {"BIN2DEC", {""}, 0},
      {"BIN2DEC", {blank()}, 0},
      {"BIN2DEC", {cell(blank())}, 0},
      {"BIN2DEC", {" 101 "}, 5},
      {"BIN2DEC", {"\xC2\xA0" "101\t"}, 5},  // any Unicode white space is trimmed
      {"BIN2DEC", {101}, 5},
      {"BIN2DEC", {arr({{"11", "x"}})}, arr({{3, NUM}})},  // lifted
      {"BIN2DEC", {"+101"}, NUM},
      {"BIN2DEC", {"-1"}, NUM},
      {"BIN2DEC", {"-"}, NUM},
      {"BIN2DEC", {"12"}, NUM},
      {"BIN2DEC", {"1 01"}, NUM},
      {"BIN2DEC", {"10000000000"}, NUM},  // 11 characters
      {"BIN2DEC", {"00000000001"}, NUM},
      {"BIN2DEC", {B(true)}, VAL},
      {"BIN2DEC", {1.5}, NUM},
      {"BIN2DEC", {-1}, NUM},
      {"BIN2DEC", {NA}, NA},
      {"HEX2DEC", {"ff"}, 255},
      {"HEX2DEC", {"FFFFFFFFFF"}, -1},
      {"HEX2DEC", {"8000000000"}, -549755813888.0},
      {"HEX2DEC", {"7FFFFFFFFF"}, 549755813887.0},
      {"HEX2DEC", {"FFFFFFFFF"}, 68719476735.0},  // 9 digits stay positive
      {"HEX2DEC", {"0FFFFFFFFF"}, 68719476735.0},
      {"HEX2DEC", {"G"}, NUM},
      {"HEX2DEC", {100}, 256},
      {"OCT2DEC", {"7777777777"}, -1},
      {"OCT2DEC", {"4000000000"}, -536870912},
      {"OCT2DEC", {"3777777777"}, 536870911},
      {"OCT2DEC", {"8"}, NUM},
  });
}

TEST(EngineeringBases, WritingBasedTexts) {
  // DEC2BIN covers -512 to 511. Places pads with zeros and must leave room: 5 needs three digits,
  // so 3 works and 2 is #NUM!. A negative result fills ten digits whatever places says. Between
  // bases the value is kept, not the digits: binary 1111111111 is -1 and so becomes ten F digits,
  // and FFFFFFFE00 is -512, the lowest value binary can hold.
  run_cases({
      {"DEC2BIN", {-512}, T("1000000000")},
      {"DEC2BIN", {511}, T("111111111")},
      {"DEC2BIN", {512}, NUM},
      {"DEC2BIN", {-513}, NUM},
      {"DEC2BIN", {5, 8}, T("00000101")},
      {"DEC2BIN", {5, 3}, T("101")},
      {"DEC2BIN", {5, 2}, NUM},
      {"DEC2BIN", {5, 0}, NUM},
      {"DEC2BIN", {5, 11}, NUM},
      {"DEC2BIN", {5, 3.9}, T("101")},
      {"DEC2BIN", {5, cell(blank())}, NUM},  // an empty cell is places 0
      {"DEC2BIN", {5, blank()}, T("101")},    // a left-out argument is no places
      {"DEC2BIN", {-1, 3}, T("1111111111")},  // places ignored for negatives
      {"DEC2BIN", {-1, 99}, T("1111111111")},
      {"DEC2BIN", {-0.5}, T("0")},
      {"DEC2BIN", {"12"}, T("1100")},
      {"DEC2BIN", {"x"}, VAL},
      {"DEC2BIN", {B(false)}, VAL},
      {"DEC2BIN", {blank()}, T("0")},
      {"DEC2BIN", {1000, "x"}, VAL},  // the places error before the range error
      {"DEC2BIN", {2e15}, NUM},
      {"DEC2BIN", {NA, "x"}, NA},
      {"DEC2HEX", {255, 10}, T("00000000FF")},
      {"DEC2HEX", {-549755813888.0}, T("8000000000")},
      {"DEC2HEX", {549755813888.0}, NUM},
      {"DEC2HEX", {1e15}, NUM},
      {"DEC2OCT", {-1}, T("7777777777")},
      {"DEC2OCT", {8, 2}, T("10")},
      {"BIN2HEX", {"1111111111"}, T("FFFFFFFFFF")},
      {"BIN2HEX", {"1010", 4}, T("000A")},
      {"BIN2HEX", {"12", "x"}, NUM},  // the text is read before the places
      {"BIN2HEX", {"1010", "x"}, VAL},
      {"BIN2OCT", {"1000000000"}, T("7777777000")},
      {"OCT2BIN", {"7777777000"}, T("1000000000")},
      {"OCT2BIN", {"1000"}, NUM},
      {"OCT2BIN", {"777"}, T("111111111")},
      {"OCT2HEX", {"7777777777"}, T("FFFFFFFFFF")},
      {"HEX2BIN", {"1FF"}, T("111111111")},
      {"HEX2BIN", {"200"}, NUM},
      {"HEX2BIN", {"FFFFFFFE00"}, T("1000000000")},
      {"HEX2BIN", {"FFFFFFFDFF"}, NUM},
      {"HEX2OCT", {"FFFFFFFFFF"}, T("7777777777")},
      {"HEX2OCT", {"FFE0000000"}, T("4000000000")},
      {"HEX2OCT", {"FFDFFFFFFF"}, NUM},
  });
}

TEST(EngineeringBases, FormatBaseText) {
  using eng::format_base_text;
  struct Case {
    int64_t value;
    int base;
    // No value here means the shortest text, which differs from 0.0, a given count that is
    // refused.
    std::optional<double> places;
    Value want;
  };
  // 255 in binary needs eight digits and cannot fit in 4 places. The octal pair marks the upper
  // limit: 536870911 is 2^29 - 1, and one more is refused.
  const std::vector<Case> cases = {
      {-1, 2, std::nullopt, T("1111111111")},
      {511, 2, std::nullopt, T("111111111")},
      {512, 2, std::nullopt, NUM},
      {10, 16, 4.0, T("000A")},
      {10, 16, 0.0, NUM},
      {10, 16, 11.0, NUM},
      {255, 2, 4.0, NUM},
      {-1, 16, 2.0, T("FFFFFFFFFF")},
      {0, 8, std::nullopt, T("0")},
      {0, 8, 10.0, T("0000000000")},
      {536870911, 8, std::nullopt, T("3777777777")},
      {536870912, 8, std::nullopt, NUM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + " base " + std::to_string(c.base));
    expect_same(format_base_text(c.value, c.base, c.places), c.want);
  }
}

TEST(EngineeringBits, OperandsAndShifts) {
  // Operands and results are limited to 2^48 - 1 = 281474976710655. So 1 shifted left by 47 fits
  // and by 48 does not, and 3 by 46 gives 2^47 + 2^46 = 211106232532992. The shift itself may
  // reach 53 either way, checked even when the result would be 0, as in 4 shifted right by 54. A
  // negative shift reverses the direction. A fractional shift is truncated, 1.9 to 1, but a
  // fractional operand of BITOR is #NUM!.
  run_cases({
      {"BITAND", {12, 10}, 8},
      {"BITOR", {12, 10}, 14},
      {"BITXOR", {5, 3}, 6},
      {"BITAND", {281474976710655.0, 281474976710655.0}, 281474976710655.0},
      {"BITAND", {281474976710656.0, 1}, NUM},
      {"BITAND", {1, 281474976710656.0}, NUM},
      {"BITAND", {-1, DIV0}, NUM},  // the first is refused before the second is read
      {"BITAND", {1, DIV0}, DIV0},
      {"BITOR", {1.5, 1}, NUM},
      {"BITOR", {"3", 4}, 7},
      {"BITOR", {"x", 4}, VAL},
      {"BITLSHIFT", {1, 47}, 140737488355328.0},
      {"BITLSHIFT", {1, 48}, NUM},
      {"BITLSHIFT", {3, 46}, 211106232532992.0},
      {"BITLSHIFT", {3, 47}, NUM},
      {"BITLSHIFT", {0, 53}, 0},
      {"BITLSHIFT", {4, -1}, 2},
      {"BITLSHIFT", {5, 1.9}, 10},
      {"BITLSHIFT", {1, 54}, NUM},
      {"BITLSHIFT", {1, -54}, NUM},
      {"BITLSHIFT", {-1, NA}, NUM},
      {"BITLSHIFT", {1, NA}, NA},
      {"BITRSHIFT", {1, 53}, 0},
      {"BITRSHIFT", {4, 54}, NUM},
      {"BITRSHIFT", {1, -3}, 8},
      {"BITRSHIFT", {13, 2}, 3},
      {"BITRSHIFT", {1, -48}, NUM},
      {"BITRSHIFT", {7, 0}, 7},
  });
}

}  // namespace
}  // namespace tavix
