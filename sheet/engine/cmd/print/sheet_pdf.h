// The sheet PDF layout: turns the print plans of one or more sheets into
// one PDF document. It draws exactly the bands each plan lists, adds the
// repeated title rows and columns, centres the content when asked, and on
// every page runs the passes in this order: for each tile the cells
// (gridlines, fills, data bars, borders, texts) and then its headings; the
// pictures and shapes over the band; the heading corner; the header and
// footer.
//
// Everything here reads the workbook and never changes it. Sheet geometry
// is in pixels (96 per inch); the page in points from the top-left corner,
// y downward; k = scale × 0.75 converts pixels to points.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/core/ref.h"
#include "sheet/engine/cf_eval.h"
#include "sheet/engine/cmd/print/print_plan.h"
#include "sheet/engine/cmd/review_helpers.h"
#include "sheet/model/workbook.h"
#include "sheet/pdf/pdf_writer.h"

namespace tavix {

// One rectangle of a page's grid: a range of the page's row list crossed
// with a range of its column list, with the page position of every row and
// column edge (n + 1 edges for n rows; a hidden row gives two equal edges)
// and k = scale × 0.75 as the grid's scale.
using PageTile = PageGrid;

struct PageRect {
  float x = 0, y = 0, w = 0, h = 0;
};

// The left (top) edge of a column (row) in sheet units; the index one past
// the last column (row) gives the sheet's far edge.
double sheet_column_edge(const Sheet& sheet, uint32_t col);
double sheet_row_edge(const Sheet& sheet, uint32_t row);

// The page rectangle of a cell or merged range (`page_grid_rect`). Rows and
// columns outside the tile are placed from the tile's first edge with the
// sheet's offsets, so a merged area reaching past the tile keeps its full
// size.
PageRect cell_rect(const PageTile& tile, const RangeRef& range);

// The style a cell prints with: its model style with what conditional
// formats change laid over it, and its fill as one solid colour.
struct CellPrintStyle {
  uint32_t row = 0, col = 0;
  Style style;
  std::optional<CondFormatResult> cond;
  std::optional<Rgb8> fill;
};

// `cache` is the plan's conditional-format cache, null when the sheet has
// no conditional formats. Sets neither `row` nor `col`.
CellPrintStyle cell_print_style(const Workbook& workbook, std::size_t sheet_index, const Sheet& sheet, uint32_t row,
                                uint32_t col, CondFormatStatsCache* cache);

// Lines of a text wrapped at spaces (and inside words that are wider than
// the line) to `max_width` points; line feeds start paragraphs. At most
// 2,000 lines are returned.
std::vector<std::string> wrap_text_lines(std::string_view text, StdFont font, float size, float max_width);

struct SheetPdf {
  std::string bytes;
  uint64_t pages = 0;
};

// Lays out every planned page and writes the document. `title` is the file
// name of the workbook's window (or its title), `path` the window's file
// path (empty for a workbook never saved). `budget` bounds the bytes the
// whole document may draw (pictures included).
SheetPdf layout_sheets_pdf(const Workbook& workbook, std::span<const SheetPrintPlan> plans, std::string_view title,
                           std::string_view path, uint64_t budget = kPdfDocumentBudget);

}  // namespace tavix
