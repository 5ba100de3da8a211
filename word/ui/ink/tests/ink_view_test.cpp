// Ink and the table pen on the canvas in the headless frame harness: the
// pointer through whole canvas frames with a drawing tool chosen, the
// shapes painted over the pages, and the Ink Replay bar.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "word/engine/ink.h"
#include "word/engine/table_pen.h"
#include "word/ui/canvas/canvas_view.h"
#include "word/ui/ink/ink_canvas.h"
#include "word/ui/tests/fakes.h"
#include "word/ui/tests/frames.h"
#include "word/ui/tests/harness.h"

namespace tavix::word::ui {
namespace {

constexpr ImU32 kPenBlack = IM_COL32(0, 0, 0, 255);
constexpr ImU32 kAccent = IM_COL32(0x3B, 0x5B, 0xDB, 0xFF);
constexpr ImU32 kErrorRed = IM_COL32(0xD1, 0x3B, 0x3B, 0xFF);

std::size_t lines_in(const test::RecordingPainter& p, ImU32 colour) {
  return static_cast<std::size_t>(
      std::count_if(p.calls.begin(), p.calls.end(), [&](const auto& c) { return c.kind == "line" && c.colour == colour; }));
}

// A page of a few lines in the canvas, its pictures from the worker.
struct InkCanvasFixture : test::EditorFixture, test::CanvasFrames {
  test::RecordingPainter last;

