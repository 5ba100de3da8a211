// The web page of one sheet: one table, a row per visible row of the used
// range and a cell per position not covered by a merged area, each cell with
// its text as the grid shows it and a few declarations of its style.
//
// The page is built whole in memory, so its size is bounded like the CSV
// text: a sheet taller than 100,001 used rows is refused at once, so is a
// used range whose smallest possible text would pass 512 MiB (one stray
// cell far to the right must not make a table of billions of cells), and
// the length is checked again after every row.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "sheet/engine/detail/delimited_text.h"
#include "sheet/model/workbook.h"

namespace tavix {

// Most used rows a page holds.
inline constexpr uint64_t kMaxHtmlPageRows = 100001;

// The page bytes; empty for an index out of range; a message when the
// sheet is too tall or the page larger than `limit` bytes (512 MiB unless a
// test asks for less).
std::expected<std::string, std::string> sheet_html_page(const Workbook& workbook, uint64_t sheet_index,
                                                         uint64_t limit = kDelimitedTextLimit);

// The CSS declarations of a cell: bold, italic, font colour, fill colour
// and always the alignment (general aligns numbers right, the rest left).
std::string cell_html_style(const Workbook& workbook, const Sheet& sheet, uint32_t row, uint32_t col);

}  // namespace tavix
