// Word blocks read without an editor: the body text of the document a
// block holds, and a new composite document made from a Word file's bytes.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "src/doc/document.h"
#include "word/docx/docx_error.h"

namespace tavix::doc {

// The body's text of the block's document as its page shows it (without
// tracked deletions), one entry per line of it (a paragraph, or a line of
// a table cell), in order; the reader's error when
// the bytes do not open as a DOCX, DOCM, DOTX or DOTM package.
std::expected<std::vector<std::string>, DocxError> word_block_paragraphs(const WordBlock& block);

// The body's paragraphs joined by "\n", without a final one. Bytes that do
// not open give the empty text, except an encrypted package opened without
// its password, which gives the reader's text saying so.
std::string word_block_text(const WordBlock& block);

// One page of a Word block as a picture: PNG bytes at two pixels per point
// and the page's size in points.
struct WordPagePicture {
  std::vector<uint8_t> png;
  float width = 0;
  float height = 0;
};

// The block's document laid out (as pages when the block's `page` flag is
// set, else as continuous text `width` points wide) and every page
// rendered, in page order; empty when the bytes do not open.
// FILENAME fields show `file_name`.
std::vector<WordPagePicture> word_block_render_pages(const WordBlock& block, float width,
                                                     std::string_view file_name = {});

// A new document over an empty workbook whose one page holds the file's
// bytes, unchanged, as a Word block shown as pages, followed by an empty
// paragraph; the reader's error when the bytes do not open.
std::expected<CompositeDocument, DocxError> word_file_document(std::vector<uint8_t> bytes);

}  // namespace tavix::doc
