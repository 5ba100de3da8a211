#include "src/export/pdf.h"

#include <string_view>
#include <utility>

#include "src/export/docx.h"
#include "src/export/detail/word_blocks_pdf.h"
#include "word/doc/document.h"
#include "word/docx/docx_reader.h"
#include "word/pdf/pdf_export.h"
#include "word/render/render.h"

namespace tavix::exports {

namespace {

// The Word PDF export of a document, its failures in both languages.
std::expected<std::string, doc::DocError> word_pdf(const word::Document& document, const WordPdfOptions& options) {
  // The fonts the file carries are laid out and embedded like installed ones.
  word::render::register_document_fonts(document);
  word::pdf::PdfExportOptions pdf;
  pdf.tagged = true;
  pdf.file_name = options.file_name;
  pdf.balloon_labels = options.balloon_labels;
  word::pdf::PdfResult written = word::pdf::export_document_pdf(document, pdf);
  if (written) return std::move(*written);
  const word::pdf::PdfExportError& e = written.error();
  switch (e.kind) {
    case word::pdf::PdfExportError::Kind::NoPages:
      return std::unexpected(
          doc::DocError{"il documento Word non ha pagine da esportare.", "the Word document has no pages to export."});
    case word::pdf::PdfExportError::Kind::Writer:
      return std::unexpected(doc::DocError{"la scrittura del PDF non è riuscita: " + e.text, e.display()});
    case word::pdf::PdfExportError::Kind::PageOutOfRange: break;  // every page is asked for
  }
  return std::unexpected(doc::DocError{e.display(), e.display()});
}

}  // namespace

std::expected<std::string, doc::DocError> write_word_block_pdf(const doc::WordBlock& block,
                                                               const WordPdfOptions& options) {
  const std::shared_ptr<const word::Document> shown = block.document();
  if (!shown) return std::unexpected(unreadable_word_block_error(block));
  return word_pdf(*shown, options);
}

std::expected<std::string, doc::DocError> write_document_pdf(const doc::CompositeDocument& document,
                                                             const PageSetup& page_setup, bool italian,
                                                             const WordPdfOptions& options) {
  DocxResult package = build_docx_package(document, page_setup, document.pages_with_current(), italian,
                                          /*mark_word_blocks=*/true);
  if (!package) return std::unexpected(package.error());
  const std::string_view bytes(reinterpret_cast<const char*>(package->data()), package->size());
  std::expected<word::Document, DocxError> read = open_docx(bytes);
  if (!read)
    return std::unexpected(doc::DocError{"il documento non si può impaginare: " + read.error().text(),
                                         "the document cannot be laid out: " + read.error().text()});
  if (auto merged = merge_word_blocks(*read, document); !merged) return std::unexpected(merged.error());
  return word_pdf(*read, options);
}

}  // namespace tavix::exports
