// A sheet as CSV or TSV text: the area written, number texts, quoting,
// delimiters and the size limit.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>

#include "common/text/tests/expect_results.h"
#include "sheet/engine/detail/cell_entry.h"
#include "sheet/engine/tests/workbook_fixture.h"
#include "sheet/engine/detail/delimited_text.h"
#include "sheet/engine/queries.h"
#include "sheet/formula/language.h"
#include "sheet/xlsx/csv_import.h"

namespace tavix {
namespace {

class DelimitedTextTest : public WorkbookFixture {
protected:
  StyleId code(std::string_view c) { return style_with_code(c); }
  std::string text(uint8_t delimiter = 0, uint64_t limit = kDelimitedTextLimit) {
    auto r = sheet_delimited_text(wb, *wb.sheets[0], delimiter, limit);
    EXPECT_TRUE(r.has_value()) << r.error();
    return r.value_or("<error>");
  }
};

TEST_F(DelimitedTextTest, WritesOnlyTheUsedRange) {
  EXPECT_EQ(text(), "");  // no line end at all
  put("B2", Value::number(1));
  put("C3", Value::text_from_str("x"));
  EXPECT_EQ(text(), "1,\r\n,x\r\n");
}

TEST_F(DelimitedTextTest, NumbersUnderGeneralInFull) {
  struct Case {
    double value;
    std::string out;
  };
  const Case cases[] = {
      {5, "5"},
      {0.1, "0.1"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1e21, "1000000000000000000000"},
      {1e-7, "0.0000001"},
      {-0.0, "-0"},
      {-12.5, "-12.5"},
      {123456789012345680, "123456789012345680"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.out);
    put("A1", Value::number(c.value));
    EXPECT_EQ(text(), c.out + "\r\n");
  }
  // The General name in any letter case counts; the smallest subnormal
  // needs the longest fixed text and still fits.
  put("A1", Value::number(0.1 + 0.2), code("general"));
  EXPECT_EQ(text(), "0.30000000000000004\r\n");
  put("A1", Value::number(std::nextafter(0.0, 1.0)));
  EXPECT_EQ(text(), "0." + std::string(323, '0') + "5\r\n");
}

TEST_F(DelimitedTextTest, OtherCellsAsDisplayed) {
  put("A1", Value::number(0.1 + 0.2), code("0.00"));
  put("B1", Value::number(45292), code("yyyy-mm-dd"));
  put("C1", Value::boolean(true));
  put("D1", Value::error(CellError::Div0));
  put("E1", Value::number(1234.5), code("#,##0.00"));
  EXPECT_EQ(text(), "0.30,2024-01-01,TRUE,#DIV/0!,\"1,234.50\"\r\n");
}

TEST_F(DelimitedTextTest, StyleIdPastTheTableReadsAsTheDefault) {
  put("A1", Value::number(0.5), 4000000000u);
  put("B1", Value::number(0.25), code("0%"));
  EXPECT_EQ(text(), "0.5,25%\r\n");
}

TEST_F(DelimitedTextTest, SpilledValuesAndTheirStyles) {
  // A formula at A1 spilling down to A3; the row style of row 3 formats the
  // spilled value there, and a cell holding only a style shows the spill.
  Cell formula = Cell::from_formula(Formula::parse_input("=SEQUENCE(3)"));
  formula.value = Value::number(1);
  sheet().set_cell(0, 0, formula);
  sheet().spills.put({1, 0}, Value::number(2));
  sheet().spills.put({2, 0}, Value::number(3.5));
  sheet().spill_ranges[{0, 0}] = *parse_range_ref("A1:A3");
  sheet().rows[2].style = code("0.00");
  sheet().set_cell(1, 0, Cell::from_value(Value(), code("0.0")));
  put("C2", Value::text_from_str("t"));
  EXPECT_EQ(text(), "1,,\r\n2.0,,t\r\n3.50,,\r\n");
}

TEST_F(DelimitedTextTest, MatchesTheGridAcrossBandsAndFormats) {
  // Rows in several bands of the store, gaps of whole bands, and formats
  // whose display differs from the stored value: every field is what the
  // grid shows.
  const StyleId styles[] = {kDefaultStyleId, code("0.00"), code("yyyy-mm-dd"), code("@"), code("* 0"),
                            code("\"<\"@\">\"")};
  uint32_t n = 0;
  for (uint32_t row : {3u, 64u, 65u, 127u, 128u, 5000u}) {
    for (uint32_t col : {1u, 2u, 7u}) {
      const StyleId style = styles[n % 6];
      Value v = n % 3 == 0 ? Value::text_from_str("a\"b" + std::to_string(n)) : Value::number(n * 1.25);
      sheet().set_cell(row, col, Cell::from_value(std::move(v), style));
      ++n;
    }
  }
  std::string want;
  for (uint32_t row = 3; row <= 5000; ++row) {
    for (uint32_t col = 1; col <= 7; ++col) {
      if (col != 1) want += ',';
      const Value v = sheet().value_at(row, col);
      const Style& st = wb.styles->get(sheet().style_id_at(row, col));
      if (v.is_number() && st.num_fmt.view() == "General") {
        append_plain_number_text(want, v.as_number());
        continue;
      }
      const std::string shown = cell_display_text(wb, sheet(), row, col);
      want += shown.find_first_of(",\"") == std::string::npos
                  ? shown
                  : "\"" + std::regex_replace(shown, std::regex("\""), "\"\"") + "\"";
    }
    want += "\r\n";
  }
  EXPECT_EQ(text(), want);
}

TEST_F(DelimitedTextTest, QuotesFieldsThatWouldSplit) {
  // The one line the cell gives, without its line end.
  const auto line = [&](const std::string& cell, uint8_t delimiter) -> std::string {
    put("A1", Value::text_from_str(cell));
    std::string out = text(delimiter);
    if (!out.ends_with("\r\n")) return "no line end: " + out;
    out.resize(out.size() - 2);
    return out;
  };
  expect_calls<std::string, uint8_t, std::string>(line, {
      {"a,b", 0, "\"a,b\""},
      {"two\nlines", 0, "\"two\nlines\""},
      {"cr\rhere", 0, "\"cr\rhere\""},
      {"say \"hi\"", 0, "\"say \"\"hi\"\"\""},
      {"plain", 0, "plain"},
      {"a,b", '\t', "a,b"},
      {"a\tb", '\t', "\"a\tb\""},
      {"a;b", ';', "\"a;b\""},
      {"a\xC2\xA7" "b", 0xA7, "\"a\xC2\xA7" "b\""},
      // The byte A7 alone is not the delimiter § written in UTF-8.
      {"\xE2\x80\xA7", 0xA7, "\xE2\x80\xA7"},
      // A leading U+FEFF would read back as the byte order mark.
      {"\xEF\xBB\xBF" "x", 0, "\"\xEF\xBB\xBF" "x\""},
      {"x\xEF\xBB\xBF", 0, "x\xEF\xBB\xBF"},
  });
  // Read back, the first cell keeps its leading U+FEFF.
  put("A1", Value::text_from_str("\xEF\xBB\xBF" "x"));
  CsvOptions options;
  options.parse_values = 0;
  auto read = import_csv(text(), options);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->workbook.sheets.at(0)->value_at(0, 0).display_text(), "\xEF\xBB\xBF" "x");
}

TEST_F(DelimitedTextTest, DelimiterBytes) {
  put("A1", Value::number(1));
  put("B1", Value::number(2));
  const std::pair<uint8_t, std::string> cases[] = {
      {0, "1,2\r\n"}, {',', "1,2\r\n"}, {'\t', "1\t2\r\n"}, {0xA7, "1\xC2\xA7" "2\r\n"}, {0xFF, "1\xC3\xBF" "2\r\n"},
  };
  for (const auto& [delimiter, out] : cases) {
    SCOPED_TRACE(int(delimiter));
    EXPECT_EQ(text(delimiter), out);
  }
}

TEST_F(DelimitedTextTest, RefusesTooLargeBeforeWriting) {
  put("A1", Value::number(1));
  put("XFD1048576", Value::number(2));
  auto r = sheet_delimited_text(wb, *wb.sheets[0], 0, kDelimitedTextLimit);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(),
            "the CSV would be at least 16385 MiB (1048576 rows by 16384 columns), over the limit of 512 MiB; "
            "export a smaller range");
}

TEST_F(DelimitedTextTest, LimitCheckedAfterEveryRow) {
  put("A1", Value::text_from_str("abc"));
  put("A2", Value::text_from_str("defg"));
  // 5 + 6 bytes: exactly at the limit passes, one byte under fails at row 2.
  EXPECT_EQ(text(0, 11), "abc\r\ndefg\r\n");
  auto r = sheet_delimited_text(wb, *wb.sheets[0], 0, 10);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), "the CSV would be more than 0 MiB (stopped at row 2), over the limit of 0 MiB; "
                       "export a smaller range");
  // Below the estimate of 2 rows x 2 bytes it fails before any field.
  r = sheet_delimited_text(wb, *wb.sheets[0], 0, 3);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), "the CSV would be at least 0 MiB (2 rows by 1 columns), over the limit of 0 MiB; "
                       "export a smaller range");
}

}  // namespace
}  // namespace tavix
