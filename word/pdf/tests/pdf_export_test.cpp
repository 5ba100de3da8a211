// The export checked with real PDF readers: qpdf for the file structure,
// poppler's pdftotext, pdffonts and pdfinfo for the text, the embedded
// fonts, the pages, links and the structure tree.
#include "word/pdf/pdf_export.h"
#include "word/pdf/tests/pdf_tools.h"

#include "common/image/tests/test_jpeg.h"

#include "word/doc/drawing.h"
#include "word/docx/docx_reader.h"
#include "word/layout/pages.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

namespace tavix::word::pdf {
namespace {

using tests::have;
using tests::run;
using tests::write_temp;

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

Document fixture(const std::string& name) {
  auto doc = tavix::open_docx(slurp(std::string(TAVIX_DOCX_FIXTURES) + "/" + name));
  EXPECT_TRUE(doc) << name;
  return doc ? std::move(*doc) : Document();
}

Pos at(std::uint32_t block, std::uint64_t off) { return {StoryRef::body(), {block}, off}; }

// Two headings, body text, a link to a bookmark (named in another case)
// and a web link with spaces around its address.
Document linked_document() {
  Document doc = Document::from_plain_text(
      "Introduction\nThe body of the document.\nSee the introduction\nDetails\nVisit the site");
  const auto level = [&](std::uint32_t block, std::uint8_t lv) {
    EXPECT_TRUE(doc.format_paragraphs(at(block, 0), at(block, 0), [lv](ParaProps& p) { p.outline_level = lv; }));
  };
  level(0, 0);
  level(3, 1);
  const auto link = [&](std::uint32_t block, std::uint64_t a, std::uint64_t b, std::string target) {
    EXPECT_TRUE(doc.format_range(at(block, a), at(block, b), [target](CharProps& c) { c.link = target; }));
  };
  link(2, 8, 20, "#INTRO");
  link(4, 10, 14, "  https://example.org/site  ");
  EXPECT_TRUE(doc.insert_object(at(0, 0), InlineObject{InlineObject::BookmarkStart{"intro"}}, CharProps{}));
  return doc;
}

// Options whose content streams stay uncompressed, so that a test can find
// the operators it expects in the file's bytes.
PdfExportOptions readable_options(bool tagged = false) {
  PdfExportOptions options;
  options.compress = false;
  options.tagged = tagged;
  return options;
}

// A w x h colour JPEG of a gradient, at libjpeg's default quality.
std::vector<std::uint8_t> jpeg_picture(int w, int h) {
  return test_jpeg::encoded(std::uint32_t(w), std::uint32_t(h), 3, JCS_RGB, 75,
                            [w](std::uint32_t y, std::vector<std::uint8_t>& row) {
                              for (int x = 0; x < w; ++x) {
                                row[3 * x] = std::uint8_t(x * 4);
                                row[3 * x + 1] = std::uint8_t(y * 4);
                                row[3 * x + 2] = 90;
                              }
                            });
}

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A JPEG goes into the file as it is stored; a tiled page picture repeats
// it at 0.75 points a pixel; a picture that does not decode is a grey box.
TEST(PdfExport, PicturesJpegTilesAndPlaceholder) {
  Document doc = Document::from_plain_text("x");
  const std::vector<std::uint8_t> jpeg = jpeg_picture(64, 64);
  doc.media["media/tile.jpg"] = std::make_shared<const std::vector<std::uint8_t>>(jpeg);
  doc.settings.page_picture = PagePicture{"media/tile.jpg", "TiLe", ""};
  layout::LayoutCache cache;
  const auto laid_out = layout::layout_document(doc, cache, {});
  ASSERT_EQ(laid_out.pages.size(), 1u);
  PdfExportOptions options = readable_options();
  auto pdf = export_laid_out_pdf(doc, laid_out, options);
  ASSERT_TRUE(pdf);
  EXPECT_EQ(count(*pdf, "/Filter /DCTDecode"), 1u);
  EXPECT_NE(pdf->find(std::string(reinterpret_cast<const char*>(jpeg.data()), jpeg.size())), std::string::npos);
  const float w = laid_out.pages[0].width, h = laid_out.pages[0].height;
  const std::size_t tiles = std::size_t(std::ceil(w / 48) * std::ceil(h / 48));
  EXPECT_EQ(count(*pdf, " Do\n"), tiles);
  // Stretched over the page when not tiled.
  doc.settings.page_picture->fill_type = "stretch";
  pdf = export_laid_out_pdf(doc, laid_out, options);
  EXPECT_EQ(count(*pdf, " Do\n"), 1u);
  // Bytes that are no picture: the grey placeholder over the page.
  doc.media["media/tile.jpg"] = std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>(100, 7));
  pdf = export_laid_out_pdf(doc, laid_out, options);
  EXPECT_EQ(count(*pdf, " Do\n"), 0u);
  EXPECT_NE(pdf->find("0.816 0.816 0.816 rg\n0 0 "), std::string::npos);
}

void put16(std::vector<std::uint8_t>& b, std::uint32_t v) {
  b.push_back(std::uint8_t(v)), b.push_back(std::uint8_t(v >> 8));
}

// A plain WMF: window 100 x 100, a blue brush, a rectangle over the left
// half and a 1 x 1 red bitmap stretched over the right half.
std::vector<std::uint8_t> wmf_picture() {
  std::vector<std::uint8_t> b;
  for (std::uint32_t v : {1u, 9u, 0x0300u, 0u, 0u, 0u, 0u, 0u, 0u}) put16(b, v);
  const auto rec = [&](std::uint16_t fn, std::vector<std::uint16_t> words) {
    put16(b, std::uint32_t(3 + words.size())), put16(b, 0), put16(b, fn);
    for (auto w : words) put16(b, w);
  };
  rec(0x020C, {100, 100});
  rec(0x02FC, {0, 0x0000, 0x00FF, 0});
  rec(0x012D, {0});
  rec(0x041B, {100, 50, 0, 0});
  // META_STRETCHDIB: rop, usage, source h w y x, destination h w y x, then the DIB.
  std::vector<std::uint16_t> words{0x0020, 0x00CC, 0, 1, 1, 0, 0, 100, 50, 0, 50};
  for (std::uint32_t v : {40u, 1u, 1u}) words.push_back(std::uint16_t(v)), words.push_back(std::uint16_t(v >> 16));
  words.insert(words.end(), {1, 24, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  words.insert(words.end(), {0x0000, 0x00FF});  // blue 0, green 0, red 255, padding
  rec(0x0F43, words);
  rec(0, {});
  return b;
}

// A metafile picture is drawn as paths and an inline image; one that
// cannot be played is the grey box.
TEST(PdfExport, MetafilePicturesAsVectors) {
  Document doc = Document::from_plain_text("x");
  doc.media["media/a.wmf"] = std::make_shared<const std::vector<std::uint8_t>>(wmf_picture());
  doc.settings.page_picture = PagePicture{"media/a.wmf", "stretch", ""};
  layout::LayoutCache cache;
  const auto laid_out = layout::layout_document(doc, cache, {});
  PdfExportOptions options = readable_options();
  auto pdf = export_laid_out_pdf(doc, laid_out, options);
  ASSERT_TRUE(pdf);
  EXPECT_NE(pdf->find("0 0 1 rg\n"), std::string::npos);
  EXPECT_NE(pdf->find("BI /W 1 /H 1 /BPC 8 /CS /RGB /F /AHx ID\nff0000>\nEI"), std::string::npos);
  EXPECT_EQ(pdf->find("0.816 0.816 0.816 rg\n0 0 "), std::string::npos);
  if (have("qpdf")) {
    const auto [status, out] = run("qpdf --check " + write_temp("metafile.pdf", *pdf));
    EXPECT_EQ(status, 0) << out;
  }
  std::vector<std::uint8_t> broken = wmf_picture();
  broken.resize(18);
  doc.media["media/a.wmf"] = std::make_shared<const std::vector<std::uint8_t>>(broken);
  pdf = export_laid_out_pdf(doc, laid_out, options);
  EXPECT_NE(pdf->find("0.816 0.816 0.816 rg\n0 0 "), std::string::npos);
}

// Paragraph borders in each line style: the dash patterns scale with the
// width, a double line is two thinner strokes.
TEST(PdfExport, BorderLineStyles) {
  struct Case {
    BorderStyle style;
    const char* expect;
  } cases[] = {
      {BorderStyle::Dotted, "w 0 J 0 j [2 4] 0 d"},
      {BorderStyle::Dashed, "w 0 J 0 j [8 4] 0 d"},
      {BorderStyle::Wave, "w 1 J 0 j\n"},
  };
  for (const Case& c : cases) {
    Document doc = Document::from_plain_text("Bordered");
    ASSERT_TRUE(doc.format_paragraphs(at(0, 0), at(0, 0), [&](ParaProps& p) {
      p.borders.emplace().bottom = Border{c.style, 2, Rgb{0, 0, 0}, 0};
    }));
    PdfExportOptions options = readable_options();
    const auto pdf = export_document_pdf(doc, options);
    ASSERT_TRUE(pdf);
    EXPECT_NE(pdf->find(c.expect), std::string::npos) << int(c.style);
  }
}

class PdfReaders : public tests::PdfToolTest {
 protected:
  void SetUp() override { require({"qpdf", "pdftotext", "pdffonts", "pdfinfo"}); }
  // The PDF written to a file that qpdf finds clean.
  std::string checked(const std::string& name, const PdfResult& pdf) {
    std::string out;
    const std::string path = checked_by_qpdf(name, pdf, out);
    if (!path.empty()) {
      EXPECT_NE(out.find("No syntax or stream encoding errors"), std::string::npos) << out;
    }
    return path;
  }
};

TEST_F(PdfReaders, FixtureHasTextEmbeddedSubsetsAndPages) {
  const Document doc = fixture("writer-features.docx");
  PdfExportOptions options;
  const std::string path = checked("writer-features.pdf", export_document_pdf(doc, options));
  const std::string text = run("pdftotext -layout " + path + " -").second;
  for (const char* line : {"Header of the first pages", "Chapter one", "Plain body text with a footnote",
                           "Bullet one", "Wide cell", "Footnote body."})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  // Reading order: the header before the heading before the body.
  EXPECT_LT(text.find("Header of the first pages"), text.find("Chapter one"));
  EXPECT_LT(text.find("Chapter one"), text.find("Plain body text"));
  const std::string fonts = run("pdffonts " + path).second;
  std::istringstream lines(fonts);
  int faces = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.find("CID TrueType") == std::string::npos) continue;
    ++faces;
    EXPECT_NE(line.find('+'), std::string::npos) << line;  // a subset name
    EXPECT_NE(line.find("yes yes yes"), std::string::npos) << line;  // embedded, subset, ToUnicode
  }
  EXPECT_GE(faces, 2) << fonts;
  const std::string info = run("pdfinfo " + path).second;
  EXPECT_NE(info.find("Pages:           3"), std::string::npos) << info;
  EXPECT_NE(info.find("595.3 x 841.9 pts (A4)"), std::string::npos) << info;
  EXPECT_NE(info.find("Tagged:          no"), std::string::npos) << info;
  EXPECT_EQ(run("pdfinfo -struct " + path).second.find("/P"), std::string::npos);
}

TEST_F(PdfReaders, PictureBecomesAnImage) {
  const Document doc = fixture("writer-features.docx");
  const std::string path = checked("picture.pdf", export_document_pdf(doc, {}));
  const std::string images = run("pdfimages -list " + path).second;
  EXPECT_NE(images.find("image"), std::string::npos) << images;
  // Tagged, the picture is a figure inside a Div.
  PdfExportOptions options;
  options.tagged = true;
  const std::string tagged = checked("picture-tagged.pdf", export_document_pdf(doc, options));
  const std::string structure = run("pdfinfo -struct " + tagged).second;
  EXPECT_NE(structure.find("  Div\n    Figure"), std::string::npos) << structure;
  EXPECT_EQ(structure.find("Warning"), std::string::npos) << structure;
}

TEST_F(PdfReaders, LinksOutlineAndStructureTree) {
  const Document doc = linked_document();
  PdfExportOptions options;
  options.tagged = true;
  const std::string path = checked("linked.pdf", export_document_pdf(doc, options));
  const std::string urls = run("pdfinfo -url " + path).second;
  EXPECT_NE(urls.find("https://example.org/site\n"), std::string::npos) << urls;
  // Two link annotations; the bookmark's jumps inside the file.
  const std::string bytes = slurp(path);
  std::size_t links = 0;
  for (std::size_t at = bytes.find("/Subtype /Link"); at != std::string::npos; at = bytes.find("/Subtype /Link", at + 1))
    ++links;
  EXPECT_EQ(links, 2u);
  EXPECT_NE(bytes.find("/Dest ["), std::string::npos);
  const std::string outline = run("qpdf --json --json-key=outlines " + path).second;
  const std::size_t intro = outline.find("\"title\": \"Introduction\"");
  const std::size_t details = outline.find("\"title\": \"Details\"");
  ASSERT_NE(intro, std::string::npos) << outline;
  ASSERT_NE(details, std::string::npos) << outline;
  // Details (level 1) is a child of Introduction: it comes first in the
  // JSON, inside the parent's kids.
  EXPECT_LT(details, intro);
  const std::string tree = run("pdfinfo -struct-text " + path).second;
  EXPECT_NE(tree.find("H1"), std::string::npos) << tree;
  EXPECT_NE(tree.find("H2"), std::string::npos) << tree;
  EXPECT_NE(tree.find("\"The body of the document.\""), std::string::npos) << tree;
  const std::string info = run("pdfinfo " + path).second;
  EXPECT_NE(info.find("Tagged:          yes"), std::string::npos) << info;
  const std::string structure = run("pdfinfo -struct " + path).second;
  EXPECT_EQ(structure.find("Warning"), std::string::npos) << structure;
  EXPECT_EQ(structure.find("Document\n  H1 \"Introduction\" (block)\n  P (block)\n  P (block)\n  H2 "
                           "\"Details\" (block)\n  P (block)"),
            0u)
      << structure;
}

// A paragraph over two pages is one element whose text comes from both;
// an empty paragraph makes none.
TEST_F(PdfReaders, SplitParagraphIsOneElement) {
  std::string text;
  for (int i = 0; i < 600; ++i) text += "word" + std::to_string(i) + " ";
  Document doc = Document::from_plain_text("\n" + text);
  PdfExportOptions options;
  options.tagged = true;
  const std::string path = checked("split.pdf", export_document_pdf(doc, options));
  ASSERT_NE(run("pdfinfo " + path).second.find("Pages:           2"), std::string::npos);
  const std::string structure = run("pdfinfo -struct-text " + path).second;
  EXPECT_EQ(count(structure, "P (block)"), 1u) << structure;
  EXPECT_NE(structure.find("word0 "), std::string::npos);
  EXPECT_NE(structure.find("word599"), std::string::npos);
}

TEST_F(PdfReaders, WatermarkTextIsOnEveryPage) {
  Document doc = Document::from_plain_text("Body");
  // Horizontal: poppler cuts diagonal text into pieces.
  doc.settings.watermark = Watermark{"BOZZA", "DejaVu Sans", {200, 0, 0}, false, true};
  PdfExportOptions options;
  options.pages = std::vector<std::uint64_t>{0, 0};
  options.tagged = true;
  const std::string path = checked("watermark.pdf", export_document_pdf(doc, options));
  const std::string text = run("pdftotext " + path + " -").second;
  std::size_t count = 0;
  for (std::size_t at = text.find("BOZZA"); at != std::string::npos; at = text.find("BOZZA", at + 1)) ++count;
  EXPECT_EQ(count, 2u) << text;
  EXPECT_NE(run("pdfinfo " + path).second.find("Pages:           2"), std::string::npos);
  // The watermark is an artifact, never part of the structure tree.
  EXPECT_EQ(run("pdfinfo -struct-text " + path).second.find("BOZZA"), std::string::npos);
}

// A diagonal watermark rises along the page's diagonal, half transparent.
TEST(PdfExport, DiagonalWatermarkFollowsThePageDiagonal) {
  Document doc = Document::from_plain_text("Body");
  doc.settings.watermark = Watermark{"DRAFT", "DejaVu Sans", {192, 192, 192}, true, true};
  layout::LayoutCache cache;
  const auto laid_out = layout::layout_document(doc, cache, {});
  ASSERT_FALSE(laid_out.pages.empty());
  const double w = laid_out.pages[0].width, h = std::min(laid_out.pages[0].height, 2000.0f);
  const double theta = -std::atan(h / w);
  PdfExportOptions options = readable_options();
  const auto pdf = export_laid_out_pdf(doc, laid_out, options);
  ASSERT_TRUE(pdf);
  char turn[80];
  std::snprintf(turn, sizeof turn, "q %.3g %.3g %.3g %.3g ", std::cos(theta), std::sin(theta), -std::sin(theta),
                std::cos(theta));
  EXPECT_NE(pdf->find(turn), std::string::npos) << turn;
  EXPECT_NE(pdf->find("/ca 0.502"), std::string::npos);
  doc.settings.watermark->text = "   ";
  EXPECT_EQ(export_laid_out_pdf(doc, laid_out, options)->find("/ca "), std::string::npos);
}

TEST_F(PdfReaders, MetadataFromOptionsAndCoreProperties) {
  Document doc = Document::from_plain_text("Body");
  doc.core.title = "Own title";
  doc.core.creator = "Ada & Bob <b>";
  doc.core.keywords = "alpha; beta,,gamma ;";
  doc.core.created = "2024-05-17T10:30:00Z";
  PdfExportOptions options;
  options.title = "   ";  // only spaces: no title, not the document's own
  const std::string path = checked("meta.pdf", export_document_pdf(doc, options));
  const std::string info = run("pdfinfo " + path).second;
  EXPECT_EQ(info.find("Title:"), std::string::npos) << info;
  EXPECT_NE(info.find("Author:          Ada & Bob <b>"), std::string::npos) << info;
  EXPECT_NE(info.find("Keywords:        alpha, beta, gamma"), std::string::npos) << info;
  EXPECT_NE(info.find("CreationDate:    Fri May 17 10:30:00 2024 UTC"), std::string::npos) << info;
  EXPECT_NE(info.find("Creator:         Pennavelo"), std::string::npos) << info;
  // The XMP packet says the same, escaped for XML.
  const std::string xmp = run("pdfinfo -meta " + path).second;
  EXPECT_NE(xmp.find("<dc:creator><rdf:Seq><rdf:li>Ada &amp; Bob &lt;b&gt;</rdf:li>"), std::string::npos) << xmp;
  EXPECT_NE(xmp.find("<xmp:CreateDate>2024-05-17T10:30:00+00:00</xmp:CreateDate>"), std::string::npos) << xmp;
  EXPECT_NE(xmp.find("<pdf:Keywords>alpha, beta, gamma</pdf:Keywords>"), std::string::npos) << xmp;
  EXPECT_EQ(xmp.find("<dc:title>"), std::string::npos) << xmp;

  // A document that asks for personal information to be removed names no
  // author, unless the caller gives one.
  doc.settings.remove_personal_info = true;
  options.compress = false;
  const auto kept_out = export_document_pdf(doc, options);
  ASSERT_TRUE(kept_out);
  EXPECT_EQ(kept_out->find("/Author"), std::string::npos);
  EXPECT_EQ(kept_out->find("Ada"), std::string::npos);
  options.author = "Ufficio tecnico";
  const auto named = export_document_pdf(doc, options);
  ASSERT_TRUE(named);
  EXPECT_NE(named->find("/Author"), std::string::npos);
  EXPECT_NE(named->find("Ufficio tecnico"), std::string::npos);
}

// A document that asks for names and dates to be removed names nobody in a
// PDF with its markup: not in the information dictionary, the XMP packet
// or the balloons, whose reviewers are all the unnamed author. The same
// file allowed to keep them shows them.
TEST_F(PdfReaders, PersonalInformationStaysOutOfTheMetadataAndTheBalloons) {
  Document doc = fixture("personal-everywhere.docx");
  ASSERT_TRUE(doc.settings.remove_personal_info);
  PdfExportOptions options;
  options.markup = true;
  options.compress = false;
  const auto pdf = export_document_pdf(doc, options);
  const std::string path = checked("personal.pdf", pdf);
  ASSERT_TRUE(pdf);
  const std::string text = run("pdftotext -layout " + path + " -").second;
  const std::string meta = run("pdfinfo " + path).second + run("pdfinfo -meta " + path).second;
  for (const std::string& out : {*pdf, text, meta}) {
    EXPECT_EQ(out.find("Carla"), std::string::npos);
    EXPECT_EQ(out.find("2025-03-"), std::string::npos);
  }
  EXPECT_NE(text.find("Da rivedere"), std::string::npos) << text;
  EXPECT_NE(text.find("Author"), std::string::npos) << text;

  doc.settings.remove_personal_info = false;
  const std::string named = checked("named.pdf", export_document_pdf(doc, options));
  EXPECT_NE(run("pdftotext -layout " + named + " -").second.find("Carla Commenter"), std::string::npos);
  EXPECT_NE(run("pdfinfo " + named).second.find("Carla Creator"), std::string::npos);
}

// The creation date: the document's own when it reads as a date, else now.
TEST(PdfExport, CreationDates) {
  struct Case {
    const char* created;
    const char* date;  // empty: the current time
  } cases[] = {
      {"2024-05-17T10:30:00Z", "D:20240517103000+00'00'"},
      {"2024-05-17", "D:20240517000000+00'00'"},
      {"2024-05-17T7", "D:20240517000000+00'00'"},
      {"2024-05-17T+7:-5:99", "D:20240517070059+00'00'"},
      {"2024-13-01", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    Document doc = Document::from_plain_text("x");
    doc.core.created = c.created;
    PdfExportOptions options = readable_options();
    const auto pdf = export_document_pdf(doc, options);
    ASSERT_TRUE(pdf);
    const std::size_t at = pdf->find("/CreationDate (");
    ASSERT_NE(at, std::string::npos);
    const std::string date = pdf->substr(at + 15, 23);
    if (*c.date) {
      EXPECT_EQ(date, c.date) << c.created;
    } else {
      const std::time_t now = std::time(nullptr);
      std::tm tm{};
      gmtime_r(&now, &tm);
      char year[8];
      std::snprintf(year, sizeof year, "D:%04d", tm.tm_year + 1900);
      EXPECT_EQ(date.substr(0, 6), year) << c.created;
    }
  }
}

// The document's language: in the metadata only as a plain ASCII tag; a
// tagged file's structure names it as the document gives it.
TEST(PdfExport, DocumentLanguage) {
  struct Case {
    const char* language;
    bool tagged;
    bool in_metadata;
    const char* catalog;  // the /Lang entry, empty for none
  } cases[] = {
      {"it-IT", false, true, "/Lang (it-IT)"},
      {"it-IT", true, true, "/Lang (it-IT)"},
      {"d\u00E9", false, false, ""},
      {"d\u00E9", true, false, "/Lang <FEFF006400E9>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.language) + (c.tagged ? " tagged" : ""));
    Document doc = Document::from_plain_text("x");
    doc.styles.mut().default_chr.lang = c.language;
    PdfExportOptions options = readable_options(c.tagged);
    const auto pdf = export_document_pdf(doc, options);
    ASSERT_TRUE(pdf);
    EXPECT_EQ(pdf->find("<dc:language>") != std::string::npos, c.in_metadata);
    if (*c.catalog) EXPECT_NE(pdf->find(c.catalog), std::string::npos);
    else EXPECT_EQ(pdf->find("/Lang"), std::string::npos);
  }
}

// The page colour fills the whole page under everything else; a tagged
// file marks it as an artifact.
TEST(PdfExport, PageColourUnderTheText) {
  Document doc = Document::from_plain_text("x");
  doc.settings.page_color = Rgb{255, 0, 0};
  for (const bool tagged : {false, true}) {
    SCOPED_TRACE(tagged ? "tagged" : "untagged");
    PdfExportOptions options = readable_options(tagged);
    const auto pdf = export_document_pdf(doc, options);
    ASSERT_TRUE(pdf);
    const std::string fill = std::string(tagged ? "/Artifact BMC\n" : "") + "1 0 0 rg\n0 0 m\n";
    const std::size_t at = pdf->find(fill);
    ASSERT_NE(at, std::string::npos);
    EXPECT_LT(at, pdf->find("BT\n"));
    const std::size_t end = pdf->find("h\nf\n", at);
    ASSERT_NE(end, std::string::npos);
    if (tagged) EXPECT_EQ(pdf->substr(end, 8), "h\nf\nEMC\n");
  }
}

TEST(PdfExport, PageSelection) {
  const Document doc = fixture("writer-features.docx");
  layout::LayoutCache cache;
  const auto laid_out = layout::layout_document(doc, cache, {});
  ASSERT_EQ(laid_out.pages.size(), 3u);
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  struct Case {
    std::optional<std::vector<std::uint64_t>> pages;
    std::optional<std::string> error;
  } cases[] = {
      {std::nullopt, std::nullopt},
      {std::vector<std::uint64_t>{0, 0}, std::nullopt},
      {std::vector<std::uint64_t>{5}, "page 6 does not exist"},
      {std::vector<std::uint64_t>{0, 7, 9}, "page 8 does not exist"},
      {std::vector<std::uint64_t>{}, "the document has no pages to export"},
      {std::vector<std::uint64_t>{kMax}, "page 18446744073709551615 does not exist"},
  };
  for (const Case& c : cases) {
    PdfExportOptions options;
    options.pages = c.pages;
    const auto pdf = export_laid_out_pdf(doc, laid_out, options);
    if (c.error) {
      ASSERT_FALSE(pdf);
      EXPECT_EQ(pdf.error().display(), *c.error);
    } else {
      ASSERT_TRUE(pdf) << pdf.error().display();
      const std::size_t expected = c.pages ? c.pages->size() : 3;
      EXPECT_NE(pdf->find("/Count " + std::to_string(expected) + " >>"), std::string::npos);
    }
  }
  layout::DocumentLayout empty;
  EXPECT_EQ(export_laid_out_pdf(doc, empty, {}).error().display(), "the document has no pages to export");
  EXPECT_EQ((PdfExportError{PdfExportError::Kind::Writer, 0, "x"}).display(), "PDF writing failed: x");
}

TEST(PdfExport, PageGeometry) {
  layout::LayoutPage page;
  page.width = 200, page.height = 400, page.markup_width = 50;
  PageGeometry g = page_geometry(page, std::nullopt);
  EXPECT_FLOAT_EQ(g.width, 150);
  EXPECT_FLOAT_EQ(g.scale, 0.75f);
  EXPECT_FLOAT_EQ(g.y_offset, 0.125f * 400);
  // A landscape page on portrait paper: the paper is turned.
  page = {};
  page.width = 842, page.height = 595;
  g = page_geometry(page, std::pair{612.0f, 792.0f});
  EXPECT_FLOAT_EQ(g.width, 792);
  EXPECT_FLOAT_EQ(g.height, 612);
  EXPECT_NEAR(g.scale, 792.0f / 842, 1e-6);
  EXPECT_NEAR(g.y_offset, (612 - 595 * 792.0f / 842) / 2, 1e-3);
  // Sides are clamped when the page is written.
  Document doc = Document::from_plain_text("x");
  layout::DocumentLayout laid_out;
  laid_out.pages.resize(1);
  laid_out.pages[0].width = 10'000, laid_out.pages[0].height = 20'000;
  const auto pdf = export_laid_out_pdf(doc, laid_out, {});
  ASSERT_TRUE(pdf);
  EXPECT_NE(pdf->find("/MediaBox [0 0 10000 14400]"), std::string::npos);
  laid_out.pages[0].width = std::numeric_limits<float>::quiet_NaN(), laid_out.pages[0].height = 1;
  EXPECT_NE(export_laid_out_pdf(doc, laid_out, {})->find("/MediaBox [0 0 612 3]"), std::string::npos);
}

TEST(PdfExport, UncompressedStreamsWhenAsked) {
  const Document doc = Document::from_plain_text("Plain words");
  PdfExportOptions options = readable_options();
  const auto pdf = export_document_pdf(doc, options);
  ASSERT_TRUE(pdf);
  EXPECT_EQ(pdf->find("/FlateDecode"), std::string::npos);
  EXPECT_NE(pdf->find(" Tf\n"), std::string::npos);
  options.compress = true;
  EXPECT_NE(export_document_pdf(doc, options)->find("/FlateDecode"), std::string::npos);
}

// The export made while the process may use only the core this thread
// runs on now: every step in turn.
PdfResult export_on_one_core(const Document& doc, const PdfExportOptions& options) {
  cpu_set_t held, one;
  EXPECT_EQ(sched_getaffinity(0, sizeof held, &held), 0);
  CPU_ZERO(&one);
  CPU_SET(sched_getcpu(), &one);
  EXPECT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  auto pdf = export_document_pdf(doc, options);
  EXPECT_EQ(sched_setaffinity(0, sizeof held, &held), 0);
  return pdf;
}

// The paragraphs, the pages' display lists, the font subsets and the
// streams are made on several cores: the file is the same bytes when the
// process may use only one, for plain and tagged exports, with pictures and
// over many pages, and the pages are those of a layout without paragraphs
// laid out ahead.
TEST(PdfExport, SameBytesOnOneCoreAsOnAll) {
  for (const char* name : {"writer-features.docx", "long-300-pages.docx"}) {
    Document doc = fixture(name);
    doc.core.created = "2024-05-01T10:20:30Z";  // not the clock's time
    for (const bool tagged : {false, true}) {
      PdfExportOptions options;
      options.tagged = tagged;
      const auto all = export_document_pdf(doc, options);
      const auto single = export_on_one_core(doc, options);
      ASSERT_TRUE(all) << name;
      ASSERT_TRUE(single) << name;
      EXPECT_GE(count(*all, "/Type /Page "), 1u) << name;
      EXPECT_TRUE(*all == *single) << name << (tagged ? " tagged" : "");
    }
    // Paragraphs laid out ahead on the cores make the same pages as the
    // flow laying each out when it comes to it.
    layout::LayoutOptions lo;
    lo.hide_markup = true;
    std::string bytes[2];
    for (const bool ahead : {false, true}) {
      lo.paragraphs_ahead = ahead;
      layout::LayoutCache cache;
      const auto pages = layout::layout_document(doc, cache, lo);
      const auto pdf = export_laid_out_pdf(doc, pages, {});
      ASSERT_TRUE(pdf) << name;
      bytes[ahead] = *pdf;
    }
    EXPECT_TRUE(bytes[0] == bytes[1]) << name;
  }
}

// Pages painted side by side, each on its own, make the file that painting
// them in turn makes: over several batches of pages with headers, footers
// with PAGE and NUMPAGES fields, footnotes, tables and a picture on many
// pages, and when a glyph stands for another text than on the pages
// before, which puts that page's actual text in spans.
TEST(PdfExport, PagesPaintedSideBySideMakeTheFileOfPagesPaintedInTurn) {
  Document features = fixture("writer-features.docx");
  const StoryBlocks once = features.body;
  for (int i = 0; i < 40; ++i) features.body.insert(features.body.end(), once.begin(), once.end());
  // One glyph, two texts: a space, then a no-break space drawn with the
  // space's glyph, pages apart.
  std::string words;
  for (int i = 0; i < 150; ++i) words += "plain words " + std::to_string(i) + "\n";
  for (int i = 0; i < 150; ++i) words += "no\u00A0break\u00A0words\u00A0" + std::to_string(i) + "\n";
  struct Case {
    const char* name;
    Document doc;
    bool spans;
  };
  Case cases[] = {{"features", std::move(features), false}, {"two texts", Document::from_plain_text(words), true}};
  for (Case& c : cases)
    for (const bool tagged : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (tagged ? ", tagged" : ""));
      c.doc.core.created = "2024-05-01T10:20:30Z";
      PdfExportOptions options = readable_options(tagged);
      const auto all = export_document_pdf(c.doc, options);
      const auto single = export_on_one_core(c.doc, options);
      ASSERT_TRUE(all);
      ASSERT_TRUE(single);
      EXPECT_GT(count(*all, "/Type /Page "), c.spans ? 10u : 64u);
      EXPECT_TRUE(*all == *single);
      EXPECT_EQ(count(*all, "/ActualText") > 0, c.spans);
      EXPECT_EQ(count(*all, "/StructTreeRoot") > 0, tagged);
    }
}

// A link's area is placed on its own page's height, whatever the height of
// the last page.
TEST(PdfExport, LinkAreaStandsOnItsOwnPage) {
  std::string text = "Visit the site\n";
  for (int i = 0; i < 80; ++i) text += "line " + std::to_string(i) + "\n";
  Document doc = Document::from_plain_text(text);
  ASSERT_TRUE(doc.format_range(at(0, 10), at(0, 14), [](CharProps& c) { c.link = "https://example.org"; }));
  layout::LayoutCache cache;
  auto laid_out = layout::layout_document(doc, cache, {});
  ASSERT_GE(laid_out.pages.size(), 2u);
  const float first_height = laid_out.pages[0].height;
  laid_out.pages.back().height = first_height / 3;
  PdfExportOptions options = readable_options();
  const auto pdf = export_laid_out_pdf(doc, laid_out, options);
  ASSERT_TRUE(pdf);
  const std::size_t rect = pdf->find("/Subtype /Link /Rect [");
  ASSERT_NE(rect, std::string::npos);
  float l = 0, b = 0, r = 0, t = 0;
  ASSERT_EQ(std::sscanf(pdf->c_str() + rect + 22, "%f %f %f %f", &l, &b, &r, &t), 4);
  // The first line stands near the top of the first page.
  EXPECT_GT(b, first_height / 2);
  EXPECT_LE(t, first_height);
}

// A floating group of shapes is tagged as a figure named by its
// description, else as a group: never as a chart.
// A floating shape in front of the text is painted after the rest of the
// page, tagged or not: a later paragraph's shading never covers it.
TEST(PdfExport, AShapeInFrontIsPaintedOverLaterParagraphs) {
  Document doc = Document::from_plain_text("Before the shape\nShaded after it");
  ASSERT_TRUE(doc.format_paragraphs(at(1, 0), at(1, 0), [](ParaProps& p) { p.shading = Rgb{0, 255, 0}; }));
  InlineObject::Shape box;
  box.w = 200, box.h = 80;
  box.fill = Rgb{255, 0, 0};
  box.float_.wrap = WrapKind::InFrontOfText;
  box.float_.h_rel = box.float_.v_rel = RelativeFrom::Page;
  box.float_.x = 60, box.float_.y = 60;
  ASSERT_TRUE(doc.insert_object(at(0, 0), InlineObject{box}, CharProps{}));
  for (const bool tagged : {false, true}) {
    SCOPED_TRACE(tagged ? "tagged" : "untagged");
    PdfExportOptions options = readable_options(tagged);
    const auto pdf = export_document_pdf(doc, options);
    ASSERT_TRUE(pdf) << pdf.error().display();
    const std::size_t shading = pdf->find("0 1 0 rg"), shape = pdf->find("1 0 0 rg");
    ASSERT_NE(shading, std::string::npos);
    ASSERT_NE(shape, std::string::npos);
    EXPECT_GT(shape, shading);
  }
}

// A shape's see-through fill keeps its opacity in the file: an ExtGState
// whose /ca is the fill's alpha, set for the fill only; the outline after
// it is opaque again.
TEST(PdfExport, ASeeThroughShapeFillKeepsItsOpacity) {
  Document doc = Document::from_plain_text("Under the shape");
  InlineObject::Shape box;
  box.w = 200, box.h = 80;
  box.fill = Rgb{255, 0, 0};
  box.stroke = Rgb{0, 0, 255};
  box.stroke_width = 2;
  ShapeExtra extra;
  extra.fill_alpha = 0.4f;
  box.extra = Boxed<ShapeExtra>::make(extra);
  box.float_.wrap = WrapKind::InFrontOfText;
  box.float_.h_rel = box.float_.v_rel = RelativeFrom::Page;
  box.float_.x = 60, box.float_.y = 60;
  ASSERT_TRUE(doc.insert_object(at(0, 0), InlineObject{box}, CharProps{}));
  PdfExportOptions options = readable_options();
  const auto pdf = export_document_pdf(doc, options);
  ASSERT_TRUE(pdf) << pdf.error().display();
  EXPECT_NE(pdf->find("/ca 0.4 "), std::string::npos) << "102 of 255";
  const std::size_t faint = pdf->find("/GA102 gs"), fill = pdf->find("1 0 0 rg", faint);
  ASSERT_NE(faint, std::string::npos);
  ASSERT_NE(fill, std::string::npos);
  const std::size_t opaque = pdf->find("/GA255 gs", fill), outline = pdf->find("0 0 1 RG", fill);
  ASSERT_NE(opaque, std::string::npos);
  ASSERT_NE(outline, std::string::npos);
  EXPECT_LT(opaque, outline);
  // Without an alpha the fill is opaque: no see-through state at all.
  extra.fill_alpha.reset();
  box.extra = Boxed<ShapeExtra>::make(extra);
  Document plain = Document::from_plain_text("Under the shape");
  ASSERT_TRUE(plain.insert_object(at(0, 0), InlineObject{box}, CharProps{}));
  const auto opaque_pdf = export_document_pdf(plain, options);
  ASSERT_TRUE(opaque_pdf);
  EXPECT_EQ(opaque_pdf->find("/GA102 gs"), std::string::npos);
}

TEST(PdfExport, AGroupOfShapesIsTaggedAsAGroup) {
  struct Case {
    std::string description, alt;
  };
  const Case cases[] = {{"", "(group)"}, {"Two boxes", "(Two boxes)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alt);
    Document doc = Document::from_plain_text("Before the shapes\nAfter them");
    InlineObject::Group group;
    group.w = 120, group.h = 60, group.ch_w = 120, group.ch_h = 60;
    group.float_.wrap = WrapKind::Square;
    group.float_.h_rel = group.float_.v_rel = RelativeFrom::Page;
    group.float_.x = 100, group.float_.y = 200;
    group.float_.alt.text = c.description;
    for (float x : {0.f, 70.f}) {
      InlineObject::Shape box;
      box.w = 50, box.h = 60;
      box.fill = Rgb{0x20, 0x40, 0x80};
      group.children.push_back(GroupChild{x, 0, InlineObject{box}});
    }
    ASSERT_TRUE(doc.insert_object(at(0, 0), InlineObject{group}, CharProps{}));
    PdfExportOptions options;
    options.tagged = true;
    const auto pdf = export_document_pdf(doc, options);
    ASSERT_TRUE(pdf) << pdf.error().display();
    EXPECT_NE(pdf->find("/S /Figure"), std::string::npos);
    EXPECT_NE(pdf->find("/Alt " + c.alt), std::string::npos);
    EXPECT_EQ(pdf->find("/Alt (chart)"), std::string::npos);
  }
}

}  // namespace
}  // namespace tavix::word::pdf
