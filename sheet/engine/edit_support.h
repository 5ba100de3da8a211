// Small routines of the editing commands that live beside the pivot
// commands: the formula and the style a pasted cell takes, the
// default title of a new axis title, the span tests of the outline
// commands, the points of an arc (charts on screen and in print), and the
// tests that walk the cells of a row or a range (the automatic row height
// after an edit, numbers in a chart's data area).
// Each is a pure function of its arguments.
#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "sheet/core/ref.h"
#include "sheet/formula/tree.h"
#include "sheet/model/cell_store.h"
#include "sheet/model/formula.h"
#include "sheet/model/sheet.h"
#include "sheet/model/style.h"
#include "sheet/model/workbook.h"

namespace tavix {

class CopiedShapes;

// What the formula of one pasted cell depends on: a cut (moved) or copied
// block, the source and destination sheets, and the source and destination
// cell. `shapes`, when given, lets the copies of one paste share the
// relative forms of their formulas (paste_writes.h).
struct PasteFormulaContext {
  bool cut = false;
  std::size_t source_sheet = 0;
  std::string_view source_name;
  std::size_t destination_sheet = 0;
  CellRef from;
  CellRef to;
  CopiedShapes* shapes = nullptr;
};
// The formula the destination cell receives; null without a source formula
// or for one whose text does not parse. A copy shifts the references by the
// offset and drops an array range. A cut keeps the references (within one
// sheet; to another sheet the references naming no sheet are made to name
// the source sheet) and moves an array range by the offset, dropping it when
// it would leave the sheet. The references into the moved block follow it
// through the workbook-wide move of the paste, which leaves the moved array
// ranges where this routine put them.
Shared<Formula> paste_formula(const PasteFormulaContext& paste, const Formula* formula);
// A reference naming no sheet made to name `sheet_name`; any other
// reference as it is.
Reference rewrite_unqualified_reference(std::string_view sheet_name, Reference ref);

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

// True when the cell has a font above 11 points (or a size that is no
// number), wraps its text, or holds a text with a line feed: its row's
// height is then measured. The style's part and the text's part of that
// rule, for readers that judge a style once for many cells.
bool cell_needs_autofit(const Cell& cell, const StyleTable& styles);
bool style_needs_autofit(const Style& style);
bool text_needs_autofit(std::string_view text);

// True when a cell of the row's run needs its row measured (cell_needs_autofit).
bool row_needs_autofit(RowCellsView cells, const StyleTable& styles);

// Appends the points of steps first..last (inclusive; none when first is
// past last) of an arc cut into n steps: step i at the angle
// a0 + (a1 - a0) * i / n, the point (cx + r sin a, cy - r cos a). Angles are
// radians from straight up, clockwise on a page whose y axis points down;
// all in 32-bit floats, so every painter of an arc gets the same points.
void arc_points(float cx, float cy, float r, float a0, float a1, uint32_t n, uint32_t first, uint32_t last,
                std::vector<std::pair<float, float>>& out);

// A number among the values (spilled results included) of the row's
// columns first..last, or of the range; texts that look like numbers,
// booleans and errors do not count.
bool span_has_number(const Sheet& sheet, uint32_t row, uint32_t first_col, uint32_t last_col);
bool range_has_number(const Sheet& sheet, const RangeRef& range);

}  // namespace tavix
