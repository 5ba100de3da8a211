/*
 * Turns a middle-button press on the canvas into scrolling whose speed grows with the pointer's
 * vertical distance from the press point. Autoscroll carries the state from one autoscroll_step
 * call to the next, and each call returns that frame's delta. Releasing after moving more than 15
 * ends it; releasing sooner leaves it running until a second press, a cancel or a lost pointer.
 */
#include "word/ui/detail/autoscroll.h"

#include "word/ui/detail/canvas.h"

#include <algorithm>
#include <cmath>

namespace tavix::word::ui {

void reset_autoscroll(Autoscroll& s) {
  s.active = s.held = s.moved = s.input_taken = false;
  s.wait_release.reset();
}

AutoscrollStep autoscroll_step(Autoscroll& s, const AutoscrollInput& in, const Box& canvas_rect, const Box& clip) {
  AutoscrollStep out;
  float dy = 0, d = 0;
  if (s.active) {
    s.input_taken = true;
    if (!in.pointer_pos || in.cancel) {
      out.consume_escape = true;
      s.active = s.held = s.moved = false;
      s.wait_release = in.other_button;
      return out;
    }
    if (in.middle_pressed) {
      s.active = s.held = s.moved = false;
      s.wait_release = PointerButton::middle;
      return out;
    }
    dy = in.pointer_pos->second - s.origin.second;
    d = std::fabs(dy);
  } else {
    s.input_taken = in.middle_down || in.middle_pressed || in.middle_released || s.wait_release.has_value();
    // The button that ended the scrolling must be seen up before a new press counts.
    if (s.wait_release) {
      if (!in.button_down(*s.wait_release)) s.wait_release.reset();
      return out;
    }
    if (!in.middle_pressed || in.cancel) return out;
    auto [px, py] = in.press_pos;
    if (!canvas_rect.contains(px, py) || !clip.contains(px, py) || !in.press_on_canvas_layer) return out;
    s.active = s.held = true;
    s.moved = false;
    s.origin = in.press_pos;
    if (!in.pointer_pos) return out;
    dy = in.pointer_pos->second - in.press_pos.second;
    d = std::fabs(dy);
  }
  if (s.held) {
    if (d > 15) s.moved = true;
    if (!in.middle_down || in.middle_released) {
      s.held = false;
      if (s.moved) {
        s.active = s.moved = false;
        s.wait_release.reset();
        return out;
      }
    }
  }
  if (std::isfinite(d) && d > 15) out.repaint = true;
  if (!std::isfinite(d) || !std::isfinite(in.frame_time) || d <= 15) return out;
  // At d = 100, v is about 1005, so a frame_time of 0.02 gives a step of about 20, negative when
  // the pointer is below the origin.
  float v = 0.04f * std::pow(std::min(d, 1000000.f), 2.2f);
  float step = -(dy > 0 ? 1.f : -1.f) * v * std::min(std::max(in.frame_time, 0.f), 0.05f);
  out.delta = {0, step};
  return out;
}

}  // namespace tavix::word::ui
