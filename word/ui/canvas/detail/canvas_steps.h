// One canvas frame, step by step: `show_canvas` runs these in order, each
// reading what the steps before it left in the pass. They are separate so a
// test can drive one step and read what it decided.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "word/layout/pages.h"
#include "word/ui/canvas/canvas_view.h"
#include "word/ui/canvas/canvas.h"
#include "word/ui/canvas/detail/canvas_scrollbars.h"
#include "word/ui/canvas/detail/page_marks.h"

namespace tavix::word::ui {

// The point of a page that a zoom keeps under the pointer: the page, the
// point in page points and the pointer on screen.
struct ZoomAnchor {
  std::uint64_t page = 0;
  float x = 0, y = 0;
  std::pair<float, float> pointer;
};

// What one frame carries from step to step. It points into itself (the
// frames the later steps see), so it stays where it was made.
struct CanvasPass {
  CanvasPass(Editor& e, Painter& p, PageTextureCache& c, const CanvasFrame& w, const CanvasPalette& pal)
      : editor(e), painter(p), cache(c), whole(w), palette(pal) {}
  CanvasPass(const CanvasPass&) = delete;
  CanvasPass& operator=(const CanvasPass&) = delete;

  Editor& editor;
  Painter& painter;
  PageTextureCache& cache;
  const CanvasFrame& whole;  // the frame as the window gave it
  const CanvasPalette& palette;
  CanvasFrameResult result;

  bool takes_keys = false;  // the canvas has the keys this frame
  std::optional<ZoomAnchor> anchor;
  std::optional<Pos> reading_restore;
  std::optional<CanvasFrame> narrowed;    // read mode's whole columns
  const CanvasFrame* frame_in = nullptr;  // the canvas's own box and input
  std::optional<CanvasFrame> masked;      // without the pointer the scroll bars hold
  const CanvasFrame* frame = nullptr;     // the input the pages see

  std::shared_ptr<const DocumentLayout> layout;
  PageGeometry g;
  float vw = 0, vh = 0;  // the view's size without the scroll bars
  ScrollBars bars;
  ScrollBarStep bar_step;
  std::optional<tavix::word::layout::CaretBox> caret;
  std::uint64_t caret_key = 0;
  bool hovered = false;  // the pointer is over the pages

  bool hf_look = false;
  std::uint64_t view_key = 0;
  std::uint64_t owner = 0;  // the cache's key for this editor's pictures
  float ppp = 1;            // physical pixels per point
  bool first_seen = false;  // some page was painted (result.first_page..last_page)
  MarkColours mark_colours{};
  const ScrollBarColours* bar_colours = nullptr;

  std::shared_ptr<const DocumentLayout> now_layout;  // the layout the pointer meets
};

// The steps, in the order a frame runs them.
void canvas_keys_step(CanvasPass& pass);
void canvas_sizes_step(CanvasPass& pass);      // zoom gesture, reading pages, read mode's columns
void canvas_placement_step(CanvasPass& pass);  // layout, placement, scroll bars' pointer
void canvas_scroll_step(CanvasPass& pass);     // caret, pending offset, wheel, autoscroll, page turns
void canvas_paint_pages_step(CanvasPass& pass);
void canvas_paint_marks_step(CanvasPass& pass);  // gridlines, highlights, selection, object frames
void canvas_paint_caret_step(CanvasPass& pass);
void canvas_paint_overlays_step(CanvasPass& pass);  // controls, ink, balloons, scroll bars
void canvas_focus_and_clicks_step(CanvasPass& pass);
void canvas_context_menu_step(CanvasPass& pass);
void canvas_pointer_tips_step(CanvasPass& pass);  // the page tip and the link tip
void canvas_accessibility_step(CanvasPass& pass);

// The pixels a document point on placed page `page` takes: its own
// rectangle's scale (an exact picture is placed at its pixel size), else the zoom's.
float canvas_page_scale(const CanvasPass& pass, std::uint64_t page);
PlacedPages canvas_placed_pages(const CanvasPass& pass);

}  // namespace tavix::word::ui
