#include "src/doc/word_blocks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "common/crypto/tests/freed_secret_watch.h"
#include "common/package/zip_reader.h"
#include "src/doc/tests/word_docx_fixture.h"

namespace tavix::doc {
namespace {

using testing::bytes_of;
using testing::docx_of;

TEST(WordBlockText, BodyParagraphsJoinedByLineFeeds) {
  struct Case {
    std::vector<std::string> paragraphs;
    std::string text;
  } cases[] = {
      {{"Titolo", "Corpo"}, "Titolo\nCorpo"},
      {{"Solo"}, "Solo"},
      {{"Uno", "", "Tre"}, "Uno\n\nTre"},
      {{"à è ì"}, "à è ì"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const WordBlock block = word_block_from_docx(docx_of(c.paragraphs));
    EXPECT_EQ(word_block_text(block), c.text);
    const auto paragraphs = word_block_paragraphs(block);
    ASSERT_TRUE(paragraphs.has_value()) << paragraphs.error().text();
    EXPECT_EQ(*paragraphs, c.paragraphs);
  }
}

TEST(WordBlockText, BytesThatDoNotOpenGiveNoText) {
  const std::vector<std::vector<uint8_t>> unreadable = {
      {}, bytes_of("non un pacchetto"), bytes_of("PK\x03\x04 troncato"),
      // A zip package without a main document part.
      [] {
        auto bytes = write_package({{"[Content_Types].xml", "<Types/>"}});
        return std::vector<uint8_t>(bytes->begin(), bytes->end());
      }()};
  for (std::size_t i = 0; i < unreadable.size(); ++i) {
    SCOPED_TRACE(i);
    const WordBlock block = word_block_from_docx(unreadable[i]);
    EXPECT_EQ(word_block_text(block), "");
    EXPECT_FALSE(word_block_paragraphs(block).has_value());
  }
}

TEST(WordBlockText, AnEncryptedPackageSaysItNeedsItsPassword) {
  // A compound file with the streams of an encrypted package, whatever
  // their content: the reader asks for the password before reading them.
  std::FILE* f = std::fopen(TAVIX_ENCRYPTED_FIXTURE, "rb");
  ASSERT_NE(f, nullptr);
  std::vector<uint8_t> bytes;
  for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(static_cast<uint8_t>(c));
  std::fclose(f);
  const WordBlock block = word_block_from_docx(bytes);
  const auto paragraphs = word_block_paragraphs(block);
  ASSERT_FALSE(paragraphs.has_value());
  EXPECT_EQ(paragraphs.error().kind, DocxErrorKind::PasswordRequired);
  EXPECT_EQ(word_block_text(block), paragraphs.error().text());
  EXPECT_FALSE(word_block_text(block).empty());
}

// The page shows a tracked deletion struck out of the text; the plain text
// keeps the body story's whole text.
TEST(WordBlockText, TheShownParagraphsLeaveOutTrackedDeletions) {
  const WordBlock block = word_block_from_docx(testing::docx_with_body(
      "<w:p><w:r><w:t xml:space=\"preserve\">Testo </w:t></w:r><w:del w:id=\"1\" w:author=\"A\"><w:r><w:delText>tolto"
      "</w:delText></w:r></w:del><w:ins w:id=\"2\" w:author=\"A\"><w:r><w:t>nuovo</w:t></w:r></w:ins></w:p>"));
  const auto paragraphs = word_block_paragraphs(block);
  ASSERT_TRUE(paragraphs.has_value()) << paragraphs.error().text();
  EXPECT_EQ(*paragraphs, std::vector<std::string>{"Testo nuovo"});
  EXPECT_EQ(word_block_text(block), "Testo toltonuovo");
}

// A protected block is asked for its password by checks that run often
// (whether the document has one, whether its bytes still hold) and by its
// save: none leaves a copy of it freed unwiped.
TEST(WordFileDocument, NoCheckOnAProtectedBlockLeavesACopyOfItsPassword) {
  auto document = word_file_document(docx_of({"Titolo"}));
  ASSERT_TRUE(document.has_value()) << document.error().text();
  WordBlock& block = std::get<WordBlock>(document->blocks[0].data);
  const std::string password = "una-password-lunga-del-blocco-word";
  block.password = password;
  FreedSecretWatch watch(password);
  EXPECT_TRUE(has_protected_word_block(*document));
  (void)block.original_holds();
  const auto saved = word_block_docx(block);
  ASSERT_TRUE(saved.has_value()) << saved.error().text();
  {
    const WordBlock copy = block;  // as an undo record keeps it
    WordBlock moved = copy;
    WordBlock taken = std::move(moved);
  }
  document->blocks.clear();  // the document closed
  EXPECT_EQ(watch.found(), 0u);
}

TEST(WordFileDocument, HoldsTheFileBytesUnchangedInAWordBlockAndAParagraph) {
  const std::vector<uint8_t> bytes = docx_of({"Titolo", "Corpo"});
  auto document = word_file_document(bytes);
  ASSERT_TRUE(document.has_value()) << document.error().text();
  ASSERT_EQ(document->pages.size(), 1u);
  ASSERT_EQ(document->blocks.size(), 2u);
  ASSERT_EQ(document->blocks[0].kind(), DocBlock::Kind::Word);
  const WordBlock& block = std::get<WordBlock>(document->blocks[0].data);
  ASSERT_TRUE(block.original && block.document());
  EXPECT_EQ(*block.original, bytes);
  EXPECT_TRUE(block.page);
  ASSERT_NE(document->blocks[1].text(), nullptr);
  EXPECT_EQ(document->blocks[1].text()->text, "");
  EXPECT_TRUE(document->workbook().sheets.empty());
  // The document file keeps the block: it reads back equal.
  auto json = document->to_json();
  ASSERT_TRUE(json.has_value());
  auto again = CompositeDocument::from_json(*json);
  ASSERT_TRUE(again.has_value()) << again.error();
  ASSERT_EQ(again->blocks.size(), 2u);
  ASSERT_TRUE(std::get<WordBlock>(again->blocks[0].data).original);
  EXPECT_EQ(*std::get<WordBlock>(again->blocks[0].data).original, bytes);
  EXPECT_EQ(word_block_text(std::get<WordBlock>(again->blocks[0].data)), "Titolo\nCorpo");
}

// The block holds the document read once; every copy (an undo snapshot)
// shares it, a change is a new version that no longer saves the old bytes.
TEST(WordFileDocument, ABlockSharesItsDocumentAndAChangeDropsTheOriginalBytes) {
  const std::vector<uint8_t> bytes = docx_of({"Titolo"});
  WordBlock block = word_block_from_docx(bytes, true);
  const WordBlock copy = block;
  EXPECT_EQ(copy.document().get(), block.document().get());
  EXPECT_EQ(copy, block);
  auto saved = word_block_docx(block);
  ASSERT_TRUE(saved);
  EXPECT_EQ(*saved, bytes);
  block.replace_document(word::Document::from_plain_text("Cambiato"));
  EXPECT_EQ(block.version(), copy.version() + 1);
  EXPECT_FALSE(block.original);
  EXPECT_NE(block, copy);
  auto written = word_block_docx(block);
  ASSERT_TRUE(written);
  EXPECT_NE(*written, bytes);
  EXPECT_EQ(word_block_text(word_block_from_docx(*written)), "Cambiato");
  // A document read from another format saves as a package of its own.
  auto from_text = word_file_document(word::Document::from_plain_text("Da testo"));
  const WordBlock& held = std::get<WordBlock>(from_text.blocks[0].data);
  EXPECT_FALSE(held.original);
  auto json = from_text.to_json();
  ASSERT_TRUE(json);
  auto again = CompositeDocument::from_json(*json);
  ASSERT_TRUE(again) << again.error();
  EXPECT_EQ(word_block_text(std::get<WordBlock>(again->blocks[0].data)), "Da testo");
}

// A package whose settings ask for names and dates to be removed, yet holds
// them, is saved through the writer, never as the bytes read.
TEST(WordFileDocument, APackageAskingForNamesToBeRemovedIsWrittenAnew) {
  std::FILE* f = std::fopen(TAVIX_WORD_FIXTURES "/personal-everywhere.docx", "rb");
  ASSERT_NE(f, nullptr);
  std::vector<uint8_t> bytes;
  for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(static_cast<uint8_t>(c));
  std::fclose(f);
  const WordBlock block = word_block_from_docx(bytes, true);
  ASSERT_TRUE(block.document() && block.document()->settings.remove_personal_info);
  auto saved = word_block_docx(block);
  ASSERT_TRUE(saved) << saved.error().text();
  EXPECT_NE(*saved, bytes);
  auto zip = ZipReader::open_view(std::string_view(reinterpret_cast<const char*>(saved->data()), saved->size()));
  ASSERT_TRUE(zip);
  for (uint64_t i = 0; i < zip->entry_count(); ++i) {
    auto entry = zip->read_entry(i, 1 << 24, 0);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->find("Carla"), std::string::npos) << *entry;
    EXPECT_EQ(entry->find("2025-03-"), std::string::npos) << *entry;
  }
  EXPECT_EQ(word_block_text(word_block_from_docx(*saved)), word_block_text(block));
}

TEST(WordFileDocument, RefusesBytesThatAreNoWordPackage) {
  auto document = word_file_document(bytes_of("Titolo, Corpo"));
  ASSERT_FALSE(document.has_value());
  EXPECT_EQ(document.error().kind, DocxErrorKind::InvalidZip);
}

}  // namespace
}  // namespace tavix::doc

