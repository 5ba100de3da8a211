/*
 * Lays out a sheet's slicers as panels of buttons, paints them and translates a click into a
 * command. slicer_panels works out all the positions and texts in screen coordinates; painting and
 * slicer_click then read only the finished SlicerPanel, so a button reacts exactly where it was
 * laid out. A click returns a command name with its arguments and changes nothing itself, and a
 * changed filter shows once the panels are built again.
 */
#include "src/grid/slicers.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "sheet/engine/slicers.h"
#include "src/grid/draw.h"
#include "src/grid/objects.h"

namespace tavix::grid {

namespace {

// The right and bottom edges are excluded, so a point on the border between two touching
// rectangles belongs to only one of them.
bool contains(const Rect& r, Vec2 p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

paint::FontSpec panel_font(float zoom, bool bold) {
  paint::FontSpec font;
  font.size = 12.0f * zoom;
  font.bold = bold;
  return font;
}

// The text at the rectangle's left, vertically centred, cut to its width.
void label(paint::Painter& painter, const Rect& r, const std::string& text, float zoom, bool bold) {
  // The negated test also turns away a NaN width.
  if (text.empty() || !(r.width() > 0)) return;
  const paint::TextJob job = paint::single_section_job(text, panel_font(zoom, bold), paint::opaque(kSlicerTextRgb));
  const paint::TextSize size = painter.measure(job);
  paint::ClipScope clip(painter, r);
  painter.text({r.left + 6 * zoom, r.top + (r.height() - size.height) / 2}, job);
}

}  // namespace

std::vector<SlicerPanel> slicer_panels(const GridLayout& layout, const Workbook& workbook, std::size_t sheet_index,
                                       Vec2 origin, float zoom, bool italian) {
  std::vector<SlicerPanel> out;
  const Sheet* sheet = workbook.sheet(sheet_index);
  if (sheet == nullptr) return out;
  for (const Slicer& s : sheet->slicers) {
    SlicerPanel p;
    p.id = s.id;
    p.rect = object_rect(layout, *sheet, s.anchor, origin, zoom);
    p.caption = s.caption;
    // A selection that is present but empty still counts as a filter; only its absence means none
    // is set.
    p.filtered = s.selected.has_value();
    const float gap = kSlicerGap * zoom;
    const float caption_h = kSlicerCaptionHeight * zoom;
    // The clear button is a square as high as the caption less a gap above and below, and never
    // smaller than 1.
    const float side = std::max(caption_h - 2 * gap, 1.0f);
    p.clear = {p.rect.right - gap - side, p.rect.top + gap, p.rect.right - gap, p.rect.top + gap + side};
    const std::vector<SlicerColumnValue> values = slicer_column_entries(workbook, sheet_index, s.table, s.column);
    // At least one column is needed, since the count is a divisor below.
    const uint32_t columns = std::clamp<uint32_t>(s.columns, 1, kSlicerMaxColumns);
    // There is a gap before each column and one after the last. A panel 200 wide with gap 4 and 2
    // columns leaves 188, so each button is 94 wide and the second runs from 102 to 196.
    const float inner = p.rect.width() - gap * float(columns + 1);
    const float w = inner / float(columns);
    const float h = kSlicerButtonHeight * zoom;
    for (std::size_t i = 0; i < values.size(); ++i) {
      // Values fill row by row: with 2 columns, value 5 goes to column 1 of row 2.
      const float left = p.rect.left + gap + float(i % columns) * (w + gap);
      const float top = p.rect.top + caption_h + float(i / columns) * (h + gap);
      // Buttons in one row share their top and later rows lie lower, so after the first that does
      // not fit none would. If value 6 of 10 is the first to fail, hidden is 4. A panel too narrow
      // for any button hides all its values.
      if (!(w > 0) || top + h > p.rect.bottom - gap) {
        p.hidden = values.size() - i;
        break;
      }
      const CellRef at = values[i].first;
      // The label is the cell's text as the interface shows it, with its style and language. The
      // value's own text is kept beside it, because the selection test and the click command work
      // with that one.
      std::string label =
          interface_cell_text(workbook, *sheet, at.row, at.col, workbook.styles->get(sheet->style_id_at(at.row, at.col)), italian);
      p.buttons.push_back({{left, top, left + w, top + h}, values[i].text, std::move(label),
                           slicer_value_selected(s, values[i].text)});
    }
    out.push_back(std::move(p));
  }
  return out;
}

void paint_slicer_panel(paint::Painter& painter, const SlicerPanel& panel, float zoom) {
  const float radius = 2 * zoom;
  painter.fill_rect(panel.rect, paint::opaque(0xFFFFFF), radius);
  paint::stroke_inside(painter, panel.rect, paint::opaque(kSlicerFrameRgb), 1, radius);
  // The caption ends where the clear button starts, so a long title is cut before it reaches the
  // cross.
  const Rect caption{panel.rect.left, panel.rect.top, panel.clear.left, panel.rect.top + kSlicerCaptionHeight * zoom};
  label(painter, caption, panel.caption, zoom, true);
  // The clear button: a cross, dark while a filter is set.
  const paint::Rgba cross = paint::opaque(panel.filtered ? kSlicerTextRgb : kSlicerFrameRgb);
  const Rect& c = panel.clear;
  // On a button 20 wide the cross runs from 6 to 14 in both directions.
  const float inset = c.width() * 0.3f;
  painter.line({c.left + inset, c.top + inset}, {c.right - inset, c.bottom - inset}, cross, 1.5f * zoom);
  painter.line({c.right - inset, c.top + inset}, {c.left + inset, c.bottom - inset}, cross, 1.5f * zoom);
  for (const SlicerButton& b : panel.buttons) {
    painter.fill_rect(b.rect, paint::opaque(b.picked ? kSlicerPickedRgb : kSlicerUnpickedRgb), radius);
    paint::stroke_inside(painter, b.rect, paint::opaque(kSlicerFrameRgb), 1, radius);
    label(painter, b.rect, b.label, zoom, false);
  }
  // Values that did not fit: their count in the bottom right corner, so the
  // panel is known to need more room.
  if (panel.hidden > 0) {
    const paint::TextJob job = paint::single_section_job("+" + std::to_string(panel.hidden), panel_font(zoom, false),
                                                         paint::opaque(kSlicerTextRgb));
    // Measured first because the count is placed by its right and bottom edges.
    const paint::TextSize size = painter.measure(job);
    painter.text({panel.rect.right - size.width - 6 * zoom, panel.rect.bottom - size.height - 2 * zoom}, job);
  }
}

void paint_sheet_slicers(paint::Painter& painter, Vec2 origin, const GridLayout& layout, const Workbook& workbook,
                         std::size_t sheet, float zoom, bool italian, const ObjectSelection* selected) {
  const Rect visible = painter.clip();
  // Null when the index names no sheet; slicer_panels then returns no panels and the loop does not
  // run.
  const Sheet* shown = workbook.sheet(sheet);
  for (const SlicerPanel& p : slicer_panels(layout, workbook, sheet, origin, zoom, italian)) {
    if (p.rect.intersect(visible).empty()) continue;
    paint_slicer_panel(painter, p, zoom);
    if (selected && shown && selected->sheet == shown->name && selected->kind == kSlicerObject && selected->id == p.id)
      draw_selection_frame(painter, p.rect);
  }
}

// Empty when the point hits neither the clear button nor a value button, as on the caption, in a
// gap, or where the count of hidden values stands.
std::optional<SlicerClick> slicer_click(const SlicerPanel& panel, Vec2 point, bool add_to_selection) {
  if (contains(panel.clear, point)) return SlicerClick{"slicer.clear", JsonValue{{"slicer", panel.id}}};
  for (const SlicerButton& b : panel.buttons) {
    if (!contains(b.rect, point)) continue;
    // Sends the value's own text and not the label, which depends on the interface language.
    return SlicerClick{"slicer.toggle", JsonValue{{"slicer", panel.id}, {"value", b.value}, {"multi", add_to_selection}}};
  }
  return std::nullopt;
}

}  // namespace tavix::grid
