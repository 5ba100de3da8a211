// The print plan of one sheet: the page size and margins in points, the
// scale, the cells to print, the rows and columns repeated as titles, and
// the cut of those cells into pages. The print commands build one plan per
// printed sheet; the sheet PDF layout draws each page of a plan exactly as
// listed. A plan reads the sheet and never changes it.
//
// Sheet sizes are pixels of 1/96 inch (0.75 point each); page sizes and
// margins of the plan are points.
//
// Bounds: at most 2,000 row bands, 2,000 column bands and 2,000 pages per
// plan, and at most 500 title rows and 500 title columns, so a print range
// of whole columns over a sheet of a million rows costs bounded time.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "sheet/core/ref.h"
#include "sheet/model/workbook.h"

namespace tavix {

inline constexpr std::size_t kMaxPrintBands = 2000;
inline constexpr std::size_t kMaxPrintPages = 2000;
inline constexpr uint32_t kMaxPrintTitles = 500;

enum class PrintFitMode : uint8_t {
  None = 0,      // print at the sheet's scale
  OnePage = 1,   // fit the print range to one page
  SheetFit = 2,  // the sheet's own fit-to setting
};

struct SheetPrintPlan {
  PrintSettings settings_copy;
  std::size_t sheet_index = 0;
  float page_width_pt = 612, page_height_pt = 792;
  float left_pt = 0, right_pt = 0, top_pt = 0, bottom_pt = 0;
  float header_pt = 0, footer_pt = 0;
  float scale = 1;
  uint32_t print_first_row = 0, print_first_col = 0, print_last_row = 0, print_last_col = 0;
  bool has_title_rows = false;
  uint32_t title_first_row = 0, title_last_row = 0;
  bool has_title_cols = false;
  uint32_t title_first_col = 0, title_last_col = 0;
  float heading_width = 0, heading_height = 0;  // pixels; 0 without headings
  bool use_manual_breaks = true;
  std::vector<std::pair<uint32_t, uint32_t>> row_bands;  // first and last row of each page row
  std::vector<std::pair<uint32_t, uint32_t>> col_bands;  // first and last column of each page column
  std::vector<std::pair<uint32_t, uint32_t>> page_order;  // (row band, column band), printing order
};

// The cells a sheet prints when no range is asked for: its print area (whole
// columns or rows cut to the used range), else the used range widened to
// its charts, pictures and shapes; none for a sheet with nothing on it.
std::optional<RangeRef> sheet_print_range(const Sheet& sheet);

// The plan of one sheet, or none when the index names no sheet.
std::optional<SheetPrintPlan> build_sheet_print_plan(const Workbook& workbook, std::size_t sheet_index,
                                                     std::optional<RangeRef> explicit_range, PrintFitMode fit);

// Fills the bands and the page order from the plan's other fields.
void paginate_print_plan(SheetPrintPlan& plan, const Sheet& sheet, bool manual_breaks);

}  // namespace tavix
