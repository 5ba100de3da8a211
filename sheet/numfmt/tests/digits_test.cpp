// Format digits: 15 significant digits with ties toward zero, the
// fixed-point split, and the General text within a width.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "common/text/tests/expect_results.h"
#include "sheet/numfmt/digits.h"
#include "sheet/numfmt/digits_detail.h"

namespace tavix {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::string digits_of(const Decimal15& d) {
  std::string s;
  for (uint8_t v : d.digits) s += char('0' + v);
  return s;
}

TEST(DecimalDigits15, RoundsToFifteenWithTiesTowardZero) {
  struct Case {
    double x;
    const char* digits;
    int32_t exponent;
  };
  const Case cases[] = {
      {0.1, "100000000000000", -1},
      {std::nextafter(1.0, 0.0), "100000000000000", 0},  // 0.99999999999999988898
      {1000000000000005.0, "100000000000000", 15},       // an exact tie keeps the lower digits
      {1000000000000006.0, "100000000000001", 15},
      {1000000000000015.0, "100000000000001", 15},       // toward zero, not to even
      {999999999999999.5, "999999999999999", 14},        // tie below a power of ten
      {999999999999999.625, "100000000000000", 15},
      {9999999999999996.0, "100000000000000", 16},       // carries into a new digit
      {1.005, "100500000000000", 0},                     // 1.00499999999999989...
      {0.1 + 0.2, "300000000000000", -1},
      {1.0 / 3.0, "333333333333333", -1},
      {2.0 / 3.0, "666666666666667", -1},
      {123456789012345678.0, "123456789012346", 17},
      {5e-324, "494065645841247", -324},
      {std::numeric_limits<double>::max(), "179769313486232", 308},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    Decimal15 d = decimal_digits15(c.x);
    EXPECT_EQ(digits_of(d), c.digits);
    EXPECT_EQ(d.exponent, c.exponent);
  }
  for (double bad : {0.0, -0.0, -1.0, kInf, -kInf, kNaN}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(decimal_digits15(bad), Decimal15{});
  }
}

// The fast path decides most numbers from their shortest text; it must give
// exactly what the three literal steps give, ties included.
TEST(DecimalDigits15, FastPathMatchesTheLiteralSteps) {
  std::mt19937_64 rng(20240611);
  auto check = [](double x) {
    Decimal15 fast = decimal_digits15(x);
    Decimal15 slow = numfmt_detail::decimal_digits15_reference(x);
    if (!(fast == slow)) {
      ADD_FAILURE() << "x = " << x << ": " << digits_of(fast) << "e" << fast.exponent << " vs "
                    << digits_of(slow) << "e" << slow.exponent;
      return false;
    }
    return true;
  };
  for (int i = 0; i < 200000; ++i) {
    // Any positive finite bit pattern.
    double x = std::bit_cast<double>(rng() & 0x7FEFFFFFFFFFFFFFull);
    if (x > 0 && !check(x)) return;
    // Ordinary magnitudes with 16 and 17 digit texts, and every magnitude
    // around the range of the integer path.
    std::uniform_real_distribution<double> u(0, 1e6);
    if (!check(u(rng) + 1e-9)) return;
    double scaled = std::ldexp(u(rng) / 1e6 + 0.5, int(rng() % 80) - 25);
    if (!check(scaled) || !check(std::round(scaled)) || !check(std::round(scaled * 100) / 100)) return;
    // Exact ties: sixteen-digit integers ending in 5, and neighbours.
    uint64_t t = 1000000000000000ull + (rng() % 8000000000000000ull) / 10 * 10 + 5;
    double tie = double(t);
    if (!check(tie) || !check(std::nextafter(tie, 0.0)) || !check(std::nextafter(tie, kInf))) return;
    // Halves scaled by powers of two have long exact expansions ending in 5.
    if (!check(std::ldexp(double(rng() % 100000 + 1), -int(rng() % 60)))) return;
  }
  // The edges of the integer path and of each power of ten.
  for (double edge : {1e-5, std::nextafter(1e-5, 0.0), 1e15, std::nextafter(1e15, 0.0),
                      999999999999999.5, 999999999999999.4, 0.1, 1e-4, 99999.99999999999}) {
    if (!check(edge)) return;
  }
  for (int p = -8; p <= 16; ++p) {
    double ten = std::pow(10.0, p);
    if (!check(ten) || !check(std::nextafter(ten, 0.0)) || !check(std::nextafter(ten, kInf))) return;
  }
}

TEST(SignificantDigits, CorrectlyRoundedDigits) {
  auto s = significant_digits(1.0 / 3.0, 5);
  EXPECT_EQ(s.digits, "33333");
  EXPECT_EQ(s.exponent, -1);
  EXPECT_EQ(significant_digits(2.5, 1).digits, "2");  // ties to even
  EXPECT_EQ(significant_digits(-1234.5, 4).digits, "1234");
  EXPECT_EQ(significant_digits(-1234.5, 4).exponent, 3);
  // The exact expansion of 0.1 has 55 significant digits.
  auto exact = significant_digits(0.1, 800);
  EXPECT_EQ(exact.digits.size(), 800u);
  EXPECT_EQ(exact.digits.substr(0, 55), "1000000000000000055511151231257827021181583404541015625");
  EXPECT_EQ(exact.digits.find_first_not_of('0', 55), std::string::npos);
  EXPECT_EQ(significant_digits(kNaN, 3).digits, "000");
  EXPECT_EQ(significant_digits(5, 0).digits, "5");  // n clamped to 1
}

TEST(FixedDigits, SplitsRoundedHalfUp) {
  struct Case {
    double x;
    uint32_t decimals;
    const char* integer;
    const char* fraction;
  };
  const Case cases[] = {
      {1.005, 2, "1", "01"},
      {2.675, 2, "2", "68"},
      {0.06, 1, "", "1"},
      {0.04, 1, "", "0"},
      {0.5, 0, "1", ""},
      {0.4, 0, "", ""},
      {0.05, 0, "", ""},  // two places below the units: no digit remains
      {1e20, 0, "100000000000000000000", ""},
      {0, 3, "", "000"},
      {-5, 2, "", "00"},
      {kNaN, 2, "", "00"},
      {9.9999, 2, "10", "00"},
      {999.5, 0, "1000", ""},
      {0.000123, 5, "", "00012"},
      {123456789012345.6, 1, "123456789012346", "0"},  // 15 digits, then zeros
      {1234.5678, 6, "1234", "567800"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << " with " << c.decimals);
    FixedSplit s = fixed_digits(c.x, c.decimals);
    EXPECT_EQ(s.integer, c.integer);
    EXPECT_EQ(s.fraction, c.fraction);
  }
  EXPECT_EQ(fixed_digits(kInf, 5000).fraction.size(), 1600u);
  EXPECT_EQ(fixed_digits(1.5, 4000000000u).fraction.size(), 1600u);  // bounded, not 4 GB
  FixedSplit wide = fixed_digits(0.5, 450);  // beyond 400 decimals: zeros appended
  EXPECT_EQ(wide.fraction.size(), 450u);
  EXPECT_EQ(wide.fraction.substr(0, 2), "50");
  EXPECT_EQ(wide.fraction.find_first_not_of('0', 1), std::string::npos);
}

TEST(SplitFixedDigits, ExponentGivenSeparately) {
  Decimal15 d = decimal_digits15(9.87);
  EXPECT_EQ(split_fixed_digits(d, 0, 1).integer, "9");
  EXPECT_EQ(split_fixed_digits(d, 0, 1).fraction, "9");
  EXPECT_EQ(split_fixed_digits(d, 2, 0).integer, "987");
  EXPECT_EQ(split_fixed_digits(d, -1, 0).integer, "1");  // l = -1 and d1 >= 5
  EXPECT_EQ(split_fixed_digits(decimal_digits15(4.9), -1, 0).integer, "");
  EXPECT_EQ(split_fixed_digits(d, 5, 0).integer, "987000");
  // Absurd exponents are clamped, not allocated.
  EXPECT_EQ(split_fixed_digits(d, 2147483647, 0).integer.size(), 2001u);
  EXPECT_EQ(split_fixed_digits(d, -2147483647, 3).fraction, "000");
}

TEST(FitGeneralText, WithinAWidth) {
  const auto f = [&](const auto& v, const auto& width) { return fit_general_text(v, width); };
  expect_calls<double, uint32_t, std::optional<std::string>>(f, {
      {0, 11, "0"},
      {-0.0, 11, "0"},
      {1.0 / 3.0, 11, "0.333333333"},
      {2.0 / 3.0, 11, "0.666666667"},
      {1234567.891, 11, "1234567.891"},
      {-1234567.891, 11, "-1234567.89"},
      {12345678901, 11, "12345678901"},
      {123456789012, 11, "1.23457E+11"},
      {0.0001, 11, "0.0001"},
      {0.00001, 11, "1E-05"},
      {1e15, 11, "1E+15"},
      {99999999999.5, 11, "1E+11"},
      {-0.123456789, 10, "-0.1234568"},
      {1e-300, 11, "1E-300"},
      {5e-324, 11, "4.9407E-324"},
      {-1.5e300, 11, "-1.5E+300"},
      {0.5, 1, "1"},  // no decimals fit: rounds to 1
      {0.4, 1, std::nullopt},  // rounds to zero, and "4E-01" is too wide
      {7, 1, "7"},
      {123456789012, 4, std::nullopt},
      {0, 0, std::nullopt},
      {kNaN, 11, std::nullopt},
      {kInf, 11, std::nullopt},
      // A huge width stops after the fifteen digits instead of counting down.
      {1.0 / 3.0, 4000000000u, "0.333333333333333"},
      {-1e300, 4000000000u, "-1" + std::string(300, '0')},
  });
}

}  // namespace
}  // namespace tavix
