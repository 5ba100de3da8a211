/*
 * Steps the middle-button scrolling of the canvas, draws a marker at its starting point and
 * removes the Escape press that belongs to it. All three parts use one Autoscroll state:
 * autoscroll_step sets and clears active, the marker is painted while it is set, and the key
 * filter passes every key through once it is clear. The filter therefore has to see the state from
 * before the step that cancels.
 */
#include "word/ui/canvas/detail/autoscroll.h"

#include "word/ui/canvas/canvas.h"
#include "word/ui/host.h"

#include <algorithm>
#include <array>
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
    // Middle-button input is claimed even when no scrolling starts, and so is the time spent
    // waiting for the ending button to come up.
    s.input_taken = in.middle_down || in.middle_pressed || in.middle_released || s.wait_release.has_value();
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
    // moved stays set if the pointer comes back before the release. A release after 16 of travel
    // ends the scrolling; after 10 it leaves active set, and scrolling goes on with no button
    // down.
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
  // The cap on d keeps pow within a float's range, and the 0.05 limit on frame_time stops a slow
  // frame from causing a large jump.
  float v = 0.04f * std::pow(std::min(d, 1000000.f), 2.2f);
  float step = -(dy > 0 ? 1.f : -1.f) * v * std::min(std::max(in.frame_time, 0.f), 0.05f);
  out.delta = {0, step};
  return out;
}

void paint_autoscroll_marker(Painter& painter, const Autoscroll& s, const Box& canvas_rect, const Box& clip,
                             std::uint32_t fill, std::uint32_t ink) {
  if (!s.active) return;
  const Box area{std::max(canvas_rect.x0, clip.x0), std::max(canvas_rect.y0, clip.y0), std::min(canvas_rect.x1, clip.x1),
                 std::min(canvas_rect.y1, clip.y1)};
  // Returning before push_clip keeps push and pop paired; the negated tests also turn away a NaN
  // edge.
  if (!(area.x1 > area.x0) || !(area.y1 > area.y0)) return;
  const auto [x, y] = s.origin;
  painter.push_clip(Rect{{area.x0, area.y0}, {area.x1, area.y1}});
  constexpr float kRadius = 13, kDot = 2;
  const Rect circle{{x - kRadius, y - kRadius}, {x + kRadius, y + kRadius}};
  painter.fill_rect(circle, fill, kRadius);
  painter.stroke_rect(circle, ink, 1, kRadius);
  painter.fill_rect(Rect{{x - kDot, y - kDot}, {x + kDot, y + kDot}}, ink, kDot);
  const std::array<ImVec2, 3> up{ImVec2{x - 4, y - 6}, ImVec2{x + 4, y - 6}, ImVec2{x, y - 10}};
  const std::array<ImVec2, 3> down{ImVec2{x - 4, y + 6}, ImVec2{x + 4, y + 6}, ImVec2{x, y + 10}};
  painter.fill_polygon(up, ink);
  painter.fill_polygon(down, ink);
  painter.pop_clip();
}

std::vector<KeyEvent> consume_autoscroll_escape(const Autoscroll& s, const std::vector<KeyEvent>& keys) {
  if (!s.active) return keys;
  std::vector<KeyEvent> out;
  out.reserve(keys.size());
  bool taken = false;
  for (const KeyEvent& e : keys) {
    const auto* k = std::get_if<KeyPress>(&e);
    // Takes out the first plain Escape press; releases, presses with modifiers and later Escapes
    // stay in the list in their order.
    if (!taken && k && k->pressed && k->key == Key::Escape && k->mods == Modifiers{}) {
      taken = true;
      continue;
    }
    out.push_back(e);
  }
  return out;
}

}  // namespace tavix::word::ui
