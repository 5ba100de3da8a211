// Whole frames of the canvas with its rulers, driven by a synthetic
// pointer: a one-line document, and a document with a table.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "word/engine/table_geometry.h"
#include "word/ui/canvas/canvas_view.h"
#include "word/ui/canvas/ruler_view.h"
#include "word/ui/tests/fakes.h"
#include "word/ui/tests/harness.h"

namespace tavix::word::ui {

// Whole frames of the canvas with its rulers.
struct RulerFrameFixture : test::EditorFixture {
  test::CountingTextures textures;
  std::unique_ptr<PageTextureCache> cache;
  double time = 100;
  std::uint64_t number = 0;
  static constexpr Box kRect{0, 0, 1000, 700};

  void SetUp() override {
    make("Una riga di testo per il righello.");
    cache = std::make_unique<PageTextureCache>(&textures);
    settle();
  }
  CanvasFrameResult frame(PointerFrame pointer = {}, std::vector<KeyEvent> keys = {}) {
    test::RecordingPainter painter;
    CanvasFrame f;
    f.rect = kRect;
    f.time = time;
    f.frame = ++number;
    f.pointer = pointer;
    f.pointer.time = time;
    f.keys = std::move(keys);
    time += 1.0 / 60;
    last_painter = std::move(painter);
    return show_ruled_canvas(*editor, last_painter, *cache, f, CanvasPalette{});
  }
  void settle() {
    frame();
    cache->wait_idle();
    cache->collect();
    frame();
  }
  // Press at `from`, move in steps to `to`, release there.
  void drag(std::pair<float, float> from, std::pair<float, float> to, Modifiers mods = {}) {
    frame({.pos = from, .pressed = true, .down = true, .mods = mods});
    for (int i = 1; i <= 4; ++i) {
      const float t = float(i) / 4;
      frame({.pos = std::pair{from.first + (to.first - from.first) * t, from.second + (to.second - from.second) * t},
             .down = true,
             .mods = mods});
    }
    frame({.pos = to, .released = true, .click_count = 1, .mods = mods});
  }
  void click(std::pair<float, float> at, std::uint8_t count = 1) {
    frame({.pos = at, .pressed = true, .down = true});
    frame({.pos = at, .released = true, .click_count = count});
  }
  const Box& page() const { return editor->canvas.page_rects.at(0); }
  // The page's own scale: its placed width over its width in points (a
  // picture at the exact zoom is placed at its pixel size).
  float scale() const {
    const auto layout = editor->session->layout();
    const float width = layout->pages.empty() ? 0 : layout->pages[0].width;
    return width > 0 ? page().width() / width : editor->canvas.scale;
  }
  // The screen x of a position in points from the page's left edge.
  float page_x(float pt) const { return page().x0 + pt * scale(); }
  tavix::word::ResolvedPara para() const { return session().caret_para_props(); }
  Session& session() const { return *editor->session; }

  test::RecordingPainter last_painter;
};

// A table of three 150 pt columns between two paragraphs, the caret in its first cell.
struct TableFrameFixture : RulerFrameFixture {
  void SetUp() override {
    make();
    Document doc = Document::from_plain_text("before\nafter");
    Table t = Table::new_grid(2, 3, 450);
    for (std::uint32_t r = 0; r < 2; ++r)
      for (std::uint32_t c = 0; c < 3; ++c)
        t.rows[r].cells[c].blocks = BlockList{Block::shared(Paragraph::from_text("cella", CharProps{}))};
    ASSERT_TRUE(doc.insert_block(StoryRef::body(), {1}, Block(std::move(t))));
    session().load_document(std::move(doc));
    session().set_selection(Selection::collapsed_at(Pos{StoryRef::body(), IndexPath{1, 0, 0, 0}, 0}));
    cache = std::make_unique<PageTextureCache>(&textures);
    settle();
    auto all = tables_on_page(*session().layout(), session().document(), 0);
    ASSERT_EQ(all.size(), 1u);
    geometry = all.front();
  }
  const Table& table() const { return *session().document().table_at_path(StoryRef::body(), {1}); }
  std::pair<float, float> screen(float x, float y) const { return {page().x0 + x * scale(), page().y0 + y * scale()}; }
  tavix::word::TablePageGeometry geometry;
};

}  // namespace tavix::word::ui
