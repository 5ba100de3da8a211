/*
 * Draws a horizontal and a vertical ruler along the edges of the page view and turns presses on
 * them into changes of margins, indents, tab stops and table columns. `show_ruled_canvas` takes
 * away the panes' room and reaches `show_ruled_view` directly or, for a split view, once per half.
 * There the canvas is drawn first, since it places the pages the rulers measure, and
 * `rulers_frame` then runs the steps over one `RulerPass`. Each step reads what earlier ones left
 * in the pass, so their order matters. Only `editor.ruler` carries a drag from frame to frame;
 * changes to the paragraph and page go through `Editor::run_command`.
 */
#include "word/ui/canvas/ruler.h"
#include "word/ui/canvas/detail/ruler_steps.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <variant>

#include "word/doc/numbers_in_text.h"
#include "word/engine/table_geometry.h"
#include "word/geom/length.h"
#include "word/ui/canvas/canvas_view.h"
#include "word/ui/canvas/ruler_view.h"
#include "word/ui/canvas/dashes.h"
#include "word/ui/canvas/split_view.h"
#include "word/ui/tables/table_pointer.h"
#include "word/ui/tables/table_view.h"
#include "word/ui/i18n/texts.h"
#include "word/ui/editor.h"
#include "word/ui/field_numbers.h"
#include "word/ui/panes/panes.h"

