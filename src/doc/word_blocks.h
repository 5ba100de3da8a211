// Word blocks read without an editor: the body text of the document a
// block holds, and a new composite document made from a Word file's bytes.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "src/doc/document.h"
#include "word/doc/document.h"
#include "word/docx/docx_error.h"
#include "word/docx/docx_reader.h"

namespace tavix::doc {

// The body's text of the block's document as its page shows it (without
// tracked deletions), one entry per line of it (a paragraph, or a line of
// a table cell), in order; the reader's error when
// the block holds no document (its bytes did not open).
std::expected<std::vector<std::string>, DocxError> word_block_paragraphs(const WordBlock& block);

// The body's paragraphs joined by "\n", without a final one. A block without
// a document gives the empty text, except an encrypted package kept without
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
// rendered, in page order; empty when the block holds no document.
// FILENAME fields show `file_name`.
std::vector<WordPagePicture> word_block_page_images(const WordBlock& block, float width,
                                                    std::string_view file_name = {});

// A block of a DOCX package's bytes: the document read once, the bytes kept
// as its original. Bytes that do not open give a block without a document
// that keeps them and the reader's error.
WordBlock word_block_from_docx(std::vector<uint8_t> bytes, bool page = false);
// Whether a block of the document (any page) holds a protected package
// it could not open without its password.
bool has_locked_word_block(const CompositeDocument& document);
// Whether a Word block of the document (any page) is saved encrypted.
bool has_protected_word_block(const CompositeDocument& document);
// Opens every such block with `password`: each then holds its document and
// the password (its saves stay encrypted with it), and keeps its protected
// bytes to save while unedited. False, with nothing changed, when the
// password opens not all of them.
bool unlock_word_blocks(CompositeDocument& document, std::string_view password);
// A block of a document read from any format; it has no original bytes.
WordBlock word_block_of(word::Document document, bool page = false);
// What a save writes of the block: the original bytes while nothing a save
// writes differs from them (`WordBlock::original_holds`; also bytes that did
// not open) and `may_copy_original` (a save to another file or format says
// no), else the document written as the Word package of `kind` (the kind the
// target's name asks for: its main part's content type, and the macro project
// kept only by the kinds that hold one), encrypted with the block's save
// password when it has one.
std::expected<std::vector<uint8_t>, DocxError> word_block_docx(const WordBlock& block, bool may_copy_original = true,
                                                               DocxKind kind = DocxKind::Docx);

// A new document over an empty workbook whose one page holds the file's
// bytes, unchanged, as a Word block shown as pages, followed by an empty
// paragraph; the reader's error when the bytes do not open.
std::expected<CompositeDocument, DocxError> word_file_document(std::vector<uint8_t> bytes);
// The same for a document already read (from any format); `original` are
// the DOCX bytes it was read from, when it was.
CompositeDocument word_file_document(word::Document document,
                                     std::shared_ptr<const std::vector<uint8_t>> original = nullptr);

}  // namespace tavix::doc
