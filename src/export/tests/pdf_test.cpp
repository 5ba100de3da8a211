// The PDF of the composite document (every page, cells as the grid shows
// them, on the page setup's paper) and of a Word document: which document
// counts as one Word document, and bytes that cannot give a PDF refused in
// both interface languages.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "src/doc/tests/word_docx_fixture.h"
#include "src/doc/word_blocks.h"
#include "src/export/docx.h"
#include "src/export/pdf.h"
#include "src/export/tests/export_fixture.h"
#include "src/export/picture_png.h"
#include "word/doc/document.h"

namespace tavix::exports {
namespace {

using testing::count_of;
using testing::pdf_word_boxes;
using testing::read_pdf_file;
using testing::tool_output;
using testing::word_box;

// The document's lone Word block is found across its pages, the active one
// with its current blocks, and only while nothing else would be written.
TEST(WordPdf, ADocumentIsOneWordDocumentOnlyWhileNothingElseIsWritten) {
  auto d = doc::word_file_document(doc::testing::docx_of({"Uno"}));
  ASSERT_TRUE(d.has_value());
  const doc::WordBlock* word = lone_word_block(*d);
  ASSERT_NE(word, nullptr);
  EXPECT_EQ(word, &std::get<doc::WordBlock>(d->blocks[0].data));
  EXPECT_NE(lone_word_block(d->pages_with_current()), nullptr);

  // A second page with an empty paragraph writes nothing; text on it does.
  ASSERT_TRUE(d->add_page("Seconda"));
  EXPECT_NE(lone_word_block(*d), nullptr);
  d->blocks[0] = doc::DocBlock::paragraph("testo");
  EXPECT_EQ(lone_word_block(*d), nullptr);
  EXPECT_EQ(lone_word_block(d->pages_with_current()), nullptr);
  // A second Word block is not one Word document either.
  d->blocks[0] = doc::DocBlock{doc::word_block_from_docx(doc::testing::docx_of({"Due"}), true)};
  EXPECT_EQ(lone_word_block(*d), nullptr);
  d->switch_page(0);
  EXPECT_EQ(lone_word_block(*d), nullptr);
}

// Bytes that open as no Word document, with the beginning of the message
// each gives.
struct UnreadableCase {
  std::vector<uint8_t> bytes;
  std::string italian, english;
};
std::vector<UnreadableCase> unreadable_word_files() {
  std::vector<uint8_t> damaged = doc::testing::docx_of({"Uno", "Due"});
  damaged.resize(damaged.size() / 2);
  std::ifstream in(TAVIX_ENCRYPTED_FIXTURE, std::ios::binary);
  const std::vector<uint8_t> encrypted{std::istreambuf_iterator<char>(in), {}};
  EXPECT_FALSE(encrypted.empty());
  return {
      {damaged, "il documento Word è danneggiato: ", "the Word document is damaged: "},
      {{}, "il documento Word è danneggiato: ", "the Word document is damaged: "},
      {encrypted, "il documento Word è protetto da una password.", "the Word document is protected by a password."},
  };
}

TEST(WordPdf, BytesThatGiveNoPdfAreRefusedInBothLanguages) {
  for (const UnreadableCase& c : unreadable_word_files()) {
    SCOPED_TRACE(c.italian);
    const auto pdf = write_word_block_pdf(doc::word_block_from_docx(c.bytes, true), {});
    ASSERT_FALSE(pdf);
    EXPECT_TRUE(pdf.error().italian.starts_with(c.italian)) << pdf.error().italian;
    EXPECT_TRUE(pdf.error().english.starts_with(c.english)) << pdf.error().english;
  }
  const auto good = write_word_block_pdf(doc::word_block_from_docx(doc::testing::docx_of({"Uno"}), true), {});
  ASSERT_TRUE(good) << good.error().italian;
  EXPECT_TRUE(good->starts_with("%PDF-"));
}

// A composite document of two pages, each with a paragraph and a workbook
// block of its own sheet.
doc::CompositeDocument two_page_document() {
  doc::CompositeDocument d = doc::CompositeDocument::new_empty();
  d.blocks[0].text()->replace_range(0, 0, "Relazione trimestrale");
  EXPECT_TRUE(d.add_sheets(1, "Dati", {"Primo"}, 3, 2));
  EXPECT_TRUE(d.set_cell("Primo", 0, 0, "2.8"));
  EXPECT_TRUE(d.set_cell("Primo", 1, 0, "1234.5"));
  EXPECT_TRUE(d.set_cell("Primo", 1, 1, "=A1>1"));
  EXPECT_TRUE(d.add_page("Seconda"));
  d.blocks[0].text()->replace_range(0, 0, "Pagina due");
  EXPECT_TRUE(d.add_sheets(1, "Altri", {"Secondo"}, 3, 2));
  EXPECT_TRUE(d.set_cell("Secondo", 0, 0, "7.25"));
  d.recalc_all();
  return d;
}

// The composite document's PDF: every page of text and every block, on the
// page setup's paper (A4 by default), cells as the grid shows them in the
// interface language.
TEST(DocumentPdf, HoldsEveryPageAndBlockOnThePageSetupsPaper) {
  for (const char* tool : {"pdftotext", "pdfinfo"})
    if (!tool_output(std::string("command -v ") + tool)) GTEST_SKIP() << tool << " is not installed";
  const doc::CompositeDocument d = two_page_document();
  struct Case {
    bool italian;
    std::vector<std::string> shown;
  } cases[] = {
      {true, {"Relazione trimestrale", "2,8", "1234,5", "VERO", "Pagina due", "7,25"}},
      {false, {"Relazione trimestrale", "2.8", "1234.5", "TRUE", "Pagina due", "7.25"}},
  };
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("tavix-document-pdf-" + std::to_string(::getpid()) + ".pdf");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.italian ? "italiano" : "english");
    const auto pdf = write_document_pdf(d, PageSetup{}, c.italian, {});
    ASSERT_TRUE(pdf) << pdf.error().english;
    ASSERT_TRUE(pdf->starts_with("%PDF-"));
    std::ofstream(file, std::ios::binary) << *pdf;
    const std::optional<std::string> text = tool_output("pdftotext -layout '" + file.string() + "' -");
    ASSERT_TRUE(text);
    std::size_t from = 0;
    for (const std::string& shown : c.shown) {
      const std::size_t at = text->find(shown, from);
      EXPECT_NE(at, std::string::npos) << shown << " in\n" << *text;
      if (at != std::string::npos) from = at + shown.size();
    }
    const std::optional<std::string> info = tool_output("pdfinfo '" + file.string() + "'");
    ASSERT_TRUE(info);
    EXPECT_NE(info->find("Pages:           2"), std::string::npos) << *info;
    EXPECT_NE(info->find("(A4)"), std::string::npos) << *info;
  }
  // Letter paper, turned, when the page setup says so.
  PageSetup letter;
  letter.width = 816;
  letter.height = 1056;
  letter.landscape = true;
  const auto pdf = write_document_pdf(d, letter, true, {});
  ASSERT_TRUE(pdf);
  std::ofstream(file, std::ios::binary) << *pdf;
  const std::optional<std::string> info = tool_output("pdfinfo '" + file.string() + "'");
  ASSERT_TRUE(info);
  EXPECT_NE(info->find("792 x 612 pts (letter)"), std::string::npos) << *info;
  std::filesystem::remove(file);
}

