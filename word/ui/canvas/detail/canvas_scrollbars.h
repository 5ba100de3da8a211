// The canvas's scroll bars and the page tip shown while the vertical one is
// dragged. Like the rest of the canvas they read the pointer of the
// `CanvasFrame` and draw through the `Painter`.
//
// Where they lie: a vertical bar in the 14-pixel band at the canvas's right
// edge (none in read mode, which turns pages instead) and, while the
// content is wider than the view, a horizontal bar along the bottom; the
// view is what the bars leave.
// Thumb: its length is the track's times view / content, at least 20
// pixels; its start runs from the track's start (offset 0) to the track's
// end less its length (the largest offset), in proportion.
// Pointer: a press on a bar holds the pointer until the button goes up, so
// the pages see neither that press nor its drag nor its release. A press on
// the thumb drags it; a press on the track beside the thumb moves the view
// by its own size towards the pointer. A pointer merely resting on a bar is
// the bar's too (unless a selection drag is under way).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "word/ui/canvas/canvas.h"
#include "word/ui/canvas/pointer.h"
#include "word/ui/host.h"

namespace tavix::word::ui {

struct ScrollBarColours;

constexpr float kScrollBarSize = 14;
constexpr float kMinScrollThumb = 20;

// The bars of one frame, screen rectangles.
struct ScrollBars {
  std::optional<Box> vertical, horizontal;  // the tracks
  std::optional<Box> corner;                // between the two, theirs but idle
  Box view;                                 // the rest of the canvas
};
ScrollBars scroll_bars_in(const Box& canvas, bool vertical, bool horizontal);

// A thumb along its track, from the track's start.
struct ScrollThumb {
  float start = 0, length = 0;
};
ScrollThumb scroll_thumb(float track, float view, float max_scroll, float offset);
// The offset that puts the thumb's start at `start` (kept on the track).
float offset_for_thumb(float track, float view, float max_scroll, float start);

// One frame of the pointer on the bars.
struct ScrollBarStep {
  bool holds_pointer = false;     // the pages must not see this frame's pointer
  bool dragging_vertical = false; // the vertical thumb is held down
  std::pair<float, float> offset; // the scroll offset the bars ask for
};
ScrollBarStep scroll_bars_pointer(std::optional<ScrollBarGrab>& grab, const ScrollBars& bars,
                                  const PointerFrame& pointer, std::pair<float, float> offset,
                                  std::pair<float, float> max_scroll, bool selecting);

// The page at the top of the view at content height `y`: the first placed
// page whose visible bottom lies below `y`, else the last, and never past
// the layout's last page. `page_count` > 0 and boxes non-empty.
std::uint64_t page_at_view_top(const PageGeometry& geometry, float y, std::uint64_t page_count);

void paint_scroll_bars(Painter& painter, const ScrollBars& bars, const ScrollBarColours& colours,
                       std::pair<float, float> offset, std::pair<float, float> max_scroll,
                       const std::optional<ScrollBarGrab>& grab, const std::optional<std::pair<float, float>>& pointer);
// A tooltip box whose right centre is at (x, y).
void paint_scroll_tip(Painter& painter, const ScrollBarColours& colours, std::string_view text, float x, float y);

}  // namespace tavix::word::ui
