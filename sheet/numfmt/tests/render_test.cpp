// Rendering numbers and other values through parsed formats: section choice,
// signs, digits, grouping, scaling, exponents, fractions, text sections, and
// the TEXT worksheet function's errors.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "sheet/numfmt/render.h"

namespace tavix {
namespace {

// Each test parses a format code, renders a value through it and compares the exact text, so every
// expected string records a rendering rule. Plain numbers mostly go through expect_numbers, which
// runs a table of rows, while colour, fill and overflow are read from the returned struct. The
// format_value tests cover the choice made by the kind of value before any digits are written. The
// format_with_code tests cover the outermost step, which takes the raw code string and may return
// an error in place of text. The last test calls the section renderers directly on a shared
// buffer.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Case {
  const char* code;
  double value;
  const char* text;
};

// Parses and renders each row from scratch and also requires the numeric flag, so only values that
// render as numbers belong in these tables. The checks are EXPECT, not ASSERT, so one bad row does
// not hide the rows after it.
void expect_numbers(std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    // Every row fails at the same source line, so the trace is what tells which code and value
    // went wrong.
    SCOPED_TRACE(testing::Message() << '"' << c.code << "\" with " << c.value);
    FormattedNumber r = format_number(*parse_number_format(c.code), c.value, false);
    EXPECT_EQ(r.text, c.text);
    EXPECT_TRUE(r.numeric);
  }
}

// 1.005 is stored as slightly less than 1.005, so rounding the binary value would give 1.00; the
// expected 1.01 needs rounding on decimal digits. 9.999 rounds to 10.00, which must be
// renormalised to 1.00E+01. For 0.3 the one-digit denominators allow 2/7 (off by 0.014), which
// beats 1/3 (off by 0.033). [h] counts elapsed hours, so 1.5 days are 36.
TEST(FormatNumber, Issue4Examples) {
  expect_numbers({
      {"#,##0.00", 1234.5, "1,234.50"},
      {"0.00", 1.005, "1.01"},
      {"0.00E+00", 9.999, "1.00E+01"},
      {"?/?", 0.3, "2/7"},
      {"[h]:mm", 1.5, "36:00"},
      {"0;-0;-", 0, "-"},
      {"d-mmm-yyyy", 60, "29-Feb-1900"},
  });
}

// Halves round away from zero: 2.5 gives 3, -2.5 gives -3, and -0.05 gives -0.1 at one place.
// Whether a minus is shown depends on the rounded digits, not on the value passed in.
TEST(FormatNumber, DigitsRoundingAndGrouping) {
  expect_numbers({
      {"#,##0.00", -1234.5, "-1,234.50"},
      {"#,##0.00", 0.004, "0.00"},
      {"#,##0.00", -0.004, "0.00"},  // every digit zero: no minus
      {"0.0", -0.04, "0.0"},
      {"0.0", -0.05, "-0.1"},
      {"0", 0.5, "1"},
      {"0", 2.5, "3"},
      {"0", -2.5, "-3"},
      {"#", 0, ""},
      {"#.##", 0.5, ".5"},
      {".00", 12.5, "12.50"},  // integer digits without placeholders go before the point
      {",.00", 1234.5, ",1234.50"},
      {"00.00", 1.5, "01.50"},
      {"0.###", 1.5, "1.5"},
      {"0.???", 1.5, "1.5  "},
      {"0.0#", 2, "2.0"},
      {"000,000", 5, "000,005"},
      {"?,??0", 1234, "1,234"},
      {"?,??0", 5, "    5"},
      {"#,###", 0, ""},
      {"#,##0", 1234567, "1,234,567"},
      {"#,##0.00", 1e20, "100,000,000,000,000,000,000.00"},
      {"0", 123456789012345678.0, "123456789012346000"},  // 15 significant digits
      {"\"Total: \"0", 5, "Total: 5"},
      {"0_);(0)", 5, "5 "},
      {"0_);(0)", -5, "(5)"},
      {"$#,##0", -5, "-$5"},  // the minus goes before literal text
      {"[$\xE2\x82\xAC-410] #,##0.00", 1234.5, "\xE2\x82\xAC 1,234.50"},
      {"\"x\"", -5, "-x"},
  });
}

