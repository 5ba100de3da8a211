// Pages taller than the largest texture side, in the headless frame
// harness: drawn in strips, only those near the view, freed when out of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "word/ui/canvas/canvas_view.h"
#include "word/ui/canvas/detail/page_strips.h"
#include "word/ui/tests/fakes.h"
#include "word/ui/tests/harness.h"

namespace tavix::word::ui {
namespace {

TEST(PageStrips, RenderScaleTilingAndTheStripsNearTheView) {
  // The render scale fits the width into one texture, never below 0.05.
  EXPECT_FLOAT_EQ(page_render_scale(2, 16000, 612), 2);
  EXPECT_FLOAT_EQ(page_render_scale(20, 16000, 1584), 16000.f / 1584);
  EXPECT_FLOAT_EQ(page_render_scale(2, 16000, 0), 2);  // width taken as 1 at least
  EXPECT_FLOAT_EQ(page_render_scale(0.001f, 16000, 612), 0.05f);
  EXPECT_FLOAT_EQ(page_render_scale(3, std::numeric_limits<float>::quiet_NaN(), 612), 3);
  EXPECT_FALSE(page_is_tiled(2, 792, 16000));
  EXPECT_FALSE(page_is_tiled(10, 1600, 16000));  // exactly the side
  EXPECT_TRUE(page_is_tiled(10, 1601, 16000));
  EXPECT_TRUE(page_is_tiled(1, 2e9f, 16000));  // the height is bounded, still tall
  EXPECT_EQ(strip_rows(16000), 1024u);
  EXPECT_EQ(strip_rows(700), 700u);
  EXPECT_NE(strip_key(5, 16000), strip_key(5, 700));

  struct Case {
    const char* name;
    float page_top, page_height;
    std::pair<float, float> band;
    float view_top, view_bottom, zoom, scale;
    std::uint32_t rows;
    std::uint64_t first, end;
  };
  const Case cases[] = {
      // 10,000 pixels of page at one texture pixel a screen unit.
      {"the top of the page", 0, 10000, {0, 10000}, 0, 700, 2, 2, 1024, 0, 1},
      {"200 pixels beyond the view", 0, 10000, {0, 10000}, 0, 850, 2, 2, 1024, 0, 2},
      {"scrolled down", -5000, 10000, {0, 10000}, 0, 700, 2, 2, 1024, 4, 6},
      {"the last strip is short", -9500, 10000, {0, 10000}, 0, 700, 2, 2, 1024, 9, 10},
      {"the page above the view", -20000, 10000, {0, 10000}, 0, 700, 2, 2, 1024, 0, 0},
      {"the hidden top of the band", 0, 10000, {3000, 10000}, 0, 700, 2, 2, 1024, 0, 0},
      {"twice the pixels on screen", -5000, 10000, {0, 10000}, 0, 700, 2, 4, 1024, 9, 12},
      {"no zoom", 0, 10000, {0, 10000}, 0, 700, 0, 2, 1024, 0, 0},
      {"zoom not a number", 0, 10000, {0, 10000}, 0, 700, std::numeric_limits<float>::quiet_NaN(), 2, 1024, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const StripRange r =
        visible_strips(c.page_top, c.page_height, c.band, c.view_top, c.view_bottom, c.zoom, c.scale, c.rows);
    EXPECT_EQ(r.first, c.first);
    EXPECT_EQ(r.end, c.end);
  }
}

// A 22 x 200 inch page at 200%: 4,224 x 38,400 pixels, far over a
// texture's side.
struct TallPageFixture : test::EditorFixture, test::CanvasFrames {
  std::uint64_t owner = 0;
  void SetUp() override {
    Document doc;
    doc.last_section.page_w = 1584;
    doc.last_section.page_h = 14400;
    Host host;
    host.clipboard = &clipboard;
    host.texts = &texts;
    host.dialogs = &dialogs;
    editor = std::make_unique<Editor>(std::make_unique<Session>(std::move(doc)), host);
    editor->clock = [this] { return now; };
    ASSERT_TRUE(session().execute("text.insert", JsonValue{{"text", "Una pagina molto alta."}}));
    ASSERT_TRUE(editor->run_command("view.zoom", JsonValue{{"value", 200}}));
    cache = std::make_unique<PageTextureCache>(&textures, std::function<void()>{}, render::VIEW_PICTURE_BYTES, false);
    owner = reinterpret_cast<std::uintptr_t>(editor.get());
  }
  CanvasFrameResult frame(test::RecordingPainter& painter, Box rect = {0, 0, 1000, 700}) {
    return show_canvas(*editor, painter, *cache, next_frame({}, rect));
  }
  std::vector<Rect> images(const test::RecordingPainter& p) const {
    std::vector<Rect> out;
    for (const auto& c : p.calls)
      if (c.kind == "image") out.push_back(c.rect);
    return out;
  }
};

TEST_F(TallPageFixture, OnlyTheStripsInViewAreRenderedDrawnInPlaceAndFreedOutOfView) {
  test::RecordingPainter p;
  frame(p);
  ASSERT_EQ(editor->canvas.page_rects.size(), 1u);
  const float scale = editor->canvas.scale;
  ASSERT_NEAR(scale, 2 * kPixelsPerPoint, 1e-3);
  EXPECT_EQ(cache->held(owner, 0), nullptr);  // no whole-page picture
  EXPECT_EQ(cache->strips(owner), 1u);
  ASSERT_NE(cache->held_strip(owner, 0, 0), nullptr);
  EXPECT_EQ(cache->held_strip(owner, 0, 0)->height, 1024u);
  // 4,224 pixels wide and 38,400 tall, give or take the float scale's last bit.
  const auto width = std::uint32_t(std::ceil(1584 * double(scale)));
  const auto total = std::uint32_t(std::ceil(14400 * double(scale)));
  ASSERT_NEAR(width, 4224, 1);
  ASSERT_NEAR(total, 38400, 1);
  EXPECT_EQ(cache->held_strip(owner, 0, 0)->width, width);
  const Box page = editor->canvas.page_rects[0];
  auto shown = images(p);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NEAR(shown[0].min.y, std::round(page.y0), 1e-3);
  EXPECT_NEAR(shown[0].max.y - shown[0].min.y, 1024, 1e-3);
  EXPECT_NEAR(shown[0].max.x - shown[0].min.x, width, 1e-3);

  // Down the page: strips 9 and 10 (the view ± 200 pixels), strip 0 freed.
  editor->canvas.pending_scroll = std::pair{0.f, 10000.f};
  test::RecordingPainter q;
  frame(q);
  EXPECT_EQ(cache->strips(owner), 2u);
  EXPECT_EQ(cache->held_strip(owner, 0, 0), nullptr);
  ASSERT_NE(cache->held_strip(owner, 0, 9), nullptr);
  ASSERT_NE(cache->held_strip(owner, 0, 10), nullptr);
  const Box moved = editor->canvas.page_rects[0];
  shown = images(q);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_NEAR(shown[0].min.y, std::round(moved.y0) + 9 * 1024, 1e-2);
  EXPECT_NEAR(shown[1].min.y, std::round(moved.y0) + 10 * 1024, 1e-2);
  EXPECT_NEAR(shown[1].max.y, std::round(moved.y0) + 11 * 1024, 1e-2);
  EXPECT_EQ(textures.live.size(), 2u);  // the freed strip's texture went too

  // The last strip holds only the rows left: about 38,400 - 37 x 1,024.
  editor->canvas.pending_scroll = std::pair{0.f, 1e9f};
  test::RecordingPainter r;
  frame(r);
  ASSERT_NE(cache->held_strip(owner, 0, 37), nullptr);
  EXPECT_EQ(cache->held_strip(owner, 0, 37)->height, total - 37 * 1024);
  EXPECT_EQ(cache->held_strip(owner, 0, 38), nullptr);
  EXPECT_LE(cache->bytes(), cache->budget());
}

TEST_F(TallPageFixture, AFrameRendersAtMostFourStripsAndTheNextOnesFinish) {
  const Box tall{0, 0, 1000, 6000};  // the view ± 200 pixels covers 7 strips
  test::RecordingPainter p;
  auto first = frame(p, tall);
  EXPECT_EQ(textures.uploads, 4u);
  EXPECT_TRUE(first.repaint);
  EXPECT_EQ(first.pages_waiting, 1u);
  test::RecordingPainter q;
  auto second = frame(q, tall);
  EXPECT_EQ(textures.uploads, 7u);
  EXPECT_EQ(cache->strips(owner), 7u);
  EXPECT_EQ(second.pages_drawn, 1u);
  EXPECT_EQ(images(q).size(), 7u);
  // At rest nothing renders again.
  test::RecordingPainter r;
  frame(r, tall);
  EXPECT_EQ(textures.uploads, 7u);
}

TEST_F(TallPageFixture, APageTurningTallLosesItsWholePictureAndBackAgain) {
  ASSERT_TRUE(editor->run_command("view.zoom", JsonValue{{"value", 50}}));
  test::RecordingPainter p;
  frame(p);
  ASSERT_NE(cache->held(owner, 0), nullptr);  // 1,056 x 9,600: one picture
  EXPECT_EQ(cache->strips(owner), 0u);
  ASSERT_TRUE(editor->run_command("view.zoom", JsonValue{{"value", 200}}));
  test::RecordingPainter q;
  frame(q);
  EXPECT_EQ(cache->held(owner, 0), nullptr);
  EXPECT_EQ(cache->strips(owner), 1u);
  EXPECT_EQ(textures.live.size(), 1u);
  ASSERT_TRUE(editor->run_command("view.zoom", JsonValue{{"value", 50}}));
  test::RecordingPainter r;
  frame(r);
  EXPECT_NE(cache->held(owner, 0), nullptr);
  EXPECT_EQ(cache->strips(owner), 0u);  // no strip wanted: all freed
  EXPECT_EQ(textures.live.size(), 1u);
}

// The worker renders strips too, and a strip scrolled away before its render
// was taken in is not uploaded.
TEST_F(TallPageFixture, TheWorkerRendersStripsAndDropsThoseScrolledAway) {
  cache = std::make_unique<PageTextureCache>(&textures);
  test::RecordingPainter p;
  auto r1 = frame(p);
  EXPECT_TRUE(r1.repaint);
  EXPECT_EQ(r1.pages_waiting, 1u);
  cache->wait_idle();
  EXPECT_EQ(cache->collect(), 1u);
  test::RecordingPainter q;
  auto r2 = frame(q);
  EXPECT_EQ(r2.pages_drawn, 1u);
  EXPECT_EQ(images(q).size(), 1u);
  editor->canvas.pending_scroll = std::pair{0.f, 20000.f};
  test::RecordingPainter r;
  frame(r);
  editor->canvas.pending_scroll = std::pair{0.f, 0.f};
  test::RecordingPainter s;
  frame(s);  // back at the top: the strips asked for down the page are not wanted
  cache->wait_idle();
  cache->collect();
  test::RecordingPainter t;
  frame(t);
  EXPECT_EQ(cache->strips(owner), 1u);
  EXPECT_NE(cache->held_strip(owner, 0, 0), nullptr);
}

}  // namespace
}  // namespace tavix::word::ui
