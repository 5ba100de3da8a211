/*
 * Paints one sheet as a grid and reports where its parts landed, so that clicks can be matched to
 * them. paint_sheet_grid finds the sheet, computes the layout, runs a GridPainter and then lays
 * objects and slicers on top. The painter first settles which rows the clip shows, paints fills
 * while it collects the cells, and goes over that list again for texts, controls and borders, so
 * no fill covers a neighbour's text. Frozen panes are drawn by a second GridPainter with a shifted
 * origin and an output of its own, whose clickable spots then replace those it covers.
 */
#include "src/grid/draw.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "sheet/core/text.h"
#include "sheet/engine/queries.h"
#include "sheet/numfmt/format.h"
#include "sheet/numfmt/render.h"
#include "src/formula_it/formula_it.h"
#include "src/grid/chart_paint.h"
#include "src/grid/cond_formats.h"
#include "src/grid/formula_text.h"
#include "src/grid/navigation.h"
#include "src/grid/slicers.h"

namespace tavix::grid {

namespace {

// The side of a cell control's button in a cell `height` high.
float control_button_side(float height) { return std::clamp(height - 4, 10.0f, 18.0f); }

using paint::opaque;
using paint::Painter;
using paint::Rgba;

// A visited cell with its style worked out once for the passes that follow. For a merged range,
// row and col are those of its top-left cell and rect spans the whole range.
struct DrawnCell {
  DrawnStyle style;
  uint32_t row = 0;
  uint32_t col = 0;
  Rect rect;
  bool merged = false;
};

// The merged ranges that meet the visited rows, and for each visited cell
// the merge covering it: built once per frame so the per-cell lookups cost
// one array read whatever the number of merges.
class MergeIndex {
 public:
  // Keeps only the merges that touch the visited rows and the laid out columns. Where two overlap,
  // the first in the sheet's list holds the shared cells.
  MergeIndex(const Sheet& sheet, RowSpan rows, uint32_t cols) : rows_(rows), cols_(cols) {
    for (const RangeRef& m : sheet.merges) {
      if (m.end.row < rows.first || m.start.row >= rows.end || m.start.col >= cols) continue;
      // The table is allocated at the first merge that matters, so a view without merges costs no
      // memory; -1 marks a cell outside them all.
      if (covered_.empty()) covered_.assign(static_cast<std::size_t>(rows.end - rows.first) * cols, -1);
      const auto index = static_cast<int32_t>(visible_.size());
      visible_.push_back(m);
      // Starts at the first visited row for a merge that begins above the view, since the table
      // has no slots for earlier rows.
      for (uint32_t r = std::max(m.start.row, rows.first); r <= m.end.row && r < rows.end; ++r)
        for (uint32_t c = m.start.col; c <= m.end.col && c < cols; ++c)
          if (covered_[slot(r, c)] < 0) covered_[slot(r, c)] = index;
    }
  }
  // The merge covering a visited cell, or null.
  const RangeRef* at(uint32_t row, uint32_t col) const {
    // Rows above the visited ones get null even when a merge covers them; add_cell looks through
    // visible() for those.
    if (covered_.empty() || row < rows_.first || row >= rows_.end || col >= cols_) return nullptr;
    const int32_t i = covered_[slot(row, col)];
    // Points into visible_, which does not change once the constructor is done, so the pointer
    // holds as long as the index does.
    return i < 0 ? nullptr : &visible_[static_cast<std::size_t>(i)];
  }
  const std::vector<RangeRef>& visible() const { return visible_; }

