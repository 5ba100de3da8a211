// Number texts and estimated text fitting of the document chart layout.
#include "common/chart/number_texts.h"

#include <gtest/gtest.h>

#include "common/chart/detail/estimated_text.h"
#include "common/text/tests/expect_results.h"

namespace tavix {
namespace {

TEST(ChartValues, Sections) {
  struct Case {
    std::string code;
    std::vector<std::string> sections;
  };
  // A semicolon splits the code unless it is quoted or follows a backslash. Quotes and backslashes
  // stay in the sections, and a trailing semicolon or an empty code still yields an empty section.
  const Case cases[] = {
      {"", {""}},
      {"0;", {"0", ""}},
      {"0;(0);\"z;e\"", {"0", "(0)", "\"z;e\""}},
      {"0\\;0;1", {"0\\;0", "1"}},
      {"\"a\\\";b", {"\"a\\\"", "b"}},  // a backslash inside quotes is ordinary
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const auto got = split_format_sections(c.code);
    EXPECT_EQ(std::vector<std::string>(got.begin(), got.end()), c.sections);
  }
  EXPECT_EQ(count_format_decimals("#,##0.00"), 2);
  // Both 0 and # count as decimals, and the comma between them is passed over: three places.
  EXPECT_EQ(count_format_decimals("0.0#,0"), 3);
  EXPECT_EQ(count_format_decimals("0"), 0);
  // Twenty places are asked for, but the count stops at 12.
  EXPECT_EQ(count_format_decimals("0." + std::string(20, '0')), 12);
}

TEST(ChartValues, NumberCodes) {
  const auto f = [&](const auto& code, const auto& value, const auto& step) {
    return format_number_code(code, value, step);
  };
  // The last column is the expected text, the others are the arguments. Exact halves go to the
  // even digit: 0.125 gives 0.12, 0.5 gives 0 and 1.5 gives 2. A value that rounds to zero loses
  // its minus sign, and a negative section replaces the sign with its own text. General takes its
  // decimals from the step, so 0.25 gives two. An E without a sign after it is not an exponent.
  expect_calls<std::string, double, double, std::string>(f, {
      {"0.00", 0.125, 1, "0.12"},
      {"0", 0.5, 1, "0"},
      {"0", 1.5, 1, "2"},
      {"#,##0", 1234567.8, 1, "1,234,568"},
      {"#,##0", -0.4, 1, "0"},
      {"0.0%", 0.256, 1, "25.6%"},
      {"%0", 0.5, 1, "%50"},
      {"0.00E+00", 12345, 1, "1.23E+04"},
      {"0.00E+00", 0.000123, 1, "1.23E-04"},
      {"0.00E-0", 12345, 1, "1.23E4"},
      {"0.0E0", 12345, 1, "12345.00"},
      {"#,##0;(#,##0)", -1500, 1, "(1,500)"},
      {"[Red]0", 7, 1, "7"},
      {"[$\xE2\x82\xAC-410] #,##0.00", 5, 1, "\xE2\x82\xAC 5.00"},
      {"General", 5, 0.25, "5.00"},
      {"General", -0.0001, 1, "0"},
      {"", 2.5, 0.5, "2.5"},
      {"$#,##0.00", -1234.5, 1, "-$1,234.50"},
      {"#.##", 0.5, 1, "0.50"},
      {"0 \"pcs\"", 3, 1, "3 pcs"},
      {"0_)", 3, 1, "3 "},
      {"0.00", 1e-12, 1, "0.00"},
      {"0.0", -0.04, 1, "0.0"},
      {"yyyy", 3e6, 1, "3000000"},
  });
}

TEST(ChartValues, Dates) {
  const auto f = [&](const auto& code, const auto& value, const auto& date1904) {
    // The step is fixed at 1; the third column chooses the 1904 date system.
    return format_chart_value(code, value, date1904, 1);
  };
  // Day 45292 is 1 January 2024, and in the 1904 system the same day is 1462 lower, 43830. Day 60
  // is the 29 February 1900 that spreadsheets count although it never existed, so 61 is 1 March.
  // Values below 0 or after the year 9999 (2958465 is its last day) are shown as plain numbers.
  // Seconds are cut, not rounded: 0.99999 of a day is 86399.1 seconds and stays 23:59:59.
  expect_calls<std::string, double, bool, std::string>(f, {
      {"dd/mm/yyyy", 45292, false, "01/01/2024"},
      {"dd/mm/yyyy", 43830, true, "01/01/2024"},
      {"h:mm AM/PM", 0.75, false, "6:00 PM"},
      {"hh:mm:ss", 0.5, false, "12:00:00"},
      {"h:mm a/p", 0.25, false, "6:00 A"},
      {"mmm mmmmm", 45292, false, "Jan J"},
      {"mmmm", 45292, false, "January"},
      {"ddd dddd", 45299, false, "Mon Monday"},
      {"d mmmm yyyy dddd", 60, false, "29 February 1900 Wednesday"},
      {"d/m/yyyy", 0, false, "0/1/1900"},
      {"d/m/yy", 61, false, "1/3/00"},
      {"yyyy", 2958466, false, "2958466"},
      {"yyyy", -1, false, "-1"},
      {"[h]:mm", 1.5, false, ":01"},  // no elapsed time: the bracket goes, "mm" is the month
      {"\"Day\" d", 45292, false, "Day 1"},
      {"hh:mm:ss", 0.99999, false, "23:59:59"},
      {"ss.0", 0.5 + 7.0 / 86400, false, "07.0"},
      {"0.00", 45292, false, "45292.00"},
  });
}

TEST(ChartValues, DataLabelsAndCategories) {
  ChartModelSeries s;
  s.show_values = true;
  s.label_values = {1.0, 0.1 + 0.2, 2.5e-7, 1e20, std::nullopt, -0.0000001, -3.0};
  // Without a format, binary noise and tiny values vanish: 0.1 + 0.2 reads 0.3, and -0.0000001
  // becomes 0 without a sign. A missing value has no label, which differs from an empty one.
  const std::vector<std::optional<std::string>> expected = {"1", "0.3", "0", "100000000000000000000", std::nullopt,
                                                            "0", "-3"};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(data_label_text(s, i), expected[i]);
  }
  // An index past the values is allowed and gives no label.
  EXPECT_FALSE(data_label_text(s, 99));
  s.values_format = "0.0";
  EXPECT_EQ(data_label_text(s, 0), "1.0");
  // The name of the general format is recognised in lower case too; it gives the same 0.3 as
  // having no format.
  s.values_format = "general";
  EXPECT_EQ(data_label_text(s, 1), "0.3");
  // The switch wins over everything else, even with a value and a format present.
  s.show_values = false;
  EXPECT_FALSE(data_label_text(s, 0));
}

TEST(ChartTextFit, WrapAndEllipsis) {
  // A character is taken as 0.55 of the size: ten of them at size 10 need 55, which fits 56 but
  // not 50.
  EXPECT_EQ(wrap_label_lines("abc defghi", 56, 10), (std::vector<std::string>{"abc defghi"}));
  EXPECT_EQ(wrap_label_lines("abc defghi", 50, 10), (std::vector<std::string>{"abc", "defghi"}));
  // A word is never broken in this case: one wider than the line is kept whole on a line of its
  // own.
  EXPECT_EQ(wrap_label_lines("incomprehensibilities", 5, 10), (std::vector<std::string>{"incomprehensibilities"}));
  // Each word needs its own line, and the text stops after the third; "four" and "five" are
  // dropped without a mark.
  EXPECT_EQ(wrap_label_lines("one two three four five", 5, 10), (std::vector<std::string>{"one", "two", "three"}));
  // Blank text gives one empty line, not an empty list.
  EXPECT_EQ(wrap_label_lines("  \t ", 50, 10), (std::vector<std::string>{""}));
  // The literal is written in two parts because b is a hex digit and would otherwise be read as
  // part of the \xA0 escape.
  EXPECT_EQ(wrap_label_lines("a\xC2\xA0" "b", 1, 10), (std::vector<std::string>{"a", "b"}));  // no-break space splits

  // 30 / 5.5 leaves room for five characters, and the ellipsis is one of them.
  EXPECT_EQ(ellipsize_label("abcdefghijkl", 30, 10), "abcd\xE2\x80\xA6");
  EXPECT_EQ(ellipsize_label("abc", 30, 10), "abc");
  // Not even one character fits in 5, but the ellipsis is still returned; only an empty label
  // stays empty.
  EXPECT_EQ(ellipsize_label("abc", 5, 10), "\xE2\x80\xA6");
  EXPECT_EQ(ellipsize_label("", 0, 10), "");
  // Each of these letters takes two bytes. Four are kept, as in the ASCII case, so the room is
  // counted in characters and no letter is cut in half.
  EXPECT_EQ(ellipsize_label("\xC3\xA0\xC3\xA8\xC3\xAC\xC3\xB2\xC3\xB9\xC3\xA9", 30, 10), "\xC3\xA0\xC3\xA8\xC3\xAC\xC3\xB2\xE2\x80\xA6");
}

}  // namespace
}  // namespace tavix

