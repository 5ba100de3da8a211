// The caret glide, the wheel and fling, middle-button autoscroll and the
// document zoom at open.
#include <gtest/gtest.h>

#include <cmath>

#include "word/ui/canvas/detail/autoscroll.h"
#include "word/ui/canvas/detail/caret_glide.h"
#include "word/ui/editor.h"
#include "word/ui/detail/command_followups.h"
#include "word/ui/canvas/detail/wheel.h"

namespace tavix::word::ui {
namespace {

// The value is read as milliseconds and returned as seconds, so "250" gives 0.25. Unset, empty,
// hexadecimal, non-finite or unit-suffixed text falls back to 0.1, while numbers out of range are
// clamped: "-40" to 0 and "20000" to 10.
TEST(GlideSeconds, EnvironmentValues) {
  struct Case {
    std::optional<std::string_view> value;
    double seconds;
  };
  for (const Case& c : {Case{std::nullopt, 0.1}, Case{"250", 0.25}, Case{"  250 ", 0.25}, Case{"2.5e2", 0.25},
                        Case{"1e3", 1}, Case{"0", 0}, Case{"-40", 0}, Case{"20000", 10}, Case{"10000", 10},
                        Case{"", 0.1}, Case{"250ms", 0.1}, Case{"0x10", 0.1}, Case{"inf", 0.1},
                        Case{"NaN", 0.1}}) {
    SCOPED_TRACE(c.value ? std::string(*c.value) : "unset");
    EXPECT_DOUBLE_EQ(glide_seconds_from(c.value), c.seconds);
  }
}

// One blink lasts 1.06 s, shown for the first 0.53 s and hidden for the rest, with each change
// spread over the second argument. At 1.11 s the phase is 0.05 s into a 0.1 s fade in, hence 0.5;
// at 0.58 s it is halfway through the fade out.
TEST(CaretBlink, HalvesAndFades) {
  EXPECT_EQ(caret_blink_opacity(0.2, 0.1), 1);
  EXPECT_NEAR(caret_blink_opacity(1.06 + 0.05, 0.1), 0.5, 1e-4);
  EXPECT_NEAR(caret_blink_opacity(0.53 + 0.05, 0.1), 0.5, 1e-4);
  EXPECT_EQ(caret_blink_opacity(0.8, 0.1), 0);
  // A fade of zero length switches at once, and a time that is not a number leaves the caret
  // visible.
  EXPECT_EQ(caret_blink_opacity(0.8, 0), 0);
  EXPECT_EQ(caret_blink_opacity(NAN, 0.1), 1);
}

// Carries the glide state from one step to the next and acts as the clock, since a glide only
// makes sense over successive frames.
struct GlideRun {
  CaretGlide state;
  std::uint64_t frame = 1;
  double time = 100;
  CaretGlideOutput step(GlideRect target, std::uint64_t position, bool keyboard, bool pointer = false,
                        std::uint64_t page = 1) {
    // The fields are filled by position, so this list must follow the order in CaretGlideInput.
    // Position and page are passed as the same integer type, and keyboard and pointer as bools, so
    // a swap there would compile unnoticed.
    CaretGlideInput in{target, {0, 0, 800, 1000}, position, page, time, frame, 0, true, keyboard, pointer};
    // Frame and time move on after the input is built, so the first step sees frame 1 at time 100
    // and each later one comes 16 ms after the last.
    ++frame;
    time += 0.016;
    return caret_glide_step(state, in);
  }
};

TEST(CaretGlide, KeyboardMoveGlidesOnTheSamePage) {
  GlideRun run;
  // The first step gives the caret a place to glide from.
  run.step({10, 10, 11, 30}, 1, false);
  auto first = run.step({110, 10, 111, 30}, 2, true);
  EXPECT_TRUE(first.animating);
  EXPECT_TRUE(run.state.gliding);
  EXPECT_LT(first.rect.x0, 110);
  // The keyboard flag is set only on the step that moves the caret. The last step comes 11 x 0.016
  // = 0.176 s after it, when the glide must be over and the rectangle equal to the target.
  for (int i = 0; i < 10; ++i) run.step({110, 10, 111, 30}, 2, false);
  auto done = run.step({110, 10, 111, 30}, 2, false);
  EXPECT_FALSE(run.state.gliding);
  EXPECT_EQ(done.rect, (GlideRect{110, 10, 111, 30}));
}

TEST(CaretGlide, PointerFadesAndNoInputJumps) {
  GlideRun run;
  run.step({10, 10, 11, 30}, 1, false);
  // After a pointer move the rectangle is at the target in the very first frame, and only the fade
  // remains.
  auto clicked = run.step({110, 10, 111, 30}, 2, false, true);
  EXPECT_FALSE(run.state.gliding);
  EXPECT_TRUE(run.state.fading);
  EXPECT_EQ(clicked.rect.x0, 110);
  GlideRun quiet;
  quiet.step({10, 10, 11, 30}, 1, false);
  quiet.step({10, 10, 11, 30}, 1, false);
  // The position changes with neither flag set, so the caret jumps and reports nothing left to
  // animate.
  auto jumped = quiet.step({110, 10, 111, 30}, 2, false);
  EXPECT_FALSE(quiet.state.gliding);
  EXPECT_FALSE(quiet.state.fading);
  EXPECT_FALSE(jumped.animating);
  // Another page never glides.
  GlideRun paged;
  paged.step({10, 10, 11, 30}, 1, false);
  // Same rectangles and keyboard flag as in the gliding case, so the change from page 1 to page 2
  // alone prevents the glide.
  paged.step({110, 10, 111, 30}, 2, true, false, 2);
  EXPECT_FALSE(paged.state.gliding);
}

TEST(CaretGlide, HiddenOrNotFiniteShowsNothing) {
  GlideRun run;
  CaretGlideInput in{{NAN, 0, 1, 1}, {0, 0, 1, 1}, 1, 1, 0, 1, 0, true, false, false};
  EXPECT_EQ(caret_glide_step(run.state, in).opacity, 0);
  // The target is made finite before the caret is hidden, so each check has a single cause for the
  // zero opacity.
  in.target = {0, 0, 1, 1};
  in.shown = false;
  EXPECT_EQ(caret_glide_step(run.state, in).opacity, 0);
}

// Builds one frame of wheel input at 60 frames a second. The time stays at 10 unless given, so
// successive frames differ in their events and in the state the caller keeps.
WheelInput with(std::vector<WheelInputEvent> events, float dt = 1.0f / 60, double time = 10) {
  WheelInput in;
  in.events = std::move(events);
  in.since_previous = dt;
  in.time = time;
  return in;
}

TEST(Wheel, PageSteps) {
  // Point deltas gather here across frames: 20 and 40 turn no page, 60 turns one back and empties
  // the sum.
  float acc = 0;
  auto twenty = with({WheelEvent{0, 20}});
  EXPECT_EQ(wheel_page_steps(true, acc, twenty), 0);
  EXPECT_EQ(wheel_page_steps(true, acc, twenty), 0);
  EXPECT_EQ(wheel_page_steps(true, acc, twenty), -1);
  EXPECT_EQ(acc, 0);
  // A single large point delta still turns one page, while line deltas can turn several, up to
  // five here for 7.6 lines.
  EXPECT_EQ(wheel_page_steps(true, acc, with({WheelEvent{0, 400}})), -1);
  EXPECT_EQ(wheel_page_steps(true, acc, with({WheelEvent{0, -7.6f, WheelUnit::lines}})), 5);
  // A known remainder shows that a Ctrl frame and a switched-off call both leave the sum
  // untouched.
  acc = 30;
  EXPECT_EQ(wheel_page_steps(true, acc, with({WheelEvent{0, 1, WheelUnit::lines, WheelPhase::moved, Modifiers::ctrl_key()}})), 0);
  EXPECT_EQ(wheel_page_steps(false, acc, twenty), 0);
  EXPECT_EQ(acc, 30);
}

TEST(Wheel, ZoomSteps) {
  WheelState state;
  WheelEvent zoom{0, 1, WheelUnit::lines, WheelPhase::moved, Modifiers::ctrl_key()};
  auto in = with({zoom, zoom});
  // Each line multiplies the zoom by exp(0.2), so two events in one frame give exp(0.4), about
  // 1.49.
  EXPECT_NEAR(wheel_zoom_factor(state, in, false), std::exp(0.4f), 1e-5);
  WheelEvent ended = zoom;
  // The ended event still carries a delta of 1, which must not count as another step.
  ended.phase = WheelPhase::ended;
  EXPECT_EQ(wheel_zoom_factor(state, with({ended}), false), 1.f);
  // Gestures and wheel steps in one frame multiply: 1.1 x 1.221 is about 1.343. A gesture factor
  // of zero or infinity is left out, giving 1.
  EXPECT_NEAR(wheel_zoom_factor(state, with({ZoomGesture{1.1f}, zoom}), false), 1.1 * std::exp(0.2), 1e-5);
  EXPECT_EQ(wheel_zoom_factor(state, with({ZoomGesture{0}}), false), 1.f);
  EXPECT_EQ(wheel_zoom_factor(state, with({ZoomGesture{INFINITY}}), false), 1.f);
}

TEST(Wheel, NotchedStepIsSmoothAndZoomFramesScrollNothing) {
  WheelState state;
  auto d = wheel_scroll_delta(state, with({WheelEvent{0, 1, WheelUnit::lines}}), true, true, 20, 800);
  // A tenth of the distance is left after 0.1 s, so one frame of 1/60 s covers 1 - 0.1^(1/6),
  // about 0.319. Of 20 points some 6.4 move now and the other 13.6 wait in pending for frames
  // without events.
  EXPECT_NEAR(d.second, 20 * (1 - std::pow(0.10000002f, (1.0f / 60) / 0.1f)), 1e-3);
  float rest = state.pending.second;
  EXPECT_GT(rest, 1);
  auto later = wheel_scroll_delta(state, with({}), true, true, 20, 800);
  EXPECT_GT(later.second, 0);
  WheelState plain;
  EXPECT_FLOAT_EQ(wheel_scroll_delta(plain, with({WheelEvent{0, 1, WheelUnit::lines}}), true, false, 20, 800).second, 20);
  WheelState zoomed;
  // Both the 50 points waiting and the plain 3-point event of the same frame are dropped once a
  // Ctrl event makes it a zoom frame.
  zoomed.pending = {0, 50};
  auto z = wheel_scroll_delta(zoomed,
                              with({WheelEvent{0, 3}, WheelEvent{0, 1, WheelUnit::lines, WheelPhase::moved,
                                                                 Modifiers::ctrl_key()}}),
                              true, true, 20, 800);
  EXPECT_EQ(z, (Vec2{0, 0}));
  EXPECT_EQ(zoomed.pending, (Vec2{0, 0}));
}

TEST(Wheel, SwipeFlingsAndAKeyStopsIt) {
  WheelState fast;
  // 1000/60 points in each 1/60 s frame is a speed of 1000 points a second, enough for the ended
  // event to start a fling. The slow run below moves at 100 a second and stops on release.
  for (int i = 0; i < 5; ++i) wheel_scroll_delta(fast, with({WheelEvent{0, 1000.0f / 60}}), true, true, 20, 800);
  wheel_scroll_delta(fast, with({WheelEvent{0, 0, WheelUnit::points, WheelPhase::ended}}), true, true, 20, 800);
  EXPECT_TRUE(fast.kinetic.flinging);
  auto coast = wheel_scroll_delta(fast, with({}), true, true, 20, 800);
  EXPECT_GT(coast.second, 0);
  wheel_scroll_delta(fast, with({InputTouch{true}}), true, true, 20, 800);
  EXPECT_FALSE(fast.kinetic.flinging);

  WheelState slow;
  for (int i = 0; i < 5; ++i) wheel_scroll_delta(slow, with({WheelEvent{0, 100.0f / 60}}), true, true, 20, 800);
  wheel_scroll_delta(slow, with({WheelEvent{0, 0, WheelUnit::points, WheelPhase::ended}}), true, true, 20, 800);
  EXPECT_FALSE(slow.kinetic.flinging);

  KineticScroll k;
  k.flinging = true;
  k.velocity = {0, 500};
  // An unusable frame time moves nothing and keeps the velocity, so one bad frame does not alter
  // the fling.
  for (float bad : {0.f, -1.f, float(INFINITY), float(NAN)}) EXPECT_EQ(kinetic_scroll_step(k, bad), (Vec2{0, 0}));
  EXPECT_EQ(k.velocity, (Vec2{0, 500}));
}

TEST(Autoscroll, ClickModeAndHoldMode) {
  Autoscroll s;
  Box canvas{0, 0, 800, 600};
  AutoscrollInput press;
  press.middle_pressed = press.middle_down = true;
  press.press_pos = {400, 300};
  press.pointer_pos = std::pair{400.f, 300.f};
  autoscroll_step(s, press, canvas, canvas);
  EXPECT_TRUE(s.active && s.held);
  // Released without moving: click mode, keeps running.
  AutoscrollInput up;
  up.middle_released = true;
  up.pointer_pos = std::pair{400.f, 300.f};
  autoscroll_step(s, up, canvas, canvas);
  EXPECT_TRUE(s.active);
  EXPECT_FALSE(s.held);
  AutoscrollInput below;
  below.pointer_pos = std::pair{400.f, 350.f};
  below.frame_time = 0.02f;
  auto step = autoscroll_step(s, below, canvas, canvas);
  // The pointer is 50 below the press point: 0.04 x 50^2.2 is about 219 a second, or 4.4 in 0.02
  // s. The sign is negative because the view moves down.
  EXPECT_NEAR(step.delta.second, -0.04f * std::pow(50.f, 2.2f) * 0.02f, 1e-3);
  EXPECT_TRUE(step.repaint);
  AutoscrollInput key = below;
  // The pointer is still away from the press point, yet cancelling wins, and the step reports that
  // it used the Escape key.
  key.cancel = true;
  EXPECT_TRUE(autoscroll_step(s, key, canvas, canvas).consume_escape);
  EXPECT_FALSE(s.active);

  // Held and moved past the dead zone: the release ends it.
  Autoscroll h;
  autoscroll_step(h, press, canvas, canvas);
  AutoscrollInput drag = press;
  // The button stays down, but the press itself belongs to one frame only.
  drag.middle_pressed = false;
  drag.pointer_pos = std::pair{400.f, 200.f};
  auto up_step = autoscroll_step(h, drag, canvas, canvas);
  EXPECT_GT(up_step.delta.second, 0);
  AutoscrollInput release;
  release.middle_released = true;
  release.pointer_pos = std::pair{400.f, 200.f};
  autoscroll_step(h, release, canvas, canvas);
  EXPECT_FALSE(h.active);

  // Outside the canvas nothing starts.
  Autoscroll o;
  AutoscrollInput outside = press;
  // Only the press position lies outside, at x 900 of 800; the pointer is still inside, so the
  // press decides.
  outside.press_pos = {900, 300};
  autoscroll_step(o, outside, canvas, canvas);
  EXPECT_FALSE(o.active);
}

TEST(DocumentZoom, ClampsAndFits) {
  Session session;
  // The value is a percentage kept as a factor between 0.1 and 5, so 5 % becomes 0.1 and 800 %
  // becomes 5.
  apply_document_zoom(session, 5, std::nullopt);
  EXPECT_FLOAT_EQ(session.view().zoom, 0.1f);
  apply_document_zoom(session, 800, tavix::word::ZoomFit::pageWidth);
  EXPECT_FLOAT_EQ(session.view().zoom, 5);
  EXPECT_EQ(session.view().fit, "pageWidth");
  EXPECT_TRUE(session.view().single_column);
  // The session still has single_column set from the page-width fit, so this call has to clear it.
  apply_document_zoom(session, 0, tavix::word::ZoomFit::textWidth);
  EXPECT_FLOAT_EQ(session.view().zoom, 0.1f);
  EXPECT_EQ(session.view().fit, "textWidth");
  EXPECT_FALSE(session.view().single_column);
  EXPECT_FALSE(session.view().multi_page);
}

}  // namespace
}  // namespace tavix::word::ui