// Each "%" multiplies by 100 and each comma after the last digit placeholder divides by 1000, all
// before rounding: 1234567890 with two commas is 1234.56789 and shows 1235.
TEST(FormatNumber, ScalingAndPercent) {
  expect_numbers({
      {"0.0%", 0.125, "12.5%"},
      {"0%", 0.07, "7%"},
      {"0.00%", -0.5, "-50.00%"},
      {"0,,", 1234567890, "1235"},
      {"#,##0,", 1234567, "1,235"},
      {"0.0,", 1234, "1.2"},
      {"0%,", 5, "1%"},  // times 100, then divided by 1000: 0.5 rounds up
      {"%", 0.5, "%"},
  });
  // Scaling that leaves the doubles: capped, not infinite or NaN.
  EXPECT_EQ(format_number(*parse_number_format("0" + std::string(200, ',')), 1e300, false).text, "0");
  // Thirty percent signs ask for 1e300 times 1e60, far beyond the range of a double.
  std::string many_percent = "0" + std::string(30, '%');
  FormattedNumber r = format_number(*parse_number_format(many_percent), 1e300, false);
  EXPECT_EQ(r.text.substr(0, 15), "179769313486232");  // the largest double
  // The largest double has 309 integer digits, and every percent sign is still written after them.
  EXPECT_EQ(r.text.size(), 309u + 30u);
}

// The count of integer placeholders sets the exponent's step. "##0.0" has three, so exponents are
// multiples of three: 12345 is 12.345E+3 and shows 12.3E+3, and 0.00012345 is 123.45E-6 and shows
// 123.5E-6. "E+" writes the exponent's sign either way, "E-" only when it is negative.
TEST(FormatNumber, Exponents) {
  expect_numbers({
      {"0.00E+00", 12345, "1.23E+04"},
      {"0.00E+00", 0.000123, "1.23E-04"},
      {"0.00E+00", 0, "0.00E+00"},
      {"0.00E+00", -12345, "-1.23E+04"},
      {"0.00E+00", 1e300, "1.00E+300"},
      {"0.00E+00", 5e-324, "4.94E-324"},
      {"##0.0E+0", 12345, "12.3E+3"},
      {"##0.0E+0", 999999, "1.0E+6"},  // rounding grows the mantissa past three digits
      {"##0.0E+0", 0.00012345, "123.5E-6"},
      {"0.0E-0", 12345, "1.2E4"},
      {"0.0E-0", 0.012345, "1.2E-2"},
      {"0.0e+00", 5, "5.0e+00"},
      {"0E+0", 0.5, "5E-1"},
      {"#E+0", 0, "0E+0"},  // zero's mantissa is one "0" per placeholder
      {"0.00E+", 12345, "1.23E+4"},  // no exponent placeholders: the token shows the digits
      {".0E+0", 12345, "1.2E+4"},
      {"0.00%E+00", 0.5, "5.00%E-01"},  // no percent scaling in scientific form
  });
}

TEST(FormatNumber, Fractions) {
  expect_numbers({
      {"# ?/?", 1.5, "1 1/2"},
      {"# ?/?", 0.5, " 1/2"},
      {"# ?/?", 3, "3    "},
      {"# ?/?", 0, "0    "},
      {"# ?/?", -1.5, "-1 1/2"},  // fractions always take their minus
      {"# ?/?", -3, "-3    "},
      {"?/?", 1.5, "3/2"},
      {"?/?", 0.3, "2/7"},
      {"?/?", 0, "0/1"},
      {"# ?\?/??", 3.14159, "3 14/99"},
      {"# ??\?/???", 3.14159, "3  16/113"},
      {"# ?/8", 1.3, "1 2/8"},
      {"# ?\?/100", 0.5, " 50/100"},
      {"# ?/8", 0.99, "1    "},  // 7.92 eighths round to a whole one
      {"# #/#", 3, "3"},          // no "?": the empty fraction takes no room
      {"0 0/0", 0.5, "0 1/2"},
      {"0 0/0", 2, "2 0/1"},      // a "0" numerator placeholder keeps the fraction
      {"?/??", 0.5, "1/2 "},
      {"?/00", 0.5, "1/02"},
      {"?/1000000000000", 0.5, "500000000/1000000000"},  // the denominator is capped
      {"#,##0 ?/?", 1234.5, "1,234 1/2"},
  });
  // Without integer placeholders a huge number is all numerator.
  EXPECT_EQ(format_number(*parse_number_format("?/?"), 1e300, false).text,
            "1" + std::string(300, '0') + "/1");
}