namespace tavix {
namespace {

TEST(ChartValues, QuotedAndBracketedPiecesOfACode) {
  struct Case {
    const char* text;
    std::size_t at;
    char terminator;
    const char* piece;
    std::size_t after;
  };
  // The start index 1 is just behind the opening quote or bracket. The index afterwards is one
  // past the terminator, or the text's length when there is none.
  const Case cases[] = {
      {"\"kg\" 0", 1, '"', "kg", 4},
      {"\"open", 1, '"', "open", 5},  // no closing quote: to the end
      {"[$EUR-410]0", 1, ']', "$EUR-410", 10},
      {"\"\"", 1, '"', "", 2},
      {"x", 1, '"', "", 1},  // already at the end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // `take_until_char` advances the index it is given, so the constant table entry is copied
    // first.
    std::size_t at = c.at;
    EXPECT_EQ(take_until_char(c.text, at, c.terminator), c.piece);
    EXPECT_EQ(at, c.after);
  }
  EXPECT_EQ(format_number_code("0.0\" kg\"", 2.5, 0.1), "2.5 kg");
  // Of a currency bracket only the part between $ and the hyphen is printed.
  EXPECT_EQ(format_number_code("[$EUR-410] 0", 3, 1), "EUR 3");
}

TEST(ChartValues, QuotedPiecesFromAStream) {
  struct Case {
    const char* text;  // what follows the opening quote or bracket
    char terminator;
    const char* piece;
    std::optional<char> next;  // what the stream holds afterwards
  };
  const Case cases[] = {
      {"kg\" 0", '"', "kg", ' '},
      {"\"0", '"', "", '0'},  // the terminator first: empty, and consumed
      {"open", '"', "open", std::nullopt},
      {"", '"', "", std::nullopt},
      {"$EUR-410]0", ']', "$EUR-410", '0'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    FormatCodeStream stream(c.text);
    EXPECT_EQ(take_until_char(stream, c.terminator), c.piece);
    // The terminator has been consumed, so the next character is the one behind it; an exhausted
    // stream peeks as `nullopt`.
    EXPECT_EQ(stream.peek(), c.next);
  }
  FormatCodeStream spent("");
  EXPECT_EQ(take_until_char(spent, '"'), "");
  // Reading again at the end is harmless and gives another empty piece.
  EXPECT_EQ(take_until_char(spent, '"'), "");
}

TEST(ChartValues, LiteralsAroundTheNumberAreJoined) {
  const auto f = [&](const auto& code, const auto& value) { return format_number_code(code, value, 1); };
  // Literals before and after the digits are joined with the number in the code's order. An
  // underscore stands for a space and swallows the character after it, so "_(0_)" gives a space on
  // both sides; a backslash prints its character as it is.
  expect_calls<const char*, double, const char*>(f, {
      {"\"$\"#,##0.00\" k\"", 1234.5, "$1,234.50 k"},
      {"[$EUR-410] \\(0\\)", 3, "EUR (3)"},
      {"_(0_)", 7, " 7 "},
      {"0\"", 5, "5"},         // an unclosed quote runs to the end
      {"0.0\"\"%", 0.25, "25.0%"},  // an empty quoted piece adds nothing
  });
}

}  // namespace
}  // namespace tavix
