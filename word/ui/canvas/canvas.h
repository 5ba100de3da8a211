// The document canvas: its state between frames, the placement of the
// laid-out pages on the scrolling surface, and the mapping of a surface
// point to a page.
//
// Units. Surface coordinates are the toolkit's pixels; document lengths are
// points (1/72 inch). At zoom 1.0 one point is 4/3 pixels: the scale of a
// view is zoom x 4/3 pixels a point, with 4/3 written as the float
// 1.3333334 wherever it is computed. Pages are laid out in rows of columns
// 18 pixels apart, centred in the content, the first row 18 pixels down.
//
// Every request flag (`reveal_caret`, `jump_to_caret`, `focus_request`,
// `menu_request`) lives for one frame: anyone sets it, the next frame acts
// on it and clears it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "word/engine/session.h"
#include "word/ui/canvas/detail/autoscroll.h"
#include "word/ui/canvas/detail/caret_glide.h"
#include "word/ui/canvas/detail/wheel.h"
#include "word/ui/canvas/page_cache.h"

namespace tavix::word::ui {

constexpr float kPixelsPerPoint = 1.3333334f;
constexpr float kPageGap = 18;

struct Box {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  float width() const { return x1 - x0; }
  float height() const { return y1 - y0; }
  bool contains(float x, float y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
  friend bool operator==(const Box&, const Box&) = default;
};

enum class TablePen : std::uint8_t { draw = 0, erase = 1, off = 2 };

// A press remembered for click counting.
struct LastPress {
  double time = 0;
  float x = 0, y = 0;
  std::uint8_t clicks = 1;
};

// A selection by units (words, sentences, lines, paragraphs, the whole
// document) that a drag extends.
struct UnitDrag {
  tavix::word::Pos start, end, last;
  std::string unit;
  std::uint8_t clicks = 1;
};

struct ColumnDrag {
  std::uint64_t from_page = 0, to_page = 0;
  float from_x = 0, from_y = 0, to_x = 0, to_y = 0;
};

// A press on a scroll bar, held until the button goes up: on the thumb it
// drags it (`grip` is the pointer's distance from the thumb's start along
// the bar), on the track it has paged the view once.
enum class ScrollAxis : std::uint8_t { horizontal, vertical };
struct ScrollBarGrab {
  ScrollAxis axis = ScrollAxis::vertical;
  bool thumb = false;
  float grip = 0;
};

// The submenus of the canvas context menu.
enum class ContextSubmenu : std::uint8_t { none, synonyms, wrap_text, table_insert, table_delete, table_autofit };

// The canvas's state in the editor, kept across frames.
struct Canvas {
  // Set by the command entry.
  double caret_blink_epoch = 0;  // wall-clock ms from which the caret blinks
  bool scroll_to_caret = false;
  bool table_drag_active = false;
  bool reading_view_changed = false;
  std::optional<tavix::word::Pos> scroll_anchor;
  TablePen table_pen = TablePen::off;
  std::vector<std::pair<float, float>> table_pen_stroke;

  // The last frame.
  std::vector<Box> page_rects;  // screen rectangles of the pages drawn
  std::pair<float, float> scroll_offset{0, 0};
  std::pair<float, float> max_scroll{0, 0};
  std::uint64_t columns = 0;
  std::optional<Box> canvas_rect;
  std::optional<Box> viewport;  // the visible rectangle: the canvas less its scroll bars
  std::optional<std::pair<float, float>> pending_scroll;
  float scale = kPixelsPerPoint;
  std::uint64_t page_hint = 0;
  // The page at the top of the view, only in a frame in which the vertical
  // scroll bar's thumb is dragged (its tip names it).
  std::optional<std::uint64_t> scrollbar_page;
  std::optional<ScrollBarGrab> scroll_grab;

  // Requests for the next frame; a new canvas takes the focus and shows the caret.
  bool reveal_caret = true;
  bool jump_to_caret = false;
  bool focus_request = true;
  bool menu_request = false;
  bool context_menu_request = false;
  bool has_focus = false;

  // The pointer.
  bool selecting = false;
  std::optional<LastPress> last_press;
  std::optional<UnitDrag> unit_drag;
  std::optional<ColumnDrag> column_drag;
  double caret_time_ms = 0;
  std::optional<std::string> pending_url;
  std::optional<std::pair<float, float>> menu_pos;
  bool menu_open = false;
  // The context menu's open submenu, and the synonyms of the word the menu
  // was opened on (the "synonyms" array of `review.thesaurus`).
  ContextSubmenu open_submenu = ContextSubmenu::none;
  std::optional<JsonValue> synonyms;

