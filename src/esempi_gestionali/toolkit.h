// What every example builder shares: the firm heading, the paragraph
// kinds of the examples' look, the two table writers, the conversion of a
// number field into the text typed for it, the ordered format lists, the
// fill handle and the pivot tables of the examples.
//
// Every builder is one straight run over a new composite document: pages,
// paragraphs and workbook blocks; sheets filled cell by cell through
// "cell.set"; formats as ordered lists of engine commands; in-cell controls
// while the page showing their sheet is active; the first page made active
// again; the engine's history emptied. Nothing here checks a result: the
// texts, ranges and sheet names of the builders are fixed and valid, and a
// step that fails anyway leaves the rest of the example to be built.
#pragma once

#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/core/ref.h"
#include "src/doc/document.h"

namespace tavix::examples {

using doc::CompositeDocument;
using doc::DocBlock;

// The fictional firm of the management examples.
inline constexpr std::string_view kFirmName = "Varazarivud Urodi V.u.r.";

// A firm's letterhead: its name in bold, 16 points, in the firm's colour,
// every other format at its default; first on an example's first page.
DocBlock letterhead(std::string_view firm, doc::Colour colour);
// The letterhead of kFirmName, in #1F4E79.
DocBlock company_letterhead();
// A paragraph of the given kind without character formats.
DocBlock paragraph(doc::ParaStyle kind, std::string_view text);
// An explanatory paragraph: every character italic in #6B7380.
DocBlock note(std::string_view text);
// A normal paragraph against the right margin (a signature line).
DocBlock right_aligned(std::string_view text);
// One paragraph of runs, each text with its own format.
struct Run {
  std::string_view text;
  doc::CharFmt format;
};
DocBlock from_runs(std::initializer_list<Run> runs);

// A new example document, its first page named `page`.
CompositeDocument example_document(std::string_view page);
// The end of a builder: the first page made active again, the engine's
// history emptied.
void finish(CompositeDocument& d);
// Replaces the active page's blocks.
void set_blocks(CompositeDocument& d, std::vector<DocBlock> blocks);
// Appends blocks to the active page.
void append(CompositeDocument& d, std::vector<DocBlock> blocks);
// A workbook block after the active page's last block; its sheets are new.
// With `wrap_right` the text blocks that follow run beside it.
void add_block(CompositeDocument& d, std::string_view title, std::vector<std::string> sheets, uint32_t rows,
               uint32_t cols, bool wrap_right = false);
// A new page, made active, whose blocks are a title and a note under it.
void titled_page(CompositeDocument& d, std::string_view page, std::string_view title, std::string_view text);
// A second-level heading appended to the active page, then a workbook block
// under it as add_block makes one.
void headed_block(CompositeDocument& d, std::string_view heading, std::string_view title,
                  std::vector<std::string> sheets, uint32_t rows, uint32_t cols, bool wrap_right = false);
// A second-level heading and a note under it appended to the active page,
// then a workbook block under them as add_block makes one.
void noted_block(CompositeDocument& d, std::string_view heading, std::string_view text, std::string_view title,
                 std::vector<std::string> sheets, uint32_t rows, uint32_t cols, bool wrap_right = false);

// The shortest decimal text that reads back as the number, with a point, no
// exponent and no separators ("1890", "0.25", "12.5").
std::string number_text(double value);

// --- table writers

struct Header {
  std::string_view text;
  uint32_t width = 0;  // points
};
// The headers into row 1, column by column (text, then width), then the row
// bold, white on #1F4E79.
void write_header_row(CompositeDocument& d, std::string_view sheet, const std::vector<Header>& headers);

using Row = std::vector<std::string>;
// Row k into sheet row k + 2; text c of a row into column c. An empty text
// leaves its cell empty; an empty row still takes its sheet row.
void write_data_rows(CompositeDocument& d, std::string_view sheet, const std::vector<Row>& rows);
// A builder's table of items as data rows, one row an item, as
// write_data_rows writes them: `row_of(item)` gives an item's texts.
template <typename Items, typename RowOf>
void write_item_rows(CompositeDocument& d, std::string_view sheet, const Items& items, RowOf row_of) {
  std::vector<Row> rows;
  rows.reserve(std::size(items));
  for (const auto& item : items) rows.push_back(row_of(item));
  write_data_rows(d, sheet, rows);
}

// One cell by its A1 address; an address that does not parse is skipped.
void set(CompositeDocument& d, std::string_view sheet, std::string_view address, std::string_view text);

// A card of labelled values: label k into column A of sheet row k + 1, its
// value beside it in column B; with `from`, the labels go down from that
// cell instead, the values in the column to its right. An empty value
// leaves its cell empty; a `from` that does not parse writes nothing.
struct Labelled {
  std::string_view label;
  std::string value;
};
void write_labelled(CompositeDocument& d, std::string_view sheet, const std::vector<Labelled>& card,
                    std::string_view from = "A1");

// A totals row: "Totale" in column `label` of sheet row `row` (1-based),
// then in each of `columns`, in order, the SUM of its rows `first`..`last`.
void write_totals(CompositeDocument& d, std::string_view sheet, uint32_t row, std::string_view label,
                  const std::vector<std::string>& columns, uint32_t first, uint32_t last);

// --- formats

struct Step {
  std::string range;
  std::string_view command;
  JsonValue args;
};
// The steps in order on the sheet.
void run_formats(CompositeDocument& d, std::string_view sheet, const std::vector<Step>& steps);

Step fill(std::string range, std::string_view color);
Step font_color(std::string range, std::string_view color);
Step bold(std::string range);
Step number_format(std::string range, std::string_view code);
Step borders(std::string range, std::string_view color);
Step center(std::string range);
Step align_right(std::string range);
Step align_left(std::string range);
Step width(std::string_view column, uint32_t points);  // on the column's row-1 cell

// --- in-cell controls (on the active page's blocks)

void add_list(CompositeDocument& d, std::string_view sheet, std::string_view range, std::string_view items,
              std::optional<std::string_view> ids = std::nullopt);
void add_date(CompositeDocument& d, std::string_view sheet, std::string_view range, bool time = false);
void add_check(CompositeDocument& d, std::string_view sheet, std::string_view range);
void add_spin(CompositeDocument& d, std::string_view sheet, std::string_view range, double min, double max,
              double step);

// --- the fill handle

// "edit.autoFill" from `source` over `target` on the sheet: "copy" when a
// source cell holds a typed text, "series" otherwise. The error text of a
// missing sheet is "Foglio inesistente.".
std::expected<void, std::string> auto_fill(CompositeDocument& d, std::string_view sheet, const RangeRef& source,
                                           const RangeRef& target);

// --- pivot tables

// The report's captions in Italian, every used column's width from its
// widest shown text and the shown size of the first view of the sheet
// fitted to the used range (as the pivot window leaves a report).
void fit_to_content(CompositeDocument& d, std::string_view sheet);

struct PivotValue {
  std::string_view field;
  std::string_view func;
};
// A pivot on the sheet `name`, anchored at A1, over the source "Sheet!range";
// nothing is made when no region or no usable field is found.
void add_example_pivot(CompositeDocument& d, std::string_view name, std::string_view source,
                       std::string_view row_field, std::optional<std::string_view> column_field,
                       const std::vector<PivotValue>& values);

}  // namespace tavix::examples
