// Hue, saturation and lightness to and from red, green and blue.
#include <gtest/gtest.h>

#include "common/colour/hsl.h"

namespace tavix::colour {
namespace {

// Each row is converted in both directions, so the table holds the form that hsl_of gives: a grey
// needs hue 0 and saturation 0, because hsl_of returns early when maximum and minimum are equal.
TEST(Hsl, BothWaysForPrimariesGreysAndMixes) {
  struct Case {
    RgbUnits rgb;
    Hsl hsl;
  };
  // The row 0.25, 0.5, 0.75 has blue as its maximum and a spread of 0.5: (0.25 - 0.5) / 0.5 + 4 =
  // 3.5, and 3.5 / 6 = 7/12.
  const Case cases[] = {
      {{1, 0, 0}, {0, 1, 0.5}},
      {{0, 1, 0}, {1.0 / 3, 1, 0.5}},
      {{0, 0, 1}, {2.0 / 3, 1, 0.5}},
      {{1, 0, 1}, {5.0 / 6, 1, 0.5}},  // magenta: the hue past red's other side
      {{0.5, 0.5, 0.5}, {0, 0, 0.5}},
      {{0, 0, 0}, {0, 0, 0}},
      {{1, 1, 1}, {0, 0, 1}},
      {{0.75, 0.25, 0.25}, {0, 0.5, 0.5}},
      {{0.25, 0.5, 0.75}, {7.0 / 12, 0.5, 0.5}},
      {{0.9, 0.8, 0.7}, {1.0 / 12, 0.5, 0.8}},  // light: saturation over 2 - max - min
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rgb.r << ' ' << c.rgb.g << ' ' << c.rgb.b);
    const Hsl h = hsl_of(c.rgb);
    EXPECT_NEAR(h.h, c.hsl.h, 1e-12);
    EXPECT_NEAR(h.s, c.hsl.s, 1e-12);
    EXPECT_NEAR(h.l, c.hsl.l, 1e-12);
    const RgbUnits back = rgb_of(c.hsl);
    EXPECT_NEAR(back.r, c.rgb.r, 1e-12);
    EXPECT_NEAR(back.g, c.rgb.g, 1e-12);
    EXPECT_NEAR(back.b, c.rgb.b, 1e-12);
  }
}

TEST(Hsl, HueWrapsByATurn) {
  const RgbUnits red = rgb_of({1, 1, 0.5});
  EXPECT_DOUBLE_EQ(red.r, 1);
  EXPECT_DOUBLE_EQ(red.g, 0);
  EXPECT_DOUBLE_EQ(red.b, 0);
  // For blue the channel position is -1/3 - 1/3 = -2/3, which wraps to 1/3 and gives full
  // strength.
  const RgbUnits blue = rgb_of({-1.0 / 3, 1, 0.5});
  EXPECT_DOUBLE_EQ(blue.r, 0);
  EXPECT_DOUBLE_EQ(blue.b, 1);
}

}  // namespace
}  // namespace tavix::colour
