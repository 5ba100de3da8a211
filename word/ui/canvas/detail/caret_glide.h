// The caret glide: a caret that jumps because of the keyboard slides to its
// new place over a short time and fades in; between moves it blinks with
// soft edges (0.53 s on, 0.53 s off from the last move).
//
// The glide duration is read once per run from PENNAVELO_CARET_GLIDE_MS
// (milliseconds; 0.1 s when unset, empty, unparsable or not finite; clamped
// to 0..10 s). A glide runs only when the position changed on the same page
// by keyboard input, both rectangles near the visible part of the page; a
// pointer click or a page change fades without gliding; a move with no
// input at all (an undo from elsewhere) jumps.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tavix::word::ui {

struct GlideRect {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  friend bool operator==(const GlideRect&, const GlideRect&) = default;
};

struct CaretGlide {
  bool gliding = false;
  GlideRect from, to;
  double glide_start = 0;
  bool fading = false;
  double fade_start = 0;
  float fade_from = 0;
  double duration = 0.1;
  std::uint64_t position_key = 0, page_key = 0, frame = 0;
  bool has_last = false;
  GlideRect last_target;
  bool has_last_output = false;
  GlideRect last_output;
  float opacity = 0;
  bool last_keyboard = false, last_pointer = false;
};

struct CaretGlideInput {
  GlideRect target;  // relative to the page's origin on screen
  GlideRect view;    // the visible part of the page, same coordinates
  std::uint64_t position_key = 0, page_key = 0;
  double time = 0;
  std::uint64_t frame = 0;
  double since_move = 0;  // seconds
  bool shown = true;
  bool keyboard = false, pointer = false;
};

struct CaretGlideOutput {
  GlideRect rect;
  float opacity = 1;
  bool animating = false;
};

CaretGlideOutput caret_glide_step(CaretGlide& state, const CaretGlideInput& in);
float caret_blink_opacity(double since_move, double duration);
// The duration a value of PENNAVELO_CARET_GLIDE_MS gives (none: unset).
double glide_seconds_from(std::optional<std::string_view> value);
// The process-wide duration, read from the environment on first use.
double caret_glide_seconds();

}  // namespace tavix::word::ui