namespace tavix::word::ui {

// Describes one step of the ruler: its length in points, the parts it is divided into, and the
// factor that turns a count of steps into the printed number. Millimetres and points keep the
// centimetre and inch steps and only print them differently: the third step reads 3 * 10 = 30 in
// millimetres and 3 * 72 = 216 in points.
RulerUnit ruler_unit(tavix::word::MeasureUnits units) {
  using tavix::word::MeasureUnits;
  switch (units) {
    case MeasureUnits::inches: return {72, 8, 1};
    case MeasureUnits::centimeters: return {28.346457f, 4, 1};
    case MeasureUnits::millimeters: return {28.346457f, 4, 10};
    case MeasureUnits::points: return {72, 8, 72};
    case MeasureUnits::picas: return {72, 8, 6};
  }
  return {72, 8, 1};
}

// Ticks are indexed in subdivisions from `origin`, the start of the text, so index m is one unit
// into the text and negative indexes lie in the margin before it. `origin`, `span`, `end` and the
// positions returned are in points; `scale` only decides how dense the ticks and numbers may be.
std::vector<RulerTick> ruler_ticks(const RulerUnit& unit, float origin, float span, float end, float scale) {
  std::vector<RulerTick> out;
  const double u = unit.points;
  double k = u * scale;
  // Unusable input gives no ticks. A zero scale would run both doubling loops to their cap, and a
  // start that is not finite has no valid conversion to the integer index.
  if (!std::isfinite(k) || k <= 0 || !std::isfinite(origin) || !std::isfinite(span) || !std::isfinite(end))
    return out;
  // Numbers are thinned by doubling until they stand at least 30 pixels apart. At scale 0.25 an
  // inch takes 18 pixels, so `label` becomes 2 and every second inch is numbered.
  std::int64_t label = 1;
  while (label < (1 << 20) && double(label) * k < 30) label *= 2;
  const std::int64_t m = unit.subdivisions < 3 ? 2 : unit.subdivisions;
  // Ticks are thinned in the same way, to at least 4 pixels. At scale 0.25 an eighth of an inch is
  // 18 / 8 = 2.25 pixels, so `minor` becomes 2 and quarters remain, 4.5 pixels apart. Both steps
  // are powers of two, which with 4 or 8 subdivisions lets the loop land on the numbered indexes.
  std::int64_t minor = 1;
  while (minor < (1 << 20) && double(minor) * k / double(m) < 4) minor *= 2;
  // The first index at or before the page's start edge, on the minor step.
  const double start_units = -double(origin) / u * double(m);
  // With the text starting at 72 pt and eighths of an inch, start_units is -8 and the loop begins
  // at the page's edge. Keeping i a multiple of `minor` ties the grid to the text's start,
  // whatever the margin is.
  std::int64_t i = std::int64_t(std::floor(start_units / double(minor))) * minor;
  // The cap bounds the work for a very long page; ticks past it are not made.
  for (int visited = 0; visited < 2000; ++visited, i += minor) {
    const double pos = double(origin) + double(i) * u / double(m);
    if (pos > double(end) + 0.001) break;
    // The text's start gets no tick of its own. Rounding down may also begin one step before the
    // page, and that step is passed over.
    if (i == 0 || pos < -0.001) continue;
    RulerTick t;
    t.pos = float(pos);
    // Numbers run only over the text. Whole units in the margins, and those between thinned
    // numbers, fall through to the longest plain tick: for inches with `label` at 2, index 16 is
    // numbered 2 and index 8 gets a line of length 7.
    if (i > 0 && pos <= double(origin) + double(span) + 0.001 && i % (m * label) == 0) {
      t.numbered = true;
      t.number = float(double(unit.label_factor) * double(i) / double(m));
    } else if (i % m == 0) {
      t.length = 7;
    } else if (m % 2 == 0 && i % (m / 2) == 0) {
      t.length = 5;
    } else if (unit.subdivisions > 7 && m % 4 == 0 && i % (m / 4) == 0) {
      // Only a unit with 8 or more parts has this middle length. Eighths therefore show lengths 5,
      // 3 and 1.5 below the whole unit, while a centimetre's quarters show just 5 and 1.5.
      t.length = 3;
    } else {
      t.length = 1.5f;
    }
    out.push_back(t);
  }
  return out;
}

namespace {

// Nearest multiple of 4.5 pt, never below 0; halves away from zero.
float ruler_quantise(float x) { return std::max(std::round(x / 4.5f) * 4.5f, 0.0f); }

// The limit is applied after the rounding, so a handle pushed against it stops exactly there, even
// off the 4.5 pt grid. A negative limit, as on a page too small for its margins, gives 0; a value
// or limit that is not finite keeps `current`.
float ruler_limited(float x, float limit, float current) {
  if (!std::isfinite(x) || !std::isfinite(limit)) return current;
  return std::min(std::max(limit, 0.0f), ruler_quantise(x));
}

}  // namespace

// Turns a handle's place into the margin it sets. `kind` 0 and 1 are the left and right handles, 2
// the top one and anything else the bottom; `v` is in points from the page's left or top edge. The
// limits keep 72 pt for the text: on a page 612 wide with margins of 72 and no gutter, the left
// margin may reach 468, and a drag to 100 rounds to 99.
RulerCommand margin_drag_value(int kind, float v, const tavix::word::SectionProps& s, bool mirrored) {
  const float w = s.page_w, h = s.page_h;
  const float left_limit = w - s.margin_right - s.gutter - 72, right_limit = w - s.margin_left - s.gutter - 72;
  // On a mirrored page the two side handles swap margins: the one at the left sets the right
  // margin, and the one at the right sets the left margin, with the gutter taken off on that side.
  if (mirrored && kind == 0) return {"right", ruler_limited(v, right_limit, s.margin_right)};
  if (mirrored && kind == 1) return {"left", ruler_limited(w - v - s.gutter, left_limit, s.margin_left)};
  switch (kind) {
    case 0: return {"left", ruler_limited(v - s.gutter, left_limit, s.margin_left)};
    case 1: return {"right", ruler_limited(w - v, right_limit, s.margin_right)};
    case 2: return {"top", ruler_limited(v, h - s.margin_bottom - 72, s.margin_top)};
    default: return {"bottom", ruler_limited(h - v, h - s.margin_top - 72, s.margin_bottom)};
  }
}

// `d` is the pointer's distance from the column's start, in points. The first-line indent counts
// from the left indent, so it may be negative: with `left` at 36, a drag to 18 gives -18, a
// hanging indent. The right indent counts back from the column's end.
RulerCommand indent_drag_value(IndentHandle handle, float d, float column_start, float width, float left) {
  if (!std::isfinite(d)) d = 0;
  switch (handle) {
    case IndentHandle::left: {
      // A column narrower than 18 pt: the lower bound wins.
      const float lo = -column_start, hi = std::max(width - 18, lo);
      return {"left", std::round(std::clamp(d, lo, hi) / 4.5f) * 4.5f};
    }
    case IndentHandle::first: return {"firstLine", std::round((d - left) / 4.5f) * 4.5f};
    case IndentHandle::right: return {"right", std::round((width - d) / 4.5f) * 4.5f};
  }
  return {"left", 0};
}

bool rulers_shown(const Editor& editor) {
  const auto& view = editor.session->view();
  return view.ruler && !view.read_mode && !view.focus_mode && view.mode == tavix::word::ViewMode::Print;
}

namespace {

// The values are matched to the fields by position, so a colour added to `RulerColours` needs its
// place in both lists.
RulerColours ruler_colours(bool dark) {
  if (dark)
    return {IM_COL32(0x14, 0x14, 0x14, 0xFF), IM_COL32(0x2E, 0x2E, 0x2E, 0xFF), IM_COL32(0x45, 0x45, 0x45, 0xFF),
            IM_COL32(0xC8, 0xC8, 0xC8, 0xFF), IM_COL32(0xB4, 0xB4, 0xB4, 0xFF), IM_COL32(0xC8, 0xC8, 0xC8, 0xFF),
            IM_COL32(0x45, 0x45, 0x45, 0xFF), IM_COL32(0x3D, 0x3D, 0x3D, 0xFF), IM_COL32(0x2B, 0x2B, 0x2B, 0xFF),
            IM_COL32(0x5A, 0x5A, 0x5A, 0xFF), IM_COL32(0xEE, 0xEE, 0xEE, 0xFF), IM_COL32(0xEE, 0xEE, 0xEE, 0xFF)};
  return {IM_COL32(0xE6, 0xE6, 0xE6, 0xFF), IM_COL32(0xD4, 0xD4, 0xD4, 0xFF), IM_COL32(0xFF, 0xFF, 0xFF, 0xFF),
          IM_COL32(0x61, 0x61, 0x61, 0xFF), IM_COL32(0x70, 0x70, 0x70, 0xFF), IM_COL32(0x61, 0x61, 0x61, 0xFF),
          IM_COL32(0xFF, 0xFF, 0xFF, 0xFF), IM_COL32(0xE6, 0xE6, 0xE6, 0xFF), IM_COL32(0xFF, 0xFF, 0xF0, 0xFF),
          IM_COL32(0x80, 0x80, 0x80, 0xFF), IM_COL32(0x24, 0x24, 0x24, 0xFF), IM_COL32(0x24, 0x24, 0x24, 0xFF)};
}

Rect ruler_rect(float x0, float y0, float x1, float y1) { return Rect{ImVec2(x0, y0), ImVec2(x1, y1)}; }
bool inside(const Rect& r, float x, float y) { return x >= r.min.x && x <= r.max.x && y >= r.min.y && y <= r.max.y; }
// Rectangles that merely touch do not overlap, whereas `inside` counts the edges as inside.
bool overlaps(const Rect& a, const Rect& b) {
  return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

// Collects what the steps need to know of one page: the one at the canvas's `page_hint`, or the
// last when the hint runs past the layout. There is no answer while the canvas holds no rectangle
// for that page or the page is out of view. Lengths are in points of the page, and `s` is screen
// pixels per point.
std::optional<RulerPage> ruler_page(const Editor& editor, const tavix::word::DocumentLayout& layout, const Box& view) {
  const Canvas& canvas = editor.canvas;
  if (layout.pages.empty()) return std::nullopt;
  RulerPage rp;
  rp.index = std::min<std::size_t>(canvas.page_hint, layout.pages.size() - 1);
  if (rp.index >= canvas.page_rects.size()) return std::nullopt;
  rp.box = canvas.page_rects[rp.index];
  if (rp.box.y1 < view.y0 || rp.box.y0 > view.y1 || rp.box.x1 < view.x0 || rp.box.x0 > view.x1) return std::nullopt;
  const auto& page = layout.pages[rp.index];
  rp.s = page.width > 0 ? rp.box.width() / page.width : canvas.scale;
  if (!std::isfinite(rp.s) || rp.s <= 0) rp.s = canvas.scale;
  const Document& doc = editor.session->document();
  const auto breaks = doc.section_breaks();
  if (page.section_index < breaks.size()) rp.section = breaks[page.section_index].props;
  rp.mirrored = doc.settings.mirror_margins && page.number % 2 == 0;
  rp.width = page.width > 0 ? page.width : rp.section.page_w;
  rp.height = page.height > 0 ? page.height : rp.section.page_h;
  rp.left = page.body.x;
  rp.text_width = page.body.width;
  rp.top = page.body.y;
  rp.text_height = page.body.height;
  rp.column_x = rp.left;
  rp.column_w = rp.text_width;
  const Pos& caret = editor.session->selection().focus;
  // Inside a table cell, indents and tab stops count from the cell's inner edge. The cell is
  // looked up among this page's items by its path, which is the table's path followed by row and
  // cell. When none matches, as with the caret on another page, the page's text column stays in
  // force.
  if (auto cell = tavix::word::path_enclosing_cell(caret.path)) {
    IndexPath want = cell->table;
    want.push_back(cell->row);
    want.push_back(cell->cell);
    for (const auto& item : page.items) {
      const auto* c = std::get_if<tavix::word::layout::CellItem>(&item.v);
      if (c == nullptr || c->story != caret.story || IndexPath(c->path) != want) continue;
      // Indexes 1 and 3 are the left and right margins. The defaults hold only when no table is
      // found at the path.
      float ml = tavix::word::layout::DEFAULT_CELL_MARGINS[1], mr = tavix::word::layout::DEFAULT_CELL_MARGINS[3];
      if (const Table* t = doc.table_at_path(caret.story, cell->table)) {
        const auto margins = tavix::word::layout::cell_margins_at(doc, *t, cell->row, cell->cell);
        ml = margins[1];
        mr = margins[3];
      }
      rp.column_x = c->rect.x + ml;
      rp.column_w = std::max(c->rect.width - ml - mr, 0.0f);
      break;
    }
  }
  // On a mirrored page the column's start is kept as a distance from the page's right edge, and
  // `ruler_x` turns it back. A column from 72 to 504 on a page 612 wide gets 612 - 504 = 108.
  if (rp.mirrored) rp.column_x = rp.width - (rp.column_x + rp.column_w);
  if (const Paragraph* p = doc.paragraph_at(caret)) {
    rp.para = doc.styles->resolved_para_props_wrapper(*p->props);
    // Cleared stops and those without a finite position are left out here, once. Later steps use
    // one index for both `tabs` and the rectangles in `tab_rects`, so the two must keep the same
    // length and order.
    for (const auto& t : rp.para->tabs)
      if (t.align != tavix::word::TabAlign::Clear && std::isfinite(t.pos)) rp.tabs.push_back(t);
  }
  return rp;
}

// A short hint by the pointer.
void ruler_tip(Painter& painter, const RulerColours& c, std::string_view text, float x, float y) {
  const ImVec2 size = painter.text_size(text);
  const Rect r = ruler_rect(x + 12, y + 16, x + 12 + size.x + 8, y + 16 + size.y + 4);
  painter.fill_rect(r, c.tip_fill, 2);
  painter.stroke_rect(r, c.tip_border, 1, 2);
  painter.text(ImVec2(r.min.x + 4, r.min.y + 2), text, c.tip_text);
}

void dashed_line(Painter& painter, ImVec2 a, ImVec2 b, ImU32 colour) {
  const ImVec2 ends[] = {a, b};
  for (const auto& [from, to] : dashes_along(ends, 3, 3)) painter.line(from, to, colour, 1);
}

// The tolerance keeps float noise out of the label. Numbered ticks fall on whole units: in
// millimetres index 8 gives 10 * 8 / 4 = 20 and prints without a fraction.
std::string ruler_number_text(float n) {
  const float r = std::round(n);
  if (std::fabs(n - r) < 0.001f) return std::to_string(std::int64_t(r));
  return dialog_number_text(n, 2);
}

// `along` is the tick's screen position on the ruler's axis and `across` the middle of the band. A
// number that would run into one of the `occupied` markers gives way to the plain line of a whole
// unit, so markers stay readable and the unit is still shown.
void draw_ruler_tick(Painter& painter, const RulerTick& tick, bool horizontal, const std::vector<Rect>& occupied,
                     ImU32 colour, float along, float across) {
  auto plain = [&](float length) {
    if (horizontal)
      painter.line(ImVec2(along, across - length / 2), ImVec2(along, across + length / 2), colour, 1);
    else
      painter.line(ImVec2(across - length / 2, along), ImVec2(across + length / 2, along), colour, 1);
  };
  if (!tick.numbered) {
    plain(tick.length);
    return;
  }
  const std::string text = ruler_number_text(tick.number);
  const ImVec2 size = painter.sized_text_size(text, kRulerNumberSize);
  const ImVec2 at = horizontal ? ImVec2(along - size.x / 2, across - size.y / 2)
                               : ImVec2(across - size.x / 2, along - size.y / 2);
  const Rect r = ruler_rect(at.x, at.y, at.x + size.x, at.y + size.y);
  for (const Rect& o : occupied)
    if (overlaps(r, o)) {
      plain(7);
      return;
    }
  painter.sized_text(at, text, colour, kRulerNumberSize);
}

void indent_marker(Painter& painter, const RulerColours& c, ImVec2 a, ImVec2 b, ImVec2 tip) {
  const ImVec2 pts[] = {a, b, tip};
  painter.fill_polygon(pts, c.marker);
  painter.line(a, b, c.text_area, 1);
  painter.line(b, tip, c.text_area, 1);
  painter.line(tip, a, c.text_area, 1);
}

bool escape_in(const CanvasFrame& frame) {
  for (const KeyEvent& e : frame.keys)
    if (const auto* k = std::get_if<KeyPress>(&e); k != nullptr && k->pressed && k->key == Key::Escape) return true;
  return false;
}

// Just the story and the path are compared, so a caret that moves within its paragraph does not
// end a tab drag.
bool same_paragraph(const Pos& a, const Pos& b) {
  if (a.story.kind != b.story.kind) return false;
  if (a.story.part != b.story.part) return false;
  return a.path == b.path;
}

// The marker or handle a press on the horizontal band falls on.
enum class HorizontalTarget : std::uint8_t { none, kind_box, indent, tab, margin, column, add };

}  // namespace

// Maps a position in points to the screen. On a mirrored page `v` counts from the right edge: on a
// page 612 wide, 108 lands where 504 would on an ordinary page.
float ruler_x(const RulerPass& pass, float v) {
  const RulerPage& rp = *pass.rp;
  return rp.mirrored ? rp.box.x0 + (rp.width - v) * rp.s : rp.box.x0 + v * rp.s;
}

// The tip of a tab stop: its kind and where it stands, in the document's
// unit and the decimal separator of its language.
static std::string tab_stop_tip(const RulerPass& pass, tavix::word::TabAlign align, float pos) {
  return std::string(tr(tab_align_label(align))) + " " +
         tavix::word::format_length_label(tavix::word::LengthUnit(pass.units), pass.separator, pos);
}

// Must run first: it fills in the colours, bands, pointer and keys that the later steps read. The
// clip it pushes stays open on return and is popped at the end of `rulers_frame`.
void ruler_bands_step(RulerPass& pass) {
  Editor& editor = pass.editor;
  RulerState& state = editor.ruler;
  Painter& painter = pass.painter;
  const CanvasFrame& frame = pass.frame;
  pass.c = ruler_colours(editor.session->view().dark_mode);
  const RulerColours& c = pass.c;
  const float x0 = frame.rect.x0, y0 = frame.rect.y0, x1 = frame.rect.x1, y1 = frame.rect.y1;
  pass.hband = ruler_rect(x0 + kRulerSize, y0, x1, y0 + kRulerSize);
  pass.vband = ruler_rect(x0, y0 + kRulerSize, x0 + kRulerSize, y1);
  pass.corner = ruler_rect(x0, y0, x0 + kRulerSize, y0 + kRulerSize);
  const Rect& corner = pass.corner;
  painter.push_clip(ruler_rect(x0, y0, x1, y1));
  painter.fill_rect(pass.hband, c.background);
  painter.fill_rect(pass.vband, c.background);
  painter.fill_rect(corner, c.background);

  const auto& pointer = frame.pointer;
  pass.at = pointer.pos;
  const auto& at = pass.at;
  pass.escape = escape_in(frame);
  pass.alt = pointer.mods.alt || frame.mods.alt;

  // The tab-kind box in the corner.
  const float bx = (corner.min.x + corner.max.x) / 2, by = (corner.min.y + corner.max.y) / 2;
  const Rect kind_box = ruler_rect(bx - 7, by - 7, bx + 7, by + 7);
  const bool over_kind = at && inside(corner, at->first, at->second);
  // The whole corner takes the click, not just the 14-pixel box drawn in it. A drag let go over
  // the corner is still held at this point, since the drag steps run later, and so it does not
  // change the tab kind.
  if (over_kind && pointer.click_count >= 1 && pointer.released && !state.handle && !state.tab)
    state.tab_kind = cycle_tab_kind(state.tab_kind, true);
  else if (over_kind && pointer.secondary_clicked)
    state.tab_kind = cycle_tab_kind(state.tab_kind, false);
  painter.fill_rect(kind_box, over_kind ? c.box_hover : c.box, 2);
  painter.stroke_rect(kind_box, c.guide, 1, 2);
  {
    const auto k = state.tab_kind;
    const float dx = k == tavix::word::TabAlign::Left ? -2.f : k == tavix::word::TabAlign::Right ? 2.f : 0.f;
    paint_tab_marker(painter, k, false, c.tab, bx + dx, kind_box.max.y - 4);
  }
  if (over_kind) pass.tip = std::string(tr("Tabs")) + ": " + std::string(tr(tab_align_label(state.tab_kind)));

}

// Answers false when no page can be measured. The steps after it read `pass.rp` unchecked, so they
// may run only after a true answer.
bool ruler_page_step(RulerPass& pass) {
  Editor& editor = pass.editor;
  Session& session = *editor.session;
  pass.layout = session.layout();
  pass.rp = ruler_page(editor, *pass.layout, pass.view);
  if (!pass.rp) return false;
  pass.units = session.units();
  pass.unit = ruler_unit(pass.units);
  const std::optional<std::string> language = session.citation_language();
  pass.separator = tavix::word::decimal_separator_for_language(
      language ? std::optional<std::string_view>(*language) : std::nullopt);
  return true;
}

void paint_horizontal_ruler_step(RulerPass& pass) {
  Editor& editor = pass.editor;
  RulerState& state = editor.ruler;
  Painter& painter = pass.painter;
  const RulerColours& c = pass.c;
  const float y0 = pass.frame.rect.y0;
  const Rect& hband = pass.hband;
  const auto& layout = pass.layout;
  const auto& rp = pass.rp;
  const float s = rp->s;
  const Box& R = rp->box;
  const RulerUnit& unit = pass.unit;
  // Horizontal ruler: page strip and text area.
  painter.push_clip(hband);
  painter.fill_rect(ruler_rect(R.x0, y0 + 4, R.x0 + rp->width * s, y0 + 19), c.page);
  // The text area and the margin handles stand where the page's text is:
  // a mirrored page's layout has already moved it.
  const float text_x0 = R.x0 + rp->left * s, text_x1 = R.x0 + (rp->left + rp->text_width) * s;
  painter.fill_rect(ruler_rect(text_x0, y0 + 4, text_x1, y0 + 19), c.text_area);

  HorizontalLayout& h = pass.h;
  h.band = hband;
  std::vector<Rect> occupied;
  // Indent markers.
  if (rp->para) {
    // Kept for `ruler_handle_drag_step`, which measures the first-line indent from it.
    pass.left_indent = rp->para->indent_left;
    // The first-line indent adds to the left one. With the column at 72, a left indent of 36 and a
    // first-line indent of -18, the first-line marker stands at 90 and the left marker at 108.
    const float a = rp->column_x + rp->para->indent_left + rp->para->indent_first;
    const float b = rp->column_x + rp->para->indent_left;
    const float cc = rp->column_x + rp->column_w - rp->para->indent_right;
    const float xa = ruler_x(pass, a), xb = ruler_x(pass, b), xc = ruler_x(pass, cc);
    indent_marker(painter, c, ImVec2(xa - 4.5f, y0 + 4), ImVec2(xa + 4.5f, y0 + 4), ImVec2(xa, y0 + 9));
    indent_marker(painter, c, ImVec2(xb - 4.5f, y0 + 16), ImVec2(xb + 4.5f, y0 + 16), ImVec2(xb, y0 + 11));
    painter.fill_rect(ruler_rect(xb - 4.5f, y0 + 16, xb + 4.5f, y0 + 20), c.marker);
    painter.stroke_rect(ruler_rect(xb - 4.5f, y0 + 16, xb + 4.5f, y0 + 20), c.text_area);
    indent_marker(painter, c, ImVec2(xc - 4.5f, y0 + 18), ImVec2(xc + 4.5f, y0 + 18), ImVec2(xc, y0 + 13));
    occupied.push_back(ruler_rect(xa - 4.5f, y0 + 4, xa + 4.5f, y0 + 9));
    occupied.push_back(ruler_rect(xb - 4.5f, y0 + 11, xb + 4.5f, y0 + 20));
    occupied.push_back(ruler_rect(xc - 4.5f, y0 + 13, xc + 4.5f, y0 + 18));
    // The areas that take a press are larger than the markers drawn. Their order is left, first
    // line, right, and the press step relies on it.
    h.indent_rects[0] = ruler_rect(xb - 6, y0 + 10, xb + 6, y0 + 22);
    h.indent_rects[1] = ruler_rect(xa - 6, y0 + 2, xa + 6, y0 + 12);
    h.indent_rects[2] = ruler_rect(xc - 6, y0 + 10, xc + 6, y0 + 22);
    h.indent_x[0] = xb;
    h.indent_x[1] = xa;
    h.indent_x[2] = xc;
  }

  // Tab stops, positions from the text column's start.
  h.scale.origin = ruler_x(pass, rp->column_x);
  h.scale.scale = s;
  h.scale.mirrored = rp->mirrored;
  h.scale.band = hband;
  h.scale.max_pos = rp->column_w;
  // Half a subdivision, in points: 72 / 8 / 2 = 4.5 for inches and about 3.54 for centimetres.
  h.scale.snap = unit.points / float(unit.subdivisions) / 2;
  {
    // On a mirrored page position 0 lies at the right end, so the two ends are sorted before they
    // make a rectangle.
    const float ta = h.scale.to_screen(0), tb = h.scale.to_screen(rp->column_w);
    h.scale.text_span = ruler_rect(std::min(ta, tb), y0, std::max(ta, tb), y0 + kRulerSize);
  }
  pass.marker_base = hband.max.y - 1;
  const float marker_base = pass.marker_base;
  for (const auto& t : rp->tabs) {
    const float x = h.scale.to_screen(t.pos);
    h.tab_rects.push_back(ruler_rect(x - 4.5f, hband.max.y - 9, x + 4.5f, hband.max.y + 1));
    occupied.push_back(ruler_rect(x - 3.5f, y0 + 1, x + 3.5f, y0 + kRulerSize - 1));
    // An existing stop being dragged is not drawn at its old place; the drag step paints it under
    // the pointer. Its rectangle is still added above, or the indexes of `tab_rects` and
    // `rp->tabs` would drift apart.
    const bool hidden = state.tab && state.tab->existing && std::fabs(state.tab->orig_pos - t.pos) <= 0.5f;
    if (!hidden) paint_tab_marker(painter, t.align, rp->mirrored, c.tab, x, marker_base);
  }

  // Column markers of the caret's table.
  for (const ColumnMarker& m : table_column_markers(editor, *layout, rp->index)) {
    const float x = R.x0 + m.x * s;
    const Rect grip = ruler_rect(x - 3.5f, y0 + 4, x + 3.5f, y0 + 19);
    painter.fill_rect(grip, c.page);
    painter.stroke_rect(grip, c.guide);
    for (float d : {-3.f, 0.f, 3.f}) painter.line(ImVec2(x - 1.5f, y0 + 11.5f + d), ImVec2(x + 1.5f, y0 + 11.5f + d), c.guide, 1);
    occupied.push_back(grip);
    // The marker's own unscaled point is stored beside its press area, because
    // `start_ruler_border_drag` is given that point and not the pointer's.
    h.columns.push_back({ruler_rect(x - 4, y0, x + 4, y0 + kRulerSize), {m.x, m.y}});
  }

  // Ticks from the left margin.
  {
    // Ticks are worked out in reading direction and flipped when drawn. On a mirrored page 612
    // wide with text from 72 to 504, the origin is 108 from the right edge.
    const float origin = rp->mirrored ? rp->width - rp->left - rp->text_width : rp->left;
    for (const RulerTick& t : ruler_ticks(unit, origin, rp->text_width, rp->width, s)) {
      const float x = rp->mirrored ? R.x0 + (rp->width - t.pos) * s : R.x0 + t.pos * s;
      draw_ruler_tick(painter, t, true, occupied, c.tick, x, y0 + 11.5f);
    }
  }
  // The handles reach 10 pixels into the margin but only 3 into the text, which leaves the text
  // side to indents and tab stops.
  h.margin_rects[0] = ruler_rect(text_x0 - 10, y0 + 4, text_x0 + 3, y0 + 19);
  h.margin_rects[1] = ruler_rect(text_x1 - 3, y0 + 4, text_x1 + 10, y0 + 19);
  painter.pop_clip();

}

void paint_vertical_ruler_step(RulerPass& pass) {
  Painter& painter = pass.painter;
  const RulerColours& c = pass.c;
  const float x0 = pass.frame.rect.x0;
  const Rect& vband = pass.vband;
  const auto& rp = pass.rp;
  const float s = rp->s;
  const Box& R = rp->box;
  const RulerUnit& unit = pass.unit;
  // Vertical ruler.
  painter.push_clip(vband);
  painter.fill_rect(ruler_rect(x0 + 4, R.y0, x0 + 19, R.y1), c.page);
  const float T = R.y0 + rp->top * s, B = R.y0 + (rp->top + rp->text_height) * s;
  painter.fill_rect(ruler_rect(x0 + 4, T, x0 + 19, B), c.text_area);
  // The height is capped at 20000 pt to bound the ticks. No occupied rectangles are passed, so
  // numbers here do not give way to the margin handles.
  for (const RulerTick& t : ruler_ticks(unit, rp->top, rp->text_height, std::min(rp->height, 20000.f), s))
    draw_ruler_tick(painter, t, false, {}, c.tick, R.y0 + t.pos * s, x0 + 11.5f);
  pass.vmargins[0] = ruler_rect(x0 + 4, T - 4, x0 + 19, T + 4);
  pass.vmargins[1] = ruler_rect(x0 + 4, B - 4, x0 + 19, B + 4);
  painter.pop_clip();

}

void ruler_press_step(RulerPass& pass) {
  Editor& editor = pass.editor;
  Session& session = *editor.session;
  RulerState& state = editor.ruler;
  const auto& pointer = pass.frame.pointer;
  const auto& at = pass.at;
  const Rect& hband = pass.hband;
  const Rect& vband = pass.vband;
  const auto& layout = pass.layout;
  const auto& rp = pass.rp;
  const HorizontalLayout& h = pass.h;
  const Rect(&vmargins)[2] = pass.vmargins;
  const bool alt = pass.alt;
  // A press in a band: what it holds.
  if (pointer.pressed && at && !state.handle && !state.tab) {
    const float px = at->first, py = at->second;
    if (inside(hband, px, py)) {
      bool taken = false;
      for (int k = 0; k < 3 && !taken; ++k) {
        const int order[3] = {1, 0, 2};  // the first-line marker sits above the left one
        const int i = order[k];
        if (h.indent_rects[i] && inside(*h.indent_rects[i], px, py)) {
          // `last_sent` starts empty, which marks the first command of the drag. The cast needs
          // the values of `IndentHandle` to follow the order of `indent_rects`.
          state.handle = RulerHandleDrag{RulerHandleDrag::Target::indent, 0, IndentHandle(i == 0 ? 0 : i == 1 ? 1 : 2), {}};
          taken = true;
        }
      }
      for (std::size_t i = 0; i < h.tab_rects.size() && !taken; ++i) {
        if (!inside(h.tab_rects[i], px, py)) continue;
        const auto& t = rp->tabs[i];
        state.tab = TabDrag{session.selection().focus, true, t.pos, t.pos, false, t.leader, t.align};
        taken = true;
      }
      for (int k = 0; k < 2 && !taken; ++k)
        if (inside(h.margin_rects[k], px, py)) {
          state.handle = RulerHandleDrag{RulerHandleDrag::Target::margin, k, IndentHandle::left, {}};
          taken = true;
        }
      for (const auto& [grip, point] : h.columns)
        if (!taken && inside(grip, px, py)) {
          (void)start_ruler_border_drag(editor, *layout, rp->index, point.first, point.second);
          taken = true;
        }
      // A new stop needs a press at least 4 pixels inside the text strip. It starts as not
      // existing, with the kind chosen in the corner box, and is sent only on release.
      if (!taken && px >= h.scale.text_span.min.x + 4 && px <= h.scale.text_span.max.x - 4) {
        state.tab = TabDrag{session.selection().focus, false, 0, tab_pos_from_x(h.scale, alt, px), false,
                            tavix::word::TabLeader::None, state.tab_kind};
      }
    } else if (inside(vband, px, py)) {
      for (int k = 0; k < 2; ++k)
        if (inside(vmargins[k], px, py)) state.handle = RulerHandleDrag{RulerHandleDrag::Target::margin, k + 2, IndentHandle::left, {}};
    }
  }

}

void ruler_handle_drag_step(RulerPass& pass) {
  Editor& editor = pass.editor;
  Session& session = *editor.session;
  RulerState& state = editor.ruler;
  Painter& painter = pass.painter;
  const RulerColours& c = pass.c;
  const auto& pointer = pass.frame.pointer;
  const auto& at = pass.at;
  const bool escape = pass.escape;
  const auto& rp = pass.rp;
  const float s = rp->s;
  const Box& R = rp->box;
  const Box& canvas = pass.view;
  // A margin or indent handle held.
  if (state.handle) {
    RulerHandleDrag& d = *state.handle;
    // Release needs no last command, because each new value was already sent while the handle
    // moved.
    if (escape || !pointer.down) {
      state.handle.reset();
    } else if (at) {
      RulerCommand cmd;
      std::string_view id;
      float guide = 0;
      const bool vertical = d.target == RulerHandleDrag::Target::margin && d.margin >= 2;
      if (d.target == RulerHandleDrag::Target::margin) {
        // Margins take the position from the page's left edge as it is, since `margin_drag_value`
        // deals with mirroring itself. Indents are flipped first, to match the mirrored
        // `column_x`.
        const float v = vertical ? (at->second - R.y0) / s : (at->first - R.x0) / s;
        cmd = margin_drag_value(d.margin, v, rp->section, rp->mirrored);
        id = "layout.margins";
      } else {
        float t = (at->first - R.x0) / s;
        if (rp->mirrored) t = rp->width - t;
        cmd = indent_drag_value(d.indent, t - rp->column_x, rp->column_x, rp->column_w, pass.left_indent);
        id = "para.indents";
      }
      guide = vertical ? at->second : at->first;
      // Values move in steps, so most small pointer moves give the same one again; comparing with
      // the last keeps a handle held still from sending a command every frame.
      if (!d.last_sent || *d.last_sent != cmd.value) {
        // Every command after the first joins the step before it, so the whole drag undoes at
        // once. The first must not join, or it would merge with the edit made before the drag.
        if (d.last_sent) session.join_next_undo_step();
        JsonValue args = JsonValue::object();
        args[std::string(cmd.key)] = cmd.value;
        (void)editor.run_command(id, args);
        d.last_sent = cmd.value;
      }
      if (vertical)
        dashed_line(painter, ImVec2(canvas.x0, guide), ImVec2(canvas.x1, guide), c.guide);
      else
        dashed_line(painter, ImVec2(guide, canvas.y0), ImVec2(guide, canvas.y1), c.guide);
    }
  }

}

void ruler_tab_drag_step(RulerPass& pass) {
  Editor& editor = pass.editor;
  Session& session = *editor.session;
  RulerState& state = editor.ruler;
  Painter& painter = pass.painter;
  const RulerColours& c = pass.c;
  const auto& pointer = pass.frame.pointer;
  const auto& at = pass.at;
  const bool escape = pass.escape, alt = pass.alt;
  const Rect& hband = pass.hband;
  const auto& rp = pass.rp;
  const HorizontalLayout& h = pass.h;
  const float marker_base = pass.marker_base;
  const Box& canvas = pass.view;
  std::optional<std::string>& tip = pass.tip;
  // A tab stop held.
  if (state.tab) {
    // Worked on as a copy, because `state.tab` is reset on release before the arguments are built
    // from it.
    TabDrag d = *state.tab;
    // Nothing has been sent yet, so dropping the state cancels the drag. A caret now in another
    // paragraph cancels it too, since the command would reach the wrong one.
    if (escape || !same_paragraph(d.caret, session.selection().focus)) {
      state.tab.reset();
    } else if (pointer.down) {
      if (at) {
        d.pos = tab_pos_from_x(h.scale, alt, at->first);
        // More than 18 pixels above or below the band counts as pulled off the ruler. Coming back
        // within that distance undoes it, as the flag is worked out anew on each frame with a
        // pointer position.
        d.off_ruler = at->second > hband.max.y + 18 || at->second < hband.min.y - 18;
      }
      state.tab = d;
      if (d.off_ruler) {
        tip = std::string(tr("Clear"));
      } else {
        const float x = h.scale.to_screen(d.pos);
        paint_tab_marker(painter, d.align, rp->mirrored, c.tab, x, marker_base);
        dashed_line(painter, ImVec2(x, canvas.y0), ImVec2(x, canvas.y1), c.guide);
        tip = tab_stop_tip(pass, d.align, d.pos);
      }
    } else {
      state.tab.reset();
      // A drag that ends without a release event sends nothing, and neither does one for which
      // `tab_stop_command_args` has no arguments.
      if (pointer.released)
        if (auto args = tab_stop_command_args(d)) (void)editor.run_command("para.tabs", *args);
      // A double click on a marker opens the Tabs dialog.
      if (d.existing && pointer.click_count == 2) (void)editor.run_command("para.tabs", JsonValue::object());
    }
  }

}

std::optional<PointerShape> ruler_hover_step(RulerPass& pass) {
  Editor& editor = pass.editor;
  RulerState& state = editor.ruler;
  Painter& painter = pass.painter;
  const RulerColours& c = pass.c;
  const auto& pointer = pass.frame.pointer;
  const auto& at = pass.at;
  const bool alt = pass.alt;
  const Rect& hband = pass.hband;
  const Rect& vband = pass.vband;
  const auto& layout = pass.layout;
  const auto& rp = pass.rp;
  const float s = rp->s;
  const Box& R = rp->box;
  const HorizontalLayout& h = pass.h;
  const Rect(&vmargins)[2] = pass.vmargins;
  std::optional<std::string>& tip = pass.tip;
  // The row markers of the caret's table, and its column widths while Alt is held.
  if (auto marks = table_ruler_marks(editor, painter, *layout,
                                     {hband, vband, R, s, rp->index, c.page, c.guide, c.tip_text, at, pointer.pressed,
                                      !state.handle && !state.tab, alt}))
    tip = marks;

  // Hover hints, and the resize pointer over a margin handle a press would take.
  std::optional<PointerShape> shape;
  // The resize shape lasts for the whole margin drag, even when the pointer has left the handle.
  if (state.handle && state.handle->target == RulerHandleDrag::Target::margin)
    shape = state.handle->margin >= 2 ? PointerShape::resize_vertical : PointerShape::resize_horizontal;
  if (at && !state.handle && !state.tab && !tip) {
    const float px = at->first, py = at->second;
    static constexpr std::string_view margin_names[4] = {"Left Margin", "Right Margin", "Top Margin", "Bottom Margin"};
    bool indent = false;
    // Indent markers give no hint, but being over one holds back the margin hint and its resize
    // shape, because a press there would take the indent.
    for (const auto& r : h.indent_rects) indent = indent || (r && inside(*r, px, py));
    for (std::size_t i = 0; i < h.tab_rects.size() && !tip; ++i)
      if (inside(h.tab_rects[i], px, py))
        tip = tab_stop_tip(pass, rp->tabs[i].align, rp->tabs[i].pos);
    for (int k = 0; k < 2 && !tip && !indent; ++k)
      if (inside(h.margin_rects[k], px, py)) {
        tip = std::string(tr(margin_names[k]));
        shape = PointerShape::resize_horizontal;
      }
    for (int k = 0; k < 2 && !tip; ++k)
      if (inside(vmargins[k], px, py)) {
        tip = std::string(tr(margin_names[k + 2]));
        shape = PointerShape::resize_vertical;
      }
    for (const auto& col : h.columns)
      if (!tip && inside(col.first, px, py)) tip = std::string(tr("Table Column Width"));
  }
  return shape;
}

// The frame of the rulers once the canvas has placed this frame's pages;
// the pointer shape the rulers ask for, if any.
static std::optional<PointerShape> rulers_frame(Editor& editor, Painter& painter, const CanvasFrame& frame,
                                                const Box& view) {
  RulerPass pass(editor, painter, frame, view);
  ruler_bands_step(pass);
  std::optional<PointerShape> shape;
  if (ruler_page_step(pass)) {
    paint_horizontal_ruler_step(pass);
    paint_vertical_ruler_step(pass);
    ruler_press_step(pass);
    ruler_handle_drag_step(pass);
    ruler_tab_drag_step(pass);
    shape = ruler_hover_step(pass);
  } else {
    RulerState& state = editor.ruler;
    // With no page to measure, a held drag waits while the button is down and can go on when the
    // page returns. Once the button is up it is dropped without a command.
    if (!frame.pointer.down) state.handle.reset(), state.tab.reset();
  }
  // Painted last so that the hint lies over both bands, but before the clip from
  // `ruler_bands_step` is popped.
  if (pass.tip && pass.at) ruler_tip(painter, pass.c, *pass.tip, pass.at->first, pass.at->second);
  painter.pop_clip();
  return shape;
}

// Drawing reads its state from the editor itself, so the waiting view is swapped in, drawn, and
// swapped out again. The active view comes last, and its result is the one returned.
CanvasFrameResult show_split_views(Editor& editor, Painter& painter, PageTextureCache& cache,
                                   const CanvasFrame& frame, const CanvasPalette& palette) {
  const auto [upper, lower] = split_rects(frame.rect);
  // The bar between the views.
  painter.fill_rect(Rect{{frame.rect.x0, upper.y1}, {frame.rect.x1, lower.y0}}, palette.page_edge);
  // A press in the view that waits gives it the keys from this frame on.
  const auto& p = frame.pointer;
  const bool lower_active = editor.second_view->lower_active;
  const Box& waiting_rect = lower_active ? upper : lower;
  const bool take = p.pressed && p.pos && waiting_rect.contains(p.pos->first, p.pos->second);
  // Here the swap is kept and `lower_active` flips with it. The rectangles below are chosen after
  // the flip, so the same press goes on to the view as the active one.
  if (take) {
    swap_views(editor);
    editor.second_view->lower_active = !lower_active;
    editor.second_view->canvas.has_focus = false;
    editor.canvas.has_focus = true;
  }
  const Box& active_rect = editor.second_view->lower_active ? lower : upper;
  const Box& other_rect = editor.second_view->lower_active ? upper : lower;
  auto inside = [&](const Box& r) { return p.pos && r.contains(p.pos->first, p.pos->second); };
  // The waiting view: drawn with its own canvas and selection, without
  // keys, and with the pointer only while over it.
  CanvasFrame waiting = frame;
  waiting.rect = other_rect;
  waiting.keys.clear();
  if (!inside(other_rect)) {
    waiting.pointer = PointerFrame{.mods = p.mods, .time = p.time};
    waiting.pointer.hovered = false;
    waiting.wheel.events.clear();
  }
  // This swap must be undone after the drawing, and `lower_active` stays as it is meanwhile.
  // Without the second swap the keys would go to the waiting view.
  swap_views(editor);
  editor.canvas.has_focus = false;
  editor.canvas.focus_request = false;
  (void)show_ruled_view(editor, painter, cache, waiting, palette);
  editor.canvas.has_focus = false;
  swap_views(editor);
  CanvasFrame active = frame;
  active.rect = active_rect;
  // A selection in progress keeps the pointer even outside its half, so a drag across the bar goes
  // on selecting. Otherwise the pointer and wheel go only to the view under the pointer.
  if (!inside(active_rect) && !editor.canvas.selecting) {
    active.pointer = PointerFrame{.mods = p.mods, .time = p.time};
    active.pointer.hovered = false;
    active.wheel.events.clear();
  }
  return show_ruled_view(editor, painter, cache, active, palette);
}

CanvasFrameResult show_ruled_canvas(Editor& editor, Painter& painter, PageTextureCache& cache,
                                    const CanvasFrame& whole, const CanvasPalette& palette) {
  // The open panes take their columns; the pages and rulers keep the rest,
  // and a press on a pane is the pane's.
  CanvasFrame frame = whole;
  frame.rect = make_room_for_panes(editor, whole.rect);
  // Below this point the pointer seems to be nowhere and its buttons up, so a ruler drag carried
  // onto a pane ends there. Keys are left in the frame.
  if (whole.pointer.pos && on_pane(editor, whole.pointer.pos->first, whole.pointer.pos->second)) {
    frame.pointer.pos.reset();
    frame.pointer.pressed = frame.pointer.down = frame.pointer.released = false;
    frame.pointer.click_count = 0;
    frame.pointer.secondary_clicked = false;
    frame.pointer.hovered = false;
    frame.wheel.events.clear();
  }
  if (editor.second_view) return show_split_views(editor, painter, cache, frame, palette);
  return show_ruled_view(editor, painter, cache, frame, palette);
}

CanvasFrameResult show_ruled_view(Editor& editor, Painter& painter, PageTextureCache& cache, const CanvasFrame& frame,
                                  const CanvasPalette& palette) {
  // Drags are dropped while the rulers are hidden, so that an old one does not go on when they are
  // shown again.
  if (!rulers_shown(editor)) {
    editor.ruler.handle.reset();
    editor.ruler.tab.reset();
    return show_canvas(editor, painter, cache, frame, palette);
  }
  CanvasFrame inner = frame;
  // The min keeps a frame smaller than the ruler from giving a rectangle turned inside out.
  inner.rect.x0 = std::min(frame.rect.x0 + kRulerSize, frame.rect.x1);
  inner.rect.y0 = std::min(frame.rect.y0 + kRulerSize, frame.rect.y1);
  // The rulers hold the pointer for a press in their bands and while one of
  // their drags lasts; the canvas then sees no pointer at all.
  RulerState& state = editor.ruler;
  const auto& p = frame.pointer;
  const bool in_band = p.pos && frame.rect.contains(p.pos->first, p.pos->second) &&
                       !inner.rect.contains(p.pos->first, p.pos->second);
  // Remembers where the press began, so the canvas stays without the pointer until the button is
  // up, even when the press took no handle and the pointer moves over the page.
  if (p.pressed && in_band) state.pointer_taken = true;
  // A button held or released over the band counts as the canvas's when the press began there, so
  // a text selection that ends on a ruler is still finished.
  const bool taken = state.pointer_taken || state.handle || state.tab || (in_band && !p.down && !p.released);
  // A column drag begun on the ruler is carried on by the canvas, which therefore needs the
  // pointer.
  if (taken && !editor.table_border_drag) {
    inner.pointer.pos.reset();
    inner.pointer.pressed = inner.pointer.down = inner.pointer.released = false;
    inner.pointer.click_count = 0;
    inner.pointer.secondary_clicked = false;
    inner.pointer.hovered = false;
  }
  CanvasFrameResult result = show_canvas(editor, painter, cache, inner, palette);
  const std::optional<PointerShape> shape = rulers_frame(editor, painter, frame, inner.rect);
  // Cleared only after the canvas has run, so that the release of a ruler press is kept from it as
  // well.
  if (!p.down) state.pointer_taken = false;
  // A shape asked for by the rulers wins. Without one, the bands and a held indent show the arrow
  // in place of what the canvas chose.
  if (shape) result.pointer_shape = *shape;
  else if (in_band || state.handle) result.pointer_shape = PointerShape::arrow;
  return result;
}

}  // namespace tavix::word::ui
