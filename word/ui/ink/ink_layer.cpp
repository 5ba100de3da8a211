/*
 * Turns pointer, key and clock input into drawing commands sent through the InkRun callback, and
 * turns the layer's state into shapes for someone else to paint. A gesture lives in InkLayer
 * between frames: a press starts it, held frames extend it, and a release sends the stroke or
 * lasso command, while the eraser sends its commands as it touches strokes. Points are kept in
 * page points and converted to screen points when shapes are built, so a zoom change does not
 * distort a gesture. For a replay, tick_ink_replay builds the timeline from the session's strokes
 * and moves the playhead, and ink_overlay draws the ink up to it.
 */
#include "word/ui/ink/ink_layer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "word/engine/params.h"
#include "word/render/render.h"
#include "word/ui/canvas/canvas.h"
#include "word/ui/i18n/texts.h"

namespace tavix::word::ui {

namespace {

// Shared by pen strokes and lasso traces; past it new points are dropped while the gesture goes
// on.
constexpr std::size_t kInkLayerMaxPoints = 5000;

// Callers dereference the result without a test, so they first make sure that the frame has at
// least one box.
std::optional<std::size_t> ink_nearest_page(const InkFrame& frame, InkPoint p) {
  std::vector<Box> boxes;
  boxes.reserve(frame.boxes.size());
  for (const InkPageBox& b : frame.boxes) boxes.push_back({b.left, b.top, b.right, b.bottom});
  return nearest_box(boxes, p.x, p.y);
}

// JSON has no NaN or infinity, so such a coordinate is sent as null.
JsonValue ink_coord(float v) { return std::isfinite(v) ? JsonValue(double(v)) : JsonValue(); }

JsonValue ink_points_value(const std::vector<InkPoint>& pts) {
  JsonValue out = JsonValue::array();
  for (const InkPoint& p : pts) out.push_back(JsonValue::array({ink_coord(p.x), ink_coord(p.y)}));
  return out;
}

float ink_distance(InkPoint a, InkPoint b) { return std::hypot(a.x - b.x, a.y - b.y); }

void ink_clear_lasso(const InkRun& run) {
  JsonValue args = JsonValue::object();
  args["clear"] = true;
  (void)run("draw.lasso", args);
}

// The page must index frame.boxes: the zoom has a fallback, the corner has none.
InkPoint ink_to_screen(const InkFrame& frame, std::size_t page, InkPoint p) {
  const float z = ink_page_zoom(frame, page);
  return {p.x * z + frame.boxes[page].left, p.y * z + frame.boxes[page].top};
}

const InkSettings& ink_tool_pen(const DrawState& d, InkTool tool) {
  return tool == InkTool::Pen ? d.pen : tool == InkTool::Pencil ? d.pencil : d.highlighter;
}

// The jump from one path to the next is not counted, and a path of one point adds 0.
float ink_path_length(const std::vector<std::vector<InkPoint>>& paths) {
  float length = 0;
  for (const auto& path : paths)
    for (std::size_t i = 1; i < path.size(); ++i) length += ink_distance(path[i - 1], path[i]);
  return length;
}

std::uint8_t ink_channel(std::uint32_t c, int shift) { return static_cast<std::uint8_t>(c >> shift); }

}  // namespace

// A box from 100 to 900 on a page 400 points wide gives 800 / 400 = 2. Pages without a box or a
// positive width fall back to the canvas zoom.
float ink_page_zoom(const InkFrame& frame, std::size_t page) {
  if (page < frame.boxes.size() && page < frame.page_widths.size() && frame.page_widths[page] > 0) {
    return (frame.boxes[page].right - frame.boxes[page].left) / frame.page_widths[page];
  }
  return frame.zoom;
}

// The inverse of ink_to_screen: with the box's left edge at 100 and a zoom of 2, screen x 300
// becomes page x 100. The page must index frame.boxes.
InkPoint ink_to_page(const InkFrame& frame, std::size_t page, InkPoint screen) {
  const float z = ink_page_zoom(frame, page);
  return {(screen.x - frame.boxes[page].left) / z, (screen.y - frame.boxes[page].top) / z};
}

// Each tool handles press, hold and release in this order within one call, so a press and release
// that arrive in the same frame still make a whole gesture.
bool ink_pointer(InkLayer& layer, Session& s, const InkPointerState& pointer, const InkFrame& frame,
                 const InkRun& run) {
  const DrawMode mode = s.view().draw.mode;
  // Any other tool ends the lasso's drag and selection. Testing for a selection first keeps frames
  // without one from sending the clear command.
  if (mode.tool != DrawTool::Lasso) {
    layer.lasso = std::monostate{};
    if (s.ink().lasso_selection) ink_clear_lasso(run);
    // A half-drawn stroke is thrown away here without being sent.
    if (mode.tool == DrawTool::Select) {
      layer.stroke.reset();
      layer.erase = EraseDrag::Idle;
      return false;
    }
  }
  const bool can_start = pointer.pressed && pointer.over_canvas && pointer.pos && !frame.boxes.empty();
  if (mode.tool == DrawTool::Pen) {
    if (can_start) {
      // A press beside the pages belongs to the nearest one, so its point may lie outside that
      // page's rectangle.
      const std::size_t page = *ink_nearest_page(frame, *pointer.pos);
      layer.stroke = InkStrokeDraft{page, mode.pen, {ink_to_page(frame, page, *pointer.pos)}};
    } else if (pointer.down && pointer.pos && layer.stroke && layer.stroke->page < frame.boxes.size()) {
      const float z = ink_page_zoom(frame, layer.stroke->page);
      auto& pts = layer.stroke->points;
      if (z > 0) {
        // The stroke stays on the page where it began, even when the pointer moves over another
        // one.
        const InkPoint p = ink_to_page(frame, layer.stroke->page, *pointer.pos);
        // The step is measured on screen: at zoom 2 a move of 0.5 page points is 1 screen point
        // and is skipped, while 0.75 makes 1.5 and is kept.
        if (pts.empty() || (z * ink_distance(p, pts.back()) >= 1.5f && pts.size() < kInkLayerMaxPoints)) {
          pts.push_back(p);
        }
      }
    }
    // The draft is taken out of the layer before the command runs, so the layer holds no stroke by
    // then. No position is needed: a release outside the canvas still sends the stroke.
    if (pointer.released && layer.stroke) {
      InkStrokeDraft done = std::move(*layer.stroke);
      layer.stroke.reset();
      JsonValue args = JsonValue::object();
      args["page"] = done.page;
      args["points"] = ink_points_value(done.points);
      args["tool"] = std::string(enum_name(done.tool));
      (void)run("draw.stroke", args);
    }
    return true;
  }
  if (mode.tool == DrawTool::Eraser) {
    // A drag that began outside the canvas stays Idle and erases nothing.
    if (pointer.pressed && pointer.over_canvas) layer.erase = EraseDrag::Armed;
    if (((pointer.pressed && pointer.over_canvas) || pointer.down) && layer.erase != EraseDrag::Idle && pointer.pos &&
        !frame.boxes.empty()) {
      const std::size_t page = *ink_nearest_page(frame, *pointer.pos);
      const InkPoint p = ink_to_page(frame, page, *pointer.pos);
      if (ink_stroke_at(s, page, p.x, p.y)) {
        // The first stroke erased in a drag opens an undo step and later ones join it, so the drag
        // undoes as a whole. The state turns to Erased only when a command succeeds, so a failed
        // first try leaves the next one to open the step.
        if (layer.erase == EraseDrag::Erased) s.join_next_undo_step();
        JsonValue args = JsonValue::object();
        args["page"] = page;
        args["x"] = ink_coord(p.x);
        args["y"] = ink_coord(p.y);
        if (run("draw.erase", args)) layer.erase = EraseDrag::Erased;
      }
    }
    if (pointer.released) layer.erase = EraseDrag::Idle;
    return true;
  }
  // The lasso.
  if (can_start) {
    const std::size_t page = *ink_nearest_page(frame, *pointer.pos);
    const InkPoint p = ink_to_page(frame, page, *pointer.pos);
    const auto bounds = lasso_selection_bounds(s, *s.layout());
    // The selection can be grabbed up to 4 page points outside its bounds: with x 100 and width
    // 50, from 96 to 154.
    const bool inside = bounds && bounds->page == page && p.x >= bounds->rect.x - 4 &&
                        p.x <= bounds->rect.x + bounds->rect.width + 4 && p.y >= bounds->rect.y - 4 &&
                        p.y <= bounds->rect.y + bounds->rect.height + 4;
    if (inside) {
      layer.lasso = LassoMoving{page, p, p};
    } else {
      // A press elsewhere begins a new outline; the old selection stays until the release replaces
      // or clears it.
      layer.lasso = LassoTracing{{p}, page};
    }
  } else if (pointer.down && pointer.pos) {
    if (auto* moving = std::get_if<LassoMoving>(&layer.lasso)) {
      // When the page is gone or has no usable zoom, the last good position is kept and the
      // release uses that.
      if (moving->page < frame.boxes.size() && ink_page_zoom(frame, moving->page) > 0) {
        moving->current = ink_to_page(frame, moving->page, *pointer.pos);
      }
    } else if (auto* tracing = std::get_if<LassoTracing>(&layer.lasso)) {
      const float z = tracing->page < frame.boxes.size() ? ink_page_zoom(frame, tracing->page) : 0;
      if (z > 0) {
        const InkPoint p = ink_to_page(frame, tracing->page, *pointer.pos);
        auto& pts = tracing->points;
        // Coarser than the pen's 1.5 screen points.
        if (pts.empty() || (z * ink_distance(p, pts.back()) >= 3 && pts.size() < kInkLayerMaxPoints)) {
          pts.push_back(p);
        }
      }
    }
  }
  if (pointer.released) {
    LassoDrag done = std::move(layer.lasso);
    // Moving from a variant leaves it holding the same alternative, so the drag ends only with
    // this assignment.
    layer.lasso = std::monostate{};
    if (const auto* moving = std::get_if<LassoMoving>(&done)) {
      const float dx = moving->current.x - moving->anchor.x, dy = moving->current.y - moving->anchor.y;
      // Filters out a click with a slight tremor: offsets of 0.1 and 0.1 add up to 0.2 and send
      // nothing, 0.2 and 0.1 count as a move.
      if (std::fabs(dx) + std::fabs(dy) > 0.25f) {
        JsonValue args = JsonValue::object();
        args["dx"] = ink_coord(dx);
        args["dy"] = ink_coord(dy);
        (void)run("draw.lassoMove", args);
      }
    } else if (const auto* tracing = std::get_if<LassoTracing>(&done)) {
      // Fewer than three points enclose no area, so a plain click outside the selection clears it.
      if (tracing->points.size() > 2) {
        JsonValue args = JsonValue::object();
        args["page"] = tracing->page;
        args["points"] = ink_points_value(tracing->points);
        (void)run("draw.lasso", args);
      } else {
        ink_clear_lasso(run);
      }
    }
  }
  return true;
}

// One Escape does one thing: while a replay runs, a lasso selection survives the first press. A
// key counts as taken even if its command fails.
bool ink_key(InkLayer& layer, Session& s, InkKey key, const InkRun& run) {
  if (key == InkKey::Escape && s.ink().replaying) {
    (void)close_ink_replay(layer, run);
    return true;
  }
  // Without a selection, Delete and Backspace are left to the caller.
  const bool selected = current_lasso_selection(s).has_value();
  if (key == InkKey::Escape && selected) {
    ink_clear_lasso(run);
    return true;
  }
  if ((key == InkKey::Delete || key == InkKey::Backspace) && selected) {
    (void)run("draw.lassoDelete", JsonValue::object());
    return true;
  }
  return false;
}

std::uint32_t ink_screen_color(bool dark, Rgb color, std::uint8_t alpha) {
  render::RenderOptions options;
  options.dark_view = dark;
  const Rgb c = render::map_view_color(options, color);
  // Full transparency gives plain 0, which the shape builders test for to set a zero width.
  if (alpha == 0) return 0;
  // Multiplies by alpha / 255 with rounding, using shifts in place of a division: 200 at alpha 128
  // gives 25600, then (25600 + 100 + 128) >> 8 = 100.
  const auto pm = [alpha](std::uint8_t v) -> std::uint32_t {
    if (alpha == 255) return v;
    const std::uint32_t t = std::uint32_t(v) * alpha;
    return (t + ((t + 128) >> 8) + 128) >> 8;
  };
  return std::uint32_t(alpha) << 24 | pm(c.b) << 16 | pm(c.g) << 8 | pm(c.r);
}

std::uint8_t ink_draft_alpha(InkTool tool) {
  switch (tool) {
    case InkTool::Pen: return 255;
    case InkTool::Pencil: return 217;
    case InkTool::Highlighter: return 128;
  }
  return 255;
}

// Lays the strokes end to end on one clock, each starting 0.12 s after the one before has ended.
std::vector<ReplayStroke> build_replay_strokes(Session& s) {
  std::vector<ReplayStroke> out;
  float t = 0;
  for (const auto& [page, ref] : ink_strokes_in_order(s)) {
    ReplayStroke r;
    r.page = page;
    const layout::Rect& b = ref.box;
    const float cx = b.x + b.width / 2, cy = b.y + b.height / 2;
    for (const FreePath& path : ink_points_to_box(*ref.freeform, b.x, b.y, b.width, b.height)) {
      std::vector<InkPoint> pts;
      pts.reserve(path.pts.size());
      for (const Point& p : path.pts) {
        // The points come out for the unrotated box, so they are turned about its centre to lie
        // where the page shows them.
        const Point q = ref.spin.apply_to_point(cx, cy, p.x, p.y);
        pts.push_back({q.x, q.y});
      }
      r.paths.push_back(std::move(pts));
    }
    // Clamping does not remove a NaN, so the finite test comes first and such ink counts as
    // transparent.
    const float opacity = std::isfinite(ref.freeform->alpha) ? std::clamp(ref.freeform->alpha, 0.0f, 1.0f) : 0.0f;
    const auto alpha = static_cast<std::uint8_t>(std::clamp<long>(std::lround(opacity * 255.0f), 0, 255));
    const Rgb c = ref.stroke.value_or(Rgb{0, 0, 0});
    if (alpha == 0) {
      r.color = 0;
    } else {
      const auto pm = [alpha](std::uint8_t v) -> std::uint32_t {
        if (alpha == 255) return v;
        const std::uint32_t p = std::uint32_t(v) * alpha;
        return (p + ((p + 128) >> 8) + 128) >> 8;
      };
      r.color = std::uint32_t(alpha) << 24 | pm(c.b) << 16 | pm(c.g) << 8 | pm(c.r);
    }
    r.width = std::isfinite(ref.stroke_width) ? std::clamp(ref.stroke_width, 0.25f, 72.0f) : 1.0f;
    r.start = t;
    // Drawn at 400 page points a second within limits: 800 points take 2 s, 40 points would take
    // 0.1 s and are raised to 0.15, and 1200 would take 3 s and are cut to 2.5.
    r.duration = std::clamp(ink_path_length(r.paths) / 400.0f, 0.15f, 2.5f);
    t = r.start + r.duration + 0.12f;
    out.push_back(std::move(r));
  }
  return out;
}

// Strokes do not overlap in time, so the last one ends the replay; the pause after it is not
// counted.
float replay_end(const std::vector<ReplayStroke>& timeline) {
  return timeline.empty() ? 0 : timeline.back().start + timeline.back().duration;
}

// Both halves are needed: while the session still says it is replaying, tick_ink_replay would
// build the dropped timeline again.
CommandResult close_ink_replay(InkLayer& layer, const InkRun& run) {
  layer.replay.timeline.reset();
  JsonValue args = JsonValue::object();
  args["value"] = false;
  return run("draw.replay", args);
}

bool tick_ink_replay(InkLayer& layer, Session& s, float dt, const InkRun& run) {
  InkReplay& r = layer.replay;
  // The session's flag decides, so a replay ended by some other command loses its timeline here.
  if (!s.ink().replaying) {
    r.timeline.reset();
    return false;
  }
  if (!r.timeline) {
    std::vector<ReplayStroke> built = build_replay_strokes(s);
    // With no ink to show, the replay is closed at once and no timeline is kept, so no bar
    // appears.
    if (built.empty()) {
      (void)close_ink_replay(layer, run);
      return false;
    }
    r.timeline = std::move(built);
    r.playhead = 0;
    r.playing = true;
  }
  // After a long stall the playhead moves by 0.1 s at most, so strokes are not skipped; a step
  // that is not finite counts as 0.
  const float step = std::isfinite(dt) ? std::clamp(dt, 0.0f, 0.1f) : 0.0f;
  // Read before the clock can stop, so the frame that reaches the end still asks for one more.
  const bool running = r.playing;
  if (r.playing) {
    const float end = replay_end(*r.timeline);
    r.playhead = std::min(r.playhead + step, end);
    if (r.playhead >= end) r.playing = false;
  }
  return running;
}

// The first stroke starts at 0, so the count is 1 as soon as a timeline exists.
std::size_t replay_strokes_begun(const InkReplay& replay) {
  if (!replay.timeline) return 0;
  return static_cast<std::size_t>(std::count_if(replay.timeline->begin(), replay.timeline->end(),
                                                 [&replay](const ReplayStroke& k) { return k.start <= replay.playhead; }));
}

bool apply_replay_action(InkLayer& layer, std::string_view action, const InkRun& run) {
  InkReplay& r = layer.replay;
  if (!r.timeline) return false;
  if (action == "close") {
    (void)close_ink_replay(layer, run);
    return false;
  }
  const float end = replay_end(*r.timeline);
  if (action == "play") {
    if (r.playing) {
      r.playing = false;
    } else {
      // Playing from the end would stop at once, so it starts over.
      if (r.playhead >= end) r.playhead = 0;
      r.playing = true;
    }
  } else if (action == "rewind") {
    // The playing state is kept: a running replay goes on from the start, a paused one stays
    // paused.
    r.playhead = 0;
  } else {
    // Any other action counts as forward, to the end of the stroke in progress or the next. With
    // strokes ending at 2.0 and 3.5, a playhead at 2.0 goes to 3.5; the 0.001 keeps rounding from
    // holding it at the same end.
    float to = end;
    for (const ReplayStroke& k : *r.timeline) {
      if (k.start + k.duration > r.playhead + 0.001f) {
        to = k.start + k.duration;
        break;
      }
    }
    r.playhead = to;
  }
  return true;
}

// The counter must stay the fourth item, since ink_replay_bar_rect reads its label at index 3.
// Pause and play send the same "play" action, which toggles.
std::vector<ReplayBarItem> replay_bar_items(bool playing, std::uint64_t current, std::uint64_t total) {
  std::vector<ReplayBarItem> out;
  out.push_back({"replayRewind", "Rewind", "rewind", {}});
  out.push_back(playing ? ReplayBarItem{"replayPause", "Pause", "play", {}}
                        : ReplayBarItem{"replayPlay", "Play", "play", {}});
  out.push_back({"replayForward", "Forward", "forward", {}});
  const std::string n = std::to_string(current), all = std::to_string(total);
  out.push_back({{}, {}, {}, tr_fill(tr("Stroke {n} of {total}"), {{"n", n}, {"total", all}})});
  out.push_back({"close", "Close", "close", {}});
  return out;
}

InkOverlay ink_overlay(const InkLayer& layer, Session& s, const InkFrame& frame, std::uint32_t accent) {
  InkOverlay out;
  const bool dark = s.view().dark_mode;
  const InkReplay& replay = layer.replay;
  if (replay.timeline) {
    for (const ReplayStroke& k : *replay.timeline) {
      if (k.start > replay.playhead || k.page >= frame.boxes.size()) continue;
      const float z = ink_page_zoom(frame, k.page);
      if (!(z > 0)) continue;
      const float progress = k.duration <= 0 ? 1 : std::clamp((replay.playhead - k.start) / k.duration, 0.0f, 1.0f);
      // The length that may be drawn so far, spent across the paths in order: with paths of 100
      // and 50 at progress 0.6 it is 90, so the first shows 90 and the second nothing.
      float budget = progress * ink_path_length(k.paths);
      const std::uint8_t a = ink_channel(k.color, 24);
      Rgb c{ink_channel(k.color, 0), ink_channel(k.color, 8), ink_channel(k.color, 16)};
      // ink_screen_color expects a straight colour and premultiplies it again, so the stored
      // multiplication is undone first, or translucent ink would come out too dark.
      if (a > 0 && a < 255) {
        const auto un = [a](std::uint8_t v) {
          return static_cast<std::uint8_t>(std::clamp(v * (255.0f / a) + 0.5f, 0.0f, 255.0f));
        };
        c = {un(c.r), un(c.g), un(c.b)};
      }
      const std::uint32_t color = ink_screen_color(dark, c, a);
      const float width = color == 0 ? 0 : std::max(k.width * z, 1.0f);
      for (const auto& path : k.paths) {
        if (path.size() == 1) {
          out.dots.push_back({ink_to_screen(frame, k.page, path[0]), width / 2, color});
        } else if (path.size() > 1) {
          InkPolyline line{{ink_to_screen(frame, k.page, path[0])}, color, width};
          for (std::size_t i = 1; i < path.size(); ++i) {
            const float len = ink_distance(path[i - 1], path[i]);
            if (len <= budget) {
              line.points.push_back(ink_to_screen(frame, k.page, path[i]));
              budget -= len;
            } else {
              // Ends the line part way along the segment: 30 left for a segment of 120 puts the
              // tip at a quarter of it.
              const float f = len > 0 ? budget / len : 0;
              line.points.push_back(ink_to_screen(
                  frame, k.page, {path[i - 1].x + (path[i].x - path[i - 1].x) * f, path[i - 1].y + (path[i].y - path[i - 1].y) * f}));
              budget = 0;
              break;
            }
          }
          out.lines.push_back(std::move(line));
        }
        if (budget <= 0) break;
      }
    }
  }
  if (const auto* tracing = std::get_if<LassoTracing>(&layer.lasso);
      tracing && tracing->page < frame.boxes.size() && ink_page_zoom(frame, tracing->page) > 0 &&
      !tracing->points.empty()) {
    InkPolyline line{{}, accent, 1, true, false};
    for (const InkPoint& p : tracing->points) line.points.push_back(ink_to_screen(frame, tracing->page, p));
    // Joins the trace back to its start by repeating the first point, which is why the line's
    // closed flag stays false.
    line.points.push_back(line.points.front());
    out.lines.push_back(std::move(line));
  }
  if (const auto bounds = lasso_selection_bounds(s, *s.layout());
      bounds && bounds->page < frame.boxes.size() && ink_page_zoom(frame, bounds->page) > 0) {
    float x = bounds->rect.x, y = bounds->rect.y;
    // During a move the box alone follows the pointer; the stored strokes change when the release
    // sends draw.lassoMove.
    if (const auto* moving = std::get_if<LassoMoving>(&layer.lasso)) {
      x += moving->current.x - moving->anchor.x;
      y += moving->current.y - moving->anchor.y;
    }
    const InkPoint a = ink_to_screen(frame, bounds->page, {x, y});
    const InkPoint b = ink_to_screen(frame, bounds->page, {x + bounds->rect.width, y + bounds->rect.height});
    // The margin is added after conversion, so it is 3 screen points at any zoom.
    const float x0 = a.x - 3, y0 = a.y - 3, x1 = b.x + 3, y1 = b.y + 3;
    out.lines.push_back({{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}}, accent, 1, true, false});
  }
  if (layer.stroke) ink_draft_shapes(*layer.stroke, s, frame, out);
  return out;
}

// Colour and width come from the pen's settings at the time of painting, not from the draft. The
// width is at least 1 screen point, so thin ink stays visible when zoomed out.
void ink_draft_shapes(const InkStrokeDraft& d, Session& s, const InkFrame& frame, InkOverlay& out) {
  if (d.page >= frame.boxes.size() || d.points.empty()) return;
  const float z = ink_page_zoom(frame, d.page);
  if (!(z > 0)) return;
  const InkSettings& pen = ink_tool_pen(s.view().draw, d.tool);
  const std::uint32_t color = ink_screen_color(s.view().dark_mode, pen.color, ink_draft_alpha(d.tool));
  const float width = color == 0 ? 0 : std::max(pen.width * z, 1.0f);
  if (d.points.size() == 1) {
    out.dots.push_back({ink_to_screen(frame, d.page, d.points[0]), width / 2, color});
    return;
  }
  InkPolyline line{{}, color, width};
  line.points.reserve(d.points.size());
  for (const InkPoint& p : d.points) line.points.push_back(ink_to_screen(frame, d.page, p));
  out.lines.push_back(std::move(line));
}

}  // namespace tavix::word::ui
