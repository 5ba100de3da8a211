/*
 * Turns the caret's jumps into short glides and fades, and blinks it while it rests. The caller
 * keeps one `CaretGlide` and hands it to `caret_glide_step` with each frame's input. The step
 * compares the new target and keys with those stored by the frame before, starts, carries on or
 * ends a glide or a fade, and returns the rectangle and opacity to draw. A zero duration turns the
 * animation off, leaving a plain on and off blink.
 */
#include "word/ui/canvas/detail/caret_glide.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "word/ui/detail/text_util.h"

namespace tavix::word::ui {

namespace {

// Seconds the caret is on, then off: a full cycle takes 1.06 s.
constexpr double kHalfBlink = 0.53;

bool finite(const GlideRect& r) {
  return std::isfinite(r.x0) && std::isfinite(r.y0) && std::isfinite(r.x1) && std::isfinite(r.y1);
}

float corner_distance(float ax, float ay, float bx, float by) { return std::hypot(ax - bx, ay - by); }

bool near_view(const GlideRect& r, const GlideRect& v) {
  return std::min(r.y0, r.y1) <= v.y1 + 48 && std::max(r.y0, r.y1) >= v.y0 - 48 &&
         std::max(r.x0, r.x1) >= v.x0 - 48 && std::min(r.x0, r.x1) <= v.x1 + 48;
}

void clear(CaretGlide& s) {
  s.gliding = s.fading = s.has_last = s.has_last_output = false;
  s.opacity = 0;
}

}  // namespace

// The first 0.53 s after a move (`s`) are solid. Each later half cycle ramps over `d` seconds:
// with d = 0.1, s = 0.58 is 0.05 into the off half and gives 0.5, and s = 1.11 is 0.05 into the
// next on half and gives 0.5 again.
float caret_blink_opacity(double s, double d) {
  if (!std::isfinite(s) || s < kHalfBlink) return 1;
  double m = std::fmod(s, 2 * kHalfBlink);
  if (m < kHalfBlink) return d > 0 ? float(std::min(1.0, m / d)) : 1.f;
  return d > 0 ? float(1 - std::min(1.0, std::max(0.0, (m - kHalfBlink) / d))) : 0.f;
}

CaretGlideOutput caret_glide_step(CaretGlide& s, const CaretGlideInput& in) {
  const double d = s.duration;
  const GlideRect& T = in.target;
  // The order test comes first because the subtraction is unsigned. After a gap in the frames, the
  // last target, opacity and input flags no longer count.
  bool consecutive = in.frame >= s.frame && in.frame - s.frame < 2;
  bool had_last = s.has_last && consecutive;
  float o0 = had_last ? s.opacity : 0;
  std::uint64_t old_position = s.position_key, old_page = s.page_key;
  s.position_key = in.position_key;
  s.page_key = in.page_key;
  s.frame = in.frame;
  // Read before they are overwritten: a caret that moves one frame after its key or click still
  // counts as moved by it.
  bool last_keyboard = s.last_keyboard, last_pointer = s.last_pointer;
  s.last_keyboard = in.keyboard;
  s.last_pointer = in.pointer;

  if (!finite(T) || !std::isfinite(in.time) || !in.shown) {
    clear(s);
    return {T, 0, false};
  }
  // Returning here also keeps the divisions by `d` below from meeting zero.
  if (d <= 0) {
    s.gliding = s.fading = false;
    float opacity = 1;
    if (std::isfinite(in.since_move) && in.since_move >= kHalfBlink)
      opacity = std::fmod(in.since_move, 2 * kHalfBlink) < kHalfBlink ? 1.f : 0.f;
    s.has_last = s.has_last_output = true;
    s.last_target = s.last_output = T;
    s.opacity = opacity;
    return {T, opacity, false};
  }
  bool keyboard = in.keyboard || (last_keyboard && consecutive);
  bool pointer = in.pointer || (last_pointer && consecutive);
  bool page_same = old_page == in.page_key;
  bool moved = old_position != in.position_key;

  std::optional<GlideRect> reference;
  // A running glide is measured from its destination; otherwise the last target serves, if it is
  // from an adjacent frame.
  if (page_same && s.gliding) reference = s.to;
  else {
    if (!page_same) s.gliding = false;
    if (had_last) reference = s.last_target;
  }
  auto start_fade = [&] {
    s.fading = true;
    s.fade_start = in.time;
    s.fade_from = o0;
  };
  if (reference) {
    float a = corner_distance(T.x0, T.y0, reference->x0, reference->y0);
    float b = corner_distance(T.x1, T.y1, reference->x1, reference->y1);
    // A new layout or a scroll shifts the target but not the position key, so it starts nothing.
    if (moved && std::max(a, b) >= 0.5f) {
      if (!keyboard && !pointer) {
        s.gliding = s.fading = false;
      } else {
        start_fade();
        // Pointer moves, page changes and places more than 48 units outside the view get the fade
        // without the glide.
        s.gliding = page_same && keyboard && !pointer && near_view(*reference, in.view) && near_view(T, in.view);
        s.from = *reference;
        s.to = T;
        s.glide_start = in.time;
      }
    }
  } else if (moved) {
    if (keyboard || pointer) {
      start_fade();
      s.gliding = false;
      s.to = T;
      s.glide_start = in.time;
    } else {
      s.gliding = s.fading = false;
    }
  }

  CaretGlideOutput out{T, 1, false};
  if (s.gliding) {
    // The target shifted during the glide, so the start shifts with it: from 10 to 50, a target
    // now at 70 makes it from 30 to 70.
    if (!(T == s.to)) {
      float dx = T.x0 - s.to.x0, dy = T.y0 - s.to.y0;
      s.from = {s.from.x0 + dx, s.from.y0 + dy, s.from.x1 + dx, s.from.y1 + dy};
      s.to = T;
    }
    double p = (in.time - s.glide_start) / d;
    if (p < 0 || p >= 1) {
      s.gliding = false;
    } else {
      if (!std::isfinite(p)) p = 1;
      // Fast start, soft landing: at p = 0.125 this is 3 x 0.25 - 0.25 = 0.5, half the way in an
      // eighth of the time.
      float e = float(3 * std::pow(p, 2.0 / 3.0) - 2 * p);
      out.rect = {s.from.x0 + e * (s.to.x0 - s.from.x0), s.from.y0 + e * (s.to.y0 - s.from.y0),
                  s.from.x1 + e * (s.to.x1 - s.from.x1), s.from.y1 + e * (s.to.y1 - s.from.y1)};
      out.animating = true;
    }
  }
  if (s.fading) {
    double q = (in.time - s.fade_start) / d;
    if (q < 0 || q >= 1) {
      s.fading = false;
      out.opacity = 1;
    } else {
      out.opacity = float(o0 + (1 - o0) * q);
      out.opacity = float(s.fade_from + (1 - s.fade_from) * q);
      out.animating = true;
    }
  } else if (!s.gliding) {
    out.opacity = caret_blink_opacity(in.since_move, d);
  }
  if (!std::isfinite(out.opacity)) out.opacity = 1;
  out.opacity = std::clamp(out.opacity, 0.f, 1.f);
  s.has_last = s.has_last_output = true;
  s.last_target = T;
  s.last_output = out.rect;
  s.opacity = out.opacity;
  return out;
}

// Milliseconds as text to seconds, held to 0..10: "250" gives 0.25, "-5" gives 0 and "20000" gives
// 10. Missing, empty or malformed text such as "5ms" gives 0.1.
double glide_seconds_from(std::optional<std::string_view> value) {
  if (!value) return 0.1;
  std::string_view text = detail::trim_ascii(*value);
  double ms = 0;
  std::string lowered = detail::ascii_lower(text);
  if (lowered == "inf" || lowered == "+inf" || lowered == "-inf" || lowered == "infinity" || lowered == "nan")
    return 0.1;
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), ms);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(ms)) return 0.1;
  return std::clamp(ms / 1000, 0.0, 10.0);
}

double caret_glide_seconds() {
  // Read once, on the first call; a later change of the environment has no effect.
  static const double seconds = [] {
    const char* value = std::getenv("PENNAVELO_CARET_GLIDE_MS");
    return glide_seconds_from(value ? std::optional<std::string_view>(value) : std::nullopt);
  }();
  return seconds;
}

}  // namespace tavix::word::ui
