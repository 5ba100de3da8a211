/*
 * Feeds CSV bytes to the importer and compares the first sheet of the resulting workbook, its
 * styles and its warnings with expected values. Tests of splitting, encodings and limits go
 * through import_ok, which reports a failed import, and mostly through dump, which flattens the
 * cells into short strings. The shortcut tests compare csv_plain_number and csv_plain_text with
 * parse_cell_input, which serves as the reference. The repetition tests check that a field read
 * many times in one file yields the same cell as when it is read alone.
 */
#include "sheet/xlsx/csv_import.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstring>
#include <random>

#include "common/text/tests/expect_results.h"
#include "sheet/core/input.h"

namespace tavix {
namespace {

// A failed import is recorded without stopping the test, because ADD_FAILURE, unlike the ASSERT
// macros, may be used in a function that returns a value. The caller then goes on with a default
// CsvImport.
CsvImport import_ok(std::string_view bytes, CsvOptions options = {}) {
  auto r = import_csv(bytes, options);
  if (!r) ADD_FAILURE() << r.error().detail;
  return r ? std::move(*r) : CsvImport{};
}

// The cells of the first sheet as "r,c=text" for texts, "r,c#number",
// "r,c?bool", in row then column order over a small window.
std::vector<std::string> dump(const Workbook& book, uint32_t rows = 6, uint32_t cols = 4) {
  std::vector<std::string> out;
  const Sheet* s = book.sheet(0);
  for (uint32_t r = 0; r < rows; ++r) {
    for (uint32_t c = 0; c < cols; ++c) {
      const CellPtr cell = s->cells.get(r, c);
      // A position without a cell leaves no entry, so an expected list also proves which fields
      // created no cell. Cells outside the window go unseen, so tests of far rows or columns ask
      // the sheet directly.
      if (!cell) continue;
      const std::string at = std::to_string(r) + "," + std::to_string(c);
      if (cell->value.is_number()) {
        char buf[32];
        // to_chars writes the shortest text that reads back as the same double, whatever the
        // locale: 42 gives "42", not "42.000000". That text has at most 24 characters, so 32 bytes
        // suffice.
        const auto end = std::to_chars(buf, buf + sizeof buf, cell->value.as_number()).ptr;
        out.push_back(at + "#" + std::string(buf, end));
      } else if (cell->value.is_bool()) {
        out.push_back(at + "?" + (cell->value.as_bool() ? "1" : "0"));
      } else {
        out.push_back(at + "=" + std::string(cell->value.as_text()));
      }
    }
  }
  return out;
}

using Cells = std::vector<std::string>;

TEST(CsvImport, SplittingAndQuoting) {
  const auto f = [&](const auto& in) { return dump(import_ok(in).workbook); };
  // The first sign after the position is the kind marker, so "0,0==1+1" is the text "=1+1". An
  // empty line still uses up a row ("b" lands in row 2), a quoted empty field creates no cell, and
  // a quote that isn't closed runs to the end of the input, line breaks included. A leading
  // apostrophe makes "42" a text and is dropped.
  expect_results<std::string_view, Cells>(f, {
      {"a,b\r\n1,2\r\n", {"0,0=a", "0,1=b", "1,0#1", "1,1#2"}},
      {"a,b\n1,2", {"0,0=a", "0,1=b", "1,0#1", "1,1#2"}},
      {"a,b\r1,2\r", {"0,0=a", "0,1=b", "1,0#1", "1,1#2"}},
      {"a\n\nb", {"0,0=a", "2,0=b"}},
      {"\"a\"\"b\"", {"0,0=a\"b"}},
      {"\"\",x", {"0,1=x"}},
      {"x\"y", {"0,0=x\"y"}},
      {"\"ab\"cd", {"0,0=abcd"}},
      {"\"a\r\nb\",c", {"0,0=a\r\nb", "0,1=c"}},
      {"\"open, to the end\nstill", {"0,0=open, to the end\nstill"}},
      {",,x", {"0,2=x"}},
      {"42,TRUE,'42", {"0,0#42", "0,1?1", "0,2=42"}},
      {"=1+1", {"0,0==1+1"}},
  });
}

TEST(CsvImport, DelimiterDetection) {
  struct Case {
    std::string_view in;
    uint8_t delimiter;
  };
  // A delimiter inside quotes doesn't count: the fourth input has a semicolon in each quoted field
  // but is split at its commas. In "a,b;c" both candidates occur once, and the next line, "d;e",
  // speaks for the semicolon. Input with no candidate falls back to the comma.
  const Case cases[] = {
      {"", ','},
      {"a;b;c\n1;2;3\n", ';'},
      {"a,b;c\nd;e\n", ';'},
      {"\"x;y\",z\n\"p;q\",r\n", ','},
      {"a\tb\nc\td", '\t'},
      {"plain\nlines", ','},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    const auto r = import_ok(c.in);
    EXPECT_EQ(r.workbook.csv_delimiter, c.delimiter);
    EXPECT_EQ(r.workbook.sheet_names(), std::vector<std::string_view>{"Sheet1"});
  }
  // The third option is the delimiter and the fourth the quote character. Here the delimiter is
  // left at 0, to be detected, and comes out as the comma that is also given as the quote, so the
  // import must fail.
  const auto same = import_csv("a,b\nc", CsvOptions{0, 1, 0, ','});
  ASSERT_FALSE(same.has_value());
  EXPECT_EQ(spreadsheet_file_error_message(same.error()),
            "the file is not a valid spreadsheet: the delimiter and quote character must differ");
  EXPECT_EQ(dump(import_ok("a;b,c", CsvOptions{0, 1, ',', 0}).workbook), (Cells{"0,0=a;b", "0,1=c"}));
}

TEST(CsvImport, Encodings) {
  // The "5" is a literal of its own because a hex escape takes every hex digit that follows it:
  // "\xAC5" would be one escape too large for a char.
  const Cells euro = {"0,0=\xE2\x82\xAC" "5", "0,1=\xC3\xA9"};
  EXPECT_EQ(dump(import_ok("\xE2\x82\xAC" "5,\xC3\xA9").workbook), euro);
  EXPECT_EQ(dump(import_ok("\xEF\xBB\xBF\xE2\x82\xAC" "5,\xC3\xA9").workbook), euro);
  EXPECT_EQ(dump(import_ok("\x80" "5,\xE9").workbook), euro);  // Windows-1252
  // The length is passed because UTF-16 text holds zero bytes, at which a view made from the bare
  // literal would end. Both inputs are 10 bytes: a 2-byte order mark and four 2-byte characters.
  EXPECT_EQ(dump(import_ok(std::string_view("\xFF\xFE\xAC\x20" "5\0,\0\xE9\0", 10)).workbook), euro);
  EXPECT_EQ(dump(import_ok(std::string_view("\xFE\xFF\x20\xAC\0" "5\0,\0\xE9", 10)).workbook), euro);
}

// A UTF-8 file with a line another program wrote in Latin-1: the UTF-8
// lines keep their text, the other line is read as Windows-1252, and a
// warning names it. A file without any UTF-8 sequence is Windows-1252
// throughout, without a word.
TEST(CsvImport, MixedEncodingsDecodeOnlyTheBadLines) {
  const CsvImport mixed = import_ok("Citt\xC3\xA0,Forl\xC3\xAC\nCitt\xE0,Forl\xEC\r\nperch\xC3\xA9,\xE2\x82\xAC\n\x80,x\n");
  EXPECT_EQ(dump(mixed.workbook), (Cells{"0,0=Citt\xC3\xA0", "0,1=Forl\xC3\xAC", "1,0=Citt\xC3\xA0", "1,1=Forl\xC3\xAC",
                                         "2,0=perch\xC3\xA9", "2,1=\xE2\x82\xAC", "3,0=\xE2\x82\xAC", "3,1=x"}));
  EXPECT_EQ(mixed.warnings,
            std::vector<std::string>{"lines 2, 4 are not UTF-8 like the rest of the file and were read as Windows-1252 (Latin-1)"});
  const CsvImport one = import_ok("\xC3\xA0\n\xE0\n");
  EXPECT_EQ(one.warnings, std::vector<std::string>{"line 2 is not UTF-8 like the rest of the file and was read as Windows-1252 (Latin-1)"});
  const CsvImport latin = import_ok("Citt\xE0\nForl\xEC\n");
  EXPECT_EQ(dump(latin.workbook), (Cells{"0,0=Citt\xC3\xA0", "1,0=Forl\xC3\xAC"}));
  EXPECT_TRUE(latin.warnings.empty());
}

TEST(CsvImport, FormatsAreSharedPerCode) {
  const auto r = import_ok("10%,1/2/2024\n20%,3/4/2024\n5,x");
  const Sheet* s = r.workbook.sheet(0);
  // Style 0 means no format of its own. Both percentages must get one index and both dates
  // another, so that equal format codes don't add a style per cell, while the plain 5 stays at 0.
  const uint32_t pct = s->cells.get(0, 0)->style, date = s->cells.get(0, 1)->style;
  EXPECT_NE(pct, 0u);
  EXPECT_NE(date, 0u);
  EXPECT_NE(pct, date);
  EXPECT_EQ(s->cells.get(1, 0)->style, pct);
  EXPECT_EQ(s->cells.get(1, 1)->style, date);
  EXPECT_EQ(s->cells.get(2, 0)->style, 0u);
  EXPECT_DOUBLE_EQ(s->cells.get(0, 0)->value.as_number(), 0.1);

  // With value parsing off, the percent sign and the boolean word stay in the text.
  const auto text = import_ok("10%,TRUE", CsvOptions{0, 0, 0, 0});
  EXPECT_EQ(dump(text.workbook), (Cells{"0,0=10%", "0,1=TRUE"}));
}

TEST(CsvImport, RowAndFieldLimitsWarnOnce) {
  std::string wide;
  // Each line gets kCsvMaxFields + 2 filled fields, so two lines go over the limit and still one
  // warning is expected. The second line is the one examined: index kCsvMaxFields - 1 is the last
  // column kept.
  for (uint32_t i = 0; i <= kCsvMaxFields + 1; ++i) wide += "x,";
  wide += "\n" + wide;
  const auto w = import_ok(wide);
  EXPECT_EQ(w.warnings.size(), 1u);
  EXPECT_NE(w.workbook.sheet(0)->cells.get(1, kCsvMaxFields - 1), nullptr);
  EXPECT_EQ(w.workbook.sheet(0)->cells.get(1, kCsvMaxFields), nullptr);

  std::string tall;
  tall.reserve(2 * (kCsvMaxRows + 3));
  for (uint32_t i = 0; i < kCsvMaxRows + 3; ++i) tall += "\n";
  // After kCsvMaxRows + 3 line breaks, "last" stands in row kCsvMaxRows + 3, past the limit, so
  // the sheet must stay empty.
  tall += "last";
  const auto t = import_ok(tall);
  ASSERT_EQ(t.warnings.size(), 1u);
  EXPECT_EQ(t.workbook.sheet(0)->cells.get(kCsvMaxRows - 1, 0), nullptr);
  EXPECT_TRUE(dump(t.workbook).empty());
}

}  // namespace
}  // namespace tavix