  void SetUp() override {
    make("");
    for (int i = 0; i < 4; ++i) {
      ASSERT_TRUE(session().execute("text.insert", JsonValue{{"text", "A line of text to write over " + std::to_string(i)}}));
      ASSERT_TRUE(session().execute("text.newParagraph", JsonValue::object()));
    }
    ASSERT_TRUE(session().execute("caret.set", JsonValue{{"pos", {{"story", "body"}, {"path", {1}}, {"off", 3}}}}));
    cache = std::make_unique<PageTextureCache>(&textures);
    settle();
  }
  CanvasFrameResult frame(CanvasFrame f = {}) {
    f.pointer.time = time;
    last = {};
    return show_canvas(*editor, last, *cache, next_frame(f, {0, 0, 1000, 1200}));
  }
  void settle() {
    frame();
    cache->wait_idle();
    cache->collect();
    frame();
  }
  // The screen point of a point on page 0.
  std::pair<float, float> at(float x, float y) {
    const Box& b = editor->canvas.page_rects[0];
    const float z = b.width() / session().layout()->pages[0].width;
    return {b.x0 + x * z, b.y0 + y * z};
  }
  CanvasFrameResult pointer(std::pair<float, float> pos, bool pressed, bool down, bool released) {
    CanvasFrame f;
    f.pointer.pos = pos;
    f.pointer.pressed = pressed;
    f.pointer.down = down;
    f.pointer.released = released;
    f.pointer.click_count = released ? 1 : 0;
    return frame(f);
  }
  void key(Key k) {
    CanvasFrame f;
    f.keys = {KeyPress{k, true, false, Modifiers{}}};
    frame(f);
  }
  // Press at the first page point, move through the rest, release at the last.
  void drag(const std::vector<std::pair<float, float>>& points) {
    pointer(at(points[0].first, points[0].second), true, true, false);
    for (std::size_t i = 1; i < points.size(); ++i) pointer(at(points[i].first, points[i].second), false, true, false);
    pointer(at(points.back().first, points.back().second), false, false, true);
  }
  void run(std::string_view id, JsonValue args = JsonValue::object()) {
    auto r = editor->run_command(id, std::move(args));
    ASSERT_TRUE(r) << id << ": " << r.error();
  }
  void stroke(float x0, float y0, float x1, float y1) {
    run("draw.stroke", JsonValue{{"page", 0}, {"points", {{x0, y0}, {x1, y1}}}});
  }
  std::size_t strokes() { return ink_strokes_in_order(session()).size(); }
};

TEST_F(InkCanvasFixture, PenDragDrawsLiveAndTheReleaseStoresOneStroke) {
  run("draw.pen");
  const Selection caret = session().selection();
  const auto depth = session().undo_depth();
  std::vector<std::pair<float, float>> path;
  for (int i = 0; i <= 40; ++i) path.push_back({150.0f + 4.0f * i, 300.0f + (i % 2 ? 3.0f : 0.0f)});
  pointer(at(path[0].first, path[0].second), true, true, false);
  EXPECT_EQ(last.count("polygon"), 1u);  // a dot while the button is held
  for (std::size_t i = 1; i < path.size(); ++i) pointer(at(path[i].first, path[i].second), false, true, false);
  // Each frame paints the points so far, one segment each, in the pen's colour.
  EXPECT_EQ(lines_in(last, kPenBlack), path.size() - 1);
  EXPECT_EQ(strokes(), 0u);
  pointer(at(path.back().first, path.back().second), false, false, true);
  ASSERT_EQ(strokes(), 1u);
  EXPECT_EQ(session().undo_depth(), depth + 1);
  EXPECT_EQ(session().selection(), caret);  // the caret did not move
  const std::vector<ReplayStroke> stored = build_replay_strokes(session());
  ASSERT_EQ(stored.size(), 1u);
  ASSERT_FALSE(stored[0].paths.empty());
  const auto& pts = stored[0].paths[0];
  EXPECT_NEAR(pts.front().x, 150, 1);
  EXPECT_NEAR(pts.front().y, 300, 1);
  EXPECT_NEAR(pts.back().x, 310, 1);
  EXPECT_NEAR(pts.back().y, 300, 4);

  // The frame after: the page's new picture is still rendering, so the
  // stroke stays painted over the old one; once it is in, only the page shows it.
  frame();
  EXPECT_EQ(lines_in(last, kPenBlack), path.size() - 1);
  cache->wait_idle();
  cache->collect();
  frame();
  EXPECT_EQ(lines_in(last, kPenBlack), 0u);
}

TEST_F(InkCanvasFixture, AnUndoneStrokeIsNotPaintedWhileThePictureCatchesUp) {
  run("draw.pen");
  drag({{100, 300}, {140, 300}, {180, 300}});
  ASSERT_EQ(strokes(), 1u);
  run("edit.undo");
  EXPECT_EQ(strokes(), 0u);
  frame();
  EXPECT_EQ(lines_in(last, kPenBlack), 0u);
}

TEST_F(InkCanvasFixture, EraserDragRemovesEveryStrokeItCrossesInOneUndoStep) {
  stroke(100, 300, 300, 300);
  stroke(100, 340, 300, 340);
  stroke(100, 380, 300, 380);
  ASSERT_EQ(strokes(), 3u);
  run("draw.eraser");
  const auto depth = session().undo_depth();
  std::vector<std::pair<float, float>> path;
  for (float y = 280; y <= 360; y += 2) path.push_back({200, y});
  drag(path);
  EXPECT_EQ(strokes(), 1u);  // the two crossed strokes
  EXPECT_EQ(session().undo_depth(), depth + 1);
  run("edit.undo");
  EXPECT_EQ(strokes(), 3u);
}

TEST_F(InkCanvasFixture, LassoLoopSelectsAndDeleteRemovesTheSelection) {
  stroke(200, 300, 240, 300);
  stroke(100, 500, 140, 500);
  run("draw.lasso");
  const std::vector<std::pair<float, float>> loop = {{180, 280}, {260, 280}, {260, 320}, {180, 320}, {180, 282}};
  pointer(at(loop[0].first, loop[0].second), true, true, false);
  for (std::size_t i = 1; i < loop.size(); ++i) pointer(at(loop[i].first, loop[i].second), false, true, false);
  EXPECT_GT(lines_in(last, kAccent), 8u);  // the loop, dashed
  pointer(at(loop.back().first, loop.back().second), false, false, true);
  ASSERT_TRUE(current_lasso_selection(session()));
  frame();
  EXPECT_GT(lines_in(last, kAccent), 8u);  // the selection box, dashed
  const std::string text = body();
  key(Key::Delete);
  EXPECT_EQ(strokes(), 1u);
  EXPECT_EQ(body(), text);  // Delete took the ink, not the text
}

TEST_F(InkCanvasFixture, EscapeLeavesThePenAndTheTextTakesThePointerAgain) {
  run("draw.pen");
  key(Key::Escape);
  EXPECT_EQ(session().view().draw.mode.tool, DrawTool::Select);
  auto box = session().layout()->caret_box(Pos{StoryRef::body(), {2}, 4}, 0);
  ASSERT_TRUE(box);
  pointer(at(box->x + 0.5f, box->y + box->height / 2), true, true, false);
  pointer(at(box->x + 0.5f, box->y + box->height / 2), false, false, true);
  EXPECT_EQ(strokes(), 0u);
  EXPECT_EQ(session().selection().focus.path, (IndexPath{2}));
  EXPECT_EQ(session().selection().focus.off, 4u);
}

TEST_F(InkCanvasFixture, TablePenDrawsSplitsAndTheEraserMerges) {
  const auto on = editor->run_command("table.draw", JsonValue::object());
  ASSERT_TRUE(on) << on.error();
  EXPECT_EQ((*on)["tool"], "table.draw");
  EXPECT_EQ(editor->canvas.table_pen, TablePen::draw);
  ASSERT_TRUE(editor->status);
  EXPECT_EQ(editor->status->text, "Drag a rectangle to draw a table, or a line across cells to split them. Esc stops.");
  const Selection caret = session().selection();
  // A click draws nothing; a rectangle beside the text becomes a table.
  drag({{120, 400}, {121, 401}});
  EXPECT_EQ(session().selection(), caret);
  pointer(at(120, 400), true, true, false);
  pointer(at(320, 460), false, true, false);
  EXPECT_EQ(lines_in(last, kAccent), 4u);  // the rectangle's preview
  pointer(at(320, 460), false, false, true);
  const auto cells = [&] { return page_table_cells(*session().layout(), session().document(), 0); };
  ASSERT_EQ(cells().size(), 1u);
  const TableCellBox cell = cells()[0];
  // A vertical line across the cell splits it in two.
  const float mid = cell.x + cell.width / 2;
  drag({{mid, cell.y + 4}, {mid, cell.y + cell.height / 2}, {mid, cell.y + cell.height - 4}});
  ASSERT_EQ(cells().size(), 2u);
  EXPECT_EQ(editor->canvas.table_pen, TablePen::draw);  // the pen stays on

  // The eraser: the border under the pointer shows, a click merges.
  ASSERT_TRUE(editor->run_command("table.eraser", JsonValue::object()));
  EXPECT_EQ(editor->canvas.table_pen, TablePen::erase);
  const auto border = find_cell_border(*session().layout(), session().document(), 0, mid, cell.y + cell.height / 2);
  ASSERT_TRUE(border);
  CanvasFrame hover;
  hover.pointer.pos = at(border->at, cell.y + cell.height / 2);
  frame(hover);
  EXPECT_EQ(lines_in(last, kErrorRed), 1u);
  EXPECT_GE(last.count("polygon"), 1u);  // the eraser icon by the pointer
  drag({{border->at, cell.y + cell.height / 2}});
  EXPECT_EQ(cells().size(), 1u);
  key(Key::Escape);
  EXPECT_EQ(editor->canvas.table_pen, TablePen::off);
}

TEST_F(InkCanvasFixture, ReplayBarPlaysPausesSkipsAndCloses) {
  stroke(100, 300, 140, 300);
  stroke(100, 340, 500, 340);
  run("draw.replay");
  frame();  // builds the timeline and starts the clock
  frame();
  EXPECT_GT(lines_in(last, kPenBlack), 0u);  // the first stroke growing
  const Rect canvas{{0, 0}, {1000, 1200}};
  test::FrameDriver bar;
  bar.draw = [&](Ui& ui) { show_ink_replay_bar(ui, *editor, canvas); };
  bar.frame();
  EXPECT_TRUE(bar.shows("Stroke 1 of 2"));
  const std::optional<Rect> area = ink_replay_bar_rect(*editor, bar.painter, canvas);
  ASSERT_TRUE(area);
  EXPECT_FLOAT_EQ(area->max.y, 1200 - 18);
  EXPECT_FLOAT_EQ((area->min.x + area->max.x) / 2, 500);
  // The buttons from the left: rewind, play/pause, forward; close last.
  const float y = (area->min.y + area->max.y) / 2;
  const auto button = [&](int i) { return ImVec2{area->min.x + 8 + 11 + 28.0f * float(i), y}; };
  ASSERT_TRUE(editor->ink_view.ink.replay.playing);
  bar.click(button(1));
  EXPECT_FALSE(editor->ink_view.ink.replay.playing);
  bar.click(button(2));  // forward: the first stroke complete
  EXPECT_FLOAT_EQ(editor->ink_view.ink.replay.playhead, editor->ink_view.ink.replay.timeline->front().duration);
  bar.click(button(2));
  bar.frame();
  EXPECT_TRUE(bar.shows("Stroke 2 of 2"));
  bar.click(button(0));
  EXPECT_FLOAT_EQ(editor->ink_view.ink.replay.playhead, 0);
  bar.click({area->max.x - 8 - 11, y});
  EXPECT_FALSE(session().ink().replaying);
  EXPECT_FALSE(editor->ink_view.ink.replay.timeline);
  frame();
  EXPECT_FALSE(ink_replay_bar_rect(*editor, bar.painter, canvas));
}

TEST_F(InkCanvasFixture, EscapeClosesTheReplayBeforeAnythingElse) {
  stroke(100, 300, 140, 300);
  run("draw.pen");
  run("draw.replay");
  frame();
  key(Key::Escape);
  EXPECT_FALSE(session().ink().replaying);
  EXPECT_EQ(session().view().draw.mode.tool, DrawTool::Pen);  // a second Escape leaves the pen
  key(Key::Escape);
  EXPECT_EQ(session().view().draw.mode.tool, DrawTool::Select);
}

// The bar's row by its state: the second button's look, the counter, and
// the counter read in Italian.
TEST(InkReplayBar, RowByState) {
  struct Case {
    bool playing;
    std::uint64_t current, total;
    std::string language, icon, tooltip, counter;
  };
  for (const Case& c : std::vector<Case>{{true, 1, 3, "en", "replayPause", "Pause", "Stroke 1 of 3"},
                                         {false, 0, 0, "en", "replayPlay", "Play", "Stroke 0 of 0"},
                                         {false, 2, 5, "it", "replayPlay", "Riproduci", "Tratto 2 di 5"}}) {
    SCOPED_TRACE(c.counter);
    set_current_language(c.language == "it" ? italian() : english());
    test::FrameDriver d;
    std::optional<std::string_view> action;
    d.draw = [&](Ui& ui) { action = replay_bar_contents(ui, c.playing, c.current, c.total); };
    d.frame();
    EXPECT_TRUE(d.shows(c.counter));
    // Items 6 apart: three buttons of 22, then the counter.
    EXPECT_FLOAT_EQ(d.text_at(c.counter)->x, 3 * 22 + 3 * 6);
    d.move({22 + 6 + 11, 11});
    d.input.time += 1;
    d.frame();
    d.frame();
    EXPECT_TRUE(d.shows(c.tooltip));
    d.click({22 + 6 + 11, 11});
    ASSERT_TRUE(action);
    EXPECT_EQ(*action, "play");  // both looks send "play"
    d.click({11, 11});
    EXPECT_EQ(*action, "rewind");
  }
  set_current_language(english());
}

TEST(InkViewPaint, DashesRunOnAcrossCornersAndColoursComeStraight) {
  const std::vector<InkPoint> square = {{0, 0}, {10, 0}, {10, 10}};
  const auto dashes = dash_polyline(square, 4, 3);
  // 0-4, 7-10 then on round the corner to 11 (1 of the 4 left), 14-18.
  ASSERT_EQ(dashes.size(), 4u);
  EXPECT_FLOAT_EQ(dashes[1].first.x, 7);
  EXPECT_FLOAT_EQ(dashes[1].second.x, 10);
  EXPECT_FLOAT_EQ(dashes[2].first.y, 0);
  EXPECT_FLOAT_EQ(dashes[2].second.y, 1);
  EXPECT_FLOAT_EQ(dashes[3].first.y, 4);
  EXPECT_FLOAT_EQ(dashes[3].second.y, 8);
  EXPECT_TRUE(dash_polyline(std::vector<InkPoint>{{0, 0}}, 4, 3).empty());
  // Half-strength yellow (the highlighter) is painted as yellow at half alpha.
  EXPECT_EQ(ink_straight_colour(ink_screen_color(false, Rgb{255, 255, 0}, 128)), IM_COL32(255, 255, 0, 128));
  EXPECT_EQ(ink_straight_colour(0), 0u);
  EXPECT_EQ(ink_straight_colour(0xFF123456u), 0xFF123456u);
}

}  // namespace
}  // namespace tavix::word::ui