// A block's chart is in the PDF where the page shows it: its title and its
// category labels drawn over the block's rows, right of the cells it stands
// beside.
TEST(DocumentPdf, ABlocksChartIsDrawnOverTheBlock) {
  if (!tool_output("command -v pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
  const doc::CompositeDocument d = testing::chart_document(180);
  const auto pdf = write_document_pdf(d, PageSetup{}, true, {});
  ASSERT_TRUE(pdf) << pdf.error().english;
  const std::optional<std::string> bbox = pdf_word_boxes(*pdf, "tavix-chart-pdf");
  ASSERT_TRUE(bbox);
  const auto title = word_box(*bbox, "Vendite");
  const auto first = word_box(*bbox, "gen");  // A1, also the chart's first category
  const auto last = word_box(*bbox, "40");    // B4
  ASSERT_TRUE(title && first && last) << *bbox;
  // Right of column B, below row 1's top, above the block's bottom (ten
  // rows of 15 points).
  EXPECT_GT((*title)[0], (*last)[2]);
  EXPECT_GT((*title)[1], (*first)[1]);
  EXPECT_LT((*title)[3], (*first)[1] + 10 * 15);
  EXPECT_GE(count_of(*bbox, ">gen</word>"), 2u) << "the chart's categories are drawn too";
}

// The first page of a PDF rendered at 72 dots per inch, a pixel a point.
struct Raster {
  int width = 0, height = 0;
  std::string rgb;
  // The colour of the pixel holding the point (x, y), as 0xRRGGBB.
  uint32_t at(double x, double y) const {
    const int px = static_cast<int>(x), py = static_cast<int>(y);
    if (px < 0 || py < 0 || px >= width || py >= height) return 0xFFFFFFFF;
    const std::size_t i = (static_cast<std::size_t>(py) * static_cast<std::size_t>(width) + static_cast<std::size_t>(px)) * 3;
    return (uint32_t{static_cast<uint8_t>(rgb[i])} << 16) | (uint32_t{static_cast<uint8_t>(rgb[i + 1])} << 8) |
           uint32_t{static_cast<uint8_t>(rgb[i + 2])};
  }
};

std::optional<Raster> first_page_raster(const std::filesystem::path& pdf) {
  const std::optional<std::string> ppm = tool_output("pdftoppm -r 72 -f 1 -l 1 '" + pdf.string() + "'");
  if (!ppm) return std::nullopt;
  Raster r;
  int depth = 0;
  int read = 0;
  if (std::sscanf(ppm->c_str(), "P6 %d %d %d%n", &r.width, &r.height, &depth, &read) != 3 || depth != 255)
    return std::nullopt;
  r.rgb = ppm->substr(static_cast<std::size_t>(read) + 1);
  if (r.rgb.size() < static_cast<std::size_t>(r.width) * static_cast<std::size_t>(r.height) * 3) return std::nullopt;
  return r;
}

// Whether two colours differ by no more than `tolerance` in each channel.
bool near_colour(uint32_t a, uint32_t b, int tolerance = 12) {
  for (int shift : {16, 8, 0})
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance)
      return false;
  return true;
}

// The bounding boxes and the first page of the document's PDF.
struct DrawnPdf {
  std::string bbox;
  Raster page;
};

std::optional<DrawnPdf> drawn_pdf(const doc::CompositeDocument& d, const char* name) {
  const auto pdf = write_document_pdf(d, PageSetup{}, true, {});
  EXPECT_TRUE(pdf) << pdf.error().english;
  if (!pdf) return std::nullopt;
  return read_pdf_file(*pdf, name, [](const std::filesystem::path& file) -> std::optional<DrawnPdf> {
    std::optional<std::string> bbox = tool_output("pdftotext -bbox '" + file.string() + "' -");
    std::optional<Raster> page = first_page_raster(file);
    if (!bbox || !page) return std::nullopt;
    return DrawnPdf{std::move(*bbox), std::move(*page)};
  });
}

// The PDF of a document read back as text boxes and pixels, skipped when
// the tools are missing; lengths in points from the block's table corner,
// found from the text of its cell A1 (37 twentieths of a point in from the
// table's left edge, about 1.3 points below its top).
class DrawnDocumentPdf : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"pdftotext", "pdftoppm"})
      if (!tool_output(std::string("command -v ") + tool)) GTEST_SKIP() << tool << " is not installed";
  }
  void draw(const doc::CompositeDocument& d, const char* name, const std::string& first_cell) {
    std::optional<DrawnPdf> pdf = drawn_pdf(d, name);
    ASSERT_TRUE(pdf);
    drawn = std::move(*pdf);
    const auto a1 = word_box(drawn.bbox, first_cell);
    ASSERT_TRUE(a1) << drawn.bbox;
    left = (*a1)[0] - 1.85;
    top = (*a1)[1] - 1.3;
  }
  static double pt(double pixels) { return pixels * 0.75; }
  DrawnPdf drawn;
  double left = 0, top = 0;
};

