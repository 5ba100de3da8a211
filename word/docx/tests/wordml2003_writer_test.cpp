/*
 * Checks the conversion of DOCX parts into a single WordprocessingML 2003 file. Small helpers
 * build a package as a list of part names and XML texts, run the writer on it and cut the
 * converted body out of the result, which the tests compare as exact strings. Limits on nesting,
 * inserted notes and picture slots are tried at their last accepted value and one beyond. The
 * final test goes the whole way round: real fixtures are read, written as 2003 XML, read back and
 * compared by their text summaries.
 */
#include "word/docx/wordml2003_writer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "word/docx/docx_reader.h"
#include "word/docx/detail/read/docx_text_summary.h"
#include "word/docx/detail/wml2003/number_format_codes.h"
#include "word/docx/wml2003_reader.h"
#include "common/files/tests/file_bytes.h"

namespace tavix {
namespace {

using Parts = std::vector<std::pair<std::string, std::string>>;

// The output must start with exactly these bytes, so the line break after each of the two
// declarations belongs to the expected text.
constexpr std::string_view kProlog =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<?mso-application progid=\"Word.Document\"?>\n";

// Returns an opening tag only, with the namespaces of the document declared on it so that the
// prefixes used in the test bodies resolve. The caller appends the matching closing tag.
std::string ns_root(std::string_view name) {
  std::string root = "<" + std::string(name);
  for (const auto& [n, uri] : document_namespace_attrs()) root += " " + n + "=\"" + uri + "\"";
  return root + ">";
}

// Each row is id, last segment of the relationship type, and target. The strings go in as they
// are, so a target with an ampersand must be passed already escaped. With external_last the final
// row alone is marked external, so such a target has to come last in the list.
std::string rels(std::initializer_list<std::array<std::string_view, 3>> list, bool external_last = false) {
  std::string out = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  std::size_t i = 0;
  for (const auto& r : list) {
    ++i;
    out += "<Relationship Id=\"" + std::string(r[0]) + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/" +
           std::string(r[1]) + "\" Target=\"" + std::string(r[2]) + "\"";
    if (external_last && i == list.size()) out += " TargetMode=\"External\"";
    out += "/>";
  }
  return out + "</Relationships>";
}

// A package of a body and optional extra parts; the main part is found
// through the package relationships.
Parts body_parts(std::string_view body, Parts extra = {}, std::string doc_rels = "") {
  Parts parts{{"_rels/.rels", rels({{"rId1", "officeDocument", "word/document.xml"}})},
              {"word/document.xml", ns_root("w:document") + "<w:body>" + std::string(body) + "</w:body></w:document>"}};
  // With no relationships text the part is left out altogether, so a plain body is also a test of
  // a package without it.
  if (!doc_rels.empty()) parts.emplace_back("word/_rels/document.xml.rels", std::move(doc_rels));
  for (auto& p : extra) parts.push_back(std::move(p));
  return parts;
}

// A failed conversion is reported here and gives an empty string, so the caller's comparisons go
// on and fail on their own without touching an empty result.
std::string convert(const Parts& parts, const word::CoreProps& props = {}) {
  auto out = write_wordml2003_parts(parts, props);
  EXPECT_TRUE(out.has_value());
  return out ? *out : std::string();
}

// The converted body content (inside wx:sect).
std::string body_of(const std::string& xml) {
  const auto a = xml.find("<wx:sect>");
  const auto b = xml.rfind("</wx:sect>");
  // An empty body is written as a self-closed wx:sect, which has neither tag, so it gives an empty
  // string just as a missing section does.
  if (a == std::string::npos || b == std::string::npos) return {};
  // 9 is the length of the opening tag, <wx:sect>.
  return xml.substr(a + 9, b - a - 9);
}

using test::file_bytes;

TEST(WordMl2003Writer, FileShapeAndDocumentProperties) {
  word::CoreProps props;
  // The title comes out trimmed. A subject of spaces only and a revision of 0 count as not set, so
  // their elements must be missing and not merely empty.
  props.title = "  Relazione  ";
  props.subject = "   ";
  props.revision = 0;
  props.creator = "Anna";
  const std::string xml = convert(body_parts("<w:p><w:r><w:t>Ciao</w:t></w:r></w:p>"), props);
  ASSERT_EQ(kProlog.size(), 99u);
  EXPECT_TRUE(xml.starts_with(kProlog));
  EXPECT_NE(xml.find("<o:DocumentProperties><o:Title>Relazione</o:Title><o:Author>Anna</o:Author></o:DocumentProperties>"),
            std::string::npos);
  EXPECT_EQ(xml.find("o:Subject"), std::string::npos);
  EXPECT_EQ(xml.find("o:Revision"), std::string::npos);
  // The package has no styles part, yet an empty w:styles is still written, followed by fixed view
  // and zoom settings.
  EXPECT_NE(xml.find("<w:styles/><w:docPr><w:view w:val=\"print\"/><w:zoom w:percent=\"100\"/></w:docPr>"),
            std::string::npos);
  EXPECT_NE(xml.find("<w:wordDocument xmlns:w=\"http://schemas.microsoft.com/office/word/2003/wordml\" "
                     "xmlns:wx=\"http://schemas.microsoft.com/office/word/2003/auxHint\""),
            std::string::npos);
  EXPECT_NE(xml.find("w:ocxPresent=\"no\" xml:space=\"preserve\">"), std::string::npos);
  EXPECT_EQ(body_of(xml), "<w:p><w:r><w:t>Ciao</w:t></w:r></w:p>");

  // No properties at all: still an empty first child.
  const std::string bare = convert(body_parts(""));
  EXPECT_NE(bare.find("preserve\"><o:DocumentProperties/><w:styles/>"), std::string::npos);
}

TEST(WordMl2003Writer, MalformedMainPartFailsAndMissingOneIsEmpty) {
  // There is no relationships part here, so the main part is found by its usual name. Text that is
  // no XML must fail, whereas a package with no main part at all succeeds with an empty section.
  Parts garbage{{"word/document.xml", "just text, no element"}};
  EXPECT_FALSE(write_wordml2003_parts(garbage, {}).has_value());
  const auto empty = write_wordml2003_parts(Parts{}, {});
  ASSERT_TRUE(empty.has_value());
  EXPECT_NE(empty->find("<w:body><wx:sect/></w:body>"), std::string::npos);
}

TEST(WordMl2003Writer, FromADocumentThroughTheDocxWriter) {
  word::Document doc;
  doc.core.title = "Titolo";
  // Stands in for the DOCX writer, which write_wordml2003 takes as a callable. Its error has to
  // come back with the detail unchanged, and no XML is produced.
  const auto failing = [](const word::Document&) -> std::expected<DocxPartList, DocxError> {
    return std::unexpected(DocxError::invalid_zip("zip writer failed"));
  };
  const auto failed = write_wordml2003(doc, failing);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().detail, "zip writer failed");
  const auto writing = [](const word::Document&) -> std::expected<DocxPartList, DocxError> {
    return body_parts("<w:p><w:r><w:t>x</w:t></w:r></w:p>");
  };
  // The parts returned by the callable hold no properties, so the title in the output can only
  // come from doc.core.
  const auto xml = write_wordml2003(doc, writing);
  ASSERT_TRUE(xml.has_value());
  EXPECT_NE(xml->find("<o:Title>Titolo</o:Title>"), std::string::npos);
  EXPECT_EQ(body_of(*xml), "<w:p><w:r><w:t>x</w:t></w:r></w:p>");
}

TEST(WordMl2003Writer, ElementConversionTable) {
  struct Case {
    std::string_view body, expected;
  };
  // Body and expected result are compared as whole strings, so attribute order counts too.
  // Annotation ids are handed out afresh from 0: the insertion with id 5 becomes 0, and the
  // bookmark that is also 5 becomes 1, with its start and end sharing the number. A bookmark start
  // without an id is dropped, while one without a name gets an empty name. A tblLook that has no
  // w:val goes away, because its other attributes are not carried over.
  const Case cases[] = {
      // On/off values and renames; rsid and theme attributes dropped.
      {"<w:p w:rsidR=\"00AB\"><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r><w:rPr><w:b w:val=\"1\"/><w:i w:val=\"false\"/>"
       "<w:szCs w:val=\"20\"/><w:rFonts w:eastAsia=\"MS\" w:asciiTheme=\"minorHAnsi\"/></w:rPr><w:t>x</w:t></w:r></w:p>",
       "<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r><w:rPr><w:b w:val=\"on\"/><w:i w:val=\"off\"/>"
       "<w:sz-cs w:val=\"20\"/><w:rFonts w:fareast=\"MS\"/></w:rPr><w:t>x</w:t></w:r></w:p>"},
      {"<w:p><w:pPr><w:ind w:firstLineChars=\"100\"/></w:pPr></w:p>",
       "<w:p><w:pPr><w:ind w:first-line-chars=\"100\"/></w:pPr></w:p>"},
      {"<w:tbl><w:tr><w:tc><w:tcPr><w:vMerge w:val=\"restart\"/></w:tcPr></w:tc></w:tr></w:tbl>",
       "<w:tbl><w:tr><w:tc><w:tcPr><w:vmerge w:val=\"restart\"/></w:tcPr></w:tc></w:tr></w:tbl>"},
      {"<w:tbl><w:tblPr><w:tblLook w:val=\"04A0\" w:firstRow=\"1\"/></w:tblPr></w:tbl>",
       "<w:tbl><w:tblPr><w:tblLook w:val=\"04A0\"/></w:tblPr></w:tbl>"},
      {"<w:tbl><w:tblPr><w:tblLook w:firstRow=\"1\"/></w:tblPr></w:tbl>", "<w:tbl><w:tblPr/></w:tbl>"},
      // Revisions become annotations; the same id of another kind gets another number.
      {"<w:p><w:ins w:id=\"5\" w:author=\"A\" w:date=\"2024-01-01T00:00:00Z\"><w:r><w:t>a</w:t></w:r><w:r><w:t>b</w:t></w:r>"
       "</w:ins><w:bookmarkStart w:id=\"5\" w:name=\"bm\"/><w:bookmarkEnd w:id=\"5\"/></w:p>",
       "<w:p><aml:annotation aml:id=\"0\" aml:author=\"A\" aml:createdate=\"2024-01-01T00:00:00Z\" w:type=\"Word.Insertion\">"
       "<aml:content><w:r><w:t>a</w:t></w:r><w:r><w:t>b</w:t></w:r></aml:content></aml:annotation>"
       "<aml:annotation aml:id=\"1\" w:name=\"bm\" w:type=\"Word.Bookmark.Start\"/>"
       "<aml:annotation aml:id=\"1\" w:type=\"Word.Bookmark.End\"/></w:p>"},
      {"<w:p><w:bookmarkStart w:id=\"1\"/><w:bookmarkStart w:name=\"no id\"/></w:p>",
       "<w:p><aml:annotation aml:id=\"0\" w:name=\"\" w:type=\"Word.Bookmark.Start\"/></w:p>"},
      // Paragraph-mark and row revisions are left out.
      {"<w:p><w:pPr><w:rPr><w:ins w:id=\"1\"/></w:rPr></w:pPr></w:p><w:tbl><w:tr><w:trPr><w:del w:id=\"2\"/></w:trPr></w:tr></w:tbl>",
       "<w:p><w:pPr><w:rPr/></w:pPr></w:p><w:tbl><w:tr><w:trPr/></w:tr></w:tbl>"},
      {"<w:p><w:del w:id=\"3\"><w:r><w:delText>gone</w:delText></w:r></w:del></w:p>",
       "<w:p><aml:annotation aml:id=\"0\" w:type=\"Word.Deletion\"><aml:content><w:r><w:delText>gone</w:delText></w:r>"
       "</aml:content></aml:annotation></w:p>"},
      // Content controls and markup compatibility give their content.
      {"<w:sdt><w:sdtPr><w:tag w:val=\"t\"/></w:sdtPr><w:sdtContent><w:p><w:r><w:t>in</w:t></w:r></w:p></w:sdtContent></w:sdt>",
       "<w:p><w:r><w:t>in</w:t></w:r></w:p>"},
      {"<w:p><w:r><mc:AlternateContent><mc:Choice Requires=\"wps\"><w:t>new</w:t></mc:Choice><mc:Fallback><w:t>old</w:t>"
       "</mc:Fallback></mc:AlternateContent></w:r></w:p>",
       "<w:p><w:r><w:t>old</w:t></w:r></w:p>"},
      // Left out with their text.
      {"<w:p><w:smartTag><w:r><w:t>s</w:t></w:r></w:smartTag><w:customXml><w:r><w:t>c</w:t></w:r></w:customXml>"
       "<m:oMath><m:r><m:t>x</m:t></m:r></m:oMath><w:r><w:t>k</w:t></w:r></w:p>",
       "<w:p><w:r><w:t>k</w:t></w:r></w:p>"},
      {"<w:p><w:r><w:pict><v:shape><v:textbox><w:txbxContent><w:p><w:r><w:t>box</w:t></w:r></w:p></w:txbxContent>"
       "</v:textbox></v:shape></w:pict></w:r></w:p>",
       "<w:p><w:r><w:pict><v:shape><v:textbox/></v:shape></w:pict></w:r></w:p>"},
      // Lists.
      {"<w:p><w:pPr><w:numPr><w:ilvl w:val=\"1\"/><w:numId w:val=\"3\"/></w:numPr></w:pPr></w:p>",
       "<w:p><w:pPr><w:listPr><w:ilvl w:val=\"1\"/><w:ilfo w:val=\"3\"/></w:listPr></w:pPr></w:p>"},
      {"<w:p><w:r><w:rPr><w:numPr><w:numId w:val=\"3\"/></w:numPr></w:rPr></w:r></w:p>", "<w:p><w:r><w:rPr/></w:r></w:p>"},
      // Hyperlinks: only an external relationship gives a destination.
      {"<w:hyperlink w:anchor=\"sec\" w:tooltip=\"tip\" w:history=\"1\"><w:r><w:t>go</w:t></w:r></w:hyperlink>",
       "<w:hlink w:bookmark=\"sec\" w:screenTip=\"tip\"><w:r><w:t>go</w:t></w:r></w:hlink>"},
      {"<w:hyperlink r:id=\"rIdX\"><w:r><w:t>web</w:t></w:r></w:hyperlink>",
       "<w:hlink w:dest=\"https://example.org/a?b&amp;c\"><w:r><w:t>web</w:t></w:r></w:hlink>"},
      // Footnote references where no footnotes part exists are left out.
      {"<w:p><w:r><w:footnoteReference w:id=\"1\"/></w:r></w:p>", "<w:p><w:r/></w:p>"},
  };
  // All the cases get this one external link. Its ampersand is escaped in the relationship and
  // must be escaped again in w:dest.
  const std::string doc_rels = rels({{"rIdX", "hyperlink", "https://example.org/a?b&amp;c"}}, true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    EXPECT_EQ(body_of(convert(body_parts(c.body, {}, doc_rels))), c.expected);
  }
}

TEST(WordMl2003Writer, NestingBeyondTheLimitIsLeftOut) {
  // The part parser holds 256 open elements, so a body nests 254 runs at
  // most; all of them are converted and written.
  std::string nested;
  // w:document and w:body take two of the 256 open elements, which leaves 254 for the runs.
  for (int i = 0; i < 254; ++i) nested += "<w:r>";
  for (int i = 0; i < 254; ++i) nested += "</w:r>";
  const std::string out = body_of(convert(body_parts(nested)));
  std::size_t n = 0;
  // The pattern has no closing bracket because the innermost run is empty and is written as
  // <w:r/>. Closing tags start with </ and are not counted.
  for (std::size_t at = out.find("<w:r"); at != std::string::npos; at = out.find("<w:r", at + 1)) ++n;
  EXPECT_EQ(n, 254u);
  // The converter's own limit: depth 256 is kept, 257 is left out with its content.
  Wordml2003Context ctx;
  // The last argument is the depth of the element passed in, and its child sits one deeper. At 255
  // the w:t is at 256 and stays; at 256 the run stays but the w:t is dropped; at 257 the run
  // itself gives nothing.
  XmlElement r{"w:r", {}, {}};
  r.children.emplace_back(XmlElement{"w:t", {}, {}});
  EXPECT_EQ(convert_element(ctx, r, {}, "w:p", 255).front().element()->children.size(), 1u);
  EXPECT_TRUE(convert_element(ctx, r, {}, "w:p", 256).front().element()->children.empty());
  EXPECT_TRUE(convert_element(ctx, r, {}, "w:p", 257).empty());
}

// The relationship to the comments is present even when no comments text is given and the part
// does not exist, so a dangling target must do no harm to the footnotes.
Parts notes_package(std::string_view body, std::string_view footnotes, std::string_view comments = "") {
  Parts extra{{"word/footnotes.xml", ns_root("w:footnotes") + std::string(footnotes) + "</w:footnotes>"}};
  if (!comments.empty()) extra.emplace_back("word/comments.xml", ns_root("w:comments") + std::string(comments) + "</w:comments>");
  return body_parts(body, std::move(extra),
                    rels({{"rId7", "footnotes", "footnotes.xml"}, {"rId8", "comments", "comments.xml"}}));
}

TEST(WordMl2003Writer, NotesAndCommentsAreInserted) {
  // Two notes share id 1, and the later one is used. It also refers to itself: references inside a
  // note are dropped, which keeps the insertion from running round in a circle. The comment holds
  // such a reference for the same reason.
  const std::string footnotes =
      "<w:footnote w:type=\"separator\" w:id=\"-1\"><w:p/></w:footnote>"
      "<w:footnote w:id=\"1\"><w:p><w:r><w:t>first</w:t></w:r></w:p></w:footnote>"
      "<w:footnote w:id=\"1\"><w:p><w:r><w:t>later</w:t></w:r><w:r><w:footnoteReference w:id=\"1\"/></w:r></w:p></w:footnote>";
  const std::string comments =
      "<w:comment w:id=\"4\" w:author=\"Bea\" w:initials=\"B\"><w:p><w:r><w:t>nota</w:t></w:r>"
      "<w:r><w:footnoteReference w:id=\"1\"/></w:r></w:p></w:comment>";
  // The range start, range end and reference of comment 4 must all end up with the same annotation
  // id, 0. Footnote 9 does not exist, so its run stays but is empty.
  const std::string body =
      "<w:p><w:commentRangeStart w:id=\"4\"/><w:r><w:t>a</w:t></w:r><w:commentRangeEnd w:id=\"4\"/>"
      "<w:r><w:commentReference w:id=\"4\"/></w:r><w:r><w:footnoteReference w:id=\"1\"/></w:r>"
      "<w:r><w:footnoteReference w:id=\"9\"/></w:r></w:p>";
  EXPECT_EQ(body_of(convert(notes_package(body, footnotes, comments))),
            "<w:p><aml:annotation aml:id=\"0\" w:type=\"Word.Comment.Start\"/><w:r><w:t>a</w:t></w:r>"
            "<aml:annotation aml:id=\"0\" w:type=\"Word.Comment.End\"/><w:r><aml:annotation aml:id=\"0\" "
            "aml:author=\"Bea\" w:initials=\"B\" w:type=\"Word.Comment\"><aml:content><w:p><w:r><w:t>nota</w:t></w:r>"
            "<w:r/></w:p></aml:content></aml:annotation></w:r><w:r><w:footnote><w:p><w:r><w:t>later</w:t></w:r><w:r/></w:p>"
            "</w:footnote></w:r><w:r/></w:p>");
}

TEST(WordMl2003Writer, AtMostFiftyThousandInsertions) {
  std::string body = "<w:p>";
  // All the references point to the same note, and each one inserts its own copy of the text. One
  // more reference than the limit of 50,000 is made, so the last must come out without a note.
  for (int i = 0; i < 50'001; ++i) body += "<w:r><w:footnoteReference w:id=\"1\"/></w:r>";
  body += "</w:p>";
  const std::string out = body_of(convert(notes_package(body, "<w:footnote w:id=\"1\"><w:p/></w:footnote>")));
  std::size_t n = 0;
  for (std::size_t at = out.find("<w:footnote>"); at != std::string::npos; at = out.find("<w:footnote>", at + 1)) ++n;
  EXPECT_EQ(n, 50'000u);
}

TEST(WordMl2003Writer, HeadersAndFootersInSections) {
  // The references stand after the page size on purpose: in the result the headers and footers
  // come first in the section. The default type turns into odd, and the rsid attribute is dropped.
  const std::string body =
      "<w:p/><w:sectPr w:rsidR=\"1\"><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:headerReference w:type=\"default\" r:id=\"rH\"/>"
      "<w:footerReference w:type=\"first\" r:id=\"rF\"/><w:headerReference w:type=\"even\" r:id=\"rMissing\"/>"
      "<w:headerReference w:type=\"even\" r:id=\"rExt\"/><w:titlePg/></w:sectPr>";
  // rExt comes last because rels marks only the final row as external. It and rMissing, which has
  // no relationship, must leave nothing behind.
  const std::string doc_rels = rels(
      {{"rH", "header", "header1.xml"}, {"rF", "footer", "footer1.xml"}, {"rExt", "header", "http://example.org/h.xml"}},
      true);
  const Parts parts = body_parts(body,
                                 {{"word/header1.xml", ns_root("w:hdr") + "<w:p><w:r><w:t>H</w:t></w:r></w:p></w:hdr>"},
                                  {"word/footer1.xml", ns_root("w:ftr") + "<w:p><w:r><w:t>F</w:t></w:r></w:p></w:ftr>"}},
                                 doc_rels);
  EXPECT_EQ(body_of(convert(parts)),
            "<w:p/><w:sectPr><w:hdr w:type=\"odd\"><w:p><w:r><w:t>H</w:t></w:r></w:p></w:hdr><w:ftr w:type=\"first\">"
            "<w:p><w:r><w:t>F</w:t></w:r></w:p></w:ftr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:titlePg/></w:sectPr>");
}

TEST(WordMl2003Writer, ListsStylesAndDefaultFonts) {
  // The first list has the usual form: its format lowerRoman becomes code 2, and w:tmpl and the
  // w15 attribute vanish. In the third, HybridMultilevel has the wrong letter case for the input
  // and falls back to Multilevel, and the unknown format hebrew1 falls back to 0. The fourth
  // definition has no id and the number 4 names no definition, so neither may appear in the
  // output.
  const std::string numbering = ns_root("w:numbering") +
      "<w:abstractNum w:abstractNumId=\"0\" w15:restartNumberingAfterBreak=\"0\"><w:nsid w:val=\"1A2B\"/>"
      "<w:multiLevelType w:val=\"hybridMultilevel\"/><w:tmpl w:val=\"X\"/><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/>"
      "<w:numFmt w:val=\"lowerRoman\"/><w:lvlText w:val=\"%1.\"/></w:lvl></w:abstractNum>"
      "<w:abstractNum w:abstractNumId=\"1\"><w:multiLevelType w:val=\"singleLevel\"/><w:lvl w:ilvl=\"0\">"
      "<w:numFmt w:val=\"decimalZero\"/></w:lvl></w:abstractNum>"
      "<w:abstractNum w:abstractNumId=\"2\"><w:multiLevelType w:val=\"HybridMultilevel\"/><w:lvl w:ilvl=\"0\">"
      "<w:numFmt w:val=\"hebrew1\"/></w:lvl><w:numStyleLink w:val=\"S\"/></w:abstractNum>"
      "<w:abstractNum><w:multiLevelType/></w:abstractNum>"
      "<w:num w:numId=\"3\"><w:abstractNumId w:val=\"0\"/><w:lvlOverride w:ilvl=\"0\"><w:startOverride w:val=\"4\"/>"
      "</w:lvlOverride></w:num><w:num w:numId=\"4\"><w:abstractNumId/></w:num></w:numbering>";
  // The defaults set spacing 160 and left alignment. Normal has its own alignment, both, so it
  // gains only the spacing from the paragraph defaults, plus the run defaults placed ahead of its
  // tblPr. Other is a paragraph style but not the default one, and C is the default of another
  // type, so neither gains anything. The theme font attribute and w:uiPriority are dropped.
  const std::string styles = ns_root("w:styles") +
      "<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\" w:eastAsiaTheme=\"minorEastAsia\"/>"
      "<w:sz w:val=\"22\"/></w:rPr></w:rPrDefault><w:pPrDefault><w:pPr><w:spacing w:after=\"160\"/><w:jc w:val=\"left\"/>"
      "</w:pPr></w:pPrDefault></w:docDefaults><w:latentStyles/>"
      "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/><w:qFormat/>"
      "<w:pPr><w:jc w:val=\"both\"/></w:pPr><w:tblPr/></w:style>"
      "<w:style w:type=\"paragraph\" w:default=\"0\" w:styleId=\"Other\"><w:name w:val=\"Other\"/></w:style>"
      "<w:style w:type=\"character\" w:default=\"1\" w:customStyle=\"true\" w:styleId=\"C\"><w:uiPriority w:val=\"1\"/></w:style>"
      "</w:styles>";
  const Parts parts = body_parts("", {{"word/numbering.xml", numbering}, {"word/styles.xml", styles}},
                                 rels({{"rN", "numbering", "numbering.xml"}, {"rS", "styles", "styles.xml"}}));
  const std::string xml = convert(parts);
  EXPECT_NE(xml.find("<w:fonts><w:defaultFonts w:ascii=\"Arial\" w:h-ansi=\"Arial\"/></w:fonts>"), std::string::npos);
  // The definitions must come before the lists that use them. w:num 3 becomes a w:list whose
  // w:ilst points to definition 0, and its start override of 4 is kept.
  EXPECT_NE(xml.find("<w:lists><w:listDef w:listDefId=\"0\"><w:lsid w:val=\"1A2B\"/><w:plt w:val=\"HybridMultilevel\"/>"
                     "<w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:nfc w:val=\"2\"/><w:lvlText w:val=\"%1.\"/></w:lvl></w:listDef>"
                     "<w:listDef w:listDefId=\"1\"><w:plt w:val=\"SingleLevel\"/><w:lvl w:ilvl=\"0\"><w:nfc w:val=\"22\"/></w:lvl></w:listDef>"
                     "<w:listDef w:listDefId=\"2\"><w:plt w:val=\"Multilevel\"/><w:lvl w:ilvl=\"0\"><w:nfc w:val=\"0\"/></w:lvl>"
                     "<w:listStyleLink w:val=\"S\"/></w:listDef>"
                     "<w:list w:ilfo=\"3\"><w:ilst w:val=\"0\"/><w:lvlOverride w:ilvl=\"0\"><w:startOverride w:val=\"4\"/></w:lvlOverride>"
                     "</w:list></w:lists>"),
            std::string::npos)
      << xml;
  // The default paragraph style takes the defaults it does not set itself.
  EXPECT_NE(xml.find("<w:styles><w:style w:type=\"paragraph\" w:default=\"on\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/><w:qFormat/>"
                     "<w:pPr><w:spacing w:after=\"160\"/><w:jc w:val=\"both\"/></w:pPr><w:rPr><w:rFonts w:ascii=\"Arial\" "
                     "w:h-ansi=\"Arial\"/><w:sz w:val=\"22\"/></w:rPr><w:tblPr/></w:style>"
                     "<w:style w:type=\"paragraph\" w:default=\"off\" w:styleId=\"Other\"><w:name w:val=\"Other\"/></w:style>"
                     "<w:style w:type=\"character\" w:default=\"on\" w:customStyle=\"on\" w:styleId=\"C\"/></w:styles>"),
            std::string::npos)
      << xml;
}

// The writer's list number codes are the ones the 2003 reader takes back to
// the same format; the full-width decimal, read from 14 and 19, is written 14.
TEST(WordMl2003Writer, NumberFormatCodesReadBackToTheirFormat) {
  for (const docx_detail::NumberFormatCode& row : docx_detail::kNumberFormatCodes) {
    SCOPED_TRACE(row.name);
    // Name to code and back has to be tested apart from code to name. A name with two codes is
    // written with just one of them, so only the next check reaches the other row.
    EXPECT_EQ(docx_detail::number_format_of_code(docx_detail::number_format_code(row.name)), row.name);
    EXPECT_EQ(docx_detail::number_format_of_code(row.code), row.name);
  }
  EXPECT_EQ(docx_detail::number_format_code("decimalFullWidth"), 14u);
  // An unknown name is written as 0, and an unknown code is read as decimal, even one as large as
  // 32 bits allow. Neither direction reports an error.
  EXPECT_EQ(docx_detail::number_format_code("hebrew1"), 0u);
  EXPECT_EQ(docx_detail::number_format_of_code(8), "decimal");
  EXPECT_EQ(docx_detail::number_format_of_code(0xFFFFFFFFull), "decimal");
}

TEST(WordMl2003Writer, ThemeOnlyDefaultFontsAndEmptyNumberingWriteNothing) {
  // Theme attributes are dropped in the conversion, so a font element that has nothing else gives
  // no default fonts. Both wrapper elements must then be missing, not empty.
  const Parts parts = body_parts(
      "", {{"word/numbering.xml", ns_root("w:numbering") + "</w:numbering>"},
           {"word/styles.xml", ns_root("w:styles") + "<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:asciiTheme=\"minorHAnsi\"/>"
                                                     "</w:rPr></w:rPrDefault></w:docDefaults></w:styles>"}},
      rels({{"rN", "numbering", "numbering.xml"}, {"rS", "styles", "styles.xml"}}));
  const std::string xml = convert(parts);
  EXPECT_EQ(xml.find("<w:fonts"), std::string::npos);
  EXPECT_EQ(xml.find("<w:lists"), std::string::npos);
}

// The description is pasted straight after the name attribute, so it must begin with a space and
// be escaped already. An empty extent leaves the picture without a size.
std::string drawing(std::string_view rel, std::string_view extent, std::string_view descr) {
  return "<w:r><w:drawing><wp:inline>" + std::string(extent) + "<wp:docPr id=\"1\" name=\"p\"" + std::string(descr) +
         "/><a:graphic><a:graphicData><pic:pic><pic:blipFill><a:blip r:embed=\"" + std::string(rel) +
         "\"/></pic:blipFill></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>";
}

TEST(WordMl2003Writer, PicturesAreEmbeddedOnce) {
  const std::string doc_rels =
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rP\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" Target=\"media/a.png\"/>"
      "<Relationship Id=\"rJ\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" Target=\"media/b.JPG\"/>"
      "<Relationship Id=\"rS\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" Target=\"media/c.svg\"/>"
      "<Relationship Id=\"rE\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
      "Target=\"http://example.org/x.png\" TargetMode=\"External\"/></Relationships>";
  // Sizes are in EMU, 12700 to the point: 1270000 by 635000 is 100pt by 50pt. 5000000000 would be
  // about 393701pt and is held at 31680pt, the spaces around 12700 are ignored, and a missing
  // extent gives 0pt.
  const std::string body =
      "<w:p>" + drawing("rP", "<wp:extent cx=\"1270000\" cy=\"635000\"/>", " descr=\"Logo &amp; co\"") +
      drawing("rP", "<wp:extent cx=\"5000000000\" cy=\" 12700 \"/>", "") + drawing("rJ", "", "") + drawing("rS", "", "") +
      drawing("rE", "", "") +
      "<w:r><w:pict><v:shape><v:imagedata r:id=\"rJ\" src=\"old.jpg\" o:title=\"t\"/></v:shape></w:pict></w:r></w:p>";
  const Parts parts = body_parts(body, {{"word/media/a.png", "PNGDATA"}, {"word/media/b.JPG", "JPG"}, {"word/media/c.svg", "<svg/>"}},
                                 doc_rels);
  // The bytes, in base64, stand only where a picture first appears; the second use of rP and the
  // old VML picture just name the slot again. Shape ids still count up for each drawing, from 1025
  // to 1027. The extension is written in lower case, so b.JPG is named .jpg. The SVG and the
  // external picture leave empty runs. In the VML picture the new src replaces old.jpg and the
  // relationship id is gone.
  EXPECT_EQ(body_of(convert(parts)),
            "<w:p><w:r><w:pict><w:binData w:name=\"wordml://03000001.png\" xml:space=\"preserve\">UE5HREFUQQ==</w:binData>"
            "<v:shape id=\"_x0000_i1025\" style=\"width:100pt;height:50pt\" coordsize=\"21600,21600\" o:spt=\"75\" "
            "path=\"m0,0l0,21600,21600,21600,21600,0xe\" filled=\"f\" stroked=\"f\" alt=\"Logo &amp; co\">"
            "<v:imagedata src=\"wordml://03000001.png\" o:title=\"Logo &amp; co\"/></v:shape></w:pict></w:r>"
            "<w:r><w:pict><v:shape id=\"_x0000_i1026\" style=\"width:31680pt;height:1pt\" coordsize=\"21600,21600\" "
            "o:spt=\"75\" path=\"m0,0l0,21600,21600,21600,21600,0xe\" filled=\"f\" stroked=\"f\">"
            "<v:imagedata src=\"wordml://03000001.png\" o:title=\"\"/></v:shape></w:pict></w:r>"
            "<w:r><w:pict><w:binData w:name=\"wordml://03000002.jpg\" xml:space=\"preserve\">SlBH</w:binData>"
            "<v:shape id=\"_x0000_i1027\" style=\"width:0pt;height:0pt\" coordsize=\"21600,21600\" o:spt=\"75\" "
            "path=\"m0,0l0,21600,21600,21600,21600,0xe\" filled=\"f\" stroked=\"f\">"
            "<v:imagedata src=\"wordml://03000002.jpg\" o:title=\"\"/></v:shape></w:pict></w:r><w:r/><w:r/>"
            "<w:r><w:pict><v:shape><v:imagedata o:title=\"t\" src=\"wordml://03000002.jpg\"/></v:shape></w:pict></w:r></w:p>");
}

TEST(WordMl2003Writer, PictureSlotsEndAt4096) {
  Package::PartMap map;
  map.emplace("x", std::make_shared<const std::string>("x"));
  // One picture more than there are slots.
  for (int i = 1; i <= 4097; ++i) map.emplace("word/media/i" + std::to_string(i) + ".png", std::make_shared<const std::string>("p"));
  const Package package(std::move(map));
  Wordml2003Context ctx;
  // The context keeps a plain pointer, so the package has to outlive it.
  ctx.package = &package;
  for (int i = 1; i <= 4096; ++i) ASSERT_TRUE(bin_data_for_part(ctx, "word/media/i" + std::to_string(i) + ".png"));
  // Asking again for a known part returns its first name and takes no new slot, which is why the
  // count below is still 4096. The name is the slot number added to 03000000.
  EXPECT_EQ(*bin_data_for_part(ctx, "word/media/i4096.png"), "wordml://03004096.png");
  EXPECT_FALSE(bin_data_for_part(ctx, "word/media/i4097.png"));
  // A picture that already has a slot is still found when none are left; only new ones are
  // refused.
  EXPECT_EQ(*bin_data_for_part(ctx, "word/media/i1.png"), "wordml://03000001.png");
  EXPECT_EQ(ctx.pending_pictures.size(), 4096u);
  EXPECT_FALSE(bin_data_for_part(ctx, "word/media/none.png"));
  EXPECT_FALSE(bin_data_for_part(ctx, "word/media/noext"));
}

TEST(WordMl2003Writer, FormatPoints) {
  // At most two decimals are written, rounded, and trailing zeros go together with the point:
  // 0.005 becomes 0.01, 1.234 becomes 1.23 and 3 stays 3. The zeros of 100 must survive this.
  const std::pair<double, std::string_view> cases[] = {{12.5, "12.5"}, {3, "3"}, {0, "0"}, {100, "100"}, {0.005, "0.01"},
                                                       {1.234, "1.23"}, {31680, "31680"}};
  for (const auto& [v, s] : cases) EXPECT_EQ(format_points(v), s) << v;
}

// Our own 2003 reader reads the file back with the same text, lists and
// tables as the DOCX it came from.
TEST(WordMl2003Writer, FixturesReadBackWithTheSameTextListsAndTables) {
  for (const char* name : {"writer-features.docx", "pandoc-features.docx", "long-300-pages.docx"}) {
    SCOPED_TRACE(name);
    const std::string bytes = file_bytes(std::string(TAVIX_DOCX_FIXTURES) + "/" + name);
    auto package = Package::open(bytes);
    ASSERT_TRUE(package.has_value());
    // The 2003 vocabulary has no equations: the expectation is the reading
    // of the same package without them.
    Package::PartMap without_math = package->parts();
    // The copied map shares its part texts with the package. The main text is therefore copied,
    // edited and put back as a new string, and the package handed to the writer keeps its
    // equations.
    if (auto main = package->find_part("word/document.xml")) {
      std::string text = *main;
      for (std::string_view tag : {"m:oMathPara", "m:oMath"})
        for (std::size_t at; (at = text.find("<" + std::string(tag) + ">")) != std::string::npos;) {
          const std::string end = "</" + std::string(tag) + ">";
          // Cuts from the opening tag to the end of the next closing tag. Only tags written
          // without attributes are matched. The search then starts over, and each pass removes one
          // element, so the loop ends.
          text.erase(at, text.find(end, at) + end.size() - at);
        }
      without_math["word/document.xml"] = std::make_shared<const std::string>(std::move(text));
    }
    auto original = read_docx_package(Package(without_math));
    ASSERT_TRUE(original.has_value());
    // The writer gets the package with the equations still in it and must leave them out by itself
    // to match the stripped reading. The properties are passed separately.
    auto xml = write_wordml2003_package(*package, original->core);
    ASSERT_TRUE(xml.has_value());
    auto back_package = wordml2003_to_package(*xml);
    ASSERT_TRUE(back_package.has_value()) << back_package.error().detail;
    auto back = read_docx_package(*back_package);
    ASSERT_TRUE(back.has_value());
    const DocumentTextSummary a = summarize_document_text(*original);
    const DocumentTextSummary b = summarize_document_text(*back);
    // ASSERT, because the loop below uses one index for both lists.
    ASSERT_EQ(a.paragraphs.size(), b.paragraphs.size());
    for (std::size_t i = 0; i < a.paragraphs.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(a.paragraphs[i].text, b.paragraphs[i].text);
      EXPECT_EQ(a.paragraphs[i].list, b.paragraphs[i].list);
      EXPECT_EQ(a.paragraphs[i].outline, b.paragraphs[i].outline);
    }
    EXPECT_EQ(a.tables, b.tables);
    EXPECT_EQ(a.footnotes, b.footnotes);
    EXPECT_EQ(a.headers, b.headers);
    EXPECT_EQ(a.footers, b.footers);
    // Only the number of pictures is compared, not their content.
    EXPECT_EQ(a.pictures.size(), b.pictures.size());
    EXPECT_EQ(back->core.title, original->core.title);
  }
}

}  // namespace
}  // namespace tavix
