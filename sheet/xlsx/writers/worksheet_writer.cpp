/*
 * Produces the complete text of one worksheet part and, alongside it, the relationships that the
 * text refers to. Small helpers write the elements before the cell data; the cells and most later
 * elements come from other writers that append to the same string. Tables to write, the cell plan
 * and the conditional format priorities are worked out once and handed to the writers that need to
 * agree on them. The package record is shared state: filters, conditional formats and kept content
 * may all add to it, so the call has effects beyond its result.
 */
#include "sheet/xlsx/writers/worksheet_writer.h"

#include <algorithm>
#include <cmath>

#include "common/memory/huge_pages.h"
#include "sheet/model/sheet.h"
#include "sheet/model/workbook.h"
#include "sheet/xlsx/drawing/drawing_parts.h"
#include "sheet/xlsx/kept/kept_writer.h"
#include "sheet/xlsx/writers/cond_format_writer.h"
#include "sheet/xlsx/writers/notes_writer.h"
#include "sheet/xlsx/writers/protection_writer.h"
#include "sheet/xlsx/writers/sheet_data_writer.h"
#include "sheet/xlsx/writers/styles_writer.h"
#include "sheet/xlsx/writers/tables_writer.h"
#include "sheet/xlsx/writers/validation_writer.h"
#include "sheet/xlsx/writers/worksheet_elements_writer.h"
#include "sheet/xlsx/writers/writer_selections.h"
#include "sheet/xlsx/writers/xml_names.h"
#include "sheet/xlsx/writers/spreadsheet_text.h"

