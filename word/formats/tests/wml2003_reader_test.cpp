// WordprocessingML 2003 files translated into DOCX parts: the part set,
// renamed elements and attributes, notes, sections with their headers and
// footers, hyperlinks, lists, annotations and pictures, and the limits.
#include <gtest/gtest.h>

#include "word/docx/docx_reader.h"
#include "word/docx/wml2003_reader.h"
#include "word/docx/xml_tree.h"
#include "common/text/tests/expect_results.h"

namespace tavix {
namespace {

// The root element is left open and doc_of closes it, so a test passes just what stands between.
// The r: prefix is not declared, since relationship ids arise in the conversion.
const std::string kHead =
    "<?xml version=\"1.0\"?><w:wordDocument xmlns:w=\"http://schemas.microsoft.com/office/word/2003/wordml\" "
    "xmlns:wx=\"http://schemas.microsoft.com/office/word/2003/auxHint\" "
    "xmlns:aml=\"http://schemas.microsoft.com/aml/2001/core\" xmlns:v=\"urn:schemas-microsoft-com:vml\" "
    "xmlns:o=\"urn:schemas-microsoft-com:office:office\">";

std::string doc_of(const std::string& inside) { return kHead + inside + "</w:wordDocument>"; }

// A part the package lacks reads as an empty string, so a check that it is not empty covers both
// presence and content.
std::string part(const Package& p, std::string_view name) {
  auto bytes = p.find_part(name);
  return bytes ? *bytes : std::string();
}

// Writes out the body's child elements one after another, without the w:body tags or text directly
// between them, so expected strings can start at the first paragraph or table.
std::string body_xml(const Package& p) {
  auto tree = parse_xml_tree(part(p, "word/document.xml"));
  EXPECT_TRUE(tree);
  const XmlElement* body = tree->child("w:body");
  std::string out;
  for (const auto& c : body->children) {
    if (const XmlElement* e = c.element()) out += e->to_xml();
  }
  return out;
}

// The body a fragment of a 2003 body becomes, or why it was not converted.
std::string converted_body(const std::string& in) {
  auto p = wordml2003_to_package(doc_of("<w:body>" + in + "</w:body>"));
  return p ? body_xml(*p) : "not converted: " + p.error().text();
}

TEST(WordMl2003, MinimalFileGivesTheBasicParts) {
  auto p = wordml2003_to_package(doc_of("<w:body/>"));
  ASSERT_TRUE(p) << p.error().text();
  std::vector<std::string> names;
  for (const auto& [name, bytes] : p->parts()) names.push_back(name);
  // The comparison is exact, so an extra part or another order fails too. Styles and relationships
  // are written even for an empty body, while numbering, notes and docProps are absent.
  EXPECT_EQ(names, (std::vector<std::string>{"[Content_Types].xml", "_rels/.rels", "word/_rels/document.xml.rels",
                                             "word/document.xml", "word/styles.xml"}));
  EXPECT_NE(part(*p, "word/_rels/document.xml.rels").find("Id=\"rId1\""), std::string::npos);
  auto bad = wordml2003_to_package("<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"/>");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().text(), "not a Word document: root element is w:document");
}

TEST(WordMl2003, ElementsAndAttributesAreRenamed) {
  // The rows pin more than new names. wx:hint and the whole of wx:font vanish, but wx:sect and
  // wx:sub-section are unwrapped and keep their paragraph. In a list, w:ilfo turns into w:numId
  // with its value 3 unchanged. A run nested in a run is lifted out to follow its parent, and the
  // parent's w:b is not copied to it.
  expect_results<std::string, std::string>(converted_body, {
      {"<w:p><w:r><w:rPr><w:rFonts w:ascii=\"A\" w:fareast=\"B\" w:h-ansi=\"C\" wx:hint=\"x\"/></w:rPr></w:r></w:p>",
       "<w:p><w:r><w:rPr><w:rFonts w:ascii=\"A\" w:eastAsia=\"B\" w:hAnsi=\"C\"/></w:rPr></w:r></w:p>"},
      {"<w:p><w:r><w:rPr><w:sz-cs w:val=\"24\"/></w:rPr></w:r></w:p>", "<w:p><w:r><w:rPr><w:szCs w:val=\"24\"/></w:rPr></w:r></w:p>"},
      {"<wx:sect><wx:sub-section><w:p/></wx:sub-section></wx:sect>", "<w:p/>"},
      {"<wx:font wx:val=\"x\"/><w:p/>", "<w:p/>"},
      {"<w:p><w:pPr><w:listPr><w:ilvl w:val=\"1\"/><w:ilfo w:val=\"3\"/><wx:t wx:val=\"1.\"/></w:listPr></w:pPr></w:p>",
       "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"1\"/><w:numId w:val=\"3\"/></w:numPr></w:pPr></w:p>"},
      {"<w:p><w:r><w:rPr><w:b/></w:rPr><w:r><w:t>in</w:t></w:r></w:r></w:p>",
       "<w:p><w:r><w:rPr><w:b/></w:rPr></w:r><w:r><w:t>in</w:t></w:r></w:p>"},
      {"<w:tbl><w:tr><w:tc><w:tcPr><w:vmerge w:val=\"restart\"/></w:tcPr><w:p/></w:tc></w:tr></w:tbl>",
       "<w:tbl><w:tr><w:tc><w:tcPr><w:vMerge w:val=\"restart\"/></w:tcPr><w:p/></w:tc></w:tr></w:tbl>"},
  });
}

TEST(WordMl2003, NumberFormats) {
  struct Case {
    const char* val;
    const char* format;
  };
  // Input that is no usable number falls back to decimal: "x", a bare "+" and the negative -1.
  // Spaces around the digits and a leading plus are accepted, so "+4" counts as 4 and gives
  // lowerLetter.
  const Case cases[] = {{"23", "bullet"}, {"8", "decimal"}, {"-1", "decimal"}, {"+", "decimal"},
                        {"x", "decimal"}, {"+4", "lowerLetter"}, {" 2 ", "lowerRoman"}, {"255", "none"}};
  for (const auto& c : cases) {
    auto p = wordml2003_to_package(doc_of(std::string("<w:lists><w:listDef w:listDefId=\"0\"><w:lvl w:ilvl=\"0\"><w:nfc w:val=\"") +
                                          c.val + "\"/></w:lvl></w:listDef></w:lists><w:body/>"));
    ASSERT_TRUE(p);
    EXPECT_NE(part(*p, "word/numbering.xml").find(std::string("<w:numFmt w:val=\"") + c.format + "\"/>"), std::string::npos)
        << c.val;
  }
}

TEST(WordMl2003, NotesShareOneCounter) {
  // The endnote comes first and takes id 1. The separator footnote takes no number and leaves an
  // empty run behind, so the real footnote gets 2 rather than 3 or a fresh 1.
  auto p = wordml2003_to_package(doc_of(
      "<w:body><w:p><w:r><w:endnote><w:p><w:r><w:t>e</w:t></w:r></w:p></w:endnote></w:r>"
      "<w:r><w:footnote w:type=\"separator\"><w:p/></w:footnote></w:r>"
      "<w:r><w:footnote><w:p><w:r><w:t>f</w:t></w:r></w:p></w:footnote></w:r></w:p></w:body>"));
  ASSERT_TRUE(p);
  EXPECT_EQ(body_xml(*p), "<w:p><w:r><w:endnoteReference w:id=\"1\"/></w:r><w:r/><w:r><w:footnoteReference w:id=\"2\"/></w:r></w:p>");
  EXPECT_NE(part(*p, "word/footnotes.xml").find("<w:footnote w:id=\"2\">"), std::string::npos);
  auto doc = read_docx_package(*p);
  ASSERT_TRUE(doc) << doc.error().text();
  std::size_t notes = 0;
  for (const auto& [id, pt] : doc->parts) notes += pt.kind == word::PartKind::footnote || pt.kind == word::PartKind::endnote;
  EXPECT_EQ(notes, 2u);
}

TEST(WordMl2003, SectionsTakeTheirHeadersAndFooters) {
  // The first w:sectPr stands before any paragraph, and its page width of 100 must not reach the
  // output. The second moves to the end of the body, behind the last paragraph, with its header
  // and footer as references.
  auto p = wordml2003_to_package(doc_of(
      "<w:body><w:sectPr><w:pgSz w:w=\"100\"/></w:sectPr><w:p><w:r><w:t>x</w:t></w:r></w:p>"
      "<w:sectPr><w:pgSz w:w=\"12240\"/><w:hdr w:type=\"odd\"><w:p><w:r><w:t>H</w:t></w:r></w:p></w:hdr>"
      "<w:ftr w:type=\"first\"><w:p/></w:ftr></w:sectPr><w:p/></w:body>"));
  ASSERT_TRUE(p);
  // Type odd becomes default, and the references stand before w:pgSz, as the DOCX schema orders
  // them.
  EXPECT_EQ(body_xml(*p),
            "<w:p><w:r><w:t>x</w:t></w:r></w:p><w:p/><w:sectPr><w:headerReference w:type=\"default\" r:id=\"rId1\"/>"
            "<w:footerReference w:type=\"first\" r:id=\"rId2\"/><w:pgSz w:w=\"12240\"/></w:sectPr>");
  // Headers and footers count together: the footer is the second of the two and so is footer2, not
  // footer1.
  EXPECT_FALSE(part(*p, "word/header1.xml").empty());
  EXPECT_FALSE(part(*p, "word/footer2.xml").empty());
}

TEST(WordMl2003, HyperlinksAndAnnotations) {
  struct Case {
    std::string in;
    std::string out;
  };
  // Two links to one address share rId1, and an empty w:dest with a bookmark makes an anchor
  // without a relationship. Ids that parse stay as written, as "+5" does, while "5x" and the
  // twenty-digit number, too large for 64 bits, become 0. An annotation of type Other leaves
  // nothing behind, and a bookmark without a name gets an empty w:name.
  const Case cases[] = {
      {"<w:p><w:hlink w:dest=\"http://x.test/\" w:screenTip=\"tip\"><w:r><w:t>a</w:t></w:r></w:hlink>"
       "<w:hlink w:dest=\"http://x.test/\"/><w:hlink w:dest=\"\" w:bookmark=\"b\"/></w:p>",
       "<w:p><w:hyperlink r:id=\"rId1\" w:tooltip=\"tip\"><w:r><w:t>a</w:t></w:r></w:hyperlink>"
       "<w:hyperlink r:id=\"rId1\"/><w:hyperlink w:anchor=\"b\"/></w:p>"},
      {"<w:p><aml:annotation aml:id=\"+5\" w:type=\"Word.Bookmark.Start\"/><aml:annotation aml:id=\"5x\" "
       "w:type=\"Word.Bookmark.End\"/><aml:annotation w:type=\"Other\"/></w:p>",
       "<w:p><w:bookmarkStart w:id=\"+5\" w:name=\"\"/><w:bookmarkEnd w:id=\"0\"/></w:p>"},
      {"<w:p><aml:annotation aml:id=\"9\" w:type=\"Word.Deletion\" aml:createdate=\"2020\"><aml:content><w:r>"
       "<w:delText>x</w:delText></w:r></aml:content></aml:annotation></w:p>",
       "<w:p><w:del w:id=\"9\" w:date=\"2020\"><w:r><w:delText>x</w:delText></w:r></w:del></w:p>"},
      {"<w:p><aml:annotation aml:id=\"99999999999999999999\" w:type=\"Word.Comment\" aml:author=\"A\" w:initials=\"AB\">"
       "<aml:content><w:p/></aml:content></aml:annotation></w:p>",
       "<w:p><w:commentReference w:id=\"0\"/></w:p>"},
  };
  for (const auto& c : cases) EXPECT_EQ(converted_body(c.in), c.out) << c.in;
  // converted_body returns the body alone, so the comment row is converted again to look into
  // word/comments.xml. The index 3 ties this check to the row order above.
  auto p = wordml2003_to_package(doc_of(std::string("<w:body>") + cases[3].in + "</w:body>"));
  EXPECT_NE(part(*p, "word/comments.xml").find("<w:comment w:id=\"0\" w:author=\"A\" w:initials=\"AB\">"), std::string::npos);
}

TEST(WordMl2003, PicturesByContentAndName) {
  // The media parts of a picture's bytes under a name; the body refers to it.
  const auto media = [](const std::string& name, const std::string& base64) {
    std::vector<std::string> parts;
    auto p = wordml2003_to_package(doc_of("<w:body><w:p><w:r><w:pict><w:binData w:name=\"" + name + "\">" + base64 +
                                          "</w:binData><v:shape><v:imagedata src=\"" + name +
                                          "\"/></v:shape></w:pict></w:r></w:p></w:body>"));
    // ASSERT_TRUE cannot be used here, because it returns without a value and this lambda returns
    // a vector.
    if (!p) {
      ADD_FAILURE() << name;
      return parts;
    }
    EXPECT_NE(body_xml(*p).find("r:id=\"rId1\""), std::string::npos) << name;
    for (const auto& [part, bytes] : p->parts()) {
      if (part.starts_with("word/media/")) parts.push_back(part);
    }
    return parts;
  };
  // Content outranks the name: a.jpg ends up as png. For "AAAA" the name decides instead, and not
  // each extension is taken over: TIFF is, in lower case, while jpeg2000 and XML turn into bin.
  expect_calls<std::string, std::string, std::vector<std::string>>(media, {
      {"a.jpg", "iVBORw0KGgo=", {"word/media/image1.png"}},
      {"b.TIFF", "AAAA", {"word/media/image1.tiff"}},
      {"c.jpeg2000", "AAAA", {"word/media/image1.bin"}},
      {"d.XML", "AAAA", {"word/media/image1.bin"}},
      {"e.gif", "R0lG", {"word/media/image1.gif"}},
  });
  // Broken base64 is skipped with a warning; the next picture takes the
  // next number; a duplicate name is ignored.
  std::vector<std::string> warnings;
  // Picture y has no extension and its base64 is broken up by spaces and newlines, yet it must
  // become image1.png. No shape refers to it, so media parts do not depend on use.
  auto p = wordml2003_to_package(
      doc_of("<w:body><w:binData w:name=\"x\">AA*A</w:binData><w:binData w:name=\"y\">\n iVBO\nRw0K\nGgo= </w:binData>"
             "<w:binData w:name=\"y\">AAAA</w:binData></w:body>"),
      &warnings);
  ASSERT_TRUE(p);
  EXPECT_EQ(warnings, (std::vector<std::string>{"wordml2003: skipping picture x: invalid base64"}));
  EXPECT_TRUE(p->find_part("word/media/image1.png"));
  EXPECT_FALSE(p->find_part("word/media/image2.bin"));
}

TEST(WordMl2003, StylesListsAndProperties) {
  auto p = wordml2003_to_package(doc_of(
      "<w:fonts><w:defaultFonts w:ascii=\"F1\" w:fareast=\"F2\"/></w:fonts>"
      "<w:styles><w:latentStyles/><w:style w:type=\"paragraph\" w:default=\"on\" w:styleId=\"N\"/></w:styles>"
      "<w:lists><w:list w:ilfo=\"1\"><w:ilst w:val=\"5\"/></w:list><w:listDef w:listDefId=\"5\"><w:lsid w:val=\"AB\"/>"
      "<w:plt w:val=\"SingleLevel\"/></w:listDef></w:lists>"
      "<o:DocumentProperties><o:Title> Word </o:Title><o:Subject>  </o:Subject></o:DocumentProperties><w:body/>"));
  ASSERT_TRUE(p);
  const std::string styles = part(*p, "word/styles.xml");
  EXPECT_NE(styles.find("<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"F1\" w:eastAsia=\"F2\"/>"), std::string::npos);
  EXPECT_NE(styles.find("w:default=\"1\""), std::string::npos);
  const std::string numbering = part(*p, "word/numbering.xml");
  const auto abs = numbering.find("<w:abstractNum w:abstractNumId=\"5\"><w:nsid w:val=\"AB\"/><w:multiLevelType w:val=\"singleLevel\"/>");
  const auto num = numbering.find("<w:num w:numId=\"1\"><w:abstractNumId w:val=\"5\"/></w:num>");
  ASSERT_NE(abs, std::string::npos);
  ASSERT_NE(num, std::string::npos);
  // The DOCX schema wants abstract numberings ahead of the w:num elements, although the input has
  // its w:list before the w:listDef.
  EXPECT_LT(abs, num);
  const std::string core = part(*p, "docProps/core.xml");
  EXPECT_NE(core.find("<dc:title>Word</dc:title>"), std::string::npos);
  // A property holding nothing but spaces is left out rather than written empty.
  EXPECT_EQ(core.find("dc:subject"), std::string::npos);
}

TEST(WordMl2003, DeepContentIsLeftOut) {
  // The loops build 250 tables nested in one another. The file must still convert and yield a main
  // part; the depth at which content is cut is not fixed here.
  std::string deep;
  for (int i = 0; i < 250; ++i) deep += "<w:tbl>";
  for (int i = 0; i < 250; ++i) deep += "</w:tbl>";
  auto p = wordml2003_to_package(doc_of("<w:body>" + deep + "</w:body>"));
  ASSERT_TRUE(p);
  EXPECT_FALSE(part(*p, "word/document.xml").empty());
}

}  // namespace
}  // namespace tavix