// Without conditions, two sections split into zero or more and negative, and a third takes zero. A
// negative section writes its own sign, so "0;(0)" gives (3) for -3. An empty section shows
// nothing, while a number that no section accepts falls back to General. General fits its text
// into eleven characters: 1234567.891 just fits, and the twelve digits of 123456789012 switch to
// exponent form.
TEST(FormatNumber, SectionChoice) {
  expect_numbers({
      {"[>=100]0.0;0", 150, "150.0"},
      {"[>=100]0.0;0", 5, "5"},
      {"[>=100]0.0;0", -5, "5"},  // two number sections: no minus
      {"[<0]0;0", -5, "5"},
      {"0;-0;-", -5, "-5"},
      {"0;-0;-", 5, "5"},
      {"0;;", -3, ""},
      {"0;(0)", -3, "(3)"},
      {"0;(0)", 0, "0"},
      {"[>0]0", -5, "-5"},    // condition not met: the General text
      {"[>0]0", 0.5, "1"},
      {"[<0]0", -5, "-5"},    // met, with one section: the minus is added
      {"[>10]\"big\";[<-10]\"small\";\"mid\"", 20, "big"},
      {"[>10]\"big\";[<-10]\"small\";\"mid\"", -20, "small"},
      {"[>10]\"big\";[<-10]\"small\";\"mid\"", 0, "mid"},
      {"[>10]\"big\";[<-10]\"small\"", 0, "0"},  // section 3 missing: General text
      {"0;[<-10]\"small\"", -20, "small"},         // condition on section 2 only
      {"0;[<-10]\"small\"", -5, "5"},
      {"@", 12345, "12345"},  // no number section
      {"0.00;@", 3, "3.00"},
      {"General", 1234567.891, "1234567.891"},
      {"General", 123456789012, "1.23457E+11"},
      {"General", -1e-300, "-1E-300"},
      {"\"x\"General", -1234567.891, "-x1234567.89"},  // one character less for the minus
      {"General;\"neg \"General", -1234567.891, "neg 1234567.891"},
      {"0;0;0;0", 5, "5"},
      {"0;0;@;@", 0, "0"},  // a text section chosen for a number shows the General text
  });
}

TEST(FormatNumber, ColourFillAndOverflow) {
  auto f = parse_number_format("[Red]0*-;[Blue]\"(\"0\")\"");
  FormattedNumber pos = format_number(*f, 5, false);
  EXPECT_EQ(pos.text, "5");
  EXPECT_EQ(pos.color, (FormatColor{FormatColor::Kind::Red, 0}));
  ASSERT_TRUE(pos.fill);
  EXPECT_EQ(pos.fill->character(), "-");
  // The fill character is not part of the text; position is the byte offset where it would be
  // repeated, here right after the "5".
  EXPECT_EQ(pos.fill->position, 1u);
  FormattedNumber neg = format_number(*f, -5, false);
  EXPECT_EQ(neg.text, "(5)");
  EXPECT_EQ(neg.color, (FormatColor{FormatColor::Kind::Blue, 0}));
  // Colour and fill come from the chosen section alone, and the second section has no fill.
  EXPECT_FALSE(neg.fill);

  // The minus moves the fill one byte right.
  FormattedNumber minus = format_number(*parse_number_format("$*\xE2\x82\xAC#,##0"), -1234, false);
  EXPECT_EQ(minus.text, "-$1,234");
  ASSERT_TRUE(minus.fill);
  EXPECT_EQ(minus.fill->character(), "\xE2\x82\xAC");
  EXPECT_EQ(minus.fill->position, 2u);

  FormattedNumber general = format_number(*parse_number_format("[Red][>0]0"), -5, false);
  EXPECT_EQ(general.text, "-5");
  EXPECT_FALSE(general.color);  // the General text has no colour

  FormattedNumber date = format_number(*parse_number_format("[Green]yyyy"), -1, false);
  // A negative number has no date, so hash marks stand in for it and overflow is set, but the
  // section's colour is still reported.
  EXPECT_EQ(date.text, "########");
  EXPECT_TRUE(date.overflow);
  EXPECT_EQ(date.color, (FormatColor{FormatColor::Kind::Green, 0}));

  EXPECT_EQ(format_number(*parse_number_format("0"), kNaN, false).text, "#NUM!");
  EXPECT_EQ(format_number(*parse_number_format("General"), 1e300, false).text, "1E+300");
}

