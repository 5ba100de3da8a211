/*
 * Checks the reading of a document from a file name, its bytes and an optional password. The bytes
 * decide the format even where the extension says otherwise, and failures come back as messages
 * that begin with the file's name. Encrypted packages are made on the spot and read with and
 * without their password.
 */
#include "word/formats/document_reading.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "common/text/tests/expect_results.h"
#include "word/docx/encrypted_package.h"
#include "word/docx/package.h"
#include "word/formats/tests/notes_support.h"

namespace tavix {
namespace {

std::string slurp(const std::string& path) { return formats::read_fixture_file(path); }

// Needs a document whose first block is a paragraph.
std::string first_text(const word::Document& doc) { return doc.body.at(0)->para()->text; }

TEST(DocumentReading, ContentDecidesWhenTheExtensionLies) {
  const std::string docx = slurp(std::string(TAVIX_DOCX_FIXTURES) + "/pandoc-features.docx");
  const std::string flat = slurp(std::string(TAVIX_DOCX_FIXTURES) + "/writer-features-flat.xml");
  // The first text of the bytes read under a name.
  const auto first_read = [](const std::string& name, const std::string& bytes) -> std::string {
    auto read = read_document_data(name, bytes, std::nullopt);
    // ASSERT macros need a function that returns void, so this lambda records the failure and
    // returns an empty text.
    if (!read) {
      ADD_FAILURE() << name << ": " << read.error();
      return {};
    }
    EXPECT_FALSE(read->encrypted) << name;
    return first_text(read->document);
  };
  // A Word package is recognised under .doc or without an extension, and a web page under .docx;
  // plain text named .rtf is read as text.
  expect_calls<std::string, std::string, std::string>(first_read, {
      {"report.docx", docx, "Pandoc fixture"},
      {"report.DOCX", docx, "Pandoc fixture"},
      {"report.txt", "plain\nlines", "plain"},
      {"renamed.doc", docx, "Pandoc fixture"},
      {"no-extension", docx, "Pandoc fixture"},
      {"page.xml", flat, "Chapter one"},
      {"notes.rtf", "just text", "just text"},
      {"page.docx", "<html><body><p>web page</p></body></html>", "web page"},
  });
}

TEST(DocumentReading, FailuresNameTheFile) {
  // The byte strings are built with explicit lengths, since a literal alone would end at its zero
  // byte. The PK signature makes the first case count as a zip package, so its error comes from
  // opening the package.
  struct Case {
    std::string name;
    std::string bytes;
    std::string error;
  } cases[] = {
      {"a.docx", std::string("PK\x03\x04", 4) + "broken", "a.docx: not a valid zip package: "},
      {"b.bin", std::string("\x01\x02\x00", 3), "b.bin: unsupported format `.bin` (not a document or text file)"},
      {"c", std::string("\x01\x02\x00", 3), "c: not a document or text file Pennavelo can open"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto read = read_document_data(c.name, c.bytes, std::nullopt);
    ASSERT_FALSE(read);
    // Only the start is compared, as the zip message goes on with the reason.
    EXPECT_TRUE(read.error().starts_with(c.error)) << read.error();
  }
}

TEST(DocumentReading, EncryptedPackagesAskForThePassword) {
  const std::string plain = *write_package(
      {{"word/document.xml", "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                             "<w:body><w:p><w:r><w:t>locked</w:t></w:r></w:p></w:body></w:document>"}});
  // The spin count is the number of hash rounds behind the key, so a low one keeps the test quick.
  const std::string file = *encrypt_package_with_spin_count(plain, "pw", 1000);
  auto none = read_document_data("s.docx", file, std::nullopt);
  ASSERT_FALSE(none);
  EXPECT_TRUE(is_password_required_error(none.error()));
  auto right = read_document_data("s.docx", file, "pw");
  ASSERT_TRUE(right);
  // The flag tells that the file was encrypted, and stays set once the right password has opened
  // it.
  EXPECT_TRUE(right->encrypted);
  EXPECT_EQ(first_text(right->document), "locked");
}

TEST(DocumentReading, Extensions) {
  // The extension keeps its capitals. A final dot gives none, and a dot in a folder's name does
  // not count.
  EXPECT_EQ(file_extension("/a/b.c/report.Docx"), "Docx");
  EXPECT_EQ(file_extension("C:\\x\\y.txt"), "txt");
  EXPECT_EQ(file_extension("name."), std::nullopt);
  EXPECT_EQ(file_extension("dir.d/name"), std::nullopt);
}

}  // namespace
}  // namespace tavix
