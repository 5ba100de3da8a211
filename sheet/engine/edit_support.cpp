/*
 * Turns a pasted cell's formula and style into what the destination holds, and answers small
 * geometric and cell-scanning questions for the editing commands. The routines keep no state of
 * their own; what must last through a paste, the style map and the shared formula shapes, is
 * reached through pointers in the caller's context and filled cell by cell. The row test asks the
 * cell test, which asks the style test and then the text test, stopping at the first yes. The
 * one-row number test builds a range and hands it to the range test.
 */
#include "sheet/engine/edit_support.h"

#include <cmath>
#include <memory>

#include "sheet/engine/cmd/paste_writes.h"
#include "sheet/engine/detail/services.h"
#include "sheet/formula/language.h"
#include "sheet/formula/rewrite.h"

namespace tavix {

Shared<Formula> paste_formula(const PasteFormulaContext& paste, const Formula* formula) {
  if (formula == nullptr) return {};
  // Widened to signed 64 bits before subtracting, so a paste upwards or leftwards gives a negative
  // offset: row 5 to row 2 is -3, where unsigned arithmetic would wrap.
  const int64_t dr = int64_t(paste.to.row) - paste.from.row;
  const int64_t dc = int64_t(paste.to.col) - paste.from.col;
  if (!paste.cut) {
    if (paste.shapes != nullptr) {
      // Every pasted copy of one shape holds that shape; its text is
      // printed from it.
      const Shared<FormulaTree> shape = paste.shapes->shape_of(*formula, paste.from);
      Shared<FormulaTree> tree;
      return copied_formula(*formula, shape, tree, paste.from, paste.to, paste.shapes->shapes());
    }
    const Shared<FormulaTree> tree = formula->shared_tree();
    const FormulaExpr* expr = formula_expr(tree.get());
    if (expr == nullptr) return {};
    // The tree is shared with the source formula, so the shift works on a copy of the expression
    // and leaves the source untouched.
    auto moved = std::make_unique<ParsedFormula>(shift_references(FormulaExpr(*expr), dr, dc));
    return Shared<Formula>::make(Formula::from_tree(std::move(moved)));
  }
  std::unique_ptr<FormulaTree> tree = formula->parsed();
  auto* parsed = dynamic_cast<ParsedFormula*>(tree.get());
  if (parsed == nullptr) return {};
  if (paste.destination_sheet != paste.source_sheet) {
    parsed->expr() = rewrite_references(std::move(parsed->expr()), [&](FormulaExpr& node) {
      qualify_unqualified_reference(paste.source_name, node);
    });
  }
  Formula out = Formula::from_tree(std::move(tree));
  if (formula->array) {
    const auto a = formula->array->start.offset(dr, dc);
    const auto b = formula->array->end.offset(dr, dc);
    // Both corners must still exist after the move; if either offset fails, the result keeps its
    // formula but has no array range.
    if (a && b) out.array = RangeRef::from_corners(a->row, a->col, b->row, b->col);
  }
  return Shared<Formula>::make(std::move(out));
}

Reference rewrite_unqualified_reference(std::string_view sheet_name, Reference ref) {
  if (ref.sheet.is_none()) ref.sheet = SheetSpec::single(std::string(sheet_name));
  return ref;
}

StyleId paste_style_id(const PasteStyleContext& paste, StyleId id) {
  if (paste.same_workbook) return id;
  // Looked up before interning, so later cells of the same style skip the destination's table.
  if (auto it = paste.map->find(id); it != paste.map->end()) return it->second;
  const StyleId mapped = paste.destination->styles.mut().intern(paste.source->get(id));
  paste.map->emplace(id, mapped);
  return mapped;
}

std::string_view default_axis_title() noexcept { return kDefaultAxisTitle; }

bool group_overlaps_span(uint32_t span_first, uint32_t span_last, uint32_t group_first, uint32_t group_last) noexcept {
  return group_first <= span_last && group_last >= span_first;
}

bool group_summary_in_span(uint32_t span_first, uint32_t span_last, [[maybe_unused]] uint32_t group_first,
                           uint32_t group_last) noexcept {
  const uint32_t after = group_last == UINT32_MAX ? group_last : group_last + 1;
  return span_first <= after && after <= span_last;
}

bool style_needs_autofit(const Style& style) {
  // NaN compares false with everything, so without its own test such a size would pass as small.
  const float size = style.font.size;
  return std::isnan(size) || size > 11.0f || style.align.wrap;
}

bool text_needs_autofit(std::string_view text) { return text.find('\n') != std::string_view::npos; }

bool cell_needs_autofit(const Cell& cell, const StyleTable& styles) {
  if (style_needs_autofit(styles.get(cell.style))) return true;
  return cell.value.is_text() && text_needs_autofit(cell.value.as_text());
}

bool row_needs_autofit(RowCellsView cells, const StyleTable& styles) {
  for (const RowCellEntry e : cells) {
    if (cell_needs_autofit(e.cell, styles)) return true;
  }
  return false;
}

void arc_points(float cx, float cy, float r, float a0, float a1, uint32_t n, uint32_t first, uint32_t last,
                std::vector<std::pair<float, float>>& out) {
  if (first > last) return;
  const float steps = static_cast<float>(n);
  for (uint32_t i = first;; ++i) {
    const float a = a0 + (a1 - a0) * static_cast<float>(i) / steps;
    out.emplace_back(cx + r * std::sin(a), cy - r * std::cos(a));
    // Tested before the increment: with last at UINT32_MAX, a condition of i <= last would hold
    // forever.
    if (i == last) break;
  }
}

bool span_has_number(const Sheet& sheet, uint32_t row, uint32_t first_col, uint32_t last_col) {
  // Checked before the corners become a range, so reversed columns count as empty.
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
    // Only the part of the spill inside the asked range is walked, so a large spill that barely
    // touches it costs few lookups.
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
