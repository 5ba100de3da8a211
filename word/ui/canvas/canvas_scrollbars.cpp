/*
 * Splits the canvas rectangle into a view and its scroll bars, turns pointer input on the bars
 * into a new scroll offset, and paints the bars and the page tip. The drag and the painting both
 * take the thumb from the same proportion of view to content, so the thumb drawn is the one a
 * press finds. Only the grab lives across frames, and the caller owns it. Within a frame the bars
 * are placed first, then the pointer is handled, and painting comes last with the final offset.
 */
#include "word/ui/canvas/detail/canvas_scrollbars.h"

#include <algorithm>
#include <cmath>

#include "word/ui/canvas/canvas_view.h"

namespace tavix::word::ui {

namespace {

Rect to_rect(const Box& b) { return Rect{ImVec2(b.x0, b.y0), ImVec2(b.x1, b.y1)}; }

// Applied before the clamps below because std::max and std::clamp can hand a NaN straight through.
float finite_or(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

// A bar's track along its axis: its start and length on screen.
struct Track {
  float start = 0, length = 0;
};
Track track_of(const Box& b, ScrollAxis axis) {
  return axis == ScrollAxis::vertical ? Track{b.y0, b.height()} : Track{b.x0, b.width()};
}

float along(ScrollAxis axis, const std::pair<float, float>& p) {
  return axis == ScrollAxis::vertical ? p.second : p.first;
}
// Returns a reference so that one axis of an offset is changed in place and the other stays as it
// was.
float& along_of(ScrollAxis axis, std::pair<float, float>& p) {
  return axis == ScrollAxis::vertical ? p.second : p.first;
}

}  // namespace

// A bar not asked for stays empty, which the pointer and paint code read as no bar. In a canvas
// smaller than a bar the view shrinks to zero, not below.
ScrollBars scroll_bars_in(const Box& c, bool vertical, bool horizontal) {
  ScrollBars bars;
  const float right = vertical ? std::max(c.x1 - kScrollBarSize, c.x0) : c.x1;
  const float bottom = horizontal ? std::max(c.y1 - kScrollBarSize, c.y0) : c.y1;
  bars.view = Box{c.x0, c.y0, right, bottom};
  if (vertical) bars.vertical = Box{right, c.y0, c.x1, bottom};
  if (horizontal) bars.horizontal = Box{c.x0, bottom, right, c.y1};
  if (vertical && horizontal) bars.corner = Box{right, bottom, c.x1, c.y1};
  return bars;
}

// With a track of 400, a view of 500 and a max_scroll of 1500, the share is 500 / 2000, so the
// thumb is 100 long if the minimum allows it. Offset 750 is halfway and puts its start at 150 of
// the 300 left.
ScrollThumb scroll_thumb(float track, float view, float max_scroll, float offset) {
  track = std::max(finite_or(track, 0), 0.f);
  view = std::max(finite_or(view, 0), 0.f);
  max_scroll = std::max(finite_or(max_scroll, 0), 0.f);
  const float content = view + max_scroll;
  const float share = content > 0 ? view / content : 1;
  // The track is the outer limit: one shorter than the minimum thumb is filled by it, and the room
  // never turns negative.
  const float length = std::min(track, std::max(track * share, kMinScrollThumb));
  const float room = track - length;
  const float at = max_scroll > 0 ? std::clamp(finite_or(offset, 0), 0.f, max_scroll) / max_scroll : 0;
  return {room * at, length};
}

// The inverse of scroll_thumb: in its example a start of 150 gives 150 / 300 x 1500 = 750.
float offset_for_thumb(float track, float view, float max_scroll, float start) {
  // The length does not depend on the offset, so 0 will do.
  const ScrollThumb thumb = scroll_thumb(track, view, max_scroll, 0);
  const float room = std::max(finite_or(track, 0), 0.f) - thumb.length;
  // A thumb that fills its track leaves no room to divide by.
  if (!(room > 0) || !(max_scroll > 0)) return 0;
  return std::clamp(finite_or(start, 0), 0.f, room) / room * max_scroll;
}

ScrollBarStep scroll_bars_pointer(std::optional<ScrollBarGrab>& grab, const ScrollBars& bars,
                                  const PointerFrame& p, std::pair<float, float> offset,
                                  std::pair<float, float> max_scroll, bool selecting) {
  ScrollBarStep step;
  step.offset = offset;
  const std::pair<float, float> view{bars.view.width(), bars.view.height()};
  auto bar = [&](ScrollAxis axis) -> const std::optional<Box>& {
    return axis == ScrollAxis::vertical ? bars.vertical : bars.horizontal;
  };
  // A grab outlives neither its bar (read mode, a zoom that fits the width)
  // nor the button (released where the canvas did not see it).
  if (grab && (!bar(grab->axis) || !(p.down || p.released))) grab.reset();
  const bool known = p.pos && std::isfinite(p.pos->first) && std::isfinite(p.pos->second);
  std::optional<ScrollAxis> under;
  if (known)
    for (ScrollAxis axis : {ScrollAxis::vertical, ScrollAxis::horizontal})
      if (bar(axis) && bar(axis)->contains(p.pos->first, p.pos->second) && !under) under = axis;
  // Edges count as inside, so a point on a shared edge belongs to the bar and not to the corner.
  const bool in_corner = known && bars.corner && bars.corner->contains(p.pos->first, p.pos->second) && !under;
  if (!grab && p.pressed && in_corner) {
    grab = ScrollBarGrab{ScrollAxis::vertical, false, 0};  // held, and nothing happens
  } else if (!grab && p.pressed && under) {
    const ScrollAxis axis = *under;
    const Track track = track_of(*bar(axis), axis);
    const ScrollThumb thumb =
        scroll_thumb(track.length, along(axis, view), along(axis, max_scroll), along(axis, offset));
    const float at = along(axis, *p.pos) - track.start;
    if (at >= thumb.start && at <= thumb.start + thumb.length) {
      // Pressing 160 along the track on a thumb that starts at 150 keeps a grip of 10, so the
      // thumb does not jump to the pointer when the drag begins.
      grab = ScrollBarGrab{axis, true, at - thumb.start};
    } else {
      // With `thumb` false the drag branch is skipped while the button stays down, so one press
      // pages once.
      grab = ScrollBarGrab{axis, false, 0};
      float& moved = along_of(axis, step.offset);
      moved = std::clamp(moved + (at < thumb.start ? -along(axis, view) : along(axis, view)), 0.f,
                         along(axis, max_scroll));
    }
  } else if (grab && grab->thumb && p.down && known) {
    const Track track = track_of(*bar(grab->axis), grab->axis);
    along_of(grab->axis, step.offset) = offset_for_thumb(track.length, along(grab->axis, view),
                                                      along(grab->axis, max_scroll),
                                                      along(grab->axis, *p.pos) - track.start - grab->grip);
  }
  step.dragging_vertical = grab && grab->thumb && grab->axis == ScrollAxis::vertical && p.down;
  // Worked out before the grab is dropped below, so the frame of the release is still kept from
  // the pages. Mere hovering does not count during a selection, whose drag may cross a bar.
  step.holds_pointer =
      grab.has_value() || ((under || in_corner) && p.hovered && !p.down && !p.released && !selecting);
  if (grab && !p.down) grab.reset();
  return step;
}

// The first page whose visible bottom lies below `y`, else the last. In the gap between two pages
// that is the later one.
std::uint64_t page_at_view_top(const PageGeometry& g, float y, std::uint64_t page_count) {
  std::uint64_t page = g.boxes.empty() ? 0 : g.boxes.size() - 1;
  for (std::size_t i = 0; i < g.boxes.size(); ++i) {
    const float bottom = i < g.gaps.size() ? g.boxes[i].y0 + g.gaps[i].second : g.boxes[i].y1;
    if (bottom > y) {
      page = i;
      break;
    }
  }
  // Tested for zero first, since page_count - 1 would wrap around.
  return page_count == 0 ? 0 : std::min(page, page_count - 1);
}

void paint_scroll_bars(Painter& painter, const ScrollBars& bars, const ScrollBarColours& c,
                       std::pair<float, float> offset, std::pair<float, float> max_scroll,
                       const std::optional<ScrollBarGrab>& grab,
                       const std::optional<std::pair<float, float>>& pointer) {
  const std::pair<float, float> view{bars.view.width(), bars.view.height()};
  if (bars.corner) painter.fill_rect(to_rect(*bars.corner), c.track);
  for (ScrollAxis axis : {ScrollAxis::vertical, ScrollAxis::horizontal}) {
    const std::optional<Box>& bar = axis == ScrollAxis::vertical ? bars.vertical : bars.horizontal;
    if (!bar) continue;
    painter.fill_rect(to_rect(*bar), c.track);
    const Track track = track_of(*bar, axis);
    const ScrollThumb t =
        scroll_thumb(track.length, along(axis, view), along(axis, max_scroll), along(axis, offset));
    // The thumb sits 3 pixels in from the bar's sides and 1 from its ends, rounded.
    const float a = track.start + t.start + 1, b = track.start + t.start + t.length - 1;
    const Box thumb = axis == ScrollAxis::vertical ? Box{bar->x0 + 3, a, bar->x1 - 3, b}
                                                   : Box{a, bar->y0 + 3, b, bar->y1 - 3};
    const bool held = grab && grab->thumb && grab->axis == axis;
    const bool hover = pointer && thumb.contains(pointer->first, pointer->second);
    painter.fill_rect(to_rect(thumb), held ? c.thumb_held : hover ? c.thumb_hover : c.thumb, 4);
  }
}

// `x` is the tip's right edge and `y` its middle: text of 80 x 14 gets a box of 92 x 20 that ends
// at `x`.
void paint_scroll_tip(Painter& painter, const ScrollBarColours& c, std::string_view text, float x, float y) {
  const ImVec2 size = painter.text_size(text);
  const float w = size.x + 12, h = size.y + 6;
  const Rect r{ImVec2(x - w, y - h / 2), ImVec2(x, y + h / 2)};
  painter.fill_rect(r, c.tip_fill, 3);
  painter.stroke_rect(r, c.tip_border, 1, 3);
  painter.text(ImVec2(r.min.x + 6, r.min.y + 3), text, c.tip_text);
}

}  // namespace tavix::word::ui
