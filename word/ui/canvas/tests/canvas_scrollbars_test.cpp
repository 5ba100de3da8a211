// The canvas's scroll bars in the headless frame harness: the vertical bar
// in the band at the right edge, the horizontal one only while the content
// is wider than the view, thumb drags and track presses, the page tip while
// the vertical thumb is dragged, and none of it in read mode.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "word/ui/canvas/canvas_view.h"
#include "word/ui/canvas/detail/canvas_scrollbars.h"
#include "word/ui/i18n/texts.h"
#include "word/ui/tests/fakes.h"
#include "word/ui/tests/harness.h"

namespace tavix::word::ui {
namespace {

constexpr Box kRect{0, 0, 1000, 700};
constexpr float kBarX = 993;  // the middle of the vertical bar's band

struct ScrollBarFixture : test::EditorFixture, test::CanvasFrames {
  test::RecordingPainter painter;

  // `pages` pages of a few lines each, the caret at the start.
  void build(int pages) {
    make("");
    for (int i = 0; i < pages; ++i) {
      if (i > 0) {
        ASSERT_TRUE(session().execute("text.pageBreak", JsonValue::object()));
      }
      const std::string text = "Pagina " + std::to_string(i + 1) + " del testo.";
      ASSERT_TRUE(session().execute("text.insert", JsonValue{{"text", text}}));
    }
    ASSERT_TRUE(session().execute("caret.docStart", JsonValue::object()));
    editor->animations_mode = AnimationsMode::off;
    cache = std::make_unique<PageTextureCache>(&textures, std::function<void()>{}, render::VIEW_PICTURE_BYTES, false);
  }
  CanvasFrameResult frame(CanvasFrame f = {}) {
    painter.calls.clear();
    return show_canvas(*editor, painter, *cache, next_frame(std::move(f), kRect));
  }
  // The pointer at (x, y): resting, pressed, held or released.
  CanvasFrameResult hover(float x, float y) { return frame(at(x, y, false, false, false)); }
  CanvasFrameResult press(float x, float y) { return frame(at(x, y, true, true, false)); }
  CanvasFrameResult drag(float x, float y) { return frame(at(x, y, false, true, false)); }
  CanvasFrameResult release(float x, float y) { return frame(at(x, y, false, false, true)); }
  CanvasFrame at(float x, float y, bool pressed, bool down, bool released) {
    CanvasFrame f;
    f.pointer.pos = std::pair{x, y};
    f.pointer.pressed = pressed;
    f.pointer.down = down;
    f.pointer.released = released;
    f.pointer.click_count = released ? 1 : 0;
    f.pointer.time = time;
    return f;
  }
  float offset_y() const { return editor->canvas.scroll_offset.second; }
  float offset_x() const { return editor->canvas.scroll_offset.first; }
  // The thumb of the vertical bar as the last frame drew it, screen y.
  ScrollThumb vertical_thumb() const {
    const Box& view = *editor->canvas.viewport;
    return scroll_thumb(view.height(), view.height(), editor->canvas.max_scroll.second, offset_y());
  }
  // The fills of the scroll bars' track colour.
  std::vector<Rect> tracks() const {
    std::vector<Rect> out;
    for (const auto& c : painter.calls)
      if (c.kind == "fill" && c.colour == ScrollBarColours::light().track) out.push_back(c.rect);
    return out;
  }
  const test::RecordingPainter::Call* tip() const {
    for (const auto& c : painter.calls)
      if (c.kind == "fill" && c.colour == ScrollBarColours::light().tip_fill) return &c;
    return nullptr;
  }
};

TEST(ScrollThumb, LengthFollowsTheViewsShareAndTheStartTheOffset) {
  struct Case {
    const char* name;
    float track, view, max_scroll, offset;
    float start, length;
  };
  const Case cases[] = {
      {"all in view: the whole track", 700, 700, 0, 0, 0, 700},
      {"half in view, at the top", 700, 700, 700, 0, 0, 350},
      {"half in view, at the bottom", 700, 700, 700, 700, 350, 350},
      {"half in view, halfway", 700, 700, 700, 350, 175, 350},
      {"a long document keeps 20 pixels", 700, 700, 1e6f, 1e6f, 680, 20},
      {"an offset past the end stays on the track", 700, 700, 700, 5000, 350, 350},
      {"a track shorter than the least thumb", 10, 10, 100, 50, 0, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ScrollThumb t = scroll_thumb(c.track, c.view, c.max_scroll, c.offset);
    EXPECT_NEAR(t.start, c.start, 1e-3);
    EXPECT_NEAR(t.length, c.length, 1e-3);
    // Putting the thumb back where it is gives the offset back (on the track).
    if (c.max_scroll > 0 && c.track > t.length) {
      EXPECT_NEAR(offset_for_thumb(c.track, c.view, c.max_scroll, t.start), std::min(c.offset, c.max_scroll), 0.5);
    }
  }
}

TEST_F(ScrollBarFixture, DraggingTheVerticalThumbScrollsAndSelectsNothing) {
  build(6);
  hover(500, 300);
  ASSERT_TRUE(editor->canvas.viewport);
  EXPECT_EQ(*editor->canvas.viewport, (Box{0, 0, 986, 700}));
  const auto bars = tracks();
  ASSERT_EQ(bars.size(), 1u);  // the vertical bar alone at 100 %
  EXPECT_EQ(bars[0].min.x, 986);
  EXPECT_EQ(bars[0].max.x, 1000);
  const Pos caret = session().selection().focus;
  const float max = editor->canvas.max_scroll.second;
  ASSERT_GT(max, 1000);
  const ScrollThumb t = vertical_thumb();
  const float room = 700 - t.length;
  EXPECT_EQ(press(kBarX, t.start + 5).pointer_shape, PointerShape::arrow);
  EXPECT_FLOAT_EQ(offset_y(), 0);
  // Halfway down the track: halfway down the document; the pointer may
  // leave the bar sideways and the drag goes on.
  drag(kBarX, 5 + room / 2);
  EXPECT_NEAR(offset_y(), max / 2, 1);
  drag(400, 5 + room / 4);
  EXPECT_NEAR(offset_y(), max / 4, 1);
  drag(400, 5000);
  EXPECT_FLOAT_EQ(offset_y(), max);
  release(400, 5000);
  EXPECT_FLOAT_EQ(offset_y(), max);
  // The pages under the pointer saw no press, drag nor release.
  EXPECT_TRUE(session().selection().collapsed());
  EXPECT_EQ(session().selection().focus, caret);
  EXPECT_FALSE(editor->canvas.selecting);
  EXPECT_FALSE(editor->canvas.scroll_grab);
  // A press on the pages afterwards is theirs again.
  press(500, 300);
  EXPECT_FALSE(editor->canvas.scroll_grab);
  release(500, 300);
  EXPECT_NE(session().selection().focus, caret);
}

TEST_F(ScrollBarFixture, APressOnTheTrackMovesOneViewTowardsThePointer) {
  build(6);
  hover(500, 300);
  const float max = editor->canvas.max_scroll.second;
  const Pos caret = session().selection().focus;
  // Below the thumb: down by the view's height, once per press.
  press(kBarX, 650);
  EXPECT_FLOAT_EQ(offset_y(), 700);
  drag(kBarX, 650);
  release(kBarX, 650);
  EXPECT_FLOAT_EQ(offset_y(), 700);
  press(kBarX, 690);
  release(kBarX, 690);
  EXPECT_FLOAT_EQ(offset_y(), std::min(1400.f, max));
  // Above it: back up, never past the top.
  const ScrollThumb t = vertical_thumb();
  ASSERT_GT(t.start, 2);
  press(kBarX, 1);
  release(kBarX, 1);
  EXPECT_FLOAT_EQ(offset_y(), std::min(1400.f, max) - 700);
  press(kBarX, 1);
  release(kBarX, 1);
  EXPECT_FLOAT_EQ(offset_y(), 0);
  EXPECT_EQ(session().selection().focus, caret);
}

TEST_F(ScrollBarFixture, TheHorizontalBarShowsOnlyWhenTheContentIsWiderAndDragsScrollSideways) {
  build(3);
  hover(500, 300);
  EXPECT_FLOAT_EQ(editor->canvas.max_scroll.first, 0);
  EXPECT_EQ(tracks().size(), 1u);
  ASSERT_TRUE(editor->run_command("view.zoom", JsonValue{{"value", 200}}));
  hover(500, 300);
  // The bar along the bottom takes its height from the view, and the
  // vertical scroll range counts only what is visible.
  const auto bars = tracks();
  ASSERT_EQ(bars.size(), 3u);  // the corner between them, the vertical bar, the horizontal bar
  EXPECT_EQ(bars[0].min.x, 986);
  EXPECT_EQ(bars[0].min.y, 686);
  EXPECT_EQ(bars[1].max.y, 686);  // the vertical bar stops above the horizontal one
  EXPECT_EQ(bars[2].min.y, 686);
  EXPECT_EQ(bars[2].max.x, 986);
  EXPECT_EQ(*editor->canvas.viewport, (Box{0, 0, 986, 686}));
  const PageGeometry g = place_pages(placement_view(session()), page_sizes(*session().layout()), 986, 686);
  EXPECT_FLOAT_EQ(editor->canvas.max_scroll.second, g.content_height - 686);
  const float max_x = editor->canvas.max_scroll.first;
  EXPECT_FLOAT_EQ(max_x, g.content_width - 986);
  ASSERT_GT(max_x, 100);
  // Drag the thumb from its start to the far end of the track, then back halfway.
  const ScrollThumb t = scroll_thumb(986, 986, max_x, offset_x());
  const float y0 = offset_y();
  press(t.start + 4, 693);
  drag(t.start + 4 + (986 - t.length), 693);
  EXPECT_FLOAT_EQ(offset_x(), max_x);
  drag(t.start + 4 + (986 - t.length) / 2, 693);
  EXPECT_NEAR(offset_x(), max_x / 2, 1);
  release(t.start + 4 + (986 - t.length) / 2, 693);
  EXPECT_FLOAT_EQ(offset_y(), y0);
  // The corner between the bars holds a press, and does nothing with it.
  const std::pair<float, float> before = editor->canvas.scroll_offset;
  const Pos caret = session().selection().focus;
  press(993, 693);
  drag(500, 300);
  release(500, 300);
  EXPECT_EQ(editor->canvas.scroll_offset, before);
  EXPECT_EQ(session().selection().focus, caret);
  EXPECT_TRUE(session().selection().collapsed());
  // Back to a zoom that fits: the bar goes and the view has its height back.
  ASSERT_TRUE(editor->run_command("view.zoom", JsonValue{{"value", 100}}));
  hover(500, 300);
  EXPECT_EQ(tracks().size(), 1u);
  EXPECT_EQ(editor->canvas.viewport->y1, 700);
  EXPECT_FLOAT_EQ(offset_x(), 0);
}

TEST_F(ScrollBarFixture, DraggingTheThumbOfATwelvePageDocumentShowsThePageAtTheTop) {
  struct Case {
    const char* name;
    bool italian;
    const char* expected;
  };
  const Case cases[] = {{"English", false, "Page 5 of 12"}, {"Italian", true, "Pagina 5 di 12"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    build(12);
    set_current_language(c.italian ? italian() : english());
    hover(500, 300);
    const auto layout = session().layout();
    ASSERT_EQ(layout->pages.size(), 12u);
    const PageGeometry g = place_pages(placement_view(session()), page_sizes(*layout), 986, 700);
    ASSERT_EQ(g.boxes.size(), 12u);
    // The view's top halfway down page 5: page 4's visible bottom lies
    // above it, page 5's below.
    const float target = (g.boxes[4].y0 + g.boxes[4].y1) / 2;
    const float max = editor->canvas.max_scroll.second;
    const ScrollThumb t = vertical_thumb();
    const float y = target / max * (700 - t.length) + 5;
    press(kBarX, t.start + 5);
    EXPECT_EQ(editor->canvas.scrollbar_page, std::optional<std::uint64_t>(0));
    drag(kBarX - 40, y);
    ASSERT_GT(offset_y(), g.boxes[3].y0 + g.gaps[3].second);
    ASSERT_LT(offset_y(), g.boxes[4].y0 + g.gaps[4].second);
    EXPECT_EQ(editor->canvas.scrollbar_page, std::optional<std::uint64_t>(4));
    EXPECT_EQ(painter.calls.back().kind, "text");  // over everything else
    EXPECT_EQ(painter.calls.back().text, c.expected);
    // Its box's right centre is 16 pixels left of the pointer.
    const auto* box = tip();
    ASSERT_NE(box, nullptr);
    EXPECT_FLOAT_EQ(box->rect.max.x, kBarX - 40 - 16);
    EXPECT_FLOAT_EQ((box->rect.min.y + box->rect.max.y) / 2, y);
    // The drag ends: no tip, no page.
    release(kBarX - 40, y);
    EXPECT_FALSE(editor->canvas.scrollbar_page);
    EXPECT_EQ(tip(), nullptr);
    hover(kBarX, y);
    EXPECT_FALSE(editor->canvas.scrollbar_page);
    EXPECT_EQ(tip(), nullptr);
  }
}

TEST_F(ScrollBarFixture, ATrackPressShowsNoTipAndTheWheelStillScrollsOverTheBar) {
  build(12);
  hover(500, 300);
  press(kBarX, 650);
  EXPECT_FALSE(editor->canvas.scrollbar_page);
  EXPECT_EQ(tip(), nullptr);
  release(kBarX, 650);
  CanvasFrame f = at(kBarX, 300, false, false, false);
  f.wheel.events = {WheelEvent{0, -300}};
  frame(f);
  EXPECT_FLOAT_EQ(offset_y(), 1000);
}

TEST_F(ScrollBarFixture, ReadModeHasNoScrollBar) {
  build(6);
  ASSERT_TRUE(session().execute("view.readMode", JsonValue::object()));
  hover(500, 300);
  EXPECT_TRUE(tracks().empty());
  EXPECT_EQ(*editor->canvas.viewport, kRect);
  press(kBarX, 300);
  EXPECT_FALSE(editor->canvas.scroll_grab);
  drag(kBarX, 600);
  release(kBarX, 600);
  EXPECT_FLOAT_EQ(offset_y(), 0);
  EXPECT_FALSE(editor->canvas.scrollbar_page);
}

TEST_F(ScrollBarFixture, TheDarkViewPaintsTheDarkBar) {
  build(3);
  session().set_view_switch(&ViewState::dark_mode, true);
  hover(500, 300);
  std::size_t dark = 0;
  for (const auto& c : painter.calls) dark += c.kind == "fill" && c.colour == ScrollBarColours::dark().track;
  EXPECT_EQ(dark, 1u);
  EXPECT_TRUE(tracks().empty());
}

}  // namespace
}  // namespace tavix::word::ui