 private:
  std::size_t slot(uint32_t row, uint32_t col) const {
    return static_cast<std::size_t>(row - rows_.first) * cols_ + col;
  }
  RowSpan rows_;
  uint32_t cols_;
  std::vector<RangeRef> visible_;
  std::vector<int32_t> covered_;
};

// The control of a cell: the last control of the view whose range holds it.
const doc::CellControl* control_at(const doc::SheetView* view, uint32_t row, uint32_t col) {
  if (view == nullptr) return nullptr;
  for (auto it = view->controls.rbegin(); it != view->controls.rend(); ++it)
    if (it->range.contains({row, col})) return &*it;
  return nullptr;
}

// The view the control lookup uses: the first workbook block of the active
// page with an entry for the sheet.
const doc::SheetView* control_view(const doc::CompositeDocument& document, std::string_view sheet) {
  for (const doc::DocBlock& b : document.blocks)
    if (const doc::WorkbookBlock* wb = b.sheet())
      for (const doc::SheetView& v : wb->sheets)
        if (v.name == sheet) return &v;
  return nullptr;
}

// A formula counts even when its result is empty, and so does a cell that another cell's array
// result spills into, which need not be stored itself.
bool has_content(const Sheet& sheet, uint32_t row, uint32_t col) {
  const CellPtr cell = sheet.cell_at(row, col);
  if (cell != nullptr && (!cell->value.is_empty() || cell->formula)) return true;
  return !sheet.spills.empty() && sheet.spills.contains(CellRef{row, col});
}

paint::FontSpec ui_font(float size) {
  paint::FontSpec f;
  f.size = size;
  return f;
}

void centred_glyph(Painter& p, const Rect& box, std::string_view glyph, float size, Rgba colour) {
  const paint::TextJob job = paint::single_section_job(std::string(glyph), ui_font(size), colour);
  const paint::TextSize s = p.measure(job);
  p.text({(box.left + box.right) / 2 - s.width / 2, (box.top + box.bottom) / 2 - s.height / 2}, job);
}

// A label centred in its header cell, made smaller when it is wider than
// the cell: a row number of six or seven digits is never cut to another
// number.
void fitted_label(Painter& p, const Rect& box, std::string_view label, float size, Rgba colour) {
  // Leaves one pixel free on each side. A label 40 wide in a room of 30 goes from size 11 to 8.25;
  // with no room at all the size is left alone, as the ratio would be zero or negative.
  const float room = box.width() - 2;
  const float width = p.measure(paint::single_section_job(std::string(label), ui_font(size), colour)).width;
  if (width > room && room > 0) size *= room / width;
  centred_glyph(p, box, label, size, colour);
}

void control_button(Painter& p, const Rect& r, std::string_view glyph, float size) {
  p.fill_rect(r, opaque(0xF3F4F6), 3);
  paint::stroke_inside(p, r, opaque(0xAAAAAA), 1, 3);
  centred_glyph(p, r, glyph, size, opaque(0x3C3C3C));
}

// An icon-set icon in a square of its side at the cell's left edge.
void draw_icon(Painter& p, const CfResult::Icon& icon, const Rect& cell) {
  using Shape = CfResult::Icon::Shape;
  const float s = icon_side(cell.height());
  // The centre of the icon's square, which starts 2 pixels inside the cell; the shapes below are
  // all placed from it.
  const Vec2 c{cell.left + 2 + s / 2, (cell.top + cell.bottom) / 2};
  const Rgba colour = opaque(icon.rgb);
  switch (icon.shape) {
    case Shape::Circle:
      p.fill_circle(c, s / 2, colour);
      break;
    case Shape::Dash:
      p.fill_rect({c.x - 0.4f * s, c.y - s / 8, c.x + 0.4f * s, c.y + s / 8}, colour);
      break;
    case Shape::Flag:
      p.line({c.x - 0.35f * s, c.y - s / 2}, {c.x - 0.35f * s, c.y + s / 2}, opaque(0x3C3C3C), 1.5f);
      p.fill_rect({c.x - 0.3f * s, c.y - s / 2, c.x + 0.45f * s, c.y}, colour);
      break;
    case Shape::Arrow: {
      // Degrees run anticlockwise from pointing right, so 90 points up. The shaft passes through
      // the centre, 0.42 of the side each way.
      const float rad = icon.degrees * std::numbers::pi_v<float> / 180.0f;
      const Vec2 d{std::cos(rad), -std::sin(rad)};  // y grows downwards
      const float half = 0.42f * s;
      const Vec2 tip{c.x + d.x * half, c.y + d.y * half};
      p.line({c.x - d.x * half, c.y - d.y * half}, tip, colour, 2);
      // The two strokes of the head start at the tip and go back along the shaft, turned by 0.65
      // radians (about 37 degrees) to either side.
      for (float side : {-1.0f, 1.0f}) {
        const float a = rad + std::numbers::pi_v<float> + side * 0.65f;
        p.line(tip, {tip.x + std::cos(a) * 0.45f * s, tip.y - std::sin(a) * 0.45f * s}, colour, 2);
      }
      break;
    }
  }
}

// The range grown until no merged range of the sheet crosses its edge.
RangeRef expand_to_merges(const Sheet& sheet, RangeRef range) {
  // Repeats because growing for one merge can reach another already passed over. With merges B2:C2
  // and A1:A2 in that order, A1:B1 first grows to A1:B2 and in the next pass to A1:C2. It ends
  // when a whole pass changes nothing.
  for (bool grew = true; grew;) {
    grew = false;
    for (const RangeRef& m : sheet.merges) {
      const bool meets = m.start.row <= range.end.row && range.start.row <= m.end.row &&
                         m.start.col <= range.end.col && range.start.col <= m.end.col;
      if (!meets) continue;
      const RangeRef both = RangeRef::from_corners(std::min(range.start.row, m.start.row),
                                                   std::min(range.start.col, m.start.col),
                                                   std::max(range.end.row, m.end.row), std::max(range.end.col, m.end.col));
      if (both != range) {
        range = both;
        grew = true;
      }
    }
  }
  return range;
}

// Lives for one drawing of one area and holds references to everything it is given. Each position
// is the origin o_ plus an offset from the layout, so a pane shows the same cells elsewhere just
// by having another origin.
class GridPainter {
 public:
  GridPainter(Painter& p, Vec2 origin, const GridInput& in, const Sheet& sheet, std::size_t sheet_index,
              GridOutput& out, const GridLayout& layout)
      : p_(p), o_(origin), in_(in), doc_(*in.document), wb_(in.document->workbook()), sheet_(sheet),
        sheet_index_(sheet_index), out_(out), lay_(layout) {}

  void run();
  // The cells the clip shows with their texts, controls, borders and the
  // selection, but no headers: a frozen pane drawn over the scrolled cells.
  void run_pane();

 private:
  std::optional<Rect> rect_of(const RangeRef& r) const { return range_rect(o_, lay_, r); }
  // xs holds the edges, one more than there are columns, so c must be below cols().
  float col_width(uint32_t c) const { return lay_.xs[c + 1] - lay_.xs[c]; }

  void begin_pass();
  void cell_layers();
  void frozen_panes();
  void freeze_lines(Vec2 shift);
  void visit_cells();
  void add_cell(uint32_t row, uint32_t col);
  void cell_text(const DrawnCell& cell);
  void cell_control(const DrawnCell& cell);
  void borders(const DrawnCell& cell);
  void headers();
  void filter_buttons();
  void selection();
  void validation_cue();
  void references();
  void drag_previews();

