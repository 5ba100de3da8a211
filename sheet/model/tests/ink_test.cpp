/*
 * The text form of ink points is checked in both directions, and so is the stroke width that an
 * ink shape carries in its fill colour.
 */
#include "sheet/model/ink.h"

#include <gtest/gtest.h>

namespace tavix {
namespace {

TEST(InkPoints, FormatsOneDecimalRelativeToTheBox) {
  const std::vector<InkPoint> pts{{10, 20}, {22.5f, 23}, {30, 28.5f}};
  EXPECT_EQ(format_ink_points(pts, 10, 20), "0.0,0.0;12.5,3.0;20.0,8.5");
  // A point left of the box keeps its sign instead of being cut at zero.
  const std::vector<InkPoint> left{{-10, 4}, {6, 8}};
  EXPECT_EQ(format_ink_points(left, 0, 4), "-10.0,0.0;6.0,4.0");
  EXPECT_EQ(format_ink_points({}, 0, 0), "");
}

TEST(InkPoints, ParsesAndSkipsBadPieces) {
  struct Case { std::string_view text; std::vector<InkPoint> want; };
  const Case cases[] = {
      {"1.5,2;x,3;4,5", {{1.5f, 2}, {4, 5}}},
      {"1, 2", {}},
      {"", {}},
      {"7;8,9", {{8, 9}}},
      {"-10.0,0.0;6.0,4.0", {{-10, 0}, {6, 4}}},
      {"1,2,3", {}},
      {";;", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_ink_points(c.text), c.want) << c.text;
}

TEST(InkWidth, LivesInTheFillsRedComponent) {
  // Widths become whole numbers from 1 to 40: 0.4 is raised to 1, 2.5 goes up to 3 and 60 is held
  // at 40.
  EXPECT_EQ(ink_width_fill(0.4).rgb, 1u << 16);
  EXPECT_EQ(ink_width_fill(2.5).rgb, 3u << 16);
  EXPECT_EQ(ink_width_fill(60).rgb, 40u << 16);
  Shape s;
  s.kind = ShapeType::Ink;
  EXPECT_EQ(ink_stroke_width(s), 2);  // no fill
  s.fill = ink_width_fill(7);
  EXPECT_EQ(ink_stroke_width(s), 7);
  // Red is 0 here and the width read is 1, so a fill without red differs from no fill, which gives
  // 2.
  s.fill = Color::from_rgb(0x00FF00);
  EXPECT_EQ(ink_stroke_width(s), 1);
}

}  // namespace
}  // namespace tavix