TEST(FormatNumber, LongTextsLeaveTheInlineBuffer) {
  FormatBuffer buf;
  format_number_to(buf, *parse_number_format("#,##0"), std::numeric_limits<double>::max(), false);
  // 309 digits take a separator after every third digit from the right except before the first:
  // 308 / 3 = 102.
  EXPECT_EQ(buf.size(), 309u + 102u);
  EXPECT_EQ(buf.view().substr(0, 8), "179,769,");
  // Rendering has to replace the buffer's contents, not append to them, even after a text that was
  // hundreds of bytes long.
  format_number_to(buf, *parse_number_format("0.00"), 1.5, false);  // reused
  EXPECT_EQ(buf.view(), "1.50");
}

TEST(FormatValue, EveryKind) {
  auto text_fmt = parse_number_format("0.00;-0.00;0;[Blue]\"<\"@\">\"*.");
  auto number_fmt = parse_number_format("0.00");

  // An empty value shows nothing here, whereas format_with_code treats it as zero and gives
  // "0.00".
  FormattedValue empty = format_value(Value(), *number_fmt, false);
  EXPECT_EQ(empty.text, "");
  EXPECT_FALSE(empty.numeric);

  FormattedValue num = format_value(Value::number(2), *text_fmt, false);
  EXPECT_EQ(num.text, "2.00");
  EXPECT_TRUE(num.numeric);

  for (double bad : {kNaN, kInf, -kInf}) {
    FormattedValue r = format_value(Value::number(bad), *number_fmt, false);
    EXPECT_EQ(r.text, "#NUM!");
    EXPECT_FALSE(r.numeric);
  }

  FormattedValue text = format_value(Value::text_from_str("abc"), *text_fmt, false);
  EXPECT_EQ(text.text, "<abc>");
  EXPECT_FALSE(text.numeric);
  EXPECT_EQ(text.color, (FormatColor{FormatColor::Kind::Blue, 0}));
  ASSERT_TRUE(text.fill);
  EXPECT_EQ(text.fill->position, 5u);
  // Text that looks like a number stays text in format_value; format_with_code is the one that
  // converts it, giving "12.00".
  EXPECT_EQ(format_value(Value::text_from_str("12"), *number_fmt, false).text, "12");  // no text section

  // A boolean skips the text section, which would have given "<TRUE>". In format_with_code it does
  // go through one, so "@@" yields TRUETRUE.
  EXPECT_EQ(format_value(Value::boolean(true), *text_fmt, false).text, "TRUE");
  EXPECT_EQ(format_value(Value::boolean(false), *number_fmt, false).text, "FALSE");
  EXPECT_EQ(format_value(Value::error(CellError::NA), *number_fmt, false).text, "#N/A");

  Value inner = Value::from_array(Array::from_row({Value::number(5), Value::text_from_str("x")}));
  Value nested = Value::from_array(Array::single(inner));
  // An array shows its first element, and nested arrays are followed down to a plain value.
  EXPECT_EQ(format_value(inner, *number_fmt, false).text, "5.00");
  EXPECT_EQ(format_value(nested, *number_fmt, false).text, "5.00");
  EXPECT_EQ(format_value(Value::from_array(Array{}), *number_fmt, false).text, "");

  FormattedValue dated = format_value(Value::number(-1), *parse_number_format("d"), false);
  EXPECT_EQ(dated.text, "########");
}

