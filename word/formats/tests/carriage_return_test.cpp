// A carriage return in a document is never written as a raw byte by the XML
// writers of the document formats, since every XML reader takes it for a
// line feed: in the text it breaks the line (as the Word writers write it,
// a break element), in the document's properties it is a character
// reference and reads back as it was.
#include <gtest/gtest.h>

#include <functional>

#include "common/package/zip_reader.h"
#include "word/doc/block.h"
#include "word/formats/document_writing.h"
#include "word/formats/formats.h"
#include "word/formats/tests/odt_fixture.h"

namespace tavix::formats {
namespace {

word::Document document_with(std::string_view text) {
  word::Document d;
  d.core.title = "Title\rline";
  word::Paragraph p;
  p.text = std::string(text);
  p.runs.push_back(word::Run{p.text.size(), word::CharProps{}});
  d.body.clear();
  d.body.push_back(word::Block::shared(std::move(p)));
  return d;
}

std::string zip_part(const std::string& package, std::string_view name) {
  auto zip = ZipReader::open_view(package);
  if (!zip) return {};
  auto part = zip->read_part(name);
  return part && *part ? **part : std::string();
}

TEST(CarriageReturns, TheDocumentWritersEscapeThem) {
  const word::Document doc = document_with("before\rafter");
  struct Case {
    const char* name;
    bool wordml2003;
    const char* part;   // the XML part of the text in the package; none: the file is the XML
    const char* props;  // the part of the properties
    const char* line_break;
  } cases[] = {
      {"a.docx", false, "word/document.xml", "docProps/core.xml", "<w:br/>"},
      {"a.xml", false, nullptr, nullptr, "<w:br/>"},
      {"a.xml", true, nullptr, nullptr, "<w:br/>"},
      {"a.odt", false, "content.xml", "meta.xml", "<text:line-break/>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.wordml2003 ? " (WordprocessingML 2003)" : ""));
    SaveOptions options;
    options.wordml2003 = c.wordml2003;
    auto bytes = encode_document_by_extension(c.name, doc, options);
    ASSERT_TRUE(bytes) << bytes.error();
    const std::string xml = c.part ? zip_part(*bytes, c.part) : *bytes;
    const std::string props = c.props ? zip_part(*bytes, c.props) : *bytes;
    ASSERT_FALSE(xml.empty());
    ASSERT_FALSE(props.empty());
    const std::size_t before = xml.find("before"), broken = xml.find(c.line_break, before);
    ASSERT_NE(broken, std::string::npos) << xml;
    EXPECT_NE(xml.find("after", broken), std::string::npos) << xml;
    EXPECT_NE(props.find("Title&#13;line"), std::string::npos) << props;
    EXPECT_EQ(xml.find('\r'), std::string::npos) << "a raw carriage return";
    EXPECT_EQ(props.find('\r'), std::string::npos) << "a raw carriage return";
    auto back = read_document(c.name, *bytes);
    ASSERT_TRUE(back) << back.error().text;
    ASSERT_FALSE(back->document.body.empty());
    EXPECT_EQ(back->document.body.front()->para()->text, "before\nafter");
    EXPECT_EQ(back->document.core.title, "Title\rline");
  }
}

// A literal CR LF in the text of an XML file reads as the LF that XML's
// line-end rule makes of it.
TEST(CarriageReturns, ALiteralCrLfReadsAsALineFeed) {
  auto flat_opc = [](std::string_view text) {
    auto bytes = encode_document_by_extension("a.xml", document_with("MARK"), SaveOptions{});
    EXPECT_TRUE(bytes);
    std::string xml = bytes ? *bytes : std::string();
    const std::size_t at = xml.find("MARK");
    if (at != std::string::npos) xml.replace(at, 4, text);
    return xml;
  };
  auto odt = [](std::string_view text) { return odt_test::odt_with_body("<text:p>" + std::string(text) + "</text:p>"); };
  struct Case {
    const char* name;
    std::function<std::string(std::string_view)> file;
  } cases[] = {{"a.xml", flat_opc}, {"a.odt", odt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto crlf = read_document(c.name, c.file("one\r\ntwo"));
    auto lf = read_document(c.name, c.file("one\ntwo"));
    ASSERT_TRUE(crlf && lf);
    EXPECT_EQ(crlf->document.body.front()->para()->text, lf->document.body.front()->para()->text);
    EXPECT_EQ(crlf->document.body.front()->para()->text.find('\r'), std::string::npos);
  }
}

}  // namespace
}  // namespace tavix::formats
