// The PDF of the composite document: its Word package (the DOCX export,
// every page of text and each block as its page shows it, on the paper and
// margins of the page setup) is read back by the Word engine and written by
// the Word PDF export. A document that is one Word block writes that
// block's document; a Word block among other blocks is merged into the
// read-back package in its place with its own content and look
// (detail/word_blocks_pdf.h).
//
// The PDF of a Word document held in a Word block: the block's package is
// read, the fonts it carries are registered with the font database, and the
// Word PDF export lays it out and writes it (embedded font subsets, the
// text with each glyph, links, the heading outline and the structure tags).
// Built in memory; the caller writes the file.
#pragma once

#include <expected>
#include <string>

#include "src/doc/document.h"
#include "src/export/page_setup.h"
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

// The PDF bytes of every page of the document, cells showing their text in
// Italian when `italian`; a failure of the package (the DOCX export's
// message), of its reading back, a Word block that holds no document (the
// message write_word_block_pdf gives), or of the PDF writer, in both
// languages.
std::expected<std::string, doc::DocError> write_document_pdf(const doc::CompositeDocument& document,
                                                             const PageSetup& page_setup, bool italian,
                                                             const WordPdfOptions& options);

}  // namespace tavix::exports
