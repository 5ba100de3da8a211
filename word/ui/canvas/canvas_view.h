// One frame of the document canvas: keys, layout, page placement, the
// scroll bars, caret scrolling, wheel and autoscroll, the pages from the
// shared picture cache, the selection, find highlights and the caret, then
// the pointer.
//
// Order of a frame (each step sees what the earlier ones wrote):
//   keys (while the canvas holds the focus) -> layout (the session's cache)
//   -> placement (the view less the scroll bars) -> scroll bars' pointer
//   (a press on a bar keeps the pointer from the pages until released) ->
//   caret -> scroll (the bars' offset, pending, caret reveal, wheel, drag
//   and middle-button autoscroll) -> pages (pictures asked of the cache,
//   the paper while a picture is missing) -> selection and highlights ->
//   caret (glide and blink) -> scroll bars -> pointer -> focus -> cache
//   trim -> the page tip while the vertical thumb is dragged.
// Nothing here draws except through the `Painter`, and nothing reads the
// toolkit: the window hands the frame's input in `CanvasFrame`, so tests
// drive the canvas with synthetic input and a recording painter.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "word/ui/editor.h"
#include "word/ui/canvas/page_cache.h"
#include "word/ui/canvas/pointer.h"
#include "word/ui/canvas/detail/wheel.h"

namespace tavix::word::ui {

struct CanvasFrame {
  Box rect;  // the canvas area on screen
  std::vector<KeyEvent> keys;
  Modifiers mods;  // held at the start of the frame
  PointerFrame pointer;
  WheelInput wheel;
  AutoscrollInput autoscroll;
  double time = 0;  // seconds
  std::uint64_t frame = 0;
  float physical_pixels_per_point = 1;  // the display's pixels per screen unit
  // The largest texture side the window's renderer takes (1..16,000): a
  // page taller than this at the render scale is drawn in strips.
  std::uint32_t max_texture_side = 16000;
};

// Where the input method's candidate window goes: the text it composes
// for and the caret inside it, in screen units.
struct InputMethodArea {
  Rect text;
  Rect cursor;
};

struct CanvasFrameResult {
  bool repaint = false;            // another frame is wanted (a glide, a render pending)
  std::size_t pages_drawn = 0;     // pages with their picture
  std::size_t pages_waiting = 0;   // pages shown as paper until their picture arrives
  std::uint64_t first_page = 0, last_page = 0;
  PointerShape pointer_shape = PointerShape::text;  // for the window's cursor
  // Set while the canvas has the focus and its caret is on a page in view
  // (a selection included): the window hands it to the input method.
  std::optional<InputMethodArea> input_method;
  // The context menu is open at `Canvas::menu_pos` (the window draws it).
};

// The scroll bars' colours and those of the page tip beside them.
struct ScrollBarColours {
  ImU32 track, thumb, thumb_hover, thumb_held, tip_fill, tip_border, tip_text;
  static constexpr ScrollBarColours light() {
    return {IM_COL32(0xF0, 0xF0, 0xF0, 0xFF), IM_COL32(0xC2, 0xC2, 0xC2, 0xFF), IM_COL32(0xA8, 0xA8, 0xA8, 0xFF),
            IM_COL32(0x80, 0x80, 0x80, 0xFF), IM_COL32(0xFF, 0xFF, 0xF0, 0xFF), IM_COL32(0x80, 0x80, 0x80, 0xFF),
            IM_COL32(0x24, 0x24, 0x24, 0xFF)};
  }
  static constexpr ScrollBarColours dark() {
    return {IM_COL32(0x20, 0x20, 0x20, 0xFF), IM_COL32(0x5A, 0x5A, 0x5A, 0xFF), IM_COL32(0x70, 0x70, 0x70, 0xFF),
            IM_COL32(0x96, 0x96, 0x96, 0xFF), IM_COL32(0x2B, 0x2B, 0x2B, 0xFF), IM_COL32(0x5A, 0x5A, 0x5A, 0xFF),
            IM_COL32(0xEE, 0xEE, 0xEE, 0xFF)};
  }
};

// The canvas's colours.
struct CanvasPalette {
  ImU32 background = IM_COL32(0xE6, 0xE6, 0xE6, 0xFF);
  ImU32 focus_background = IM_COL32(0x2B, 0x2B, 0x2B, 0xFF);  // around the pages in focus mode
  ImU32 paper = IM_COL32(0xFF, 0xFF, 0xFF, 0xFF);
  ImU32 page_edge = IM_COL32(0xC8, 0xC8, 0xC8, 0xFF);
  ImU32 selection = IM_COL32(0x33, 0x75, 0xD7, 0x55);
  ImU32 find_highlight = IM_COL32(0xFF, 0xE0, 0x3D, 0x80);
  // The gridlines and the passage read aloud, in the light and the dark view.
  ImU32 grid_line = IM_COL32(0x2F, 0x6F, 0xD0, 0xFF), grid_line_dark = IM_COL32(0x6C, 0x9B, 0xEA, 0xFF);
  ImU32 accent = IM_COL32(0x3B, 0x5B, 0xDB, 0xFF), accent_dark = IM_COL32(0x7A, 0x93, 0xF0, 0xFF);
  // The scroll bars in the light and the dark view.
  ScrollBarColours scroll_bars = ScrollBarColours::light();
  ScrollBarColours scroll_bars_dark = ScrollBarColours::dark();
};

CanvasFrameResult show_canvas(Editor& editor, Painter& painter, PageTextureCache& cache, const CanvasFrame& frame,
                              const CanvasPalette& palette = {});

// Whether the editor's chrome has the keys (a dialog, one of its fields or a
// pane's search box): the canvas then gets none of them, not even Enter.
bool chrome_has_keys(const Editor& editor);

// The width in points of the markup column shown beside each page (0
// without one): a window that fits the page to its width fits the column
// too, or the balloons fall outside.
float markup_column_points(const Editor& editor);

// Read mode: one page back (step < 0) or forward; counts from the page a
// turn under way heads for, so quick turns advance a page each. Nothing
// happens while the page pitch is unusable.
void turn_read_page(Editor& editor, int step);
// The wheel's turn of `steps` pages (negative: back), the same way.
void turn_read_pages(Editor& editor, std::int32_t steps);
// One frame of the strip's glide towards `target` (pixels), `dt` seconds
// after the last: an exponential approach at rate 18 a second, landing on
// the target within half a pixel; at once without animations.
float read_glide_step(float x, float target, float dt, bool animated);
// The 1-based page the read-mode strip shows (1 while the pitch is unusable).
std::uint64_t shown_read_page(const Editor& editor);
// The bar over the strip's bottom-right corner: "‹", "3 / 12", "›" and
// "Edit Document". Drawn by the window while read mode is on.
void read_mode_page_bar(Ui& ui, Editor& editor, const Rect& canvas);

}  // namespace tavix::word::ui
