// The PDF of a Word document: which document counts as one Word document,
// and bytes that cannot give a PDF refused in both interface languages.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "src/doc/tests/word_docx_fixture.h"
#include "src/doc/word_blocks.h"
#include "src/export/docx.h"
#include "src/export/pdf.h"

namespace tavix::exports {
namespace {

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

}  // namespace
}  // namespace tavix::exports
