// Small routines of the editing commands that live beside the pivot
// commands: the style a pasted cell takes into another workbook, the
// default title of a new axis title, the span tests of the outline
// commands, and the tests that walk the cells of a row or a range (the
// automatic row height after an edit, numbers in a chart's data area).
// Each is a pure function of its arguments.
#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>

#include "sheet/core/ref.h"
#include "sheet/model/cell_store.h"
#include "sheet/model/sheet.h"
#include "sheet/model/style.h"
#include "sheet/model/workbook.h"

namespace tavix {

// One paste's style context: the map lives for the whole paste, so each
// distinct source style is copied into the destination once.
struct PasteStyleContext {
  bool same_workbook = true;
  const StyleTable* source = nullptr;
  Workbook* destination = nullptr;
  std::unordered_map<StyleId, StyleId>* map = nullptr;
};
// The destination's id of a pasted cell's style: the same id within one
// workbook; else the source record added to (or found in) the
// destination's table.
StyleId paste_style_id(const PasteStyleContext& paste, StyleId id);

inline constexpr std::string_view kDefaultAxisTitle = "Axis Title";
std::string_view default_axis_title() noexcept;

// Outline groups against the chosen span of lines (both inclusive): a group
// that overlaps the span, and one whose summary line (the line after its
// last, never wrapping past the largest index) lies in it.
bool group_overlaps_span(uint32_t span_first, uint32_t span_last, uint32_t group_first, uint32_t group_last) noexcept;
bool group_summary_in_span(uint32_t span_first, uint32_t span_last, uint32_t group_first, uint32_t group_last) noexcept;

// True when a cell of the row's run has a font above 11 points (or a size
// that is no number), wraps its text, or holds a text with a line feed.
bool row_needs_autofit(RowCellsView cells, const StyleTable& styles);

// A number among the values (spilled results included) of the row's
// columns first..last, or of the range; texts that look like numbers,
// booleans and errors do not count.
bool span_has_number(const Sheet& sheet, uint32_t row, uint32_t first_col, uint32_t last_col);
bool range_has_number(const Sheet& sheet, const RangeRef& range);

}  // namespace tavix
