/*
 * Checks the ribbon's icons by painting them into a RecordingPainter and looking at the operations
 * it kept: kind, rectangle, colour and clip. Some operations are addressed by index, so the order
 * in which an icon paints is part of what these tests fix; others are looked up by kind and
 * colour. The expected rectangles are worked out from the centre of kBox.
 */
#include "src/ribbon/icons.h"

#include <gtest/gtest.h>

#include <cmath>

#include "src/paint/recording_painter.h"

namespace tavix::ribbon {
namespace {

using paint::OpKind;
using paint::RecordingPainter;

constexpr paint::Rect kBox{100, 100, 134, 128};  // 34 x 28, centre (117, 114)

TEST(RibbonIcons, PageLinesGrowTheirInsetWithTheMarginAndVanishWhenNoneFits) {
  struct Case {
    float height, margin;
    // The insets follow 2 + 4.5 x margin, so 0.3 gives 3.35. Lines start 1 below the inset and
    // repeat every 3: for margin 1 they stand at 7.5, 10.5, 13.5, 16.5 and 19.5, which makes 5.
    float inset;
    int count;
  } const cases[] = {
      {27, 0.3f, 3.35f, 7},   // lines at 4.35, 7.35, ... below 23.15
      {27, 1.0f, 6.5f, 5},    // "Larghi"
      {27, 10.0f, 47, 0},     // no room: no line at all
      {22, 0.55f, 4.475f, 4}, // landscape
  };
  for (const Case& c : cases) {
    const PageLines l = page_icon_lines(c.height, c.margin);
    EXPECT_FLOAT_EQ(l.inset, c.inset) << c.margin;
    EXPECT_EQ(l.count, c.count) << c.margin;
  }
}

TEST(RibbonIcons, PageIconIsUprightOrLandscapeAroundTheBoxCentre) {
  RecordingPainter p;
  paint_page_icon(p, kBox, paint::opaque(0x5B6778), false, 0.5f);
  ASSERT_FALSE(p.ops.empty());
  EXPECT_EQ(p.ops[0].kind, OpKind::FillRect);
  // 20 x 27 around (117, 114); the landscape page below is 30 x 22 around the same point.
  EXPECT_EQ(p.ops[0].rect, (paint::Rect{107, 100.5f, 127, 127.5f}));
  RecordingPainter q;
  paint_page_icon(q, kBox, paint::opaque(0x5B6778), true, 0.5f);
  EXPECT_EQ(q.ops[0].rect, (paint::Rect{102, 103, 132, 125}));
}

TEST(RibbonIcons, FlagsKeepTheirColoursWhateverTheIconColour) {
  RecordingPainter p;
  paint_flag_icon(p, kBox, 0);
  ASSERT_GE(p.ops.size(), 3u);
  EXPECT_EQ(p.ops[0].colour, paint::opaque(0x009246));
  EXPECT_EQ(p.ops[2].colour, paint::opaque(0xCE2B37));
  RecordingPainter q;
  paint_flag_icon(q, kBox, 1);
  EXPECT_EQ(q.ops[0].colour, paint::opaque(0x012169));
  // Everything of the British flag but its outline is clipped to the flag.
  for (std::size_t i = 0; i + 1 < q.ops.size(); ++i) EXPECT_EQ(q.ops[i].clip, (paint::Rect{101, 103, 133, 125}));
}

TEST(RibbonIcons, TableIconTintsItsBandsFromTheIconColour) {
  RecordingPainter p;
  paint_table_icon(p, kBox, paint::opaque(0x5B6778));
  // The header band: the colour at 35 %, alpha 89, premultiplied.
  const paint::Rgba band = p.ops[1].colour;
  EXPECT_EQ(band.a, 89);
  // For red, 0x5B is 91: 91 x 0.35 = 31.85 rounds to 32, and 32 x 89 / 255 = 11.2 rounds to 11.
  EXPECT_EQ(band.r, static_cast<uint8_t>(std::lround(std::floor(0x5B * 0.35f + 0.5f) * 89 / 255.0f)));
  EXPECT_FALSE(p.find(OpKind::Line, paint::opaque(0x217346)).empty());  // the green arrow
}

TEST(RibbonIcons, WrapVariantsPlaceTheSheetLeftCentreOrRight) {
  struct Case {
    int variant;
    float left, right;
  } const cases[] = {{0, 107, 127}, {1, 101, 117}, {2, 117, 133}};
  for (const Case& c : cases) {
    RecordingPainter p;
    paint_wrap_icon(p, kBox, paint::opaque(0x5B6778), c.variant);
    const auto sheets = p.find(OpKind::StrokeRect, paint::opaque(0x217346));
    // Asserted, not expected, because the next lines read the first element.
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0]->rect.left, c.left);
    EXPECT_EQ(sheets[0]->rect.right, c.right);
  }
}

TEST(RibbonIcons, PictureShapesAndTilesUseTheirOwnColours) {
  const paint::Rgba grey = paint::opaque(0x5B6778);
  RecordingPainter picture;
  paint_picture_icon(picture, kBox, grey);
  // The frame follows the icon colour; sky, sun and mountains keep theirs.
  ASSERT_EQ(picture.find(OpKind::StrokeRect, grey).size(), 1u);
  // The frame is 30 x 23 around the centre, hence the half points.
  EXPECT_EQ(picture.find(OpKind::StrokeRect, grey)[0]->rect, (paint::Rect{102, 102.5f, 132, 125.5f}));
  EXPECT_EQ(picture.find(OpKind::Circle, paint::opaque(0xF2C32E)).size(), 1u);
  EXPECT_EQ(picture.find(OpKind::FillPolygon, paint::opaque(0x107C41)).size(), 1u);  // the far one is translucent

  RecordingPainter shapes;
  paint_shapes_icon(shapes, kBox);
  ASSERT_EQ(shapes.ops.size(), 2u);
  EXPECT_EQ(shapes.ops[0].colour, paint::opaque(0x2B7CD3));  // the circle under the square
  EXPECT_EQ(shapes.ops[1].rect, (paint::Rect{115, 112, 129, 126}));

  RecordingPainter tiles;
  paint_tiles_icon(tiles, kBox);
  ASSERT_EQ(tiles.ops.size(), 4u);
  // 10-point squares with a 2-point gap across the centre (117, 114).
  EXPECT_EQ(tiles.ops[0].rect, (paint::Rect{106, 103, 116, 113}));
  // The last tile is the lower right one: it starts 1 beyond the centre on both axes, half of the
  // gap.
  EXPECT_EQ(tiles.ops[3].rect, (paint::Rect{118, 115, 128, 125}));
  EXPECT_EQ(tiles.ops[3].colour, paint::opaque(0x8855C8));
}

}  // namespace
}  // namespace tavix::ribbon
