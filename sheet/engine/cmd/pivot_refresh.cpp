// Report placement and refresh: a pivot table's report computed, placed at
// its anchor, checked against the sheet's edges, other reports, its source,
// tables, protection and occupied cells, and written as cells with the
// pivot style baked into their cell styles.
#include <algorithm>
#include <span>
#include <unordered_map>

#include "sheet/engine/cmd/family_helpers.h"
#include "sheet/engine/cmd/pivot_commands.h"
#include "sheet/engine/data_closures.h"
#include "sheet/engine/detail/edit_session.h"
#include "sheet/engine/pivot_shared.h"
#include "sheet/engine/queries.h"
#include "sheet/formula/print.h"
#include "sheet/numfmt/render.h"

namespace tavix {

namespace {

// A report cell at its final sheet position. The whole report is collected in this form first, so
// that styles and widths are settled before the sheet is touched.
struct PlacedReportCell {
  uint32_t row;
  uint32_t col;
  Value value;
  StyleId style;
  uint8_t indent;
};

// The row kind sets font, fill and borders; the cell's role, indent and number format are then
// added on top.
Style report_cell_style(const PivotReportCell& cell, PivotRowKind kind, bool first_in_row, bool last_header,
                        const PivotStyleScheme& scheme) {
  Style s;
  const BorderLine rule{BorderLineStyle::Thin, scheme.rule};
  switch (kind) {
    case PivotRowKind::Heading:
    case PivotRowKind::Subtotal: s.font.bold = true; break;
    case PivotRowKind::Filter:
      s.fill = Fill{FillPattern::Solid, scheme.filter_fill, Color{}};
      // In a filter row only the first cell is bold, while the fill applies to each cell that gets
      // styled.
      s.font.bold = first_in_row;
      break;
    case PivotRowKind::ColumnHeader:
      s.font.bold = true;
      s.fill = Fill{FillPattern::Solid, scheme.header_fill, Color{}};
      if (scheme.header_font) s.font.color = *scheme.header_font;
      // With several header rows, only the lowest carries the line that divides headers from body.
      if (last_header) s.borders.bottom = rule;
      break;
    case PivotRowKind::GrandTotal:
      s.font.bold = true;
      s.borders.top = rule;
      break;
    case PivotRowKind::Placeholder:
      s.font.italic = true;
      s.font.color = Color::from_theme(1, 500);
      break;
    default: break;
  }
  const bool label_role = cell.role == PivotCellRole::RowItem || cell.role == PivotCellRole::ColumnItem;
  const bool total_role = cell.role == PivotCellRole::Subtotal || cell.role == PivotCellRole::GrandTotal;
  // Item labels go left even if they are numbers, such as a year used as a row item. Totals go
  // left only if they are text, so total figures keep the default alignment.
  if (label_role || (total_role && !cell.value.is_number())) s.align.h = HAlign::Left;
  // The width estimate in refresh_pivot_report uses the same cap of 15, and the two must stay
  // equal.
  s.align.indent = std::min<uint8_t>(cell.indent, 15);
  if (cell.number_format) s.num_fmt = shared_str_from(*cell.number_format);
  return s;
}

}  // namespace

// Writes the text that parse_pivot_ref reads back; charts hold such a text to name their pivot
// table.
std::string quote_pivot_binding(std::string_view sheet, std::string_view pivot) {
  return quote_name_if_needed(sheet) + "!" + std::string(pivot);
}

std::optional<std::string> rows_ref_text(std::string_view sheet, uint32_t top, uint32_t left, uint32_t col,
                                         std::span<const uint32_t> rows) {
  return column_rows_reference(sheet, top, left, col, rows);
}

std::vector<Series> pivot_chart_series(std::string_view sheet, uint32_t top, uint32_t left,
                                       const PivotReport& report) {
  // The rows are cut to the limit once, before categories and values are built, so that both cover
  // the same rows.
  const std::span<const uint32_t> rows(report.leaf_rows.data(),
                                       std::min(report.leaf_rows.size(), kPivotChartMaxEntries));
  std::optional<std::string> categories;
  // Without a label column the series are built with no categories.
  if (report.label_column) categories = rows_ref_text(sheet, top, left, *report.label_column, rows);
  std::vector<Series> out;
  for (const PivotColumnSeries& s : report.column_series) {
    if (auto series = value_column_series(sheet, categories, top, left, rows, s.column, s.name)) {
      out.push_back(std::move(*series));
    }
  }
  return out;
}

// Splits a binding into sheet and pivot name: `[Book1]Sales!PivotTable1` gives Sales and
// PivotTable1. Text without a `!`, or with either part blank, gives nullopt.
std::optional<std::pair<std::string, std::string>> parse_pivot_ref(std::string_view text) {
  std::string_view t = pivot_trim(text);
  if (!t.empty() && t.front() == '[') {
    const auto close = t.find(']');
    // A leading workbook part in brackets is dropped. If the bracket is never closed, only the
    // bracket itself goes.
    t = close == std::string_view::npos ? t.substr(1) : t.substr(close + 1);
  }
  // The last `!` is the divider, because a quoted sheet name may contain one itself.
  const auto bang = t.rfind('!');
  if (bang == std::string_view::npos) return std::nullopt;
  std::string sheet(pivot_trim(t.substr(0, bang)));
  const std::string name(pivot_trim(t.substr(bang + 1)));
  if (sheet.size() > 1 && sheet.front() == '\'' && sheet.back() == '\'') {
    std::string inner;
    for (std::size_t k = 1; k + 1 < sheet.size(); ++k) {
      inner += sheet[k];
      // A doubled quote inside the quotes stands for one, so 'It''s' becomes It's. The bound on k
      // keeps the closing quote from being taken as the second of a pair.
      if (sheet[k] == '\'' && k + 2 < sheet.size() && sheet[k + 1] == '\'') ++k;
    }
    sheet = std::move(inner);
  }
  if (sheet.empty() || name.empty()) return std::nullopt;
  return std::pair{std::move(sheet), name};
}

bool pivot_ref_matches(std::string_view text, std::string_view sheet, std::string_view pivot) {
  const auto ref = parse_pivot_ref(text);
  return ref && pivot_name_equal(ref->first, sheet) && pivot_name_equal(ref->second, pivot);
}

// Finds the sheets with bound charts by reading only, then opens just those for writing. Charts on
// any sheet may be bound to the table, not only those beside the report.
void refresh_pivot_charts(Workbook& workbook, std::string_view sheet, std::string_view pivot, uint32_t top,
                          uint32_t left, const PivotReport& report) {
  auto bound = [&](const Chart& c) { return c.pivot && pivot_ref_matches(*c.pivot, sheet, pivot); };
  std::vector<std::size_t> holders;
  for (std::size_t s = 0; s < workbook.sheets.size(); ++s) {
    const auto& charts = workbook.sheet(s)->charts;
    if (std::any_of(charts.begin(), charts.end(), bound)) holders.push_back(s);
  }
  if (holders.empty()) return;
  const std::vector<Series> series = pivot_chart_series(sheet, top, left, report);
  for (std::size_t s : holders) {
    Sheet* out = workbook.sheet_mut(s);
    if (out == nullptr) continue;
    for (Chart& c : out->charts) {
      // The whole series list is replaced, so series for columns that left the report disappear.
      if (bound(c)) c.series = series;
    }
  }
}

// Computes the report, runs the placement checks, prepares styles and widths, and only then clears
// and writes cells. A refused placement therefore leaves the old report standing. With `replace`
// only the occupied-cell check is skipped; edges, other reports, protection, source and tables
// still refuse.
std::expected<RangeRef, std::string> refresh_pivot_report(Workbook& workbook, std::size_t sheet_index,
                                                          std::size_t pivot_index, bool replace,
                                                          const PivotSourceData* source) {
  auto fail = [](std::string_view text) { return std::unexpected(std::string(text)); };
  if (sheet_index >= workbook.sheets.size() || pivot_index >= workbook.sheet(sheet_index)->pivots.size()) {
    return fail("There's no such PivotTable.");
  }
  // A copy, because its name, anchor and old range are still needed while the sheet is being
  // rewritten.
  const PivotTable pivot = workbook.sheet(sheet_index)->pivots[pivot_index];
  auto computed = source != nullptr ? compute_pivot_report_from(workbook, pivot, *source)
                                    : compute_pivot_report(workbook, pivot, sheet_index);
  if (!computed) return std::unexpected(computed.error());
  const PivotReport& report = *computed;

  // An empty report still takes one cell, which also keeps the subtractions for the range corners
  // from going below zero.
  const uint32_t w = std::max<uint32_t>(report.width, 1);
  const uint32_t h = std::max<uint32_t>(uint32_t(report.cells.size()), 1);
  // Filter rows go above the anchor if there is room: an anchor in row 2 with two filter rows
  // starts the report at row 0. If there is too little room, the report starts at the anchor and
  // the body moves down.
  const uint32_t top = pivot.anchor.row >= report.filter_rows ? pivot.anchor.row - report.filter_rows : pivot.anchor.row;
  // The sums are made in 64 bits so that they cannot wrap, and a report ending exactly on the last
  // row or column fits.
  if (uint64_t(pivot.anchor.col) + w > kColCount || uint64_t(top) + h > kRowCount) {
    return fail("The PivotTable report will not fit on the sheet. Choose a different location.");
  }
  const RangeRef range = RangeRef::from_corners(top, pivot.anchor.col, top + h - 1, pivot.anchor.col + w - 1);
  if (sheet_index >= workbook.sheets.size()) return fail("There's no such sheet.");
  const Sheet& sheet = *workbook.sheet(sheet_index);
  for (std::size_t i = 0; i < sheet.pivots.size(); ++i) {
    // The table's own old report may be overlapped, as it is about to be replaced.
    if (i == pivot_index || !sheet.pivots[i].last_range) continue;
    if (RangeRef::intersect(*sheet.pivots[i].last_range, range)) {
      return fail("A PivotTable report cannot overlap another PivotTable report.");
    }
  }
  if (sheet.protection) return protected_sheet_error();
  // A source that does not resolve to a range is not an error at this point, and one on another
  // sheet cannot overlap.
  if (auto src = resolve_pivot_source_ref(workbook, pivot.source, sheet_index, 0)) {
    if (src->first == sheet_index && RangeRef::intersect(src->second, range)) {
      return fail("The PivotTable report can't overlap its source data. Choose a different location.");
    }
  }
  for (const Table& t : sheet.tables) {
    if (RangeRef::intersect(t.range, range)) return fail("A PivotTable report cannot overlap a table.");
  }
  if (!replace) {
    // Cells of the previous report do not count as the user's data, so a refresh in place raises
    // no question.
    auto own = [&](uint32_t r, uint32_t c) { return pivot.last_range && pivot.last_range->contains({r, c}); };
    auto occupied = [&](uint32_t r, uint32_t c) {
      return "There's already data in " + quote_name_if_needed(sheet.name) + "!" + CellRef{r, c}.to_a1() +
             ". Do you want to replace it? (Run again with replace: true to overwrite.)";
    };
    for (const CellEntry e : sheet.cells.iter_range(range)) {
      // A cell that has only formatting is free, but a formula with an empty result counts as
      // data.
      if ((e.cell.value.is_empty() && !e.cell.formula) || own(e.row, e.col)) continue;
      return std::unexpected(occupied(e.row, e.col));
    }
    // The cells of the area that receive a spilled result, in cell order.
    std::vector<CellRef> spilled;
    for (const auto& [at, spill] : sheet.spill_ranges) {
      const auto cut = RangeRef::intersect(spill, range);
      if (!cut) continue;
      for (uint32_t r = cut->start.row; r <= cut->end.row; ++r) {
        for (uint32_t c = cut->start.col; c <= cut->end.col; ++c) {
          // The cell that holds the spilling formula is left out, since the loop over stored cells
          // has already tested it.
          if (CellRef{r, c} != at && !sheet.value_at(r, c).is_empty()) spilled.push_back({r, c});
        }
      }
    }
    // Spill ranges are visited one after another, so the cells are sorted by row and column for
    // the message to name the first one.
    std::sort(spilled.begin(), spilled.end(),
              [](CellRef x, CellRef y) { return x.row != y.row ? x.row < y.row : x.col < y.col; });
    if (const auto hit = first_key_in_area(spilled, range, pivot.last_range)) {
      return std::unexpected(occupied(hit->row, hit->col));
    }
  }

  // Cells and styles.
  const PivotStyleScheme scheme = pivot_style_scheme(pivot.style);
  std::optional<std::size_t> last_header;
  for (std::size_t i = 0; i < report.row_kinds.size(); ++i) {
    if (report.row_kinds[i] == PivotRowKind::ColumnHeader) last_header = i;
  }
  // Many report cells share a style, so each distinct style is interned once and then found here
  // by value.
  std::unordered_map<Style, StyleId, StyleHash> made;
  std::vector<PlacedReportCell> placed;
  StyleTable* styles = nullptr;
  for (std::size_t i = 0; i < report.cells.size(); ++i) {
    const PivotRowKind kind = report.row_kinds[i];
    if (kind == PivotRowKind::BlankAfterFilters) continue;
    for (std::size_t j = 0; j < report.cells[i].size(); ++j) {
      const PivotReportCell& cell = report.cells[i][j];
      // Empty cells in filter and placeholder rows get no style, so their look ends with their
      // text. In header and total rows empty cells keep theirs, so fill and rules run across the
      // whole width.
      if ((kind == PivotRowKind::Filter || kind == PivotRowKind::Placeholder) && cell.value.is_empty()) continue;
      Style style = report_cell_style(cell, kind, j == 0, last_header == i, scheme);
      auto it = made.find(style);
      if (it == made.end()) {
        // The shared style table is opened for writing only when a first style has to be interned.
        if (styles == nullptr) styles = &workbook.styles.mut();
        it = made.emplace(style, styles->intern(style)).first;
      }
      // A cell with no value and style 0 would add nothing to the cleared area, so it is not
      // stored.
      if (it->second == 0 && cell.value.is_empty()) continue;
      placed.push_back({top + uint32_t(i), pivot.anchor.col + uint32_t(j), cell.value, it->second, cell.indent});
    }
  }
  // Widths.
  std::unordered_map<uint32_t, float> widths;
  const bool date_1904 = workbook.date_system == DateSystem::D1904;
  for (const PlacedReportCell& c : placed) {
    if (c.value.is_empty()) continue;
    const Style& s = workbook.styles->get(c.style);
    // The width is measured on the displayed text, so the number format and the date system have
    // to be applied first.
    const std::string text = format_value(c.value, *parsed_number_format(s.num_fmt.view()), date_1904).text;
    const float est =
        std::min(estimate_text_width(text, s.font.size, s.font.bold) + 9.0f * std::min<uint8_t>(c.indent, 15) + 14.0f,
                 320.0f);
    float& best = widths[c.col];
    best = std::max(best, est);
  }

  Sheet* out = workbook.sheet_mut(sheet_index);
  if (out == nullptr) return fail("There's no such sheet.");
  // The old range is cleared as well as the new one, because a report that shrinks from 20 rows to
  // 12 would otherwise leave eight old rows behind.
  if (pivot.last_range) out->clear_range(*pivot.last_range);
  out->clear_range(range);
  // The values are moved out here, so the widths have to be worked out before this step.
  for (PlacedReportCell& c : placed) out->set_cell(c.row, c.col, Cell::from_value(std::move(c.value), c.style));
  for (const auto& [col, width] : widths) {
    // Hidden columns stay hidden, and visible ones are only widened, so a wider column keeps its
    // width.
    if (out->column_hidden(col)) continue;
    if (width > out->column_width(col)) out->cols[col].size = width;
  }
  // The next refresh takes this range as the table's own cells, so it must match what was just
  // written.
  out->pivots[pivot_index].last_range = range;
  // Charts bound to this pivot table follow the new report.
  const std::string sheet_name = out->name;
  refresh_pivot_charts(workbook, sheet_name, pivot.name, top, pivot.anchor.col, report);
  return range;
}

// Removes the report's cells but keeps the pivot table in the list, without a range. An index out
// of bounds or a table with no report is quietly ignored.
void clear_pivot_report(Workbook& workbook, std::size_t sheet_index, std::size_t pivot_index) {
  if (sheet_index >= workbook.sheets.size()) return;
  if (pivot_index >= workbook.sheet(sheet_index)->pivots.size()) return;
  // Tested before the sheet is opened for writing, so a table without a report causes no change.
  if (!workbook.sheet(sheet_index)->pivots[pivot_index].last_range) return;
  Sheet* sheet = workbook.sheet_mut(sheet_index);
  if (sheet == nullptr) return;
  // The cells must be cleared before the range is reset, as the range is the only record of where
  // the report lies.
  sheet->clear_range(*sheet->pivots[pivot_index].last_range);
  sheet->pivots[pivot_index].last_range.reset();
}

}  // namespace tavix
