// The canvas's ink layer: pointer input to drawing commands, the lasso
// keys, the overlay shapes and Ink Replay's timeline and bar.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "word/ui/ink/ink_layer.h"
#include "word/ui/tests/ink_pages.h"

namespace tavix::word::ui {
namespace {

// A session of a few lines, one page box at (100, 50) shown at `zoom`,
// and the commands it ran.
struct InkUi : test::InkPages {
  InkLayer layer;

  explicit InkUi(float zoom = 1) {
    std::string text;
    for (int i = 0; i < 8; ++i) text += (i ? "\n" : "") + std::string("Some text on line ") + std::to_string(i);
    load(text, 100, 50, zoom);
  }
  // A screen point of page point (x, y).
  InkPoint at(float x, float y) const {
    const float z = ink_page_zoom(frame(), 0);
    return {100 + x * z, 50 + y * z};
  }
  bool step(bool pressed, bool down, bool released, std::optional<InkPoint> pos) {
    return ink_pointer(layer, s, {pressed, down, released, true, pos}, frame(), run);
  }
  void drag(std::vector<InkPoint> page_points) {
    step(true, true, false, at(page_points[0].x, page_points[0].y));
    for (std::size_t i = 1; i < page_points.size(); ++i) step(false, true, false, at(page_points[i].x, page_points[i].y));
    step(false, false, true, at(page_points.back().x, page_points.back().y));
  }
  std::size_t sent_count(std::string_view id) const {
    std::size_t n = 0;
    for (const auto& [c, a] : sent) n += c == id;
    return n;
  }
  void tool(std::string_view id) { ASSERT_TRUE(s.execute(id, JsonValue::object())); }
};

TEST(InkLayer, PenClicksAndDragsBecomeStrokes) {
  InkUi u;
  EXPECT_FALSE(u.step(true, true, false, u.at(10, 10)));  // Select: the canvas keeps the pointer
  u.tool("draw.pen");
  EXPECT_TRUE(u.step(true, true, true, u.at(120, 100)));
  ASSERT_EQ(u.sent_count("draw.stroke"), 1u);
  EXPECT_EQ(u.sent.back().second["points"].dump(), "[[120.0,100.0]]");
  EXPECT_EQ(u.sent.back().second["tool"], "pen");
  // While held, one point shows as a dot of the pen's width.
  u.step(true, true, false, u.at(150, 100));
  const InkOverlay dot = ink_overlay(u.layer, u.s, u.frame(), 0);
  ASSERT_EQ(dot.dots.size(), 1u);
  EXPECT_FLOAT_EQ(dot.dots[0].radius, 0.75f);
  EXPECT_EQ(dot.dots[0].color, 0xFF000000u);
  u.step(false, false, true, u.at(150, 100));
  EXPECT_EQ(u.sent_count("draw.stroke"), 2u);
}

TEST(InkLayer, PointsAreThinnedOnScreenAndCappedAtFiveThousand) {
  InkUi u(2);
  u.tool("draw.pencil");
  u.step(true, true, false, u.at(100, 100));
  u.step(false, true, false, InkPoint{u.at(100, 100).x + 1, u.at(100, 100).y});  // 0.5 pt
  EXPECT_EQ(u.layer.stroke->points.size(), 1u);
  u.step(false, true, false, InkPoint{u.at(100, 100).x + 2, u.at(100, 100).y});  // 1 pt
  EXPECT_EQ(u.layer.stroke->points.size(), 2u);
  for (int i = 0; i < 6000; ++i) u.step(false, true, false, InkPoint{200 + 2.0f * (i % 300), 300 + 2.0f * float(i / 300)});
  EXPECT_EQ(u.layer.stroke->points.size(), 5000u);
  const InkOverlay shown = ink_overlay(u.layer, u.s, u.frame(), 0);
  ASSERT_EQ(shown.lines.size(), 1u);
  EXPECT_EQ(shown.lines[0].points.size(), 5000u);
  EXPECT_FLOAT_EQ(shown.lines[0].width, 2);  // 1 pt at 200 %
  u.step(false, false, true, std::nullopt);
  ASSERT_EQ(u.sent_count("draw.stroke"), 1u);
  EXPECT_EQ(u.sent.back().second["points"].size(), 5000u);
  EXPECT_EQ(u.sent.back().second["tool"], "pencil");
}

TEST(InkLayer, OneEraserDragIsOneUndoStep) {
  InkUi u;
  for (float y : {100.0f, 110.0f, 120.0f}) {
    ASSERT_TRUE(u.s.execute("draw.stroke", JsonValue::parse(R"({"page": 0, "points": [[100, )" + std::to_string(y) +
                                                            R"(], [300, )" + std::to_string(y) + "]]}")));
  }
  const std::size_t depth = u.s.undo_depth();
  u.tool("draw.eraser");
  u.drag({{200, 90}, {200, 100}, {200, 105}, {200, 110}, {200, 115}, {200, 120}, {200, 130}});
  EXPECT_EQ(u.sent_count("draw.erase"), 3u);
  EXPECT_EQ(u.s.undo_depth(), depth + 1);
  ASSERT_TRUE(u.s.undo_step());
  EXPECT_EQ(page_ink_strokes(u.s, *u.s.layout(), 0).size(), 3u);
}

TEST(InkLayer, LassoSelectsMovesAndClears) {
  InkUi u;
  ASSERT_TRUE(u.s.execute("draw.stroke", JsonValue::parse(R"({"page": 0, "points": [[100, 300], [200, 300]]})")));
  u.tool("draw.lasso");
  u.drag({{90, 290}, {210, 290}, {210, 310}, {90, 310}});
  ASSERT_TRUE(current_lasso_selection(u.s));
  // The loop is painted while drawn; the box afterwards.
  EXPECT_EQ(ink_overlay(u.layer, u.s, u.frame(), 7).lines.size(), 1u);
  // A press inside the box (or 4 pt outside) moves; 0.2 pt sends nothing.
  u.drag({{150, 296}, {150.2f, 296}});
  EXPECT_EQ(u.sent_count("draw.lassoMove"), 0u);
  u.drag({{150, 296}, {160, 306}});
  ASSERT_EQ(u.sent_count("draw.lassoMove"), 1u);
  EXPECT_EQ(u.sent.back().second.dump(), R"({"dx":10.0,"dy":10.0})");
  // A click clears.
  u.drag({{400, 600}});
  EXPECT_FALSE(u.s.ink().lasso_selection);
  // Leaving the lasso with a selection clears it once.
  u.drag({{90, 290}, {250, 290}, {250, 330}, {90, 330}});
  ASSERT_TRUE(current_lasso_selection(u.s));
  u.tool("draw.pen");
  const std::size_t lassos = u.sent_count("draw.lasso");
  u.step(false, false, false, std::nullopt);
  u.step(false, false, false, std::nullopt);
  EXPECT_EQ(u.sent_count("draw.lasso"), lassos + 1);
}

TEST(InkLayer, KeysActOnTheSelectionAndTheReplay) {
  InkUi u;
  EXPECT_FALSE(ink_key(u.layer, u.s, InkKey::Delete, u.run));
  ASSERT_TRUE(u.s.execute("draw.stroke", JsonValue::parse(R"({"page": 0, "points": [[100, 300], [200, 300]]})")));
  u.tool("draw.lasso");
  u.drag({{90, 290}, {210, 290}, {210, 310}, {90, 310}});
  ASSERT_TRUE(u.s.execute("draw.replay", JsonValue::object()));
  EXPECT_TRUE(ink_key(u.layer, u.s, InkKey::Escape, u.run));
  EXPECT_FALSE(u.s.ink().replaying);
  EXPECT_TRUE(current_lasso_selection(u.s));
  EXPECT_TRUE(ink_key(u.layer, u.s, InkKey::Escape, u.run));
  EXPECT_FALSE(u.s.ink().lasso_selection);
  u.drag({{90, 290}, {210, 290}, {210, 310}, {90, 310}});
  EXPECT_TRUE(ink_key(u.layer, u.s, InkKey::Backspace, u.run));
  EXPECT_EQ(page_ink_strokes(u.s, *u.s.layout(), 0).size(), 0u);
}

TEST(InkReplay, TimelinePacesStrokesAndTheBarSteersTheClock) {
  InkUi u;
  for (const char* pts : {"[[50, 100], [90, 100]]", "[[50, 150], [2050, 150]]", "[[50, 200], [450, 200]]"}) {
    ASSERT_TRUE(u.s.execute("draw.stroke", JsonValue::parse(std::string(R"({"page": 0, "points": )") + pts + "}")));
  }
  const std::vector<ReplayStroke> t = build_replay_strokes(u.s);
  ASSERT_EQ(t.size(), 3u);
  EXPECT_FLOAT_EQ(t[0].duration, 0.15f);  // 40 pt
  // The second is clamped to the page width, still over 1000 pt: 2.5 s at most.
  EXPECT_LE(t[1].duration, 2.5f);
  EXPECT_FLOAT_EQ(t[1].start, 0.27f);
  EXPECT_FLOAT_EQ(t[2].duration, 1.0f);  // 400 pt
  EXPECT_EQ(t[0].color, 0xFF000000u);
  // Replay off: nothing; on: the timeline plays from 0, a slow frame moves 0.1 s.
  EXPECT_FALSE(tick_ink_replay(u.layer, u.s, 0.5f, u.run));
  ASSERT_TRUE(u.s.execute("draw.replay", JsonValue::object()));
  EXPECT_TRUE(tick_ink_replay(u.layer, u.s, 0.5f, u.run));
  EXPECT_FLOAT_EQ(u.layer.replay.playhead, 0.1f);
  EXPECT_EQ(replay_strokes_begun(u.layer.replay), 1u);
  // Forward completes the stroke being drawn.
  apply_replay_action(u.layer, "forward", u.run);
  EXPECT_FLOAT_EQ(u.layer.replay.playhead, 0.15f);
  // Half way through the first stroke the overlay shows half its length.
  u.layer.replay.playhead = 0.075f;
  const InkOverlay half = ink_overlay(u.layer, u.s, u.frame(), 0);
  ASSERT_EQ(half.lines.size(), 1u);
  EXPECT_NEAR(half.lines[0].points.back().x - half.lines[0].points.front().x, 20, 0.01);
  apply_replay_action(u.layer, "play", u.run);  // pause
  EXPECT_FALSE(u.layer.replay.playing);
  u.layer.replay.playhead = replay_end(*u.layer.replay.timeline);
  apply_replay_action(u.layer, "play", u.run);  // at the end: from the start
  EXPECT_TRUE(u.layer.replay.playing);
  EXPECT_FLOAT_EQ(u.layer.replay.playhead, 0);
  apply_replay_action(u.layer, "close", u.run);
  EXPECT_FALSE(u.layer.replay.timeline);
  EXPECT_FALSE(u.s.ink().replaying);
}

TEST(InkReplay, ReplayWithNoInkClosesAtOnce) {
  InkUi u;
  ASSERT_TRUE(u.s.execute("draw.stroke", JsonValue::parse(R"({"page": 0, "points": [[50, 100], [90, 100]]})")));
  ASSERT_TRUE(u.s.execute("draw.replay", JsonValue::object()));
  u.s.set_view_switch(&ViewState::hide_ink, true);
  EXPECT_FALSE(tick_ink_replay(u.layer, u.s, 0.016f, u.run));
  EXPECT_FALSE(u.s.ink().replaying);
  EXPECT_EQ(u.sent.back().second.dump(), R"({"value":false})");
}

TEST(InkReplay, ColoursAndTheBar) {
  // Opacity 0.5 of red: premultiplied (128, 0, 0, 128).
  EXPECT_EQ(ink_screen_color(false, {255, 0, 0}, 128), 0x80000080u);
  EXPECT_EQ(ink_screen_color(false, {255, 0, 0}, 0), 0u);
  EXPECT_EQ(ink_screen_color(false, {1, 2, 3}, 255), 0xFF030201u);
  EXPECT_NE(ink_screen_color(true, {0, 0, 0}, 255), 0xFF000000u);  // dark pages lift black ink
  const auto bar = replay_bar_items(true, 0, 0);
  ASSERT_EQ(bar.size(), 5u);
  EXPECT_EQ(bar[1].icon, "replayPause");
  EXPECT_EQ(bar[1].tooltip, "Pause");
  EXPECT_EQ(bar[1].action, "play");
  EXPECT_EQ(bar[3].label, "Stroke 0 of 0");
  EXPECT_EQ(replay_bar_items(false, 2, 3)[1].icon, "replayPlay");
  EXPECT_EQ(replay_bar_items(false, 2, 3)[3].label, "Stroke 2 of 3");
  EXPECT_EQ(bar[4].action, "close");
}

}  // namespace
}  // namespace tavix::word::ui
