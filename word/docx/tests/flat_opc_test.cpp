/*
 * Reads and writes Flat OPC, the form of a package in which all parts sit in one XML file, and
 * checks the sniffing that tells it from other XML. Small builders put a package together from
 * text, and readers turn the outcome into parts or an error message to compare. The tokenizer
 * underneath is tested directly for stray ampersands and very long input. The last test writes
 * parts and reads them back, so both directions must agree.
 */
#include "word/docx/flat_opc.h"

#include "word/docx/detail/xml/xml_reader.h"
#include "common/text/tests/expect_results.h"

#include <gtest/gtest.h>

namespace tavix {
namespace {

// The prefix w is declared here on the package element, so a part that uses it without a
// declaration of its own depends on the reader to carry it over.
const std::string kHead = "<?xml version=\"1.0\"?><pkg:package xmlns:pkg=\"http://schemas.microsoft.com/office/2006/xmlPackage\" "
                          "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">";

std::string flat(const std::string& parts) { return kHead + parts + "</pkg:package>"; }

// The arguments go in as they are, so a caller must escape them, or can leave markup unescaped on
// purpose.
std::string part(const std::string& name, const std::string& type, const std::string& data) {
  return "<pkg:part pkg:name=\"" + name + "\" pkg:contentType=\"" + type + "\">" + data + "</pkg:part>";
}

// A failure is recorded with its message and an empty package returned, so that callers have a
// plain value to work with.
Package read_ok(const std::string& bytes) {
  auto p = read_flat_opc_package(bytes);
  EXPECT_TRUE(p) << (p ? "" : p.error().text());
  return p ? std::move(*p) : Package{};
}

std::string read_error(const std::string& bytes) {
  auto p = read_flat_opc_package(bytes);
  return p ? "ok" : p.error().text();
}

std::string utf16le(std::string_view ascii_utf8) {
  // The byte order mark comes first, then each byte with a zero after it, which is correct UTF-16
  // only for ASCII input.
  std::string out = "\xFF\xFE";
  for (const char c : ascii_utf8) out += std::string{c, '\0'};
  return out;
}

TEST(FlatOpc, ReadsXmlAndBinaryParts) {
  // Besides the plain cases, the fourth part repeats the name of the first without its slash, the
  // fifth has both XML and binary data, and the sixth has line feeds in its name and type.
  const std::string doc = flat(
      part("/word/document.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml",
           "<pkg:xmlData>\n<!-- c --><?pi x?><w:document xmlns:w=\"urn:already\"><w:body/></w:document></pkg:xmlData>") +
      part("/word/styles.xml", "application/xml", "<pkg:xmlData><w:styles><w:style/></w:styles></pkg:xmlData>") +
      part("/word/media/image1.png", "image/png", "<pkg:binaryData>aGVs\nbG8h\nIQ==</pkg:binaryData>") +
      part("word/document.xml", "text/plain", "<pkg:binaryData>eA==</pkg:binaryData>") +
      part("/both.xml", "application/xml",
           "<pkg:xmlData><x/></pkg:xmlData><pkg:binaryData>eA==</pkg:binaryData>") +
      part("/bad\ntype", "a&#10;b", "<pkg:binaryData>eA==</pkg:binaryData>"));
  const Package p = read_ok(doc);
  // The first part of a name wins over the later one. The line break, comment and instruction
  // before the root are dropped, and the root's own declaration of w stays in force.
  EXPECT_EQ(*p.find_part("word/document.xml"), "<w:document xmlns:w=\"urn:already\"><w:body/></w:document>");
  EXPECT_EQ(*p.find_part("word/styles.xml"),
            "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:style/></w:styles>");
  // The line breaks inside the base64 are skipped: aGVs, bG8h and IQ== give "hel", "lo!" and "!".
  EXPECT_EQ(*p.find_part("word/media/image1.png"), "hello!!");
  // XML data is preferred to binary data. The declaration of w is carried over although this part
  // makes no use of the prefix.
  EXPECT_EQ(*p.find_part("both.xml"), "<x xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"/>");
  const ContentTypes ct = read_content_types(p);
  EXPECT_EQ(ct.lookup("word/media/image1.png"), "image/png");
  // Attribute normalisation made the name's line feed a space; the
  // content type kept its line feed (a character reference) and is left out.
  EXPECT_NE(p.find_part("bad type"), nullptr);
  EXPECT_FALSE(ct.lookup("bad type"));
  // The same package in UTF-16 reads alike.
  const Package q = read_ok(utf16le(doc));
  EXPECT_EQ(*q.find_part("word/styles.xml"), *p.find_part("word/styles.xml"));
  EXPECT_EQ(sniff_word_xml(utf16le(doc)), WordXmlKind::FlatOpc);
}

TEST(FlatOpc, Errors) {
  // In eB== the B sets bits that belong to no byte, so it is refused where eA== decodes to "x". In
  // the next row the reference becomes an ampersand, which isn't a base64 character.
  expect_results<std::string, std::string>(read_error, {
      {"<x/>", "not a Word document: the root element isn't a Flat OPC pkg:package"},
      {flat(""), "not a Word document: the Flat OPC package has no parts"},
      {flat(part("/a", "t", "<pkg:binaryData>eB==</pkg:binaryData>")), "malformed XML: part /a has invalid base64 data"},
      {flat(part("/a", "t", "<pkg:binaryData>e&amp;A=</pkg:binaryData>")), "malformed XML: part /a has invalid base64 data"},
      {flat(part("/a", "t", "<pkg:binaryData>\xff</pkg:binaryData>")),
       "malformed XML: cannot decode input using UTF-8: invalid UTF-8 sequence at byte 0"},
      {kHead + "<pkg:part", "malformed XML: syntax error: tag not closed: `>` not found before end of input"},
  });
  std::string deep = kHead + part("/a", "t", "<pkg:binaryData>eA==</pkg:binaryData>");
  // The package element and 259 more make 260 open elements, which is the deepest accepted; one
  // more fails. The elements are not closed, and the reader accepts the end of input there.
  for (int i = 0; i < 259; ++i) deep += "<d>";
  EXPECT_EQ(read_error(deep), "ok");
  EXPECT_EQ(read_error(deep + "<d>"), "limit exceeded: XML nesting too deep");
  std::string many = kHead;
  // Any element directly in the package counts towards the limit, not only pkg:part.
  for (int i = 0; i < 20001; ++i) many += "<x/>";
  EXPECT_EQ(read_error(many), "limit exceeded: more than 20000 parts");
}

TEST(FlatOpc, Sniff) {
  std::string wordml = "<?xml version=\"1.0\"?>";
  // Two hundred comments and instructions before the root are skipped without trouble.
  for (int i = 0; i < 100; ++i) wordml += "<!-- c --><?p?>";
  wordml += "<w:wordDocument xmlns:w=\"http://schemas.microsoft.com/office/word/2003/wordml\"/>";
  EXPECT_EQ(sniff_word_xml(wordml), WordXmlKind::WordprocessingMl2003);
  // The right element name in a foreign namespace isn't enough.
  EXPECT_EQ(sniff_word_xml("<wordDocument xmlns=\"urn:other\"/>"), WordXmlKind::Other);
  EXPECT_EQ(sniff_word_xml(flat("")), WordXmlKind::FlatOpc);
  EXPECT_EQ(sniff_word_xml("not xml <"), WordXmlKind::Other);
  std::string chatty;
  // The search for the root gives up after a bounded number of events, so a package behind 10000
  // comments is reported as Other.
  for (int i = 0; i < 10000; ++i) chatty += "<!---->";
  EXPECT_EQ(sniff_word_xml(chatty + flat("")), WordXmlKind::Other);
}

// An ampersand starts a reference that runs to the next ';' when no '<'
// comes first, and is a lone '&' of text otherwise.
TEST(FlatOpc, AmpersandsWithoutASemicolonAreText) {
  using namespace docx_detail;
  struct Case {
    std::string input;
    std::vector<std::pair<XmlEventKind, std::string>> events;
  };
  // In the first input no '<' comes between the first ampersand and the ';' of &lt;, so the
  // reference is named " &lt". The one before x meets '<' first and stays text. References are
  // listed without their '&' and ';'.
  const Case cases[] = {
      {"& &lt; &x <a/>&&;&#38;",
       {{XmlEventKind::Ref, " &lt"}, {XmlEventKind::Text, " "}, {XmlEventKind::Text, "&"}, {XmlEventKind::Text, "x "},
        {XmlEventKind::Empty, "a"}, {XmlEventKind::Ref, "&"}, {XmlEventKind::Ref, "#38"}}},
      {"&&& <b/>&&amp;&&",
       {{XmlEventKind::Text, "&"}, {XmlEventKind::Text, "&"}, {XmlEventKind::Text, "&"}, {XmlEventKind::Text, " "},
        {XmlEventKind::Empty, "b"}, {XmlEventKind::Ref, "&amp"}, {XmlEventKind::Text, "&"}, {XmlEventKind::Text, "&"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    XmlTokenizer tokens(c.input);
    std::vector<std::pair<XmlEventKind, std::string>> events;
    for (auto ev = tokens.next(); ev && ev->kind != XmlEventKind::Eof; ev = tokens.next()) {
      // References and empty elements carry their content in the name, the other kinds in the
      // text.
      const bool named = ev->kind == XmlEventKind::Ref || ev->kind == XmlEventKind::Empty;
      events.emplace_back(ev->kind, std::string(named ? ev->name : ev->text));
    }
    EXPECT_EQ(events, c.events);
  }
}

// The reader finds the end of a run of lone ampersands once, not by
// looking ahead from every one: two megabytes of '&' before two megabytes
// of plain text (a scan from each would read 4e12 bytes and never end) are
// read in one pass, event by event, and the sniff refuses them.
TEST(FlatOpc, HostileTextIsRefusedInOnePass) {
  using namespace docx_detail;
  const std::size_t run = 2 << 20;
  std::string hostile(run, '&');
  hostile.append(2 << 20, 'x');
  XmlTokenizer tokens(hostile);
  std::size_t lone = 0, text = 0;
  for (auto ev = tokens.next(); ev && ev->kind != XmlEventKind::Eof; ev = tokens.next()) {
    ASSERT_EQ(ev->kind, XmlEventKind::Text);
    // Every ampersand must come as an event of its own, while the plain text may arrive in pieces,
    // so events are counted for one and bytes for the other.
    if (ev->text == "&") ++lone;
    else text += ev->text.size();
  }
  EXPECT_EQ(lone, run);
  EXPECT_EQ(text, std::size_t(2) << 20);
  // The sniff refuses it as the plain text it is.
  EXPECT_EQ(sniff_word_xml(hostile), WordXmlKind::Other);
}

TEST(FlatOpc, WritesPartsAndReadsThemBack) {
  const std::string content_types =
      "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"png\" ContentType=\"image/png\"/><Default Extension=\"xml\" ContentType=\"application/xml\"/>"
      "<Override PartName=\"/word/document.xml\" ContentType=\"application/vnd.main+xml\"/>"
      "<Override PartName=\"/word/bad.xml\" ContentType=\"application/x+xml\"/>"
      "<Override PartName=\"/word/open.xml\" ContentType=\"application/x+xml\"/>"
      "<Override PartName=\"/word/breaks.xml\" ContentType=\"application/x+xml\"/></Types>";
  // The 100 bytes take 136 base64 characters, enough to need a second line.
  const std::string image(100, '\x89');
  const std::vector<std::pair<std::string, std::string>> parts = {
      {"[Content_Types].xml", content_types},
      {"word/document.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<w:document xmlns:w=\"urn:w\"/>"},
      {"word/media/image1.png", image},
      {"word/bad.xml", "<!DOCTYPE x><x/>"},
      {"word/open.xml", "<a><b></a>"},
      {"word/breaks.xml", "<a/></pkg:xmlData></pkg:part>"},
      {"other.bin", "zz"}};
  const std::string text = write_flat_opc_parts(parts);
  EXPECT_TRUE(text.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<?mso-application progid=\"Word.Document\"?>\n<pkg:package"));
  // The part's own XML declaration is dropped, since one can't stand in the middle of a file, and
  // its name gains a leading slash.
  EXPECT_NE(text.find("<pkg:part pkg:name=\"/word/document.xml\" pkg:contentType=\"application/vnd.main+xml\"><pkg:xmlData><w:document xmlns:w=\"urn:w\"/></pkg:xmlData></pkg:part>"),
            std::string::npos);
  EXPECT_NE(text.find("pkg:name=\"/word/bad.xml\" pkg:contentType=\"application/x+xml\" pkg:compression=\"store\">"),
            std::string::npos);
  // No entry gives a type for the extension bin, so the general binary type is written.
  EXPECT_NE(text.find("pkg:name=\"/other.bin\" pkg:contentType=\"application/octet-stream\" pkg:compression"),
            std::string::npos);
  // The list of content types isn't written as a part: its types go into the parts' attributes,
  // and reading builds it again from them.
  EXPECT_EQ(text.find("[Content_Types]"), std::string::npos);
  // The 16 is the length of the tag, so b64 is the first base64 character; lines break after 76.
  const std::size_t b64 = text.find("<pkg:binaryData>") + 16;
  EXPECT_EQ(text.find('\n', b64) - b64, 76u);
  const Package p = read_ok(text);
  EXPECT_EQ(*p.find_part("word/media/image1.png"), image);
  EXPECT_EQ(*p.find_part("word/document.xml"), "<w:document xmlns:w=\"urn:w\"/>");
  // A document type declaration can't stand inside another document, so this part goes as base64
  // and comes back byte for byte.
  EXPECT_EQ(*p.find_part("word/bad.xml"), "<!DOCTYPE x><x/>");
  // Markup a strict reader would refuse goes as base64, so that it cannot
  // break the file around it.
  EXPECT_EQ(*p.find_part("word/open.xml"), "<a><b></a>");
  EXPECT_EQ(*p.find_part("word/breaks.xml"), "<a/></pkg:xmlData></pkg:part>");
  EXPECT_NE(text.find("pkg:name=\"/word/open.xml\" pkg:contentType=\"application/x+xml\" pkg:compression"), std::string::npos);
  EXPECT_EQ(read_content_types(p).lookup("word/document.xml"), "application/vnd.main+xml");
}

}  // namespace
}  // namespace tavix
