// Typed cell input: every form of number, time and date, the texts that must
// stay texts, and hostile input.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "common/text/tests/expect_results.h"
#include "common/time/clock.h"
#include "common/time/tests/scoped_time_zone.h"
#include "sheet/core/input.h"
#include "sheet/core/text.h"

namespace tavix {
namespace {

// The dollar sign is quoted inside the format code, as literal text. The second form is expected
// once the typed amount has a decimal point, as $5.25 has; $12% and $1e3 take the first.
constexpr std::string_view kCurrency = "\"$\"#,##0";
constexpr std::string_view kCurrencyDecimals = "\"$\"#,##0.00";

// 2025-06-15 12:00 UTC: a year without 29 February.
int64_t june_2025() { return 1749988800000; }

// Pins the clock and the time zone, so month/day dates land in 2025.
class InputTest : public ::testing::Test {
protected:
  test::ScopedTimeZone zone_{"UTC0"};
  ScopedClock clock_{&june_2025};
};

// Takes only dates that the 1900 system has, because the result is dereferenced without a check.
double serial(int64_t y, int64_t m, int64_t d) { return *date_to_serial(false, y, m, d); }

struct NumberCase {
  std::string_view input;
  double value;
  std::string_view format;
};

// Several rows show which rule wins. Each pair of parentheses negates, so ((5)) is 5. A percent
// sign divides by 100 even after a dollar sign, but the currency format stays: $12% is 0.12. 25:00
// is 25/24 of a day in the [h] format, which does not wrap at midnight. Of the two-digit years, 24
// reads as 2024 and 30 as 1930. jan-30 is a day of the clock's year, while feb-30 cannot be a day
// and becomes February 1930.
TEST_F(InputTest, NumbersInEveryTypedForm) {
  // The text 1/2 carries no year, so its serial depends on the pinned clock.
  const double jan2 = serial(2025, 1, 2);
  const NumberCase cases[] = {
      // plain, signs, white space
      {"007", 7, ""},
      {"  12  ", 12, ""},
      {"\xC2\xA0" "12\xE3\x80\x80", 12, ""},
      {".5", 0.5, ""},
      {"5.", 5, ""},
      // The euro after the number, as the euro format shows it, is a
      // currency: the euro format.
      {"5 \xE2\x82\xAC", 5, "#,##0 \xE2\x82\xAC"},
      {"-1,234.5\xE2\x82\xAC", -1234.5, "#,##0.00 \xE2\x82\xAC"},
      {"+5", 5, ""},
      {"- 5", -5, ""},
      {"1e-400", 0, "0.00E+00"},
      {"4.9e-324", 4.9e-324, "0.00E+00"},
      {"1e3", 1000, "0.00E+00"},
      {"2.5E-2", 0.025, "0.00E+00"},
      {"1.7976931348623157e308", 1.7976931348623157e308, "0.00E+00"},
      // thousands separators
      {"1,234.5", 1234.5, "#,##0.00"},
      {"1,234", 1234, "#,##0"},
      {"12,345,678", 12345678, "#,##0"},
      {"1,234.", 1234, "#,##0.00"},
      // percentages
      {"12%", 0.12, "0%"},
      {"1.5%", 0.015, "0.00%"},
      {"50 %", 0.5, "0%"},
      {"1,000%", 10, "0%"},
      {"-3%", -0.03, "0%"},
      // accounting negatives
      {"(5)", -5, ""},
      {"((5))", 5, ""},
      {"( 1,000 )", -1000, "#,##0"},
      {"(12%)", -0.12, "0%"},
      // currency: the dollar sign and the minus in any order
      {"$5", 5, kCurrency},
      {"$5.25", 5.25, kCurrencyDecimals},
      {"$ 1,234.50", 1234.5, kCurrencyDecimals},
      {"$-5", -5, kCurrency},
      {"-$5", -5, kCurrency},
      {"+$-5", -5, kCurrency},
      {"$12%", 0.12, kCurrency},
      {"$1e3", 1000, kCurrency},
      // mixed fractions
      {"1 1/2", 1.5, "# ?/?"},
      {"-1 1/2", -1.5, "# ?/?"},
      {"0 3/4", 0.75, "# ?/?"},
      {"1   1/4", 1.25, "# ?/?"},
      {"(1 1/2)", -1.5, "# ?/?"},
      // times
      {"10:30", 0.4375, "h:mm"},
      {"10:30:15", (10 * 3600 + 30 * 60 + 15) / 86400.0, "h:mm:ss"},
      {"10:30 pm", 0.9375, "h:mm AM/PM"},
      {"10:30:15 AM", (10 * 3600 + 30 * 60 + 15) / 86400.0, "h:mm:ss AM/PM"},
      {"12:00 am", 0, "h:mm AM/PM"},
      {"12:00 pm", 0.5, "h:mm AM/PM"},
      {"5p", 17 / 24.0, "h:mm AM/PM"},
      {"7 a", 7 / 24.0, "h:mm AM/PM"},
      {"25:00", 25 / 24.0, "[h]:mm:ss"},
      {"100:30", 100.5 / 24, "[h]:mm:ss"},
      {"0:00:30.5", 30.5 / 86400, "h:mm:ss"},
      // dates
      {"2024-01-15", 45306, "yyyy-mm-dd"},
      {"1/15/2024", 45306, "m/d/yyyy"},
      {"1.15.2024", 45306, "m/d/yyyy"},
      {"01/15/24", 45306, "m/d/yyyy"},
      {"15-Jan-24", 45306, "d-mmm-yy"},
      {"15-january-2024", 45306, "d-mmm-yy"},
      {"Jan 15, 2024", 45306, "d-mmm-yy"},
      {"15 JAN 2024", 45306, "d-mmm-yy"},
      {"2/29/1900", 60, "m/d/yyyy"},
      {"1900-02-29", 60, "yyyy-mm-dd"},
      {"jan-30", serial(2025, 1, 30), "d-mmm"},  // a day of the month: this year
      {"Jan-29", serial(2025, 1, 29), "d-mmm"},
      {"FEB-01", serial(2025, 2, 1), "d-mmm"},
      {"Feb-1", serial(2025, 2, 1), "d-mmm"},
      {"feb-30", serial(1930, 2, 1), "mmm-yy"},  // no such day: the year
      {"Jan-32", serial(1932, 1, 1), "mmm-yy"},
      {"Jan-00", serial(2000, 1, 1), "mmm-yy"},
      {"Feb-2001", serial(2001, 2, 1), "mmm-yy"},
      {"jan-2024", 45292, "mmm-yy"},
      {"2020-FEB-01", 43862, "d-mmm-yy"},  // year, month name, day
      {"1/2024", 45292, "mmm-yy"},
      {"1/2", jan2, "d-mmm"},
      {"2-Jan", jan2, "d-mmm"},
      {"1 / 2", jan2, "d-mmm"},
      {"12/31/9999", 2958465, "m/d/yyyy"},
      // a date and a time
      {"1/15/2024 10:30", 45306.4375, "m/d/yyyy h:mm"},
      {"Jan 15, 2024 10:30 pm", 45306.9375, "m/d/yyyy h:mm"},
      {"2024-01-15   6:00:00", 45306.25, "m/d/yyyy h:mm"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const CellInput in = parse_cell_input(c.input, false);
    ASSERT_TRUE(in.value.is_number()) << value_kind_name(in.value.kind());
    // Allows a few units in the last place, because percentages and times are computed values and
    // may differ in the final bits.
    EXPECT_DOUBLE_EQ(in.value.as_number(), c.value);
    EXPECT_EQ(in.format, c.format);
    // The coercion of a text reads the same number.
    const auto n = parse_number_text(c.input);
    ASSERT_TRUE(n.has_value());
    EXPECT_DOUBLE_EQ(*n, c.value);
  }
}

// Many rows are near misses of valid forms: 1,2345 has a group of the wrong length, 10000:00
// passes the largest hour 9999, and 15/1/2024 would need the day before the month. 2/29 fails just
// because the clock stands in 2025; the same text is a date in a leap year.
TEST_F(InputTest, TextsThatAreNoNumberStayAsTyped) {
  const std::string_view cases[] = {
      "1,23", "1,2345", "12,34.5", "1,234.5,6", ",123", "\xE2\x82\xAC" "5",  // euro sign first
      "\xE2\x82\xAC", "5 \xE2\x82\xAC\xE2\x82\xAC", "$5 \xE2\x82\xAC",
      "1e400", "1.7976931348623159e308", "inf", "nan", "0x10", "1e", "e5", "1e5e5", "5%%",
      "-$-5", "- $ - 5", "--5", "$", "$-", "()", "( )", "(", ")", "%", "-", "+", "/", ":", "::", "   ",
      "  hello world  ", "2020-feb-30", "1 1/0", "1 1/", "1 1/2/3", "13:00 pm", "10:60", "10:30:60",
      "1:2:3:4", "-1:00", "10000:00", "am", "15/1/2024", "2/30/2024", "2/29", "13/1",
      "1/0", "1/0000", "1/15/1800", "0/1/2024", "2024-13-01", "2024-02-30", "jan-100",
      "jan-1899", "15-Foo-24", "Jan 15", "Jan 15 2024 extra", "ma-2024",
      "1/15/2024 25:61", "1/15/2024 x 10:30", "#N/A!", "TRUEX"};
  for (std::string_view input : cases) {
    SCOPED_TRACE(input);
    const CellInput in = parse_cell_input(input, false);
    ASSERT_TRUE(in.value.is_text()) << value_kind_name(in.value.kind());
    EXPECT_EQ(in.value.as_text(), input);
    EXPECT_TRUE(in.format.empty());
    EXPECT_FALSE(parse_number_text(input).has_value());
  }
}

// A text whose typed form computes an infinity (a mixed fraction
// that overflows, accounting parentheses around one) is no number for any
// reader; typed into a cell it is #NUM!, as a number too large is.
TEST_F(InputTest, TextThatReadsAsInfinityIsNoNumber) {
  // Every part here is a finite double and only the quotient overflows: 1e308 / 1e-308 would be
  // 1e616. A single number that is too large, such as 1e400, is treated differently and stays text
  // in a cell.
  static constexpr std::string_view kInfinite[] = {"1 1e308/1e-308", "-1 1e308/1e-308", "(1 1e308/1e-308)",
                                                   " 1 1e308/1e-308 ", "1e308 1e308/1e-300"};
  for (std::string_view input : kInfinite) {
    SCOPED_TRACE(input);
    EXPECT_FALSE(parse_number_text(input).has_value());
    EXPECT_FALSE(parse_number_text_with_system(input, true).has_value());
    // Trimmed first, so that the spaces around the fourth text cannot be the reason for the
    // refusal.
    EXPECT_FALSE(parse_typed_number(trim_unicode(input), false).has_value());
    const CellInput in = parse_cell_input(input, false);
    ASSERT_TRUE(in.value.is_error());
    EXPECT_EQ(in.value.as_error(), CellError::Num);
  }
  // The largest finite values still read.
  EXPECT_EQ(parse_number_text("1 1e307/1"), 1e307 + 1);
  EXPECT_EQ(parse_number_text("1.7976931348623157e308"), 1.7976931348623157e308);
}

TEST_F(InputTest, LiteralsBeforeNumbers) {
  EXPECT_TRUE(parse_cell_input("", false).value.is_empty());

  struct TextCase {
    std::string_view input, text;
  };
  // One leading apostrophe is dropped and whatever follows is kept as text, with its spaces and
  // further apostrophes. That is how TRUE or 007 can be entered without being converted.
  for (const auto& c : {TextCase{"'007", "007"}, TextCase{"' x ", " x "}, TextCase{"'", ""},
                        TextCase{"'TRUE", "TRUE"}, TextCase{"''1", "'1"}}) {
    SCOPED_TRACE(c.input);
    const CellInput in = parse_cell_input(c.input, false);
    ASSERT_TRUE(in.value.is_text());
    EXPECT_EQ(in.value.as_text(), c.text);
  }

  for (std::string_view t : {"TRUE", "fAlSe", "  true\t"}) {
    SCOPED_TRACE(t);
    const CellInput in = parse_cell_input(t, false);
    ASSERT_TRUE(in.value.is_bool());
    // Derives the expected value from the letters: a T without an F means true, so fAlSe gives
    // false.
    EXPECT_EQ(in.value.as_bool(), t.find_first_of("tT") != std::string_view::npos &&
                                      t.find_first_of("fF") == std::string_view::npos);
  }

  struct ErrorCase {
    std::string_view input;
    CellError error;
  };
  for (const auto& c : {ErrorCase{"#n/a", CellError::NA}, ErrorCase{" #DIV/0! ", CellError::Div0},
                        ErrorCase{"#getting_data", CellError::GettingData}}) {
    SCOPED_TRACE(c.input);
    const CellInput in = parse_cell_input(c.input, false);
    ASSERT_TRUE(in.value.is_error());
    EXPECT_EQ(in.value.as_error(), c.error);
    EXPECT_TRUE(in.format.empty());
  }
}

TEST_F(InputTest, NegativeZeroIsStoredAsZeroAndInfinityAsNum) {
  for (std::string_view t : {"-0", "(0)", "-0.0%", "-$0", "-0 0/1", "(0:00)"}) {
    SCOPED_TRACE(t);
    const CellInput in = parse_cell_input(t, false);
    ASSERT_TRUE(in.value.is_number());
    // 0.0 compares equal to -0.0, so this line alone would let a negative zero through; the sign
    // bit check after it settles that.
    EXPECT_EQ(in.value.as_number(), 0.0);
    EXPECT_FALSE(std::signbit(in.value.as_number()));
  }
  // A fraction whose parts are finite but whose value is not.
  const CellInput in = parse_cell_input("1 1e308/1e-308", false);
  ASSERT_TRUE(in.value.is_error());
  EXPECT_EQ(in.value.as_error(), CellError::Num);
  EXPECT_TRUE(in.format.empty());
}

TEST_F(InputTest, DateSystem1904) {
  // The argument true selects the 1904 system. Dates before 1 January 1904 have no serial there
  // and read as no number, while a bare time such as 10:30 is the same fraction in both systems.
  const auto f = [&](const auto& input) { return parse_number_text_with_system(input, true); };
  expect_results<std::string_view, std::optional<double>>(f, {
      {"1/15/2024", 45306 - 1462},
      {"1904-01-01", 0},
      {"1/2/1904 12:00", 1.5},
      {"2/29/1900", std::nullopt},
      {"12/31/1903", std::nullopt},
      {"12/31/9999", 2957003},
      {"10:30", 0.4375},
  });
}

TEST_F(InputTest, MonthDayDatesUseTheLocalYearOfTheClock) {
  // 2024-12-31 23:30 UTC is already 2025 in Rome.
  ScopedClock new_years_eve([]() -> int64_t { return 1735687800000; });
  zone_.set("CET-1");
  EXPECT_EQ(parse_number_text("1/2"), serial(2025, 1, 2));
  zone_.set("UTC0");
  EXPECT_EQ(parse_number_text("1/2"), serial(2024, 1, 2));
  // 29 February exists only in a leap year of the clock.
  EXPECT_EQ(parse_number_text("2/29"), serial(2024, 2, 29));
  {
    // With a clock before 1970 the reader takes the fallback year 2026 instead of refusing the
    // date.
    ScopedClock before_1970([]() -> int64_t { return -1; });
    EXPECT_EQ(parse_number_text("3-Mar"), serial(2026, 3, 3));
  }
}

TEST(ParseNumberText, TrimsUnicodeWhiteSpaceOnly) {
  const auto f = [&](const auto& input) { return parse_number_text(input); };
  // Some literals are split after the escapes because a hex escape takes in every hex digit that
  // follows it, so an unsplit \x8A50 would be one escape. The last rows show that this reader
  // knows no cell literals (TRUE, #N/A, a leading apostrophe) and that a cut-off UTF-8 sequence is
  // not white space.
  expect_results<std::string_view, std::optional<double>>(f, {
      {" 12 ", 12},
      {"\t\n12\r\v\f", 12},
      {"\xE2\x80\x8A" "50%\xE2\x80\xA9", 0.5},  // U+200A, U+2029
      {"\xC2\x85" "1\xE1\x9A\x80", 1},          // U+0085, U+1680
      {"\xE2\x80\x8B" "12", std::nullopt},      // U+200B ZERO WIDTH SPACE is not White_Space
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"TRUE", std::nullopt},
      {"#N/A", std::nullopt},
      {"'5", std::nullopt},
      {"\xC2", std::nullopt},
      {"12\xC2", std::nullopt},
  });
}

TEST(ParsePlainNumber, WholeTextInTheCForm) {
  // One plus sign may come first, then the number with its own sign.
  const std::pair<std::string_view, double> numbers[] = {
      {"1.5", 1.5}, {"+2", 2}, {"-3e2", -300}, {".5", 0.5}, {"+-1", -1}};
  for (const auto& [text, value] : numbers) EXPECT_EQ(parse_plain_number(text), value) << text;
  // No white space, separators or words; out of range either way.
  for (std::string_view text : {"", "+", "++1", " 1", "1 ", "1,5", "0x10", "inf", "-nan", "1e999", "1e-400", "50%"}) {
    // 1e-400 is refused here although it reads as 0 when typed into a cell: this parser treats
    // underflow as out of range.
    EXPECT_EQ(parse_plain_number(text), std::nullopt) << text;
  }
}

TEST(UndoubleApostrophes, Cases) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"It''s", "It's"}, {"''''", "''"}, {"'''", "''"}, {"'", "'"}, {"a'b", "a'b"}, {"", ""},
  };
  // Pairs are replaced from the left, so of three apostrophes the first two become one and the
  // third stays, which leaves two.
  for (const auto& [in, out] : cases) EXPECT_EQ(undouble_apostrophes(in), out) << in;
}

