// Complex numbers as text: the reader's split rules and failures, the
// writer's 15-digit clean-up and unit coefficients, suffix handling, and
// the arithmetic functions.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "sheet/functions/detail/eng_complex.h"
#include "sheet/functions/detail/eng_shared.h"
#include "sheet/functions/tests/math_test_support.h"

namespace tavix {
namespace {

using namespace mathtest;

Value T(const char* s) { return Value::text_from_str(s); }


// The reader must consume the whole text, with no blanks on either side and at most one leading
// sign. Forms that the C library's strtod takes, such as inf, nan and 0x10, are refused, and 1e400
// is a failure rather than infinity.
TEST(EngineeringComplex, ParsePlainNumber) {
  using eng::parse_plain_number;
  // A want of nullopt means that the text must be refused.
  struct Case {
    const char* text;
    std::optional<double> want;
  };
  const std::vector<Case> cases = {
      {"1.5e3", 1500}, {"-2", -2},         {"+.5", 0.5},        {"5.", 5},
      {"1E-2", 0.01},  {" 1", std::nullopt}, {"1 ", std::nullopt}, {"1e400", std::nullopt},
      {"", std::nullopt}, {"e", std::nullopt}, {".", std::nullopt}, {"+-1", std::nullopt},
      {"--1", std::nullopt}, {"1e", std::nullopt}, {"1..2", std::nullopt}, {"inf", std::nullopt},
      {"nan", std::nullopt}, {"0x10", std::nullopt}, {"1,5", std::nullopt},
      {"\xC2\xA0" "1", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto got = parse_plain_number(c.text);
    // Presence is asserted first so that *got below is not read from an empty optional.
    ASSERT_EQ(got.has_value(), c.want.has_value());
    if (c.want) {
      EXPECT_EQ(*got, *c.want);
    }
  }
}

TEST(EngineeringComplex, FormatComplex) {
  using eng::format_complex;
  struct Case {
    double re, im;
    char suffix;
    Value want;
  };
  // Zero parts vanish, a coefficient of 1 or -1 leaves just the sign and suffix, and 0 with 0
  // still prints "0", without a minus for negative zeros. 0.1 + 0.2 is 0.30000000000000004 in
  // doubles and prints as 0.3, while 1e-17 is small but not zero and so stays. A part that is
  // infinite or NaN gives #NUM!.
  const std::vector<Case> cases = {
      {3, 4, 'i', T("3+4i")},
      {3, -4, 'i', T("3-4i")},
      {0, 1, 'i', T("i")},
      {0, -1, 'j', T("-j")},
      {3, 1, 'i', T("3+i")},
      {3, 0, 'i', T("3")},
      {0, 0, 'i', T("0")},
      {-0.0, -0.0, 'i', T("0")},
      {0.1 + 0.2, 0, 'i', T("0.3")},
      {1, 1e-17, 'i', T("1+1E-17i")},
      {2, 1.0000000000000002, 'i', T("2+i")},  // the 15-digit cut meets 1
      {1e20, -2.5, 'j', T("1E+20-2.5j")},
      {INFINITY, 0, 'i', NUM},
      {0, NAN, 'i', NUM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.re) + " " + std::to_string(c.im));
    // The suffix comes first in the call although the struct lists it last.
    expect_same(format_complex(c.suffix, c.re, c.im), c.want);
  }
}

TEST(EngineeringComplex, BuildingAndReadingParts) {
  // A sign that belongs to an exponent does not split the text: "2e+3+4i" is 2000 and 4, and
  // "1e+5i" is purely imaginary. Text that cannot be read is #NUM!, whereas a boolean is #VALUE!.
  // COMPLEX takes lower-case i or j, and an empty or blank suffix means i. Squaring 1e300 would
  // overflow, so IMABS must reach its result without doing that.
  run_cases({
      {"COMPLEX", {3, 4}, T("3+4i")},
      {"COMPLEX", {3, -1, "j"}, T("3-j")},
      {"COMPLEX", {0, 1}, T("i")},
      {"COMPLEX", {0, -1}, T("-i")},
      {"COMPLEX", {0, 2.5}, T("2.5i")},
      {"COMPLEX", {1.5, 0}, T("1.5")},
      {"COMPLEX", {0, 0}, T("0")},
      {"COMPLEX", {3, 4, ""}, T("3+4i")},
      {"COMPLEX", {3, 4, cell(blank())}, T("3+4i")},
      {"COMPLEX", {3, 4, blank()}, T("3+4i")},
      {"COMPLEX", {3, 4, "I"}, VAL},
      {"COMPLEX", {3, 4, "J"}, VAL},
      {"COMPLEX", {3, 4, "ij"}, VAL},
      {"COMPLEX", {3, 4, NA}, NA},
      {"COMPLEX", {"x", NA}, VAL},
      {"IMAGINARY", {"1e+5i"}, 100000},
      {"IMAGINARY", {"1E-5j"}, 1e-5},
      {"IMREAL", {"2e+3+4i"}, 2000},
      {"IMREAL", {"-3-4i"}, -3},
      {"IMAGINARY", {"-3-4i"}, -4},
      {"IMAGINARY", {"-4i"}, -4},
      {"IMAGINARY", {"i"}, 1},
      {"IMAGINARY", {"-i"}, -1},
      {"IMAGINARY", {"+i"}, 1},
      {"IMAGINARY", {"3+i"}, 1},
      {"IMAGINARY", {"3-j"}, -1},
      {"IMAGINARY", {"5i"}, 5},
      {"IMREAL", {""}, 0},
      {"IMREAL", {5}, 5},
      {"IMREAL", {"5"}, 5},
      {"IMREAL", {blank()}, 0},
      {"IMREAL", {"3 + 4i"}, NUM},
      {"IMREAL", {"3+4I"}, NUM},
      {"IMREAL", {"3+4k"}, NUM},
      {"IMREAL", {"1+2+3i"}, NUM},
      {"IMREAL", {"3+-4i"}, NUM},
      {"IMREAL", {"ii"}, NUM},
      {"IMREAL", {"e"}, NUM},
      {"IMREAL", {B(true)}, VAL},
      {"IMREAL", {REF}, REF},
      {"IMABS", {"3+4i"}, 5},
      {"IMABS", {"1e300+1e300i"}, std::hypot(1e300, 1e300)},  // no overflow on the way
      {"IMARGUMENT", {0}, DIV0},
      {"IMARGUMENT", {-1}, std::numbers::pi},
      {"IMARGUMENT", {"-j"}, -std::numbers::pi / 2},
      {"IMCONJUGATE", {"3+4j"}, T("3-4j")},
      {"IMCONJUGATE", {5}, T("5")},
      {"IMCONJUGATE", {"-i"}, T("i")},
  });
}

TEST(EngineeringComplex, Arithmetic) {
  // Two different suffixes in one call are #VALUE!, but a real operand has none, so 2 and "1+j"
  // add to 3+j in either order. Binary rounding must not show in the text: 0.3 - 0.1 is just under
  // 0.2 and prints as 0.2, and 0.6 + 0.3 + 0.1 prints as a plain i. Blank cells in a range are
  // skipped, and the first failing cell decides the error. (1+i) / (1-i) = (1+i)^2 / 2 = i.
  run_cases({
      {"IMSUB", {"0.3+i", "0.1+i"}, T("0.2")},
      {"IMSUB", {"3+4j", 1}, T("2+4j")},
      {"IMSUB", {1, "3+4j"}, T("-2-4j")},
      {"IMSUB", {"1+i", "1+j"}, VAL},
      {"IMSUB", {"x", NA}, NUM},  // the first failure wins
      {"IMSUM", {"0.6i", "0.3i", "0.1i"}, T("i")},
      {"IMSUM", {"1+i", "2-j"}, VAL},
      {"IMSUM", {"1+j", 2}, T("3+j")},
      {"IMSUM", {2, "1+j"}, T("3+j")},
      {"IMSUM", {range({{"1+i", blank()}, {blank(), "2"}})}, T("3+i")},
      {"IMSUM", {blank(), 1}, T("1")},
      {"IMSUM", {range({{"1", B(true)}})}, VAL},
      {"IMSUM", {range({{"1", NA, "x"}})}, NA},
      {"IMSUM", {arr({{"1", "2j"}}), "3i"}, VAL},
      {"IMPRODUCT", {"1+i", "1-i"}, T("2")},
      {"IMPRODUCT", {"2j", "3j"}, T("-6")},
      {"IMPRODUCT", {range({{"i", "i"}, {"i", "i"}})}, T("1")},
      {"IMDIV", {"1+i", "1-i"}, T("i")},
      {"IMDIV", {"1+i", 0}, NUM},
      {"IMDIV", {"-6", "2j"}, T("3j")},
      {"IMDIV", {"1e300", "1e-300"}, NUM},
      {"IMDIV", {DIV0, 1}, DIV0},
  });
}

}  // namespace
}  // namespace tavix
