/*
 * Builds one document from all sheets of a spreadsheet. read_spreadsheet_document lists the names,
 * reads the sheets by index and passes them to flow_from_sheet_tables; the first sheet that fails
 * ends the read with its error, so no partial document comes out.
 */
#include "word/formats/sheet_table/sheet_document.h"

#include <algorithm>

#include "word/formats/flow_convert.h"

namespace tavix::formats {

namespace {

FlowParagraph text_paragraph(std::string_view text) {
  FlowParagraph p;
  FlowParagraph::push_text(p.inlines, text, FlowFormat{});
  return p;
}

}  // namespace

FlowDocument flow_from_sheet_tables(const std::vector<SheetTable>& sheets) {
  FlowDocument flow;
  for (const SheetTable& sheet : sheets) {
    // Each table carries the whole list of names, so its heading is found by its place in the
    // vector, which must match the workbook order.
    const std::size_t index = static_cast<std::size_t>(&sheet - sheets.data());
    FlowParagraph heading = text_paragraph(index < sheet.sheet_names.size() ? sheet.sheet_names[index] : "");
    heading.kind = FlowParagraphKind::Heading;
    heading.heading_level = 1;
    flow.blocks.emplace_back(std::move(heading));
    if (sheet.rows.empty()) continue;
    std::size_t width = 0;
    // Rows come without trailing empty cells and differ in length; rows of 2 and 4 cells both
    // become 4 wide.
    for (const auto& row : sheet.rows) width = std::max(width, row.size());
    FlowTable table;
    table.rows.reserve(sheet.rows.size());
    for (const auto& row : sheet.rows) {
      FlowRow cells(width);
      for (std::size_t c = 0; c < row.size(); ++c)
        if (!row[c].empty()) cells[c].blocks.emplace_back(text_paragraph(row[c]));
      // Gives a cell without text one empty paragraph, so no cell is left without a block.
      for (FlowCell& cell : cells)
        if (cell.blocks.empty()) cell.blocks.emplace_back(FlowParagraph{});
      table.rows.push_back(std::move(cells));
    }
    flow.blocks.emplace_back(std::move(table));
  }
  return flow;
}

std::expected<word::Document, std::string> read_spreadsheet_document(std::string_view bytes) {
  auto names = spreadsheet_sheet_names(bytes);
  if (!names) return std::unexpected(std::move(names.error()));
  std::vector<SheetTable> sheets;
  sheets.reserve(names->size());
  for (std::size_t i = 0; i < names->size(); ++i) {
    auto table = read_spreadsheet_as_table(bytes, SheetSelector{std::nullopt, i});
    if (!table) return std::unexpected(std::move(table.error()));
    sheets.push_back(std::move(*table));
  }
  if (sheets.empty()) return std::unexpected(std::string("the workbook has no sheets"));
  return document_from_flow_default(flow_from_sheet_tables(sheets));
}

}  // namespace tavix::formats
