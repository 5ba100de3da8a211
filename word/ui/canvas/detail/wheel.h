// The canvas's wheel, touchpad and zoom gestures: the frame's zoom factor,
// its scroll offset (notched wheel steps applied smoothly over a few
// frames; a fast touchpad swipe flings on and slows down exponentially) and,
// page by page, the pages to turn.
//
// Kinetic states: idle -> tracking (direct point offsets arrive) ->
// flinging (an end phase, or 0.05-0.1 s without offsets from a device that
// reports none, at 150 points/s or more) -> idle (below 20 points/s, a key
// or button press, a notched step, a zoom frame).
#pragma once

#include <cstdint>
#include <utility>
#include <variant>
#include <vector>

#include "word/ui/canvas/keyboard.h"

namespace tavix::word::ui {

using Vec2 = std::pair<float, float>;

enum class WheelUnit : std::uint8_t { points, lines, pages };
enum class WheelPhase : std::uint8_t { started, moved, ended, cancelled };

struct WheelEvent {
  float dx = 0, dy = 0;
  WheelUnit unit = WheelUnit::points;
  WheelPhase phase = WheelPhase::moved;
  Modifiers mods;
};
struct ZoomGesture { float factor = 1; };
// A text event, a key or a pointer button (pressed or not).
struct InputTouch { bool pressed = false; };

using WheelInputEvent = std::variant<WheelEvent, ZoomGesture, InputTouch>;

struct WheelInput {
  std::vector<WheelInputEvent> events;
  double time = 0;             // seconds
  float since_previous = 0;    // seconds since the previous frame, unsmoothed
  float screen_height = 800;
  bool multi_touch = false;
  float multi_touch_zoom = 1;
  float toolkit_zoom = 1;
  float points_per_line = 40;
  float zoom_per_point = 0.005f;
  Modifiers zoom_modifier = Modifiers::ctrl_key();
  Modifiers horizontal_modifier{.shift = true};
  Modifiers vertical_modifier{};
};

struct KineticScroll {
  Vec2 velocity{0, 0};
  float elapsed = 0;
  bool tracking = false, flinging = false, ended = false;
};

struct WheelState {
  Vec2 pending{0, 0};
  double zoom_time = 0;
  float zoom_rest = 0;
  KineticScroll kinetic;
};

bool modifiers_match_any(const Modifiers& held, const Modifiers& pattern);
std::int32_t wheel_page_steps(bool enabled, float& accumulator, const WheelInput& input);
float wheel_zoom_factor(WheelState& state, const WheelInput& input, bool smooth);
Vec2 wheel_scroll_delta(WheelState& state, const WheelInput& input, bool process_wheel, bool smooth,
                        float line_height, float page_height);
Vec2 kinetic_scroll_step(KineticScroll& kinetic, float frame_time);

}  // namespace tavix::word::ui
