/*
 * Turns one frame's input events into page steps, a zoom factor or a scroll offset. Page steps
 * keep their leftover distance in the caller's accumulator, while zooming and scrolling keep
 * theirs in WheelState, so the same objects must be passed in on each frame. Scrolling mixes three
 * sources: movement applied at once, line and page jumps drained from a pending amount, and a
 * fling that carries on after point-based movement stops. Events whose modifiers match the zoom
 * pattern zoom and cancel scrolling for that frame.
 */
#include "word/ui/canvas/detail/wheel.h"

#include <algorithm>
#include <cmath>

namespace tavix::word::ui {

namespace {

bool finite2(Vec2 v) { return std::isfinite(v.first) && std::isfinite(v.second); }
float length(Vec2 v) { return std::hypot(v.first, v.second); }

// Leaves elapsed and ended as they are, so a device that has once reported an end phase stays
// known as one.
void kinetic_reset(KineticScroll& k) {
  k.velocity = {0, 0};
  k.tracking = k.flinging = false;
}

}  // namespace

// One shared modifier is enough, and an empty pattern matches nothing. Held ctrl also satisfies a
// primary pattern, and so does mac_command when ctrl is up.
bool modifiers_match_any(const Modifiers& held, const Modifiers& pattern) {
  if ((pattern.alt && held.alt) || (pattern.shift && held.shift)) return true;
  if (held.ctrl && (pattern.ctrl || pattern.primary || (pattern.mac_command && held.mac_command))) return true;
  if (!held.ctrl && held.mac_command && (pattern.mac_command || pattern.primary)) return true;
  return !held.ctrl && !held.mac_command && pattern.primary && held.primary;
}

// Positive movement gives negative steps. Point deltas add up in acc across calls until they reach
// 55: two events of 30 make 60, which yields one step of -1 and clears acc, dropping the extra 5.
std::int32_t wheel_page_steps(bool enabled, float& acc, const WheelInput& input) {
  if (!enabled) return 0;
  std::int32_t steps = 0;
  for (const auto& event : input.events) {
    const auto* w = std::get_if<WheelEvent>(&event);
    if (!w || w->mods.ctrl || w->mods.primary || !std::isfinite(w->dx) || !std::isfinite(w->dy)) continue;
    float d = w->dx + w->dy;
    switch (w->unit) {
      case WheelUnit::points:
        acc = std::clamp(acc + d, -300.f, 300.f);
        if (std::fabs(acc) >= 55) {
          steps += acc > 0 ? -1 : 1;
          acc = 0;
        }
        break;
      case WheelUnit::lines:
        steps -= std::clamp(static_cast<std::int32_t>(std::round(d)), -5, 5);
        acc = 0;
        break;
      case WheelUnit::pages:
        steps += std::signbit(d) ? 1 : -1;
        acc = 0;
        break;
    }
  }
  return std::clamp(steps, -5, 5);
}

float wheel_zoom_factor(WheelState& state, const WheelInput& input, bool smooth) {
  // The ready-made factor is returned unchanged, and the rest is dropped so that it can't leak
  // into a later stepped zoom.
  if (smooth || input.multi_touch) {
    state.zoom_rest = 0;
    return input.multi_touch ? input.multi_touch_zoom : input.toolkit_zoom;
  }
  double factor = 1, acc = 0;
  for (const auto& event : input.events) {
    if (const auto* z = std::get_if<ZoomGesture>(&event)) factor *= z->factor;
    const auto* w = std::get_if<WheelEvent>(&event);
    if (!w || w->phase != WheelPhase::moved || !modifiers_match_any(w->mods, input.zoom_modifier)) continue;
    float s = w->unit == WheelUnit::points ? 1 : w->unit == WheelUnit::lines ? input.points_per_line
                                                                           : input.screen_height;
    double sx = double(s) * w->dx, sy = double(s) * w->dy;
    if (std::isfinite(sx) && std::isfinite(sy)) acc += (sx + sy) * input.zoom_per_point;
  }
  // The NaN test lets an unusable sum through as well, so that the branch below clears the stored
  // rest.
  if (acc != 0 || std::isnan(acc)) {
    if (input.time - state.zoom_time <= 0.75) acc += state.zoom_rest;
    state.zoom_time = input.time;
    double steps = 0;
    if (std::isfinite(acc)) {
      // Whole steps of 0.1 are taken and the remainder is kept: 0.25 gives 2 steps, a rest of 0.05
      // and a factor of about 1.22. The 0.001 nudge makes 0.3 / 0.1, which comes out just under 3,
      // count as 3.
      steps = std::trunc(acc / 0.1 + std::copysign(0.001, acc));
      state.zoom_rest = float(acc - steps * 0.1);
    } else {
      state.zoom_rest = 0;
    }
    steps = std::clamp(steps, -64.0, 64.0);
    factor *= std::exp(0.1 * steps);
  }
  float f = float(factor);
  return std::isnormal(f) && f > 0 ? f : 1.f;
}

Vec2 kinetic_scroll_step(KineticScroll& k, float frame_time) {
  if (!(frame_time > 0) || !std::isfinite(frame_time)) return {0, 0};
  float dt = std::min(frame_time, 0.1f);
  k.elapsed += dt;
  // Without an end phase, 0.05 of silence ends the tracking: a velocity of at least 150 becomes a
  // fling, anything slower stops. Once ended is set, wheel_scroll_delta decides this instead.
  if (k.elapsed >= 0.05f && k.tracking && !k.ended) {
    if (k.elapsed <= 0.1f && length(k.velocity) >= 150) {
      k.tracking = false;
      k.flinging = true;
    } else {
      kinetic_reset(k);
      return {0, 0};
    }
  } else if (!k.flinging) {
    return {0, 0};
  }
  // The offset is the integral of the decaying velocity, so the distance hardly depends on the
  // frame rate. A velocity of 300 over 0.1 moves about 25.9 and leaves about 222.
  float d = std::exp(-3 * dt);
  Vec2 offset{k.velocity.first * (1 - d) / 3, k.velocity.second * (1 - d) / 3};
  k.velocity = {k.velocity.first * d, k.velocity.second * d};
  if (length(k.velocity) < 20) kinetic_reset(k);
  return offset;
}

Vec2 wheel_scroll_delta(WheelState& state, const WheelInput& input, bool process_wheel, bool smooth,
                        float line_height, float page_height) {
  page_height = std::isfinite(page_height) ? std::clamp(page_height, 0.f, 100000.f) : 0;
  line_height = std::isfinite(line_height) ? std::clamp(line_height, 1.f, 1000.f) : 56;
  Vec2 direct{0, 0}, extra{0, 0};
  bool stop = false, ended = false, zoom_frame = false;
  for (const auto& event : input.events) {
    if (const auto* touch = std::get_if<InputTouch>(&event)) {
      if (touch->pressed) stop = true;
      continue;
    }
    const auto* w = std::get_if<WheelEvent>(&event);
    if (!w || !process_wheel) continue;
    if (modifiers_match_any(w->mods, input.zoom_modifier)) {
      zoom_frame = true;
      continue;
    }
    Vec2 o = std::isfinite(w->dx) && std::isfinite(w->dy) ? Vec2{w->dx, w->dy} : Vec2{0, 0};
    bool h = modifiers_match_any(w->mods, input.horizontal_modifier);
    bool v = modifiers_match_any(w->mods, input.vertical_modifier);
    // A single matching axis modifier folds both deltas into that axis, so (0, -3) becomes (-3,
    // 0). When both match, the deltas stay as they are.
    if (h && !v) o = {o.first + o.second, 0};
    else if (v && !h) o = {0, o.first + o.second};
    switch (w->unit) {
      case WheelUnit::points:
        direct.first += o.first;
        direct.second += o.second;
        break;
      case WheelUnit::lines:
        // Fractional line counts are applied at once, whole ones are queued and halt a fling. With
        // a line height of 20, half a line moves 10 now and 3 lines add 60 to pending.
        if (o.first != std::trunc(o.first) || o.second != std::trunc(o.second)) {
          extra.first += o.first * line_height;
          extra.second += o.second * line_height;
        } else {
          state.pending.first += o.first * line_height;
          state.pending.second += o.second * line_height;
          stop = true;
        }
        break;
      case WheelUnit::pages:
        state.pending.first += o.first * page_height;
        state.pending.second += o.second * page_height;
        break;
    }
    if (w->phase == WheelPhase::ended || w->phase == WheelPhase::cancelled) ended = true;
  }
  KineticScroll& k = state.kinetic;
  if (zoom_frame) {
    kinetic_reset(k);
    state.pending = {0, 0};
    return {0, 0};
  }
  bool dt_usable = std::isfinite(input.since_previous);
  float dt = dt_usable ? std::clamp(input.since_previous, 0.f, 0.1f) : 0;
  if ((direct.first != 0 || direct.second != 0) && finite2(direct) && dt_usable) {
    // A sample within 0.1 of the last one is measured over the whole gap and blended in; otherwise
    // the velocity starts afresh from this frame.
    float t = k.elapsed + dt;
    bool blend = k.tracking && t <= 0.1f;
    if (!blend) t = dt;
    float c = std::clamp(t, 0.002f, 0.1f);
    Vec2 sample{direct.first / c, direct.second / c};
    if (blend) {
      float a = 1 - std::exp(-c / 0.04f);
      k.velocity = {k.velocity.first + a * (sample.first - k.velocity.first),
                    k.velocity.second + a * (sample.second - k.velocity.second)};
    } else {
      k.velocity = sample;
    }
    float len = length(k.velocity);
    if (len > 8000) k.velocity = {k.velocity.first * 8000 / len, k.velocity.second * 8000 / len};
    k.elapsed = 0;
    k.tracking = true;
    k.flinging = false;
  }
  if (ended) {
    k.ended = true;
    if (!k.tracking) kinetic_reset(k);
    else if (k.elapsed <= 0.1f) {
      k.tracking = false;
      if (length(k.velocity) >= 150) k.flinging = true;
      else kinetic_reset(k);
    } else {
      kinetic_reset(k);
    }
  }
  // Comes after the tracking and end handling, so a press or whole-line step also cancels a fling
  // started in this same frame.
  if (stop) kinetic_reset(k);
  Vec2 result{extra.first + direct.first, extra.second + direct.second};
  if (direct.first == 0 && direct.second == 0) {
    Vec2 fling = kinetic_scroll_step(k, input.since_previous);
    result.first += fling.first;
    result.second += fling.second;
  }
  if (state.pending.first != 0 || state.pending.second != 0) {
    // Smooth draining takes 90% of pending per 0.1: of 60, 54 go and 6 stay. Without smoothing or
    // a usable frame time, everything goes at once.
    float w = !smooth || !dt_usable ? 1.f : 1 - std::pow(0.10000002f, dt / 0.1f);
    auto drain = [&](float& p, float& r) {
      // Less than 1 is paid out whole, so pending reaches exactly zero instead of shrinking
      // forever.
      float applied = std::fabs(p) < 1 ? p : p * w;
      r += applied;
      p -= applied;
    };
    drain(state.pending.first, result.first);
    drain(state.pending.second, result.second);
  }
  return result;
}

}  // namespace tavix::word::ui