// Doubling and undoubling are each other's inverse between the quotes; the
// other quote character passes through untouched.
TEST(QuoteDoubled, TextLiteralsAndSheetNames) {
  const std::tuple<std::string_view, char, std::string_view> cases[] = {
      {"say \"hi\"", '"', "\"say \"\"hi\"\"\""}, {"", '"', "\"\""},          {"\"", '"', "\"\"\"\""},
      {"It's", '"', "\"It's\""},                 {"It's", '\'', "'It''s'"}, {"''", '\'', "''''''"},
      {"a\"b", '\'', "'a\"b'"},
  };
  for (const auto& [text, quote, quoted] : cases) {
    SCOPED_TRACE(quoted);
    EXPECT_EQ(quote_doubled(text, quote), quoted);
    // Strips one quote at each end. The shortest quoted form is two quotes, so size() - 2 cannot
    // wrap below zero.
    const std::string_view inside = quoted.substr(1, quoted.size() - 2);
    std::string appended = "x";
    append_doubled(appended, text, quote);
    EXPECT_EQ(appended, "x" + std::string(inside));
    // undouble_apostrophes handles only the single quote, so the way back is checked for that
    // quote alone.
    if (quote == '\'') EXPECT_EQ(undouble_apostrophes(inside), text);
  }
}

