// Middle-button autoscroll: a middle press on the canvas starts it, and the
// document scrolls vertically at a speed that grows with the pointer's
// distance from where the button went down (0.04 x d^2.2 points a second
// past a 15-point dead zone). Hold and move, then release: it ends. Click
// without moving: it stays on until the pointer leaves the window, another
// button or a key is pressed, the focus is lost, a wheel or zoom event
// arrives, or the middle button is pressed again; after an end by a button,
// nothing starts until that button is released.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "word/ui/canvas/keyboard.h"

namespace tavix::word::ui {

struct Box;
class Painter;

enum class PointerButton : std::uint8_t { primary, secondary, middle, extra1, extra2 };

struct Autoscroll {
  bool active = false;
  std::pair<float, float> origin{0, 0};
  bool held = false;
  bool moved = false;
  bool input_taken = false;
  std::optional<PointerButton> wait_release;
};

struct AutoscrollInput {
  std::optional<std::pair<float, float>> pointer_pos;
  bool middle_pressed = false;
  std::pair<float, float> press_pos{0, 0};
  bool middle_down = false;
  bool middle_released = false;
  std::optional<PointerButton> other_button;
  bool cancel = false;  // another button, no focus, a key press, a zoom or a wheel event
  float frame_time = 1.0f / 60;
  // Whether the press lies on the canvas's own layer (nothing drawn over it).
  bool press_on_canvas_layer = true;
  // Whether a button is held now (for `wait_release`).
  bool button_down(PointerButton b) const { return b == PointerButton::middle ? middle_down : held_other; }
  bool held_other = false;
};

struct AutoscrollStep {
  std::pair<float, float> delta{0, 0};
  bool repaint = false;
  bool consume_escape = false;
};

// The canvas rectangle and the clip of its area, both on screen.
AutoscrollStep autoscroll_step(Autoscroll& state, const AutoscrollInput& input, const Box& canvas_rect,
                               const Box& clip);
void reset_autoscroll(Autoscroll& state);

// While an autoscroll runs: the marker where it started (a 13-point circle
// in `fill` outlined in `ink`, a dot and an arrow up and down in `ink`),
// clipped to the canvas rectangle and the clip of its area.
void paint_autoscroll_marker(Painter& painter, const Autoscroll& state, const Box& canvas_rect, const Box& clip,
                             std::uint32_t fill, std::uint32_t ink);
// The keys of a frame with an Escape press (no modifiers) taken out while
// an autoscroll runs: that Escape ends the autoscroll and nothing else.
std::vector<KeyEvent> consume_autoscroll_escape(const Autoscroll& state, const std::vector<KeyEvent>& keys);

}  // namespace tavix::word::ui