namespace tavix {
namespace {

// Cells of a repeated field share one value; every repeat must still read
// exactly as the field does on its own, whatever it turns out to be, with
// or without value parsing.
TEST(CsvImport, RepeatedFieldsReadAsTheFirst) {
  // Six columns of different kinds, among them a non-ASCII text and one of 71 bytes.
  const std::string rows = "TRUE,abc,Mar 5 2024,é,x" + std::string(70, 'y') + ",#N/A\n";
  std::string csv;
  for (int i = 0; i < 3; ++i) csv += rows;
  for (const bool parse : {true, false}) {
    CsvOptions options;
    options.parse_values = parse;
    const CsvImport r = import_ok(csv, options);
    const Sheet* s = r.workbook.sheet(0);
    for (uint32_t col = 0; col < 6; ++col) {
      const CellPtr first = s->cells.get(0, col);
      ASSERT_NE(first, nullptr) << col;
      for (uint32_t row = 1; row < 3; ++row) {
        const CellPtr again = s->cells.get(row, col);
        ASSERT_NE(again, nullptr) << row << "," << col;
        EXPECT_EQ(*again, *first) << row << "," << col;
      }
    }
    // Comparing repeats with the first row would also pass if every row were wrong in the same
    // way, so these lines pin down the kinds themselves. With parsing off, the boolean and the
    // date must be texts, and the date has no style.
    EXPECT_EQ(s->cells.get(0, 0)->value.is_bool(), parse);
    EXPECT_EQ(s->cells.get(2, 2)->value.is_number(), parse);  // a date
    EXPECT_EQ(s->cells.get(2, 2)->style != 0, parse);
    EXPECT_EQ(std::string(s->cells.get(2, 3)->value.as_text()), "é");
  }
}

// The plain-number shortcut must give exactly what the cell-input parser
// gives (same number, bit for bit, and no suggested format), and leave to
// the parser every text it does not take.
TEST(CsvImport, PlainNumberShortcutAgreesWithTheCellInputParser) {
  // The shortcut takes up to 15 digits on each side of the point. The refused list below has 16
  // digits before the point in one entry and 16 after it in another.
  std::vector<std::string> taken = {"0",     "7",       "-7",          "12",         "-0",
                                    "0.5",   "-0.5",    "3.25",        "0.0",        "-0.000",
                                    "1.1",   "0.1",     "123456789012345", "-999999999999999.999999999999999",
                                    "2.675", "100000000000000.5"};
  // A fixed seed gives the same texts on every run, so a failure can be repeated.
  std::mt19937 rng(16);
  for (int k = 0; k < 2000; ++k) {
    std::string t = rng() % 2 ? "-" : "";
    // to_string writes no leading zeros, which matters because the shortcut refuses texts such as
    // "05".
    t += std::to_string(rng() % 1000000000u);
    if (rng() % 3) t += "." + std::to_string(rng() % 100000u);
    taken.push_back(t);
  }
  for (const std::string& t : taken) {
    SCOPED_TRACE(t);
    const auto fast = csv_plain_number(t);
    ASSERT_TRUE(fast.has_value());
    for (bool date1904 : {false, true}) {
      const CellInput slow = parse_cell_input(t, date1904);
      ASSERT_TRUE(slow.value.is_number());
      EXPECT_TRUE(slow.format.empty());
      const double a = *fast, b = slow.value.as_number();
      // Comparing the bytes tells -0 from 0, which == would call equal, so "-0" must keep its
      // sign.
      EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << a << " against " << b;
    }
  }
  const char* left[] = {"",     "-",      ".5",   "5.",    "+5",     "05",      "-05",   "1e5",   "1E5",
                        "1,5",  "1 000",  " 1",   "1 ",    "1/2",    "12%",     "$5",    "1:30",  "0x10",
                        "--1",  "1.2.3",  "inf",  "nan",   "TRUE",   "1234567890123456", "1.1234567890123456",
                        "١٢",  "1\xc2\xa0"};
  for (const char* t : left) EXPECT_FALSE(csv_plain_number(t).has_value()) << t;
}

// The plain-text shortcut must take only texts the parser leaves as they
// are: month names, booleans, errors and anything holding a digit stay
// with the parser.
TEST(CsvImport, PlainTextShortcutAgreesWithTheCellInputParser) {
  // A month name without a digit is taken as text, as "Jan" and "December later" show; "Jan 5" is
  // in the refused list below.
  std::vector<std::string> taken = {"north", "Centre", "a", "x y z", "item", "Zed, Inc.", "n/a", "e", "E",
                                    "inf", "nan", "Infinity", "pm", "am", "a.m.", "Jan", "March", "mar",
                                    "December later", "Sep-Oct", "Q/A", "no:yes", "ab-cd", "hello\xc2\xa0",
                                    "caf\xc3\xa9", "Mayday", "Mon", "april fools"};
  std::mt19937 rng(31);
  // The letters f and t are left out in both cases, so no random text can be "t", "f", "true" or
  // "false", which the shortcut refuses. The first 48 characters are the letters, and the first
  // character of each text is drawn from them because a leading space, dash or parenthesis is
  // refused too.
  const std::string letters = "abcdeghijklmnopqrsuvwxyzABCDEGHIJKLMNOPQRSUVWXYZ -/:.,$%()";
  for (int k = 0; k < 2000; ++k) {
    std::string t(1, letters[rng() % 48]);
    for (std::size_t n = rng() % 12; n > 0; --n) t += letters[rng() % letters.size()];
    taken.push_back(t);
  }
  for (const std::string& t : taken) {
    SCOPED_TRACE(t);
    ASSERT_TRUE(csv_plain_text(t));
    for (bool date1904 : {false, true}) {
      const CellInput slow = parse_cell_input(t, date1904);
      ASSERT_TRUE(slow.value.is_text());
      EXPECT_EQ(slow.value.as_text(), t);
      EXPECT_TRUE(slow.format.empty());
    }
  }
  // Non-ASCII bytes are refused at the start but not later on: "é" is here, while "caf\xc3\xa9" is
  // in the taken list.
  const char* left[] = {"",       "true",  "FALSE",  "t",     "f",        "Jan 5",  "March 2024", "5 Jan",
                        "#N/A",   " north", "1north", "north1", "$5",      "1e5",    "'quoted",    "é",
                        "(north)", "-north", "\xc2\xa0" "5"};
  for (const char* t : left) EXPECT_FALSE(csv_plain_text(t)) << t;
}

// Dates and times that repeat down a column share one value through the
// table of repeated fields: every cell must still read as the cell-input
// parser reads its field alone (value and format), across enough distinct
// fields that the table grows several times.
TEST(CsvImport, RepeatedDatesReadAsTheParserReadsThem) {
  std::vector<std::string> fields;
  // The three patterns give 84, 700 and 120 distinct texts before they repeat. Some are dates that
  // don't exist: d = 277 gives "2/30/2037".
  for (int d = 0; d < 700; ++d) {
    fields.push_back("2024-" + std::to_string(1 + d % 12) + "-" + std::to_string(1 + d % 28));
    fields.push_back(std::to_string(1 + d % 12) + "/" + std::to_string(1 + d % 31) + "/20" + std::to_string(d % 40));
    fields.push_back(std::to_string(d % 24) + ":" + std::to_string(d % 60));
  }
  fields.insert(fields.end(), {"1-2", "3/4", "12:30:15", "2024-02-30", "99:99", "1/2/3/4", "2024-01-05 10:30",
                               "0:00", "1-Jan", "5/Mar/2024", "1:2:3:4"});
  std::string csv;
  for (int pass = 0; pass < 2; ++pass) {
    // Stepping by 7 mixes the kinds and reaches each of the 2111 fields once per pass, since 7
    // doesn't divide 2111. If the list grows to a multiple of 7, some fields would be left out.
    for (std::size_t i = 0; i < fields.size(); ++i) csv += fields[(i * 7 + pass) % fields.size()] + "\n";
  }
  const CsvImport r = import_ok(csv, CsvOptions{});
  const Sheet* s = r.workbook.sheet(0);
  for (uint32_t row = 0; row < 2 * fields.size(); ++row) {
    // Undoes the order used to write the file: the quotient is the pass and the remainder is i.
    // Row 2111, for example, starts the second pass with fields[1].
    const std::string& field = fields[((row % fields.size()) * 7 + row / fields.size()) % fields.size()];
    SCOPED_TRACE(field);
    const CellPtr c = s->cells.get(row, 0);
    ASSERT_NE(c, nullptr);
    const CellInput want = parse_cell_input(field, false);
    EXPECT_TRUE(value_equal(c->value, want.value) || (c->value.is_text() && want.value.is_text() &&
                                                      c->value.as_text() == want.value.as_text()));
    // An empty format from the parser corresponds to style 0; otherwise the cell's style must
    // carry that very format code.
    if (want.format.empty()) {
      EXPECT_EQ(c->style, 0u);
    } else {
      EXPECT_EQ(r.workbook.styles->get(c->style).num_fmt.view(), want.format);
    }
  }
}

}  // namespace
}  // namespace tavix
