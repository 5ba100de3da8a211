/*
 * Checks the canvas arithmetic with plain values and no editor: where pages land in a viewport,
 * which page a point belongs to, and how far a drag or the wheel scrolls. The placement tests pass
 * a view and page sizes in points to place_pages and compare the boxes in pixels, or ask
 * view_scale for the scale alone. At the default view a point is 4/3 pixel, so a 612-point page is
 * 816 wide. The tests share no state.
 */
#include <gtest/gtest.h>

#include "word/ui/canvas/canvas.h"

namespace tavix::word::ui {
namespace {

std::vector<PageSize> letters(int n) { return std::vector<PageSize>(std::size_t(n), PageSize{612, 792, 72, 648}); }

TEST(PagePlacement, TwoColumnsInAWideViewport) {
  PlacementView view;
  auto pages = letters(2);
  // Two pages and the 18 between them take 816 + 18 + 816 = 1650, so 150 is left over, 75 on
  // either side.
  PageGeometry g = place_pages(view, pages, 1800, 900);
  EXPECT_EQ(g.columns, 2u);
  EXPECT_FLOAT_EQ(g.content_width, 1800);
  ASSERT_EQ(g.boxes.size(), 2u);
  EXPECT_NEAR(g.boxes[0].x0, 75, 0.01);
  EXPECT_NEAR(g.boxes[1].x0, 909, 0.01);
  EXPECT_FLOAT_EQ(g.boxes[0].y0, 18);
  EXPECT_NEAR(g.boxes[0].width(), 816, 0.01);
}

TEST(PagePlacement, OneColumnCentred) {
  PlacementView view;
  auto pages = letters(2);
  PageGeometry g = place_pages(view, pages, 1200, 900);
  EXPECT_EQ(g.columns, 1u);
  EXPECT_NEAR(g.boxes[0].x0, 192, 0.01);
  EXPECT_NEAR(g.boxes[1].y0, 18 + 1056 + 18, 0.01);
  EXPECT_NEAR(g.content_height, 18 + 2 * (1056 + 18), 0.05);
}

TEST(PagePlacement, FitModes) {
  PlacementView view;
  view.fit = "onePage";
  auto pages = letters(1);
  // The height decides: 800 less 18 above and below leaves 764, while the width alone would allow
  // a scale of about 1.54.
  EXPECT_NEAR(view_scale(view, pages, 1000, 800), 764.0 / 792, 1e-4);
  view.fit = "pageWidth";
  EXPECT_NEAR(view_scale(view, pages, 1000, 800), (1000 - 56) / 612.0, 1e-4);
  view.mode = 1;  // web layout ignores the fit
  EXPECT_NEAR(view_scale(view, pages, 1000, 800), kPixelsPerPoint, 1e-6);
  view = {};
  view.zoom = 20;
  EXPECT_NEAR(view_scale(view, pages, 1000, 800), 5 * kPixelsPerPoint, 1e-4);
}

TEST(PagePlacement, NarrowPageIsCentredInItsColumn) {
  PlacementView view;
  std::vector<PageSize> pages = {{612, 792}, {400, 792}};
  PageGeometry g = place_pages(view, pages, 1200, 900);
  float column_left = g.boxes[0].x0;
  float left_space = g.boxes[1].x0 - column_left;
  float right_space = g.boxes[0].x1 - g.boxes[1].x1;
  EXPECT_NEAR(left_space, right_space, 0.01);
}

TEST(PagePlacement, HiddenWhiteSpaceJoinsTextAreas) {
  PlacementView view;
  view.hide_white_space = true;
  auto single = letters(1);
  PageGeometry one = place_pages(view, single, 1200, 900);
  EXPECT_FLOAT_EQ(one.gaps[0].first, 0);
  auto three = letters(3);
  PageGeometry g = place_pages(view, three, 1200, 900);
  // A gap is the visible span of a page, measured from its box's top: here 0 to 968 for the first
  // page, and from 88 for the second.
  float s = g.scale, pad = 6 * s;
  EXPECT_NEAR(g.gaps[0].second, (72 + 648) * s + pad, 0.01);
  EXPECT_NEAR(g.gaps[1].first, 72 * s - pad, 0.01);
  // The visible parts follow each other one pixel apart.
  EXPECT_NEAR(g.boxes[1].y0 + g.gaps[1].first, g.boxes[0].y0 + g.gaps[0].second + 1, 0.01);
  EXPECT_NEAR(g.boxes[2].y0 + g.gaps[2].first, g.boxes[1].y0 + g.gaps[1].second + 1, 0.01);
  EXPECT_NEAR(g.gaps[2].second, g.boxes[2].height(), 0.01);  // the last shows its bottom margin
}

TEST(PagePlacement, ReadModeSideBySide) {
  PlacementView view;
  view.read_mode = true;
  auto pages = letters(3);
  PageGeometry g = place_pages(view, pages, 1000, 700);
  EXPECT_EQ(g.columns, 3u);
  EXPECT_FLOAT_EQ(g.content_height, 700);
  EXPECT_NEAR(g.boxes[1].x0, g.boxes[0].x1 + 18, 0.01);
}

TEST(NearestBox, ScoresAndTies) {
  std::vector<Box> boxes = {{0, 0, 100, 100}, {0, 120, 100, 220}};
  EXPECT_EQ(nearest_box(boxes, 50, 50), 0u);
  EXPECT_EQ(nearest_box(boxes, 50, 109), 0u);
  EXPECT_EQ(nearest_box(boxes, 50, 111), 1u);
  EXPECT_EQ(nearest_box(boxes, 50, 110), 0u);  // a tie goes to the earlier box
  EXPECT_EQ(nearest_box({}, 0, 0), std::nullopt);
  // Vertical distance counts double: 30 to the right beats 20 below.
  std::vector<Box> side = {{0, 0, 100, 100}, {130, 120, 230, 220}};
  EXPECT_EQ(nearest_box(side, 110, 110), 0u);
  std::vector<Box> overlap = {{0, 0, 100, 100}, {0, 50, 100, 150}};
  EXPECT_EQ(nearest_box(overlap, 50, 90), 1u);
  EXPECT_EQ(nearest_box(overlap, 50, 60), 0u);
  // The point is halfway into the second box, so it maps to half of 75; the scale of 1 alone would
  // give 50.
  auto point = locate_in_boxes(boxes, std::vector<PageSize>{{75, 75}, {75, 75}}, 1, 50, 170);
  ASSERT_TRUE(point);
  EXPECT_EQ(point->page, 1u);
  EXPECT_NEAR(point->x, 37.5, 1e-4);
  EXPECT_NEAR(point->y, 37.5, 1e-4);
}

TEST(DragAutoscroll, Speeds) {
  // At 16 from the lower edge the speed is halfway between 45 and 720 a second; it is negative
  // there and positive at the top.
  EXPECT_NEAR(drag_autoscroll_delta(984, 0, 1000, 1.0f / 30) * 30, -(45 + 720) / 2.0, 0.01);
  EXPECT_NEAR(drag_autoscroll_delta(0, 0, 1000, 0.05f), 0.05 * 720, 1e-3);
  EXPECT_EQ(drag_autoscroll_delta(500, 0, 1000, 0.05f), 0);
  EXPECT_NEAR(drag_autoscroll_delta(0, 0, 1000, 5), 0.1 * 720, 1e-3);  // dt clamped
  EXPECT_FLOAT_EQ(wheel_step(kPixelsPerPoint), 56);
  // Nine times the scale only doubles the step, and a scale of zero still gives 56.
  EXPECT_FLOAT_EQ(wheel_step(kPixelsPerPoint * 9), 112);
  EXPECT_FLOAT_EQ(wheel_step(0), 56);
}

}  // namespace
}  // namespace tavix::word::ui
