/*
 * Checks the figure tables, the starting sizes and colours, the size and resize arithmetic, and
 * the painting. The arithmetic is tested on plain figures, with no window. The painting tests draw
 * into a RecordingPainter, which keeps the calls as a list of operations, and then compare their
 * number, kind and coordinates. A change to a constant in the drawing code therefore shows up here
 * as a different number.
 */
#include "src/oggetti/figures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "src/paint/recording_painter.h"

namespace tavix::oggetti {
namespace {

using paint::OpKind;
using paint::RecordingPainter;

// Fixes the order of the catalogue at both ends and in the middle, not just its size. A name in
// the wrong case and an empty name both give the fallback square.
TEST(Figures, IconsAreLookedUpByTheirExactName) {
  ASSERT_EQ(icon_catalogue().size(), 40u);
  EXPECT_EQ(icon_catalogue()[0].name, "check");
  EXPECT_EQ(icon_catalogue()[19].name, "pencil");
  EXPECT_EQ(icon_catalogue()[20].name, "clock");
  EXPECT_EQ(icon_catalogue()[39].name, "pin");
  EXPECT_EQ(icon_glyph("star"), "\u2605");
  EXPECT_EQ(icon_glyph("Check"), "\u25A0");
  EXPECT_EQ(icon_glyph(""), "\u25A0");
  ASSERT_EQ(shape_kinds().size(), 7u);
  EXPECT_EQ(shape_kinds()[6].kind, "textBox");
}

TEST(Figures, NewFiguresTakeTheirKindsSizeAndColours) {
  struct Case {
    std::string kind;
    float height;
    doc::Colour fill;
    std::string text;
  };
  // The text passed in is "Testo" for all four cases, so the empty strings show that only the text
  // box keeps it. Lines and arrows carry the blue fill as well, although they are drawn in the
  // line colour.
  for (const Case& c : std::vector<Case>{{"rectangle", 96, 0x4472C4, ""},
                                         {"line", 12, 0x4472C4, ""},
                                         {"arrow", 12, 0x4472C4, ""},
                                         {"textBox", 96, 0xFFFFFF, "Testo"}}) {
    SCOPED_TRACE(c.kind);
    const doc::Figure f = new_shape_figure(c.kind, "Testo");
    EXPECT_EQ(f.width, 144);
    EXPECT_EQ(f.height, c.height);
    EXPECT_EQ(f.align, doc::ParaAlign::Left);
    const auto& s = std::get<doc::FigShape>(f.kind);
    EXPECT_EQ(s.fill, c.fill);
    EXPECT_EQ(s.text, c.text);
  }
  const doc::Figure icon = new_icon_figure("star");
  EXPECT_EQ(icon.width, 48);
  // The packed form of (36, 41, 47).
  EXPECT_EQ(std::get<doc::FigIcon>(icon.kind).color, 0x24292Fu);
  // Two icons with the same name are still separate blocks with their own ids.
  EXPECT_NE(new_icon_figure("star").id, icon.id);
}

TEST(Figures, PicturesAreScaledDownToTheTextWidthOnly) {
  // 2000 x 1000 pixels at 0.75 are 1500 x 750, and 480 / 1500 = 0.32 brings them to 480 x 240. The
  // three bytes are no real picture: the size comes from the arguments and the data is not
  // decoded.
  const doc::Figure wide = new_picture_figure({1, 2, 3}, "image/png", 2000, 1000, 480);
  EXPECT_FLOAT_EQ(wide.width, 480);
  EXPECT_FLOAT_EQ(wide.height, 240);
  EXPECT_EQ(std::get<doc::FigImage>(wide.kind).data, (std::vector<uint8_t>{1, 2, 3}));
  // 200 x 100 pixels give 150 x 75, below the text width, so the size stays.
  const doc::Figure narrow = new_picture_figure({}, "image/gif", 200, 100, 480);
  EXPECT_FLOAT_EQ(narrow.width, 150);
  EXPECT_FLOAT_EQ(narrow.height, 75);
}

TEST(Figures, ScreenSizeHasAFloorAndACeiling) {
  doc::Figure f = new_shape_figure("rectangle", "");
  f.height = 5;
  // The height 5 is raised to 6 before the zoom, so the result is 12 and not 10.
  EXPECT_FLOAT_EQ(figure_screen_size(f, 2, 1000).height, 12);
  f.height = 5000;
  EXPECT_FLOAT_EQ(figure_screen_size(f, 1, 1000).height, 4000);
  EXPECT_FLOAT_EQ(figure_screen_size(f, 2, 200).width, 200);  // 288 cut to the available width
  EXPECT_FLOAT_EQ(figure_lead(doc::ParaAlign::Right, 500, 144), 356);
  // 357 / 2 = 178.5 is a multiple of 1/32, so the rounding leaves it alone.
  EXPECT_FLOAT_EQ(figure_lead(doc::ParaAlign::Center, 500, 143), 178.5f);
  // The centred lead would be -22 and is held at 0.
  EXPECT_FLOAT_EQ(figure_lead(doc::ParaAlign::Center, 100, 144), 0);
  EXPECT_FLOAT_EQ(figure_lead(doc::ParaAlign::Left, 500, 144), 0);
}

TEST(Figures, ResizeKeepsProportionsExceptForShapes) {
  doc::Figure icon = new_icon_figure("check");
  // 48 - 100 is held at 12; the height then follows with the ratio 12 / 48 and becomes 12 too.
  resize_figure(icon, -100, 0, 1);
  EXPECT_FLOAT_EQ(icon.width, 12);
  EXPECT_FLOAT_EQ(icon.height, 12);
  doc::Figure shape = new_shape_figure("rectangle", "");
  // The shape's height moves without its width: 96 - 200 is held at 6, while 144 stays.
  resize_figure(shape, 0, -200, 1);
  EXPECT_FLOAT_EQ(shape.width, 144);
  EXPECT_FLOAT_EQ(shape.height, 6);
  doc::Figure picture = new_picture_figure({}, "image/png", 400, 200, 1000);  // 300 x 150
  resize_figure(picture, 60, 500, 2);  // 30 points wider at zoom 2; dy is ignored
  EXPECT_FLOAT_EQ(picture.width, 330);
  EXPECT_FLOAT_EQ(picture.height, 165);
}

TEST(Figures, ArrowHeadSitsOnTheEndPoint) {
  RecordingPainter p;
  // A horizontal arrow points along (1, 0), so the head's base is at x = 85.6 and its corners at y
  // = 10 plus and minus 7.2.
  paint_arrow(p, {0, 10}, {100, 10}, paint::opaque(0x112233), 2);
  ASSERT_EQ(p.ops.size(), 2u);
  EXPECT_EQ(p.ops[0].kind, OpKind::Line);
  EXPECT_EQ(p.ops[1].kind, OpKind::FillPolygon);
  // x = 2.5 * 2 + 4 = 9: base 14.4 back, 7.2 to each side.
  const std::vector<paint::Vec2>& pts = p.ops[1].points;
  ASSERT_EQ(pts.size(), 3u);
  EXPECT_EQ(pts[0], (paint::Vec2{100, 10}));
  EXPECT_NEAR(pts[1].x, 85.6, 1e-4);
  // The absolute value and the sum below accept the two back corners in either order.
  EXPECT_NEAR(std::fabs(pts[1].y - 10), 7.2, 1e-4);
  EXPECT_NEAR(pts[1].y + pts[2].y, 20, 1e-4);
  // A zero-length arrow draws its line and no head.
  RecordingPainter q;
  paint_arrow(q, {5, 5}, {5, 5}, paint::opaque(0), 1);
  EXPECT_EQ(q.ops.size(), 1u);
}

TEST(Figures, PaintingByKind) {
  // 144 x 96, the size of a new shape at zoom 1, moved away from the origin so that a forgotten
  // offset would show. Its middle is at y = 68.
  const paint::Rect r{10, 20, 154, 116};
  {
    SCOPED_TRACE("picture without a texture: the placeholder");
    RecordingPainter p;
    paint_figure(p, r, doc::FigImage{{1}, "image/png"}, 0, 1);
    ASSERT_FALSE(p.find(OpKind::FillRect, paint::opaque(0xE6E6E6)).empty());
    ASSERT_EQ(p.texts().size(), 1u);
    EXPECT_EQ(p.texts()[0]->job.text, "\U0001F5BC");
  }
  {
    SCOPED_TRACE("picture with its texture");
    RecordingPainter p;
    paint_figure(p, r, doc::FigImage{{1}, "image/png"}, 42, 1);
    // Exactly one operation: with a texture, neither the grey background nor the placeholder glyph
    // is drawn.
    ASSERT_EQ(p.ops.size(), 1u);
    EXPECT_EQ(p.ops[0].kind, OpKind::Image);
    EXPECT_EQ(p.ops[0].texture, 42u);
    EXPECT_EQ(p.ops[0].rect, r);
  }
  {
    SCOPED_TRACE("text box: black text at the top left");
    RecordingPainter p;
    paint_figure(p, r, new_shape_figure("textBox", "Ciao").kind, 0, 1);
    ASSERT_EQ(p.texts().size(), 1u);
    // The corner (10, 20) plus the margin of 4; text in other shapes is centred instead.
    EXPECT_EQ(p.texts()[0]->at, (paint::Vec2{14, 24}));
    EXPECT_EQ(p.texts()[0]->colour, paint::opaque(0));
  }
  {
    SCOPED_TRACE("rounded rectangle at zoom 1.5");
    RecordingPainter p;
    paint_figure(p, r, new_shape_figure("roundedRectangle", "").kind, 0, 1.5f);
    ASSERT_EQ(p.find(OpKind::FillRect, paint::opaque(0x4472C4)).size(), 1u);
    // 10 * 1.5, rounded.
    EXPECT_EQ(p.find(OpKind::FillRect, paint::opaque(0x4472C4))[0]->radius, 15);
    EXPECT_TRUE(p.texts().empty());
  }
  {
    SCOPED_TRACE("line: through the middle, 2 x zoom wide, no text");
    RecordingPainter p;
    doc::Figure f = new_shape_figure("line", "");
    // new_shape_figure gives a line no text, so it is put in by hand to prove that painting skips
    // it.
    std::get<doc::FigShape>(f.kind).text = "ignored";
    paint_figure(p, r, f.kind, 0, 0.25f);
    ASSERT_EQ(p.ops.size(), 1u);
    // The recorded rectangle holds the two ends of the line, hence its zero height.
    EXPECT_EQ(p.ops[0].rect, (paint::Rect{10, 68, 154, 68}));
    // The zoom 0.25 is raised to 0.5 and doubled; without the floor the width would be 0.5.
    EXPECT_EQ(p.ops[0].width, 1);  // zoom taken as at least 0.5
  }
  {
    SCOPED_TRACE("icon: its glyph at 0.82 of the shorter side");
    RecordingPainter p;
    paint_figure(p, paint::Rect{0, 0, 100, 50}, new_icon_figure("heart").kind, 0, 1);
    ASSERT_EQ(p.texts().size(), 1u);
    EXPECT_EQ(p.texts()[0]->job.text, "\u2665");
    // 0.82 * 50: the shorter side decides, here the height.
    EXPECT_FLOAT_EQ(p.texts()[0]->job.sections[0].font.size, 41);
  }
}

}  // namespace
}  // namespace tavix::oggetti
