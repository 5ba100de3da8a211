// Alignment guides for dragging a floating object on a page: the guides of
// the page (its edges and centre lines, those of a second rectangle from the
// layout, and those of every other object's frame), and the shift that
// brings the dragged frame's nearest edge or centre onto one of them.
#pragma once

#include <span>
#include <vector>

namespace tavix::word::ui {

enum class GuideAxis : unsigned char { vertical, horizontal };  // x = value, or y = value

struct Guide {
  float value = 0;  // page points
  GuideAxis axis = GuideAxis::vertical;
  friend bool operator==(const Guide&, const Guide&) = default;
};

struct GuideFrame {
  float x = 0, y = 0, width = 0, height = 0;  // page points
};

struct GuideSnap {
  std::vector<Guide> matched;  // each value and axis once, in guide order
  float dx = 0, dy = 0;
  friend bool operator==(const GuideSnap&, const GuideSnap&) = default;
};

// Six guides for the page, then for `layout_rect`, then for each frame:
// left, centre, right (vertical), top, middle, bottom (horizontal); values
// that are not finite are left out.
std::vector<Guide> page_guides(float page_width, float page_height, const GuideFrame& layout_rect,
                               std::span<const GuideFrame> other_frames);

// The smallest shift on each axis within `threshold` (page points) that puts
// an edge or the centre of `frame` on a guide; the first guide wins a tie.
GuideSnap snap_to_guides(const GuideFrame& frame, std::span<const Guide> guides, float threshold);

}  // namespace tavix::word::ui
