// The text of a read document in the shape the reading checks compare with
// other programs' reading of the same file: body paragraphs with their
// style, heading level and list label, table cell texts, the texts of
// notes, comments, headers and footers, picture sizes and page setups.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "word/doc/document.h"

namespace tavix {

struct TextSummaryParagraph {
  std::string text;
  std::string style;
  uint32_t outline = 0;  // heading level 1-9; 0 for body text
  std::string list;      // the label the numbering gives ("1.", "a)", "•")
};

struct TextSummarySection {
  float page_w = 0, page_h = 0;
  bool landscape = false;
  uint32_t columns = 1;
};

struct DocumentTextSummary {
  std::vector<TextSummaryParagraph> paragraphs;
  std::vector<std::vector<std::vector<std::string>>> tables;  // table, row, cell text
  std::vector<std::string> footnotes, endnotes, comments, headers, footers;
  std::vector<std::array<float, 2>> pictures;
  std::vector<TextSummarySection> sections;
};

// Texts without deleted runs; an object stands as its visible text (a
// field's result, an equation's linear form).
DocumentTextSummary summarize_document_text(const word::Document& doc);
// {"paragraphs": [{"text", "style", "outline", "list"}], "tables": [[["cell", ...], ...]],
//  "footnotes": [...], "endnotes": [...], "comments": [...], "headers": [...], "footers": [...],
//  "pictures": [[w, h], ...], "sections": [{"page": [w, h], "orientation", "columns"}]}
std::string document_text_json(const DocumentTextSummary& summary);

}  // namespace tavix