  // Read mode: the page a page turn heads for, and the distance from one
  // page's left edge to the next in the strip (pixels, the last frame's).
  std::optional<std::uint64_t> pending_read_page;
  float read_pitch = 0;
  std::uint64_t page_count = 0;
  float wheel_accum = 0;  // touchpad points gathered towards the next page turn
  // The window size the reading pages were last sized for, and when it
  // last changed (seconds): a new size reaches the layout once it held
  // still for 0.16 s.
  struct ReadSizeWatch {
    float width = 0, height = 0;
    double time = 0;
  };
  std::optional<ReadSizeWatch> read_size_watch;
  // Read mode: where the page in view begins (its first line), so that a
  // relayout for a new size shows that text again.
  std::optional<tavix::word::Pos> reading_anchor;

  // The page pictures: each page's fingerprint, computed once for the
  // layout it belongs to (absent until a page near the view needs it).
  std::vector<std::optional<std::uint64_t>> page_fingerprints;
  std::shared_ptr<const tavix::word::DocumentLayout> fingerprint_layout;
  ParaDumpHashes paragraph_dumps;

  // Motion.
  WheelState wheel;
  Autoscroll autoscroll;
  CaretGlide glide;
  std::optional<std::uint64_t> last_caret_key;
  double caret_moved_at = 0;  // seconds, the frame's time of the last caret move
  // The caret's colour for the last place it was asked at: (key, colour).
  std::optional<std::pair<std::uint64_t, std::uint32_t>> caret_colour;
};

// Where every page sits on the surface for one frame.
struct PageGeometry {
  std::vector<Box> boxes;                       // content coordinates, page order
  std::vector<std::pair<float, float>> gaps;    // (hidden top, visible bottom) from each box's top
  float content_width = 0, content_height = 0;
  std::uint64_t columns = 1;
  float scale = kPixelsPerPoint;
};

// The view settings the placement reads (the session's view state).
struct PlacementView {
  float zoom = 1;
  std::string fit;         // "", "onePage", "multiplePages", "pageWidth"
  std::uint8_t mode = 0;   // 0 print, 1 web, 2 draft, 3 read, 4 outline
  bool read_mode = false;
  float read_text_size = 1;
  bool multi_page = false;
  bool single_column = false;
  bool hide_white_space = false;
  bool caret_in_body = true;
  float markup_width = 0;  // points: 0 or 216
};

struct PageSize {
  float width = 0, height = 0;
  float text_top = 0, text_height = 0;  // for hidden white space
};

// The pixels a point of the view (zoom and fit) for the viewport.
float view_scale(const PlacementView& view, std::span<const PageSize> pages, float viewport_width,
                 float viewport_height);
PageGeometry place_pages(const PlacementView& view, std::span<const PageSize> pages, float viewport_width,
                         float viewport_height);
std::vector<Box> stack_web_pages(std::span<const PageSize> pages, float scale, float start_y);
std::vector<std::pair<float, float>> text_extents(std::span<const PageSize> pages);
// Hidden white space: the pages' text areas follow each other 1 pixel apart.
void join_pages(PageGeometry& geometry, std::span<const std::pair<float, float>> extents, float viewport_height);

// The page nearest a point: inside a box by closeness to its vertical
// centre, outside by distance with the vertical distance counted double;
// the earlier box wins a tie. None only for an empty list.
std::optional<std::size_t> nearest_box(std::span<const Box> boxes, float x, float y);

struct PagePoint {
  std::uint64_t page = 0;
  float x = 0, y = 0;  // points from the page's top-left
};
PagePoint to_page_point(const Box& box, float page_width_pt, float default_scale, std::uint64_t page, float x,
                        float y);
std::optional<PagePoint> locate_in_boxes(std::span<const Box> boxes, std::span<const PageSize> pages,
                                         float default_scale, float x, float y);

// The page sizes of a layout.
std::vector<PageSize> page_sizes(const tavix::word::DocumentLayout& layout);
// The view settings of a session.
PlacementView placement_view(const tavix::word::Session& session);

// The reading page for a canvas `width` x `height` pixels (points, at text
// size 1): columns of the reading column width when one is set (at the
// text size `text_size`), else as many as fit 295 pixels each (one to five);
// as tall as the canvas less its bars.
std::pair<float, float> read_page_size(float width, float height, float text_size,
                                       std::optional<float> column_width);

// The read-mode canvas inside the `frame`: as many whole reading columns of
// `page_width` points (at text size `text_size`) as fit, with their gaps,
// centred across the frame, top and bottom kept. The frame itself when a
// size is not a number.
Box read_canvas_box(const Box& frame, float text_size, float page_width);

// The drag autoscroll of a selection: the pointer within 32 pixels of a
// viewport edge scrolls at 45 to 720 pixels a second across the band.
float drag_autoscroll_delta(float p, float lo, float hi, float dt);
// The wheel step of the gesture routines: 56 pixels x clamp(sqrt(zoom), 0.75, 2).
float wheel_step(float scale);

}  // namespace tavix::word::ui
