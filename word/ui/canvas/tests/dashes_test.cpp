// The dashed lines of the canvas's overlays (ink lasso, object frames, the
// table move outline, review leaders, ruler guides).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "word/ui/canvas/dashes.h"

namespace tavix::word::ui {
namespace {

using Dash = std::pair<ImVec2, ImVec2>;

// The pattern is measured along the whole path, so what is left of a dash or gap at a corner is
// spent on the next stretch. With 4 on and 3 off and a corner at 10, the dash begun at 7 has used
// 3 of its 4 by the corner, so 1 more is drawn, down to (10, 1); after the gap the next dash runs
// from 4 to 8. A dash that turns comes back as two pairs, one on each side of the corner.
TEST(Dashes, AlongAPathThePatternRunsOnAcrossCorners) {
  // In the case that uses this, the second stretch joins two points at infinity, so its x
  // difference is NaN rather than zero.
  constexpr float kInf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    std::vector<ImVec2> points;
    float on, off;
    std::vector<Dash> dashes;
  };
  const Case cases[] = {
      {"one stretch, the last dash cut by its end", {{0, 0}, {10, 0}}, 4, 3, {{{0, 0}, {4, 0}}, {{7, 0}, {10, 0}}}},
      {"a dash goes on round the corner",
       {{0, 0}, {10, 0}, {10, 10}},
       4,
       3,
       {{{0, 0}, {4, 0}}, {{7, 0}, {10, 0}}, {{10, 0}, {10, 1}}, {{10, 4}, {10, 8}}}},
      {"so does a gap", {{0, 0}, {5, 0}, {5, 6}}, 3, 3, {{{0, 0}, {3, 0}}, {{5, 1}, {5, 4}}}},
      {"backwards and upwards", {{6, 6}, {6, 0}}, 2, 2, {{{6, 6}, {6, 4}}, {{6, 2}, {6, 0}}}},
      {"a closed outline: the first corner again at the end",
       {{0, 0}, {3, 0}, {3, 3}, {0, 3}, {0, 0}},
       3,
       3,
       {{{0, 0}, {3, 0}}, {{3, 3}, {0, 3}}}},
      {"a stretch of no length is passed over", {{0, 0}, {0, 0}, {4, 0}}, 2, 2, {{{0, 0}, {2, 0}}}},
      {"an endless stretch draws nothing", {{0, 0}, {kInf, 0}, {kInf, 0}}, 2, 2, {}},
      {"no gap: one dash after another", {{0, 0}, {4, 0}}, 2, 0, {{{0, 0}, {2, 0}}, {{2, 0}, {4, 0}}}},
      {"one point", {{1, 1}}, 2, 2, {}},
      {"no dash length", {{0, 0}, {4, 0}}, 0, 2, {}},
      {"a negative gap", {{0, 0}, {4, 0}}, 2, -1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<Dash> got = dashes_along(c.points, c.on, c.off);
    // Fatal, because the loop below indexes the expected dashes by the size of the result.
    ASSERT_EQ(got.size(), c.dashes.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_FLOAT_EQ(got[i].first.x, c.dashes[i].first.x);
      EXPECT_FLOAT_EQ(got[i].first.y, c.dashes[i].first.y);
      EXPECT_FLOAT_EQ(got[i].second.x, c.dashes[i].second.x);
      EXPECT_FLOAT_EQ(got[i].second.y, c.dashes[i].second.y);
    }
  }
}

}  // namespace
}  // namespace tavix::word::ui
