// Whole window frames in the headless harness: an editor fixture whose
// frames run the window at 60 a second over a recording painter.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "word/ui/detail/window_frame.h"
#include "word/ui/ribbon/ribbon_view.h"
#include "word/ui/tests/fakes.h"
#include "word/ui/tests/harness.h"

namespace tavix::word::ui::test {

struct WindowFrames : EditorFixture {
  CountingTextures textures;
  std::unique_ptr<PageTextureCache> cache;
  RecordingPainter painter;
  double time = 1;
  std::uint64_t number = 0;
  WindowFrameReport last;
  Rect screen{{0, 0}, {1280, 900}};

  void open(std::string_view text) {
    make(text);
    cache = std::make_unique<PageTextureCache>(&textures);
    frame();
  }
  WindowFrameReport frame(WindowInput input = {}) {
    painter.calls.clear();
    time += 1.0 / 60;
    last = run_window_frame(*editor, painter, *cache, screen, input, time, ++number);
    return last;
  }
  // A press and a release at `p`, a frame each.
  void click(ImVec2 p) {
    WindowInput down;
    down.pointer = p;
    down.press = true;
    frame(down);
    WindowInput up;
    up.pointer = p;
    up.release = true;
    frame(up);
  }
  // The last text call showing `text` (menus, panes and dialogs are drawn
  // after the ribbon).
  std::optional<ImVec2> last_text_at(std::string_view text) const {
    std::optional<ImVec2> at;
    for (const auto& c : painter.calls)
      if (c.kind == "text" && c.text == text) at = c.rect.min;
    return at;
  }
  // A click on the text drawn last as `text` (a few units into it).
  void click_text(std::string_view text) {
    frame();
    const auto at = last_text_at(text);
    ASSERT_TRUE(at) << text;
    click({at->x + 3, at->y + 3});
  }
  // A click on the ribbon control whose id ends in `id` (a button drawn as
  // an icon alone), found by the pointer along the ribbon's three rows.
  void click_control(std::string_view id) {
    for (int row = 0; row < 3; ++row)
      for (float x = 4; x < screen.max.x; x += 6) {
        WindowInput over;
        over.pointer = ImVec2{x, kRibbonStripHeight + 4 + float(row) * 24 + 11};
        frame(over);
        if (editor->chrome.hover_id.ends_with(id)) {
          click(*over.pointer);
          return;
        }
      }
    ADD_FAILURE() << "no control " << id;
  }
  bool drawn(std::string_view pane) const {
    return std::find(last.panes.begin(), last.panes.end(), pane) != last.panes.end();
  }
};

}  // namespace tavix::word::ui::test
