// The HTML flavour of the clipboard, both ways.
//
// Copy: `range_to_html` writes a copied block as one HTML table with the
// cells' look as inline CSS (bold, italic, colours, horizontal alignment),
// merged areas as spans and line breaks as <br>. It is meant for small
// blocks: above 10,000 cells, or when the text form or the HTML passes
// 4 MiB, it gives nothing and the copy goes on without it.
//
// Paste: `read_html_table` reads the first table of another program's HTML
// in one forward scan, only to learn the numbers that the source recorded
// beside each cell's shown text (`x:num`, `sdval`). `apply_html_number`
// then lets a pasted text cell keep that number when the table cell shows
// the same text, with a number format inferred from the text so it keeps
// looking the same. The HTML never adds, moves or removes pasted cells.
//
// The reader is tolerant: a tag that does not close, an unterminated
// comment, a nested table or any other damage ends the reading with what
// was read so far. Colspans are capped at 16,384 and a row never grows
// beyond 16,384 cells; the whole table stops at kMaxHtmlCells cells (and as
// many rows), so a hostile flavour cannot make the reader hold more than a
// few tens of MB.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/core/ref.h"
#include "sheet/model/workbook.h"

namespace tavix {

inline constexpr uint64_t kMaxHtmlCopyCells = 10'000;
inline constexpr std::size_t kMaxHtmlCopyBytes = 4'194'304;
inline constexpr uint32_t kMaxHtmlColspan = 16'384;
inline constexpr std::size_t kMaxHtmlCells = 1'048'576;

// The block as one HTML table; nothing when a limit is passed or the sheet
// index is out of range. `text_length` is the length of the text form.
std::optional<std::string> range_to_html(const Workbook& workbook, std::size_t sheet, RangeRef range,
                                         std::size_t text_length);

// One cell of a pasted HTML table.
struct HtmlCell {
  bool has_number = false;  // `x:num` or `sdval` held a finite number
  double number = 0;
  std::string text;         // references decoded, white space collapsed
};
using HtmlRows = std::vector<std::vector<HtmlCell>>;

// The cells of the first table, row by row; a cell with a colspan is
// followed by colspan - 1 empty cells.
HtmlRows read_html_table(std::string_view html);

// The value of the attribute `name` (ASCII case ignored) in a tag's
// attribute text; none when absent or written without a value.
std::optional<std::string_view> find_tag_attribute(std::string_view attributes, std::string_view name);

// Lets a pasted text cell keep the number its HTML cell recorded (see the
// header comment); may add a style to the workbook's table.
void apply_html_number(Cell& cell, std::string_view pasted_text, const HtmlCell* html, Workbook& workbook);

// A number-format code under which `number` shows as `text` again (a
// literal prefix and suffix, grouping, decimals), or none.
std::optional<std::string> infer_number_format(std::string_view text, double number);

// No-break spaces made blanks, runs of white space made one blank, no
// blank at either end.
std::string normalise_spaces(std::string_view text);

// The empty text, or the text without double quotes wrapped in double
// quotes.
std::string quote_format_literal(std::string_view text);

}  // namespace tavix