namespace tavix::doc {
namespace {

// The width and height a PNG file's header gives.
std::pair<uint32_t, uint32_t> png_size(const std::vector<uint8_t>& png) {
  if (png.size() < 24) return {0, 0};
  auto be32 = [&](std::size_t at) {
    return uint32_t(png[at]) << 24 | uint32_t(png[at + 1]) << 16 | uint32_t(png[at + 2]) << 8 | uint32_t(png[at + 3]);
  };
  return {be32(16), be32(20)};
}

TEST(WordBlockPages, EveryLaidOutPageBecomesAPictureAtTwoPixelsAPoint) {
  std::FILE* f = std::fopen(TAVIX_WORD_FIXTURES "/writer-features.docx", "rb");
  ASSERT_NE(f, nullptr);
  std::vector<uint8_t> bytes;
  for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(uint8_t(c));
  std::fclose(f);
  const WordBlock block = word_block_from_docx(std::move(bytes), true);
  const std::vector<WordPagePicture> pages = word_block_page_images(block, 800);
  ASSERT_GE(pages.size(), 2u);
  for (std::size_t i = 0; i < pages.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_GT(pages[i].width, 0);
    const auto [w, h] = png_size(pages[i].png);
    EXPECT_EQ(w, uint32_t(std::lround(pages[i].width * 2)));
    EXPECT_EQ(h, uint32_t(std::lround(pages[i].height * 2)));
  }
  // A plain A4 document: 1190 x 1684 pixels.
  WordBlock a4 = word_block_from_docx(testing::docx_with_body("<w:p><w:r><w:t>Titolo</w:t></w:r></w:p><w:sectPr><w:pgSz "
                                                              "w:w=\"11900\" w:h=\"16840\"/></w:sectPr>"),
                                      true);
  const std::vector<WordPagePicture> one = word_block_page_images(a4, 800);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_FLOAT_EQ(one[0].width, 595);
  EXPECT_FLOAT_EQ(one[0].height, 842);
  EXPECT_EQ(png_size(one[0].png), (std::pair<uint32_t, uint32_t>{1190, 1684}));
}

TEST(WordBlockPages, BytesThatDoNotOpenGiveNoPages) {
  for (const std::vector<uint8_t>& bytes : {std::vector<uint8_t>{}, std::vector<uint8_t>{'P', 'K', 3, 4, 'x'}}) {
    WordBlock block = word_block_from_docx(bytes, true);
    EXPECT_TRUE(word_block_page_images(block, 800).empty());
  }
}

}  // namespace
}  // namespace tavix::doc
