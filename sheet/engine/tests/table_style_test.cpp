/*
 * Checks the look of a table in steps: a style name is read into a family and a number, the name
 * gives a set of colours, and those colours are laid over a cell's own style according to its
 * place in the table. The Overlay fixture hands its table straight to effective_cell_style, so a
 * test changes a flag or the style name and asks again through at(). Rows and columns count from
 * zero on the sheet, not inside the table. The last test follows the same look into printing,
 * where the table has to be stored in the sheet.
 */
#include "sheet/engine/table_style.h"

#include <gtest/gtest.h>

#include "common/text/tests/expect_results.h"
#include "sheet/engine/cmd/print/sheet_pdf.h"

namespace tavix {
namespace {

TEST(TableStyle, Names) {
  using F = TableStyleFamily;
  // The prefix "TableStyle" may be left out, but the family must match in letter case. A number
  // that is absent, too large or followed by other text falls back to 2 within the family, 0 is
  // raised to 1, and a leading plus is accepted. An unknown family gives Medium 2.
  expect_results<const char*, TableStyleName>(parse_table_style_name, {
      {"TableStyleMedium2", {F::Medium, 2}}, {"TableStyleLight1", {F::Light, 1}}, {"Dark3", {F::Dark, 3}},
      {"TableStyleDark0", {F::Dark, 1}},     {"Light+12", {F::Light, 12}},       {"Light", {F::Light, 2}},
      {"Light+", {F::Light, 2}},             {"Light-", {F::Light, 2}},          {"Light9x", {F::Light, 2}},
      {"Light99999999999", {F::Light, 2}},   {"Pretty", {F::Medium, 2}},         {"", {F::Medium, 2}},
      {"TableStyle", {F::Medium, 2}},        {"light3", {F::Medium, 2}},
  });
}

TEST(TableStyle, Colours) {
  const TableStyleColors m2 = table_style_colors("TableStyleMedium2");
  EXPECT_EQ(m2.header_fill, Color::from_theme(4));
  EXPECT_EQ(m2.header_font, Color::from_theme(0));
  EXPECT_EQ(m2.band_fill, Color::from_theme(4, 800));
  // The colours are optional: Medium 2 has no line under its header, while Medium 9 has one.
  EXPECT_FALSE(m2.header_rule);
  EXPECT_EQ(m2.totals_rule, Color::from_theme(4));
  EXPECT_EQ(table_style_colors("TableStyleMedium9").header_rule, Color::from_theme(4, 400));

  const TableStyleColors l1 = table_style_colors("TableStyleLight1");
  EXPECT_FALSE(l1.header_fill);
  EXPECT_EQ(l1.header_font, Color::from_theme(1));
  EXPECT_EQ(l1.header_rule, Color::from_theme(1));
  EXPECT_EQ(l1.band_fill, Color::from_theme(0, -33));
  EXPECT_EQ(table_style_colors("TableStyleLight9").header_font, Color::automatic());

  const TableStyleColors d1 = table_style_colors("TableStyleDark1");
  EXPECT_EQ(d1.header_fill, Color::from_theme(1));
  EXPECT_EQ(d1.body_fill, Color::from_theme(1));
  // Header, body and bands share one colour in Dark 1, so its bands cannot be told apart; in Dark
  // 2 the band is a variant of theme colour 4.
  EXPECT_EQ(d1.band_fill, Color::from_theme(1));
  EXPECT_EQ(d1.totals_rule, Color::from_theme(0));
  EXPECT_EQ(table_style_colors("TableStyleDark2").band_fill, Color::from_theme(4, -250));
}

class Overlay : public ::testing::Test {
protected:
  Workbook wb;
  Table table;
  void SetUp() override {
    // The header is row 1, the data rows are 2 to 6 and the columns 1 to 3; the assertions below
    // count on these numbers.
    table.range = RangeRef::from_corners(1, 1, 6, 3);  // B2:D7
    table.header_row = true;
    table.banded_rows = true;
    table.style = "TableStyleMedium2";
  }
  Style at(uint32_t row, uint32_t col, std::size_t sheet = 0) {
    return effective_cell_style(wb, sheet, table, row, col);
  }
};

TEST_F(Overlay, MediumHeaderAndBands) {
  const Style h = at(1, 1);
  EXPECT_TRUE(h.font.bold);
  EXPECT_EQ(h.fill.pattern, FillPattern::Solid);
  EXPECT_EQ(h.fill.fg, Color::from_theme(4));
  EXPECT_EQ(h.font.color, Color::from_theme(0));
  EXPECT_EQ(h.borders.bottom.style, BorderLineStyle::None);
  // Bands count from the first data row: rows 2, 4 and 6 are filled, while 3 and 5 keep no fill.
  for (uint32_t row = 2; row <= 6; ++row) {
    SCOPED_TRACE(row);
    const Style s = at(row, 2);
    EXPECT_FALSE(s.font.bold);
    if ((row - 2) % 2 == 0) {
      EXPECT_EQ(s.fill.fg, Color::from_theme(4, 800));
    } else {
      EXPECT_EQ(s.fill.pattern, FillPattern::None);
    }
  }
  // Without a header row the bands start at the top row.
  table.header_row = false;
  // Row 1 is now the first data row, so row 2, filled before, becomes a plain one.
  EXPECT_EQ(at(1, 1).fill.fg, Color::from_theme(4, 800));
  EXPECT_EQ(at(2, 1).fill.pattern, FillPattern::None);
}

TEST_F(Overlay, OwnFillAndFontColourWin) {
  Style own;
  own.fill.pattern = FillPattern::Solid;
  own.fill.fg = Color::from_rgb(0x123456);
  own.font.color = Color::from_rgb(0xFF0000);
  const StyleId id = wb.styles.mut().intern(own);
  // The same style goes on a header cell and a data cell, since the overlay treats the two
  // separately.
  wb.sheet_mut(0)->set_style_at(1, 1, id);
  wb.sheet_mut(0)->set_style_at(2, 1, id);
  EXPECT_EQ(at(1, 1).fill.fg, Color::from_rgb(0x123456));
  EXPECT_EQ(at(1, 1).font.color, Color::from_rgb(0xFF0000));
  EXPECT_EQ(at(2, 1).fill.fg, Color::from_rgb(0x123456));
  table.style = "TableStyleDark1";
  EXPECT_EQ(at(2, 1).font.color, Color::from_rgb(0xFF0000));
  EXPECT_EQ(at(3, 1).font.color, Color::from_theme(0));  // dark styles turn data text light
  EXPECT_EQ(at(3, 1).fill.fg, Color::from_theme(1));      // an odd band takes the body fill
  table.style = "Dark1";
  // The short name is read as the same family and number, yet the data text keeps its automatic
  // colour: the light text goes with the full name.
  EXPECT_TRUE(at(3, 1).font.color.is_auto());
}

TEST_F(Overlay, TotalsRulesAndColumns) {
  table.totals_row = true;
  table.first_col = true;
  // The totals row is the last row of the range, row 6, and its double line takes the totals_rule
  // colour.
  const Style t = at(6, 2);
  EXPECT_TRUE(t.font.bold);
  EXPECT_EQ(t.borders.top, (BorderLine{BorderLineStyle::Double, Color::from_theme(4)}));
  EXPECT_TRUE(at(3, 1).font.bold);
  EXPECT_FALSE(at(3, 2).font.bold);

  table.style = "TableStyleLight1";
  table.totals_row = false;
  EXPECT_EQ(at(1, 2).borders.bottom, (BorderLine{BorderLineStyle::Thin, Color::from_theme(1)}));
  // With the totals off, row 6 is the last data row and closes the table with a thin line; row 5
  // has none.
  EXPECT_EQ(at(6, 2).borders.bottom, (BorderLine{BorderLineStyle::Thin, Color::from_theme(1)}));
  EXPECT_EQ(at(5, 2).borders.bottom.style, BorderLineStyle::None);

  table.style = "TableStyleDark2";
  table.banded_rows = false;
  table.banded_cols = true;
  // Columns band as rows do, from the table's first column: offset 0 takes the band fill and
  // offset 1 the body fill.
  EXPECT_EQ(at(3, 1).fill.fg, Color::from_theme(4, -250));
  EXPECT_EQ(at(3, 2).fill.fg, Color::from_theme(4));
  // A sheet that is not there: the default style under the overlay.
  EXPECT_EQ(at(3, 2, 7).fill.fg, Color::from_theme(4));
}

TEST_F(Overlay, PrintStyleUsesTheTable) {
  // Printing gets no table as an argument and finds it through the sheet, so it must be stored
  // there first.
  wb.sheet_mut(0)->tables.push_back(table);
  const CellPrintStyle cs = cell_print_style(wb, 0, *wb.sheet(0), 1, 1, nullptr);
  EXPECT_TRUE(cs.style.font.bold);
  // The print fill is a finished RGB value, worked out from the theme colour with the workbook's
  // theme.
  EXPECT_EQ(cs.fill, Color::from_theme(4).to_rgb(wb.theme));
}

}  // namespace
}  // namespace tavix
