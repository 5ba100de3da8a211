// The Word package (DOCX) of the composite document: the whole document or
// its active page, built in memory.
//
// Order of a build: pages -> body (paragraphs, figures, tables) -> the fixed
// parts around it (content types, relationships, core properties, styles,
// numbering) -> one ZIP archive in a fixed part order with fixed entry
// times, so two exports of one unchanged document give the same bytes.
//
// The writer only reads the document. It fails, with a message for the
// status line and nothing written, when the document holds something it
// cannot put into the package faithfully: an embedded Word document (no
// word-processing engine reads one yet) or a picture in no format it can
// read; and when the ZIP writer fails (the library's own message).
//
// Lengths: pixels at 96 per inch become twentieths of a point by x 15,
// figure sizes in points become English Metric Units by x 12700.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/model/style.h"
#include "sheet/model/workbook.h"
#include "src/doc/document.h"
#include "src/export/page_setup.h"
#include "word/docx/docx_reader.h"
#include "word/doc/drawing.h"

namespace tavix::exports {

// One picture file of the package: "image{n}.{ext}", ext one of "png",
// "jpeg", "gif", "bmp".
struct DocxMedia {
  std::string file_name;
  std::vector<uint8_t> bytes;
  std::string ext;
};

// One chart part of the package under "word/charts/", the chart of a sheet
// a workbook block shows, its values in it: "chart{n}.xml" (a DrawingML
// chart), or for the six newer kinds "chartEx{n}.xml" (a chart-extension
// part, shown by readers without it as the picture written beside it).
// `chart` is the sheet's chart (valid while the document is), in sheet
// `sheet` of the workbook.
struct DocxChart {
  std::string file_name;
  std::string xml;
  bool extension = false;
  std::size_t sheet = 0;
  const Chart* chart = nullptr;
  // The chart as the grid draws it, when it was laid out for the package.
  std::vector<word::GraphicItem> drawing;
  std::size_t fallback_media = 0;  // an extension part's picture, "rIdImg{n}"; 0: none
};

// The body of the main document and what the parts around it need.
struct DocxBody {
  std::string xml;
  std::vector<DocxMedia> media;
  std::vector<DocxChart> charts;  // the n-th (from 1) is "rIdChart{n}"
  uint32_t shapes = 0;  // floating shapes written, each with an id of its own
  uint32_t numbered_lists = 0;  // numbered lists begun, each with a number of its own
  // Set before writing: each chart frame's description names its chart
  // ("{kChartFrameMark}{n}" for the n-th, from 1), so that the document
  // read back finds the drawing of every chart (the document's PDF).
  bool mark_charts = false;
};

// The description that marks a chart frame when the body marks charts.
inline constexpr std::string_view kChartFrameMark = "tavix-chart-frame:";

using DocxResult = std::expected<std::vector<uint8_t>, doc::DocError>;

// Every page, the active one with the document's current blocks. Cells
// show their text as the grid shows it, in Italian when `italian`
// (grid::interface_cell_text). The package is of `kind`, the kind the
// file's name asks for (its main part's content type; a Word document alone
// keeps its macros only in a kind that holds them).
DocxResult write_docx_document(const doc::CompositeDocument& document, const PageSetup& page_setup,
                               bool italian = false, DocxKind kind = DocxKind::Docx);
// The active page alone.
DocxResult write_docx_page(const doc::CompositeDocument& document, const PageSetup& page_setup, bool italian = false,
                           DocxKind kind = DocxKind::Docx);
// The package of the given pages; the document lends its workbook.
DocxResult build_docx_package(const doc::CompositeDocument& document, const PageSetup& page_setup,
                              std::span<const doc::Page> pages, bool italian = false,
                              DocxKind kind = DocxKind::Docx);

// The one Word block of the pages when nothing else in them is written (an
// empty plain paragraph writes nothing); none otherwise. A document made
// from a Word file is such a block: its exports write that file's document.
const doc::WordBlock* lone_word_block(std::span<const doc::Page> pages);
// The same of the document's pages, the active one with its current blocks.
const doc::WordBlock* lone_word_block(const doc::CompositeDocument& document);

// The body of the pages, in page and block order; with `mark_charts`, the
// chart frames carry their marks (DocxBody::mark_charts); with
// `mark_word_blocks` (the PDF's package, whose Word blocks are merged in
// after it is read back) each Word block among other blocks is one empty
// paragraph holding the bookmark `word_block_mark` names, not its text.
// With `column` (the text column of the page in twentieths of a point, the
// PDF's), the workbook blocks fit it as sheet_table_xml says.
std::expected<DocxBody, doc::DocError> write_docx_body(const doc::CompositeDocument& document,
                                                       std::span<const doc::Page> pages, bool italian = false,
                                                       bool mark_charts = false, bool mark_word_blocks = false,
                                                       int64_t column = 0);
// The text column of the page setup in twentieths of a point.
int64_t text_column_twips(const PageSetup& page_setup);
// The package of a body written for the pages (`write_docx_body`), the
// pages' Word document alone when they are one Word block.
DocxResult docx_package_of_body(const PageSetup& page_setup, std::span<const doc::Page> pages,
                                std::expected<DocxBody, doc::DocError> body, DocxKind kind = DocxKind::Docx);
// The bookmark that marks the place of the n-th Word block (from 1) of the
// pages, in page and block order.
std::string word_block_mark(uint32_t n);

// The content of one run: lines at "\n" joined by w:br, pieces at "\t"
// joined by w:tab, each non-empty piece one w:t that keeps its spaces.
std::string run_content_xml(std::string_view text);
void run_content_xml(std::string& out, std::string_view text);

// The symbol of an icon figure's key (compared exactly), or U+25A0 for a key
// the catalogue does not hold.
std::string_view icon_symbol(std::string_view key) noexcept;

// One sheet of the workbook as a table: the w:tbl element of the first
// `rows` rows and `cols` columns, or "" when the workbook has no sheet of
// that name (ASCII case ignored).
std::string sheet_table_xml(const doc::CompositeDocument& document, std::string_view sheet, uint32_t rows,
                            uint32_t cols, doc::BlockWrap wrap, bool italian = false);
// The same element appended to `out`. With `objects`, the sheet's shapes,
// pictures, charts and slicer panels whose top-left corner the table shows
// float over it where the grid draws them and in its order, at their size
// but no further than the table's right and bottom edges (the block's edges
// on the page): each is anchored in the table's first cell, a chart's or a
// picture's part appended to the body's charts ("chart{n}.xml") or media,
// a shape or a slicer's pieces written as Word shapes; a picture that does
// not decode is left out, as the grid draws nothing for it.
// Rows are as high as the grid's, a number shows as the grid shows it in
// its column (whole, shortened or "#"), never over two lines, and a text
// runs over empty neighbours as on screen. With `column` (the page's text
// column in twentieths of a point), a wider table is scaled down to it, to
// 0.7 of its size at the least, and past that written in bands of whole
// columns one below the other (the bands after the first not floating):
// every cell is on the page.
void sheet_table_xml(std::string& out, const doc::CompositeDocument& document, std::string_view sheet, uint32_t rows,
                     uint32_t cols, doc::BlockWrap wrap, bool italian = false, DocxBody* objects = nullptr,
                     int64_t column = 0);
// One border side of a cell (side "top", "left", "bottom" or "right"), or
// "" for a side without a line.
std::string cell_border_xml(std::string_view side, const BorderLine& line, const Workbook& workbook);
// The same appended to `out`.
void cell_border_xml(std::string& out, std::string_view side, const BorderLine& line, const Workbook& workbook);

// Relationship elements for pictures: "rIdImg{n}" for the n-th name, n
// counting from `first` + 1, targets under "media/".
std::string docx_image_relationships(std::span<const std::string> file_names, uint32_t first);
// One Default content type "image/{ext}" per extension.
std::string docx_image_content_types(std::span<const std::string_view> extensions);

}  // namespace tavix::exports