namespace tavix {

// Converts pixels to the file's character width, taking 7 pixels a character and 5 of padding. 64
// pixels give 8.43 characters and then 9.140625, cut to 1/256 steps. NaN and negative sizes count
// as 0, and sizes above 1790 as 1790.
double col_width_to_file(float pixels) {
  float p = std::isnan(pixels) ? 0.0f : std::max(pixels, 0.0f);
  p = std::round(p);
  p = std::min(p, 1790.0f);
  const double pd = p;
  const double c = pd > 12 ? std::trunc((pd - 5) / 7 * 100 + 0.5) / 100 : pd / 12;
  double w = std::trunc((c * 7 + 5) / 7 * 256) / 256;
  // Converts the width back to pixels to see whether it reproduces the input. For 64 the result is
  // trunc(64.48) = 64, so the width stands.
  float b = 0;
  if (std::isfinite(w) && w > 0) {
    const float wf = float(std::min(w, 255.0));
    b = std::trunc(((wf * 256.0f + 18.0f) / 256.0f) * 7.0f);
  }
  // When the round trip misses, this takes the smallest 1/256 step that yields the wanted pixels.
  // For 6 pixels the first width reads back as 8, so 202/256 is used, which reads back as 6. Both
  // sides are whole numbers, so the exact comparison is sound.
  if (b != p) w = std::max(0.0, std::ceil(pd * 256 / 7 - 18)) / 256;
  return w;
}

// Writes one element for a run of columns, using the record the span points to for the whole run.
// File column numbers start at 1, so columns 0 to 2 give min 1 and max 3.
void write_col_element(const Sheet& sheet, uint64_t style_count, std::string& out, const ColumnSpan& span) {
  const LineInfo& info = *span.info;
  out += "<col min=\"";
  append_decimal(out, uint64_t(span.first) + 1);
  out += "\" max=\"";
  append_decimal(out, uint64_t(span.last) + 1);
  out += '"';
  // A column without a size of its own gets the sheet's default width here, and then lacks the
  // customWidth mark below.
  append_number_attr(out, "width", col_width_to_file(info.size ? *info.size : sheet.default_col_width));
  // A style index past the workbook's style list falls back to style 0 instead of pointing at
  // nothing.
  if (info.style) append_decimal_attr(out, "style", *info.style < style_count ? *info.style : 0);
  if (info.hidden) out += " hidden=\"1\"";
  if (info.size) out += " customWidth=\"1\"";
  if (info.outline != 0) append_decimal_attr(out, "outlineLevel", std::min<uint32_t>(info.outline, 7));
  if (info.collapsed) out += " collapsed=\"1\"";
  out += "/>";
}

namespace {

// Records of adjacent columns are one span when every field is equal; a
// NaN size never equals.
bool same_column_record(const LineInfo& a, const LineInfo& b) {
  if (a.hidden != b.hidden || a.collapsed != b.collapsed || a.custom != b.custom || a.outline != b.outline)
    return false;
  if (a.size.has_value() != b.size.has_value() || (a.size && !(*a.size == *b.size))) return false;
  return a.style == b.style;
}

void append_sheet_pr(std::string& out, const Sheet& sheet) {
  if (!sheet.tab_color && !sheet.print.fit_to) return;
  out += "<sheetPr>";
  if (sheet.tab_color) {
    out += "<tabColor ";
    out += write_color_attributes(*sheet.tab_color);
    out += "/>";
  }
  // The fit-to page counts in pageSetup are honoured only with this flag. It must follow the tab
  // colour, as the format orders these children.
  if (sheet.print.fit_to) out += "<pageSetUpPr fitToPage=\"1\"/>";
  out += "</sheetPr>";
}

// The range covers the stored cells and what the plan adds to them; either may be missing, and
// with neither the sheet is reported as "A1".
void append_dimension(std::string& out, const Sheet& sheet, const SheetDataPlan& plan) {
  std::optional<RangeRef> extent = sheet.cells.extent();
  if (plan.extent) extent = extent ? span_union(*extent, *plan.extent) : *plan.extent;
  out += "<dimension ref=\"";
  if (extent)
    append_range_a1(out, *extent);
  else
    out += "A1";
  out += "\"/>";
}

void append_sheet_views(std::string& out, const Sheet& sheet, bool active) {
  out += "<sheetViews><sheetView";
  if (active) out += " tabSelected=\"1\"";
  if (!sheet.show_gridlines) out += " showGridLines=\"0\"";
  if (!sheet.show_headings) out += " showRowColHeaders=\"0\"";
  if (sheet.show_formulas) out += " showFormulas=\"1\"";
  if (!sheet.show_zeros) out += " showZeros=\"0\"";
  if (sheet.right_to_left) out += " rightToLeft=\"1\"";
  if (sheet.view == SheetViewMode::PageLayout) out += " view=\"pageLayout\"";
  if (sheet.view == SheetViewMode::PageBreakPreview) out += " view=\"pageBreakPreview\"";
  if (sheet.zoom != 100 && sheet.zoom >= 10 && sheet.zoom <= 400) {
    out += " zoomScale=\"";
    append_decimal(out, sheet.zoom);
    out += "\" zoomScaleNormal=\"";
    append_decimal(out, sheet.zoom);
    out += '"';
  }
  // With frozen panes the scroll position belongs to the pane element below, so it is not written
  // on the view.
  if (sheet.view_top_left != CellRef{} && !sheet.freeze) {
    out += " topLeftCell=\"";
    append_cell_a1(out, sheet.view_top_left.row, sheet.view_top_left.col);
    out += '"';
  }
  out += " workbookViewId=\"0\">";
  const uint32_t r = sheet.freeze ? sheet.freeze->first : 0;
  const uint32_t c = sheet.freeze ? sheet.freeze->second : 0;
  if (r != 0 || c != 0) {
    // The active pane is the scrolling one: rows and columns frozen leave the bottom right, rows
    // alone the bottom left, columns alone the top right.
    const std::string_view pane = r != 0 && c != 0 ? "bottomRight" : (r != 0 ? "bottomLeft" : "topRight");
    out += "<pane";
    if (c != 0) append_decimal_attr(out, "xSplit", c);
    if (r != 0) append_decimal_attr(out, "ySplit", r);
    out += " topLeftCell=\"";
    // The scrolling pane cannot start inside the frozen part, so the larger of the two positions
    // counts. With two frozen rows, no frozen columns and a view at A1 it starts at A3. The min
    // keeps the cell on the sheet.
    append_cell_a1(out, std::min(std::max(r, sheet.view_top_left.row), kMaxRow),
                   std::min(std::max(c, sheet.view_top_left.col), kMaxCol));
    out += "\" activePane=\"";
    out += pane;
    out += "\" state=\"frozen\"/><selection pane=\"";
    out += pane;
    out += "\" activeCell=\"";
  } else {
    out += "<selection activeCell=\"";
  }
  append_cell_a1(out, sheet.view_active.row, sheet.view_active.col);
  out += "\" sqref=\"";
  append_cell_a1(out, sheet.view_active.row, sheet.view_active.col);
  out += "\"/></sheetView></sheetViews>";
}

void append_sheet_format_pr(std::string& out, const Sheet& sheet) {
  out += "<sheetFormatPr";
  // 64 pixels is taken as the usual width and needs no attribute. The negated comparison is also
  // true for NaN, which is then written as width 0.
  if (!(std::fabs(sheet.default_col_width - 64.0f) <= 0.01f)) {
    append_number_attr(out, "defaultColWidth", col_width_to_file(sheet.default_col_width));
  }
  append_number_attr(out, "defaultRowHeight", pixels_to_points(sheet.default_row_height));
  if (!(std::fabs(sheet.default_row_height - 20.0f) <= 0.01f)) out += " customHeight=\"1\"";
  // The deepest outline level in each direction is announced up front, and left out when nothing
  // is grouped.
  uint32_t row_level = 0;
  for (const auto& [i, info] : sheet.rows) row_level = std::max<uint32_t>(row_level, info.outline);
  uint32_t col_level = 0;
  for (const auto& [i, info] : sheet.cols) col_level = std::max<uint32_t>(col_level, info.outline);
  if (row_level != 0) append_decimal_attr(out, "outlineLevelRow", row_level);
  if (col_level != 0) append_decimal_attr(out, "outlineLevelCol", col_level);
  out += "/>";
}

// Merges neighbouring columns with equal records into one element. Equal records for columns 0, 1
// and 2 and a different one for 3 give the runs 1 to 3 and 4 to 4. A column without a record also
// ends a run. This relies on the columns coming in ascending order, as does the early break.
void append_cols(std::string& out, const Sheet& sheet, uint64_t style_count) {
  std::optional<ColumnSpan> span;
  bool opened = false;
  for (const auto& [col, info] : sheet.cols) {
    if (col >= kColCount) break;
    if (span && col == span->last + 1 && same_column_record(*span->info, info)) {
      span->last = col;
      continue;
    }
    if (span) write_col_element(sheet, style_count, out, *span);
    if (!opened) out += "<cols>";
    opened = true;
    span = ColumnSpan{col, col, &info};
  }
  // The last run is still pending after the loop. A span exists exactly when the element was
  // opened, so this test also decides on the closing tag.
  if (span) {
    write_col_element(sheet, style_count, out, *span);
    out += "</cols>";
  }
}

// A table carries its own filter: the sheet's filter is written only when
// it overlaps no table, written or not.
bool overlaps_a_table(const Sheet& sheet, const RangeRef& range) {
  for (const Table& t : sheet.tables)
    if (RangeRef::intersect(t.range, range)) return true;
  return false;
}

}  // namespace

// The sequence of appends follows the element order the format fixes for a worksheet, so a new
// element has to go into its proper slot. A sheet index past the end returns an empty result and
// leaves the package untouched.
WorksheetXml write_worksheet_xml(const Workbook& workbook, std::size_t sheet_index, bool active,
                                 XlsxPackage& package) {
  WorksheetXml result;
  if (sheet_index >= workbook.sheets.size()) return result;
  const Sheet& sheet = *workbook.sheets[sheet_index];
  const uint64_t style_count = workbook.styles->size();

  // The same selection of tables feeds the cell plan and the table parts at the end, so both work
  // from one list.
  const std::vector<WrittenTable> tables = written_tables(sheet.tables);
  const SheetDataPlan plan = plan_sheet_data(sheet, tables);

  std::string& out = result.xml;
  // Room for the cells without regrowing: some 40 bytes a cell.
  out.reserve(1024 + sheet.cells.len() * 40 + plan.extras.size() * 40);
  // A large sheet's text fills some of that room: in huge pages.
  advise_huge_block(out.data(), out.capacity());
  out += kXmlPartHeader;
  append_root_start(out, "worksheet", {{"", xlsx_names::kSpreadsheetMl}, {"r", xlsx_names::kRelationships}});
  out += '>';
  append_sheet_pr(out, sheet);
  append_dimension(out, sheet, plan);
  append_sheet_views(out, sheet, active);
  append_sheet_format_pr(out, sheet);
  append_cols(out, sheet, style_count);
  append_sheet_data(out, workbook, sheet_index, plan, package);

  out += write_sheet_protection(sheet.protection);
  out += write_protected_ranges(sheet.edit_ranges);
  if (sheet.autofilter && !overlaps_a_table(sheet, sheet.autofilter->range))
    out += write_auto_filter(sheet.autofilter->range, sheet.autofilter->criteria, package.dxfs);
  append_merge_cells(out, sheet);
  // Computed once because the data bar extension further down needs the same priorities as the
  // rules written here.
  const std::vector<uint32_t> priorities = cond_format_priorities(sheet.cond_formats);
  out += write_conditional_formattings(sheet.cond_formats, priorities, package.dxfs);
  out += write_data_validations(sheet.validations);
  append_hyperlinks(out, sheet, result.relationships);
  append_print_options(out, sheet.print);
  append_page_margins(out, sheet.print);
  // Created before the page setup, which needs its relationship id, and used again for the notes,
  // the drawing and the remaining kept elements.
  SheetKeptWriter kept = new_sheet_kept_writer(sheet, result.relationships, package);
  append_page_setup(out, sheet.print, kept_page_setup_relationship_id(kept));
  append_header_footer(out, sheet.print);
  append_page_breaks(out, sheet.print);
  append_sheet_drawing(out, workbook, sheet_index, package, result.relationships);
  // A worksheet has room for one legacyDrawing element. The kept drawing is therefore written here
  // only when the sheet has no comments; otherwise the kept writer is passed on to the notes.
  if (!sheet.comments.empty()) {
    append_notes(out, sheet, sheet_index, package, result.relationships, &kept);
  } else if (const std::optional<std::string> vml = write_kept_vml_drawing(kept, result.relationships, package)) {
    out += "<legacyDrawing r:id=\"";
    out += *vml;
    out += "\"/>";
  }
  out += kept_sheet_elements_text(kept);
  append_table_parts(out, tables, package, result.relationships);
  const std::string data_bars = write_data_bar_extension(sheet.cond_formats, priorities);
  // Data bars and sparklines share the single extension list a worksheet may have, and it is
  // opened only when one of them has content.
  if (!data_bars.empty() || !sheet.sparklines.empty()) {
    out += "<extLst>";
    out += data_bars;
    append_sparkline_extension(out, sheet);
    out += "</extLst>";
  }
  out += "</worksheet>";
  return result;
}

}  // namespace tavix
