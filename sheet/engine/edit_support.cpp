#include "sheet/engine/edit_support.h"

#include <cmath>

namespace tavix {

StyleId paste_style_id(const PasteStyleContext& paste, StyleId id) {
  if (paste.same_workbook) return id;
  if (auto it = paste.map->find(id); it != paste.map->end()) return it->second;
  const StyleId mapped = paste.destination->styles.mut().intern(paste.source->get(id));
  paste.map->emplace(id, mapped);
  return mapped;
}

std::string_view default_axis_title() noexcept { return kDefaultAxisTitle; }

bool group_overlaps_span(uint32_t span_first, uint32_t span_last, uint32_t group_first, uint32_t group_last) noexcept {
  return group_first <= span_last && group_last >= span_first;
}

bool group_summary_in_span(uint32_t span_first, uint32_t span_last, uint32_t group_first, uint32_t group_last) noexcept {
  const uint32_t after = group_last == UINT32_MAX ? group_last : group_last + 1;
  return span_first <= after && after <= span_last;
}

bool row_needs_autofit(RowCellsView cells, const StyleTable& styles) {
  for (const RowCellEntry e : cells) {
    const Style& style = styles.get(e.cell.style);
    const float size = style.font.size;
    if (std::isnan(size) || size > 11.0f || style.align.wrap) return true;
    if (e.cell.value.is_text() && e.cell.value.as_text().find('\n') != std::string_view::npos) return true;
  }
  return false;
}

bool span_has_number(const Sheet& sheet, uint32_t row, uint32_t first_col, uint32_t last_col) {
  if (first_col > last_col) return false;
  return range_has_number(sheet, RangeRef::from_corners(row, first_col, row, last_col));
}

bool range_has_number(const Sheet& sheet, const RangeRef& range) {
  if (range.start.row > range.end.row || range.start.col > range.end.col) return false;
  // Stored cells first, then the cells that receive a spilled result; only
  // those two can hold a value, so a vast empty area costs nothing.
  for (const CellEntry e : sheet.cells.iter_range(range)) {
    if (e.cell.value.is_number()) return true;
  }
  for (const auto& [anchor, spill] : sheet.spill_ranges) {
    const auto cut = RangeRef::intersect(spill, range);
    if (!cut) continue;
    for (uint32_t r = cut->start.row;; ++r) {
      for (uint32_t c = cut->start.col;; ++c) {
        if (sheet.value_at(r, c).is_number()) return true;
        if (c == cut->end.col) break;
      }
      if (r == cut->end.row) break;
    }
  }
  return false;
}

}  // namespace tavix
