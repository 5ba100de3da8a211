// General number text and rounding to 15 significant digits.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "common/text/tests/expect_results.h"
#include "sheet/core/value.h"

namespace tavix {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct GeneralCase {
  double number;
  const char* text;
};

TEST(FormatGeneralNumber, FixedAndExponentForms) {
  const GeneralCase cases[] = {
      // zero of either sign and the non-finite numbers
      {0.0, "0"},
      {-0.0, "0"},
      {kInf, "0"},
      {-kInf, "0"},
      {kNaN, "0"},
      // fixed form: fifteen significant digits, trailing zeros removed
      {0.1 + 0.2, "0.3"},
      {1.0 / 3.0, "0.333333333333333"},
      {2.0 / 3.0, "0.666666666666667"},
      {-1.5, "-1.5"},
      {100, "100"},
      {12345678.123456789, "12345678.1234568"},
      {1234567890.12345678, "1234567890.12346"},
      {123456789012345.6, "123456789012346"},
      {999999999999999, "999999999999999"},
      {1e14, "100000000000000"},
      {0.000123, "0.000123"},
      {1e-5, "0.00001"},
      {9.99, "9.99"},
      {9.9999999999999999, "10"},  // rounds across a power of ten
      // the 1e-9 boundary on both sides
      {1e-9, "0.000000001"},
      {-1e-9, "-0.000000001"},
      {1.5e-9, "0.0000000015"},
      {1e-10, "1E-10"},
      {0.0000000001, "1E-10"},
      {1.5e-10, "1.5E-10"},
      {-2e-12, "-2E-12"},
      // the 1e15 boundary, and a number that rounds up to sixteen integer
      // digits: shown in exponent form like the numbers above it
      {1e15, "1E+15"},
      {999999999999999.9, "1E+15"},
      {-999999999999999.9, "-1E+15"},
      {999999999999999.4, "999999999999999"},
      {123456789012345678.0, "1.23456789012346E+17"},
      {-123456789012345678.0, "-1.23456789012346E+17"},
      {1e100, "1E+100"},
      {1e-100, "1E-100"},
      {1.7976931348623157e308, "1.79769313486232E+308"},
      {5e-324, "4.94065645841247E-324"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(format_general_number(c.number), c.text);
  }
}

TEST(FormatGeneralNumber, ExponentAlwaysHasTwoDigits) {
  EXPECT_EQ(format_exponent_general(1e5), "1E+05");
  EXPECT_EQ(format_exponent_general(1.25e-7), "1.25E-07");
  EXPECT_EQ(format_exponent_general(1), "1E+00");
}

// The General text carries exactly the 15-digit rounding of the number:
// reading it back gives round_to_15_digits. Catches a wrong count of
// decimals at any magnitude.
TEST(FormatGeneralNumber, ReadsBackAsTheRoundedNumber) {
  std::mt19937_64 rng(20240115);
  std::uniform_real_distribution<double> mantissa(1.0, 10.0);
  std::uniform_int_distribution<int> exponent(-15, 20);
  for (int i = 0; i < 20000; ++i) {
    double d = mantissa(rng) * std::pow(10.0, exponent(rng));
    if (i % 2) d = -d;
    std::string text = format_general_number(d);
    double back = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), back);
    ASSERT_EQ(r.ec, std::errc()) << text;
    ASSERT_EQ(r.ptr, text.data() + text.size()) << text;
    if (std::fabs(round_to_15_digits(d)) >= 1e15 && text.find('E') == std::string::npos) {
      FAIL() << d << " shown in fixed form with sixteen digits: " << text;
    }
    ASSERT_EQ(back, round_to_15_digits(d)) << text;
  }
}

TEST(RoundTo15Digits, Cases) {
  const auto f = [&](const auto& in) { return round_to_15_digits(in); };
  expect_results<double, double>(f, {
      {0.1 + 0.2, 0.3},
      {1.0 / 3.0, 0.333333333333333},
      {123456789012345678.0, 1.23456789012346e17},
      {1 + 4e-15, 1.0},
      {1 + 6e-15, 1.00000000000001},
      // exact ties (sixteen-digit integers) go to the even digit
      {1000000000000005.0, 1000000000000000.0},
      {1000000000000015.0, 1000000000000020.0},
      {-1000000000000025.0, -1000000000000020.0},
      {kInf, kInf},
      {-kInf, -kInf},
  });
  EXPECT_TRUE(std::signbit(round_to_15_digits(-0.0)));
  EXPECT_TRUE(std::isnan(round_to_15_digits(kNaN)));
}

TEST(TrimFractionZeros, OnlyAfterAPoint) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"1.500", "1.5"}, {"2.000", "2"}, {"100", "100"}, {"0.0", "0"},
      {"-0.10", "-0.1"}, {"1.05", "1.05"}, {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    std::string s = c.in;
    trim_fraction_zeros(s);
    EXPECT_EQ(s, c.out);
  }
}

}  // namespace
}  // namespace tavix
