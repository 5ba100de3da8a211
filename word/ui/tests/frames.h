// Drives immediate-mode controls frame by frame in the headless harness:
// the pointer moves, presses and releases, each followed by one frame.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "word/ui/tests/harness.h"
#include "word/ui/widgets.h"

namespace tavix::word::ui::test {

struct FrameDriver {
  UiMemory memory;
  RecordingPainter painter;
  UiInput input;
  std::vector<KeyTip> keytips;
  std::optional<Rect> menu_rect;
  std::function<void(Ui&)> draw;

  // One frame with the current input; the one-frame flags are cleared after.
  void frame() {
    painter.calls.clear();
    ++input.frame;
    input.time += 1.0 / 60;
    Ui ui(painter, input, memory);
    draw(ui);
    ui.end_frame();
    keytips = ui.keytips;
    menu_rect = ui.menu_rect;
    input.primary_pressed = input.primary_released = input.secondary_released = false;
    input.escape = input.enter = input.alt_tapped = input.backspace = input.tab = false;
    input.typed.clear();
    input.arrow_up = input.arrow_down = 0;
    input.home = input.end = input.del = false;
  }
  void move(ImVec2 p) {
    input.pointer = p;
    input.pointer_known = true;
    frame();
  }
  // Press at `p`, then release at `to` (the same place by default).
  void click(ImVec2 p, std::optional<ImVec2> to = std::nullopt) {
    move(p);
    input.primary_down = input.primary_pressed = true;
    frame();
    input.pointer = to.value_or(p);
    input.primary_down = false;
    input.primary_released = true;
    frame();
  }
  void right_click(ImVec2 p) {
    move(p);
    input.secondary_released = true;
    frame();
  }
  void type(std::string text) {
    input.typed = std::move(text);
    frame();
  }
  void alt() {
    input.alt_tapped = true;
    frame();
  }
  // The first text call showing exactly `text`, its position.
  std::optional<ImVec2> text_at(std::string_view text) const {
    for (const auto& c : painter.calls)
      if (c.kind == "text" && c.text == text) return c.rect.min;
    return std::nullopt;
  }
  bool shows(std::string_view text) const { return text_at(text).has_value(); }
  // The pointer a few units into the text drawn as `text`, resting there
  // for two frames; answers where the text is.
  ImVec2 rest_on(std::string_view text) {
    const std::optional<ImVec2> at = text_at(text);
    EXPECT_TRUE(at) << text;
    if (!at) return {};
    move({at->x + 4, at->y + 4});
    frame();
    return *at;
  }
};

inline ImVec2 centre(const Rect& r) { return {(r.min.x + r.max.x) / 2, (r.min.y + r.max.y) / 2}; }

}  // namespace tavix::word::ui::test