// Unlike format_value, this entry point reads numbers out of text, spaces and thousands separators
// included, and reports a date overflow as an error where format_value shows hash marks.
TEST(FormatWithCode, TextFunction) {
  struct TextCase {
    Value value;
    std::string code;
    std::expected<std::string, CellError> result;
  };
  // The first rows pin the order of checks: an empty code, then the length limit, where 255
  // characters pass and 256 fail. Day 2958466 is one past 31 December 9999.
  const TextCase cases[] = {
      {Value::error(CellError::NA), "", std::string()},  // an empty code wins over an error
      {Value::number(1), std::string(256, '0'), std::unexpected(CellError::Value)},
      {Value::number(1), std::string(255, '0'), std::string(254, '0') + "1"},
      {Value::text_from_str("12"), "0.00", "12.00"},
      {Value::text_from_str(" 1,234.5 "), "0.0", "1234.5"},
      {Value::text_from_str("abc"), "0.00", "abc"},
      {Value::text_from_str("abc"), "0;0;0;@!", "abc!"},
      {Value::number(-1), "d", std::unexpected(CellError::Value)},
      {Value::number(2958466), "yyyy", std::unexpected(CellError::Value)},
      {Value::number(1), "yyyy", "1900"},
      {Value::boolean(true), "@@", "TRUETRUE"},
      {Value::boolean(false), "0.00", "FALSE"},
      {Value::error(CellError::Div0), "0.00", std::unexpected(CellError::Div0)},
      {Value::number(kInf), "0.00", std::unexpected(CellError::Num)},
      {Value(), "0.00", "0.00"},
      {Value::number(0.5), "General", "0.5"},
      {Value::from_array(Array::from_row({Value::number(3), Value::number(4)})), "0.0", "3.0"},
      {Value::from_array(Array::single(Value::from_array(Array::single(Value::number(3))))), "0",
       std::unexpected(CellError::Value)},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.code.substr(0, 20));
    EXPECT_EQ(format_with_code(c.value, c.code, false), c.result);
  }
}

// The Italian conventions write the decimal comma, "." thousands and
// Italian names; the code keeps the file format's words. Nothing of it
// leaks into the next rendering on the thread.
TEST(FormatWithCode, ItalianConventions) {
  struct ItalianCase {
    Value value;
    std::string_view code;
    std::string_view italian;
    std::string_view english;
  };
  const ItalianCase cases[] = {
      {Value::number(1234.5), "#,##0.00", "1.234,50", "1,234.50"},
      {Value::number(1234567), "#,##0", "1.234.567", "1,234,567"},
      {Value::number(-0.125), "0.0%", "-12,5%", "-12.5%"},
      {Value::number(1.5), "General", "1,5", "1.5"},
      {Value::number(12345.678), "0.00E+00", "1,23E+04", "1.23E+04"},
      {Value::number(1234.5), "#,##0.00 \"a.b,c\"", "1.234,50 a.b,c", "1,234.50 a.b,c"},
      {Value::number(46448), "dddd d mmmm yyyy", "martedì 2 marzo 2027", "Tuesday 2 March 2027"},
      {Value::number(46508), "ddd d-mmm", "sab 1-mag", "Sat 1-May"},
      {Value::number(46508), "mmmmm", "m", "M"},
      {Value::number(0.5000058), "hh:mm:ss.0", "12:00:00,5", "12:00:00.5"},
      {Value::text_from_str("1,5"), "0.00", "1,50", "1,5"},
      {Value::text_from_str("1.5"), "0.00", "1.5", "1.50"},
  };
  for (const ItalianCase& c : cases) {
    SCOPED_TRACE(c.code);
    // The Italian call runs first on purpose, so any convention it left behind would show up in
    // the English call that follows.
    EXPECT_EQ(format_with_code(c.value, c.code, false, TextConventions::Italian), std::string(c.italian));
    EXPECT_EQ(format_with_code(c.value, c.code, false), std::string(c.english));
  }
}

TEST(SectionRenderers, TextAndGeneralSections) {
  FormatBuffer buf;
  auto f = parse_number_format("\"[\"@*x\"]\"");
  SectionRender r = render_text_section(f->sections[0], "hi", buf);
  EXPECT_EQ(buf.view(), "[hi]");
  ASSERT_TRUE(r.fill);
  // The fill sits after "[" and "hi", which are three bytes.
  EXPECT_EQ(r.fill->position, 3u);

  // A number section used for text shows its placeholders as written.
  auto four = parse_number_format("0;0;0;0.0\" \"@");
  render_text_section(four->sections[3], "t", buf);
  EXPECT_EQ(buf.view(), "0.0 t");

  auto g = parse_number_format("General\" x\"");
  // Even 1E+11 needs five characters, so a width of 4 yields four hash marks; the literal " x"
  // does not count towards that width.
  r = render_general_section(g->sections[0], 123456789012, 4, buf);
  EXPECT_EQ(buf.view(), "#### x");
  EXPECT_FALSE(r.all_zero);
}

}  // namespace
}  // namespace tavix
