/*
 * Writes PDFs by handing a Word document to the Word PDF export, whose failures come back as texts
 * in both languages. A single Word block goes there directly. A composite document is first
 * written as a Word package in memory and read back, then its marked chart frames get the sheet's
 * own drawings and its Word blocks are merged in. Each stage returns its failure at once, so no
 * partial PDF comes out.
 */
#include "src/export/pdf.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "src/export/docx.h"
#include "src/export/detail/word_blocks_pdf.h"
#include "word/doc/document.h"
#include "word/doc/inline_object.h"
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
  // Reached through the `break` above, or by a kind the switch does not list; the error's own text
  // then stands for both languages.
  return std::unexpected(doc::DocError{e.display(), e.display()});
}

// The n-th chart (from 1) a frame's description marks, or none.
std::optional<std::size_t> marked_chart(std::string_view descr, std::size_t charts) {
  if (!descr.starts_with(kChartFrameMark)) return std::nullopt;
  descr.remove_prefix(kChartFrameMark.size());
  std::size_t n = 0;
  const auto [end, ec] = std::from_chars(descr.data(), descr.data() + descr.size(), n);
  // The whole rest must be a number from 1 to `charts`. With three charts, the mark followed by
  // "2" gives 2, while "0", "4", "2x" or nothing after the mark gives none and the frame stays as
  // it was read.
  if (ec != std::errc() || end != descr.data() + descr.size() || n == 0 || n > charts) return std::nullopt;
  return n;
}

// Every marked chart frame of the document read back shows its chart's
// drawing in place of what the reader drew from the chart's part, and loses
// its mark.
void show_chart_drawings(word::Document& document, std::vector<std::vector<word::GraphicItem>> drawings) {
  if (drawings.empty()) return;
  const auto description = [](const word::InlineObject::Graphic& g) -> std::string_view {
    return g.alt.empty() ? std::string_view(g.float_.alt.text) : std::string_view(g.alt);
  };
  // The first callback picks the objects and gives each its chart number; the second receives that
  // number with the object to change.
  document.for_each_object_mut(
      [&](const word::InlineObject& object) -> std::optional<std::uint64_t> {
        const auto* g = object.as<word::InlineObject::Graphic>();
        if (g == nullptr || !g->graphic) return std::nullopt;
        return marked_chart(description(*g), drawings.size());
      },
      [&](word::InlineObject& object, std::uint64_t n) {
        auto* g = object.as<word::InlineObject::Graphic>();
        if (g == nullptr) return;
        // The mark may stand in either description, so both are emptied; one left over would go on
        // into the PDF as the figure's alternative text.
        g->alt.clear();
        g->float_.alt.text.clear();
        word::Graphic& graphic = g->graphic.make_mut();
        // Marks count from 1, and `marked_chart` has already bounded n, so n - 1 is a valid index.
        // The drawing is copied, not moved, so a second frame with the same number would still get
        // it.
        graphic.items = drawings[n - 1];
      });
}

}  // namespace

std::expected<std::string, doc::DocError> write_word_block_pdf(const doc::WordBlock& block,
                                                               const WordPdfOptions& options) {
  // Holding the shared pointer keeps the document alive until the export returns.
  const std::shared_ptr<const word::Document> shown = block.document();
  if (!shown) return std::unexpected(unreadable_word_block_error(block));
  return word_pdf(*shown, options);
}

std::expected<std::string, doc::DocError> write_document_pdf(const doc::CompositeDocument& document,
                                                             const PageSetup& page_setup, bool italian,
                                                             const WordPdfOptions& options) {
  const std::vector<doc::Page> pages = document.pages_with_current();
  // A lone Word block needs no body of its own, so it passes an empty one, which also leaves no
  // chart drawings to put back.
  std::expected<DocxBody, doc::DocError> body =
      lone_word_block(pages) ? DocxBody{}
                             : write_docx_body(document, pages, italian, /*mark_charts=*/true, /*mark_word_blocks=*/true,
                                               text_column_twips(page_setup));
  // Each chart's drawing, laid out once while the body was written.
  std::vector<std::vector<word::GraphicItem>> drawings;
  // The drawings have to be taken out before the body is moved into the package. A failed body is
  // passed on as well, and the check of `package` returns the error.
  if (body) {
    drawings.reserve(body->charts.size());
    for (DocxChart& chart : body->charts) drawings.push_back(std::move(chart.drawing));
  }
  DocxResult package = docx_package_of_body(page_setup, pages, std::move(body));
  if (!package) return std::unexpected(package.error());
  const std::string_view bytes(reinterpret_cast<const char*>(package->data()), package->size());
  std::expected<word::Document, DocxError> read = open_docx(bytes);
  if (!read)
    return std::unexpected(doc::DocError{"il documento non si può impaginare: " + read.error().text(),
                                         "the document cannot be laid out: " + read.error().text()});
  show_chart_drawings(*read, std::move(drawings));
  // Merging comes after the chart drawings, so the search for marks never touches pictures that
  // belong to a merged Word block.
  if (auto merged = merge_word_blocks(*read, document); !merged) return std::unexpected(merged.error());
  return word_pdf(*read, options);
}

}  // namespace tavix::exports
