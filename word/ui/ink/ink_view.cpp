/*
 * Connects the ink layer and the table tool to the canvas, the editor's commands and the painter.
 * In each frame paint_ink_view advances the replay, offers the pointer to the table tool or else
 * to the ink layer, drops the finished strokes whose pictures have caught up, and paints what is
 * left. Drawing state is kept in editor.ink_view, but the table mode belongs to
 * editor.canvas.table_pen and is copied in before use and back after a change. The Escape
 * functions and the replay bar work on the same state between paints.
 */
#include "word/ui/ink/ink_canvas.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "word/ui/canvas/canvas.h"
#include "word/ui/objects/crop_view.h"
#include "word/ui/canvas/dashes.h"
#include "word/ui/icons/icons.h"
#include "word/ui/canvas/keyboard.h"
#include "word/ui/objects/object_view.h"
#include "word/ui/canvas/pointer.h"
#include "word/ui/canvas/ruler.h"
#include "word/ui/tables/table_pointer.h"
#include "word/ui/tables/table_view.h"
#include "word/ui/i18n/texts.h"
#include "word/ui/editor.h"
#include "word/ui/canvas/page_cache.h"
#include "word/ui/widgets.h"

namespace tavix::word::ui {

namespace {

// The canvas's frame as the ink layer takes it.
struct InkFrameData {
  std::vector<InkPageBox> boxes;
  std::vector<float> widths;
  float zoom = 1;
  // The result holds spans into these vectors, so this object must outlive it and the vectors must
  // not grow meanwhile.
  InkFrame frame() const { return {boxes, widths, zoom}; }
};

// The scale serves as the zoom of pages that have no usable layout width.
InkFrameData ink_frame_data(std::span<const Box> pages, const DocumentLayout& layout, float scale) {
  InkFrameData d;
  d.zoom = scale;
  d.boxes.reserve(pages.size());
  for (const Box& b : pages) d.boxes.push_back({b.x0, b.y0, b.x1, b.y1});
  d.widths.reserve(layout.pages.size());
  for (const auto& page : layout.pages) d.widths.push_back(page.width);
  return d;
}

// The editor's address is its owner key for looking up pictures in the page cache.
std::uint64_t ink_owner(const Editor& editor) { return reinterpret_cast<std::uintptr_t>(&editor); }

// The drawing commands go through the editor's one door.
InkRun ink_editor_run(Editor& editor) {
  // Holds the editor by reference, so the callback must not outlive it. A refusal is rewrapped as
  // a SessionError because the ink layer works with CommandResult.
  return [&editor](std::string_view id, const JsonValue& args) -> CommandResult {
    CommandAnswer answer = editor.run_command(id, args);
    if (!answer) return std::unexpected(SessionError::failed(answer.error()));
    return std::move(*answer);
  };
}

TableTool table_tool_of(TablePen pen) {
  switch (pen) {
    case TablePen::draw: return TableTool::pen;
    case TablePen::erase: return TableTool::eraser;
    case TablePen::off: break;
  }
  return TableTool::off;
}

TablePen table_pen_of(TableTool tool) {
  switch (tool) {
    case TableTool::pen: return TablePen::draw;
    case TableTool::eraser: return TablePen::erase;
    case TableTool::off: break;
  }
  return TablePen::off;
}

// The canvas keeps the table mode (the command entry switches it off after
// some commands); the drag belongs to the table tool's state.
TablePenState& synced_table_tool(Editor& editor) {
  // Call this before reading the tool. Ending the drag while the tool is off keeps an old drag
  // from resuming when the tool is chosen again.
  TablePenState& t = editor.ink_view.table;
  t.tool = table_tool_of(editor.canvas.table_pen);
  if (t.tool == TableTool::off) t.drag_active = false;
  return t;
}

// The overlay colours of the light and the dark look.
struct InkViewColours {
  ImU32 accent, error, secondary, icon;
};
// All these colours are opaque, where premultiplied and straight values are equal, so the accent
// can go both into the overlay and straight to the painter.
InkViewColours ink_view_colours(const Editor& editor) {
  if (editor.theme_mode == ThemeMode::dark)
    return {IM_COL32(0x7A, 0x93, 0xF0, 0xFF), IM_COL32(0xEE, 0x6A, 0x6A, 0xFF), IM_COL32(0xC8, 0xC8, 0xC8, 0xFF),
            IM_COL32(0xDD, 0xDD, 0xDD, 0xFF)};
  return {IM_COL32(0x3B, 0x5B, 0xDB, 0xFF), IM_COL32(0xD1, 0x3B, 0x3B, 0xFF), IM_COL32(0x61, 0x61, 0x61, 0xFF),
          IM_COL32(0x42, 0x42, 0x42, 0xFF)};
}

ImVec2 ink_vec(InkPoint p) { return {p.x, p.y}; }

void paint_ink_line(Painter& painter, const InkPolyline& line) {
  // The negated comparison also turns away a NaN width.
  if (line.points.empty() || !(line.width > 0) || (line.color >> 24) == 0) return;
  const ImU32 colour = ink_straight_colour(line.color);
  std::vector<InkPoint> pts = line.points;
  // Skipped when the ends already meet, which would add a segment of no length.
  if (line.closed && pts.size() > 1 && !(pts.front() == pts.back())) pts.push_back(pts.front());
  if (line.dashed) {
    for (const auto& [a, b] : dash_polyline(pts, line.dash, 3)) painter.line(a, b, colour, line.width);
    return;
  }
  for (std::size_t i = 1; i < pts.size(); ++i) painter.line(ink_vec(pts[i - 1]), ink_vec(pts[i]), colour, line.width);
}

void paint_ink_dot(Painter& painter, const InkDot& dot) {
  if (!(dot.radius > 0) || (dot.color >> 24) == 0) return;
  // A regular polygon of 16 sides stands in for the circle.
  constexpr int kSides = 16;
  ImVec2 pts[kSides];
  for (int i = 0; i < kSides; ++i) {
    const float a = 2 * std::numbers::pi_v<float> * float(i) / kSides;
    pts[i] = {dot.at.x + dot.radius * std::cos(a), dot.at.y + dot.radius * std::sin(a)};
  }
  painter.fill_polygon(pts, ink_straight_colour(dot.color));
}

void paint_ink_overlay(Painter& painter, const InkOverlay& overlay) {
  for (const InkPolyline& line : overlay.lines) paint_ink_line(painter, line);
  for (const InkDot& dot : overlay.dots) paint_ink_dot(painter, dot);
}

// The finished strokes go once the document changed again, ink is hidden,
// or their page's picture is no longer the one held when they were sent.
void drop_caught_up_strokes(InkView& v, const Session& s, const PageTextureCache& cache, std::uint64_t owner) {
  // The counter was read right after the last finished stroke, so a difference means a later edit,
  // such as an undo, that may have removed the ink; painting on could show strokes that no longer
  // exist.
  if (s.change_counter() != v.finished_change || s.view().hide_ink) {
    v.finished.clear();
    return;
  }
  std::erase_if(v.finished, [&](const FinishedInk& f) {
    const CachedPicture* held = cache.held(owner, f.stroke.page);
    // With no picture held the stroke stays painted. If none was held when it was sent, the first
    // to arrive replaces it; otherwise a picture with another key must come.
    return held != nullptr && (!f.picture_key || held->key != *f.picture_key);
  });
}

// Shared by the bar's frame and its contents, which have to agree for the buttons to fit.
constexpr float kReplayButton = 22, kReplayGap = 6, kReplayPadX = 8, kReplayPadY = 6;

}  // namespace

// Divides each channel by alpha with rounding: 100 at alpha 128 gives (25500 + 64) / 128 = 199.
// The cap at 255 keeps a channel larger than its alpha from spilling into the next byte.
ImU32 ink_straight_colour(std::uint32_t c) {
  const std::uint32_t a = c >> 24;
  if (a == 0) return 0;
  if (a == 255) return c;
  const auto un = [a](std::uint32_t v) { return std::min<std::uint32_t>(255, (v * 255 + a / 2) / a); };
  return (a << 24) | (un((c >> 16) & 0xFF) << 16) | (un((c >> 8) & 0xFF) << 8) | un(c & 0xFF);
}

std::vector<std::pair<ImVec2, ImVec2>> dash_polyline(std::span<const InkPoint> points, float on, float off) {
  std::vector<ImVec2> path;
  path.reserve(points.size());
  for (const InkPoint& p : points) path.emplace_back(p.x, p.y);
  return dashes_along(path, on, off);
}

namespace {

// One frame of the pointer for the drawing tools; true when one took it.
bool ink_view_pointer(Editor& editor, const PageTextureCache& cache, const PointerFrame& pointer, const InkFrame& frame) {
  InkView& v = editor.ink_view;
  Session& s = *editor.session;
  Canvas& canvas = editor.canvas;
  // Without a known canvas rectangle, hovering alone decides.
  const bool over = pointer.hovered && pointer.pos.has_value() &&
                    (!canvas.canvas_rect || canvas.canvas_rect->contains(pointer.pos->first, pointer.pos->second));
  std::optional<InkPoint> pos;
  if (pointer.pos) pos = InkPoint{pointer.pos->first, pointer.pos->second};
  // Called once a tool has taken the pointer, so a press that drawing leaves alone does not move
  // the focus from here.
  const auto take_focus = [&] {
    if (pointer.pressed && over) {
      canvas.has_focus = true;
      canvas.menu_open = false;
    }
  };

  TablePenState& table = synced_table_tool(editor);
  // The table tool comes first: while it is on, the ink layer gets no pointer input.
  if (table.tool != TableTool::off) {
    // The focus passed on is the one from before this press, as take_focus runs afterwards.
    const TablePointerState tp{pointer.pressed, pointer.down, pointer.released, over, false, canvas.has_focus, pos};
    std::string status;
    (void)table_tool_input(table, tp, frame, ink_editor_run(editor), status);
    // A gesture's command may have switched the tool off (the command entry does that).
    if (editor.canvas.table_pen != TablePen::off) editor.canvas.table_pen = table_pen_of(table.tool);
    if (!status.empty()) editor.set_status_owned(std::move(status));
    take_focus();
    return true;
  }

  std::optional<InkStrokeDraft> ending;
  // Copied now because ink_pointer moves the draft out on release, and the copy is what stays on
  // screen.
  if (pointer.released && v.ink.stroke) ending = *v.ink.stroke;
  bool stored = false;
  const InkRun door = ink_editor_run(editor);
  const InkRun run = [&](std::string_view id, const JsonValue& args) {
    CommandResult r = door(id, args);
    // A refused stroke must not linger on the page, so success is noted here and tested below.
    if (id == "draw.stroke" && r) stored = true;
    return r;
  };
  const InkPointerState ip{pointer.pressed, pointer.down, pointer.released, over, pos};
  const bool took = ink_pointer(v.ink, s, ip, frame, run);
  if (stored && ending && !s.view().hide_ink) {
    // This picture was made without the new stroke; its key is remembered so that the next one can
    // be told apart.
    const CachedPicture* held = cache.held(ink_owner(editor), ending->page);
    std::optional<std::uint64_t> key;
    if (held != nullptr) key = held->key;
    v.finished.push_back({std::move(*ending), key});
    // Read after the command, so the stroke's own change does not count as a later edit. It also
    // renews the mark for strokes still waiting, which is why drop_caught_up_strokes must run
    // after the pointer step.
    v.finished_change = s.change_counter();
  }
  if (took) take_focus();
  return took;
}

}  // namespace

bool ink_view_took_pointer(const Editor& editor) { return editor.ink_view.took_pointer; }

bool paint_ink_view(Editor& editor, Painter& painter, const PageTextureCache& cache, std::span<const Box> pages,
                    const DocumentLayout& layout, float scale, const PointerFrame& pointer, double time) {
  InkView& v = editor.ink_view;
  Session& s = *editor.session;
  // The first frame has no earlier time to measure from, so the replay clock stands still.
  const float dt = v.last_time ? float(time - *v.last_time) : 0.0f;
  v.last_time = time;
  const bool again = tick_ink_replay(v.ink, s, dt, ink_editor_run(editor));

  // Needs a name of its own, since the frame below refers to its vectors.
  const InkFrameData data = ink_frame_data(pages, layout, scale);
  const InkFrame frame = data.frame();
  // The pointer first, so the shapes show this frame's point.
  v.took_pointer = !editor.canvas.autoscroll.input_taken && ink_view_pointer(editor, cache, pointer, frame);
  const InkViewColours colours = ink_view_colours(editor);
  drop_caught_up_strokes(v, s, cache, ink_owner(editor));
  // Painted before the overlay, so the replay, lasso and current stroke lie on top.
  if (!v.finished.empty()) {
    InkOverlay done;
    for (const FinishedInk& f : v.finished) ink_draft_shapes(f.stroke, s, frame, done);
    paint_ink_overlay(painter, done);
  }
  paint_ink_overlay(painter, ink_overlay(v.ink, s, frame, colours.accent));

  // Synced again because this frame's gesture may have run a command that switched the tool off.
  const TablePenState& table = synced_table_tool(editor);
  if (table.tool != TableTool::off) {
    std::optional<InkPoint> at;
    if (pointer.pos) at = InkPoint{pointer.pos->first, pointer.pos->second};
    const TableToolOverlay t = table_tool_overlay(table, s, frame, at, colours.error, colours.accent, colours.secondary);
    for (const InkPolyline& line : t.lines) paint_ink_line(painter, line);
    if (t.icon) {
      const auto [corner, eraser] = *t.icon;
      paint_command_icon(painter, {{corner.x, corner.y}, {corner.x + 16, corner.y + 16}}, eraser ? "eraser" : "pencil",
                         colours.icon, colours.accent);
    }
  }
  // Only a running replay asks for another frame; drawing is redrawn by its own input.
  return again;
}

bool ink_view_key(Editor& editor, Key key) {
  InkView& v = editor.ink_view;
  Session& s = *editor.session;
  const InkKey k = key == Key::Escape      ? InkKey::Escape
                   : key == Key::Delete    ? InkKey::Delete
                   : key == Key::Backspace ? InkKey::Backspace
                                           : InkKey::Other;
  // The replay and the lasso selection come first, so Escape reaches the tools below only when
  // neither is there.
  if (ink_key(v.ink, s, k, ink_editor_run(editor))) return true;
  if (key != Key::Escape) return false;
  if (editor.canvas.table_pen != TablePen::off) {
    // The canvas mode and the tool's state are cleared together, so nothing of the drag stays
    // behind until the next sync.
    editor.canvas.table_pen = TablePen::off;
    v.table.tool = TableTool::off;
    v.table.drag_active = false;
    return true;
  }
  if (s.view().draw.mode.tool != DrawTool::Select) {
    // Dropping the draft first means that a half-drawn stroke is not stored.
    v.ink.stroke.reset();
    (void)editor.run_command("draw.select", JsonValue::object());
    return true;
  }
  return false;
}

// Lists the cases in which ink_view_key would take Escape, without acting on them; a new case
// there needs one here too.
bool ink_view_holds_escape(const Editor& editor) {
  const Session& s = *editor.session;
  return s.ink().replaying || editor.canvas.table_pen != TablePen::off || s.view().draw.mode.tool != DrawTool::Select ||
         current_lasso_selection(s).has_value();
}

bool canvas_holds_escape(const Editor& editor) {
  // A header, footer or note being edited: Escape goes back to the body
  // first (the key chain closes it), and only the next one leaves.
  const Selection& selection = editor.session->selection();
  // Applies to a bare caret outside the body; a selected range there does not hold Escape by
  // itself.
  if (selection.collapsed() && !selection.focus.story.is_body()) return true;
  // A text box being edited: Escape selects the box first.
  if (text_box_of_focus(editor)) return true;
  // An equation being edited: Escape leaves the equation for the text.
  if (editor.session->equation_edit()) return true;
  // Besides drawing, autoscroll and the crop, object, ruler and table drags under way each hold
  // the key.
  return ink_view_holds_escape(editor) || editor.canvas.autoscroll.active || editor.object_drag.has_value() ||
         editor.crop.mode.has_value() || editor.crop.drag.has_value() || editor.ruler.handle.has_value() ||
         editor.ruler.tab.has_value() || editor.table_border_drag.has_value() || editor.table_drag.has_value();
}

std::optional<JsonValue> table_tool_switch(Editor& editor, std::string_view id, const JsonValue& args) {
  TablePenState& table = synced_table_tool(editor);
  std::optional<TableToolSwitch> answer = table_tool_command(table, id, args);
  // The command is not a switch of the table tool, so the mode stays as it was and the caller goes
  // on.
  if (!answer) return std::nullopt;
  // Without this copy back, the next sync would restore the old mode from the canvas.
  editor.canvas.table_pen = table_pen_of(table.tool);
  if (answer->wants_focus) editor.canvas.focus_request = true;
  if (!answer->status.empty()) editor.set_status_owned(std::move(answer->status));
  return std::move(answer->result);
}

std::optional<std::string_view> replay_bar_contents(Ui& ui, bool playing, std::uint64_t current, std::uint64_t total) {
  // The gap belongs to the shared layout state, so it is put back before returning.
  const float gap = ui.gap;
  ui.gap = kReplayGap;
  std::optional<std::string_view> action;
  for (const ReplayBarItem& item : replay_bar_items(playing, current, total)) {
    if (item.icon.empty()) {
      const ImVec2 size = ui.painter.text_size(item.label);
      const Response r = ui.item("inkReplay:counter", {size.x, kReplayButton});
      // Centres the label beside the buttons: a text 14 high in the 22 high row starts 4 below its
      // top.
      ui.painter.text({r.rect.min.x, (r.rect.min.y + r.rect.max.y - size.y) / 2}, item.label, ui.palette.text);
    } else if (icon_button(ui, item.icon, tr(item.tooltip)).clicked) {
      // The items vanish with the loop, but the action views a string literal and stays valid for
      // the caller.
      action = item.action;
    }
  }
  ui.gap = gap;
  return action;
}

std::optional<Rect> ink_replay_bar_rect(const Editor& editor, Painter& painter, const Rect& canvas) {
  const InkReplay& r = editor.ink_view.ink.replay;
  if (!r.timeline) return std::nullopt;
  const std::string label = replay_bar_items(r.playing, replay_strokes_begun(r), r.timeline->size())[3].label;
  // Four buttons, the label, the four gaps between five items and the padding at both ends: a
  // label 80 wide gives 88 + 80 + 24 + 16 = 208.
  const float width = 4 * kReplayButton + painter.text_size(label).x + 4 * kReplayGap + 2 * kReplayPadX;
  const float height = kReplayButton + 2 * kReplayPadY;
  const float cx = (canvas.min.x + canvas.max.x) / 2, bottom = canvas.max.y - 18;
  return Rect{{cx - width / 2, bottom - height}, {cx + width / 2, bottom}};
}

void show_ink_replay_bar(Ui& ui, Editor& editor, const Rect& canvas) {
  const std::optional<Rect> area = ink_replay_bar_rect(editor, ui.painter, canvas);
  if (!area) return;
  InkReplay& r = editor.ink_view.ink.replay;
  ui.painter.fill_rect(*area, ui.palette.popup_fill, 4);
  ui.painter.stroke_rect(*area, ui.palette.popup_border, 1, 4);
  // The bar floats over the canvas, so the layout position is saved and restored to keep it from
  // shifting what is laid out next.
  const ImVec2 cursor = ui.cursor;
  const float row = ui.row_height;
  ui.cursor = {area->min.x + kReplayPadX, area->min.y + kReplayPadY};
  ui.row_height = 0;
  const std::optional<std::string_view> action =
      replay_bar_contents(ui, r.playing, replay_strokes_begun(r), r.timeline->size());
  ui.cursor = cursor;
  ui.row_height = row;
  if (!action) return;
  // Runs after the bar is drawn, because closing drops the timeline that the drawing reads.
  const bool again = apply_replay_action(editor.ink_view.ink, *action, ink_editor_run(editor));
  // A paused replay asks for no frames, so the host is woken to show the new position.
  if (again && editor.host.wake) editor.host.wake();
}

}  // namespace tavix::word::ui
