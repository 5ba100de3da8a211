#include <gtest/gtest.h>

#include <limits>

#include "word/ui/objects/detail/object_guides.h"

namespace tavix::word::ui {
namespace {

constexpr GuideAxis V = GuideAxis::vertical, H = GuideAxis::horizontal;

TEST(PageGuides, PageLayoutRectangleAndOtherFrames) {
  const auto g = page_guides(595, 842, GuideFrame{72, 72, 451, 698}, {});
  const std::vector<Guide> want = {{0, V},  {297.5f, V}, {595, V},   {0, H},  {421, H},  {842, H},
                                   {72, V}, {297.5f, V}, {523, V},   {72, H}, {421, H},  {770, H}};
  EXPECT_EQ(g, want);  // duplicates stay
  const float inf = std::numeric_limits<float>::infinity();
  const GuideFrame frames[] = {{10, 20, inf, 4}};
  const auto with_frame = page_guides(-5, std::nanf(""), GuideFrame{}, frames);
  ASSERT_EQ(with_frame.size(), 12u + 4u);
  EXPECT_EQ(with_frame[2], (Guide{0, V}));  // a page side that is not above 0 counts as 0
  EXPECT_EQ(std::vector<Guide>(with_frame.end() - 4, with_frame.end()),
            (std::vector<Guide>{{10, V}, {20, H}, {22, H}, {24, H}}));
}

TEST(SnapToGuides, NearestEdgeWinsAndTheFirstOfATie) {
  const GuideFrame f{100, 200, 50, 40};  // edges 100, 125, 150 and 200, 220, 240
  struct Case {
    std::vector<Guide> guides;
    float threshold;
    GuideSnap want;
  };
  const Case cases[] = {
      // Two guides 3 from the left edge: the first wins.
      {{{97, V}, {103, V}}, 6, {{{97, V}}, -3, 0}},
      // Exactly at the threshold snaps; a hair further does not.
      {{{106, V}}, 6, {{{106, V}}, 6, 0}},
      {{{106.01f, V}}, 6, {{}, 0, 0}},
      // Both edges land on guides after the shift.
      {{{152, V}, {102, V}}, 6, {{{152, V}, {102, V}}, 2, 0}},
      // The closest of several edges, on both axes; the tie 1 below the top
      // loses to the guide 1 past the bottom, listed first.
      {{{124, V}, {241, H}, {199, H}}, 6, {{{124, V}, {241, H}}, -1, 1}},
      // Threshold 0 keeps only coinciding guides.
      {{{150, V}, {151, V}}, 0, {{{150, V}}, 0, 0}},
      {{{150, V}}, -1, {}},
      {{{150, V}}, std::numeric_limits<float>::infinity(), {}},
      {{}, 6, {}},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    const GuideSnap got = snap_to_guides(f, cases[i].guides, cases[i].threshold);
    EXPECT_EQ(got.matched, cases[i].want.matched);
    EXPECT_FLOAT_EQ(got.dx, cases[i].want.dx);
    EXPECT_FLOAT_EQ(got.dy, cases[i].want.dy);
  }
}

}  // namespace
}  // namespace tavix::word::ui
