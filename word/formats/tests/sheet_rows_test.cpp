// The shared rules of the sheet-table readers: the row accumulator and its
// limits, the sheet choice, date kinds of number formats and cell texts.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "word/formats/sheet_table/detail/sheet_rows.h"
#include "common/text/tests/expect_results.h"

namespace tavix::formats::sheets {
namespace {

// Trailing empty cells are trimmed before counting, while a leading one stays because it keeps the
// column of what follows. So {"a", "", ""} stores one cell and {"", "b"} two: 3 cells and 2 bytes
// of text. A repeat count of zero stores nothing.
TEST(SheetRows, TrailingEmptyCellsAndEmptyRowsAreNotStored) {
  SheetRows rows;
  push_table_row(rows, {"a", "", ""}, 1);
  push_table_row(rows, {"", ""}, 5);
  push_table_row(rows, {"", "b"}, 1);
  push_table_row(rows, {"c"}, 0);
  ASSERT_EQ(rows.rows.size(), 2u);
  EXPECT_EQ(rows.rows[0], (TableRow{"a"}));
  EXPECT_EQ(rows.rows[1], (TableRow{"", "b"}));
  EXPECT_EQ(rows.cell_count, 3u);
  EXPECT_EQ(rows.text_bytes, 2u);
}

TEST(SheetRows, RepeatsAndCellsStopAtTheLimits) {
  SheetRows rows;
  // Repeats are cut at the row limit, and a full accumulator then ignores further rows instead of
  // failing.
  push_table_row(rows, {"x"}, 200'000);
  EXPECT_EQ(rows.rows.size(), 100'000u);
  push_table_row(rows, {"y"}, 1);
  EXPECT_EQ(rows.rows.size(), 100'000u);

  SheetRows cells;
  // Starting one cell short of the limit avoids pushing two million cells. The row is shortened to
  // the one cell that fits, not refused, and after it "d" finds no room.
  cells.cell_count = 1'999'999;
  push_table_row(cells, {"a", "b", "c"}, 1);
  ASSERT_EQ(cells.rows.size(), 1u);
  EXPECT_EQ(cells.rows[0], (TableRow{"a"}));
  push_table_row(cells, {"d"}, 1);
  EXPECT_EQ(cells.rows.size(), 1u);

  // Past the text limit a row is dropped, a later shorter one still fits.
  SheetRows text;
  // Three bytes are left: "abcd" needs four and is dropped whole, "abc" fills them exactly, and
  // "z" then has none.
  text.text_bytes = kMaxTableTextBytes - 3;
  push_table_row(text, {"abcd"}, 1);
  push_table_row(text, {"abc"}, 1);
  ASSERT_EQ(text.rows.size(), 1u);
  EXPECT_EQ(text.rows[0], (TableRow{"abc"}));
  push_table_row(text, {"z"}, 1);
  EXPECT_EQ(text.rows.size(), 1u);
}

// A given name wins over the index, so "DATA" with index 9 picks sheet 1. Names match trimmed and
// without regard to ASCII case, yet "élan" doesn't find "Élan". The index counts from zero and the
// message from one, hence index 5 is reported as sheet 6.
TEST(SheetRows, ChooseSheet) {
  const std::vector<std::string> names{"Clienti", "DATA", "Élan"};
  expect_calls<std::optional<std::string>, std::size_t, std::expected<std::size_t, std::string>>(
      [&](const std::optional<std::string>& name, std::size_t index) {
        return choose_sheet(names, SheetSelector{name, index});
      }, {
      {std::nullopt, 0, 0},
      {std::nullopt, 2, 2},
      {std::nullopt, 5, std::unexpected("the workbook has 3 sheets; there is no sheet 6")},
      {"DATA", 9, 1},
      {" data ", 0, 1},
      {"élan", 0, std::unexpected("no sheet named \"élan\"")},
      {"Missing ", 0, std::unexpected("no sheet named \"Missing \"")},
  });
  EXPECT_EQ(choose_sheet({}, SheetSelector{"x", 0}), std::unexpected(std::string("the workbook has no sheets")));
}

// The d in "days", \d or [Red] is quoted, escaped or bracketed and makes no date. An m is a month
// by itself and minutes beside hours, so "mmmm" is a Date and "hh:mm" a Time.
TEST(SheetRows, NumberFormatKinds) {
  expect_results<std::string, std::optional<DateKind>>(classify_number_format, {
      {"yyyy-mm-dd", DateKind::Date},  {"mmmm", DateKind::Date},         {"[h]:mm:ss", DateKind::Time},
      {"hh:mm", DateKind::Time},       {"m/d/yyyy h:mm", DateKind::DateTime}, {"0.00%", std::nullopt},
      {"#,##0", std::nullopt},         {"General", std::nullopt},       {"[Red]0.00", std::nullopt},
      {"0\"days\"", std::nullopt},     {"dd/mm/yyyy;General", DateKind::Date}, {"[h]", std::nullopt},
      {"\\d0", std::nullopt},          {"[Blue", std::nullopt},         {"", std::nullopt},
  });
  const CustomFormats none;
  // An entry without a kind still counts: it makes the built-in date id 14 a plain number, whereas
  // an id with no entry falls back to the built-in meaning.
  const CustomFormats own{{14, std::nullopt}, {164, DateKind::Time}};
  expect_calls<std::uint32_t, CustomFormats, std::optional<DateKind>>(format_date_kind, {
      {14, none, DateKind::Date},
      {14, own, std::nullopt},
      {164, none, std::nullopt},
      {164, own, DateKind::Time},
      {22, none, DateKind::DateTime},
      {47, none, DateKind::Time},
      {49, none, std::nullopt},
  });
  EXPECT_EQ(date_kinds_for_formats({0, 14, 164}, own), (std::vector<std::uint8_t>{kNoDateKind, kNoDateKind, 1}));
}

// Rounding to fifteen significant digits turns 0.1 + 0.2 into "0.3". Large values switch to an
// exponent at 1E15; of the small ones here 0.000001 stays plain and 1e-10 doesn't.
TEST(SheetRows, NumberTexts) {
  expect_results<double, std::string>(format_number, {
      {3, "3"},
      {2.5, "2.5"},
      {-42, "-42"},
      {1e14, "100000000000000"},
      {1.0 / 3, "0.333333333333333"},
      {1e15, "1E15"},
      {1.5e20, "1.5E20"},
      {1e-10, "1E-10"},
      {-2.5e-12, "-2.5E-12"},
      {0.1 + 0.2, "0.3"},
      {0.000001, "0.000001"},
      {123456789.123456789, "123456789.123457"},
      // Fifteen significant digits are kept as written, sixteen rounded.
      {0.123456789012345, "0.123456789012345"},
      {0.1234567890123456, "0.123456789012346"},
      {1234.5678, "1234.5678"},
      {-0.015, "-0.015"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
  });
}

// The flag selects the 1904 system. Whole days are counted before the point and the fraction is
// the time of day, so 0.75 is 18:00. Serial 60 is the 29 February 1900 that Excel counts but the
// calendar lacks; it gives the 28th, like 59, so that 61 is 1 March. 45366.999999 is under a tenth
// of a second before midnight and rounds into the next day.
TEST(SheetRows, DateSerialsAndIsoDates) {
  expect_calls<bool, DateKind, double, std::optional<std::string>>(format_date_serial, {
      {false, DateKind::Date, 45366, "2024-03-15"},
      {false, DateKind::DateTime, 45366.5, "2024-03-15 12:00"},
      {false, DateKind::Time, 0.75, "18:00"},
      {false, DateKind::Time, 0.5 + 7.0 / 86400, "12:00:07"},
      {false, DateKind::Date, 45366.999999, "2024-03-16"},
      {false, DateKind::Date, 1, "1900-01-01"},
      {false, DateKind::Date, 59, "1900-02-28"},
      {false, DateKind::Date, 60, "1900-02-28"},
      {false, DateKind::Date, 61, "1900-03-01"},
      {false, DateKind::Date, 0, "1899-12-31"},
      {true, DateKind::Date, 0, "1904-01-01"},
      {false, DateKind::Date, -1, std::nullopt},
      {false, DateKind::Date, 2958466, std::nullopt},
      {false, DateKind::Date, std::nan(""), std::nullopt},
  });
  // A midnight time and zero seconds are left out; fractions of a second and the zone are dropped
  // without shifting the clock.
  expect_results<std::string, std::optional<std::string>>(iso_date_text, {
      {"2024-03-15", "2024-03-15"},
      {"2024-03-15T00:00:00", "2024-03-15"},
      {"2024-03-15T09:05:00Z", "2024-03-15 09:05"},
      {"2024-03-15T09:05:07.250+01:00", "2024-03-15 09:05:07"},
      {"2024-3-5T9:5", "2024-03-05 09:05"},
      {"2024-13-01", std::nullopt},
      {"15/03/2024", std::nullopt},
      {"-2024-01-01", std::nullopt},
      {"2024-02", std::nullopt},
      {"2024-02-", std::nullopt},
      // The day is the digits the text after the month starts with.
      {"2024-03-15th", "2024-03-15"},
      {"2024-03-x5", std::nullopt},
      // The clock numbers stop at the first piece that is no number.
      {"2024-03-15T09:xx:30", "2024-03-15"},
  });
}

// The limit counts characters, not bytes, which is why CellText carries a count beside the text.
TEST(SheetRows, CellTextsStopAt32767Characters) {
  CellText full{std::string(32'767, 'a'), 32'767};
  append_cell_text(full, "b");
  EXPECT_EQ(full.text.size(), 32'767u);

  CellText near{std::string(32'760, 'a'), 32'760};
  // Seven characters still fit, so seven of the nine are added, 14 bytes, and no character is
  // split.
  append_cell_text(near, "ééééééééé");  // two bytes a character
  EXPECT_EQ(near.chars, 32'767u);
  EXPECT_EQ(near.text.size(), 32'760u + 14u);

  CellText pieces;
  for (int i = 0; i < 40'000; ++i) append_cell_text(pieces, "x");
  EXPECT_EQ(pieces.text.size(), 32'767u);
}

}  // namespace
}  // namespace tavix::formats::sheets
