/*
 * Checks the arithmetic behind object frames and drags on plain numbers, with no editor or window.
 * Handle positions and hits come first, then resizing of upright and turned rectangles, then whole
 * drags. The drag tests take a fresh `ObjectDrag` from `drag_at`, feed it pointer positions in
 * screen points over `kPages`, and read back the preview rectangle, target page or angle. Updates
 * measure from the press, so successive calls on one drag do not add up.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "word/ui/objects/detail/object_frame.h"
#include "common/text/tests/expect_results.h"
#include "word/ui/objects/object_smart_art.h"

namespace tavix::word::ui {
namespace {

void expect_rect(const FrameRect& got, const FrameRect& want, float tol = 0.01f) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.width, want.width, tol);
  EXPECT_NEAR(got.height, want.height, tol);
}

// A side shorter than 40 loses the middle handles on it and its opposite: 39 by 100 keeps 6 of the
// 8, and 30 by 30 only the corners. A NaN width counts as too short.
TEST(ObjectFrame, MiddleHandlesNeedFortyPoints) {
  const auto handles = [&](const auto& w, const auto& h) { return frame_handle_points({0, 0, w, h}, 0).size(); };
  expect_calls<float, float, std::size_t>(handles,
                                          {{39, 100, 6}, {40, 100, 8}, {30, 30, 4}, {100, 39.9f, 6}, {NAN, 100, 6}});
}

TEST(ObjectFrame, HandlePointsTurnWithTheFrame) {
  const auto points = frame_handle_points({0, 0, 100, 50}, 90);
  ASSERT_EQ(points.size(), 8u);
  // The top-left corner of a frame turned a quarter clockwise about (50, 25).
  EXPECT_EQ(points[0].first, (FrameHandle{-1, -1}));
  // The corner lies (-50, -25) from the centre. With y pointing down, a clockwise quarter turn
  // maps (x, y) to (-y, x), giving (25, -50) and so (75, -25).
  EXPECT_NEAR(points[0].second.x, 75, 0.01);
  EXPECT_NEAR(points[0].second.y, -25, 0.01);
  const FramePoint rot = frame_rotation_handle({0, 0, 100, 50}, 0);
  EXPECT_EQ(rot, (FramePoint{50, -22}));
  const auto outline = frame_outline({0, 0, 100, 50}, 0);
  // The outline repeats its first point at the end, so it is already closed for drawing.
  EXPECT_EQ(outline.front(), outline.back());
  EXPECT_EQ(outline[2], (FramePoint{100, 50}));
  const auto arrow = frame_rotation_arrow({10, 10});
  EXPECT_NEAR(arrow[0].x, 10, 1e-4);
  EXPECT_NEAR(arrow[0].y, 10 - 2.475f, 1e-4);
  EXPECT_NEAR(arrow[10].x, 10 - 2.475f, 1e-4);
}

TEST(ObjectFrame, HandleHitTakesTheNearestAndTheEarlierOnATie) {
  const FrameRect tiny{0, 0, 6, 6};
  EXPECT_EQ(object_handle_at(tiny, 0, 5, 5), (FrameHandle{1, 1}));
  EXPECT_EQ(object_handle_at(tiny, 0, 3, 3), (FrameHandle{-1, -1}));  // all four at the same distance
  EXPECT_EQ(object_handle_at({0, 0, 100, 50}, 0, 50, 3), (FrameHandle{0, -1}));
  EXPECT_EQ(object_handle_at({0, 0, 100, 50}, 0, 50, 25), std::nullopt);
  // The reach of 8 is inclusive: 108 is exactly 8 right of the corner, and 108.1 already misses.
  EXPECT_EQ(object_handle_at({0, 0, 100, 50}, 0, 108, 50), (FrameHandle{1, 1}));
  EXPECT_EQ(object_handle_at({0, 0, 100, 50}, 0, 108.1f, 50), std::nullopt);
}

TEST(ResizeRect, HandlesMinimumAndProportions) {
  struct Case {
    const char* name;
    FrameHandle h;
    bool keep;
    float dx, dy;
    FrameRect want;
  };
  // A proportional corner follows the larger scale: (50, 10) on 100 by 50 asks for 1.5 and 1.2, so
  // the result is 150 by 75. The minimum of 10 holds for the shorter side, hence 20 by 10 in the
  // last case. The side opposite the handle stays put even when the pointer passes it.
  const Case cases[] = {
      {"right past the left side", {1, 0}, false, -150, 0, {0, 0, 10, 50}},
      {"left past the right side", {-1, 0}, false, 150, 0, {90, 0, 10, 50}},
      {"corner kept in proportion", {1, 1}, true, 50, 10, {0, 0, 150, 75}},
      {"top-left corner kept", {-1, -1}, true, -10, -50, {-100, -50, 200, 100}},
      {"edge ignores proportions", {1, 0}, true, 50, 10, {0, 0, 150, 50}},
      {"bottom edge", {0, 1}, false, 30, 20, {0, 0, 100, 70}},
      {"corner shrunk to the minimum", {1, 1}, true, -99, -49, {0, 0, 20, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expect_rect(resize_rect({0, 0, 100, 50}, c.h, c.keep, c.dx, c.dy, 10), c.want);
  }
  // A NaN travel must not spread into the rectangle: the width becomes 0 while the height still
  // grows by 5.
  expect_rect(resize_rect({0, 0, 100, 50}, {1, 1}, false, NAN, 5, 10), {0, 0, 0, 55});
}

TEST(ResizeRect, ATurnedFrameKeepsItsAnchorOnThePage) {
  // Turned 90 degrees, the right handle points down the page: a pointer
  // travel of (0, +20) grows the width by 20 and keeps the left side still.
  const FrameRect r{0, 0, 100, 50};
  // The left side's middle sits at (50, -25) on the page. Holding it there while the width grows
  // to 120 moves the centre from (50, 25) to (50, 35), so the unturned rectangle shifts to (-10,
  // 10).
  const FrameRect got = resize_rotated_rect(r, 90, {1, 0}, false, 0, 20, 10);
  EXPECT_NEAR(got.width, 120, 0.01);
  EXPECT_NEAR(got.height, 50, 0.01);
  // The middle of the left side, turned a quarter clockwise about the centre.
  const auto left_mid = [](const FrameRect& f) {
    const float cx = f.x + f.width / 2, cy = f.y + f.height / 2;
    return FramePoint{cx, cy + (f.x - cx)};
  };
  const FramePoint before = left_mid(r), after = left_mid(got);
  EXPECT_NEAR(before.x, after.x, 0.01);
  EXPECT_NEAR(before.y, after.y, 0.01);
  expect_rect(resize_rotated_rect(r, 360, {1, 0}, false, 20, 0, 10), {0, 0, 120, 50});
}

// The press is 20 right of and 10 below the object's top-left corner, the offset that moves must
// preserve. The preview starts equal to the start rectangle, so an update that does nothing can be
// recognised.
ObjectDrag drag_at(ObjectDragMode mode, FrameHandle handle = {}) {
  ObjectDrag d;
  d.start_rect = {100, 100, 50, 40};
  d.preview_rect = d.start_rect;
  d.page = 0;
  d.press = {10 + 120, 20 + 110};  // page 0's origin (10, 20), grabbed at (120, 110)
  d.mode = mode;
  d.handle = handle;
  return d;
}

// Boxes are left, top, right, bottom: two pages of 612 by 792 with a gap of 20 between them.
const Box kPages[] = {{10, 20, 622, 812}, {10, 832, 622, 1624}};

TEST(ObjectDrag, MovesKeepTheGrabbedPointUnderThePointer) {
  ObjectDrag d = drag_at(ObjectDragMode::move);
  object_drag_update(d, kPages, false, d.press.x + 2, d.press.y + 2, 1, 4);
  EXPECT_FALSE(d.started);  // under 3 points
  EXPECT_EQ(d.preview_rect, d.start_rect);
  object_drag_update(d, kPages, false, d.press.x + 30, d.press.y - 10, 1, 4);
  EXPECT_TRUE(d.started);
  expect_rect(d.preview_rect, {130, 90, 50, 40});
  // Onto the next page: the grabbed point keeps its offset within the object.
  object_drag_update(d, kPages, false, 10 + 300, 832 + 50, 1, 4);
  EXPECT_EQ(d.target_page, 1u);
  expect_rect(d.preview_rect, {280, 40, 50, 40});
  // A zoom of 0 counts as 0.01 and gives finite values.
  object_drag_update(d, kPages, false, 200, 200, 0, 4);
  EXPECT_TRUE(std::isfinite(d.preview_rect.x) && std::isfinite(d.preview_rect.y));

  // Page 5 has no box in `kPages`, so the pointer cannot be placed on it and the preview stays as
  // it was.
  ObjectDrag gone = drag_at(ObjectDragMode::move);
  gone.page = 5;
  object_drag_update(gone, kPages, false, 400, 400, 1, 4);
  EXPECT_EQ(gone.preview_rect, gone.start_rect);
}

TEST(ObjectDrag, ResizeDragsUseTheZoom) {
  ObjectDrag d = drag_at(ObjectDragMode::resize, {1, 1});
  // At zoom 2 the pointer's (20, 10) on the screen is (10, 5) in page points.
  object_drag_update(d, kPages, false, d.press.x + 20, d.press.y + 10, 2, 4);
  expect_rect(d.preview_rect, {100, 100, 60, 45});
  EXPECT_EQ(d.target_page, 0u);
}

TEST(ObjectDrag, RotationFollowsThePointerFromTheCentre) {
  struct Case {
    float degrees;  // the pointer's direction from the centre, 0 straight up
    bool snap;
    float want;
  };
  // Angles round to whole degrees, or to the nearest 15 when snapping, and wrap into 0 to 359:
  // 359.6 rounds to 360 and becomes 0.
  const Case cases[] = {{0, false, 0}, {90, false, 90}, {7, true, 0}, {8, true, 15}, {359.6f, false, 0},
                        {200.4f, false, 200}, {-30, true, 330}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.degrees);
    ObjectDrag d = drag_at(ObjectDragMode::rotate);
    // A starting angle that no case expects shows that the update really wrote the result.
    d.angle = 33;
    const float cx = 10 + 125, cy = 20 + 120;  // the object's centre on the screen
    const double a = (c.degrees - 90) * std::numbers::pi / 180;
    object_rotate_update(d, kPages, c.snap, cx + float(100 * std::cos(a)), cy + float(100 * std::sin(a)), 1);
    EXPECT_FLOAT_EQ(d.angle, c.want);
  }
  ObjectDrag still = drag_at(ObjectDragMode::rotate);
  still.angle = 33;
  // Marked as started, so the unchanged angle cannot be put down to a drag still waiting to begin.
  still.started = true;
  object_rotate_update(still, kPages, false, 10 + 125.5f, 20 + 120, 1);
  EXPECT_FLOAT_EQ(still.angle, 33);  // within a point of the centre
}

TEST(ObjectDrag, RotationLabel) {
  EXPECT_EQ(rotation_preview_label({0, 0, 100, 50}, 359.6f).text, "0\u00B0");
  const RotationLabel l = rotation_preview_label({0, 0, 100, 50}, 45.4f);
  EXPECT_EQ(l.text, "45\u00B0");
  const FramePoint handle = frame_rotation_handle({0, 0, 100, 50}, 45.4f);
  EXPECT_FLOAT_EQ(l.at.x, handle.x + 10.5f);
  EXPECT_FLOAT_EQ(l.at.y, handle.y);
}

}  // namespace
}  // namespace tavix::word::ui
