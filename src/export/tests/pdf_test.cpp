// The PDF of the composite document (every page, cells as the grid shows
// them, on the page setup's paper) and of a Word document: which document
// counts as one Word document, and bytes that cannot give a PDF refused in
// both interface languages.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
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

namespace tavix::exports {
namespace {

using testing::count_of;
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

TEST(WordPdf, BytesThatGiveNoPdfAreRefusedInBothLanguages) {
  std::vector<uint8_t> damaged = doc::testing::docx_of({"Uno", "Due"});
  damaged.resize(damaged.size() / 2);
  std::ifstream in(TAVIX_ENCRYPTED_FIXTURE, std::ios::binary);
  const std::vector<uint8_t> encrypted{std::istreambuf_iterator<char>(in), {}};
  ASSERT_FALSE(encrypted.empty());
  struct Case {
    std::vector<uint8_t> bytes;
    std::string italian, english;
  } cases[] = {
      {damaged, "il documento Word è danneggiato: ", "the Word document is damaged: "},
      {{}, "il documento Word è danneggiato: ", "the Word document is damaged: "},
      {encrypted, "il documento Word è protetto da una password.", "the Word document is protected by a password."},
  };
  for (const Case& c : cases) {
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
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("tavix-chart-pdf-" + std::to_string(::getpid()) + ".pdf");
  std::ofstream(file, std::ios::binary) << *pdf;
  const std::optional<std::string> bbox = tool_output("pdftotext -bbox '" + file.string() + "' -");
  std::filesystem::remove(file);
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
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("tavix-fit-pdf-" + std::to_string(::getpid()) + ".pdf");
  std::ofstream(file, std::ios::binary) << *pdf;
  const std::optional<std::string> bbox = tool_output("pdftotext -bbox '" + file.string() + "' -");
  std::filesystem::remove(file);
  ASSERT_TRUE(bbox);
  EXPECT_EQ(count_of(*bbox, ">2024-03-15</word>"), 2u) << *bbox;
}

}  // namespace
}  // namespace tavix::exports
