// A Word file whose table uses a style with a header row and banded rows:
// the page's display list, which the raster renderer and the PDF export
// both paint, shows the header in bold white on its dark fill and the
// bands in their fill, as the table's look asks.
#include "word/render/render.h"

#include "common/package/zip_writer.h"
#include "word/docx/docx_reader.h"
#include "word/fonts/fontdb.h"
#include "word/layout/display.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavix::word::render {
namespace {

// Builds a small Word package in memory, reads it back, lays it out and compares the fills and
// text runs of its first page with what four table looks should give. The path runs from a look
// string through document_xml, write_zip_archive and open_docx to layout_document and
// build_page_display_list, whose items paint reduces to two lists. The style sheet and the cell
// texts stay the same across the cases, so a difference in the result comes from the look. Part
// names, relationship targets and zip entry names have to agree for the reader to find the parts.
constexpr std::string_view kContentTypes =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/word/document.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
    "<Override PartName=\"/word/styles.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"
    "</Types>";
// The target is relative to the package root and has to match the name of the document entry in
// open_with_look.
constexpr std::string_view kRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
    "officeDocument\" Target=\"word/document.xml\"/></Relationships>";
// This target is relative to the word folder, so styles.xml means word/styles.xml; without the
// link nothing ties the style sheet to the document.
constexpr std::string_view kDocumentRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
    "styles\" Target=\"styles.xml\"/></Relationships>";

// Thin light grid lines; a header row in bold white on dark blue; light
// odd bands; a bold total row.
constexpr std::string_view kStyles =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
    "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
    "<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"DejaVu Sans\" w:hAnsi=\"DejaVu Sans\"/>"
    "<w:sz w:val=\"22\"/></w:rPr></w:rPrDefault>"
    "<w:pPrDefault><w:pPr><w:spacing w:after=\"160\" w:line=\"259\" w:lineRule=\"auto\"/></w:pPr></w:pPrDefault>"
    "</w:docDefaults>"
    "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style>"
    "<w:style w:type=\"table\" w:default=\"1\" w:styleId=\"TableNormal\"><w:name w:val=\"Normal Table\"/>"
    "<w:tblPr><w:tblCellMar><w:left w:w=\"108\" w:type=\"dxa\"/><w:right w:w=\"108\" w:type=\"dxa\"/>"
    "</w:tblCellMar></w:tblPr></w:style>"
    "<w:style w:type=\"table\" w:styleId=\"GridTable4-Accent1\"><w:name w:val=\"Grid Table 4 Accent 1\"/>"
    "<w:basedOn w:val=\"TableNormal\"/>"
    "<w:pPr><w:spacing w:after=\"0\" w:line=\"240\" w:lineRule=\"auto\"/></w:pPr>"
    "<w:tblPr><w:tblBorders>"
    "<w:top w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"8EAADB\"/>"
    "<w:left w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"8EAADB\"/>"
    "<w:bottom w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"8EAADB\"/>"
    "<w:right w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"8EAADB\"/>"
    "<w:insideH w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"8EAADB\"/>"
    "<w:insideV w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"8EAADB\"/>"
    "</w:tblBorders></w:tblPr>"
    "<w:tblStylePr w:type=\"firstRow\"><w:rPr><w:b/><w:bCs/><w:color w:val=\"FFFFFF\"/></w:rPr>"
    "<w:tcPr><w:tcBorders><w:insideV w:val=\"nil\"/></w:tcBorders>"
    "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"4472C4\"/></w:tcPr></w:tblStylePr>"
    "<w:tblStylePr w:type=\"lastRow\"><w:rPr><w:b/><w:bCs/></w:rPr></w:tblStylePr>"
    "<w:tblStylePr w:type=\"band1Horz\"><w:tcPr><w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"D9E2F3\"/>"
    "</w:tcPr></w:tblStylePr>"
    "</w:style></w:styles>";

// The text goes into the XML without escaping, so it must not hold markup characters such as & or
// <.
std::string cell(std::string_view text) {
  return "<w:tc><w:tcPr><w:tcW w:w=\"2000\" w:type=\"dxa\"/></w:tcPr><w:p><w:r><w:t>" + std::string(text) +
         "</w:t></w:r></w:p></w:tc>";
}

// Four rows of two cells in that style, with the given look.
std::string document_xml(std::string_view look) {
  std::string rows;
  // The texts all differ because the test recognises a cell by its text; the first and last rows
  // are the ones a look can turn into header and total.
  const char* texts[4][2] = {{"Titolo", "Valore"}, {"Primo", "Uno"}, {"Secondo", "Due"}, {"Totale", "Tre"}};
  for (const auto& row : texts) rows += "<w:tr>" + cell(row[0]) + cell(row[1]) + "</w:tr>";
  // The look is raw XML placed inside the table properties, so it must be a complete element.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
         "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>"
         "<w:tbl><w:tblPr><w:tblStyle w:val=\"GridTable4-Accent1\"/><w:tblW w:w=\"0\" w:type=\"auto\"/>" +
         std::string(look) +
         "</w:tblPr><w:tblGrid><w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"2000\"/></w:tblGrid>" + rows +
         "</w:tbl><w:p/><w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/>"
         "<w:pgMar w:top=\"1417\" w:right=\"1134\" w:bottom=\"1134\" w:left=\"1134\" w:header=\"708\" "
         "w:footer=\"708\" w:gutter=\"0\"/></w:sectPr></w:body></w:document>";
}

Document open_with_look(std::string_view look) {
  const std::string document = document_xml(look);
  const std::vector<ZipWriteEntry> entries = {{"[Content_Types].xml", kContentTypes},
                                              {"_rels/.rels", kRels},
                                              {"word/_rels/document.xml.rels", kDocumentRels},
                                              {"word/styles.xml", kStyles},
                                              {"word/document.xml", document}};
  const auto package = write_zip_archive(entries);
  // EXPECT is used because the ASSERT macros return without a value and can't stand in a function
  // that returns one; the early return below then avoids reading a failed result.
  EXPECT_TRUE(package);
  if (!package) return Document();
  auto doc = open_docx(*package);
  // The message is evaluated on failure alone, so error() isn't called on a document that opened.
  EXPECT_TRUE(doc) << doc.error().text();
  return doc ? std::move(*doc) : Document();
}

// Fills stay in paint order, which the test compares; runs pair a text with a copy of its glyph
// run, since the display list is gone once the loop in paint ends.
struct Painted {
  std::vector<Rgb> fills;
  std::vector<std::pair<std::string, layout::display::GlyphRun>> runs;
};

Painted paint(const Document& doc) {
  layout::LayoutCache cache;
  const auto laid_out = layout::layout_document(doc, cache, {});
  Painted out;
  EXPECT_FALSE(laid_out.pages.empty());
  if (laid_out.pages.empty()) return out;
  for (const auto& item : layout::build_page_display_list(doc, laid_out.pages[0], {})) {
    // Fills flagged as on_background are left out, as the test compares the list exactly and one
    // extra colour would fail it.
    if (const auto* f = item.as<layout::display::FillRect>(); f && !f->on_background) out.fills.push_back(f->color);
    if (const auto* run = item.as<layout::display::GlyphRun>(); run && !run->text.empty())
      out.runs.emplace_back(run->text, *run);
  }
  return out;
}

// Bold can come from a heavier face or from emboldening a regular one, so either counts and the
// result doesn't hang on which fonts are installed. A run of weight 400 with no emboldening is not
// bold, and a null font counts as no weight.
bool bold(const layout::display::GlyphRun& run) {
  return run.embolden != 0 || (run.font && run.font->weight >= 600);
}

// The looks are hexadecimal flags: 0020 asks for the header row, 0040 for the total row, and 0200
// turns row bands off. So 0460 holds header and total, while 0620 holds a header without bands.
// Banding starts below a header: with 04A0 the fills are two dark cells, then two light ones for
// Primo and two for Totale. With 0400 the counting starts at Titolo, so Titolo and Secondo are
// light.
TEST(TableStyleRendering, AWordTableStyleGivesTheHeaderItsLookAndTheBandsTheirFill) {
  // The first three repeat colours from the style sheet; black is what text without a colour of
  // its own should get.
  const Rgb dark{0x44, 0x72, 0xC4}, light{0xD9, 0xE2, 0xF3}, white{0xFF, 0xFF, 0xFF}, black{0, 0, 0};
  struct Case {
    const char* name;
    const char* look;
    // One entry per shaded cell, row by row, so a shaded row adds two.
    std::vector<Rgb> fills;
    Rgb header_color;
    bool header_bold, total_bold;
  } cases[] = {
      // Rows 1 and 3 are the odd bands; the total row keeps its band.
      {"header row and bands", "<w:tblLook w:val=\"04A0\"/>", {dark, dark, light, light, light, light}, white, true,
       false},
      {"a total row as well", "<w:tblLook w:val=\"0460\"/>", {dark, dark, light, light, light, light}, white, true,
       true},
      {"no header row: the bands start at the top", "<w:tblLook w:val=\"0400\"/>", {light, light, light, light},
       black, false, false},
      {"header row without bands", "<w:tblLook w:val=\"0620\"/>", {dark, dark}, white, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Document doc = open_with_look(c.look);
    const Painted p = paint(doc);
    // Vector equality checks number and order too, so a band on the wrong row fails even where the
    // colours are right.
    EXPECT_EQ(p.fills, c.fills);
    // Counts the texts that were checked; without it a missing or split run would match no branch
    // and the case would pass unnoticed.
    int seen = 0;
    for (const auto& [text, run] : p.runs) {
      if (text == "Titolo" || text == "Valore") {
        ++seen;
        EXPECT_EQ(run.color, c.header_color) << text;
        EXPECT_EQ(bold(run), c.header_bold) << text;
      } else if (text == "Uno" || text == "Due") {
        ++seen;
        // Body cells must stay black and regular, which catches header formatting leaking into the
        // rows below.
        EXPECT_EQ(run.color, black) << text;
        EXPECT_FALSE(bold(run)) << text;
      } else if (text == "Tre") {
        ++seen;
        EXPECT_EQ(bold(run), c.total_bold);
      }
    }
    EXPECT_EQ(seen, 5);
  }
}

}  // namespace
}  // namespace tavix::word::render
