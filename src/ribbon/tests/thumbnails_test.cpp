/*
 * Checks the small chart and shape pictures by recording their paint operations, then counting or
 * measuring them. Chart pictures are told apart by how many operations carry each of a few fixed
 * colours. Shape pictures use the colour passed in for lines and a tint of it for fills, so their
 * tests look for both. Expected coordinates start from the inset of 6: kTile leaves 38 x 28, the
 * shapes' box 28 x 28.
 */
#include "src/ribbon/thumbnails.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "src/paint/recording_painter.h"

namespace tavix::ribbon {
namespace {

using paint::OpKind;
using paint::RecordingPainter;

constexpr paint::Rgba kBlue = paint::opaque(0x2B7CD3);
constexpr paint::Rgba kOrange = paint::opaque(0xE87D2B);
constexpr paint::Rgba kGreen = paint::opaque(0x107C41);
constexpr paint::Rgba kPurple = paint::opaque(0x8855C8);
constexpr paint::Rgba kAxis = paint::opaque(0x5A5A5A);
constexpr paint::Rect kTile{0, 0, 50, 40};  // inset 6 on every side: (6, 6)-(44, 34)

std::size_t count(const RecordingPainter& p, OpKind kind, paint::Rgba c) { return p.find(kind, c).size(); }

TEST(ChartTypeThumbnails, CompositionsByType) {
  struct Case {
    std::string_view type;
    // `axes` counts lines in the axis colour; the other four count operations of whatever kind in
    // their colour. The scatter row's six dots are thus 5 blue and 1 green.
    std::size_t axes, blue, orange, green, purple;
  } const cases[] = {
      // Columns, bars and every other type: axes and three bars.
      {"column", 2, 1, 1, 1, 0},
      {"histogram", 2, 1, 1, 1, 0},
      {"waterfall", 2, 2, 1, 1, 0},
      {"line", 2, 3, 0, 3, 0},     // two polylines of four points: three segments each
      {"scatter", 2, 5, 0, 1, 0},  // six dots, one green
      {"pie", 0, 1, 1, 0, 0},      // a disc and a wedge
      {"treemap", 0, 1, 1, 1, 1},  // four tiles, no axes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type));
    RecordingPainter p;
    paint_chart_type_icon(p, kTile, c.type);
    EXPECT_EQ(count(p, OpKind::Line, kAxis), c.axes);
    std::size_t blue = 0, orange = 0, green = 0, purple = 0;
    for (const paint::PaintOp& op : p.ops) {
      // The axes were counted above and belong to none of the four sums.
      if (op.colour == kAxis) continue;
      // Each comparison adds 0 or 1.
      blue += op.colour == kBlue;
      orange += op.colour == kOrange;
      green += op.colour == kGreen;
      purple += op.colour == kPurple;
    }
    EXPECT_EQ(blue, c.blue);
    EXPECT_EQ(orange, c.orange);
    EXPECT_EQ(green, c.green);
    EXPECT_EQ(purple, c.purple);
    // Everything stays inside the inset rectangle.
    for (const paint::PaintOp& op : p.ops) {
      // A polygon's outline is held in `points`, so its `rect` is not tested here.
      if (op.kind == OpKind::FillPolygon) continue;
      // The small tolerance allows for float rounding where positions are fractions of the tile.
      EXPECT_GE(op.rect.left, 6 - 1e-3f);
      EXPECT_LE(op.rect.right, 44 + 1e-3f);
      EXPECT_GE(op.rect.top, 6 - 1e-3f);
      EXPECT_LE(op.rect.bottom, 34 + 1e-3f);
    }
  }
}

TEST(ChartTypeThumbnails, LinesAreWideDotsScaleAndTreemapTilesShrink) {
  RecordingPainter line;
  paint_chart_type_icon(line, kTile, "line");
  for (const paint::PaintOp* op : line.find(OpKind::Line, kBlue)) EXPECT_FLOAT_EQ(op->width, 1.8f);
  RecordingPainter scatter;
  paint_chart_type_icon(scatter, kTile, "scatter");
  // 38 is the width inside the inset, so the radius is 2.28.
  EXPECT_FLOAT_EQ(scatter.find(OpKind::Circle, kGreen).front()->radius, 0.06f * 38);
  RecordingPainter small;
  paint_chart_type_icon(small, {0, 0, 10, 10}, "scatter");
  // On a 10-point tile 6 % is at most 0.6, so the least radius of 1.5 takes over.
  EXPECT_FLOAT_EQ(small.find(OpKind::Circle, kGreen).front()->radius, 1.5f);
  RecordingPainter tree;
  paint_chart_type_icon(tree, kTile, "treemap");
  // Blue: the left 0.55 of the width, the full height, shrunk by 0.75.
  const paint::PaintOp& blue = *tree.find(OpKind::FillRect, kBlue).front();
  EXPECT_FLOAT_EQ(blue.rect.left, 6.75f);
  // 6 + 20.9 - 0.75 = 26.15.
  EXPECT_FLOAT_EQ(blue.rect.right, 6 + 0.55f * 38 - 0.75f);
  EXPECT_FLOAT_EQ(blue.rect.bottom, 33.25f);
  EXPECT_FLOAT_EQ(blue.radius, 1);
  const paint::PaintOp& purple = *tree.find(OpKind::FillRect, kPurple).front();
  // The purple tile begins at 0.8 of the width and 0.55 of the height, and shrinks inwards: left 6
  // + 30.4 + 0.75 = 37.15, top 6 + 15.4 + 0.75 = 22.15.
  EXPECT_FLOAT_EQ(purple.rect.left, 6 + 0.8f * 38 + 0.75f);
  EXPECT_FLOAT_EQ(purple.rect.top, 6 + 0.55f * 28 + 0.75f);
}

TEST(ShapeThumbnails, FillIsTheColourAtEighteenPercent) {
  // 43, 87, 154 and 255 times 0.18 are 7.74, 15.66, 27.72 and 45.9, each rounded to the nearest.
  // Alpha is scaled along with the colours, which keeps them premultiplied.
  EXPECT_EQ(shape_icon_fill(paint::opaque(0x2B579A)), (paint::Rgba{8, 16, 28, 46}));
  EXPECT_EQ(shape_icon_fill(paint::Rgba{0, 0, 0, 0}), (paint::Rgba{0, 0, 0, 0}));
}

TEST(ShapeThumbnails, CompositionsByKind) {
  const paint::Rgba c = paint::opaque(0x2B579A);
  const paint::Rgba fill = shape_icon_fill(c);
  constexpr paint::Rect kBox{0, 0, 40, 40};  // inset 6: (6, 6)-(34, 34)
  // Returns the recorder by value, so each block below inspects a picture of its own.
  auto painted = [&](std::string_view kind) {
    RecordingPainter p;
    paint_shape_icon(p, kBox, kind, c);
    return p;
  };
  {
    const RecordingPainter p = painted("line");
    ASSERT_EQ(p.ops.size(), 1u);
    // For a line the rectangle holds its two ends, not an ordered box: from (6, 34) at the lower
    // left to (34, 6) at the upper right.
    EXPECT_EQ(p.ops[0].rect, (paint::Rect{6, 34, 34, 6}));
    EXPECT_FLOAT_EQ(p.ops[0].width, 1.4f);
  }
  {
    const RecordingPainter p = painted("arrow");
    // The head is filled with the full colour, not with the tint that closed shapes get.
    EXPECT_EQ(p.find(OpKind::FillPolygon, c).size(), 1u);  // the head
  }
  {
    const RecordingPainter p = painted("ellipse");
    ASSERT_EQ(p.find(OpKind::FillPolygon, fill).size(), 1u);
    // The ellipse is painted as a polygon of 64 corners.
    EXPECT_EQ(p.find(OpKind::FillPolygon, fill).front()->points.size(), 64u);
    EXPECT_EQ(p.find(OpKind::StrokePolygon, c).size(), 1u);
  }
  {
    const RecordingPainter p = painted("textBox");
    ASSERT_EQ(p.texts().size(), 1u);
    EXPECT_EQ(p.texts()[0]->job.text, "A");
    // 0.7 of the inset height: 19.6.
    EXPECT_FLOAT_EQ(p.texts()[0]->job.sections[0].font.size, 0.7f * 28);
    EXPECT_TRUE(p.find(OpKind::FillRect, fill).empty());  // outlined only
  }
  {
    const RecordingPainter p = painted("triangle");
    const auto tri = p.find(OpKind::FillPolygon, fill);
    ASSERT_EQ(tri.size(), 1u);
    // The apex is in the middle of the top edge, then the corners follow clockwise.
    EXPECT_EQ(tri[0]->points, (std::vector<paint::Vec2>{{20, 6}, {34, 34}, {6, 34}}));
  }
  {
    const RecordingPainter p = painted("roundedRectangle");
    EXPECT_FLOAT_EQ(p.find(OpKind::FillRect, fill).front()->radius, 8);  // 0.3 x 28, rounded
    // The temporary recorder lives to the end of the full expression, so the pointer read here is
    // still valid.
    EXPECT_FLOAT_EQ(painted("rectangle").find(OpKind::FillRect, fill).front()->radius, 0);
    // A hexagon is outlined as a rectangle.
    EXPECT_FLOAT_EQ(painted("hexagon").find(OpKind::StrokeRect, c).front()->width, 1.4f);
  }
}

// The pie picture's wedge edge: step 0 straight up, step 12 at 1.3 x 90
// degrees clockwise (below the centre's horizontal, on the right).
TEST(ChartTypeIcons, ThePieWedgeRunsFromStraightUpClockwise) {
  const std::vector<paint::Vec2> edge = chart_icon_arc_points({100, 100}, 10, 0, 12);
  // Both end steps are included, so 0 to 12 gives 13 points.
  ASSERT_EQ(edge.size(), 13u);
  EXPECT_NEAR(edge.front().x, 100, 1e-4);
  EXPECT_NEAR(edge.front().y, 90, 1e-4);
  const double a = 1.3 * std::numbers::pi / 2;
  // 1.3 x 90 is 117 degrees: the sine is 0.891 and the cosine -0.454, so the edge ends near
  // (108.9, 104.5). Since y grows downwards, the negative cosine puts it below the centre.
  EXPECT_NEAR(edge.back().x, 100 + 10 * std::sin(a), 1e-4);
  EXPECT_NEAR(edge.back().y, 100 - 10 * std::cos(a), 1e-4);
  EXPECT_GT(edge.back().y, 100);
  // Steps 3, 4 and 5.
  EXPECT_EQ(chart_icon_arc_points({0, 0}, 1, 3, 5).size(), 3u);
}

}  // namespace
}  // namespace tavix::ribbon
