/*
 * Turns short builder calls into changes of a CompositeDocument that is passed by reference and
 * holds all the state. Text helpers make blocks for the active page's list, so a page has to be
 * added before its blocks are set, and a sheet's block before its cells are written. Cell texts go
 * through set_cell; formats are first described as Step values and take effect when run_formats
 * sends them to the sheet. The controls share one helper that parses their range. Failures are
 * dropped along the way, except in auto_fill, which returns its error text.
 */
#include "src/esempi_gestionali/toolkit.h"

#include <utility>

#include "common/text/decimal.h"
#include "sheet/engine/queries.h"
#include "src/doc/workbook_blocks.h"

namespace tavix::examples {

namespace {

constexpr doc::Colour kNoteGrey = 0x6B7380;

}  // namespace

DocBlock letterhead(std::string_view firm, doc::Colour colour) {
  doc::CharFmt f;
  f.bold = true;
  f.size = 16;
  f.color = colour;
  return from_runs({{firm, f}});
}

DocBlock company_letterhead() { return letterhead(kFirmName, 0x1F4E79); }

// Makes a plain paragraph first and then changes its kind, so everything but the kind stays as
// DocBlock::paragraph sets it.
DocBlock paragraph(doc::ParaStyle kind, std::string_view text) {
  DocBlock b = DocBlock::paragraph(text);
  b.text()->kind = kind;
  return b;
}

DocBlock note(std::string_view text) {
  // Starts empty and adds the text as a formatted run; passing the text to paragraph() directly
  // would leave its characters without the italic and the grey.
  DocBlock b = DocBlock::paragraph("");
  doc::CharFmt f;
  f.italic = true;
  f.color = kNoteGrey;
  b.text()->push_text(text, f);
  return b;
}

DocBlock right_aligned(std::string_view text) {
  DocBlock b = paragraph(doc::ParaStyle::Normal, text);
  b.text()->align = doc::ParaAlign::Right;
  return b;
}

// Runs are appended in list order to one paragraph; an empty list gives an empty paragraph.
DocBlock from_runs(std::initializer_list<Run> runs) {
  DocBlock b = DocBlock::paragraph("");
  for (const Run& r : runs) b.text()->push_text(r.text, r.format);
  return b;
}

CompositeDocument example_document(std::string_view page) {
  CompositeDocument d = CompositeDocument::new_empty();
  (void)d.rename_page(0, page);
  return d;
}

void finish(CompositeDocument& d) {
  d.switch_page(0);
  // Comes last, so that it covers all edits of the builder; anything edited after finish() would
  // not be covered.
  d.clear_engine_history();
}

void set_blocks(CompositeDocument& d, std::vector<DocBlock> blocks) { d.blocks = std::move(blocks); }

void append(CompositeDocument& d, std::vector<DocBlock> blocks) {
  // Moves the blocks one by one, keeping their order; `blocks` is the function's own copy, so
  // emptying it does not touch the caller.
  for (DocBlock& b : blocks) d.blocks.push_back(std::move(b));
}

void add_block(CompositeDocument& d, std::string_view title, std::vector<std::string> sheets, uint32_t rows,
               uint32_t cols, bool wrap_right) {
  // Taken before the insertion: the current count is the index at which the new block will stand,
  // and it is used again below to find that block.
  const std::size_t at = d.blocks.size();
  if (!d.add_sheets(at, title, sheets, rows, cols)) return;
  if (wrap_right && at < d.blocks.size()) {
    // sheet() gives null for a block that is not a workbook block, so the wrap is set only on a
    // block of the right kind.
    if (doc::WorkbookBlock* block = d.blocks[at].sheet()) block->wrap = doc::BlockWrap::TextRight;
  }
}

void titled_page(CompositeDocument& d, std::string_view page, std::string_view title, std::string_view text) {
  (void)d.add_page(page);
  // Replaces the whole block list of the active page, which is why add_page has to run first:
  // without it the previous page's blocks would be overwritten.
  set_blocks(d, {paragraph(doc::ParaStyle::Title, title), note(text)});
}

void headed_block(CompositeDocument& d, std::string_view heading, std::string_view title,
                  std::vector<std::string> sheets, uint32_t rows, uint32_t cols, bool wrap_right) {
  // The heading has to be in the list before add_block reads the count, or the workbook block
  // would land above it.
  append(d, {paragraph(doc::ParaStyle::Heading2, heading)});
  add_block(d, title, std::move(sheets), rows, cols, wrap_right);
}

void noted_block(CompositeDocument& d, std::string_view heading, std::string_view text, std::string_view title,
                 std::vector<std::string> sheets, uint32_t rows, uint32_t cols, bool wrap_right) {
  append(d, {paragraph(doc::ParaStyle::Heading2, heading), note(text)});
  add_block(d, title, std::move(sheets), rows, cols, wrap_right);
}

std::string number_text(double value) { return ascii::plain_decimal_text(value); }

void set(CompositeDocument& d, std::string_view sheet, std::string_view address, std::string_view text) {
  // The parsed cell counts from 0: "B3" becomes row 2, column 1.
  const std::optional<CellRef> cell = parse_cell_ref(address);
  if (!cell) return;
  (void)d.set_cell(sheet, cell->row, cell->col, text);
}

void write_labelled(CompositeDocument& d, std::string_view sheet, const std::vector<Labelled>& card,
                    std::string_view from) {
  const std::optional<CellRef> at = parse_cell_ref(from);
  if (!at) return;
  for (std::size_t k = 0; k < card.size(); ++k) {
    // With `from` "E12" the start is row 11, column 4, so the third label (k = 2) goes to row 13
    // of column E and its value to F13.
    const uint32_t row = at->row + uint32_t(k);
    (void)d.set_cell(sheet, row, at->col, card[k].label);
    if (!card[k].value.empty()) (void)d.set_cell(sheet, row, at->col + 1, card[k].value);
  }
}

// For row 17, label "E", columns {"G"} and rows 2 to 15 this writes "Totale" into E17 and
// "=SUM(G2:G15)" into G17. The numbers go into the addresses unchanged, so all of them count from
// 1.
void write_totals(CompositeDocument& d, std::string_view sheet, uint32_t row, std::string_view label,
                  const std::vector<std::string>& columns, uint32_t first, uint32_t last) {
  const std::string n = std::to_string(row);
  set(d, sheet, std::string(label) + n, "Totale");
  for (const std::string& column : columns)
    set(d, sheet, column + n,
        "=SUM(" + column + std::to_string(first) + ":" + column + std::to_string(last) + ")");
}

void write_header_row(CompositeDocument& d, std::string_view sheet, const std::vector<Header>& headers) {
  // Needed for the range below: with no headers, size() - 1 would wrap around to a huge column
  // number.
  if (headers.empty()) return;
  for (std::size_t i = 0; i < headers.size(); ++i) {
    const std::string letters = column_letters(uint32_t(i));
    set(d, sheet, letters + "1", headers[i].text);
    // The column to resize is named in the arguments, as "C:C" for the third header; the cell
    // range only says where the command runs.
    d.run_on_range(sheet, letters + "1", "home.columnWidth",
                   JsonValue{{"cols", letters + ":" + letters}, {"width", headers[i].width}});
  }
  // Formats the row in one go after the texts are in: 5 headers give "A1:E1", 27 give "A1:AA1".
  const std::string range = "A1:" + column_letters(uint32_t(headers.size() - 1)) + "1";
  d.run_on_range(sheet, range, "home.bold", JsonValue{{"on", true}});
  d.run_on_range(sheet, range, "home.fillColor", JsonValue{{"color", "#1F4E79"}});
  d.run_on_range(sheet, range, "home.fontColor", JsonValue{{"color", "#FFFFFF"}});
}

void write_data_rows(CompositeDocument& d, std::string_view sheet, const std::vector<Row>& rows) {
  for (std::size_t k = 0; k < rows.size(); ++k) {
    for (std::size_t c = 0; c < rows[k].size(); ++c) {
      // Skipped, not cleared: whatever the cell already holds stays there.
      if (rows[k][c].empty()) continue;
      (void)d.set_cell(sheet, uint32_t(k + 1), uint32_t(c), rows[k][c]);
    }
  }
}

// The order counts where ranges overlap: of two fills on the same cell, the later one remains.
void run_formats(CompositeDocument& d, std::string_view sheet, const std::vector<Step>& steps) {
  for (const Step& s : steps) d.run_on_range(sheet, s.range, s.command, s.args);
}

// Only describes the command; the document is untouched until run_formats gets the step. Step
// keeps the command name as a view, which is sound here because it points to a string literal.
Step fill(std::string range, std::string_view color) {
  return {std::move(range), "home.fillColor", JsonValue{{"color", color}}};
}
Step font_color(std::string range, std::string_view color) {
  return {std::move(range), "home.fontColor", JsonValue{{"color", color}}};
}
Step bold(std::string range) { return {std::move(range), "home.bold", JsonValue{{"on", true}}}; }
Step number_format(std::string range, std::string_view code) {
  return {std::move(range), "home.numberFormat", JsonValue{{"code", code}}};
}
Step borders(std::string range, std::string_view color) {
  return {std::move(range), "home.borders", JsonValue{{"preset", "all"}, {"color", color}}};
}
// This command takes no settings, so its arguments are an empty object.
Step center(std::string range) { return {std::move(range), "home.alignCenter", JsonValue::object()}; }
Step align_right(std::string range) { return {std::move(range), "home.alignRight", JsonValue::object()}; }
Step align_left(std::string range) { return {std::move(range), "home.alignLeft", JsonValue::object()}; }
// For column "C" and 52 points the step runs on "C1" with cols "C:C", the same form
// write_header_row uses.
Step width(std::string_view column, uint32_t points) {
  const std::string c(column);
  return {c + "1", "home.columnWidth", JsonValue{{"cols", c + ":" + c}, {"width", points}}};
}

namespace {

// Common end of the four add_ functions below, which differ only in the kind they pass. A range
// that does not parse adds no control.
void add_control(CompositeDocument& d, std::string_view sheet, std::string_view range, doc::ControlKind kind) {
  const std::optional<RangeRef> r = parse_range_ref(range);
  if (!r) return;
  d.add_cell_control(sheet, *r, std::move(kind));
}

}  // namespace

void add_list(CompositeDocument& d, std::string_view sheet, std::string_view range, std::string_view items,
              std::optional<std::string_view> ids) {
  doc::ControlList list{std::string(items), std::nullopt};
  // Without `ids` the field stays unset, which is distinct from an empty text.
  if (ids) list.ids = std::string(*ids);
  add_control(d, sheet, range, std::move(list));
}
void add_date(CompositeDocument& d, std::string_view sheet, std::string_view range, bool time) {
  add_control(d, sheet, range, doc::ControlDate{time});
}
void add_check(CompositeDocument& d, std::string_view sheet, std::string_view range) {
  add_control(d, sheet, range, doc::ControlCheck{});
}
void add_spin(CompositeDocument& d, std::string_view sheet, std::string_view range, double min, double max,
              double step) {
  add_control(d, sheet, range, doc::ControlSpin{min, max, step});
}

std::expected<void, std::string> auto_fill(CompositeDocument& d, std::string_view sheet, const RangeRef& source,
                                           const RangeRef& target) {
  // Looked up before anything else, since the check for typed text below dereferences the sheet.
  const Sheet* s = d.find_sheet(sheet);
  if (s == nullptr) return std::unexpected(std::string("Foglio inesistente."));
  // A typed text in the source would become a series ("Voce1", "Voce2"):
  // such a source is copied.
  const bool typed_text =
      doc::block_has_text_constant(*s, source.start.row, source.end.row, source.start.col, source.end.col);
  // The mode holds for the whole source: one typed text anywhere in A1:B1 makes both columns copy.
  // The source's first cell is passed as the current cell.
  auto r = d.run_sheet_command(sheet, source.start.row, source.start.col, source, "edit.autoFill",
                               JsonValue{{"source", source.to_a1()},
                                         {"target", target.to_a1()},
                                         {"mode", typed_text ? "copy" : "series"}});
  // Only the error text is handed on; on success the command's own result is dropped.
  if (!r) return std::unexpected(r.error());
  return {};
}

}  // namespace tavix::examples