  Painter& p_;
  Vec2 o_;
  const GridInput& in_;
  const doc::CompositeDocument& doc_;
  const Workbook& wb_;
  const Sheet& sheet_;
  std::size_t sheet_index_;
  GridOutput& out_;
  const GridLayout& lay_;
  // The rows the clip shows, end excluded; set by begin_pass and read by the other steps.
  RowSpan rows_;
  // How far the headers are moved from their own place to stay in sight. It stays zero in the
  // painter of a pane.
  Vec2 shift_;
  std::optional<MergeIndex> merges_;
  // In painting order, filled by add_cell; a merged range has a single entry.
  std::vector<DrawnCell> cells_;
  const doc::SheetView* controls_ = nullptr;
  bool selection_here_ = false;
  // Set only when the selection is on this sheet, so the other steps test it to learn whether
  // there is anything to mark.
  std::optional<RangeRef> sel_range_;
};

void GridPainter::begin_pass() {
  // Reads the clip, so the caller must have set it before. Taking the origin away turns screen
  // positions into the layout's own, and a pane thus visits just the rows it shows.
  const Rect visible = p_.clip();
  rows_ = rows_between(lay_, visible.top - o_.y, visible.bottom - o_.y);
  merges_.emplace(sheet_, rows_, lay_.cols());
  controls_ = control_view(doc_, in_.view->name);
  selection_here_ = in_.selection != nullptr && in_.selection->sheet == in_.view->name;
  if (selection_here_) sel_range_ = in_.selection->range();
}

// Background, grid lines and the cells of the rows the clip shows.
void GridPainter::cell_layers() {
  const Rect visible = p_.clip();
  // In a pane this also wipes out the scrolled cells beneath, as cell_area is then the pane's own
  // area.
  p_.fill_rect(out_.cell_area, opaque(0xFFFFFF));
  // Grid lines: the visible rows' horizontals, every column's vertical.
  if (sheet_.show_gridlines) {
    const Rgba line = opaque(kGridLineRgb);
    // Includes rows_.end, whose top edge is the bottom line of the last visited row.
    for (uint32_t r = rows_.first; r <= rows_.end && r < lay_.ys.size(); ++r)
      p_.line({o_.x + lay_.header_width, o_.y + lay_.ys[r]}, {o_.x + lay_.last_x(), o_.y + lay_.ys[r]}, line, 1);
    // Cuts the vertical lines to what shows, so their length does not grow with the number of
    // rows.
    const float top = std::max(o_.y + lay_.header_height, visible.top);
    const float bottom = std::min(o_.y + lay_.last_y(), visible.bottom);
    for (float x : lay_.xs) p_.line({o_.x + x, top}, {o_.x + x, bottom}, line, 1);
  }
  // The order matters: a text may run over the cells to its right, so all the fills have to be
  // down before the first text. Borders come last and stay unbroken.
  visit_cells();
  for (const DrawnCell& c : cells_) cell_text(c);
  for (const DrawnCell& c : cells_) cell_control(c);
  for (const DrawnCell& c : cells_) borders(c);
}

void GridPainter::run() {
  const Rect& R = out_.grid;
  // Three pixels beyond the grid leave room for the fill handle, which stands out past the corner
  // of the last cell.
  paint::ClipScope clip(p_, R.grown(3));
  const Rect visible = p_.clip();
  begin_pass();
  // A grid taller (wider) than what shows of it keeps its column (row)
  // headers at the top (left) of the view.
  if (in_.headers_in_sight) {
    // Only the distance from the grid's own edge is kept, so zero means the header stands where
    // the layout puts it.
    shift_.y = sticky_band_start(o_.y, o_.y + lay_.last_y(), lay_.header_height, visible.top) - o_.y;
    shift_.x = sticky_band_start(o_.x, o_.x + lay_.last_x(), lay_.header_width, visible.left) - o_.x;
  }
  out_.header_shift = shift_;
  out_.freeze = sheet_.freeze;
  {
    const float h = sheet_.default_row_height > 0 ? sheet_.default_row_height * in_.zoom : 20 * in_.zoom;
    // The height left for rows once the column headers are taken off; negative when the grid is
    // out of view, which gives a page of one row below.
    const float shown = std::min(visible.bottom, o_.y + lay_.last_y()) - std::max(visible.top, o_.y) - lay_.header_height;
    // With rows of 20 and 410 pixels shown a page is 20 rows. Limiting the quotient keeps the cast
    // within range.
    out_.page_rows = shown > h ? static_cast<uint32_t>(std::min(shown / h, 1e6f)) : 1;
  }
  cell_layers();
  const bool sticky = shift_.x != 0 || shift_.y != 0;
  // Headers in their own place go under the selection frame; those held in sight have to wait
  // until the cells and panes they overlap are painted.
  if (sheet_.show_headings && !sticky) headers();
  paint::stroke_inside(p_, {R.left, R.top, o_.x + lay_.last_x(), o_.y + lay_.last_y()}, opaque(kGridLineRgb), 1);
  filter_buttons();
  selection();
  validation_cue();
  references();
  drag_previews();
  freeze_lines({0, 0});
  // Frozen panes and headers held in sight lie over the cells and
  // everything drawn on them.
  frozen_panes();
  if (sheet_.show_headings && sticky) headers();
}

void GridPainter::run_pane() {
  // The clip is already the pane's. The selection is drawn again because the pane's white
  // background has just covered it.
  begin_pass();
  cell_layers();
  filter_buttons();
  selection();
  validation_cue();
}

// The line below the frozen rows and right of the frozen columns.
void GridPainter::freeze_lines(Vec2 shift) {
  if (!sheet_.freeze) return;
  // The first number of a freeze is its rows, the second its columns; both are cut to the layout
  // so the edge lookups stay in range.
  const uint32_t rows = std::min(sheet_.freeze->first, lay_.rows());
  const uint32_t cols = std::min(sheet_.freeze->second, lay_.cols());
  const Rgba line = opaque(kFreezeLineRgb);
  if (rows > 0) {
    // ys[rows] is the top edge of the first row that scrolls. The shift is zero for the line in
    // its own place and shift_ for the copy beside the panes.
    const float y = o_.y + shift.y + lay_.ys[rows];
    p_.line({o_.x + shift.x, y}, {o_.x + lay_.last_x(), y}, line, 1);
  }
  if (cols > 0) {
    const float x = o_.x + shift.x + lay_.xs[cols];
    p_.line({x, o_.y + shift.y}, {x, o_.y + lay_.last_y()}, line, 1);
  }
}

// While the view has scrolled past them, the frozen rows are drawn again
// right under the column headers held in sight, the frozen columns right
// of the row headers, and their common corner over both.
void GridPainter::frozen_panes() {
  if (!sheet_.freeze || (shift_.x <= 0 && shift_.y <= 0)) return;
  const uint32_t rows = std::min(sheet_.freeze->first, lay_.rows());
  const uint32_t cols = std::min(sheet_.freeze->second, lay_.cols());
  const Rect visible = p_.clip();
  const auto pane = [&](Vec2 shift, Rect area) {
    // An area wholly out of sight ends here, before a painter is set up for it.
    area = area.intersect(visible);
    if (!(area.right > area.left && area.bottom > area.top)) return;
    // The pane records its spots apart from the main ones, so the covered ones can be removed
    // first and its own added after.
    GridOutput scratch;
    // The whole grid is still needed, because cell_text clips against it.
    scratch.grid = out_.grid;
    scratch.cell_area = area;
    // Must be set before run_pane, which takes its rows from the clip.
    paint::ClipScope clip(p_, area);
    GridPainter(p_, {o_.x + shift.x, o_.y + shift.y}, in_, sheet_, sheet_index_, scratch, lay_).run_pane();
    // What the pane covers can no longer be clicked; its own buttons and
    // handle can, where they show.
    const auto hidden = [&](const Rect& r) {
      const Rect cut = r.intersect(area);
      return cut.right > cut.left && cut.bottom > cut.top;
    };
    // Removal comes before the additions below; the other way round, it would take out the pane's
    // own spots as well.
    std::erase_if(out_.filter_spots, [&](const FilterSpot& f) { return hidden(f.rect); });
    std::erase_if(out_.control_spots, [&](const ControlSpot& c) { return hidden(c.rect); });
    if (out_.fill_spot && hidden(*out_.fill_spot)) out_.fill_spot.reset();
    // The same test read the other way: here it keeps the spots that show at least partly inside
    // the pane. The painter also records spots outside it, such as those of columns the clip cuts
    // off.
    for (const FilterSpot& f : scratch.filter_spots) {
      if (hidden(f.rect)) out_.filter_spots.push_back(f);
    }
    for (const ControlSpot& c : scratch.control_spots) {
      if (hidden(c.rect)) out_.control_spots.push_back(c);
    }
    if (scratch.fill_spot && hidden(*scratch.fill_spot)) out_.fill_spot = scratch.fill_spot;
  };
  const float top = o_.y + shift_.y, left = o_.x + shift_.x;
  // A pane is needed only in a direction that has both scrolled and has frozen lines.
  const bool down = shift_.y > 0 && rows > 0, right = shift_.x > 0 && cols > 0;
  if (down) {
    // Shifted down only, so its columns still scroll with the view. With a header of 20, ys[rows]
    // at 60 and top at 100, it covers 120 to 160.
    pane({0, shift_.y}, {visible.left, top + lay_.header_height, visible.right, top + lay_.ys[rows]});
  }
  if (right) {
    pane({shift_.x, 0}, {left + lay_.header_width, visible.top, left + lay_.xs[cols], visible.bottom});
  }
  if (down && right) {
    pane(shift_, {left + lay_.header_width, top + lay_.header_height, left + lay_.xs[cols], top + lay_.ys[rows]});
  }
  freeze_lines(shift_);
}

void GridPainter::visit_cells() {
  // Merged ranges that reach into view from above draw from their top-left
  // cell, which lies outside the visited rows.
  for (const RangeRef& m : merges_->visible())
    if (m.start.row < rows_.first && !sheet_.row_hidden(m.start.row) && col_width(m.start.col) >= 0.5f)
      add_cell(m.start.row, m.start.col);
  for (uint32_t r = rows_.first; r < rows_.end; ++r) {
    // Hidden rows are left out altogether and so add nothing to cells_.
    if (sheet_.row_hidden(r)) continue;
    for (uint32_t c = 0; c < lay_.cols(); ++c) {
      // Under half a pixel a column counts as hidden, the same limit column_label uses.
      if (col_width(c) < 0.5f) continue;
      add_cell(r, c);
    }
  }
}

// Paints the cell's background parts at once and keeps the cell for the later passes.
void GridPainter::add_cell(uint32_t row, uint32_t col) {
  const RangeRef* merge = row >= rows_.first ? merges_->at(row, col) : nullptr;
  RangeRef area = RangeRef::single({row, col});
  // Only visit_cells asks for a row above the view, and only for the top-left cell of a merge, so
  // comparing the start finds the range.
  if (row < rows_.first) {
    for (const RangeRef& m : merges_->visible())
      if (m.start == CellRef{row, col}) merge = &m;
  }
  if (merge != nullptr) {
    // The other cells of a merge draw nothing; its top-left cell stands for the whole range.
    if (merge->start != CellRef{row, col}) return;
    area = *merge;
  }
  const std::optional<Rect> rect = rect_of(area);
  if (!rect) return;
  DrawnCell cell{drawn_cell_style(wb_, sheet_index_, sheet_, row, col, in_.cf), row, col, *rect, merge != nullptr};
  const Style& style = cell.style.style();
  std::optional<uint32_t> fill;
  // Three sources in order of precedence: the conditional format, the cell's own fill, then the
  // tint for formulas.
  if (cell.style.cf.present && cell.style.cf.background) fill = cell.style.cf.background;
  if (!fill) fill = style_fill_colour(style, wb_);
  if (!fill && in_.highlight_formulas) {
    const CellPtr stored = sheet_.cell_at(row, col);
    // The tint tells formulas apart by an exclamation mark in their text: =Foglio2!A1 gets the
    // first colour, =A1+1 the second.
    if (stored != nullptr && stored->formula)
      fill = sheet_.input_text_at(row, col).find('!') != std::string::npos ? 0xEAF6EC : 0xF0F5FF;
  }
  if (fill) {
    p_.fill_rect(cell.rect, opaque(*fill));
  } else if (cell.merged) {
    p_.fill_rect(cell.rect.shrunk(0.5f), opaque(0xFFFFFF));  // hides the grid lines inside
  }
  if (cell.style.cf.present && cell.style.cf.data_bar) {
    // Held between 0 and 1 so the bar stays inside its margins: in a cell 104 wide, 0.25 gives a
    // bar of 25 pixels.
    const float fraction = std::clamp(cell.style.cf.data_bar->fraction, 0.0f, 1.0f);
    const float left = cell.rect.left + 2;
    const float top = cell.rect.top + 3;
    p_.fill_rect({left, top, left + (cell.rect.width() - 4) * fraction, top + cell.rect.height() - 6},
                 paint::scaled(opaque(cell.style.cf.data_bar->rgb), 0.75f), 1);
  }
  // After the bar, so the icon is not covered by it.
  if (cell.style.cf.present && cell.style.cf.icon) draw_icon(p_, *cell.style.cf.icon, cell.rect);
  cells_.push_back(std::move(cell));
}

void GridPainter::cell_text(const DrawnCell& cell) {
  // The value is hidden but the cell stays in cells_, so its control and borders are still drawn.
  if (cell.style.cf.present && cell.style.cf.hide_value) return;
  // The active cell goes without its stored text while it is being edited.
  if (in_.editing && selection_here_ && in_.selection->row == cell.row && in_.selection->col == cell.col) return;
  if (!has_content(sheet_, cell.row, cell.col)) return;
  const Style& style = cell.style.style();
  std::string text = interface_cell_text(wb_, sheet_, cell.row, cell.col, style, in_.italian);
  if (text.empty()) return;
  const Value value = sheet_.value_at(cell.row, cell.col);
  bool labelled = false;
  bool button = false;  // a list or date button at the cell's right
  if (const doc::CellControl* control = control_at(controls_, cell.row, cell.col)) {
    // A check box takes the place of the value, which cell_control reads for itself.
    if (std::holds_alternative<doc::ControlCheck>(control->kind)) return;
    button = std::holds_alternative<doc::ControlList>(control->kind) ||
             std::holds_alternative<doc::ControlDate>(control->kind);
    if (const auto* list = std::get_if<doc::ControlList>(&control->kind); list != nullptr && list->ids) {
      // The cell stores an id and shows the label that belongs to it. Without a label the cell's
      // own text stays.
      if (auto label = doc_.list_label_for_cell(in_.view->name, cell.row, cell.col, list->items, list->ids)) {
        text = std::move(*label);
        labelled = true;
      }
    }
  }
  std::optional<Rgba> colour;
  // An error's colour is forced; otherwise the colour is left unset for cell_text_job to settle.
  if (value.is_error()) colour = opaque(kErrorTextRgb);
  const bool wraps = style.align.wrap;
  // An icon keeps the left of the cell; the text takes the rest.
  Rect box = cell.rect;
  // The limit keeps the box from turning inside out in a column narrower than the icon.
  if (cell.style.cf.present && cell.style.cf.icon) box.left = std::min(box.left + icon_side(box.height()) + 4, box.right);
  // The control's button keeps the right of the cell (its size as
  // cell_control draws it): a date's year is never under the icon.
  if (button) box.right = std::max(box.left, box.right - control_button_side(box.height()) - 2);
  paint::TextJob job = cell_text_job(std::move(text), style, wb_, colour, box.width() - 6, wraps, in_.zoom);
  paint::TextSize size = p_.measure(job);
  if (size.rows == 0) return;
  const Rect& R = out_.grid;
  const float degrees = rotation_degrees(style.align.rotation);
  // A number wider than its cell is never cut to a fragment that reads as
  // another number: it is shortened or shown as "#" across the cell.
  // A text shows whole when it is at most 5 narrower than the cell: it
  // stands 4 from the far edge and is clipped 1 inside the near one.
  const float room = box.width() - 5 - static_cast<float>(style.align.indent) * 9;
  // Wrapped and rotated numbers keep their text, and so does a numeric id shown as a label, which
  // no longer reads as a number. A cell 64 wide with an indent of 1 leaves 64 - 5 - 9 = 50.
  if (value.is_number() && !sheet_.show_formulas && !labelled && !wraps && degrees == 0 && size.width > room) {
    // Measures in the cell's own style and zoom, with no wrap width, so the widths compare with
    // room.
    auto width_of = [&](std::string glyph) {
      return p_.measure(cell_text_job(std::move(glyph), style, wb_, colour, 0, false, in_.zoom)).width;
    };
    const bool general = equals_ascii_caseless(style.num_fmt.view(), "General");
    std::string fitted = number_in_room(value.as_number(), general, room, width_of("0"), width_of("#"));
    // The shortened number is written with a decimal point, so 3.14 becomes 3,14 in Italian; a row
    // of # signs has nothing to swap.
    if (in_.italian && !fitted.starts_with('#')) fitted = swap_decimal_separators(fitted);
    job = cell_text_job(std::move(fitted), style, wb_, colour, box.width() - 6, false, in_.zoom);
    // Measured again because the placement below depends on the width of the new text.
    size = p_.measure(job);
  }
  if (degrees != 0) {
    const float rad = degrees * std::numbers::pi_v<float> / 180.0f;
    const float c = std::cos(rad);
    const float s = std::sin(rad);
    const float hx = size.width / 2;
    const float hy = size.height / 2;
    const Vec2 centre{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
    paint::ClipScope clip(p_, box.shrunk(1).intersect(R));
    // The text turns about its top-left corner, so that corner is set back from the cell's centre
    // by the rotated half size. At 90 degrees it lands at centre.x - hy, centre.y + hx, and the
    // text climbs from there.
    p_.text({centre.x - (hx * c + hy * s), centre.y - (-hx * s + hy * c)}, job, degrees);
    return;
  }
  const TextSide side = text_side(style.align.h, value.kind());
  const Vec2 at = place_cell_text(box, size, style.align, side);
  Rect area = box;
  // Only a left-aligned, unwrapped text in an unmerged cell may leave its cell; any other is
  // clipped to its own box.
  if (side == TextSide::Left && !wraps && !cell.merged && size.width > box.width() - 6) {
    // Runs over empty neighbours until the text fits; a neighbour with a
    // value or a formula, or a merged one, stops it.
    const float needed = size.width + 8;
    // Widens the clip, not the text's position. With columns of 64, a text of 150 needs 158: one
    // neighbour gives 128, the second 192, and the loop stops.
    for (uint32_t k = cell.col + 1; k < lay_.cols(); ++k) {
      const CellPtr next = sheet_.cell_at(cell.row, k);
      if ((next != nullptr && (!next->value.is_empty() || next->formula)) || merges_->at(cell.row, k) != nullptr) break;
      area.right = o_.x + lay_.xs[k + 1];
      if (area.right - box.left > needed) break;
    }
  }
  // One pixel inside the area, so the text does not touch the grid line, and inside the grid even
  // when it runs past the last column.
  paint::ClipScope clip(p_, area.shrunk(1).intersect(R));
  p_.text(at, job);
}

void GridPainter::cell_control(const DrawnCell& cell) {
  const doc::CellControl* control = control_at(controls_, cell.row, cell.col);
  if (control == nullptr) return;
  const Rect& r = cell.rect;
  const float s = control_button_side(r.height());
  const float cy = (r.top + r.bottom) / 2;
  if (std::holds_alternative<doc::ControlList>(control->kind) ||
      std::holds_alternative<doc::ControlDate>(control->kind)) {
    // Takes the same width at the right that cell_text set aside; the two must change together.
    const Rect button{r.right - s - 2, cy - s / 2, r.right - 2, cy + s / 2};
    const bool list = std::holds_alternative<doc::ControlList>(control->kind);
    control_button(p_, button, list ? "\u25BE" : "\U0001F4C5", 0.75f * s);
    // The last value tells the reader of the spots what was hit: 1 a check box, 2 a list or date
    // button, 3 the upper and 4 the lower spinner button.
    out_.control_spots.push_back({button, cell.row, cell.col, 2});
  } else if (std::holds_alternative<doc::ControlCheck>(control->kind)) {
    const float cx = (r.left + r.right) / 2;
    const Rect box{cx - s / 2, cy - s / 2, cx + s / 2, cy + s / 2};
    const Value v = sheet_.value_at(cell.row, cell.col);
    // True or a number other than zero is checked; text, an error or an empty cell shows as
    // unchecked.
    const bool checked = (v.is_bool() && v.as_bool()) || (v.is_number() && v.as_number() != 0);
    if (checked) {
      p_.fill_rect(box, opaque(0x1D6F42), 3);
      paint::stroke_inside(p_, box, opaque(0x1D6F42), 1.2f, 3);
      centred_glyph(p_, box, "\u2713", 0.85f * s, opaque(0xFFFFFF));
    } else {
      p_.fill_rect(box, opaque(0xFFFFFF), 3);
      paint::stroke_inside(p_, box, opaque(0x8C8C8C), 1.2f, 3);
    }
    out_.control_spots.push_back({box, cell.row, cell.col, 1});
  } else {
    // Whatever is neither a list, a date nor a check box is drawn as a spinner, two buttons
    // sharing the cell's height.
    const float w = 0.9f * s;
    const float top = r.top + 2;
    // The line where the buttons meet: in a cell 24 high starting at 0, the upper runs from 2 to
    // 12 and the lower from 12 to 22.
    const float m = top + (r.height() - 4) / 2;
    const Rect up{r.right - w - 2, top, r.right - 2, m};
    const Rect down{r.right - w - 2, m, r.right - 2, 2 * m - top};
    control_button(p_, up, "\u25B4", 0.75f * s);
    control_button(p_, down, "\u25BE", 0.75f * s);
    out_.control_spots.push_back({up, cell.row, cell.col, 3});
    out_.control_spots.push_back({down, cell.row, cell.col, 4});
  }
}

// Neighbours share an edge, and where both set a line there the cell collected later paints over
// the earlier. A merged range is framed as a whole with the style of its top-left cell.
void GridPainter::borders(const DrawnCell& cell) {
  const Borders& b = cell.style.style().borders;
  const Rect& r = cell.rect;
  draw_border_edge(p_, b.top, wb_, {r.left, r.top}, {r.right, r.top});
  draw_border_edge(p_, b.bottom, wb_, {r.left, r.bottom}, {r.right, r.bottom});
  draw_border_edge(p_, b.left, wb_, {r.left, r.top}, {r.left, r.bottom});
  draw_border_edge(p_, b.right, wb_, {r.right, r.top}, {r.right, r.bottom});
}

void GridPainter::headers() {
  // Below a zoom of 0.8 the labels stop shrinking, at size 8.8, to stay readable.
  const float size = std::max(in_.zoom, 0.8f) * 11;
  const Rgba band = opaque(kHeaderBandRgb);
  const Rgba line = opaque(kGridLineRgb);
  const float hw = lay_.header_width;
  const float hh = lay_.header_height;
  // The bands' left and top edges: the grid's, or the view's while the
  // grid runs past it.
  const float bx = o_.x + shift_.x;
  const float by = o_.y + shift_.y;
  // The row band first: the column band and the corner lie over it when
  // both stay in sight.
  p_.fill_rect({bx, o_.y, bx + hw, o_.y + lay_.last_y()}, band);
  const std::optional<AutoFilter>& af = sheet_.autofilter;
  // A filter without criteria leaves the row labels in their normal colour.
  const bool filtering = af && !af->criteria.empty();
  // dy is zero for a row in its own place and shift_.y for the copy of a frozen row held in sight.
  const auto row_label = [&](uint32_t r, float dy) {
    if (sheet_.row_hidden(r)) return;
    const Rect cellr{bx, o_.y + dy + lay_.ys[r], bx + hw, o_.y + dy + lay_.ys[r + 1]};
    if (sel_range_ && r >= sel_range_->start.row && r <= sel_range_->end.row) p_.fill_rect(cellr, opaque(kHeaderSelectedRgb));
    // The first row of the filter's range holds its headings, so it is not coloured as filtered.
    const bool filtered = filtering && af->range.start.row < r && r <= af->range.end.row;
    fitted_label(p_, cellr, std::to_string(r + 1), size, opaque(filtered ? kSelectionRgb : kHeaderTextRgb));
    p_.line({cellr.left, cellr.bottom}, {cellr.right, cellr.bottom}, line, 1);
  };
  const auto column_label = [&](uint32_t c, float dx) {
    if (col_width(c) < 0.5f) return;
    const Rect cellr{o_.x + dx + lay_.xs[c], by, o_.x + dx + lay_.xs[c + 1], by + hh};
    if (sel_range_ && c >= sel_range_->start.col && c <= sel_range_->end.col) p_.fill_rect(cellr, opaque(kHeaderSelectedRgb));
    centred_glyph(p_, cellr, column_letters(c), size, opaque(kHeaderTextRgb));
    p_.line({cellr.right, cellr.top}, {cellr.right, cellr.bottom}, line, 1);
  };
  // Frozen rows and columns held in sight carry their own labels, over
  // those of the lines they cover.
  const uint32_t held_rows = sheet_.freeze && shift_.y > 0 ? std::min(sheet_.freeze->first, lay_.rows()) : 0;
  const uint32_t held_cols = sheet_.freeze && shift_.x > 0 ? std::min(sheet_.freeze->second, lay_.cols()) : 0;
  for (uint32_t r = rows_.first; r < rows_.end; ++r) row_label(r, 0);
  if (held_rows > 0) {
    // The band is painted afresh first, or the numbers of the rows scrolled beneath would show
    // through those of the frozen rows.
    p_.fill_rect({bx, by + hh, bx + hw, by + lay_.ys[held_rows]}, band);
    for (uint32_t r = 0; r < held_rows; ++r) row_label(r, shift_.y);
  }
  p_.fill_rect({o_.x, by, o_.x + lay_.last_x(), by + hh}, band);
  for (uint32_t c = 0; c < lay_.cols(); ++c) column_label(c, 0);
  if (held_cols > 0) {
    p_.fill_rect({bx + hw, by, bx + lay_.xs[held_cols], by + hh}, band);
    for (uint32_t c = 0; c < held_cols; ++c) column_label(c, shift_.x);
  }
  // With the headers shifted, labels of both bands can lie under the corner; this blanks them.
  if (shift_.x != 0 || shift_.y != 0) p_.fill_rect({bx, by, bx + hw, by + hh}, band);
  p_.line({o_.x, by + hh}, {o_.x + lay_.last_x(), by + hh}, line, 1);
  p_.line({bx + hw, o_.y}, {bx + hw, o_.y + lay_.last_y()}, line, 1);
}

void GridPainter::filter_buttons() {
  const std::optional<AutoFilter>& af = sheet_.autofilter;
  if (!af || af->range.start.row >= lay_.rows() || sheet_.row_hidden(af->range.start.row)) return;
  // With no columns at all the subtraction wraps round to the largest number; the second test of
  // the loop then ends it at once.
  const uint32_t last = std::min(af->range.end.col, lay_.cols() - 1);
  for (uint32_t c = af->range.start.col; c <= last && c < lay_.cols(); ++c) {
    const std::optional<Rect> r = rect_of(RangeRef::single({af->range.start.row, c}));
    if (!r) continue;
    const float s = std::clamp(r->height() - 4, 10.0f, 18.0f);
    const float cy = (r->top + r->bottom) / 2;
    const Rect button{r->right - s - 2, cy - s / 2, r->right - 2, cy + s / 2};
    // Criteria are keyed by the column's place within the filter's range: for a filter starting at
    // C, column E has key 2.
    const bool filtered = af->criteria.contains(c - af->range.start.col);
    p_.fill_rect(button, opaque(filtered ? 0xD3E3FD : 0xFFFFFF), 2);
    paint::stroke_inside(p_, button, opaque(filtered ? kSelectionRgb : 0xA0A0A0), 1, 2);
    centred_glyph(p_, button, filtered ? "\u29E9" : "\u25BE", 0.8f * s, opaque(filtered ? kSelectionRgb : 0x505050));
    out_.filter_spots.push_back({c, button});
  }
}

void GridPainter::selection() {
  if (!sel_range_) return;
  const CellRef active{in_.selection->row, in_.selection->col};
  const std::optional<RangeRef> merge = sheet_.merge_at(active.row, active.col);
  // The whole merge when the active cell lies in one. validation_cue places its button and note
  // from this rectangle, so it has to run after this step.
  out_.active_rect = rect_of(merge.value_or(RangeRef::single(active)));
  // A selection that cuts through merged ranges is framed around them whole.
  const RangeRef framed = expand_to_merges(sheet_, *sel_range_);
  const std::optional<Rect> S = rect_of(framed);
  if (!S) return;
  out_.selection_rect = S;
  // A single cell, or a single merged range, gets only the frame. A wider selection is tinted, and
  // the active cell outlined within it.
  if (framed.start != framed.end && !(merge && *merge == framed)) {
    p_.fill_rect(*S, kSelectionFill);
    if (out_.active_rect) paint::stroke_inside(p_, *out_.active_rect, kActiveCellOutline, 1);
  }
  paint::stroke_inside(p_, *S, opaque(kSelectionRgb), 2);
  if (!in_.editing) {
    // A square of 6 pixels over the bottom-right corner, left out while editing. Its clickable
    // area is 3 larger on each side, 12 by 12.
    const Rect handle{S->right - 4, S->bottom - 4, S->right + 2, S->bottom + 2};
    p_.fill_rect(handle, opaque(kSelectionRgb));
    paint::stroke_outside(p_, handle, opaque(0xFFFFFF), 1);
    out_.fill_spot = handle.grown(3);
  }
}

// The active cell's validation rule shows its list arrow just right of the
// cell, and its input message in a note below it.
void GridPainter::validation_cue() {
  // Nothing to show when the selection is on another sheet or its active cell has no rectangle in
  // this layout.
  if (!sel_range_ || !out_.active_rect) return;
  const CellRef active{in_.selection->row, in_.selection->col};
  const Validation* rule = validation_at(sheet_, active.row, active.col);
  if (rule == nullptr) return;
  const Rect& r = *out_.active_rect;
  if (rule->kind == ValidationKind::List && rule->in_cell_dropdown) {
    const float s = std::clamp(r.height() - 2, 12.0f, 20.0f);
    const Rect button{r.right + 1, r.bottom - s, r.right + 1 + s, r.bottom};
    control_button(p_, button, "\u25BE", 0.75f * s);
    out_.control_spots.push_back({button, active.row, active.col, kValidationListAction});
  }
  if (!rule->show_input || (rule->input_title.empty() && rule->input_message.empty())) return;
  // Text and wrapping width are limited by the same range of zoom, so the note keeps its
  // proportions: at 0.25 the size is 6 and the width 110, as at 0.5.
  const float size = 12.0f * std::clamp(in_.zoom, 0.5f, 3.0f);
  paint::FontSpec title_font = ui_font(size);
  title_font.bold = true;
  const float wrap = 220.0f * std::clamp(in_.zoom, 0.5f, 3.0f);
  paint::TextJob title = paint::single_section_job(rule->input_title, title_font, opaque(0x1F242B));
  paint::TextJob message = paint::single_section_job(rule->input_message, ui_font(size), opaque(0x1F242B));
  title.wrap_width = wrap;
  message.wrap_width = wrap;
  // A missing title or message is not measured and takes no height; the gap is added only when
  // both are there.
  const paint::TextSize ts = rule->input_title.empty() ? paint::TextSize{} : p_.measure(title);
  const paint::TextSize ms = rule->input_message.empty() ? paint::TextSize{} : p_.measure(message);
  const float pad = 6;
  const float gap = ts.height > 0 && ms.height > 0 ? 2.0f : 0.0f;
  const Rect note{r.left + 8, r.bottom + 6, r.left + 8 + std::max(ts.width, ms.width) + 2 * pad,
                  r.bottom + 6 + ts.height + gap + ms.height + 2 * pad};
  p_.fill_rect(note, opaque(0xFFFFE1));
  paint::stroke_inside(p_, note, opaque(0x8C8C8C), 1);
  if (ts.height > 0) p_.text({note.left + pad, note.top + pad}, title);
  if (ms.height > 0) p_.text({note.left + pad, note.top + pad + ts.height + gap}, message);
  out_.input_note = note;
}

void GridPainter::references() {
  if (!in_.editing || in_.selection == nullptr || !in_.edit_text.starts_with('=')) return;
  const std::vector<ReferenceSpan> spans = formula_reference_spans(in_.edit_text);
  // One colour for each span, matched by index.
  const std::vector<uint32_t> colours = reference_colours(spans);
  for (std::size_t i = 0; i < spans.size(); ++i) {
    // A reference without a sheet name means the sheet the formula is being written in. That may
    // not be the one shown here, so the name is compared before anything is marked.
    const std::string_view sheet = spans[i].sheet ? std::string_view(*spans[i].sheet) : in_.selection->sheet;
    if (!equals_ascii_caseless(sheet, in_.view->name)) continue;
    const std::optional<Rect> F = rect_of(spans[i].range);
    if (!F) continue;
    const Rgba colour = opaque(colours[i]);
    p_.fill_rect(*F, paint::scaled(colour, 0.12f));
    // Drawn a pixel inside the range, so the dashes do not lie on the grid lines.
    const Rect e = F->shrunk(1);
    paint::dashed_line(p_, {e.left, e.top}, {e.right, e.top}, colour, 1.5f, 4, 3);
    paint::dashed_line(p_, {e.right, e.top}, {e.right, e.bottom}, colour, 1.5f, 4, 3);
    paint::dashed_line(p_, {e.right, e.bottom}, {e.left, e.bottom}, colour, 1.5f, 4, 3);
    paint::dashed_line(p_, {e.left, e.bottom}, {e.left, e.top}, colour, 1.5f, 4, 3);
    for (Vec2 corner : {e.min(), Vec2{e.right, e.top}, e.max(), Vec2{e.left, e.bottom}})
      p_.fill_rect({corner.x - 2.5f, corner.y - 2.5f, corner.x + 2.5f, corner.y + 2.5f}, colour);
  }
}

void GridPainter::drag_previews() {
  if (in_.drag == nullptr) return;
  if (const auto* fill = std::get_if<DragFill>(in_.drag); fill != nullptr && fill->sheet == in_.view->name) {
    if (auto r = rect_of(fill_target_range(fill->source, fill->row, fill->col))) paint::stroke_inside(p_, *r, kFillPreview, 1.5f);
  } else if (const auto* move = std::get_if<DragMove>(in_.drag); move != nullptr && move->sheet == in_.view->name) {
    const RangeRef& s = move->source;
    // Same size as the source, with its top-left cell at the target: A1:B3 moved to D5 shows
    // D5:E7.
    const RangeRef target = RangeRef::from_corners(move->target_row, move->target_col,
                                                   move->target_row + (s.end.row - s.start.row),
                                                   move->target_col + (s.end.col - s.start.col));
    if (auto r = rect_of(target)) {
      const Rect e = r->shrunk(1);
      paint::dashed_line(p_, {e.left, e.top}, {e.right, e.top}, kMovePreview, 2, 5, 3);
      paint::dashed_line(p_, {e.right, e.top}, {e.right, e.bottom}, kMovePreview, 2, 5, 3);
      paint::dashed_line(p_, {e.right, e.bottom}, {e.left, e.bottom}, kMovePreview, 2, 5, 3);
      paint::dashed_line(p_, {e.left, e.bottom}, {e.left, e.top}, kMovePreview, 2, 5, 3);
    }
  }
}

}  // namespace

std::string interface_cell_text(const Workbook& workbook, const Sheet& sheet, uint32_t row, uint32_t col,
                                const Style& style, bool italian) {
  std::string text = grid_cell_text(workbook, sheet, row, col);
  if (text.empty()) return text;
  // Where a sheet shows its formulas, they are put in the interface's language and skip the number
  // formatting below, which is meant for values.
  if (sheet.show_formulas && text.starts_with('=')) return to_interface_formula(text, italian);
  // The number format, the date system and the language's conventions all bear on the text, so
  // cell_text gets it ready to draw.
  return interface_display_text(std::move(text), sheet.value_at(row, col), style.num_fmt.view(),
                                workbook.date_system == DateSystem::D1904,
                                italian ? TextConventions::Italian : TextConventions::English);
}

GridOutput paint_sheet_grid(Painter& painter, Vec2 origin, const GridInput& in) {
  GridOutput out;
  if (in.document == nullptr || in.view == nullptr) return out;
  const Workbook& wb = in.document->workbook();
  const std::optional<std::size_t> index = wb.sheet_index(in.view->name);
  // A view may name a sheet the workbook does not have; the layout is still computed from the
  // view's rows and columns, so the caller gets the geometry, but drawn is not set.
  const Sheet* sheet = index ? wb.sheet(*index) : nullptr;
  out.layout = grid_layout(sheet, in.view->rows, in.view->cols, in.zoom);
  // Two pixels wider and taller than the last lines, so that strokes along the edge fall inside.
  out.grid = {origin.x, origin.y, origin.x + out.layout.last_x() + 2, origin.y + out.layout.last_y() + 2};
  out.cell_area = {origin.x + out.layout.header_width, origin.y + out.layout.header_height,
                   origin.x + out.layout.last_x(), origin.y + out.layout.last_y()};
  if (sheet == nullptr) return out;
  out.drawn = true;
  // The layout must be complete by now: the painter keeps a reference to it inside the very output
  // it fills, and only reads it.
  GridPainter(painter, origin, in, *sheet, *index, out, out.layout).run();
  {
    // The objects float over the finished grid, inside its rectangle.
    paint::ClipScope clip(painter, out.grid);
    paint_sheet_objects(painter, origin, out.layout, wb, *index, in.zoom, in.object_selection, in.picture_textures,
                        in.italian);
    // After the other objects, so slicers lie over them where they overlap.
    paint_sheet_slicers(painter, origin, out.layout, wb, *index, in.zoom, in.italian, in.object_selection);
  }
  return out;
}

}  // namespace tavix::grid
