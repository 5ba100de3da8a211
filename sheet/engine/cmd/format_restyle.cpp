// The per-cell style change every restyling command shares, and the checks
// that come before it.
#include <algorithm>
#include <unordered_map>
#include <utility>

#include "sheet/engine/cmd/family_helpers.h"
#include "sheet/engine/cmd/format.h"
#include "sheet/engine/cmd/paste_writes.h"
#include "sheet/engine/detail/edit_session.h"
#include "sheet/engine/params.h"

namespace tavix {

namespace {

// Old id -> new id for one command. The last lookup is kept in front of the
// hash map: neighbouring cells mostly share their style, so most lookups of
// a large range never reach the map.
class TransformCache {
public:
  TransformCache(StyleTable& styles, StyleTransform transform) : styles_(styles), transform_(transform) {}

  StyleId operator()(StyleId old_id) {
    if (has_last_ && old_id == last_old_) return last_new_;
    auto [it, inserted] = map_.try_emplace(old_id, 0);
    if (inserted) it->second = transform_(styles_, old_id);
    has_last_ = true;
    last_old_ = old_id;
    last_new_ = it->second;
    return last_new_;
  }

private:
  StyleTable& styles_;
  StyleTransform transform_;
  std::unordered_map<StyleId, StyleId> map_;
  bool has_last_ = false;
  StyleId last_old_ = 0;
  StyleId last_new_ = 0;
};

// Whole rows or whole columns: every line's record, then the cells stored
// in the range. The cells are read from the sheet as it was when the range
// started (each is visited once) and written through one writer.
void restyle_lines(EditSession& session, std::size_t sheet_index, const RangeRef& range, bool columns,
                   TransformCache& lookup) {
  const Shared<Sheet> before = session.workbook.sheets[sheet_index];
  Sheet& sheet = *session.sheet_mut(sheet_index);
  std::map<uint32_t, LineInfo>& lines = columns ? sheet.cols : sheet.rows;
  const uint32_t first = columns ? range.start.col : range.start.row;
  const uint32_t last = columns ? range.end.col : range.end.row;
  for (uint32_t i = first;; ++i) {
    LineInfo& info = lines[i];
    info.style = lookup(info.style.value_or(kDefaultStyleId));
    if (i == last) break;
  }

  CellWriter writer;
  std::vector<CellRef> emptied;
  bool have_row = false;
  uint32_t last_row = 0;
  for (const CellEntry e : before->cells.iter_range(range)) {
    if (!have_row || e.row != last_row) {
      // Storage order is row by row: one entry per row is what the sorted,
      // de-duplicated height list keeps anyway.
      session.rows_to_fit.push_back(CellKey{sheet_index, e.row, 0});
      have_row = true;
      last_row = e.row;
    }
    const StyleId next = lookup(e.cell.style);
    if (next == e.cell.style) continue;
    CellHandle cell = writer.get_mut(sheet.cells, e.row, e.col);
    if (cell == nullptr) continue;  // cannot happen: the cell was read from the same bands
    if (next == kDefaultStyleId && cell->value.is_empty() && !cell->formula) {
      emptied.push_back(CellRef{e.row, e.col});
    } else {
      cell->style = next;
    }
  }
  // A cell left without value, formula or style is not kept by a sheet.
  for (const CellRef& at : emptied) sheet.cells.remove(at.row, at.col);
}

// A cell range, position by position, row by row.
void restyle_cells(EditSession& session, std::size_t sheet_index, const RangeRef& range, TransformCache& lookup) {
  if (range.rows() <= kMaxRestyleFitRows) {
    for (uint32_t row = range.start.row;; ++row) {
      session.rows_to_fit.push_back(CellKey{sheet_index, row, 0});
      if (row == range.end.row) break;
    }
  }
  Sheet* sheet = session.workbook.sheet_mut(sheet_index);
  restyle_block(*sheet, range, [&](uint32_t, uint32_t, StyleId old) { return lookup(old); }, false);
}

}  // namespace

// Up to this many new cells in one band are put into it in place; more
// rebuild the band (see restyle_block).
constexpr uint64_t kFewNewCells = 16;

void restyle_block(Sheet& sheet, const RangeRef& range, PositionStyle next, bool store_same) {
  // The columns' styles, read once: a position without a cell and without
  // a row style shows its column's.
  std::vector<StyleId> col_styles(static_cast<std::size_t>(range.cols()), kDefaultStyleId);
  for (auto it = sheet.cols.lower_bound(range.start.col); it != sheet.cols.end() && it->first <= range.end.col;
       ++it) {
    if (it->second.style) col_styles[it->first - range.start.col] = *it->second.style;
  }
  CellStore& cells = sheet.cells;
  // The style an empty position gets, or none when it stays empty.
  const auto fresh_style = [&](uint32_t row, uint32_t col, std::optional<StyleId> row_style) -> std::optional<StyleId> {
    const StyleId old = row_style.value_or(col_styles[col - range.start.col]);
    const StyleId style = next(row, col, old);
    if (style != kDefaultStyleId && (style != old || store_same)) return style;
    return std::nullopt;
  };
  const auto style_of_row = [&](uint32_t row) -> std::optional<StyleId> {
    auto it = sheet.rows.find(row);
    return it != sheet.rows.end() ? it->second.style : std::nullopt;
  };
  CellWriter writer;
  for (uint32_t band_first = range.start.row & ~(detail::kBandRows - 1);;) {
    const uint32_t band_last = band_first | (detail::kBandRows - 1);
    const uint32_t first = std::max(band_first, range.start.row);
    const uint32_t last = std::min(band_last, range.end.row);
    const RangeRef slab = RangeRef::from_corners(first, range.start.col, last, range.end.col);
    const uint64_t positions = slab.rows() * slab.cols();
    uint64_t stored = 0;
    for (const CellEntry e : cells.iter_range(slab)) {
      (void)e;
      ++stored;
    }
    if (positions - stored <= kFewNewCells) {
      // Few new cells: change the band in place; each new cell shifts the
      // band's later cells once.
      for (uint32_t row = first;; ++row) {
        const std::optional<StyleId> row_style = style_of_row(row);
        for (uint32_t col = range.start.col;; ++col) {
          if (CellHandle cell = writer.get_mut(cells, row, col)) {
            const StyleId style = next(row, col, cell->style);
            if (style == kDefaultStyleId && cell->value.is_empty() && !cell->formula) {
              cell.reset();
              cells.remove(row, col);
              writer.reset();
            } else {
              cell->style = style;
            }
          } else if (const auto style = fresh_style(row, col, row_style)) {
            Cell fresh;
            fresh.style = *style;
            cells.put(row, col, std::move(fresh));
            writer.reset();
          }
          if (col == range.end.col) break;
        }
        if (row == last) break;
      }
    } else {
      // Many new cells: the band is rebuilt once, merged with the range's
      // new cells (paste_writes.h), instead of shifting once per new cell.
      writer.reset();
      std::vector<PlacedCell> writes;
      writes.reserve(positions);
      for (uint32_t row = first;; ++row) {
        const std::optional<StyleId> row_style = style_of_row(row);
        uint32_t col = range.start.col;
        const auto add_fresh_before = [&](uint32_t end) {
          for (; col < end; ++col) {
            if (const auto style = fresh_style(row, col, row_style)) {
              Cell fresh;
              fresh.style = *style;
              writes.push_back({row, col, std::move(fresh)});
            }
          }
        };
        for (const RowCellEntry e : cells.iter_row(row, range.start.col, range.end.col)) {
          add_fresh_before(e.col);
          Cell cell = e.cell;
          cell.style = next(row, e.col, cell.style);
          writes.push_back({row, e.col, std::move(cell)});  // a cell left blank is dropped
          col = e.col + 1;
        }
        add_fresh_before(range.end.col + 1);
        if (row == last) break;
      }
      apply_cell_writes(sheet, std::move(writes), PictureWrites::Keep);
    }
    if (band_last >= range.end.row) break;
    band_first = band_last + 1;
  }
}

CommandResult restyle_ranges(EngineState& state, std::size_t sheet, const std::vector<RangeRef>& ranges,
                             StyleTransform transform) {
  return run_edit(state, [&](EditSession& session) -> CommandResult {
    if (ranges.empty()) return JsonValue();
    if (session.workbook.sheet(sheet) == nullptr) return command_message("no such sheet");
    TransformCache lookup(session.workbook.styles.mut(), transform);
    for (const RangeRef& range : ranges) {
      if (range.is_whole_columns()) {
        restyle_lines(session, sheet, range, true, lookup);
      } else if (range.is_whole_rows()) {
        restyle_lines(session, sheet, range, false, lookup);
      } else {
        if (range.rows() * range.cols() > kMaxRestyleCells) {
          return invalid_params("format", "selection too large to format cell by cell");
        }
        restyle_cells(session, sheet, range, lookup);
      }
    }
    return JsonValue();
  });
}

std::expected<void, std::string> check_format_allowed(const EngineState& state, std::size_t sheet,
                                                      FormatPermission permission) {
  const WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  const Sheet* s = window->workbook->sheet(sheet);
  if (s == nullptr || !s->protection) return {};
  const SheetProtection& p = *s->protection;
  const bool allowed = permission == FormatPermission::Cells  ? p.format_cells
                       : permission == FormatPermission::Rows ? p.format_rows
                                                              : p.format_columns;
  if (allowed) return {};
  return protected_sheet_error();
}

CommandResult restyle_target(EngineState& state, const JsonValue& params, StyleTransform transform) {
  auto sheet_ranges = param_sheet_and_ranges(state, params);
  if (!sheet_ranges) return std::unexpected(std::move(sheet_ranges.error()));
  auto& [sheet, ranges] = *sheet_ranges;
  if (auto ok = check_format_allowed(state, sheet, FormatPermission::Cells); !ok) {
    return std::unexpected(std::move(ok.error()));
  }
  return restyle_ranges(state, sheet, ranges, transform);
}

std::expected<Style, std::string> active_cell_style(const EngineState& state) {
  const WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  const Workbook& wb = *window->workbook;
  const Sheet* sheet = wb.sheet(static_cast<std::size_t>(wb.active_sheet));
  if (sheet == nullptr) return no_workbook();
  return wb.styles->get(sheet->style_id_at(window->active_cell.row, window->active_cell.col));
}

}  // namespace tavix
