#include "word/ui/canvas/canvas_view.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>

#include "word/ui/canvas/detail/canvas_scrollbars.h"
#include "word/ui/canvas/detail/canvas_steps.h"
#include "word/ui/content_controls/controls_view.h"
#include "word/ui/objects/object_boxes.h"
#include "word/ui/objects/object_view.h"
#include "word/ui/canvas/page_look.h"
#include "word/ui/canvas/detail/page_marks.h"
#include "word/ui/canvas/detail/page_strips.h"
#include "word/ui/canvas/review_view.h"
#include "word/ui/tables/table_pointer.h"
#include "word/ui/tables/table_view.h"
#include "word/ui/i18n/texts.h"
#include "word/ui/interface_font.h"
#include "word/ui/canvas/menus.h"
#include "word/ui/mini_toolbar.h"
#include "word/ui/panes/panes.h"
#include "word/ui/access_tree.h"
#include "word/ui/ink/ink_canvas.h"
#include "word/ui/content_controls/form_fields_view.h"

namespace tavix::word::ui {

namespace {

std::uint64_t caret_key(const Session& session) {
  const Pos& p = session.selection().focus;
  std::uint64_t h = std::hash<std::uint64_t>{}(p.off) ^ (std::uint64_t(p.story.kind) << 56) ^ (std::uint64_t(p.story.part) << 40);
  for (auto i : p.path) h = h * 1099511628211ULL ^ i;
  // A move inside the equation being edited is a caret move too.
  if (session.equation_edit()) {
    h = h * 1099511628211ULL ^ (session.equation_caret().off + 1);
    for (const auto& step : session.equation_caret().path) h = (h * 1099511628211ULL ^ step.node) * 31 + step.child;
  }
  return h;
}

Rect screen_rect(float x0, float y0, float x1, float y1) { return Rect{ImVec2(x0, y0), ImVec2(x1, y1)}; }

// This frame's zoom gesture: with a factor over the canvas, the wheel's
// gathered scrolling stops and the view is zoomed by the factor from the
// last frame's scale (10-500 %), or in read mode the text sized (75-150 %).
// The anchor, outside read mode, is the point of the page nearest the
// pointer that lies under it.
std::optional<ZoomAnchor> zoom_gesture(Editor& editor, const CanvasFrame& frame) {
  Canvas& canvas = editor.canvas;
  const float f = wheel_zoom_factor(canvas.wheel, frame.wheel, editor.animations_mode != AnimationsMode::off);
  const auto& pointer = frame.pointer.pos;
  if (!(std::fabs(f - 1) > 0.001f) || !pointer || !std::isfinite(pointer->first) || !std::isfinite(pointer->second) ||
      !frame.rect.contains(pointer->first, pointer->second))
    return std::nullopt;
  canvas.wheel.pending = {0, 0};
  canvas.wheel.kinetic = KineticScroll{};
  const double zoom = double(canvas.scale) / double(kPixelsPerPoint) * f * 100;
  if (!std::isfinite(zoom)) return std::nullopt;
  if (editor.session->view().read_mode) {
    (void)editor.run_command("view.readTextSize", JsonValue{{"value", std::clamp(zoom, 75.0, 150.0)}});
    return std::nullopt;
  }
  std::optional<ZoomAnchor> anchor;
  if (const auto i = nearest_box(canvas.page_rects, pointer->first, pointer->second)) {
    const Box& r = canvas.page_rects[*i];
    const auto layout = editor.session->layout();
    const float width = *i < layout->pages.size() ? layout->pages[*i].width : 0;
    const float s = width > 0 ? r.width() / width : canvas.scale;
    if (s > 0 && std::isfinite(s))
      anchor = ZoomAnchor{*i, (pointer->first - r.x0) / s, (pointer->second - r.y0) / s, *pointer};
  }
  (void)editor.run_command("view.zoom", JsonValue{{"value", std::clamp(zoom, 10.0, 500.0)}});
  return anchor;
}

// Sizes the reading pages; the reading place to show again once the pages
// are laid out for a new size (none when nothing was relaid out).
std::optional<Pos> size_reading_pages(Editor& editor, const CanvasFrame& frame, CanvasFrameResult& result) {
  Canvas& canvas = editor.canvas;
  const auto& view = editor.session->view();
  if (!view.read_mode) {
    canvas.read_size_watch.reset();
    canvas.reading_anchor.reset();
    canvas.pending_read_page.reset();
    return std::nullopt;
  }
  const float W = frame.rect.width(), H = frame.rect.height();
  const bool first = !canvas.read_size_watch;
  auto& watch = canvas.read_size_watch;
  const float dw = watch ? W - watch->width : 0, dh = watch ? H - watch->height : 0;
  if (!watch || dw * dw + dh * dh > 0.5f) watch = Canvas::ReadSizeWatch{W, H, frame.time};
  const bool forced = std::exchange(canvas.reading_view_changed, false);
  const auto [pw, ph] = read_page_size(W, H, view.reading_text_scale, view.reading_column_width);
  if (!(std::fabs(pw - view.reading_page_width) > 0.5f || std::fabs(ph - view.reading_page_height) > 0.5f)) {
    // The same size, but the text size or the column width changed.
    return forced && !first ? canvas.reading_anchor : std::nullopt;
  }
  if (!forced && !first && frame.time - watch->time < 0.16) {
    result.repaint = true;
    return std::nullopt;
  }
  editor.session->set_reading_page_size(pw, ph);
  if (first) {
    canvas.reveal_caret = true;
    return std::nullopt;
  }
  canvas.reveal_caret = false;
  return canvas.reading_anchor;
}

// The reading place of read-mode page `k`: where its first body line
// begins, else the start of its first body block.
std::optional<Pos> reading_place(const tavix::word::DocumentLayout& layout, std::size_t k) {
  if (k >= layout.pages.size()) return std::nullopt;
  for (const tavix::word::layout::LayoutBlock& item : layout.pages[k].items) {
    const auto* lines = item.as<tavix::word::layout::LinesItem>();
    if (lines && lines->story == StoryRef::body() && lines->para && lines->l0 < lines->para->lines.size())
      return Pos{StoryRef::body(), lines->path, lines->para->lines[lines->l0].start};
  }
  return Pos::body_start_of_block(std::uint32_t(layout.pages[k].first_block), 0);
}

}  // namespace

void canvas_keys_step(CanvasPass& pass) {
  Editor& editor = pass.editor;
  Canvas& canvas = editor.canvas;
  const CanvasFrame& frame_whole = pass.whole;
  // Keys belong to the canvas while it holds the focus and no dialog is
  // open: a dialog's Backspace edits its field, never the page behind it.
  const bool takes_keys =
      canvas.has_focus && !editor.dialog && !comment_box_has_focus(editor) && !editor.panes.search_focus;
  pass.takes_keys = takes_keys;
  if (takes_keys)
    handle_canvas_keys(
        editor,
        take_form_field_keys(editor, take_control_keys(editor, consume_autoscroll_escape(canvas.autoscroll, frame_whole.keys))),
        frame_whole.mods);
  else
    editor.keys.alt_code_digits.clear();
  // A composition the input method ended while the keys were elsewhere is
  // not left on the page.
  if (!takes_keys)
    for (const KeyEvent& key : frame_whole.keys)
      if (const auto* preedit = std::get_if<ImePreedit>(&key); preedit && preedit->text.empty())
        editor.keys.ime_preedit.clear();
  // Characters typed that the interface's fonts lack bring the fallback
  // faces that have them into the fonts, which the window builds again
  // before the next frame.
  for (const KeyEvent& key : frame_whole.keys) {
    const std::string* typed = nullptr;
    if (const auto* t = std::get_if<TextInput>(&key)) typed = &t->text;
    else if (const auto* p = std::get_if<PasteInput>(&key)) typed = &p->text;
    if (typed && add_interface_fallbacks_for(*typed)) pass.result.repaint = true;
  }
}

void canvas_sizes_step(CanvasPass& pass) {
  Editor& editor = pass.editor;
  Session& session = *editor.session;
  const CanvasFrame& frame_whole = pass.whole;
  // A zoom gesture over the canvas (Ctrl with the wheel, a pinch) zooms
  // around the point under the pointer; in read mode it sizes the text.
  pass.anchor = zoom_gesture(editor, frame_whole);

  // Read mode: the reading pages follow the canvas's size (and the column
  // width and text size), once the size held still for 0.16 s.
  pass.reading_restore = size_reading_pages(editor, frame_whole, pass.result);

  // Read mode shows whole reading columns only: the canvas narrows to as
  // many as fit and stands centred in the frame.
  if (session.view().read_mode) {
    pass.narrowed = frame_whole;
    pass.narrowed->rect = read_canvas_box(frame_whole.rect, session.view().reading_text_scale,
                                          session.view().reading_page_width);
  }
  pass.frame_in = pass.narrowed ? &*pass.narrowed : &frame_whole;
  editor.canvas.canvas_rect = pass.frame_in->rect;
}

void canvas_placement_step(CanvasPass& pass) {
  Canvas& canvas = pass.editor.canvas;
  Session& session = *pass.editor.session;
  const CanvasFrame& frame_in = *pass.frame_in;
  // Layout and placement.
  pass.layout = session.layout();
  const auto& layout = pass.layout;
  auto sizes = page_sizes(*layout);
  // The vertical scroll bar's band is left out of the view except in read
  // mode; a horizontal bar, when the content is wider than the view, takes
  // its height from the view and the pages are placed again for it.
  const PlacementView placement = placement_view(session);
  const bool vertical_bar = !session.view().read_mode;
  float& vw = pass.vw;
  float& vh = pass.vh;
  vw = std::max(frame_in.rect.width() - (vertical_bar ? kScrollBarSize : 0), 0.f);
  vh = std::max(frame_in.rect.height(), 0.f);
  PageGeometry& g = pass.g;
  g = place_pages(placement, sizes, vw, vh);
  const bool horizontal_bar = vertical_bar && g.content_width > vw + 0.5f && vh > kScrollBarSize;
  if (horizontal_bar) {
    vh -= kScrollBarSize;
    g = place_pages(placement, sizes, vw, vh);
  }
  pass.bars = scroll_bars_in(frame_in.rect, vertical_bar, horizontal_bar);
  canvas.viewport = pass.bars.view;
  if (std::fabs(g.scale - canvas.scale) > 1e-6f) pass.result.repaint = true;
  canvas.scale = g.scale;
  canvas.columns = g.columns;
  canvas.max_scroll = {std::max(g.content_width - vw, 0.f), std::max(g.content_height - vh, 0.f)};
  // Read mode after a relayout: back to the page that holds the reading place.
  if (pass.reading_restore && !g.boxes.empty())
    if (const auto box = layout->caret_box(*pass.reading_restore, 0); box && box->page < g.boxes.size()) {
      canvas.pending_read_page.reset();
      canvas.pending_scroll = std::pair{(g.boxes[0].x1 - g.boxes[0].x0 + kPageGap) * float(box->page), 0.f};
    }
  // The anchored point of the page stays under the pointer at the new zoom.
  const auto& anchor = pass.anchor;
  if (anchor && anchor->page < g.boxes.size() && anchor->page < layout->pages.size()) {
    const Box& b = g.boxes[anchor->page];
    const float width = layout->pages[anchor->page].width;
    const float s = width > 0 ? b.width() / width : g.scale;
    canvas.pending_scroll = std::pair{b.x0 + anchor->x * s - (anchor->pointer.first - frame_in.rect.x0),
                                      b.y0 + anchor->y * s - (anchor->pointer.second - frame_in.rect.y0)};
  }

  // The scroll bars take the pointer first; while they hold it the pages
  // see no pointer at all. `frame` is the input the rest of the frame sees.
  pass.bar_step = scroll_bars_pointer(canvas.scroll_grab, pass.bars, frame_in.pointer, canvas.scroll_offset,
                                      canvas.max_scroll, canvas.selecting);
  if (pass.bar_step.holds_pointer) {
    pass.masked = frame_in;
    pass.masked->pointer = PointerFrame{.mods = frame_in.pointer.mods, .time = frame_in.pointer.time};
    pass.masked->pointer.hovered = false;
  }
  pass.frame = pass.masked ? &*pass.masked : &frame_in;
}

void canvas_scroll_step(CanvasPass& pass) {
  Editor& editor = pass.editor;
  Canvas& canvas = editor.canvas;
  Session& session = *editor.session;
  const CanvasFrame& frame_in = *pass.frame_in;
  const CanvasFrame& frame = *pass.frame;
  const auto& layout = pass.layout;
  const PageGeometry& g = pass.g;
  CanvasFrameResult& result = pass.result;
  // The caret.
  auto& caret = pass.caret;
  caret = layout->caret_box(session.selection().focus, canvas.page_hint);
  if (caret && (session.selection().collapsed() || !session.selection_is_whole_story())) canvas.page_hint = caret->page;
  pass.caret_key = caret_key(session);
  if (canvas.last_caret_key != pass.caret_key) {
    canvas.last_caret_key = pass.caret_key;
    canvas.caret_moved_at = frame.time;
  }

  // Scrolling: a pending offset, the caret brought into view, the wheel,
  // drag autoscroll and middle-button autoscroll.
  auto [sx, sy] = pass.bar_step.offset;
  if (canvas.scroll_to_caret) {
    canvas.reveal_caret = true;
    canvas.scroll_to_caret = false;
  }
  if (canvas.pending_scroll) {
    std::tie(sx, sy) = *canvas.pending_scroll;
    canvas.pending_scroll.reset();
  } else if (canvas.reveal_caret && caret && caret->page < g.boxes.size()) {
    const Box& b = g.boxes[caret->page];
    float top = b.y0 + caret->y * g.scale - 60, bottom = b.y0 + (caret->y + caret->height) * g.scale + 60;
    float left = b.x0 + caret->x * g.scale - 40, right = b.x0 + caret->x * g.scale + 40;
    if (top < sy) sy = top;
    else if (bottom > sy + pass.vh) sy = bottom - pass.vh;
    if (left < sx) sx = left;
    else if (right > sx + pass.vw) sx = right - pass.vw;
  }
  canvas.reveal_caret = false;
  pass.hovered = frame.pointer.pos && frame.rect.contains(frame.pointer.pos->first, frame.pointer.pos->second);
  // The wheel scrolls over the scroll bars too.
  const auto& wheel_at = frame_in.pointer.pos;
  const bool wheel_over = wheel_at && frame.rect.contains(wheel_at->first, wheel_at->second);
  // Read mode turns pages with the wheel (a touchpad's points gathered, a
  // page per 55) instead of scrolling; elsewhere the gathered points go.
  std::int32_t wheel_pages = 0;
  if (session.view().read_mode) wheel_pages = wheel_page_steps(wheel_over, canvas.wheel_accum, frame.wheel);
  else canvas.wheel_accum = 0;
  if (!session.view().read_mode &&
      (wheel_over || canvas.wheel.kinetic.flinging || canvas.wheel.pending != Vec2{0, 0})) {
    float line = wheel_step(g.scale);
    Vec2 d = wheel_scroll_delta(canvas.wheel, frame.wheel, wheel_over, editor.animations_mode != AnimationsMode::off,
                                line, pass.vh);
    sx -= d.first;
    sy -= d.second;
    if (canvas.wheel.kinetic.flinging || canvas.wheel.pending != Vec2{0, 0}) result.repaint = true;
  }
  if (canvas.selecting && frame.pointer.down && frame.pointer.pos) {
    float dt = std::isfinite(frame.wheel.since_previous) ? frame.wheel.since_previous : 0;
    float dy = drag_autoscroll_delta(frame.pointer.pos->second, frame.rect.y0, frame.rect.y1, dt);
    sy -= dy;
    if (dy != 0) result.repaint = true;
  }
  if (editor.dialog || session.view().read_mode) {
    reset_autoscroll(canvas.autoscroll);
  } else {
    auto step = autoscroll_step(canvas.autoscroll, frame.autoscroll, frame.rect, frame.rect);
    sy -= step.delta.second;
    result.repaint = result.repaint || step.repaint;
  }
  // Read mode: the strip glides towards the page a turn asked for.
  canvas.page_count = g.boxes.size();
  canvas.read_pitch = session.view().read_mode && !g.boxes.empty() ? g.boxes[0].x1 - g.boxes[0].x0 + kPageGap : 0;
  if (!session.view().read_mode) canvas.pending_read_page.reset();
  if (wheel_pages != 0) turn_read_pages(editor, wheel_pages);
  if (canvas.pending_read_page) {
    const float target =
        std::min(float(*canvas.pending_read_page) * canvas.read_pitch, canvas.max_scroll.first);
    const bool animated = editor.animations_mode != AnimationsMode::off;
    const float dt = std::isfinite(frame.wheel.since_previous) ? std::clamp(frame.wheel.since_previous, 0.f, 0.1f) : 0;
    sx = read_glide_step(sx, target, dt, animated);
    if (sx == target) canvas.pending_read_page.reset();
    else result.repaint = true;
  }
  sx = std::clamp(sx, 0.f, canvas.max_scroll.first);
  sy = std::clamp(sy, 0.f, canvas.max_scroll.second);
  canvas.scroll_offset = {sx, sy};
  // Read mode: the reading place is where the page in view begins.
  if (session.view().read_mode && canvas.read_pitch > 0 && std::isfinite(canvas.read_pitch) && !layout->pages.empty()) {
    const double q = std::round(double(sx) / double(canvas.read_pitch));
    const std::size_t k = std::size_t(std::clamp(std::isfinite(q) ? q : 0.0, 0.0, double(layout->pages.size() - 1)));
    canvas.reading_anchor = reading_place(*layout, k);
  }
  // While the vertical thumb is dragged, the page at the top of the view.
  canvas.scrollbar_page.reset();
  if (pass.bar_step.dragging_vertical && !layout->pages.empty() && !g.boxes.empty())
    canvas.scrollbar_page = page_at_view_top(g, sy, layout->pages.size());
}

void canvas_paint_pages_step(CanvasPass& pass) {
  Editor& editor = pass.editor;
  Canvas& canvas = editor.canvas;
  Session& session = *editor.session;
  Painter& painter = pass.painter;
  PageTextureCache& cache = pass.cache;
  const CanvasPalette& palette = pass.palette;
  const CanvasFrame& frame = *pass.frame;
  const auto& layout = pass.layout;
  const PageGeometry& g = pass.g;
  CanvasFrameResult& result = pass.result;
  const auto [sx, sy] = canvas.scroll_offset;
  // Pages.
  painter.push_clip(screen_rect(frame.rect.x0, frame.rect.y0, frame.rect.x1, frame.rect.y1));
  // Focus mode dims everything around the pages.
  painter.fill_rect(screen_rect(frame.rect.x0, frame.rect.y0, frame.rect.x1, frame.rect.y1),
                    session.view().focus_mode ? palette.focus_background : palette.background);
  float ox = frame.rect.x0 - sx, oy = frame.rect.y0 - sy;
  canvas.page_rects.clear();
  // The view's look: a change of it renders every page again.
  const bool hf_look = header_footer_look(session, *layout, canvas.page_hint);
  pass.hf_look = hf_look;
  const std::optional<DraggedObject> dragged = dragged_object(editor);
  const std::uint64_t view_key = view_fingerprint(session, hf_look, dragged);
  pass.view_key = view_key;
  // Page fingerprints hold for one layout.
  if (canvas.fingerprint_layout != layout) {
    canvas.fingerprint_layout = layout;
    canvas.page_fingerprints.assign(layout->pages.size(), std::nullopt);
    canvas.paragraph_dumps.forget_gone();
  }
  auto fingerprint_of = [&](std::size_t i) {
    std::optional<std::uint64_t>& memo = canvas.page_fingerprints[i];
    if (!memo) memo = page_fingerprint(layout->pages[i], session.document(), session.change_counter(), canvas.paragraph_dumps);
    return *memo;
  };
  const float ppp = frame.physical_pixels_per_point > 0 ? frame.physical_pixels_per_point : 1;
  pass.ppp = ppp;
  const float max_side = float(std::clamp<std::uint32_t>(frame.max_texture_side, 1, render::MAX_PIXMAP_SIDE));
  const float want = g.scale * ppp;
  const std::uint64_t owner = reinterpret_cast<std::uintptr_t>(&editor);
  pass.owner = owner;
  std::shared_ptr<const Document> snapshot;  // one copy for every page queued this frame
  std::uint64_t source_page = 0;              // the page a render is being asked for
  auto source = [&] {
    if (!snapshot) snapshot = std::make_shared<const Document>(session.document());
    return RenderSource{snapshot, layout, page_render_options(session, hf_look, dragged, source_page)};
  };
  const Rect view = screen_rect(frame.rect.x0, frame.rect.y0, frame.rect.x1, frame.rect.y1);
  StripFrame strips{owner, max_side, ppp, g.scale, view};
  bool& first_seen = pass.first_seen;
  auto mark_shown = [&](std::size_t i) {  // the pages painted: first..last
    if (!first_seen) result.first_page = i;
    first_seen = true;
    result.last_page = i;
  };
  for (std::size_t i = 0; i < g.boxes.size(); ++i) {
    const Box& b = g.boxes[i];
    Box screen{b.x0 + ox, b.y0 + oy, b.x1 + ox, b.y1 + oy};
    if (i >= layout->pages.size()) {
      canvas.page_rects.push_back(screen);
      continue;
    }
    const layout::LayoutPage& laid = layout->pages[i];
    const float render_scale = page_render_scale(want, max_side, laid.width);
    const bool tiled = page_is_tiled(render_scale, laid.height, max_side);
    if (tiled) cache.drop(owner, i);  // a page turned tall loses its whole picture
    // Pages within 200 pixels of the view (their visible band) get their
    // pictures before they scroll in; 4 pixels cover the edge.
    const std::pair<float, float> band = i < g.gaps.size() ? g.gaps[i] : std::pair{0.f, screen.height()};
    const bool visible = !(frame.rect.y0 - 200 > screen.y0 + band.second || screen.y0 + band.first > frame.rect.y1 + 200 ||
                           frame.rect.x0 - 200 > screen.x1 + 4 || screen.x0 - 4 > frame.rect.x1 + 200);
    source_page = i;
    if (tiled) {
      canvas.page_rects.push_back(screen);
      if (!visible) continue;
      mark_shown(i);
      const Rect r = screen_rect(screen.x0, screen.y0, screen.x1, screen.y1);
      const std::uint64_t key = picture_key(view_key, render_scale, fingerprint_of(i));
      painter.fill_rect(r, palette.paper);
      const StripsDrawn drawn = paint_page_strips(painter, cache, strips, i, laid, screen, band,
                                                  strip_key(key, max_side), render_scale, source);
      if (drawn.missing > 0) ++result.pages_waiting;
      else ++result.pages_drawn;
      result.repaint = result.repaint || drawn.repaint;
      painter.stroke_rect(r, palette.page_edge);
      continue;
    }
    // A page far from the view only keeps the picture it has; its key is
    // needed only to tell whether that picture is exact.
    const CachedPicture* held = cache.held(owner, i);
    if (!visible && held == nullptr) {
      canvas.page_rects.push_back(screen);
      continue;
    }
    const std::uint64_t key = picture_key(view_key, render_scale, fingerprint_of(i));
    // The look without the page: a held picture of it is painted again
    // only where the page changed.
    const CachedPicture* picture =
        visible ? cache.request(owner, i, key, render_scale, source, picture_key(view_key, render_scale, 0)) : held;
    // A picture of the page at the zoom's own scale, of the size the page
    // renders at now, lies on whole physical pixels at its pixel size (one
    // whose changed rows are being painted into it, too); any other is
    // stretched to the box.
    const auto fits = [&] {
      const render::PageRaster raster = render::page_raster(laid, render_scale);
      const render::RenderSize size = render::fit_render_size(raster.width, raster.height, raster.transform);
      return picture->width == size.width && picture->height == size.height;
    };
    const bool exact = picture && exact_render_scale(render_scale, want) && (picture->key == key || fits());
    const Box placed = exact ? exact_picture_box(screen, picture->width, picture->height, ppp) : screen;
    canvas.page_rects.push_back(placed);
    if (!visible) continue;
    mark_shown(i);
    const Rect r = screen_rect(placed.x0, placed.y0, placed.x1, placed.y1);
    if (picture && picture->texture) {
      painter.image(r, picture->texture);
      ++result.pages_drawn;
      if (picture->key != key) result.repaint = true;
    } else {
      painter.fill_rect(r, palette.paper);
      ++result.pages_waiting;
      result.repaint = true;
    }
    painter.stroke_rect(r, palette.page_edge);
  }
  // Strips the view no longer wants are freed at the end of the frame.
  cache.keep_strips(owner, strips.seen);
  if (cache.pending() > 0) result.repaint = true;
}

float canvas_page_scale(const CanvasPass& pass, std::uint64_t page) {
  const Canvas& canvas = pass.editor.canvas;
  const auto& layout = pass.layout;
  if (page >= canvas.page_rects.size() || page >= layout->pages.size() || !(layout->pages[page].width > 0))
    return pass.g.scale;
  return canvas.page_rects[page].width() / layout->pages[page].width;
}

PlacedPages canvas_placed_pages(const CanvasPass& pass) {
  return PlacedPages{pass.editor.canvas.page_rects,
                     [&pass](std::uint64_t page) { return canvas_page_scale(pass, page); },
                     pass.first_seen ? pass.result.first_page : 1, pass.first_seen ? pass.result.last_page : 0};
}

void canvas_paint_marks_step(CanvasPass& pass) {
  Editor& editor = pass.editor;
  Canvas& canvas = editor.canvas;
  Session& session = *editor.session;
  Painter& painter = pass.painter;
  const CanvasPalette& palette = pass.palette;
  const CanvasFrame& frame = *pass.frame;
  const auto& layout = pass.layout;
  const PageGeometry& g = pass.g;
  CanvasFrameResult& result = pass.result;
  // The gridlines over the pages in view.
  const PlacedPages placed = canvas_placed_pages(pass);
  pass.mark_colours = MarkColours{session.view().dark_mode ? palette.grid_line_dark : palette.grid_line,
                                  session.view().dark_mode ? palette.accent_dark : palette.accent};
  paint_layout_gridlines(painter, session, *layout, placed, pass.mark_colours);
  if (session.view().table_gridlines) paint_table_gridlines(painter, *layout, placed, pass.mark_colours);

  // Find highlights and the selection over the pages.
  std::vector<Rect> painted;
  auto paint_rects = [&](const auto& rects, ImU32 colour) {
    painted.clear();
    for (const auto& sr : rects) {
      if (sr.page >= canvas.page_rects.size() || sr.page < result.first_page || sr.page > result.last_page) continue;
      const Box& page = canvas.page_rects[sr.page];
      const float k = canvas_page_scale(pass, sr.page);
      const Rect r = screen_rect(page.x0 + sr.rect.x * k, page.y0 + sr.rect.y * k,
                                 page.x0 + (sr.rect.x + sr.rect.width) * k, page.y0 + (sr.rect.y + sr.rect.height) * k);
      painter.fill_rect(r, colour);
      painted.push_back(r);
    }
  };
  auto paint_range = [&](const Pos& a, const Pos& b, ImU32 colour) {
    paint_rects(layout->selection_rects(session.document(), a, b), colour);
  };
  if (session.find_state().highlight)
    for (const auto& match : session.find_highlights()) paint_range(match.start, match.end, palette.find_highlight);
  editor.mini_toolbar.anchor_rect.reset();
  if (!session.selection().collapsed()) {
    // Whole table rows and cell rectangles show as cell boxes.
    paint_rects(selection_paint_rects(session, *layout), palette.selection);
    // The mini toolbar sits by the selection's top-most visible line.
    editor.mini_toolbar.anchor_rect =
        mini_toolbar_anchor(painted, screen_rect(frame.rect.x0, frame.rect.y0, frame.rect.x1, frame.rect.y1));
  }
  if (editor.mini_toolbar.refocus_canvas) {
    editor.mini_toolbar.refocus_canvas = false;
    canvas.focus_request = true;
  }

  // The selected object's frame and handles, or the object being dragged.
  paint_object_overlay(editor, painter, *layout, canvas.page_rects, g.scale);
  paint_table_pointer(editor, painter, canvas.page_rects, *layout, g.scale);
  paint_table_feedback(editor, painter, canvas.page_rects, *layout, g.scale, frame.pointer);
}

void canvas_paint_caret_step(CanvasPass& pass) {
  Editor& editor = pass.editor;
  Canvas& canvas = editor.canvas;
  Session& session = *editor.session;
  Painter& painter = pass.painter;
  const CanvasFrame& frame = *pass.frame;
  const auto& layout = pass.layout;
  const auto& caret = pass.caret;
  const bool takes_keys = pass.takes_keys;
  CanvasFrameResult& result = pass.result;
  // The caret, gliding and blinking: inside the equation being edited, or
  // at the selection's focus, black or white against the page under it.
  std::optional<Rect> equation_caret_rect;
  const bool equation_caret = paint_equation_caret(
      painter, editor, *layout, canvas_placed_pages(pass), pass.view_key, pass.hf_look,
      canvas.has_focus ? caret_blink_opacity(frame.time - canvas.caret_moved_at, 0) : 0, &equation_caret_rect);
  // The input method's candidate window sits at the caret while the canvas
  // takes the keys (a dialog, a comment box or the search field holds them
  // otherwise), a selection's focus included.
  if (equation_caret && takes_keys && equation_caret_rect)
    result.input_method = InputMethodArea{*equation_caret_rect, *equation_caret_rect};
  if (!equation_caret && caret && caret->page < canvas.page_rects.size() && takes_keys) {
    const Box& page = canvas.page_rects[caret->page];
    const float k = canvas_page_scale(pass, caret->page);
    const Rect at{{page.x0 + caret->x * k, page.y0 + caret->y * k},
                  {page.x0 + caret->x * k + 1, page.y0 + (caret->y + caret->height) * k}};
    result.input_method = InputMethodArea{at, at};
  }
  if (!equation_caret && caret && session.selection().collapsed() && caret->page < canvas.page_rects.size() &&
      canvas.has_focus) {
    const Box& page = canvas.page_rects[caret->page];
    const float k = canvas_page_scale(pass, caret->page);
    GlideRect target{caret->x * k, caret->y * k, caret->x * k + std::max(caret->width * k, 1.5f),
                     (caret->y + caret->height) * k};
    bool animated = editor.caret_animation && editor.animations_mode != AnimationsMode::off;
    CaretGlideOutput out{target, 1, false};
    double since_move = frame.time - canvas.caret_moved_at;
    if (animated) {
      canvas.glide.duration = caret_glide_seconds();
      bool typed = !frame.keys.empty();
      bool pointed = frame.pointer.pressed || frame.pointer.down || frame.pointer.released;
      CaretGlideInput in{target,
                         {frame.rect.x0 - page.x0, frame.rect.y0 - page.y0, frame.rect.x1 - page.x0,
                          frame.rect.y1 - page.y0},
                         pass.caret_key,
                         caret->page,
                         frame.time,
                         frame.frame,
                         since_move,
                         true,
                         typed,
                         pointed};
      out = caret_glide_step(canvas.glide, in);
      if (out.animating) result.repaint = true;
    } else {
      out.opacity = caret_blink_opacity(since_move, 0);
    }
    const ImU32 caret_colour = caret_contrast_colour(editor, *layout, caret->page, pass.view_key, pass.hf_look,
                                                     caret->x + caret->width / 2, caret->y + caret->height / 2);
    if (out.opacity > 0) {
      ImU32 alpha = ImU32(std::clamp(out.opacity, 0.f, 1.f) * 255.f + 0.5f);
      ImU32 colour = (caret_colour & 0x00FFFFFFu) | (alpha << 24);
      painter.fill_rect(screen_rect(page.x0 + out.rect.x0, page.y0 + out.rect.y0, page.x0 + out.rect.x1,
                                    page.y0 + out.rect.y1),
                        colour);
    }
    // The input method's composition, at the caret in a face the caret's
    // height sets, underlined, in the caret's colour at full strength; the
    // fonts bring the faces it needs (the window builds them again before
    // the next frame).
    const std::string& preedit = editor.keys.ime_preedit;
    if (!preedit.empty() && takes_keys) {
      if (add_interface_fallbacks_for(preedit)) result.repaint = true;
      const float length = caret->height * k;
      const float size = length * 0.8f;
      const ImVec2 extent = painter.sized_text_size(preedit, size);
      const ImVec2 bottom_left{page.x0 + caret->x * k, page.y0 + caret->y * k + length};
      painter.sized_text(ImVec2(bottom_left.x, bottom_left.y - extent.y), preedit, caret_colour, size);
      painter.line(bottom_left, ImVec2(bottom_left.x + extent.x, bottom_left.y), caret_colour, 1);
    }
  }
}

void canvas_paint_overlays_step(CanvasPass& pass) {
  Editor& editor = pass.editor;
  Canvas& canvas = editor.canvas;
  Session& session = *editor.session;
  Painter& painter = pass.painter;
  const CanvasFrame& frame_in = *pass.frame_in;
  const CanvasFrame& frame = *pass.frame;
  const auto& layout = pass.layout;
  const PageGeometry& g = pass.g;
  paint_controls(editor, painter, *layout, canvas.page_rects, g.scale);
  paint_read_aloud(painter, editor, *layout, canvas_placed_pages(pass), pass.mark_colours);
  paint_form_fields(editor, painter, *layout, canvas.page_rects, g.scale);
  // Ink and the table pen over the pages.
  if (paint_ink_view(editor, painter, pass.cache, canvas.page_rects, *layout, g.scale, frame.pointer, frame.time))
    pass.result.repaint = true;
  // Comment and revision balloons in the markup column (they take the keys while a box has the focus).
  paint_review_balloons(editor, painter, canvas.page_rects, *layout, g.scale, frame.rect, frame.keys);
  painter.pop_clip();
  pass.bar_colours = session.view().dark_mode ? &pass.palette.scroll_bars_dark : &pass.palette.scroll_bars;
  const ScrollBarColours& bar_colours = *pass.bar_colours;
  painter.push_clip(screen_rect(frame.rect.x0, frame.rect.y0, frame.rect.x1, frame.rect.y1));
  paint_scroll_bars(painter, pass.bars, bar_colours, canvas.scroll_offset, canvas.max_scroll, canvas.scroll_grab,
                    frame_in.pointer.hovered ? frame_in.pointer.pos : std::nullopt);
  painter.pop_clip();
  // Middle-button autoscroll: its marker over the pages.
  paint_autoscroll_marker(painter, canvas.autoscroll, frame.rect, frame.rect, bar_colours.track, bar_colours.tip_text);
}

void canvas_focus_and_clicks_step(CanvasPass& pass) {
  Editor& editor = pass.editor;
  Canvas& canvas = editor.canvas;
  Session& session = *editor.session;
  const CanvasFrame& frame = *pass.frame;
  const PageGeometry& g = pass.g;
  const bool hovered = pass.hovered;
  const float ppp = pass.ppp;
  CanvasFrameResult& result = pass.result;
  // The pointer, unless middle-button autoscroll holds it: the gap between
  // pages, the text, the right click and the menu asked for from the keys.
  pass.now_layout = session.layout();
  const auto& now_layout = pass.now_layout;
  bool gap_click = false;
  if (!canvas.autoscroll.input_taken && hovered) {
    auto [px, py] = *frame.pointer.pos;
    std::vector<std::pair<float, float>> gaps = g.gaps;
    if (frame.pointer.click_count == 2) gap_click = gap_double_click(editor, canvas.page_rects, gaps, px, py);
    if (frame.pointer.secondary_clicked) {
      canvas.has_focus = true;
      right_click(editor, canvas.page_rects, *now_layout, g.scale, px, py);
      canvas.menu_open = true;
    }
    result.pointer_shape = pointer_shape(editor, canvas.page_rects, *now_layout, g.scale, px, py);
  }
  // A pen, the eraser, the lasso or the table tool takes the pointer from the text.
  const bool drawing = ink_view_took_pointer(editor);
  // A press on a balloon, or on the content-control overlay (a check box, a
  // drop-down), goes no further.
  const bool balloon_click = !drawing && !canvas.autoscroll.input_taken && !gap_click && hovered &&
                             review_balloon_pointer(editor, frame.pointer, result.pointer_shape);
  const bool overlay_click = control_pointer(
      editor, frame.pointer, !balloon_click && !drawing && !canvas.autoscroll.input_taken && !gap_click && hovered);
  const bool form_click =
      !overlay_click && form_field_pointer(editor, frame.pointer, *now_layout, canvas.page_rects, g.scale,
                                           !balloon_click && !drawing && !canvas.autoscroll.input_taken && !gap_click && hovered);
  const bool control_click = balloon_click || overlay_click || form_click;
  // Objects: selecting, moving, resizing and turning them.
  const bool object_click = !canvas.autoscroll.input_taken && !gap_click && !control_click && !drawing &&
                            object_canvas_pointer(editor, frame.pointer, frame.keys, *now_layout, canvas.page_rects,
                                                  g.scale, ppp, hovered, result.pointer_shape);
  if (object_click && frame.pointer.pressed && hovered) {
    canvas.has_focus = true;
    canvas.menu_open = false;
  }
  // Table lines: hover pointer, drags and double clicks.
  const bool table_took = !canvas.autoscroll.input_taken && !gap_click && !control_click && !object_click &&
                          !drawing &&
                          (table_pointer_input(editor, frame, canvas.page_rects, *now_layout, g.scale, result.pointer_shape) ||
                           table_mouse_input(editor, frame, canvas.page_rects, *now_layout, g.scale, result.pointer_shape));
  if (!canvas.autoscroll.input_taken && !gap_click && !control_click && !object_click && !drawing && !table_took) {
    if (frame.pointer.pressed && hovered) {
      canvas.has_focus = true;
      canvas.menu_open = false;
    }
    canvas_pointer_input(editor, frame.pointer, canvas.page_rects, *now_layout, g.scale);
  }
  // A press anywhere on the pages gives the canvas the keyboard, whichever
  // part took it (a table's border or strip, a balloon, a control, an
  // object, a drawing tool): a shortcut right after the click finds it.
  if (frame.pointer.pressed && hovered) canvas.has_focus = true;
}

void canvas_context_menu_step(CanvasPass& pass) {
  Editor& editor = pass.editor;
  Canvas& canvas = editor.canvas;
  CanvasFrameResult& result = pass.result;
  const auto& now_layout = pass.now_layout;
  if (canvas.menu_request || canvas.context_menu_request) {
    canvas.menu_request = canvas.context_menu_request = false;
    if (auto caret = caret_menu_point(editor, *now_layout)) {
      refresh_synonyms(editor);
      canvas.menu_pos = std::pair{caret->first.first, caret->first.second + caret->second};
      canvas.menu_open = true;
    }
  }
  if (canvas.focus_request) {
    canvas.has_focus = true;
    canvas.focus_request = false;
  }
  hand_over_pending_link(editor);
  if (pass.bar_step.holds_pointer) result.pointer_shape = PointerShape::arrow;
  if (canvas.autoscroll.active) result.pointer_shape = PointerShape::resize_vertical;
  if (pass.first_seen) pass.cache.trim(pass.owner, result.first_page, result.last_page);
}

void canvas_pointer_tips_step(CanvasPass& pass) {
  Editor& editor = pass.editor;
  Canvas& canvas = editor.canvas;
  Painter& painter = pass.painter;
  const CanvasFrame& frame_in = *pass.frame_in;
  const CanvasFrame& frame = *pass.frame;
  const auto& layout = pass.layout;
  const auto& now_layout = pass.now_layout;
  const PageGeometry& g = pass.g;
  const bool hovered = pass.hovered;
  const ScrollBarColours& bar_colours = *pass.bar_colours;
  // The page tip beside the pointer while the vertical thumb is dragged,
  // over everything else.
  if (canvas.scrollbar_page && frame_in.pointer.pos) {
    const std::string page = std::to_string(*canvas.scrollbar_page + 1);
    const std::string pages = std::to_string(layout->pages.size());
    paint_scroll_tip(painter, bar_colours, tr_fill(tr("Page {page} of {pages}"), {{"page", page}, {"pages", pages}}),
                     frame_in.pointer.pos->first - 16, frame_in.pointer.pos->second);
  }
  // The tip over a link under the resting pointer: where it leads and how to follow it.
  if (hovered && !frame.pointer.down && !canvas.selecting && !canvas.menu_open && !editor.dialog)
    if (const auto point = pointer_page_point(canvas.page_rects, *now_layout, g.scale, frame.pointer.pos->first,
                                              frame.pointer.pos->second))
      if (const auto at = now_layout->hit_test(point->page, point->x, point->y))
        if (const auto target = link_at(editor, *now_layout, point->page, at->pos, point->x, point->y)) {
          const auto [first, second] = link_tip_lines(editor, *target);
          const float x = frame.pointer.pos->first + 14, y = frame.pointer.pos->second + 20;
          const ImVec2 a = painter.text_size(first), b = painter.text_size(second);
          const Rect r{{x, y}, {x + std::max(a.x, b.x) + 12, y + a.y + b.y + 8}};
          painter.fill_rect(r, bar_colours.tip_fill, 3);
          painter.stroke_rect(r, bar_colours.tip_border, 1, 3);
          painter.text({x + 6, y + 3}, first, bar_colours.tip_text);
          painter.text({x + 6, y + 5 + a.y}, second, bar_colours.tip_text);
        }
}

void canvas_accessibility_step(CanvasPass& pass) {
  Editor& editor = pass.editor;
  Canvas& canvas = editor.canvas;
  // The accessibility tree of the pages in view, after this frame's keys and pointer.
  Accessibility* access = editor.host.accessibility;
  const std::uint64_t root = access_id(0, "canvas", std::array{pass.owner});
  if (const AccessTree* tree = update_document_accessibility(editor.access_cache, *editor.session, access && access->active(),
                                                             root, canvas.page_rects, pass.frame->rect))
    access->publish(*tree, editor.access_cache.generation, editor.document_display_name(), canvas.has_focus);
}

CanvasFrameResult show_canvas(Editor& editor, Painter& painter, PageTextureCache& cache, const CanvasFrame& frame,
                              const CanvasPalette& palette) {
  editor.canvas.canvas_rect = frame.rect;
  CanvasPass pass(editor, painter, cache, frame, palette);
  canvas_keys_step(pass);
  canvas_sizes_step(pass);
  canvas_placement_step(pass);
  canvas_scroll_step(pass);
  canvas_paint_pages_step(pass);
  canvas_paint_marks_step(pass);
  canvas_paint_caret_step(pass);
  canvas_paint_overlays_step(pass);
  canvas_focus_and_clicks_step(pass);
  canvas_context_menu_step(pass);
  canvas_pointer_tips_step(pass);
  canvas_accessibility_step(pass);
  return pass.result;
}

namespace {

// The page index under the strip's scroll position: halves away from zero,
// never negative, saturating.
std::uint64_t read_page_at(float x, float pitch) {
  const double q = std::round(double(x) / double(pitch));
  if (!(q > 0)) return 0;
  if (q >= 18446744073709551615.0) return std::numeric_limits<std::uint64_t>::max();
  return std::uint64_t(q);
}

}  // namespace

void turn_read_pages(Editor& editor, std::int32_t steps) {
  Canvas& c = editor.canvas;
  const float pitch = c.read_pitch;
  if (!(pitch > 0) || !std::isfinite(pitch)) return;
  const std::uint64_t current = c.pending_read_page.value_or(read_page_at(c.scroll_offset.first, pitch));
  const std::uint64_t last = c.page_count == 0 ? 0 : c.page_count - 1;
  const std::uint64_t by = std::uint64_t(steps < 0 ? -std::int64_t(steps) : std::int64_t(steps));
  std::uint64_t target = 0;
  if (steps < 0) target = current < by ? 0 : current - by;
  else target = current > std::numeric_limits<std::uint64_t>::max() - by ? std::numeric_limits<std::uint64_t>::max()
                                                                         : current + by;
  c.pending_read_page = std::min(last, target);
}

void turn_read_page(Editor& editor, int step) { turn_read_pages(editor, step < 0 ? -1 : +1); }

float read_glide_step(float x, float target, float dt, bool animated) {
  if (!animated) return target;
  if (!std::isfinite(x) || !std::isfinite(target)) return std::max(target, 0.f);
  const float next = x + (1 - std::exp(-18 * dt)) * (target - x);
  return std::fabs(target - next) <= 0.5f ? target : next;
}

std::uint64_t shown_read_page(const Editor& editor) {
  const float pitch = editor.canvas.read_pitch;
  if (!(pitch > 0) || !std::isfinite(pitch)) return 1;
  const double q = std::round(double(editor.canvas.scroll_offset.first) / double(pitch));
  return q < 0 || !std::isfinite(q) ? 1 : std::uint64_t(q) + 1;
}

void read_mode_page_bar(Ui& ui, Editor& editor, const Rect& canvas) {
  const Rect area{{canvas.max.x - 260, canvas.max.y - 38}, {canvas.max.x - 10, canvas.max.y - 6}};
  ui.painter.fill_rect(area, ui.palette.popup_fill, 4);
  ui.painter.stroke_rect(area, ui.palette.popup_border, 1, 4);
  const Canvas& c = editor.canvas;
  const std::uint64_t count = c.page_count;
  const std::uint64_t shown = std::max<std::uint64_t>(1, std::min(shown_read_page(editor), std::max<std::uint64_t>(count, 1)));
  const ImVec2 saved = ui.cursor;
  const float saved_row = ui.row_height;
  ui.cursor = {area.min.x + 6, area.min.y + 5};
  ui.row_height = 0;
  auto arrow = [&](std::string_view id, std::string_view label, bool enabled, std::string_view tip) {
    Response r = ui.item(id, {24, 22});
    if (enabled) button_background(ui, r.rect, r, false);
    const ImVec2 size = ui.painter.text_size(label);
    ui.painter.text({(r.rect.min.x + r.rect.max.x - size.x) / 2, (r.rect.min.y + r.rect.max.y - size.y) / 2}, label,
                    enabled ? ui.palette.text : ui.palette.text_disabled);
    ui.offer_hint(r, {std::string(tr(tip)), {}});
    return enabled && r.clicked;
  };
  const bool back = c.scroll_offset.first > 0.5f;
  const bool forward = c.max_scroll.first > c.scroll_offset.first + 0.5f;
  if (arrow("read:previous", "\u2039", back, "Previous Page")) turn_read_page(editor, -1);
  const std::string counter = std::to_string(shown) + " / " + std::to_string(count);
  const ImVec2 size = ui.painter.text_size(counter);
  ui.painter.text({ui.cursor.x + 4, area.min.y + (32 - size.y) / 2}, counter, ui.palette.text);
  ui.space(size.x + 8);
  if (arrow("read:next", "\u203A", forward, "Next Page")) turn_read_page(editor, +1);
  const std::string_view edit = tr("Edit Document");
  Response r = ui.item("read:edit", {ui.painter.text_size(edit).x + 14, 22});
  button_background(ui, r.rect, r, false);
  const ImVec2 es = ui.painter.text_size(edit);
  ui.painter.text({r.rect.min.x + 7, (r.rect.min.y + r.rect.max.y - es.y) / 2}, edit, ui.palette.text);
  if (r.clicked) (void)editor.run_command("view.printLayout", JsonValue::object());
  ui.cursor = saved;
  ui.row_height = saved_row;
}

}  // namespace tavix::word::ui
