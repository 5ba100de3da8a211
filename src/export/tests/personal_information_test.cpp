// A Word document whose settings ask for personal information and dates to
// be removed, held as a block of a document, leaves the program without
// them by every road the document takes: the document's own file, its Word
// package, its PDF and its web page, alone on its pages or among other
// blocks. The open document keeps them.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json/base64.h"
#include "common/package/zip_reader.h"
#include "src/doc/document.h"
#include "src/doc/word_blocks.h"
#include "src/export/docx.h"
#include "src/export/html.h"
#include "src/export/pdf.h"
#include "src/export/tests/export_fixture.h"

namespace tavix::exports {
namespace {

using testing::read_pdf_file;
using testing::tool_output;

std::vector<uint8_t> fixture_bytes() {
  std::vector<uint8_t> bytes;
  std::FILE* f = std::fopen(TAVIX_WORD_FIXTURES "/personal-everywhere.docx", "rb");
  EXPECT_NE(f, nullptr);
  if (f == nullptr) return bytes;
  for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(static_cast<uint8_t>(c));
  std::fclose(f);
  return bytes;
}

// The document with the fixture as its one block, or after a paragraph;
// `allowed`: with the block's settings turned to keep names and dates.
doc::CompositeDocument holding_the_fixture(bool alone, bool allowed = false) {
  doc::CompositeDocument d = doc::CompositeDocument::new_empty();
  if (!alone) d.blocks[0].text()->replace_range(0, 0, "Premessa");
  else d.blocks.clear();
  doc::WordBlock block = doc::word_block_from_docx(fixture_bytes());
  if (allowed && block.document()) {
    word::Document kept = *block.document();
    kept.settings.remove_personal_info = false;
    kept.settings.remove_date_time = false;
    block = doc::word_block_of(std::move(kept));
  }
  d.blocks.push_back(doc::DocBlock{std::move(block)});
  return d;
}

// The text without the data of pictures written into it.
std::string without_picture_data(std::string html) {
  for (std::size_t at = html.find("data:"); at != std::string::npos; at = html.find("data:", at + 5)) {
    const std::size_t end = html.find('"', at);
    html.erase(at + 5, (end == std::string::npos ? html.size() : end) - at - 5);
  }
  return html;
}

// Every entry of a package one after the other, or the bytes themselves.
std::string every_entry(std::string bytes) {
  auto zip = ZipReader::open_view(bytes);
  if (!zip) return bytes;
  std::string all;
  for (uint64_t i = 0; i < zip->entry_count(); ++i)
    if (auto entry = zip->read_entry(i, 1 << 24, 0)) all += *entry + "\n";
  return all;
}

std::string text_of(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The document's own file: its text, and each Word package it stores
// (base64 under "docx") unpacked.
std::string own_file(const doc::CompositeDocument& d) {
  auto json = d.to_json();
  EXPECT_TRUE(json) << (json ? "" : json.error());
  if (!json) return {};
  std::string all = *json;
  for (std::size_t at = json->find("\"docx\""); at != std::string::npos; at = json->find("\"docx\"", at + 1)) {
    const std::size_t open = json->find('"', json->find(':', at));
    const std::size_t close = json->find('"', open + 1);
    auto package = bytes_from_base64(std::string_view(*json).substr(open + 1, close - open - 1));
    EXPECT_TRUE(package);
    if (package) all += every_entry(text_of(*package));
  }
  return all;
}

// The PDF's bytes, its text and its metadata as the PDF tools read them.
std::string pdf_and_its_text(const doc::CompositeDocument& d) {
  auto pdf = write_document_pdf(d, PageSetup{}, true, {});
  EXPECT_TRUE(pdf) << (pdf ? "" : pdf.error().english);
  if (!pdf) return {};
  return *pdf + read_pdf_file(*pdf, "personal", [](const std::filesystem::path& file) {
           std::string out;
           for (const char* tool : {"pdftotext -layout", "pdfinfo", "pdfinfo -meta"})
             out += tool_output(std::string(tool) + " '" + file.string() + "'" +
                                (std::string_view(tool).starts_with("pdftotext") ? " -" : ""))
                        .value_or("");
           return out;
         });
}

struct Road {
  const char* name;
  std::function<std::string(const doc::CompositeDocument&)> written;
  const char* shown;  // a text of the block the written bytes hold
  bool names_alone;   // the road names the reviewers when allowed, the block alone
  bool names_among;   // and among other blocks
};

// Every name begins "Carla", the initials are CBQ and CRQ, the address is
// at example.org and every review date falls in March 2025.
constexpr std::string_view kPersonalMarks[] = {"Carla", "CBQ", "CRQ", "example.org", "2025-03-"};

TEST(PersonalInformation, AWordBlockLeavesItsReviewersOutOfEveryRoad) {
  if (!tool_output("command -v pdftotext") || !tool_output("command -v pdfinfo"))
    GTEST_SKIP() << "the PDF tools are not installed";
  const Road roads[] = {
      {"own file", own_file, "inserito", true, true},
      {"Word package",
       [](const doc::CompositeDocument& d) {
         auto bytes = write_docx_document(d, PageSetup{}, true);
         EXPECT_TRUE(bytes);
         return bytes ? every_entry(text_of(*bytes)) : std::string();
       },
       "inserito", true, false},
      {"PDF", pdf_and_its_text, "inserito", true, false},
      {"web page",
       [](const doc::CompositeDocument& d) { return without_picture_data(export_html(d, PageSetup{}, "a.html", true)); },
       "<img", false, false},
  };
  for (bool alone : {true, false}) {
    const doc::CompositeDocument d = holding_the_fixture(alone);
    for (const Road& road : roads) {
      SCOPED_TRACE(std::string(road.name) + (alone ? ", alone" : ", among other blocks"));
      const std::string all = road.written(d);
      ASSERT_NE(all.find(road.shown), std::string::npos) << "the case shows nothing otherwise";
      for (std::string_view mark : kPersonalMarks) {
        const std::size_t at = all.find(mark);
        EXPECT_EQ(at, std::string::npos) << mark << " in …" << all.substr(at < 160 ? 0 : at - 160, 320) << "…";
      }
      if (alone ? road.names_alone : road.names_among)
        EXPECT_NE(road.written(holding_the_fixture(alone, true)).find("Carla"), std::string::npos)
            << "allowed, the road names them";
    }
    // The block's document keeps its people.
    const auto* block = std::get_if<doc::WordBlock>(&d.blocks.back().data);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->document()->comments.begin()->second.author, "Carla Commenter");
    EXPECT_EQ(block->document()->core.creator, "Carla Creator");
  }
}

}  // namespace
}  // namespace tavix::exports
