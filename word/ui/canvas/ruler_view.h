// The document canvas with its rulers: in print layout with the ruler on,
// the horizontal ruler takes the top 22 units of the area and the vertical
// one the left 22, the canvas the rest; otherwise the canvas takes it all.
// The window calls this in place of `show_canvas`.
#pragma once

#include "word/ui/canvas/canvas_view.h"

namespace tavix::word::ui {

CanvasFrameResult show_ruled_canvas(Editor& editor, Painter& painter, PageTextureCache& cache,
                                    const CanvasFrame& frame, const CanvasPalette& palette = {});
// One view with its rulers in `frame.rect` (the panes already placed).
CanvasFrameResult show_ruled_view(Editor& editor, Painter& painter, PageTextureCache& cache, const CanvasFrame& frame,
                                  const CanvasPalette& palette = {});
// The split canvas: the view waiting for the keys and the one holding
// them, each in its half (word/ui/canvas/split_view.h).
CanvasFrameResult show_split_views(Editor& editor, Painter& painter, PageTextureCache& cache,
                                   const CanvasFrame& frame, const CanvasPalette& palette = {});

}  // namespace tavix::word::ui