// A block's shapes are in the PDF where the grid draws them: the
// rectangle's fill and its text in its box, over the table's borders; the
// ellipse cut at the block's right edge, nothing of it past the edge.
TEST_F(DrawnDocumentPdf, ABlocksShapesAreDrawnWhereTheGridDrawsThem) {
  ASSERT_NO_FATAL_FAILURE(draw(testing::shapes_document(), "tavix-shapes-pdf", "gen"));
  const auto note = word_box(drawn.bbox, "Nota");
  ASSERT_TRUE(note) << drawn.bbox;
  // Rows 20 pixels, columns 64. The rectangle: 4, 2 pixels into A6, 90 by 40.
  const double note_left = left + pt(4), note_top = top + pt(5 * 20 + 2);
  EXPECT_GT((*note)[0], note_left);
  EXPECT_LT((*note)[2], note_left + pt(90));
  EXPECT_GT((*note)[1], note_top);
  EXPECT_LT((*note)[3], note_top + pt(40));
  struct Case {
    const char* what;
    double x, y;  // points from the table's corner
    uint32_t colour;
  } cases[] = {
      {"the rectangle's fill", pt(4 + 8), pt(5 * 20 + 2 + 20), 0x2E7D32},
      {"the rectangle over the border between A and B", pt(64), pt(5 * 20 + 2 + 20), 0x2E7D32},
      {"the ellipse inside the block", pt(250), pt(7 * 20 + 15), 0x1565C0},
      {"past the block's right edge", pt(262), pt(7 * 20 + 15), 0xFFFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const uint32_t colour = drawn.page.at(left + c.x, top + c.y);
    EXPECT_TRUE(near_colour(colour, c.colour)) << std::hex << colour << " for " << c.colour;
  }
}

// A block's slicer panel is drawn over the block as the grid draws it: its
// caption and value buttons right of the table's column, the value the
// filter lets through picked out.
TEST_F(DrawnDocumentPdf, ABlocksSlicerPanelIsDrawnOverTheBlock) {
  ASSERT_NO_FATAL_FAILURE(draw(testing::slicer_document(), "tavix-slicer-pdf", "Regione"));
  const auto caption = word_box(drawn.bbox, "Regione", 1);  // the panel's
  const auto button = word_box(drawn.bbox, "Ovest", 1);
  ASSERT_TRUE(caption && button) << drawn.bbox;
  // The panel stands 4, 4 pixels into C2: its texts right of column B.
  EXPECT_GT((*caption)[0], left + pt(2 * 64 + 4));
  EXPECT_GT((*caption)[1], top + pt(20));
  EXPECT_GT((*button)[0], left + pt(2 * 64 + 4));
  EXPECT_GT((*button)[1], (*caption)[3]);
  // The buttons, 4 pixels in, below the 26-pixel caption, 22 pixels tall
  // with 4 between them: Est, then Nord, the one picked.
  const double x = pt(2 * 64 + 4 + 130);
  EXPECT_TRUE(near_colour(drawn.page.at(left + x, top + pt(24 + 26 + 11)), 0xF2F2F2, 4)) << "Est";
  EXPECT_TRUE(near_colour(drawn.page.at(left + x, top + pt(24 + 26 + 26 + 11)), 0xC6E0F5, 4)) << "Nord";
}

// A cell's text that the grid shows on one line (no wider than the column
// less 5 pixels) is on one line in the PDF: "2024-03-15" in Calibri 11 is
// about 68.5 pixels wide, so a column of 74 pixels holds it on screen.
TEST(DocumentPdf, ATextThatFitsItsCellOnScreenStaysOnOneLine) {
  if (!tool_output("command -v pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
  doc::CompositeDocument d = doc::CompositeDocument::new_empty();
  EXPECT_TRUE(d.add_sheets(1, "Dati", {"F"}, 2, 2));
  d.sheet_mut("F")->default_col_width = 74;
  EXPECT_TRUE(d.set_cell("F", 0, 0, "2024-03-15"));
  EXPECT_TRUE(d.set_cell("F", 1, 0, "'2024-03-15"));  // the same as text, on the left
  d.recalc_all();
  const auto pdf = write_document_pdf(d, PageSetup{}, true, {});
  ASSERT_TRUE(pdf) << pdf.error().english;
  const std::optional<std::string> bbox = pdf_word_boxes(*pdf, "tavix-fit-pdf");
  ASSERT_TRUE(bbox);
  EXPECT_EQ(count_of(*bbox, ">2024-03-15</word>"), 2u) << *bbox;
}

// ---------------------------------------------------------------------------
// Word blocks among other blocks

// A paragraph of `text` in `style` (none: the default one).
word::SharedBlock word_paragraph(std::string_view text, std::optional<std::string> style = std::nullopt) {
  word::Paragraph p = word::Paragraph::from_text(text, {});
  p.props.mut().style = std::move(style);
  return word::Block::shared(std::move(p));
}

// A paragraph style of the given size, based on `based_on` when given.
word::Style size_style(std::string_view id, float size, std::optional<std::string> based_on = std::nullopt) {
  word::Style s;
  s.id = std::string(id);
  s.name = std::string(id);
  s.kind = word::StyleKind::Paragraph;
  s.based_on = std::move(based_on);
  s.chr.size = size;
  return s;
}

// The height of the first word `word` of a `pdftotext -bbox` output.
double word_height(const std::string& bbox, const std::string& word) {
  const auto box = word_box(bbox, word);
  EXPECT_TRUE(box) << word << " in\n" << bbox;
  return box ? (*box)[3] - (*box)[1] : 0;
}

// A scratch PDF file, removed at the end of the test.
struct PdfFile {
  std::filesystem::path path = std::filesystem::temp_directory_path() /
                               ("tavix-word-blocks-" + std::to_string(::getpid()) + ".pdf");
  ~PdfFile() { std::filesystem::remove(path); }
  std::optional<std::string> run(const std::string& tool, const std::string& args = {}) const {
    return tool_output(tool + " " + args + " '" + path.string() + "' -");
  }
};

// The document's PDF written to the file.
void write_pdf(const doc::CompositeDocument& d, const PdfFile& file, const PageSetup& setup = {}) {
  const auto pdf = write_document_pdf(d, setup, true, {});
  ASSERT_TRUE(pdf) << pdf.error().english;
  std::ofstream(file.path, std::ios::binary) << *pdf;
}

bool pdf_tools_missing() {
  for (const char* tool : {"pdftotext", "pdfinfo", "pdfimages"})
    if (!tool_output(std::string("command -v ") + tool)) return true;
  return false;
}

// A flowing Word block among paragraphs is in the PDF with its own content
// and look, in its place: its heading in its own style's size, its bold
// run, its bulleted list, its table's cells and its picture.
TEST(DocumentPdf, AWordBlockAmongOtherBlocksShowsItsOwnContent) {
  if (pdf_tools_missing()) GTEST_SKIP() << "the PDF tools are not installed";
  word::Document w;
  w.styles.mut().insert_or_replace(size_style("Heading1", 28, "Normal"));
  word::Paragraph bold = word::Paragraph::from_text("testo grassetto", {});
  ASSERT_TRUE(bold.format_range(6, 15, [](word::CharProps& c) { c.bold = true; }));
  const std::uint32_t bullets = w.numbering.mut().add_list_id(word::ListTemplate{});
  ASSERT_NE(bullets, 0u);
  std::vector<word::SharedBlock> body{word_paragraph("Intestazione", "Heading1"), word::Block::shared(std::move(bold))};
  for (const char* item : {"primo", "secondo"}) {
    word::Paragraph p = word::Paragraph::from_text(item, {});
    p.props.mut().numbering = word::NumRef{bullets, 0};
    body.push_back(word::Block::shared(std::move(p)));
  }
  word::Table table = word::Table::new_grid(2, 2, 200);
  const char* cells[2][2] = {{"nord", "sud"}, {"est", "ovest"}};
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c) table.rows[r].cells[c].blocks[0] = word_paragraph(cells[r][c]);
  body.push_back(word::Block::shared(std::move(table)));
  const std::vector<uint8_t> red{255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
  word::Paragraph picture = word::Paragraph::make();
  word::InlineObject::Image image;
  image.media = w.add_media(rgba_to_png(red, 2, 2), "png");
  image.w = image.h = 40;
  ASSERT_TRUE(picture.insert_object(0, word::InlineObject{image}, {}));
  body.push_back(word::Block::shared(std::move(picture)));
  body.push_back(word_paragraph("fine"));
  w.body.assign(body.begin(), body.end());

  doc::CompositeDocument d = doc::CompositeDocument::new_empty();
  d.blocks[0].text()->replace_range(0, 0, "Premessa");
  d.blocks.push_back(doc::DocBlock{doc::word_block_of(std::move(w))});
  d.blocks.push_back(doc::DocBlock::paragraph("Conclusione"));
  PdfFile file;
  write_pdf(d, file);
  const std::optional<std::string> text = file.run("pdftotext", "-layout");
  ASSERT_TRUE(text);
  std::size_t from = 0;
  for (const char* shown : {"Premessa", "Intestazione", "testo grassetto", "\u2022", "primo", "\u2022", "secondo", "nord",
                            "sud", "est", "ovest", "fine", "Conclusione"}) {
    const std::size_t at = text->find(shown, from);
    EXPECT_NE(at, std::string::npos) << shown << " in order in\n" << *text;
    if (at != std::string::npos) from = at + std::string_view(shown).size();
  }
  const std::optional<std::string> bbox = file.run("pdftotext", "-bbox");
  ASSERT_TRUE(bbox);
  EXPECT_GT(word_height(*bbox, "Intestazione"), 1.8 * word_height(*bbox, "Premessa")) << *bbox;
  const std::optional<std::string> images = tool_output("pdfimages -list '" + file.path.string() + "'");
  ASSERT_TRUE(images);
  EXPECT_GE(count_of(*images, " image "), 1u) << *images;
}

// A Word block shown as pages keeps its page setup and its header among the
// document's A4 pages, which resume after it.
// A Word block on Letter paper, turned, with a header, shown as pages.
doc::DocBlock letter_pages_block() {
  word::Document w;
  w.body = {word_paragraph("Lettera")};
  w.last_section.page_w = 792;
  w.last_section.page_h = 612;
  w.last_section.landscape = true;
  w.last_section.headers.default_ = w.add_part_id(word::PartKind::header, {word_paragraph("Carta intestata")});
  return doc::DocBlock{doc::word_block_of(std::move(w), true)};
}

// The page sizes `pdfinfo` gives, one "(A4)" or "792 x 612 pts (letter)"
// per page.
std::vector<std::string> page_sizes(const PdfFile& file) {
  const std::optional<std::string> info = tool_output("pdfinfo -f 1 -l 99 '" + file.path.string() + "'");
  EXPECT_TRUE(info);
  std::vector<std::string> out;
  for (std::size_t at = info ? info->find("\nPage ") : std::string::npos; at != std::string::npos;
       at = info->find("\nPage ", at + 1)) {
    const std::string line = info->substr(at + 1, info->find('\n', at + 1) - at - 1);
    if (line.find(" size: ") == std::string::npos) continue;
    out.push_back(line.ends_with("(A4)") ? "A4" : line.ends_with("792 x 612 pts (letter)") ? "letter" : line);
  }
  return out;
}

TEST(DocumentPdf, AWordBlockShownAsPagesHasItsOwnPageSetup) {
  if (pdf_tools_missing()) GTEST_SKIP() << "the PDF tools are not installed";
  doc::CompositeDocument d = doc::CompositeDocument::new_empty();
  d.blocks[0].text()->replace_range(0, 0, "Prima");
  d.blocks.push_back(letter_pages_block());
  d.blocks.push_back(doc::DocBlock::paragraph("Dopo"));
  PdfFile file;
  write_pdf(d, file);
  EXPECT_EQ(page_sizes(file), (std::vector<std::string>{"A4", "letter", "A4"}));
  struct Case {
    int page;
    std::vector<std::string> shown, absent;
  } cases[] = {
      {1, {"Prima"}, {"Lettera", "Carta intestata"}},
      {2, {"Carta intestata", "Lettera"}, {"Prima", "Dopo"}},
      {3, {"Dopo"}, {"Lettera", "Carta intestata"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    const std::string page = std::to_string(c.page);
    const std::optional<std::string> text = file.run("pdftotext", "-f " + page + " -l " + page);
    ASSERT_TRUE(text);
    for (const std::string& s : c.shown) EXPECT_NE(text->find(s), std::string::npos) << s << " in\n" << *text;
    for (const std::string& s : c.absent) EXPECT_EQ(text->find(s), std::string::npos) << s << " in\n" << *text;
  }
}

// Empty paragraphs and the breaks between the document's pages next to a
// block shown as pages give no empty page.
TEST(DocumentPdf, AWordBlockShownAsPagesGivesNoEmptyPageAroundIt) {
  if (pdf_tools_missing()) GTEST_SKIP() << "the PDF tools are not installed";
  struct Case {
    const char* name;
    std::function<void(doc::CompositeDocument&)> fill;
    std::vector<std::string> pages;
  } cases[] = {
      {"between empty paragraphs",
       [](doc::CompositeDocument& d) {
         d.blocks.push_back(letter_pages_block());
         d.blocks.push_back(doc::DocBlock::paragraph(""));
       },
       {"letter"}},
      {"alone on the second page",
       [](doc::CompositeDocument& d) {
         d.blocks[0].text()->replace_range(0, 0, "Prima");
         ASSERT_TRUE(d.add_page("Seconda"));
         d.blocks.insert(d.blocks.begin(), letter_pages_block());
       },
       {"A4", "letter"}},
      {"a page between two pages",
       [](doc::CompositeDocument& d) {
         d.blocks[0].text()->replace_range(0, 0, "Prima");
         ASSERT_TRUE(d.add_page("Seconda"));
         d.blocks.insert(d.blocks.begin(), letter_pages_block());
         ASSERT_TRUE(d.add_page("Terza"));
         d.blocks[0].text()->replace_range(0, 0, "Ultima");
       },
       {"A4", "letter", "A4"}},
      {"two blocks one after the other",
       [](doc::CompositeDocument& d) {
         d.blocks[0].text()->replace_range(0, 0, "Prima");
         d.blocks.push_back(letter_pages_block());
         d.blocks.push_back(letter_pages_block());
         d.blocks.push_back(doc::DocBlock::paragraph("Dopo"));
       },
       {"A4", "letter", "letter", "A4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc::CompositeDocument d = doc::CompositeDocument::new_empty();
    c.fill(d);
    PdfFile file;
    write_pdf(d, file);
    EXPECT_EQ(page_sizes(file), c.pages);
  }
}

// Two Word blocks whose styles share their ids keep each its own look, the
// second one's document defaults included.
TEST(DocumentPdf, WordBlocksWithTheSameStyleIdsKeepTheirOwnLook) {
  if (pdf_tools_missing()) GTEST_SKIP() << "the PDF tools are not installed";
  word::Document big;
  big.styles.mut().insert_or_replace(size_style("Normal", 20));
  big.styles.mut().get_mut("Normal")->default_ = true;
  big.styles.mut().insert_or_replace(size_style("Heading1", 32, "Normal"));
  big.body = {word_paragraph("TitoloGrande", "Heading1"), word_paragraph("Grande")};
  word::Document small;
  small.styles.mut().default_chr.size = 8;
  word::Style normal = size_style("Normal", 0);
  normal.chr.size.reset();
  normal.default_ = true;
  small.styles.mut().insert_or_replace(normal);
  small.styles.mut().insert_or_replace(size_style("Heading1", 12, "Normal"));
  small.body = {word_paragraph("TitoloPiccolo", "Heading1"), word_paragraph("Piccolo")};
  doc::CompositeDocument d = doc::CompositeDocument::new_empty();
  d.blocks[0].text()->replace_range(0, 0, "Testo");
  d.blocks.push_back(doc::DocBlock{doc::word_block_of(std::move(big))});
  d.blocks.push_back(doc::DocBlock::paragraph("Mezzo"));
  d.blocks.push_back(doc::DocBlock{doc::word_block_of(std::move(small))});
  PdfFile file;
  write_pdf(d, file);
  const std::optional<std::string> bbox = file.run("pdftotext", "-bbox");
  ASSERT_TRUE(bbox);
  const double text = word_height(*bbox, "Testo");
  struct Case {
    const char* word;
    double size;  // points
  } cases[] = {{"TitoloGrande", 32}, {"Grande", 20}, {"TitoloPiccolo", 12}, {"Piccolo", 8}, {"Mezzo", 11}};
  // Heights in proportion to the sizes, against the package's own text.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_NEAR(word_height(*bbox, c.word) / text, c.size / 11, 0.15 * c.size / 11) << *bbox;
  }
}

// A document that is one Word document is that document alone, its own
// bookmarks untouched, whatever their names.
TEST(DocumentPdf, ALoneWordDocumentKeepsItsOwnBookmarks) {
  if (pdf_tools_missing()) GTEST_SKIP() << "the PDF tools are not installed";
  word::Paragraph p = word::Paragraph::from_text("Unico", {});
  const std::string mark = word_block_mark(1);
  ASSERT_TRUE(p.insert_object(5, word::InlineObject{word::InlineObject::BookmarkEnd{mark}}, {}));
  ASSERT_TRUE(p.insert_object(0, word::InlineObject{word::InlineObject::BookmarkStart{mark}}, {}));
  word::Document w;
  w.body = {word::Block::shared(std::move(p)), word_paragraph("Altro")};
  doc::CompositeDocument d = doc::CompositeDocument::new_empty();
  d.blocks.insert(d.blocks.begin(), doc::DocBlock{doc::word_block_of(std::move(w), true)});
  ASSERT_TRUE(lone_word_block(d));
  PdfFile file;
  write_pdf(d, file);
  const std::optional<std::string> text = file.run("pdftotext");
  ASSERT_TRUE(text);
  EXPECT_EQ(count_of(*text, "Unico"), 1u) << *text;
  EXPECT_EQ(count_of(*text, "Altro"), 1u) << *text;
}

// A Word block among other blocks that holds no document gives the
// lone block's message; nothing is written in its place.
TEST(DocumentPdf, AnUnreadableWordBlockAmongOtherBlocksIsRefused) {
  for (const UnreadableCase& c : unreadable_word_files()) {
    SCOPED_TRACE(c.english);
    doc::CompositeDocument d = doc::CompositeDocument::new_empty();
    d.blocks[0].text()->replace_range(0, 0, "Prima");
    d.blocks.push_back(doc::DocBlock{doc::word_block_of(word::Document::from_plain_text("buono"))});
    d.blocks.push_back(doc::DocBlock{doc::word_block_from_docx(c.bytes, false)});
    const auto pdf = write_document_pdf(d, PageSetup{}, true, {});
    ASSERT_FALSE(pdf);
    EXPECT_TRUE(pdf.error().italian.starts_with(c.italian)) << pdf.error().italian;
    EXPECT_TRUE(pdf.error().english.starts_with(c.english)) << pdf.error().english;
  }
}

// ---------------------------------------------------------------------------
// Blocks as the grid shows them (issue 137)

// Every `<word>` of a `pdftotext -bbox` output: its text and box.
struct PdfWord {
  std::string text;
  std::array<double, 4> box{};
};
std::vector<PdfWord> pdf_words(const std::string& bbox) {
  std::vector<PdfWord> words;
  for (std::size_t at = bbox.find("<word "); at != std::string::npos; at = bbox.find("<word ", at + 1)) {
    const std::size_t open = bbox.find('>', at), close = bbox.find("</word>", at);
    if (open == std::string::npos || close == std::string::npos) break;
    const std::string text = bbox.substr(open + 1, close - open - 1);
    if (auto box = word_box(bbox.substr(at), text)) words.push_back({text, *box});
  }
  return words;
}

// A number or a date is never broken over two lines of a narrow cell: it
// shows whole, shortened as a General number is, or as "#" across the
// cell, as the grid draws it; a text runs on over its empty neighbours on
// one line; the rows keep the grid's heights.
TEST(DocumentPdf, NarrowCellsShowNumbersOnOneLineAndTextsRunOn) {
  if (pdf_tools_missing()) GTEST_SKIP() << "the PDF tools are not installed";
  doc::CompositeDocument d = doc::CompositeDocument::new_empty();
  EXPECT_TRUE(d.add_sheets(1, "Dati", {"F"}, 4, 5));
  d.sheet_mut("F")->default_col_width = 40;
  EXPECT_TRUE(d.set_cell("F", 0, 0, "2027-03-02"));
  EXPECT_TRUE(d.set_cell("F", 1, 0, "3061.0044"));
  EXPECT_TRUE(d.set_cell("F", 2, 0, "50011229.06"));
  EXPECT_TRUE(d.set_cell("F", 3, 0, "Una descrizione lunga"));
  d.recalc_all();
  PdfFile file;
  write_pdf(d, file);
  const std::optional<std::string> bbox = file.run("pdftotext", "-bbox");
  ASSERT_TRUE(bbox);
  const std::vector<PdfWord> words = pdf_words(*bbox);
  std::size_t hashes = 0;
  for (const PdfWord& w : words) {
    SCOPED_TRACE(w.text);
    if (w.text.find_first_not_of('#') == std::string::npos) ++hashes;
    for (const char* fragment : {"27", "2027", "0044", "4", "9,06", "06", "5001122"}) EXPECT_NE(w.text, fragment);
  }
  EXPECT_EQ(hashes, 2u) << "the date and the large number, as the grid shows them\n" << *bbox;
  const auto number = word_box(*bbox, "3061");
  ASSERT_TRUE(number) << "a General number shortened to what fits\n" << *bbox;
  const auto a = word_box(*bbox, "Una"), b = word_box(*bbox, "lunga");
  ASSERT_TRUE(a && b) << *bbox;
  EXPECT_NEAR((*a)[1], (*b)[1], 0.5) << "the text runs on along its row";
  EXPECT_GT((*b)[2] - (*a)[0], 2 * 40 * 0.75) << "over the empty neighbours";
  // Rows of 20 pixels: 15 points from one row's text to the next.
  EXPECT_NEAR((*a)[1] - (*number)[1], 2 * 15, 1.0);
}

// A block wider than the page's text column is never cut: up to 0.7 of its
// size it is scaled to the column, past that its further columns follow
// below it in bands; every cell is in the PDF, inside the page's margins.
TEST(DocumentPdf, AWideBlockIsScaledOrSplitNeverCut) {
  if (pdf_tools_missing()) GTEST_SKIP() << "the PDF tools are not installed";
  struct Case {
    uint32_t cols;
    bool one_line;  // scaled: every column on the first row's line
  };
  for (const Case c : {Case{8, true}, Case{14, false}}) {
    SCOPED_TRACE(c.cols);
    doc::CompositeDocument d = doc::CompositeDocument::new_empty();
    EXPECT_TRUE(d.add_sheets(1, "Dati", {"F"}, 2, c.cols));
    d.sheet_mut("F")->default_col_width = 100;
    for (uint32_t col = 0; col < c.cols; ++col) {
      EXPECT_TRUE(d.set_cell("F", 0, col, "c" + std::to_string(col)));
      EXPECT_TRUE(d.set_cell("F", 1, col, std::to_string(1000 + col) + ".5"));
    }
    d.recalc_all();
    PdfFile file;
    write_pdf(d, file);
    const std::optional<std::string> bbox = file.run("pdftotext", "-bbox");
    ASSERT_TRUE(bbox);
    // A4 at 595.3 points, margins of 72 pixels (54 points).
    const double right = 595.3 - 54 + 0.5;
    std::optional<double> line;
    bool one_line = true;
    for (uint32_t col = 0; col < c.cols; ++col) {
      const auto head = word_box(*bbox, "c" + std::to_string(col));
      const auto value = word_box(*bbox, std::to_string(1000 + col) + ",5");
      ASSERT_TRUE(head && value) << col << "\n" << *bbox;
      EXPECT_LE((*value)[2], right) << col;
      if (!line) line = (*head)[1];
      one_line = one_line && std::abs((*head)[1] - *line) < 0.5;
    }
    EXPECT_EQ(one_line, c.one_line) << *bbox;
  }
}

// A scaled block keeps its slicer panel, laid out at the block's scale.
TEST(DocumentPdf, AScaledBlockKeepsItsSlicerAtItsScale) {
  if (pdf_tools_missing()) GTEST_SKIP() << "the PDF tools are not installed";
  doc::CompositeDocument d = testing::slicer_document();
  d.sheet_mut("F")->default_col_width = 140;  // 840 pixels: 0.77 of it fits A4's column
  PdfFile file;
  write_pdf(d, file);
  const std::optional<std::string> bbox = file.run("pdftotext", "-bbox");
  ASSERT_TRUE(bbox);
  const auto cell = word_box(*bbox, "Regione", 0), caption = word_box(*bbox, "Regione", 1);
  const auto button = word_box(*bbox, "Ovest", 1);
  ASSERT_TRUE(cell && caption && button) << *bbox;
  const double scale = (595.3 - 108) / (6 * 140 * 0.75);
  EXPECT_NEAR((*caption)[0] - (*cell)[0], scale * (2 * 140 + 4) * 0.75, 6) << "in C2, at the block's scale";
  EXPECT_LE((*button)[2], 595.3 - 54 + 0.5);
}

}  // namespace
}  // namespace tavix::exports
