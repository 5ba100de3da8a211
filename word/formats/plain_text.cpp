/*
 * Converts between documents and plain text. Writing goes through the flow model: its blocks
 * become a list of lines, with a call for each table cell's own blocks, and the lines are joined
 * at the end. Reading decodes the bytes, brings line ends to a single form, drops control
 * characters and lets the document build itself from the result.
 */
#include "word/formats/plain_text.h"

#include "common/text/utf8.h"
#include "word/formats/detail/converter_text.h"
#include "word/formats/flow_convert.h"
#include "word/formats/text_decoding.h"

namespace tavix::formats {

namespace {

constexpr unsigned kTextTableDepth = 8;

}  // namespace

// Appends to `lines`; `counters` carries the list numbering from block to block, so one set must
// serve a whole run of blocks.
void collect_text_lines(const FlowBlocks& blocks, std::vector<std::string>& lines, FlowListCounters& counters,
                        unsigned depth) {
  for (const FlowBlock& b : blocks) {
    if (const FlowParagraph* p = b.paragraph()) {
      std::string line;
      if (p->list && p->list->continued) {
        // The rest of an item after a page break: under the item's text.
        line.append(p->list->level + 1, '\t');
      } else if (p->list) {
        line.append(p->list->level, '\t');
        line += list_marker_text(counters, *p->list);
        line += '\t';
      }
      const std::string text = FlowParagraph::symbol_mapped_text(p->inlines);
      for (char c : text) {
        if (c == '\n') line += "\r\n";
        else if (c != '\x0C' && c != '\x0E') line += c;
      }
      lines.push_back(std::move(line));
      continue;
    }
    for (const FlowRow& row : b.table()->rows) {
      std::vector<std::string> cells;
      cells.reserve(row.size());
      for (const FlowCell& cell : row) {
        // The text's own tables have depth 0, so cells are read down to depth 8. Deeper ones give
        // an empty string, which keeps the row's tabs in number.
        if (depth > kTextTableDepth) {
          cells.emplace_back();
          continue;
        }
        std::vector<std::string> cell_lines;
        // Each cell counts its lists afresh and leaves the numbering of the text around it alone.
        FlowListCounters cell_counters;
        collect_text_lines(cell.blocks, cell_lines, cell_counters, depth + 1);
        cells.push_back(join_with(cell_lines, " "));
      }
      lines.push_back(join_with(cells, "\t"));
    }
  }
}

std::string document_to_plain_text(const word::Document& document) {
  const FlowDocument flow = flow_from_document(document, false);
  std::vector<std::string> lines;
  FlowListCounters counters;
  collect_text_lines(flow.blocks, lines, counters, 0);
  return join_with(lines, "\r\n");
}

word::Document document_from_text_bytes(std::string_view bytes) {
  const std::string text = decode_text_bytes(bytes);
  std::string clean;
  clean.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto d = utf8::decode(text, i);
    const char32_t c = d.code;
    if (c == '\r') {
      clean += '\n';
      // CR LF counts as one line end; the LF is stepped over here and the CR below.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (d.valid && ((c < 0x20 && c != '\t' && c != '\n' && c != 0x0C) || (c >= 0x7F && c <= 0x9F))) {
      // control characters are dropped
    } else {
      clean.append(text, i, d.length);
    }
    i += d.length;
  }
  return word::Document::from_plain_text(clean);
}

word::Document document_from_text_bytes_with_section(std::string_view bytes, const SectionProps& section) {
  word::Document doc = document_from_text_bytes(bytes);
  doc.last_section = section;
  return doc;
}

}  // namespace tavix::formats
