// The frame, handles and drag geometry of a selected floating object.
#include "word/ui/objects/detail/object_frame.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "word/geom/length.h"
#include "word/geom/finite.h"

namespace tavix::word::ui {

namespace {

// Works out the geometry of a frame that can be turned about its own centre: its handles and
// outline, the handle under a point, and the result of moving, resizing or rotating it. Rectangles
// are kept upright with the angle beside them, and points are placed on the upright frame before
// frame_turn rotates them. The update functions compute from the press point and start_rect, which
// they leave unchanged, so rounding does not build up over a drag. They write their results into
// the same ObjectDrag.
constexpr float kFrameArrowRadius = 2.475f;
constexpr float kFrameLabelShift = 10.5f;
constexpr float kFrameMinZoom = 0.01f;
constexpr float kFrameCentreDeadZone = 1;

// With y running down the page, positive degrees turn clockwise: (10, 0) about the origin by 90
// becomes (0, 10).
FramePoint frame_turn(FramePoint p, FramePoint c, float degrees) {
  const double a = double(normalize_angle(degrees)) * std::numbers::pi / 180.0;
  const double ca = std::cos(a), sa = std::sin(a);
  const double dx = p.x - c.x, dy = p.y - c.y;
  return {float(c.x + dx * ca - dy * sa), float(c.y + dy * ca + dx * sa)};
}

FramePoint frame_centre(const FrameRect& r) { return {r.x + r.width / 2, r.y + r.height / 2}; }

bool frame_handle_exists(const FrameRect& frame, FrameHandle h) {
  // An hx of 0 is the middle of the top or bottom edge, which needs enough width. The negated
  // comparison also drops the handle when the width is NaN.
  if (h.hx == 0 && !(frame.width >= kFrameMiddleHandleMin)) return false;
  if (h.hy == 0 && !(frame.height >= kFrameMiddleHandleMin)) return false;
  return true;
}

FrameRect frame_sanitized(FrameRect r) {
  r.x = finite_or(r.x);
  r.y = finite_or(r.y);
  r.width = finite_or(r.width);
  r.height = finite_or(r.height);
  return r;
}

}  // namespace

std::vector<std::pair<FrameHandle, FramePoint>> frame_handle_points(const FrameRect& frame, float angle) {
  std::vector<std::pair<FrameHandle, FramePoint>> out;
  const FramePoint c = frame_centre(frame);
  for (const FrameHandle& h : kFrameHandles) {
    if (!frame_handle_exists(frame, h)) continue;
    // Maps -1, 0 and 1 to the start, middle and end of a side. With x 100 and width 40 they give
    // 100, 120 and 140.
    const FramePoint p{frame.x + float(h.hx + 1) / 2 * frame.width, frame.y + float(h.hy + 1) / 2 * frame.height};
    out.emplace_back(h, frame_turn(p, c, angle));
  }
  return out;
}

std::array<FramePoint, 5> frame_outline(const FrameRect& f, float angle) {
  const FramePoint c = frame_centre(f);
  const FramePoint tl{f.x, f.y}, tr{f.x + f.width, f.y}, br{f.x + f.width, f.y + f.height}, bl{f.x, f.y + f.height};
  // The first corner is repeated as the fifth point, so drawing the points in order closes the
  // outline.
  return {frame_turn(tl, c, angle), frame_turn(tr, c, angle), frame_turn(br, c, angle), frame_turn(bl, c, angle),
          frame_turn(tl, c, angle)};
}

FramePoint frame_rotation_handle(const FrameRect& frame, float angle) {
  const FramePoint c = frame_centre(frame);
  // Lifted off the upright top edge first and then turned, so the handle stays beyond the top edge
  // at any angle.
  return frame_turn({c.x, frame.y - kFrameRotationHandleLift}, c, angle);
}

std::array<FramePoint, 11> frame_rotation_arrow(FramePoint centre) {
  std::array<FramePoint, 11> out{};
  for (int i = 0; i < 11; ++i) {
    // Steps of 27 degrees from -90 (i = 0) to 180 (i = 10): three quarters of a circle, clockwise
    // from the top round to the left.
    const double a = (1.8 * i - 6) * 15 * std::numbers::pi / 180.0;
    out[i] = {float(centre.x + kFrameArrowRadius * std::cos(a)), float(centre.y + kFrameArrowRadius * std::sin(a))};
  }
  return out;
}

std::optional<FrameHandle> object_handle_at(const FrameRect& frame, float angle, float px, float py) {
  std::optional<FrameHandle> best;
  float best_distance = 0;
  for (const auto& [h, p] : frame_handle_points(frame, angle)) {
    const float d = std::hypot(p.x - px, p.y - py);
    if (!(d <= kFrameHandleReach)) continue;
    // The strict comparison lets the earlier handle in kFrameHandles win when two are equally
    // near.
    if (!best || d < best_distance) {
      best = h;
      best_distance = d;
    }
  }
  return best;
}

// Works on the four edges: the handle moves its own edges while the opposite ones stay, and m is
// the smallest size a moved edge may leave. With x 100, width 50 and m 10, pulling the left edge
// by 60 stops it at 140, not 160, so the width is 10 and the right edge is still at 150.
FrameRect resize_rect(const FrameRect& r, FrameHandle h, bool keep_proportions, float dx, float dy, float m) {
  const float x = r.x, y = r.y, w = r.width, hh = r.height;
  float left = x, top = y, right = x + w, bottom = y + hh;
  const auto bounded_max = [](float moved, float limit) { return std::isnan(limit) ? moved : std::max(moved, limit); };
  const auto bounded_min = [](float moved, float limit) { return std::isnan(limit) ? moved : std::min(moved, limit); };
  if (h.hx == 1) right = bounded_max(x + w + dx, x + m);
  if (h.hx == -1) left = bounded_min(x + dx, x + w - m);
  if (h.hy == 1) bottom = bounded_max(y + hh + dy, y + m);
  if (h.hy == -1) top = bounded_min(y + dy, y + hh - m);
  if (keep_proportions && h.hx != 0 && h.hy != 0 && w > 0 && hh > 0) {
    const float sx = (right - left) / w, sy = (bottom - top) / hh;
    // The axis that changed more sets the common scale. A 100 by 50 frame pulled by 20 both ways
    // has sx 1.2 and sy 1.4, so it becomes 140 by 70.
    float s = std::fabs(sx - 1) < std::fabs(sy - 1) ? sy : sx;
    // Stops the shorter side from falling below m. For 100 by 50 and m 10 the scale stays at 0.2
    // or more, which is 20 by 10.
    s = std::max({s, m / w, m / hh});
    // The moving edges are worked out again from the fixed ones, so the corner opposite the handle
    // does not move.
    if (h.hx == -1) {
      left = right - w * s;
    } else {
      right = left + w * s;
    }
    if (h.hy == -1) {
      top = bottom - hh * s;
    } else {
      bottom = top + hh * s;
    }
  }
  const auto size = [](float v) { return std::isnan(v) ? 0.0f : std::max(v, 0.0f); };
  return frame_sanitized({left, top, size(right - left), size(bottom - top)});
}

FrameRect resize_rotated_rect(const FrameRect& r, float angle, FrameHandle h, bool keep_proportions, float dx, float dy,
                              float m) {
  const float a = normalize_angle(angle);
  if (a == 0) return resize_rect(r, h, keep_proportions, dx, dy, m);
  // The drag comes in page directions and is turned into the frame's own. On a frame turned by 90
  // degrees, 10 down the page becomes 10 along its width.
  const FramePoint own = frame_turn({dx, dy}, {0, 0}, -a);
  FrameRect out = resize_rect(r, h, keep_proportions, own.x, own.y, m);
  // The anchor is the point opposite the handle, as a fraction of each side: hx 1 gives 0, hx 0
  // gives one half, hx -1 gives 1.
  const float ax = float(1 - h.hx) / 2, ay = float(1 - h.hy) / 2;
  const FramePoint old_anchor = frame_turn({r.x + ax * r.width, r.y + ay * r.height}, frame_centre(r), a);
  const FramePoint new_anchor = frame_turn({out.x + ax * out.width, out.y + ay * out.height}, frame_centre(out), a);
  // Resizing moves the centre the frame turns about, which would shift the anchor on the page, so
  // the difference is added back. A 100 by 50 frame at the origin, turned by 90 and widened by 20
  // from the right, has its anchor go from (50, -25) to (60, -35). The frame is therefore moved by
  // (-10, 10).
  out.x += old_anchor.x - new_anchor.x;
  out.y += old_anchor.y - new_anchor.y;
  out.width = std::max(out.width, 0.0f);
  out.height = std::max(out.height, 0.0f);
  return frame_sanitized(out);
}

namespace {

// The 3-point threshold; false while the drag has not started.
bool frame_drag_started(ObjectDrag& drag, float px, float py) {
  // Once started, a drag stays started, so coming back close to the press point still updates it.
  if (!drag.started && std::hypot(px - drag.press.x, py - drag.press.y) < kFrameDragThreshold) return false;
  drag.started = true;
  return true;
}

}  // namespace

void object_drag_update(ObjectDrag& drag, std::span<const Box> pages, bool keep_proportions, float px, float py,
                        float zoom, float min_size) {
  if (!frame_drag_started(drag, px, py)) return;
  // The floor keeps the divisions below away from zero and negative zooms, and the negated test
  // catches NaN too.
  if (!(zoom > kFrameMinZoom)) zoom = kFrameMinZoom;
  if (drag.mode == ObjectDragMode::move) {
    if (drag.page >= pages.size()) return;
    const auto target = nearest_box(pages, px, py);
    if (!target) return;
    const Box& to = pages[*target];
    const Box& from = pages[drag.page];
    drag.target_page = *target;
    // The grab offset is where the frame was taken hold of, in page points, and it is kept on
    // whichever page the pointer is nearest. At zoom 2 with the page at 100, a press at 300 on a
    // frame at x 60 gives 40. Moving to 340 then puts the frame at 80.
    const float grab_x = (drag.press.x - from.x0) / zoom - drag.start_rect.x;
    const float grab_y = (drag.press.y - from.y0) / zoom - drag.start_rect.y;
    drag.preview_rect = frame_sanitized({(px - to.x0) / zoom - grab_x, (py - to.y0) / zoom - grab_y,
                                         std::max(drag.start_rect.width, 0.0f), std::max(drag.start_rect.height, 0.0f)});
  } else if (drag.mode == ObjectDragMode::resize) {
    drag.target_page = drag.page;
    drag.preview_rect = resize_rotated_rect(drag.start_rect, drag.angle, drag.handle, keep_proportions,
                                            (px - drag.press.x) / zoom, (py - drag.press.y) / zoom, min_size);
  }
}

void object_rotate_update(ObjectDrag& drag, std::span<const Box> pages, bool snap, float px, float py, float zoom) {
  if (drag.page >= pages.size()) return;
  if (!frame_drag_started(drag, px, py)) return;
  const Box& page = pages[drag.page];
  const float cx = page.x0 + zoom * (drag.start_rect.x + drag.start_rect.width / 2);
  const float cy = page.y0 + zoom * (drag.start_rect.y + drag.start_rect.height / 2);
  // Close to the centre a tiny movement swings the direction widely, so the last angle is kept.
  if (std::hypot(px - cx, py - cy) < kFrameCentreDeadZone) return;
  // The rotation handle sits above the centre, where atan2 gives -90, so adding 90 makes that
  // position zero. A pointer to the right of the centre gives 90.
  const double degrees = std::atan2(double(py - cy), double(px - cx)) * 180.0 / std::numbers::pi + 90;
  const double step = snap ? 15 : 1;
  // With snapping, 52 degrees is 3.47 steps of 15, which rounds to 3 and gives 45.
  drag.angle = normalize_angle(float(std::round(degrees / step) * step));
}

RotationLabel rotation_preview_label(const FrameRect& frame, float angle) {
  // Rounding can carry the angle onto the end of the normalised range, so it is normalised again
  // before it is printed.
  const float whole = normalize_angle(std::round(normalize_angle(angle)));
  FramePoint at = frame_rotation_handle(frame, angle);
  // The shift is added after turning, so the label is to the right of the handle at any angle.
  at.x += kFrameLabelShift;
  return {std::to_string(int(whole)) + "\u00B0", at};
}

}  // namespace tavix::word::ui
