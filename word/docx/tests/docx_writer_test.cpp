// The DOCX writer: every committed Word fixture read, written and read back
// gives the same document; a second write gives the same bytes; every part
// is well-formed XML under a strict parser, and the content types and
// relationships name every part.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "common/package/tests/package_entries.h"
#include "common/package/xml_text.h"
#include "word/docx/docx_reader.h"
#include "word/docx/docx_writer.h"
#include "word/docx/package.h"
#include "word/json/doc_json_records.h"
#include "common/files/tests/file_bytes.h"

namespace tavix {
namespace {

std::string fixture(const std::string& name) { return test::file_bytes(std::string(TAVIX_DOCX_FIXTURES) + "/" + name); }

// The kept settings part is the written one after a write (the reader keeps
// every settings part holding settings the model does not represent); the
// byte comparison of a second write covers it.
std::string json_of(const word::Document& doc) {
  word::Document copy = doc;
  copy.passthrough.erase("pennavelo:settings.orig");
  auto j = word::document_to_json(copy);
  EXPECT_TRUE(j.has_value());
  return j.value_or("");
}

// The first difference of two texts, with some context, for a readable failure.
std::string first_difference(const std::string& a, const std::string& b) {
  std::size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  const std::size_t from = i > 200 ? i - 200 : 0;
  return "at " + std::to_string(i) + ":\n  first:  " + a.substr(from, 400) + "\n  second: " + b.substr(from, 400);
}

void expect_valid_package(const std::string& bytes) {
  const test::Entries entries = test::zip_entries_in_order(bytes);
  ASSERT_FALSE(entries.empty()) << "libzip cannot read the archive";
  const std::vector<std::string> names = test::entry_names(entries);
  ASSERT_GE(names.size(), 4u);
  EXPECT_EQ(names[0], "[Content_Types].xml");
  EXPECT_EQ(names[1], "_rels/.rels");
  EXPECT_EQ(names[2], "word/document.xml");
  EXPECT_EQ(names[3], "word/_rels/document.xml.rels");
  std::set<std::string> all(names.begin(), names.end());
  EXPECT_EQ(all.size(), names.size()) << "a part name given twice";
  PackageWarnings warnings;
  auto package = Package::open(bytes, &warnings);
  ASSERT_TRUE(package.has_value());
  const ContentTypes types = read_content_types(*package);
  for (const auto& [name, data] : entries) {
    const bool xml = name.ends_with(".xml") || name.ends_with(".rels");
    if (xml) {
      EXPECT_EQ(test::xml_fault(data), "") << name;
    }
    // Parts made here (not the kept ones) start with the one declaration.
    const bool made = name.ends_with(".rels") || name == "[Content_Types].xml" || name == "word/document.xml" ||
                      name == "word/styles.xml" || name == "word/theme/theme1.xml" || name.starts_with("docProps/");
    if (made) {
      EXPECT_TRUE(data.starts_with(kXmlPartHeader)) << name;
    }
    if (name != "[Content_Types].xml") {
      EXPECT_TRUE(types.lookup(name).has_value()) << "no content type for " << name;
    }
  }
  // Every internal relationship names a part of the archive.
  for (const auto& [name, data] : entries) {
    if (!name.ends_with(".rels")) continue;
    std::string source = name == "_rels/.rels" ? "" : name;
    if (!source.empty()) {
      auto slash = source.find("_rels/");
      source = source.substr(0, slash) + source.substr(slash + 6);
      source.resize(source.size() - 5);
    }
    for (const Relationship& r : package->relationships(source)) {
      if (r.external) continue;
      const std::string target = r.target.starts_with('/') ? r.target.substr(1) : r.target;
      EXPECT_TRUE(all.contains(target)) << name << " names missing part " << r.target;
    }
  }
}

class FixtureRoundTrip : public ::testing::TestWithParam<const char*> {};

TEST_P(FixtureRoundTrip, ReadWriteReadKeepsTheDocumentAndASecondWriteItsBytes) {
  const std::string original = fixture(GetParam());
  ASSERT_FALSE(original.empty());
  auto first = open_docx(original);
  ASSERT_TRUE(first.has_value()) << first.error().text();
  auto written = write_docx(*first, DocxKind::Docx);
  ASSERT_TRUE(written.has_value()) << written.error().text();
  expect_valid_package(*written);
  auto second = open_docx(*written);
  ASSERT_TRUE(second.has_value()) << second.error().text();
  // A comment read without a durable id gets one in the write (with its
  // date as the UTC date when that ends in "Z"): the one difference the
  // first write may make.
  for (auto& [id, c] : first->comments)
    if (auto again = second->comments.find(id); again != second->comments.end() && !c.durable_id) {
      c.durable_id = again->second.durable_id;
      if (!c.date_utc && c.date.ends_with('Z')) c.date_utc = again->second.date_utc;
    }
  const std::string a = json_of(*first), b = json_of(*second);
  EXPECT_TRUE(a == b) << first_difference(a, b);
  if (a != b && std::getenv("DOCX_WRITER_DUMP")) {
    std::ofstream(std::string(std::getenv("DOCX_WRITER_DUMP")) + "/" + GetParam() + ".a.json") << a;
    std::ofstream(std::string(std::getenv("DOCX_WRITER_DUMP")) + "/" + GetParam() + ".b.json") << b;
    std::ofstream(std::string(std::getenv("DOCX_WRITER_DUMP")) + "/" + GetParam() + ".out.docx", std::ios::binary) << *written;
  }
  auto again = write_docx(*second, DocxKind::Docx);
  ASSERT_TRUE(again.has_value());
  EXPECT_TRUE(*again == *written) << "a second write differs";
}

INSTANTIATE_TEST_SUITE_P(Fixtures, FixtureRoundTrip,
                         ::testing::Values("writer-features.docx", "pandoc-features.docx", "long-300-pages.docx"));

}  // namespace
}  // namespace tavix
