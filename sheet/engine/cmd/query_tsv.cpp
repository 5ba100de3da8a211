/*
 * Walks a range row by row and gathers the displayed cell texts into one buffer, skipping hidden
 * rows and quoting texts that would break the tab layout.
 */
#include "sheet/engine/cmd/query_tsv.h"

#include <algorithm>

#include "sheet/engine/queries.h"

namespace tavix {

std::string range_to_tsv(const Workbook& workbook, std::size_t sheet_index, RangeRef range) {
  std::string out;
  const Sheet* sheet = workbook.sheet(sheet_index);
  if (sheet == nullptr) return out;
  // The minimums only shrink: an oversized range three columns wide keeps its three columns, while
  // its last row becomes at most start + 1999.
  if (range.rows() * range.cols() > kMaxTsvCells) {
    range.end.row = std::min<uint32_t>(range.end.row, range.start.row + (kTsvCutRows - 1));
    range.end.col = std::min<uint32_t>(range.end.col, range.start.col + (kTsvCutCols - 1));
  }
  for (uint32_t row = range.start.row;; ++row) {
    if (!sheet->row_hidden(row)) {
      // A position without a stored cell or a spill shows nothing: it is
      // not formatted at all, which keeps sparse and whole-column copies
      // cheap.
      const bool spills = !sheet->spills.empty();
      for (uint32_t col = range.start.col;; ++col) {
        // The tab goes out before the empty-cell shortcut, so blank cells still hold their column.
        if (col != range.start.col) out += '\t';
        if (!spills && sheet->cell_at(row, col) == nullptr) {
          if (col == range.end.col) break;
          continue;
        }
        std::string text = grid_cell_text(workbook, *sheet, row, col);
        if (text.find_first_of("\t\n\"") == std::string::npos) {
          out += text;
        } else {
          out += '"';
          for (char c : text) {
            if (c == '"') out += '"';
            out += c;
          }
          out += '"';
        }
        if (col == range.end.col) break;
      }
      out += '\n';
    }
    // The end row is inclusive and tested even when hidden, so start must not lie past end.
    if (row == range.end.row) break;
  }
  return out;
}

}  // namespace tavix
