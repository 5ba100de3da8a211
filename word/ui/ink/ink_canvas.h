// Ink and the table pen on the canvas in the window: the pointer of a
// frame handed to the ink layer (pens, eraser, lasso) or the table tool,
// their shapes painted over the pages, the keys that leave drawing or act
// on a lasso selection, the "Draw Table" and "Eraser" mode switch, and the
// Ink Replay bar. The decisions are the headless layers' (ink_layer.h,
// table_pen.h); this file feeds them the canvas's frame and paints what
// they give.
//
// A finished pen stroke stays painted over its page until the page's new
// picture (which shows the stored stroke) has come from the worker: the
// canvas never waits for pictures, it shows the old one meanwhile.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "word/ui/canvas/canvas.h"
#include "word/ui/ink/ink_layer.h"
#include "word/ui/tables/table_pen.h"
#include "word/ui/host.h"
#include "word/ui/ink/ink_view.h"

namespace tavix::word::ui {

class Editor;
class PageTextureCache;
class Ui;
struct PointerFrame;
enum class Key : std::uint8_t;

// A stroke sent to the engine whose page picture has not caught up yet.
struct FinishedInk {
  InkStrokeDraft stroke;
  std::optional<std::uint64_t> picture_key;  // the page's picture when it was sent
};

// The editor's drawing state on the canvas.
struct InkView {
  InkLayer ink;
  TablePenState table;
  std::vector<FinishedInk> finished;
  std::uint64_t finished_change = 0;  // the document's change counter right after them
  std::optional<double> last_time;    // the frame time of the last replay tick
  bool took_pointer = false;          // this frame's pointer went to drawing
};

// One frame over the pages: advances the replay clock, hands the pointer
// to the drawing tool chosen (ink or the table tool), then paints the
// finished strokes still waiting for their pictures, the replay, the
// lasso, the selection box, the stroke being drawn, and the table tool's
// preview and pointer icon. The pointer is taken here, before the shapes
// are painted, so a frame shows its own point. True when another frame
// is wanted.
bool paint_ink_view(Editor& editor, Painter& painter, const PageTextureCache& cache, std::span<const Box> pages,
                    const DocumentLayout& layout, float scale, const PointerFrame& pointer, double time);
// Whether drawing took the pointer this frame, so the canvas leaves the
// text alone.
bool ink_view_took_pointer(const Editor& editor);

// A key press on the canvas: Escape ends a replay, clears a lasso
// selection, then leaves the drawing tool or the table tool; Delete and
// Backspace delete a lasso selection. True when the key was taken.
bool ink_view_key(Editor& editor, Key key);

// "table.draw" and "table.eraser" without a page: the mode switch (with
// its status line and the canvas's focus); none for anything else.
std::optional<JsonValue> table_tool_switch(Editor& editor, std::string_view id, const JsonValue& args);

// The bar's row: rewind, play or pause, forward, the counter, close, 6
// apart; the action clicked this frame, if any.
std::optional<std::string_view> replay_bar_contents(Ui& ui, bool playing, std::uint64_t current, std::uint64_t total);

// Straight-alpha colour of a premultiplied 0xAABBGGRR one (the painter's).
ImU32 ink_straight_colour(std::uint32_t premultiplied);
// A polyline cut into dashes of `on` with gaps of `off` (screen points),
// the pattern running on across corners.
std::vector<std::pair<ImVec2, ImVec2>> dash_polyline(std::span<const InkPoint> points, float on, float off);

}  // namespace tavix::word::ui
