// A long main part read on several threads: its body parsed in slices and
// its plain paragraphs read side by side give the tree, the error and the
// document of one pass, whatever stands where the slices meet.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "word/docx/docx_reader.h"
#include "word/docx/tests/small_docx.h"
#include "word/docx/xml_tree.h"
#include "word/json/doc_json_records.h"
#include "common/files/tests/file_bytes.h"

namespace tavix {
namespace {

constexpr std::size_t kThreads = 8;  // slices are cut for eight threads, however many cores run them

std::string plain_paragraph(int i) {
  return "<w:p><w:pPr><w:pStyle w:val=\"Normal\"/><w:spacing w:after=\"120\"/></w:pPr><w:r><w:rPr><w:b/></w:rPr>"
         "<w:t xml:space=\"preserve\">Paragraph " +
         std::to_string(i) +
         " of a long body, long enough that the slices fall in every kind of place. </w:t></w:r>"
         "<w:r><w:tab/><w:t>more</w:t><w:br/></w:r></w:p>";
}

// Body content the reader carries from one child to the next (fields,
// marks, drop caps, move ranges), and markup a quick look at the bytes
// could take for a child: each is repeated among plain paragraphs.
const std::vector<std::string>& body_pieces() {
  static const std::vector<std::string> pieces = {
      // A field whose result runs over three paragraphs.
      "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText> REF mark </w:instrText></w:r>"
      "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>first</w:t></w:r></w:p>" +
          plain_paragraph(-1) + "<w:p><w:r><w:t>last</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>",
      // Marks between paragraphs go into the next one.
      "<w:bookmarkStart w:id=\"1\" w:name=\"mark\"/>" + plain_paragraph(-2) + "<w:bookmarkEnd w:id=\"1\"/>",
      // A drop-cap letter joins the paragraph after it.
      "<w:p><w:pPr><w:framePr w:dropCap=\"drop\" w:lines=\"3\"/></w:pPr><w:r><w:t>D</w:t></w:r></w:p>" +
          plain_paragraph(-3),
      // A moved paragraph mark after a closed move range is no part of the
      // move.
      "<w:moveToRangeStart w:id=\"11\" w:name=\"move1\"/><w:p><w:moveTo w:id=\"12\" w:author=\"A\">"
      "<w:r><w:t>arrived</w:t></w:r></w:moveTo></w:p><w:moveToRangeEnd w:id=\"11\"/>"
      "<w:moveFromRangeStart w:id=\"7\" w:name=\"move1\"/><w:p><w:moveFrom w:id=\"8\" w:author=\"A\">"
      "<w:r><w:t>moved</w:t></w:r></w:moveFrom></w:p><w:moveFromRangeEnd w:id=\"7\"/>" +
          plain_paragraph(-4) +
          "<w:p><w:pPr><w:rPr><w:moveFrom w:id=\"9\" w:author=\"A\"/></w:rPr></w:pPr><w:r><w:t>x</w:t></w:r></w:p>",
      "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>cell</w:t></w:r></w:p><w:p><w:r><w:t>two</w:t></w:r></w:p></w:tc></w:tr>"
      "</w:tbl>",
      "<w:p><w:ins w:id=\"5\" w:author=\"A\"><w:r><w:t>new</w:t></w:r></w:ins></w:p>",
      "<w:p><w:pPr><w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/></w:sectPr></w:pPr></w:p>",
      "<w:p><w:fldSimple w:instr=\" PAGE \"><w:r><w:t>1</w:t></w:r></w:fldSimple></w:p>",
      "<w:p><w:hyperlink w:anchor=\"mark\"><w:r><w:t>to the mark</w:t></w:r></w:hyperlink><w:proofErr/></w:p>",
      // Markup that holds what looks like a child.
      "<!-- <w:p><w:r><w:t>in a comment</w:t></w:r></w:p> -->",
      "<w:p w:rsidR=\"a>b<w:p>\"><w:r><w:t>quoted</w:t></w:r></w:p>",
      "<?keep <w:p> ?>",
      "\n  &amp; text between children &#65; \n",
      "<w:p xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:r><w:t>again</w:t></w:r></w:p>",
      "<p xmlns=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><r><t>default</t></r></p>",
  };
  return pieces;
}

std::string long_body() {
  std::string body;
  int n = 0;
  for (int round = 0; round < 12; ++round) {
    for (const std::string& piece : body_pieces()) {
      for (int k = 0; k < 3; ++k) body += plain_paragraph(n++);
      body += piece;
    }
  }
  body += "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr>";
  return body;
}

std::string document_xml(const std::string& body) {
  std::string root = "<?xml version=\"1.0\"?><w:document";
  for (const auto& [name, uri] : document_namespace_attrs()) root += " " + name + "=\"" + uri + "\"";
  return root + "><w:body>" + body + "</w:body></w:document>";
}

std::string outcome(const std::expected<XmlElement, DocxError>& tree) {
  return tree ? "tree" : "error: " + tree.error().text();
}

TEST(XmlTreeInSlices, ReadsAsOnePass) {
  const std::string xml = document_xml(long_body());
  ASSERT_GT(xml.size(), 150'000u);
  const auto one = parse_xml_tree(xml);
  ASSERT_TRUE(one) << one.error().text();
  for (std::size_t threads : {std::size_t(1), std::size_t(2), kThreads, std::size_t(0)}) {
    SCOPED_TRACE(threads);
    const auto sliced = parse_xml_tree_in_slices(xml, threads);
    ASSERT_TRUE(sliced) << sliced.error().text();
    EXPECT_TRUE(*sliced == *one);
  }
}

TEST(XmlTreeInSlices, FaultsAsOnePass) {
  const std::string body = long_body();
  struct Fault {
    const char* what;
    std::string text;
  };
  const Fault faults[] = {
      {"a byte that is no UTF-8", "\xFF"},
      {"a bad element name", "<1x/>"},
      {"an attribute value left open", "<w:r w:x=\"open>"},
      {"a comment left open", "<!-- open"},
      {"the body closed early", "</w:t></w:r></w:p></w:body>"},
      {"a stray end tag", "</w:t></w:r></w:p></w:body></w:document></w:x>"},
      {"nesting too deep", [] {
         std::string deep;
         for (int i = 0; i < 300; ++i) deep += "<w:x>";
         return deep;
       }()},
  };
  for (const Fault& f : faults) {
    for (double at : {0.05, 0.5, 0.97}) {
      SCOPED_TRACE(std::string(f.what) + " at " + std::to_string(at));
      // Within a text, where a slice's reading is under way.
      const std::size_t pos = body.find("<w:t", std::size_t(double(body.size()) * at));
      ASSERT_NE(pos, std::string::npos);
      const std::size_t inside = body.find('>', pos) + 1;
      const std::string xml = document_xml(body.substr(0, inside) + f.text + body.substr(inside));
      const auto one = parse_xml_tree(xml);
      const auto sliced = parse_xml_tree_in_slices(xml, kThreads);
      ASSERT_EQ(outcome(sliced), outcome(one));
      if (one) EXPECT_TRUE(*sliced == *one);
    }
  }
}

std::string json_of(const std::expected<word::Document, DocxError>& doc) {
  if (!doc) return "error: " + doc.error().text();
  return word::document_to_json(*doc).value_or("no JSON");
}

std::string fixture(const std::string& name) { return test::file_bytes(std::string(TAVIX_DOCX_FIXTURES) + "/" + name); }

TEST(DocxReadThreads, EveryCoreReadsAsOnePass) {
  const std::string files[] = {fixture("long-300-pages.docx"), test::docx_with_body(long_body())};
  for (const std::string& bytes : files) {
    const std::string one = json_of(open_docx(bytes, nullptr, DocxReadOptions{1}));
    ASSERT_FALSE(one.starts_with("error")) << one;
    for (std::size_t threads : {kThreads, std::size_t(0)}) {
      SCOPED_TRACE(threads);
      EXPECT_EQ(json_of(open_docx(bytes, nullptr, DocxReadOptions{threads})), one);
    }
  }
}

TEST(DocxReadThreads, CarriedStateReadsAsOnePass) {
  // What the pieces leave behind shows in the document: the field's result
  // holds the paragraph inside it, the marks and the joined letter stand
  // where one pass puts them.
  const auto doc = open_docx(test::docx_with_body(long_body()), nullptr, DocxReadOptions{kThreads});
  ASSERT_TRUE(doc) << doc.error().text();
  std::size_t joined = 0, marks = 0;
  for (const auto& block : doc->body) {
    const word::Paragraph* p = block->para();
    if (!p) continue;
    if (p->props->drop_cap && p->text.starts_with("DParagraph -3")) ++joined;
    for (const auto& o : p->objects) {
      if (o.is<word::InlineObject::BookmarkStart>()) ++marks;
    }
  }
  EXPECT_EQ(joined, 12u);
  EXPECT_EQ(marks, 12u);
}

}  // namespace
}  // namespace tavix
