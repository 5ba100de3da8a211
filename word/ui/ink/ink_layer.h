// The canvas's ink layer, headless: pointer input on the pages turned into
// the drawing commands (pen strokes, the eraser, the lasso and moving its
// selection), the keys that act on a lasso selection, the shapes painted
// over the pages while ink is drawn, and Ink Replay's timeline, clock, bar
// and progressive painting. The window paints the shapes this code gives.
//
// Ink geometry is in page points (x right, y down from the page's top-left
// corner); pointer positions and shapes are in screen points.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "word/engine/ink.h"
#include "word/engine/session.h"

namespace tavix::word::ui {

struct InkPoint {
  float x = 0, y = 0;
  friend bool operator==(const InkPoint&, const InkPoint&) = default;
};

// A page's rectangle on screen.
struct InkPageBox {
  float left = 0, top = 0, right = 0, bottom = 0;
};

// What the canvas hands over each frame.
struct InkFrame {
  std::span<const InkPageBox> boxes;
  std::span<const float> page_widths;  // points, one per laid-out page
  float zoom = 1;                      // screen points per page point
};

struct InkPointerState {
  bool pressed = false, down = false, released = false;
  bool over_canvas = false;
  std::optional<InkPoint> pos;
};

struct InkStrokeDraft {
  std::uint64_t page = 0;
  InkTool tool = InkTool::Pen;
  std::vector<InkPoint> points;  // page points, at most 5000
};

struct LassoTracing {
  std::vector<InkPoint> points;
  std::uint64_t page = 0;
};
struct LassoMoving {
  std::uint64_t page = 0;
  InkPoint anchor, current;
};
using LassoDrag = std::variant<std::monostate, LassoTracing, LassoMoving>;

enum class EraseDrag : std::uint8_t { Armed, Erased, Idle };

// One stroke of Ink Replay's timeline.
struct ReplayStroke {
  std::vector<std::vector<InkPoint>> paths;  // page points
  std::uint64_t page = 0;
  std::uint32_t color = 0;  // premultiplied 0xAABBGGRR
  float width = 1;
  float start = 0, duration = 0;  // seconds
};

struct InkReplay {
  std::optional<std::vector<ReplayStroke>> timeline;
  float playhead = 0;
  bool playing = false;
};

// The editor's ink fields.
struct InkLayer {
  std::optional<InkStrokeDraft> stroke;
  LassoDrag lasso;
  EraseDrag erase = EraseDrag::Idle;
  InkReplay replay;
};

using InkRun = std::function<CommandResult(std::string_view id, const JsonValue& args)>;

// The zoom of page i: its screen width over its layout width, else the
// canvas zoom; and a screen position in its page points.
float ink_page_zoom(const InkFrame& frame, std::size_t page);
InkPoint ink_to_page(const InkFrame& frame, std::size_t page, InkPoint screen);

// One frame of pointer input; false only while the Select tool is held.
bool ink_pointer(InkLayer& layer, Session& s, const InkPointerState& pointer, const InkFrame& frame,
                 const InkRun& run);

enum class InkKey : std::uint8_t { Escape, Delete, Backspace, Other };
// True when the key was taken.
bool ink_key(InkLayer& layer, Session& s, InkKey key, const InkRun& run);

// Premultiplied 0xAABBGGRR of an ink colour as the pages show it.
std::uint32_t ink_screen_color(bool dark, Rgb color, std::uint8_t alpha);
// The on-screen opacity of the stroke being drawn: pen 255, pencil 217,
// highlighter 128.
std::uint8_t ink_draft_alpha(InkTool tool);

// The shapes painted over the pages.
struct InkPolyline {
  std::vector<InkPoint> points;  // screen points
  std::uint32_t color = 0;
  float width = 1;
  bool dashed = false;  // `dash` on, 3 off
  bool closed = false;
  float dash = 4;
};
struct InkDot {
  InkPoint at;
  float radius = 0;
  std::uint32_t color = 0;
};
struct InkOverlay {
  std::vector<InkPolyline> lines;
  std::vector<InkDot> dots;
};
// The replay strokes, the lasso being drawn, the selection box and the
// stroke being drawn, in painting order. `accent` is the palette's accent.
InkOverlay ink_overlay(const InkLayer& layer, Session& s, const InkFrame& frame, std::uint32_t accent);
// The shapes of one pen stroke in its pen's colour, width and opacity: a
// dot for one point, else a polyline; nothing while its page is gone.
void ink_draft_shapes(const InkStrokeDraft& stroke, Session& s, const InkFrame& frame, InkOverlay& out);

// --- Ink Replay

// The timeline of the session's strokes in replay order.
std::vector<ReplayStroke> build_replay_strokes(Session& s);
float replay_end(const std::vector<ReplayStroke>& timeline);
// One frame: builds or drops the timeline and advances the clock by the
// frame's step (clamped to 0..0.1 s); true when another frame is wanted
// (the clock ran this frame).
bool tick_ink_replay(InkLayer& layer, Session& s, float dt, const InkRun& run);
// Ends the replay: the timeline goes and `draw.replay` stops.
CommandResult close_ink_replay(InkLayer& layer, const InkRun& run);
// The bar's action ("rewind", "play", "forward", "close"); true when
// another frame is wanted.
bool apply_replay_action(InkLayer& layer, std::string_view action, const InkRun& run);
// The strokes begun on the clock (the bar's n).
std::size_t replay_strokes_begun(const InkReplay& replay);

// The replay bar: four buttons and the counter, left to right.
struct ReplayBarItem {
  std::string_view icon;     // empty for the label
  std::string_view tooltip;  // English source
  std::string_view action;   // what a click sends
  std::string label;         // the counter
};
std::vector<ReplayBarItem> replay_bar_items(bool playing, std::uint64_t current, std::uint64_t total);

}  // namespace tavix::word::ui