TEST(ParseTimeText, ValueAndFlags) {
  struct Case {
    std::string_view input;
    double fraction;
    bool seconds, twelve;
  };
  // Fractions are parts of a day: 10:30:15 is 37815 of 86400 seconds. Before an AM suffix 12
  // counts as hour 0, so 12 AM is 0 and 12:30 a is half an hour. An hour may carry decimals, 1.5:0
  // being ninety minutes.
  const Case cases[] = {
      {"10:30", 0.4375, false, false},
      {" 10:30:15 ", 37815 / 86400.0, true, false},
      {"10:30PM", 0.9375, false, true},
      {"10:30 p", 0.9375, false, true},
      {"12 AM", 0, false, true},
      {"12:30 a", 0.5 / 24, false, true},
      {"11:59:59 pm", 86399 / 86400.0, true, true},
      {"9999:59:59", (9999 * 3600 + 59 * 60 + 59) / 86400.0, true, false},
      {"1.5:0", 1.5 / 24, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const auto t = parse_time_text(c.input);
    ASSERT_TRUE(t.has_value());
    EXPECT_DOUBLE_EQ(t->fraction, c.fraction);
    EXPECT_EQ(t->has_seconds, c.seconds);
    EXPECT_EQ(t->twelve_hour, c.twelve);
  }
  // A bare 10 has neither a colon nor a suffix. 13 is too large for a twelve-hour time, and
  // minutes and seconds end at 59. White space may surround the time or precede the suffix but not
  // follow a colon. inf and 1e400 catch a number parser that lets non-finite hours through.
  for (std::string_view bad : {"", "10", "10:", ":30", "10::30", "1:2:3:4", "13:00 pm", "10:60",
                               "10:30:60", "-1:00", "10000:00", "10: 30", "pm", "10:30 xm",
                               "10:-1", "inf:00", "1e400:00"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(parse_time_text(bad).has_value());
  }
}

TEST_F(InputTest, DateTextAlone) {
  struct Case {
    std::string_view input;
    double serial;
    std::string_view format;
  };
  // parse_date_text puts up with spaces around separators, trailing commas and leading zeros, so
  // 01/015/002024 is still 15 January 2024.
  const Case cases[] = {
      {"2024-1-15,,", 45306, "yyyy-mm-dd"},
      {" 1 - 15 - 2024 ", 45306, "m/d/yyyy"},
      {"January 15 2024", 45306, "d-mmm-yy"},
      {"15,jan,2024", 45306, "d-mmm-yy"},
      {"01/015/002024", 45306, "m/d/yyyy"},
      {"Sept-99", serial(1999, 9, 1), "mmm-yy"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const auto d = parse_date_text(c.input, false);
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->serial, c.serial);
    EXPECT_EQ(d->format, c.format);
  }
  // A numeric form that fits but gives no date stops the search: 15/1 is
  // neither tried as day/month nor as anything else.
  EXPECT_FALSE(parse_date_text("15/1", false).has_value());
  // A date followed by a time is no date text, so a caller has to split off the time first.
  EXPECT_FALSE(parse_date_text("1/15/2024 10:30", false).has_value());
}

TEST(MonthFromName, PrefixesOfThreeLettersOrMore) {
  // A name may stop anywhere from its third letter to its end, so sept passes, but a character
  // that is not part of the name, even a trailing space, makes it fail. Bytes outside ASCII must
  // match nothing.
  const auto f = [&](const auto& input) { return month_from_name(input); };
  expect_results<std::string_view, std::optional<int>>(f, {
      {"jan", 1},          {"JANUARY", 1},        {"Feb", 2},         {"mar", 3},
      {"may", 5},          {"jun", 6},            {"jul", 7},         {"sept", 9},
      {"DecemBer", 12},    {"ma", std::nullopt},  {"", std::nullopt}, {"januaryx", std::nullopt},
      {"jan ", std::nullopt}, {"\xFF\xFE\xFD", std::nullopt}, {"m\xC3\xA4r", std::nullopt},
  });
}

// Every day of two centuries, written the ways a user types dates, reads back
// as the serial of that day.
TEST(DateRoundTrip, TypedDatesGiveTheirSerials) {
  static constexpr std::string_view kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // Counting in a double is exact at this size. Serial 60 is part of the walk: it is written
  // 2/29/1900 and has to read back as 60. Each text spells out its year, so the clock needs no
  // pinning.
  for (double s = 1; s <= serial(2100, 12, 31); ++s) {
    const auto dt = serial_to_datetime(false, s);
    ASSERT_TRUE(dt.has_value());
    const std::string y = std::to_string(dt->year);
    const std::string m = std::to_string(dt->month);
    const std::string d = std::to_string(dt->day);
    const std::string forms[] = {m + "/" + d + "/" + y, y + "-" + m + "-" + d,
                                 d + "-" + std::string(kMonths[dt->month - 1]) + "-" + y};
    for (const std::string& text : forms) {
      const auto n = parse_number_text(text);
      ASSERT_TRUE(n.has_value()) << text;
      ASSERT_EQ(*n, s) << text;
    }
  }
}

// A closed list: a new format that the random texts can produce has to be added here, or
// check_invariants fails. The views point to string literals and stay valid after the return.
std::set<std::string_view> known_formats() {
  return {"",          "0%",       "0.00%",         "\"$\"#,##0",  "\"$\"#,##0.00",
          "#,##0",     "#,##0.00", "0.00E+00",      "# ?/?",       "h:mm",
          "h:mm:ss",   "h:mm AM/PM", "h:mm:ss AM/PM", "[h]:mm:ss", "m/d/yyyy h:mm",
          "d-mmm",     "mmm-yy",   "yyyy-mm-dd",    "m/d/yyyy",    "d-mmm-yy"};
}

// What parse_cell_input must satisfy for any text.
void check_invariants(std::string_view input, const std::set<std::string_view>& formats) {
  // The ASSERT macros return from this function only, so a caller that loops has to ask
  // HasFatalFailure itself.
  const CellInput in = parse_cell_input(input, false);
  ASSERT_TRUE(formats.contains(in.format)) << in.format;
  switch (in.value.kind()) {
    case ValueKind::Empty:
      ASSERT_TRUE(input.empty());
      break;
    case ValueKind::Number: {
      const double v = in.value.as_number();
      ASSERT_TRUE(std::isfinite(v));
      ASSERT_FALSE(v == 0 && std::signbit(v));
      const auto n = parse_number_text(input);
      ASSERT_TRUE(n.has_value());
      ASSERT_EQ(*n, v);
      break;
    }
    case ValueKind::Text:
      // The stored text is the whole input or the input without one leading apostrophe. Nothing is
      // trimmed or repaired, malformed UTF-8 included.
      ASSERT_TRUE(in.value.as_text() == input ||
                  (input.front() == '\'' && in.value.as_text() == input.substr(1)));
      ASSERT_TRUE(in.format.empty());
      break;
    case ValueKind::Bool:
    case ValueKind::Error:
      ASSERT_TRUE(in.format.empty());
      break;
    case ValueKind::Array:
      FAIL() << "typed input never makes an array";
  }
}

// The piece with the zero byte states its length, because a string_view built from a plain literal
// would end before it. Cut-off UTF-8 sequences and lone high bytes are mixed with real separators,
// so they also turn up inside texts that are almost valid.
TEST(InputRobustness, RandomAndMalformedBytes) {
  const auto formats = known_formats();
  // Pieces that steer random texts into every reader, plus raw bytes.
  static constexpr std::string_view kPieces[] = {
      "0",  "1",  "2", "9", "12", "1900", "2024", ",",  ".",    "$",   "%",      "(",
      ")",  "-",  "+", "/", ":",  " ",    " ",    "e",  "E",    "am",  "p",      "jan",
      "Sep", "'", "#", "N/A", "true", "\t", "\xC2\xA0", "\xE3\x80\x80", "\xC2", "\xE2\x80",
      "\xFF", "\x80", std::string_view("\0", 1), "1e400", "1e-400", "/1/"};
  // The seed is fixed and the C++ standard defines the engine's sequence. Picking with % instead
  // of a library distribution keeps the texts the same on every platform.
  std::mt19937_64 rng(20240115);
  std::string s;
  for (int i = 0; i < 200000; ++i) {
    s.clear();
    const int pieces = static_cast<int>(rng() % 12);
    for (int k = 0; k < pieces; ++k) {
      if (rng() % 8 == 0) s.push_back(static_cast<char>(rng() & 0xFF));
      else s += kPieces[rng() % std::size(kPieces)];
    }
    SCOPED_TRACE(testing::PrintToString(s));
    check_invariants(s, formats);
    // A failed ASSERT has only left check_invariants. Without this return the loop would go on and
    // could report the same fault thousands of times.
    if (HasFatalFailure()) return;
    (void)parse_typed_number(s, true);
    (void)parse_time_text(s);
    (void)parse_date_text(s, true);
    (void)month_from_name(s);
  }
}

// The date-and-time reader tries only a few of the spaces; it must agree with
// trying every space from the left.
TEST(InputRobustness, DateTimeSplitMatchesTryingEverySpace) {
  // The reference splits at each plain space from the left and takes the first split where both
  // halves read. Tabs and no-break spaces are no split points but may belong to a half. It rereads
  // the text for every space, which is affordable only because these texts are short.
  auto every_space = [](std::string_view t) -> std::optional<double> {
    for (size_t i = 0; i < t.size(); ++i) {
      if (t[i] != ' ') continue;
      const auto date = parse_date_text(t.substr(0, i), false);
      const auto time = parse_time_text(t.substr(i + 1));
      if (date && time) return date->serial + time->fraction;
    }
    return std::nullopt;
  };
  // Texts shaped like a date, white space, a time and a suffix, with noise
  // and gaps anywhere.
  static constexpr std::string_view kNoise[] = {"", "", "", "x", "12", "15,", "a", "Jan", "1:00"};
  static constexpr std::string_view kDates[] = {"1/15/2024", "Jan 15, 2024", "15 Jan 2024",
                                                "2024-01-15", "Jan 15", "x", ""};
  static constexpr std::string_view kSpaces[] = {" ", "  ", " \xC2\xA0 ", "\t ", " ,", ""};
  static constexpr std::string_view kTimes[] = {"10:30", "1:00:05", "12", "x", "7", ""};
  static constexpr std::string_view kSuffixes[] = {"", "", " pm", "a", " a m", " x"};
  std::mt19937_64 rng(7);
  auto pick = [&](const auto& list) { return list[rng() % std::size(list)]; };
  std::string s;
  int found = 0;
  for (int i = 0; i < 50000; ++i) {
    s.clear();
    s += pick(kNoise);
    s += pick(kSpaces);
    s += pick(kDates);
    s += pick(kSpaces);
    s += pick(kTimes);
    s += pick(kSuffixes);
    s += pick(kSpaces);
    s += pick(kNoise);
    SCOPED_TRACE(testing::PrintToString(s));
    const auto expected = every_space(s);
    const auto got = parse_typed_number(s, false);
    // This format marks a result put together from a date and a time. Only then is the value
    // comparable with the reference; other forms may read the same text differently.
    if (got && got->format == "m/d/yyyy h:mm") {
      ASSERT_TRUE(expected.has_value());
      ASSERT_EQ(got->value, *expected);
      ++found;
    } else if (expected) {
      ASSERT_TRUE(got.has_value());  // an earlier form may read it first
    }
  }
  // Without a lower limit the test could pass although not one text had taken the date-and-time
  // branch above.
  EXPECT_GT(found, 500);  // the generator does reach the reader
}

// Ten megabytes in shapes that would make a careless reader quadratic or
// recurse without bound; each must simply finish.
TEST(InputRobustness, TenMegabyteTexts) {
  const auto formats = known_formats();
  constexpr size_t kSize = 10 * 1024 * 1024;
  auto repeat = [&](std::string_view unit, std::string_view tail = {}) {
    std::string s(unit);
    while (s.size() * 2 <= kSize) s += s;  // doubling: cheap even unoptimised
    while (s.size() + unit.size() <= kSize) s += unit;
    s += tail;
    return s;
  };
  std::vector<std::string> inputs;
  inputs.push_back(repeat(" "));
  inputs.push_back(repeat("1 "));
  inputs.push_back(repeat("a ", "1:00"));
  // Used again below as inputs[3], so its position in the list matters. Five megabytes of spaces
  // lie between the date and the time, and rereading the text at each of them would take quadratic
  // time.
  inputs.push_back(std::string(kSize / 2, ' ') + "1/2" + std::string(kSize / 2, ' ') + "10:30");
  // A reader that recursed for each parenthesis would need about ten million nested calls here.
  inputs.push_back(repeat("(") + repeat(")"));
  inputs.push_back("1" + repeat(",000") + ".5");
  inputs.push_back("1e-" + repeat("9"));
  inputs.push_back(repeat("1:"));
  inputs.push_back(repeat("/"));
  inputs.push_back(repeat("jan "));
  inputs.push_back(repeat("\xC2\xA0"));
  inputs.push_back(repeat("\xFF"));
  inputs.push_back("-" + repeat("-") + " 1/2");
  for (const std::string& s : inputs) {
    // Only the first 16 bytes go into the trace, or a failure message would carry the whole text.
    SCOPED_TRACE(s.substr(0, 16));
    check_invariants(s, formats);
  }
  // Big but well-formed texts still read as what they spell.
  EXPECT_TRUE(parse_cell_input(inputs[3], false).value.is_number());  // a date and a time
  // The 1 stands about ten million places behind the point, far below the smallest double, and the
  // text reads as 0 instead of failing.
  EXPECT_EQ(parse_number_text("0." + repeat("0") + "1"), 0.0);
  EXPECT_FALSE(parse_number_text(repeat("9")).has_value());  // beyond the largest double
  const std::string many_zeros = "1" + std::string(300, '0');
  // A 1 with 300 zeros exceeds the built-in integer types but not a double, so a long run of
  // digits alone is no reason to refuse.
  EXPECT_EQ(parse_number_text(many_zeros), 1e300);
  EXPECT_EQ(parse_number_text(std::string(kSize, '0') + "7"), 7.0);
  // Each pair of parentheses negates once and kSize is even (10485760), so the 5 stays positive.
  // An odd kSize would make the expected value -5.
  const auto nested = parse_typed_number(std::string(kSize, '(') + "5" + std::string(kSize, ')'), false);
  ASSERT_TRUE(nested.has_value());
  EXPECT_EQ(nested->value, 5.0);  // an even number of negations
}

}  // namespace
}  // namespace tavix
