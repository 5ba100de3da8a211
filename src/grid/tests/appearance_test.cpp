/*
 * Pins down how a grid cell's look is worked out: font size, fill, borders, the layers of style
 * over the cell's own, text colour, placement and rotation, and the range a fill drag covers. The
 * tests call the functions directly with hand-built workbooks, sheets and styles, so expected
 * values are plain arithmetic on the inputs. Only the border test paints, into a recording painter
 * whose operations are then compared. No state passes between tests, but within one the same style
 * or alignment is changed step by step, so the order of its checks matters.
 */
#include <gtest/gtest.h>

#include "sheet/engine/table_style.h"

#include "src/grid/appearance.h"
#include "src/paint/recording_painter.h"

namespace tavix::grid {
namespace {

// Sizes are held between 4 and 72 before the 4/3 conversion to pixels, and the second argument
// scales the result: 10 gives 13.33 at 1 and 26.67 at 2. NaN has to end at the lower limit rather
// than pass through to the font code.
TEST(CellAppearanceTest, FontSizesAreClampedToPixels) {
  EXPECT_FLOAT_EQ(cell_font_pixels(10, 1), 13.333334f);
  EXPECT_FLOAT_EQ(cell_font_pixels(2, 1), 4 * 1.3333334f);
  EXPECT_FLOAT_EQ(cell_font_pixels(100, 1), 72 * 1.3333334f);
  EXPECT_FLOAT_EQ(cell_font_pixels(10, 2), 26.666668f);
  EXPECT_FLOAT_EQ(cell_font_pixels(std::numeric_limits<float>::quiet_NaN(), 1), 4 * 1.3333334f);
}

TEST(CellAppearanceTest, FillColourNeedsAPatternAndAResolvableColour) {
  Workbook wb;
  Style s;
  s.fill.fg = Color::from_rgb(0x112233);
  EXPECT_EQ(style_fill_colour(s, wb), std::nullopt);  // no pattern
  s.fill.pattern = FillPattern::Gray125;
  // The foreground colour is returned unmixed even for a dotted pattern; the background counts
  // only when the foreground resolves to nothing, as the last check shows.
  EXPECT_EQ(style_fill_colour(s, wb), 0x112233u);
  s.fill.fg = Color::automatic();
  EXPECT_EQ(style_fill_colour(s, wb), std::nullopt);  // neither colour resolves
  s.fill.bg = Color::from_rgb(0x445566);
  EXPECT_EQ(style_fill_colour(s, wb), 0x445566u);
}

TEST(CellAppearanceTest, BorderStylesPaintAsTheirTableSays) {
  Workbook wb;
  // Each call uses a fresh painter, so the counts below belong to one edge alone.
  auto edge = [&](BorderLineStyle style, paint::Vec2 a, paint::Vec2 b) {
    paint::RecordingPainter p;
    draw_border_edge(p, BorderLine{style, Color::automatic()}, wb, a, b);
    return p.ops;
  };
  // A double line is two strokes 1.5 either side of the edge, across its direction: x = 10 gives
  // 8.5 and 11.5 here, and y = 5 gives 3.5 and 6.5 for the horizontal one.
  const auto dbl = edge(BorderLineStyle::Double, {10, 0}, {10, 20});
  ASSERT_EQ(dbl.size(), 2u);
  EXPECT_EQ(dbl[0].rect.left, 8.5f);
  EXPECT_EQ(dbl[1].rect.left, 11.5f);
  EXPECT_EQ(dbl[0].colour, paint::opaque(0));  // no colour: black
  const auto dblh = edge(BorderLineStyle::Double, {0, 5}, {20, 5});
  EXPECT_EQ(dblh[0].rect.top, 3.5f);
  EXPECT_EQ(dblh[1].rect.top, 6.5f);
  const auto hair = edge(BorderLineStyle::Hair, {0, 0}, {10, 0});
  EXPECT_EQ(hair.size(), 6u);  // dots at 0, 2, .., 10
  EXPECT_EQ(hair[0].kind, paint::OpKind::Circle);
  const auto thick = edge(BorderLineStyle::Thick, {0, 0}, {10, 0});
  ASSERT_EQ(thick.size(), 1u);
  EXPECT_EQ(thick[0].width, 3.0f);
  // Dashes of 4 with gaps of 2 along a length of 10 leave exactly two strokes, the second ending
  // at the edge's end.
  const auto dash = edge(BorderLineStyle::MediumDashDot, {0, 0}, {10, 0});
  ASSERT_EQ(dash.size(), 2u);  // 0-4, 6-10
  EXPECT_EQ(dash[0].width, 2.0f);
  EXPECT_TRUE(edge(BorderLineStyle::None, {0, 0}, {10, 0}).empty());
}

TEST(CellAppearanceTest, ConditionalFormatsLayOverWithoutClearing) {
  Workbook wb;
  Style own;
  own.font.italic = true;
  own.fill = Fill{FillPattern::Solid, Color::from_rgb(0xFF0000), Color::from_rgb(0x00FF00)};
  const StyleId id = wb.styles.mut().intern(own);
  Sheet sheet("S");
  sheet.set_style_at(0, 0, id);
  CfEvaluator bold_only = [](std::size_t, const Sheet&, uint32_t, uint32_t) {
    CfResult r;
    r.present = true;
    r.bold = true;
    return r;
  };
  const DrawnStyle a = drawn_cell_style(wb, 0, sheet, 0, 0, bold_only);
  EXPECT_TRUE(a.style().font.bold);
  EXPECT_TRUE(a.style().font.italic);
  // A fill from a conditional format replaces the cell's fill as a unit: the cell's own 0x00FF00
  // background must not show through the rule's automatic one.
  CfEvaluator fill = [](std::size_t, const Sheet&, uint32_t, uint32_t) {
    CfResult r;
    r.present = true;
    r.fill = Fill{FillPattern::Solid, Color::from_rgb(0x0000FF), Color::automatic()};
    return r;
  };
  const DrawnStyle b = drawn_cell_style(wb, 0, sheet, 0, 0, fill);
  EXPECT_EQ(b.style().fill.fg, Color::from_rgb(0x0000FF));
  EXPECT_TRUE(b.style().fill.bg.is_auto());  // the whole fill replaced
  // With an empty evaluator nothing is laid over, and the result must refer to the interned style
  // itself, hence the comparison of addresses.
  const DrawnStyle c = drawn_cell_style(wb, 0, sheet, 0, 0, {});
  EXPECT_FALSE(c.changed);
  EXPECT_EQ(&c.style(), &wb.styles->get(id));
}

// A table made with Inserisci ▸ Tabella showed plain cells in the grid:
// its style was laid over the cells only when printing.
TEST(CellAppearanceTest, TableCellsShowTheTableStyle) {
  Workbook wb;
  Sheet own("Dati");
  Table t;
  t.name = "Tabella1";
  t.range = RangeRef{CellRef{0, 0}, CellRef{3, 1}};
  t.header_row = true;
  t.style = "TableStyleMedium2";
  t.banded_rows = true;
  own.tables.push_back(t);
  // The list is emptied first so that the table's sheet gets index 0, the index passed to the
  // calls below.
  wb.sheets.clear();
  wb.sheets.push_back(Shared<Sheet>::make(std::move(own)));
  const Sheet& sheet = *wb.sheets[0];
  const DrawnStyle header = drawn_cell_style(wb, 0, sheet, 0, 0, {});
  EXPECT_TRUE(header.style().font.bold);
  EXPECT_EQ(header.style().fill.pattern, FillPattern::Solid);
  EXPECT_EQ(header.style().fill.fg, effective_cell_style(wb, 0, t, 0, 0).fill.fg);
  // Column 2 is the first one right of the table, whose range ends at column 1.
  const DrawnStyle outside = drawn_cell_style(wb, 0, sheet, 0, 2, {});
  EXPECT_FALSE(outside.changed);
  EXPECT_NE(header.style().fill.fg, outside.style().fill.fg);
}

TEST(CellAppearanceTest, TextJobColoursAndWrapping) {
  Workbook wb;
  Style s;
  const paint::TextJob plain = cell_text_job("x", s, wb, std::nullopt, 50, false, 1);
  EXPECT_EQ(plain.sections[0].colour, paint::opaque(0x1F242B));
  EXPECT_FALSE(plain.wrap_width);
  s.font.color = Color::from_rgb(0x123456);
  s.font.underline = Underline::Single;
  const paint::TextJob font = cell_text_job("x", s, wb, std::nullopt, 50, true, 1);
  EXPECT_EQ(font.sections[0].colour, paint::opaque(0x123456));
  EXPECT_TRUE(font.sections[0].underline);
  EXPECT_EQ(font.wrap_width, 50.0f);
  // A colour passed in wins over the font's 0x123456, which in turn wins over the default text
  // colour seen in the first job.
  EXPECT_EQ(cell_text_job("x", s, wb, paint::opaque(0xC62828), 0, false, 1).sections[0].colour,
            paint::opaque(0xC62828));
}

TEST(CellAppearanceTest, TextPlacementAndRotation) {
  const paint::Rect cell{0, 0, 100, 20};
  const paint::TextSize size{30, 10, 1};
  Alignment a;
  struct Case {
    HAlign h;
    ValueKind kind;
    float x;
  };
  // The text is 30 wide in a cell of 100 with a margin of 4: left gives 4, right 100 - 30 - 4 =
  // 66, centre (100 - 30) / 2 = 35. General alignment picks the side from the value's kind.
  const Case cases[] = {
      {HAlign::General, ValueKind::Number, 66},  {HAlign::General, ValueKind::Text, 4},
      {HAlign::General, ValueKind::Bool, 35},    {HAlign::General, ValueKind::Error, 35},
      {HAlign::Right, ValueKind::Text, 66},      {HAlign::CenterAcross, ValueKind::Number, 35},
      {HAlign::Fill, ValueKind::Number, 4},
  };
  for (const Case& c : cases) {
    a.h = c.h;
    EXPECT_EQ(place_cell_text(cell, size, a, text_side(c.h, c.kind)).x, c.x) << static_cast<int>(c.h);
  }
  a.h = HAlign::Left;
  // Each indent level adds 9 to the left margin: 4 + 2 * 9 = 22.
  a.indent = 2;
  EXPECT_EQ(place_cell_text(cell, size, a, TextSide::Left).x, 22.0f);
  a.v = VAlign::Top;
  EXPECT_EQ(place_cell_text(cell, size, a, TextSide::Left).y, 2.0f);
  a.v = VAlign::Bottom;
  EXPECT_EQ(place_cell_text(cell, size, a, TextSide::Left).y, 8.0f);
  a.v = VAlign::Center;
  EXPECT_EQ(place_cell_text(cell, size, a, TextSide::Left).y, 5.0f);
  EXPECT_EQ(rotation_degrees(0), 0.0f);
  EXPECT_EQ(rotation_degrees(45), 45.0f);
  // Angles above 90 turn the other way, as 90 - 135 = -45; 255 is a special case that does not
  // follow this formula.
  EXPECT_EQ(rotation_degrees(135), -45.0f);
  EXPECT_EQ(rotation_degrees(255), 90.0f);
}

TEST(CellAppearanceTest, FillTargetExtendsDownOrRight) {
  const RangeRef b2c3 = RangeRef::from_corners(1, 1, 2, 2);
  const RangeRef a1a3 = RangeRef::from_corners(0, 0, 2, 0);
  struct Case {
    RangeRef source;
    uint32_t row, col;
    RangeRef expected;
  };
  // The axis on which the pointer is further past the source wins, and only that axis grows. From
  // A1:A3, C4 is 1 row below and 2 columns right, so the range widens to column C; B4 is 1 past on
  // both, so it goes down. Rows and columns count from 0.
  const Case cases[] = {
      {b2c3, 2, 4, RangeRef::from_corners(1, 1, 2, 4)},  // E3
      {b2c3, 5, 2, RangeRef::from_corners(1, 1, 5, 2)},  // C6
      {b2c3, 5, 5, RangeRef::from_corners(1, 1, 5, 2)},  // F6: a tie goes down
      {b2c3, 0, 0, b2c3},                                // A1: unchanged
      {a1a3, 3, 2, RangeRef::from_corners(0, 0, 2, 2)},  // C4
      {a1a3, 5, 1, RangeRef::from_corners(0, 0, 5, 0)},  // B6
      {a1a3, 3, 1, RangeRef::from_corners(0, 0, 3, 0)},  // B4
      {RangeRef{{2, 2}, {1, 1}}, 2, 4, RangeRef::from_corners(1, 1, 2, 4)},  // reversed corners normalised
  };
  for (const Case& c : cases) EXPECT_EQ(fill_target_range(c.source, c.row, c.col), c.expected) << c.row << "," << c.col;
}

}  // namespace
}  // namespace tavix::grid
