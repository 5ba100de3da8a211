// PDF export of word-processing documents: laid-out pages become the bytes
// of one PDF file; the callers write the file themselves.
//
// The road of an export: `export_document_pdf` lays the document out with a
// fresh cache (or `export_laid_out_pdf` takes pages already laid out), the
// page selection is checked, then the document writer runs once per
// attempt: per page the page colour, the page picture, the watermark, the
// headers and footers and then the body are painted from the layout's
// display lists; text goes out as glyphs of embedded font subsets with
// their text attached, pictures as images, everything else as vector
// drawing; then come the link annotations, the outline of the headings and,
// when asked, the structure tree of a tagged PDF. A font that cannot be
// embedded sends the export round again with that face drawn as outlines,
// at most 32 faces per export.
//
// Page frame: points, origin at the page's top-left corner, y downward.
// Nothing here throws on bad input: the result is the bytes or a
// `PdfExportError`; pictures and fonts that cannot be used are logged under
// "[pennavelo_pdf]" and drawn as placeholders or outlines.
#pragma once

#include "word/doc/document.h"
#include "word/layout/pages.h"

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace tavix::word::pdf {

struct PdfExportOptions {
  // Zero-based laid-out pages in output order (repeats allowed); none: all.
  std::optional<std::vector<std::uint64_t>> pages;
  std::optional<std::string> title;
  std::optional<std::string> author;
  std::optional<std::pair<float, float>> paper;  // points; each page fitted onto it
  bool tagged = false;
  bool markup = false;
  std::uint8_t markup_mode = 0;  // passed on to layout when `markup` is on
  bool compress = true;
  // For the document's layout: the words of its balloons, in the language
  // of the one who exports, and the file name FILENAME fields show.
  layout::BalloonLabels balloon_labels;
  std::string file_name;
};

struct PdfExportError {
  enum class Kind : std::uint8_t { NoPages, PageOutOfRange, Writer };
  Kind kind = Kind::Writer;
  std::uint64_t page = 0;  // one-based, for PageOutOfRange
  std::string text;        // for Writer
  // "the document has no pages to export", "page {} does not exist",
  // "PDF writing failed: {}".
  std::string display() const;
  friend bool operator==(const PdfExportError&, const PdfExportError&) = default;
};

using PdfResult = std::expected<std::string, PdfExportError>;

PdfResult export_document_pdf(const Document& doc, const PdfExportOptions& options);
PdfResult export_laid_out_pdf(const Document& doc, const layout::DocumentLayout& layout,
                              const PdfExportOptions& options);
PdfResult export_document_pages(const Document& doc, const layout::DocumentLayout& layout,
                                const PdfExportOptions& options);

// Where a laid-out page lands on its PDF page.
struct PageGeometry {
  float width = 0, height = 0;  // the PDF page, before its sides are clamped
  float content_width = 0;      // the page without its markup area
  float scale = 1;
  float x_offset = 0, y_offset = 0;
};
PageGeometry page_geometry(const layout::LayoutPage& page, const std::optional<std::pair<float, float>>& paper);

// Metafile playback (WMF, EMF) comes from a library of its own. A player
// gets the picture's bytes and the box size in points and returns PDF
// drawing operators for the box (origin at its top-left corner, y downward,
// the page's own operators: paths, fills, strokes, colours), or none when
// it cannot play the picture. The player is `metafile_pdf_operators` unless
// another is set; when it gives none, or an empty player is set, a metafile
// is drawn as a grey placeholder and logged. Set once at start-up.
using MetafilePlayer =
    std::function<std::optional<std::string>(std::span<const std::uint8_t> bytes, float width, float height)>;
void set_metafile_player(MetafilePlayer player);
// word/metafile's playback written as paths and inline images.
std::optional<std::string> metafile_pdf_operators(std::span<const std::uint8_t> bytes, float width, float height);

}  // namespace tavix::word::pdf
