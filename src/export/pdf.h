// The PDF of a Word document held in a Word block: the block's package is
// read, the fonts it carries are registered with the font database, and the
// Word PDF export lays it out and writes it (embedded font subsets, the
// text with each glyph, links, the heading outline and the structure tags).
// Built in memory; the caller writes the file.
#pragma once

#include <expected>
#include <string>

#include "src/doc/document.h"
#include "word/layout/pages.h"

namespace tavix::exports {

struct WordPdfOptions {
  // The name FILENAME fields show when the document kept no result.
  std::string file_name;
  // The words of revision and comment balloons, in the interface language.
  word::layout::BalloonLabels balloon_labels;
};

// The PDF bytes, or a failure with its text in both interface languages:
// bytes that do not open as a Word package (a protected one included), a
// document without pages, a failure of the PDF writer.
std::expected<std::string, doc::DocError> write_word_block_pdf(const doc::WordBlock& block,
                                                               const WordPdfOptions& options);

}  // namespace tavix::exports
