/*
 * Tests the reader from package bytes to the document model. Many tests put small XML strings into
 * a Docx value, which zips them with the fixed package parts and opens the result; the assertions
 * then look at the paragraphs, tables, styles, settings and warnings that come out. Broken,
 * oversized and password-protected input has its own tests, and several tests go one step past a
 * bound to see what is kept. The last group reads files from a fixture folder and compares what
 * was read with text that LibreOffice and pandoc gave for them.
 */
#include "word/docx/docx_reader.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "word/docx/detail/read/docx_text_summary.h"
#include "word/docx/encrypted_package.h"
#include "common/files/tests/file_bytes.h"
#include "common/text/tests/expect_results.h"

namespace tavix {
namespace {

// The paragraph's one inline object when it is a T; a failure of the test
// when the paragraph holds another count of objects.
template <class T>
const T* only_object(const word::Paragraph& p) {
  EXPECT_EQ(p.objects.size(), 1u);
  return p.objects.size() == 1 ? p.objects[0].template as<T>() : nullptr;
}

using word::InlineObject;

// Both prefixes are bound on the root element, so the inner XML can use w: names and r:id without
// declarations of its own.
const char* const kW = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                       "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";

// type is just the last segment of an office relationship type, such as styles. Targets are
// written as internal ones; settings_of() writes its external one by hand.
std::string rels(const std::vector<std::tuple<std::string, std::string, std::string>>& list) {
  std::string out = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  for (const auto& [id, type, target] : list) {
    out += "<Relationship Id=\"" + id + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/" +
           type + "\" Target=\"" + target + "\"/>";
  }
  return out + "</Relationships>";
}

// A package of the given parts; "document" is the body's inner XML.
struct Docx {
  std::string body;
  std::vector<std::pair<std::string, std::string>> parts;
  std::vector<std::tuple<std::string, std::string, std::string>> doc_rels;
  // Used for the opening and the closing tag, so a test can swap the root element and still have
  // well-formed XML.
  std::string root = "w:document";

  // The caller's parts come after the four fixed ones. doc_rels belongs to the main document
  // alone; a part with relationships of its own needs its .rels file among the parts.
  std::string bytes() const {
    std::vector<std::pair<std::string, std::string>> all = {
        {"[Content_Types].xml", "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
        {"_rels/.rels", rels({{"rId1", "officeDocument", "word/document.xml"}})},
        {"word/document.xml", "<" + root + " " + kW + "><w:body>" + body + "</w:body></" + root + ">"},
        {"word/_rels/document.xml.rels", rels(doc_rels)}};
    all.insert(all.end(), parts.begin(), parts.end());
    return *write_package(all);
  }
  // A failed open is reported as a test failure and gives an empty document, so this is for input
  // that must open. Tests of errors call open_docx on bytes().
  word::Document read(DocxReadLog* log = nullptr) const {
    auto doc = open_docx(bytes(), log);
    EXPECT_TRUE(doc.has_value()) << (doc ? "" : doc.error().text());
    return doc ? std::move(*doc) : word::Document();
  }
};

std::string part_xml(std::string_view root, std::string_view inner) {
  return "<" + std::string(root) + " " + kW + ">" + std::string(inner) + "</" + std::string(root) + ">";
}

// Block i has to be a paragraph, because the pointer from para() is used without a check. A table
// at that index must be reached through table() instead.
const word::Paragraph& para(const word::Document& doc, std::size_t i) { return *doc.body.at(i)->para(); }

// Returns a view into the argument, so the string has to outlive it. Spaces and tabs go, line ends
// stay.
std::string_view trim_view(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

using test::file_bytes;

// Case doesn't matter, but the extension has to come without its dot and without spaces around it.
TEST(DocxOpen, KindFromExtension) {
  expect_results<std::string_view, std::optional<DocxKind>>(docx_kind_from_extension, {
      {"docx", DocxKind::Docx}, {"DOCM", DocxKind::Docm}, {"Dotx", DocxKind::Dotx}, {"dotm", DocxKind::Dotm},
      {".docx", std::nullopt},  {"doc", std::nullopt},     {"docx ", std::nullopt},  {"", std::nullopt}});
}

TEST(DocxOpen, FatalErrorsHaveTheirTexts) {
  Docx wrong_root;
  wrong_root.root = "w:glossaryDocument";
  Docx body_root;
  body_root.root = "w:body";
  auto no_main = *write_package({{"[Content_Types].xml", "<Types/>"}, {"word/other.xml", "<x/>"}});
  auto malformed = *write_package({{"word/document.xml", "<w:document " + std::string(kW) + "><w:body>"}});
  auto truncated = Docx{"<w:p/>"}.bytes();
  // A zip keeps its directory at the end, so cutting off the second half removes it and the
  // package can't be listed.
  truncated.resize(truncated.size() / 2);
  struct Case {
    std::string name;
    std::string bytes;
    std::string text;
  } cases[] = {
      {"missing main part", no_main, "missing part: word/document.xml"},
      {"glossary root", wrong_root.bytes(), "not a Word document: root element is w:glossaryDocument"},
      {"body root", body_root.bytes(), "not a Word document: root element is w:body"},
      {"not a zip", "hello, world", ""},
      {"truncated zip", truncated, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto doc = open_docx(c.bytes);
    ASSERT_FALSE(doc.has_value());
    // An empty text means that the case asks for failure alone and leaves the message open.
    if (!c.text.empty()) {
      EXPECT_EQ(doc.error().text(), c.text);
    }
  }
  // An unclosed body is read tolerantly, never half-failed.
  EXPECT_TRUE(open_docx(malformed).has_value());
}

// The limit is 1 GiB, 1073741824 bytes, and the mapping is one byte longer. The whole view fails
// for its size. The view cut to the limit passes that check and fails for its content, which shows
// that the limit itself is allowed.
TEST(DocxOpen, WordXmlSizeLimitAndKind) {
  const std::size_t size = kMaxWordXmlBytes + 1;
  // Untouched pages of an anonymous mapping cost no memory; the content
  // starts with an element so that the accepted size is sniffed at once.
  void* region = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  ASSERT_NE(region, MAP_FAILED);
  std::memcpy(region, "<x/>", 4);
  const std::string_view huge(static_cast<const char*>(region), size);
  auto over = open_word_xml(huge);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().text(), "limit exceeded: XML file of 1073741825 bytes");
  auto at = open_word_xml(huge.substr(0, kMaxWordXmlBytes));
  ASSERT_FALSE(at);
  EXPECT_EQ(at.error().kind, DocxErrorKind::NotWordXml);
  munmap(region, size);
  auto xhtml = open_word_xml("<html xmlns=\"http://www.w3.org/1999/xhtml\"><body/></html>");
  ASSERT_FALSE(xhtml);
  EXPECT_EQ(xhtml.error().text(), "not a Word XML document");
}

TEST(DocxOpen, EncryptedPackage) {
  const std::string plain = Docx{"<w:p><w:r><w:t>secret text</w:t></w:r></w:p>"}.bytes();
  // The spin count sets how often the password hash is repeated, so 1000 keeps each attempt to
  // open the file short.
  const auto file = encrypt_package_with_spin_count(plain, "Segreto", 1000);
  ASSERT_TRUE(file);
  auto none = open_docx(*file);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().text(), "this document is protected with a password");
  auto wrong = open_docx_with_password(*file, "sbagliata");
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error().text(), "the password is incorrect");
  auto right = open_docx_with_password(*file, "Segreto");
  ASSERT_TRUE(right) << right.error().text();
  EXPECT_EQ(para(*right, 0).text, "secret text");
  // A plain package ignores the password.
  auto plain_doc = open_docx_with_password(plain, "anything");
  ASSERT_TRUE(plain_doc);
  EXPECT_EQ(para(*plain_doc, 0).text, "secret text");
}

// The body is made to end with a paragraph, so a table alone yields two blocks and a missing body
// yields one. A table with a grid but no rows is dropped and leaves just the paragraph behind it.
TEST(DocxRead, BodyShapes) {
  struct Case {
    std::string name;
    std::string document;
    std::size_t blocks;
    bool last_is_empty_paragraph;
  } cases[] = {
      {"only a table gets a trailing paragraph",
       "<w:body><w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl></w:body>", 2, true},
      {"no body gives one empty paragraph", "", 1, true},
      {"a grid without rows is no table", "<w:body><w:tbl><w:tblGrid><w:gridCol w:w=\"100\"/></w:tblGrid></w:tbl>"
                                          "<w:p><w:r><w:t>x</w:t></w:r></w:p></w:body>", 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The package holds the main part and nothing else, neither content types nor relationships,
    // and is still opened by the part's usual name.
    auto bytes = *write_package({{"word/document.xml", "<w:document " + std::string(kW) + ">" + c.document + "</w:document>"}});
    auto doc = open_docx(bytes);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->body.size(), c.blocks);
    const word::Paragraph* last = doc->body.back()->para();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->text.empty(), c.last_is_empty_paragraph);
    // check_document gives a value when the document breaks a rule of the model, so no value is
    // the good outcome here and in the tests below.
    EXPECT_FALSE(word::check_document(*doc).has_value());
  }
}

TEST(DocxRead, UnreadableStylesWarnAndKeepBuiltIns) {
  Docx d{"<w:p><w:r><w:t>x</w:t></w:r></w:p>"};
  d.doc_rels = {{"rId1", "styles", "styles.xml"}};
  d.parts = {{"word/styles.xml", std::string("\xEF\xBB\xBF<w:styles ") + kW + "><<<"}};
  DocxReadLog log;
  auto doc = d.read(&log);
  ASSERT_EQ(log.warnings.size(), 1u);
  EXPECT_TRUE(log.warnings[0].starts_with("docx: ignoring unreadable styles: malformed XML"));
  // Styles that can't be read leave the built-in ones in place, so Normal can still be looked up.
  EXPECT_NE(doc.styles->get("Normal"), nullptr);
}

TEST(DocxRead, Fields) {
  const std::string begin = "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>";
  const std::string sep = "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>";
  const std::string end = "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
  auto instr = [](std::string t) { return "<w:r><w:instrText xml:space=\"preserve\">" + t + "</w:instrText></w:r>"; };
  auto text = [](std::string t) { return "<w:r><w:t>" + t + "</w:t></w:r>"; };
  Docx d;
  d.body = "<w:p>" + begin + instr(" PAGE ") + sep + text("3") + end + "</w:p>" +
           "<w:p>" + begin + instr("TOC \\o") + sep + text("Entry") + end + "</w:p>" +
           "<w:p>" + begin + instr("IF ") + begin + instr("MERGEFIELD name") + sep + text("Anna") + end +
           instr(" = \"Anna\" yes no") + sep + text("yes") + end + "</w:p>" +
           "<w:p><w:fldSimple w:instr=\" DATE \"><w:r><w:t>today</w:t></w:r></w:fldSimple></w:p>" +
           "<w:p>" + begin + instr("PAGE") + "<w:r><w:br/></w:r>" + sep + text("7") + end + "</w:p>";
  auto doc = d.read();
  const auto& page = para(doc, 0);
  const auto* f = only_object<InlineObject::Field>(page);
  ASSERT_TRUE(f);
  // Spaces around the instruction are trimmed and the result moves into the field, which leaves
  // the paragraph's text with just the object marker.
  EXPECT_EQ(f->instr, "PAGE");
  EXPECT_EQ(f->result, "3");
  EXPECT_EQ(page.text, word::OBJECT_MARKER);

  const auto& toc = para(doc, 1);
  // A table of contents isn't folded into one object here: a start and an end enclose its result,
  // which stays ordinary text of the paragraph.
  ASSERT_EQ(toc.objects.size(), 2u);
  EXPECT_TRUE(toc.objects[0].is<InlineObject::FieldStart>());
  EXPECT_TRUE(toc.objects[1].is<InlineObject::FieldEnd>());
  EXPECT_EQ(toc.visible_text(), "Entry");

  const auto& nested = para(doc, 2);
  const auto* iff = only_object<InlineObject::Field>(nested);
  ASSERT_TRUE(iff);
  // The inner field's result takes its place in the outer instruction: IF, then Anna from the
  // MERGEFIELD, then the rest. The inner instruction is gone, and the paragraph holds one object.
  EXPECT_EQ(iff->instr, "IF Anna = \"Anna\" yes no");
  EXPECT_EQ(iff->result, "yes");

  const auto* date = para(doc, 3).objects.at(0).as<InlineObject::Field>();
  ASSERT_TRUE(date);
  EXPECT_EQ(date->instr, "DATE");
  EXPECT_EQ(date->result, "today");
  // A break inside an instruction is dropped.
  EXPECT_EQ(para(doc, 4).visible_text(), "7");
}

// A result that runs over a paragraph end isn't stored in the inline object. The field stays in
// the first paragraph with an empty result, and the words first and second remain as plain text
// where they stood.
TEST(DocxRead, FieldAcrossParagraphs) {
  Docx d;
  d.body = "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>REF x</w:instrText></w:r>"
           "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>first</w:t></w:r></w:p>"
           "<w:p><w:r><w:t>second</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>";
  auto doc = d.read();
  const auto& first = para(doc, 0);
  ASSERT_EQ(first.objects.size(), 1u);
  EXPECT_EQ(first.objects[0].as<InlineObject::Field>()->result, "");
  EXPECT_EQ(first.visible_text(), "first");
  EXPECT_EQ(para(doc, 1).text, "second");
}

TEST(DocxRead, FieldNestingBeyondTheStackStaysBalanced) {
  std::string p = "<w:p>";
  // 33 fields are opened before any is closed, with one separator in the innermost. Ends beyond
  // the stack have to be matched with begins that were not stacked; otherwise field state could
  // still be open in the next paragraph and swallow its text.
  for (int i = 0; i < 33; ++i) p += "<w:r><w:fldChar w:fldCharType=\"begin\"/><w:instrText>QUOTE</w:instrText></w:r>";
  p += "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>x</w:t></w:r>";
  for (int i = 0; i < 33; ++i) p += "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
  p += "</w:p><w:p><w:r><w:t>after</w:t></w:r></w:p>";
  auto doc = Docx{p}.read();
  EXPECT_EQ(para(doc, 1).text, "after");
  EXPECT_FALSE(word::check_document(doc).has_value());
}

// The part without a name is skipped, the repeated type is stored once and the unknown type bogus
// is left out. The bookmark's end carries just an id in the source, so its name has to come from
// the start with the same id.
TEST(DocxRead, Glossary) {
  Docx d{"<w:p><w:bookmarkStart w:id=\"1\" w:name=\"main\"/><w:r><w:t>x</w:t></w:r><w:bookmarkEnd w:id=\"1\"/></w:p>"};
  d.doc_rels = {{"rId1", "glossaryDocument", "glossary/document.xml"}};
  d.parts = {{"word/glossary/document.xml",
              part_xml("w:glossaryDocument",
                       "<w:docParts><w:docPart><w:docPartPr><w:name w:val=\"Sign\"/><w:types><w:type w:val=\"normal\"/>"
                       "<w:type w:val=\"normal\"/><w:type w:val=\"bogus\"/></w:types></w:docPartPr>"
                       "<w:docPartBody><w:p/></w:docPartBody></w:docPart>"
                       "<w:docPart><w:docPartBody><w:p/></w:docPartBody></w:docPart></w:docParts>")}};
  auto doc = d.read();
  ASSERT_EQ(doc.glossary.size(), 1u);
  EXPECT_EQ(doc.glossary[0].name, "Sign");
  EXPECT_EQ(doc.glossary[0].types, std::vector<std::string>{"normal"});
  EXPECT_EQ(doc.glossary[0].blocks.size(), 1u);
  EXPECT_EQ(para(doc, 0).objects.back().as<InlineObject::BookmarkEnd>()->name, "main");
}

// The boxes are joined by the id of the text box that holds the content: seq 1 becomes the next
// one after id 7. The link with seq 0 doesn't join the chain and stays a text box without a story.
TEST(DocxRead, LinkedTextBoxesChain) {
  auto shape = [](std::string inner) {
    return "<w:r><w:drawing><wp:inline xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\">"
           "<wp:extent cx=\"12700\" cy=\"12700\"/><a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">"
           "<a:graphicData><wps:wsp xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\">" +
           inner + "</wps:wsp></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>";
  };
  Docx d;
  d.body = "<w:p>" + shape("<wps:txbx id=\"7\"><w:txbxContent><w:p><w:r><w:t>flow</w:t></w:r></w:p></w:txbxContent></wps:txbx>") +
           shape("<wps:linkedTxbx id=\"7\" seq=\"1\"/>") + shape("<wps:linkedTxbx id=\"7\" seq=\"0\"/>") + "</w:p>";
  auto doc = d.read();
  const auto& p = para(doc, 0);
  ASSERT_EQ(p.objects.size(), 3u);
  const auto* first = p.objects[0].as<InlineObject::Shape>();
  const auto* second = p.objects[1].as<InlineObject::Shape>();
  const auto* third = p.objects[2].as<InlineObject::Shape>();
  ASSERT_TRUE(first && second && third);
  ASSERT_TRUE(first->story && second->story);
  EXPECT_EQ(doc.parts.at(*first->story).body.next, second->story);
  EXPECT_EQ(third->kind, word::ShapeKind::TextBox);
  EXPECT_FALSE(third->story.has_value());
}

// Sizes are in half points: 20 and 10 give a base of 10 points and a ruby of 5. No raise is
// written, and the reader sets one of 9 here. A ruby with a base alone turns into plain text, and
// one with a ruby text alone disappears, so the paragraph ends with one object.
TEST(DocxRead, Ruby) {
  Docx d;
  d.body = "<w:p><w:r><w:ruby><w:rubyPr><w:hps w:val=\"10\"/><w:hpsBaseText w:val=\"20\"/></w:rubyPr>"
           "<w:rt><w:r><w:t>kan</w:t></w:r></w:rt><w:rubyBase><w:r><w:t>漢</w:t></w:r></w:rubyBase></w:ruby></w:r>"
           "<w:r><w:ruby><w:rubyBase><w:r><w:t>only</w:t></w:r></w:rubyBase></w:ruby></w:r>"
           "<w:r><w:ruby><w:rt><w:r><w:t>lost</w:t></w:r></w:rt></w:ruby></w:r></w:p>";
  auto doc = d.read();
  const auto& p = para(doc, 0);
  const auto* ruby = only_object<InlineObject::Ruby>(p);
  ASSERT_TRUE(ruby);
  EXPECT_EQ(ruby->base, "漢");
  EXPECT_EQ(ruby->ruby, "kan");
  EXPECT_FLOAT_EQ(ruby->base_size, 10);
  EXPECT_FLOAT_EQ(ruby->size, 5);
  EXPECT_FLOAT_EQ(ruby->raise, 9);
  EXPECT_EQ(p.visible_text(), "漢only");
}

// When the field's end is the last thing in its paragraph, the whole table of contents is folded
// into one Field placed on the heading before it. The entry paragraphs lose their start and end
// objects but keep their text.
TEST(DocxRead, TableOfContentsAnchorsAtItsHeading) {
  auto toc = [](std::string tail) {
    return "<w:p><w:pPr><w:pStyle w:val=\"TOCHeading\"/></w:pPr><w:r><w:t>Contents</w:t></w:r></w:p>"
           "<w:p><w:pPr><w:pStyle w:val=\"TOC1\"/></w:pPr><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>"
           "<w:r><w:instrText>TOC \\o</w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>"
           "<w:r><w:t>One</w:t></w:r></w:p>"
           "<w:p><w:pPr><w:pStyle w:val=\"TOC2\"/></w:pPr><w:r><w:t>Two</w:t></w:r>"
           "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>" + tail + "</w:p><w:p><w:r><w:t>Body</w:t></w:r></w:p>";
  };
  auto anchored = Docx{toc("")}.read();
  const auto& heading = para(anchored, 0);
  ASSERT_EQ(heading.objects.size(), 1u);
  EXPECT_EQ(heading.objects[0].as<InlineObject::Field>()->instr, "TOC \\o");
  EXPECT_TRUE(para(anchored, 1).objects.empty());
  EXPECT_TRUE(para(anchored, 2).objects.empty());
  EXPECT_EQ(para(anchored, 2).text, "Two");
  // A field that ends inside its last paragraph stays as read.
  auto kept = Docx{toc("<w:r><w:t>more</w:t></w:r>")}.read();
  EXPECT_TRUE(para(kept, 0).objects.empty());
  EXPECT_TRUE(para(kept, 1).objects.at(0).is<InlineObject::FieldStart>());
  EXPECT_FALSE(word::check_document(anchored).has_value());
}

// hMerge without a value continues the cell on its left, so three cells become one with a span of
// 3 whose first block is still the first cell's. That table has no grid, and three columns are
// made for it.
TEST(DocxRead, TablesMergeAndBounds) {
  std::string cells;
  for (int i = 0; i < 70; ++i) cells += "<w:tc><w:p><w:r><w:t>c</w:t></w:r></w:p></w:tc>";
  Docx d;
  d.body = "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>one</w:t></w:r></w:p></w:tc>"
           "<w:tc><w:tcPr><w:hMerge/></w:tcPr><w:p><w:r><w:t>two</w:t></w:r></w:p></w:tc>"
           "<w:tc><w:tcPr><w:hMerge/></w:tcPr><w:p/></w:tc></w:tr></w:tbl>"
           "<w:tbl><w:tblGrid><w:gridCol w:w=\"-5\"/><w:gridCol w:w=\"400000\"/></w:tblGrid><w:tr>" + cells +
           "</w:tr></w:tbl><w:p/>";
  auto doc = d.read();
  const word::Table* merged = doc.body.at(0)->table();
  ASSERT_TRUE(merged);
  ASSERT_EQ(merged->rows[0].cells.size(), 1u);
  EXPECT_EQ(merged->rows[0].cells[0].span(), 3u);
  EXPECT_EQ(merged->rows[0].cells[0].blocks[0]->para()->text, "one");
  EXPECT_EQ(merged->grid.size(), 3u);
  const word::Table* wide = doc.body.at(1)->table();
  ASSERT_TRUE(wide);
  // The 70 cells are cut to 63, yet the grid keeps its two written columns. Their widths are in
  // twips, 20 to the point: -5 is raised to 0, and 400000 would be 20000 points and is cut to
  // 14400.
  EXPECT_EQ(wide->rows[0].cells.size(), 63u);
  EXPECT_EQ(wide->grid, (std::vector<float>{0.0f, 14400.0f}));
}

// A table as the last block of a cell is followed by an added paragraph, just as at the end of the
// body.
TEST(DocxRead, CellsEndWithAParagraph) {
  auto doc = Docx{"<w:tbl><w:tr><w:tc><w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl></w:tc></w:tr></w:tbl>"}.read();
  const auto& cell = doc.body.at(0)->table()->rows[0].cells[0];
  ASSERT_EQ(cell.blocks.size(), 2u);
  EXPECT_TRUE(cell.blocks[1]->is_para());
  EXPECT_FALSE(word::check_document(doc).has_value());
}

// The first table's rows are cut to TABLE_MAX_ROWS. In the second, a span of 40 and a merged cell
// of 30 add up to 70, which is held at 63, the same bound as for the cells of a row.
TEST(DocxRead, RowAndSpanBounds) {
  std::string rows;
  for (int i = 0; i < 32'768; ++i) rows += "<w:tr><w:tc><w:p/></w:tc></w:tr>";
  Docx d;
  d.body = "<w:tbl>" + rows + "</w:tbl><w:tbl><w:tr><w:tc><w:tcPr><w:gridSpan w:val=\"40\"/></w:tcPr><w:p/></w:tc>"
           "<w:tc><w:tcPr><w:gridSpan w:val=\"30\"/><w:hMerge/></w:tcPr><w:p/></w:tc></w:tr></w:tbl><w:p/>";
  auto doc = d.read();
  EXPECT_EQ(doc.body.at(0)->table()->rows.size(), word::TABLE_MAX_ROWS);
  EXPECT_EQ(doc.body.at(1)->table()->rows[0].cells.at(0).props->span, 63u);
}

TEST(DocxRead, DeepTablesFlattenToText) {
  std::string open, close;
  for (int i = 0; i < 30; ++i) {
    open += "<w:tbl><w:tr><w:tc>";
    close = "</w:tc></w:tr></w:tbl>" + close;
  }
  auto doc = Docx{open + "<w:p><w:r><w:t>deep&#9;x&#10;y</w:t></w:r></w:p>" + close}.read();
  const word::Block* b = doc.body.at(0).get();
  int depth = 0;
  while (const word::Table* t = b->table()) {
    ++depth;
    b = t->rows[0].cells[0].blocks[0].get();
  }
  EXPECT_EQ(depth, 17);  // the model's deepest nesting; deeper tables keep their text
  // The text from below the depth limit ends up in a paragraph. A tab character survives in it,
  // while a line feed turns into a space.
  EXPECT_EQ(b->para()->text, "deep\tx y");
  EXPECT_FALSE(word::check_document(doc).has_value());
}

TEST(DocxRead, NotesCommentsAndMarks) {
  Docx d;
  d.doc_rels = {{"rId1", "footnotes", "footnotes.xml"}, {"rId2", "comments", "comments.xml"}};
  d.parts = {{"word/footnotes.xml",
              part_xml("w:footnotes",
                       "<w:footnote w:type=\"separator\" w:id=\"-1\"><w:p><w:r><w:separator/></w:r></w:p></w:footnote>"
                       "<w:footnote w:type=\"separator\" w:id=\"0\"><w:p><w:r><w:t>second</w:t></w:r></w:p></w:footnote>"
                       "<w:footnote w:id=\"1\"><w:p><w:r><w:footnoteRef/></w:r><w:r><w:t>note one</w:t></w:r></w:p></w:footnote>"
                       "<w:footnote w:id=\"x\"><w:p/></w:footnote>")},
             {"word/comments.xml",
              part_xml("w:comments", "<w:comment w:id=\"5\" w:author=\"Ada\"><w:p><w:r><w:t>remark</w:t></w:r></w:p></w:comment>")}};
  // The bookmark's marks stand between blocks in the source. The start moves to the front of the
  // next paragraph and the end to the back of the one before.
  d.body = "<w:bookmarkStart w:id=\"0\" w:name=\"top\"/>"
           "<w:p><w:commentRangeStart w:id=\"5\"/><w:r><w:t>text</w:t></w:r>"
           "<w:r><w:footnoteReference w:customMarkFollows=\"1\" w:id=\"1\"/><w:t>*</w:t><w:t>*</w:t></w:r>"
           "<w:r><w:footnoteReference w:id=\"9\"/></w:r><w:r><w:commentReference w:id=\"5\"/></w:r></w:p>"
           "<w:bookmarkEnd w:id=\"0\"/>";
  auto doc = d.read();
  const auto& p = para(doc, 0);
  // Two bookmark marks, two comment marks and one note reference. The comment has no range end, so
  // its reference closes it. The reference to footnote 9 finds no such note and leaves no object.
  ASSERT_EQ(p.objects.size(), 5u);
  EXPECT_EQ(p.objects[0].as<InlineObject::BookmarkStart>()->name, "top");
  EXPECT_TRUE(p.objects[1].is<InlineObject::CommentStart>());
  const auto* ref = p.objects[2].as<InlineObject::NoteRef>();
  ASSERT_TRUE(ref);
  // With customMarkFollows the text behind the reference in the same run is the mark, so the two
  // w:t pieces join to **.
  EXPECT_EQ(ref->custom, "**");
  EXPECT_TRUE(p.objects[3].is<InlineObject::CommentEnd>());
  EXPECT_EQ(p.objects[4].as<InlineObject::BookmarkEnd>()->name, "top");
  ASSERT_TRUE(doc.footnote_separators);
  // The first separator note wins: its paragraph has the one separator object, while the second,
  // with id 0, holds plain text.
  EXPECT_EQ(doc.footnote_separators->separator[0]->para()->objects.size(), 1u);
  const auto& note = doc.parts.at(ref->id);
  EXPECT_EQ(note.kind, word::PartKind::footnote);
  // The note's own number mark, from w:footnoteRef, is not part of its visible text.
  EXPECT_EQ(note.blocks[0]->para()->visible_text(), "note one");
  ASSERT_EQ(doc.comments.size(), 1u);
  EXPECT_EQ(doc.comments.begin()->second.author, "Ada");
}

// The extension parts are joined by keys: paraId AA leads from the comment to the durable id 1a2b,
// and that id leads to the UTC date. The durable id is stored in upper case, so its two spellings
// meet. The second comment with id 7 is dropped and the first stays.
TEST(DocxRead, CommentExtensions) {
  Docx d{"<w:p/>"};
  d.doc_rels = {{"rId1", "comments", "comments.xml"},
                {"rId2", "commentsExtended", "commentsExtended.xml"},
                {"rId3", "commentsIds", "commentsIds.xml"},
                {"rId4", "commentsExtensible", "commentsExtensible.xml"}};
  const std::string w14 = "xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\"";
  const std::string w15 = "xmlns:w15=\"http://schemas.microsoft.com/office/word/2012/wordml\"";
  const std::string cid = "xmlns:w16cid=\"http://schemas.microsoft.com/office/word/2016/wordml/cid\"";
  const std::string cex = "xmlns:w16cex=\"http://schemas.microsoft.com/office/word/2018/wordml/cex\"";
  d.parts = {
      {"word/comments.xml",
       part_xml("w:comments",
                "<w:comment w:id=\"7\" w:author=\"Ada\"><w:p " + w14 + " w14:paraId=\"AA\"/></w:comment>"
                "<w:comment w:id=\"7\" w:author=\"Dup\"><w:p/></w:comment>"
                "<w:comment w:id=\"x\" w:author=\"Bo\"><w:p " + w14 + " w14:paraId=\"BB\"/></w:comment>")},
      {"word/commentsExtended.xml",
       "<w15:commentsEx " + w15 + "><w15:commentEx w15:paraId=\"BB\" w15:paraIdParent=\"AA\" w15:done=\"1\"/>"
       "</w15:commentsEx>"},
      {"word/commentsIds.xml", "<w16cid:commentsIds " + cid + "><w16cid:commentId w16cid:paraId=\"AA\" "
                               "w16cid:durableId=\"1a2b\"/></w16cid:commentsIds>"},
      {"word/commentsExtensible.xml", "<w16cex:commentsExtensible " + cex + "><w16cex:commentExtensible "
                                      "w16cex:durableId=\"1A2B\" w16cex:dateUtc=\"2024-01-02T03:04:05Z\"/>"
                                      "</w16cex:commentsExtensible>"}};
  auto doc = d.read();
  ASSERT_EQ(doc.comments.size(), 2u);
  const auto& ada = doc.comments.at(7);
  EXPECT_EQ(ada.author, "Ada");
  EXPECT_EQ(ada.durable_id, "1A2B");
  EXPECT_EQ(ada.date_utc, "2024-01-02T03:04:05Z");
  const auto& bo = doc.comments.at(0);  // "x" is no number: the first free id
  EXPECT_EQ(bo.author, "Bo");
  // paraIdParent names a paragraph, AA, and is turned into the id of the comment that holds it.
  EXPECT_EQ(bo.parent, 7u);
  EXPECT_TRUE(bo.resolved);
}

// Notes and comments draw on one bound of 50,000 story parts. The footnotes fill it first, one of
// them is left out, and nothing remains for the comment.
TEST(DocxRead, StoryPartBound) {
  std::string notes;
  for (int i = 1; i <= 50'001; ++i) notes += "<w:footnote w:id=\"" + std::to_string(i) + "\"><w:p/></w:footnote>";
  Docx d{"<w:p/>"};
  d.doc_rels = {{"rId1", "footnotes", "footnotes.xml"}, {"rId2", "comments", "comments.xml"}};
  d.parts = {{"word/footnotes.xml", part_xml("w:footnotes", notes)},
             {"word/comments.xml", part_xml("w:comments", "<w:comment w:id=\"1\"><w:p/></w:comment>")}};
  auto doc = d.read();
  EXPECT_EQ(doc.parts.size(), 50'000u);
  EXPECT_TRUE(doc.comments.empty());
}

// Both insertions agree in author and date and share one record; with the deletion and the move
// that makes three. move1 has no moveTo range in the document, so no record gets a move name.
TEST(DocxRead, RevisionsShareRecordsAndMoveNamesNeedBothSides) {
  Docx d;
  d.body = "<w:p><w:ins w:author=\"A\" w:date=\"d\"><w:r><w:t>a</w:t></w:r></w:ins>"
           "<w:ins w:author=\"A\" w:date=\"d\"><w:del w:author=\"B\" w:date=\"d\"><w:r><w:delText>b</w:delText></w:r></w:del></w:ins>"
           "<w:moveFromRangeStart w:id=\"1\" w:name=\"move1\"/><w:moveFrom w:author=\"A\"><w:r><w:t>m</w:t></w:r></w:moveFrom>"
           "<w:moveFromRangeEnd w:id=\"1\"/></w:p>";
  auto doc = d.read();
  const auto& p = para(doc, 0);
  EXPECT_EQ(p.runs[0].props->ins, p.runs[1].props->ins);
  EXPECT_TRUE(p.runs[1].props->del.has_value());
  ASSERT_EQ(doc.revisions.size(), 3u);
  for (const auto& r : doc.revisions) EXPECT_FALSE(r.move_name.has_value());
}

TEST(DocxRead, StylesNumberingAndSections) {
  Docx d;
  d.doc_rels = {{"rId1", "styles", "styles.xml"}, {"rId2", "numbering", "numbering.xml"}, {"rId3", "header", "header1.xml"}};
  d.parts = {
      {"word/styles.xml",
       part_xml("w:styles",
                "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Standard\"><w:name w:val=\"Normal\"/></w:style>"
                "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/><w:basedOn w:val=\"Standard\"/>"
                "<w:pPr><w:outlineLvl w:val=\"0\"/></w:pPr></w:style>"
                "<w:style w:type=\"paragraph\" w:styleId=\"ListA\"><w:pPr><w:numPr><w:numId w:val=\"4\"/></w:numPr></w:pPr></w:style>")},
      {"word/numbering.xml",
       part_xml("w:numbering",
                "<w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/>"
                "<w:lvlText w:val=\"%1.\"/></w:lvl><w:lvl w:ilvl=\"1\"><w:start w:val=\"1\"/><w:numFmt w:val=\"lowerLetter\"/>"
                "<w:lvlText w:val=\"%2)\"/></w:lvl></w:abstractNum><w:num w:numId=\"4\"><w:abstractNumId w:val=\"0\"/></w:num>")},
      {"word/header1.xml", part_xml("w:hdr", "<w:p><w:r><w:t>head</w:t></w:r></w:p>")}};
  const std::string sect = "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rId3\"/>"
                           "<w:pgSz w:w=\"16838\" w:h=\"11906\" w:orient=\"landscape\"/><w:cols w:num=\"2\"/></w:sectPr>";
  d.body = "<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr><w:r><w:t>Title</w:t></w:r></w:p>"
           "<w:p><w:pPr><w:pStyle w:val=\"Standard\"/><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"4\"/></w:numPr></w:pPr><w:r><w:t>one</w:t></w:r></w:p>"
           "<w:p><w:pPr><w:pStyle w:val=\"ListA\"/><w:numPr><w:ilvl w:val=\"1\"/></w:numPr>" + sect + "</w:pPr><w:r><w:t>sub</w:t></w:r></w:p>"
           "<w:p><w:r><w:t>end</w:t></w:r></w:p>" + sect;
  auto doc = d.read();
  auto s = summarize_document_text(doc);
  ASSERT_EQ(s.paragraphs.size(), 4u);
  EXPECT_EQ(s.paragraphs[0].outline, 1u);
  // The summary gives a style's name, not its id: Standard is the id of the style named Normal.
  EXPECT_EQ(s.paragraphs[1].style, "Normal");
  EXPECT_EQ(s.paragraphs[1].list, "1.");
  // The label draws on two places: numId 4 comes from the style ListA and level 1 from the
  // paragraph itself. Level 1 counts in lower-case letters with the text %2), which gives a).
  EXPECT_EQ(s.paragraphs[2].list, "a)");
  // The w:sectPr inside a paragraph's properties ends the first section there. The one at the end
  // of the body describes the last.
  ASSERT_EQ(s.sections.size(), 2u);
  EXPECT_TRUE(s.sections[0].landscape);
  EXPECT_EQ(s.sections[0].columns, 2u);
  // Two sections naming one header part share one story.
  EXPECT_EQ(s.headers, std::vector<std::string>{"head"});
  EXPECT_EQ(doc.styles->get("Heading1")->name, "Heading 1");
}

// The summary's text form: every list in its place, texts escaped, empty
// lists as [].
TEST(DocxRead, TextSummaryJsonForm) {
  DocumentTextSummary s;
  s.paragraphs = {{"a\"b\n", "Normal", 2, "1."}, {"c", "", 0, ""}};
  s.tables = {{{"x", "y"}, {}}, {}};
  s.footnotes = {"f"};
  s.comments = {"c1", "c2"};
  s.footers = {"\t"};
  s.pictures = {{12.5f, 3}, {0, 1}};
  s.sections = {{595.5f, 842, true, 2}};
  // Numbers are written without needless decimals, so 842 and 12.5 stand as they are, and the
  // landscape flag becomes a word.
  EXPECT_EQ(document_text_json(s),
            "{\"paragraphs\": [{\"text\": \"a\\\"b\\n\", \"style\": \"Normal\", \"outline\": 2, \"list\": \"1.\"}, "
            "{\"text\": \"c\", \"style\": \"\", \"outline\": 0, \"list\": \"\"}], "
            "\"tables\": [[[\"x\", \"y\"], []], []], \"footnotes\": [\"f\"], \"endnotes\": [], "
            "\"comments\": [\"c1\", \"c2\"], \"headers\": [], \"footers\": [\"\\t\"], "
            "\"pictures\": [[12.5, 3], [0, 1]], "
            "\"sections\": [{\"page\": [595.5, 842], \"orientation\": \"landscape\", \"columns\": 2}]}");
  EXPECT_EQ(document_text_json({}),
            "{\"paragraphs\": [], \"tables\": [], \"footnotes\": [], \"endnotes\": [], \"comments\": [], "
            "\"headers\": [], \"footers\": [], \"pictures\": [], \"sections\": []}");
  // Control characters (a .doc's page break among them) and backslashes
  // come out as JSON escapes; the bytes of other characters as they are.
  DocumentTextSummary controls;
  // Form feed has a short escape, while 0x01 and 0x1F take the u form with four lower-case hex
  // digits. 0x7F lies outside the range that JSON requires to be escaped and goes out as it is.
  controls.headers = {"\x01\x0C\x1F\\\x7F\xC3\xA8"};
  EXPECT_EQ(document_text_json(controls),
            "{\"paragraphs\": [], \"tables\": [], \"footnotes\": [], \"endnotes\": [], \"comments\": [], "
            "\"headers\": [\"\\u0001\\f\\u001f\\\\\x7F\xC3\xA8\"], \"footers\": [], \"pictures\": [], \"sections\": []}");
}

// Values below 0 are raised to 0, and values over 4294967295, the largest in 32 bits, are held
// there. 32768 and 70000 are over the signed 16-bit range and must come through unchanged. Start
// and startOverride are read alike.
TEST(DocxRead, ListStartValuesKeepTheirWholeRange) {
  struct Case {
    std::string value;
    std::uint32_t want;
  };
  const Case cases[] = {{"0", 0},       {"-5", 0},          {"32767", 32767},           {"32768", 32768},
                        {"70000", 70000}, {"4294967295", 4294967295u}, {"99999999999", 4294967295u}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    Docx d{"<w:p/>"};
    d.doc_rels = {{"rId2", "numbering", "numbering.xml"}};
    d.parts = {{"word/numbering.xml",
                part_xml("w:numbering",
                         "<w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"" + c.value +
                             "\"/><w:numFmt w:val=\"decimal\"/><w:lvlText w:val=\"%1.\"/></w:lvl></w:abstractNum>"
                             "<w:num w:numId=\"4\"><w:abstractNumId w:val=\"0\"/><w:lvlOverride w:ilvl=\"0\">"
                             "<w:startOverride w:val=\"" + c.value + "\"/></w:lvlOverride></w:num>")}};
    auto doc = d.read();
    ASSERT_FALSE(doc.numbering->abstracts.empty());
    EXPECT_EQ(doc.numbering->abstracts[0].levels[0].start, c.want);
    ASSERT_EQ(doc.numbering->nums.size(), 1u);
    ASSERT_EQ(doc.numbering->nums[0].start_overrides.size(), 1u);
    EXPECT_EQ(doc.numbering->nums[0].start_overrides[0].second, c.want);
  }
}

TEST(DocxRead, StyleCountIsBounded) {
  std::string styles;
  // The ids run from S0 to S10000, one more than the 10,000 styles that are read, so S9999 is the
  // last one found.
  for (int i = 0; i < 10'001; ++i) {
    styles += "<w:style w:type=\"paragraph\" w:styleId=\"S" + std::to_string(i) + "\"/>";
  }
  Docx d{"<w:p/>"};
  d.doc_rels = {{"rId1", "styles", "styles.xml"}};
  d.parts = {{"word/styles.xml", part_xml("w:styles", styles)}};
  auto doc = d.read();
  EXPECT_NE(doc.styles->get("S9999"), nullptr);
  EXPECT_EQ(doc.styles->get("S10000"), nullptr);
}

// The settings a settings part gives, the part holding `inner`.
word::Settings settings_of(std::string_view inner, word::Document* out = nullptr) {
  Docx d{"<w:p/>"};
  d.doc_rels = {{"rId1", "settings", "settings.xml"}};
  // The template relationship is in the package for every caller and is reached through the r:id
  // that inner gives. It is written out here because rels() can't mark a target as external.
  d.parts = {{"word/settings.xml", part_xml("w:settings", inner)},
             {"word/_rels/settings.xml.rels",
              "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
              "Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
              "attachedTemplate\" Target=\"file:///C:/Modelli/Lettera.dotx\" TargetMode=\"External\"/>"
              "</Relationships>"}};
  word::Document doc = d.read();
  // The settings are copied out before doc is moved away, since doc can't be relied on for its
  // contents after that.
  word::Settings s = doc.settings;
  if (out) *out = std::move(doc);
  return s;
}

TEST(DocxRead, SettingsZoomCompatAndLengths) {
  struct ZoomCase {
    std::string xml;
    std::optional<word::Zoom> zoom;
  };
  // The percentage may carry a percent sign and is held between 10 and 500. A plain 100 is stored
  // as no zoom at all, while a fit to the page width keeps 100 as its percentage.
  const std::vector<ZoomCase> zooms = {
      {"<w:zoom w:percent=\"250%\"/>", word::Zoom{250, std::nullopt}},
      {"<w:zoom w:percent=\"5\"/>", word::Zoom{10, std::nullopt}},
      {"<w:zoom w:percent=\"900\"/>", word::Zoom{500, std::nullopt}},
      {"<w:zoom w:val=\"bestFit\"/>", word::Zoom{100, word::ZoomFit::pageWidth}},
      {"<w:zoom w:percent=\"100\"/>", std::nullopt},
  };
  for (const ZoomCase& c : zooms) EXPECT_EQ(settings_of(c.xml).zoom, c.zoom) << c.xml;

  const std::string mode = "<w:compatSetting w:name=\"compatibilityMode\" w:uri=\"http://schemas.microsoft.com/office/word\" w:val=\"";
  // Without the setting the mode is 12. Values are held between 11 and 99, so 8 gives 11 and 150
  // gives 99, and a setting under another uri is passed over even when it comes first.
  const std::vector<std::pair<std::string, uint32_t>> modes = {
      {"", 12}, {mode + "15\"/>", 15}, {mode + "8\"/>", 11}, {mode + "150\"/>", 99},
      {"<w:compatSetting w:name=\"compatibilityMode\" w:uri=\"urn:other\" w:val=\"14\"/>" + mode + "13\"/>", 13}};
  for (const auto& [xml, expected] : modes)
    EXPECT_EQ(settings_of("<w:compat>" + xml + "</w:compat>").compat_mode, expected) << xml;
  EXPECT_EQ(settings_of("").compat_mode, 12u);

  // Lengths are in twips: 720 / 20 = 36 points and 360 / 20 = 18. The horizontal grid of 2 twips
  // is 0.1 points and is raised to 0.5, and the hyphen limit is held at 32767.
  word::Settings s = settings_of(
      "<w:compat><w:allowSpaceOfSameStyleInTable/><w:doNotUseHTMLParagraphAutoSpacing/></w:compat>"
      "<w:defaultTabStop w:val=\"720\"/><w:drawingGridHorizontalSpacing w:val=\"2\"/>"
      "<w:drawingGridVerticalSpacing w:val=\"360\"/><w:hyphenationZone w:val=\"0\"/>"
      "<w:consecutiveHyphenLimit w:val=\"99999\"/><w:doNotTrackMoves/>"
      "<w:attachedTemplate r:id=\"rId1\"/>");
  EXPECT_TRUE(s.allow_space_of_same_style_in_table);
  EXPECT_TRUE(s.sum_paragraph_spacing);
  EXPECT_FLOAT_EQ(s.default_tab, 36);
  EXPECT_FLOAT_EQ(s.grid_h, 0.5f);
  EXPECT_FLOAT_EQ(s.grid_v, 18);
  EXPECT_FLOAT_EQ(s.hyphenation_zone, 0);
  EXPECT_EQ(s.consecutive_hyphen_limit, 32767u);
  EXPECT_FALSE(s.track_moves);
  EXPECT_EQ(s.attached_template, "file:///C:/Modelli/Lettera.dotx");

  // A tab width of 0 falls back to 36 points, while 100000 twips, which are 5000 points, are cut
  // to 1584.
  EXPECT_FLOAT_EQ(settings_of("<w:defaultTabStop w:val=\"0\"/>").default_tab, 36);
  EXPECT_FLOAT_EQ(settings_of("<w:defaultTabStop w:val=\"100000\"/>").default_tab, 1584);
  // The element says not to track moves, so its value 0 leaves tracking on.
  EXPECT_TRUE(settings_of("<w:doNotTrackMoves w:val=\"0\"/>").track_moves);
  EXPECT_EQ(settings_of("<w:attachedTemplate r:id=\"rId9\"/>").attached_template, std::nullopt);
  // Later elements overwrite earlier ones.
  EXPECT_FALSE(settings_of("<w:trackRevisions/><w:trackRevisions w:val=\"false\"/>").track_changes);
}

TEST(DocxRead, SettingsProtection) {
  struct Case {
    std::string attrs;
    std::optional<std::string> protection;
    bool formatting;
  };
  // Nothing counts unless enforcement is on, and then the edit kind has to be a known one.
  // Formatting alone counts as protection of the kind none; an unknown kind with formatting off
  // gives no protection.
  const std::vector<Case> cases = {
      {"w:edit=\"readOnly\" w:enforcement=\"1\"", "readOnly", false},
      {"w:edit=\"readOnly\" w:enforcement=\"false\"", std::nullopt, false},
      {"w:enforcement=\"1\" w:formatting=\"1\"", "none", true},
      {"w:enforcement=\"1\"", std::nullopt, false},
      {"w:edit=\"everything\" w:enforcement=\"on\" w:formatting=\"off\"", std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attrs);
    word::Settings s = settings_of("<w:documentProtection " + c.attrs + "/>");
    EXPECT_EQ(s.protection, c.protection);
    EXPECT_EQ(s.protect_formatting, c.formatting);
  }
  // One byte over the 1024 that a value may have, so the hash is dropped while the other three
  // attributes stay.
  const std::string long_value(1025, 'A');
  word::Settings s = settings_of("<w:documentProtection w:edit=\"forms\" w:enforcement=\"1\" w:saltValue=\"c2FsdA==\" "
                                 "w:hashValue=\"" + long_value + "\" w:algorithmName=\"SHA-512\" w:spinCount=\"100000\"/>");
  const std::vector<std::pair<std::string, std::string>> hash = {
      {"w:algorithmName", "SHA-512"}, {"w:saltValue", "c2FsdA=="}, {"w:spinCount", "100000"}};
  EXPECT_EQ(s.protect_hash, hash) << "in the fixed order, a value over 1024 bytes left out";
}

TEST(DocxRead, SettingsKeptOnlyWithUnmodelledElements) {
  word::Document doc;
  // Zoom and the default tab stop are held by the model, so nothing more is kept for them. The
  // w:rsids of the second call has no place in it, and the original settings are then kept under
  // this key. Each call overwrites doc.
  settings_of("<w:zoom w:percent=\"120\"/><w:defaultTabStop w:val=\"720\"/>", &doc);
  EXPECT_FALSE(doc.passthrough.contains("pennavelo:settings.orig"));
  settings_of("<w:zoom w:percent=\"120\"/><w:rsids><w:rsidRoot w:val=\"00AB12CD\"/></w:rsids>", &doc);
  EXPECT_TRUE(doc.passthrough.contains("pennavelo:settings.orig"));
}

TEST(DocxRead, TableStyleRegions) {
  auto border = [](std::string_view side, std::string_view color) {
    return "<w:" + std::string(side) + " w:val=\"single\" w:sz=\"8\" w:space=\"0\" w:color=\"" + std::string(color) +
           "\"/>";
  };
  std::string regions;
  regions += "<w:tblStylePr w:type=\"firstRow\"><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:rPr><w:b/></w:rPr><w:tcPr>"
             "<w:tcBorders>" + border("bottom", "FF0000") + "</w:tcBorders><w:shd w:val=\"clear\" w:color=\"auto\" "
             "w:fill=\"4472C4\"/><w:vAlign w:val=\"bottom\"/></w:tcPr></w:tblStylePr>";
  regions += "<w:tblStylePr w:type=\"seCell\"><w:tcPr><w:vAlign w:val=\"middle\"/></w:tcPr></w:tblStylePr>";
  regions += "<w:tblStylePr w:type=\"upperHalf\"><w:rPr><w:i/></w:rPr></w:tblStylePr>";
  regions += "<w:tblStylePr w:type=\"wholeTable\"><w:rPr><w:i/></w:rPr><w:tblPr><w:tblBorders>" + border("top", "00FF00") +
             "</w:tblBorders></w:tblPr><w:tcPr><w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"EEEEEE\"/><w:vAlign "
             "w:val=\"center\"/></w:tcPr></w:tblStylePr>";
  // The style has a left border and a left cell margin of its own besides the regions, so the
  // checks can tell that the whole-table region replaces the borders while the margin stays.
  const std::string styles =
      "<w:style w:type=\"table\" w:styleId=\"Grid\"><w:name w:val=\"Grid\"/><w:tblPr><w:tblStyleRowBandSize "
      "w:val=\"5000\"/><w:tblBorders>" + border("left", "000000") + "</w:tblBorders><w:tblCellMar><w:left w:w=\"108\" "
      "w:type=\"dxa\"/></w:tblCellMar></w:tblPr>" + regions + "</w:style>"
      "<w:style w:type=\"table\" w:styleId=\"Plain\"><w:name w:val=\"Plain\"/><w:tblStylePr w:type=\"firstRow\"/>"
      "</w:style>";
  Docx d{"<w:p/>"};
  d.doc_rels = {{"rId1", "styles", "styles.xml"}};
  d.parts = {{"word/styles.xml", part_xml("w:styles", styles)}};
  auto doc = d.read();
  const word::Style* grid = doc.styles->get("Grid");
  ASSERT_NE(grid, nullptr);
  ASSERT_TRUE(grid->table);
  const word::TableStyleParts& parts = *grid->table;
  EXPECT_EQ(parts.band_size, 1000u);
  ASSERT_TRUE(parts.cell_margins);
  // 108 twips are 5.4 points, and index 1 holds the left margin.
  EXPECT_FLOAT_EQ((*parts.cell_margins)[1], 5.4f);
  // The whole-table region replaces the table's borders and fill and lays
  // its character properties over the style's.
  ASSERT_TRUE(parts.borders);
  ASSERT_TRUE(parts.borders->top);
  EXPECT_FALSE(parts.borders->left);
  EXPECT_EQ(parts.fill, word::Rgb(0xEE, 0xEE, 0xEE));
  EXPECT_EQ(grid->chr.italic, true);
  EXPECT_EQ(parts.part_format(word::TableRegion::WholeTable).v_align, word::CellVAlign::Center);
  // The firstRow region sets each property checked here itself, so nothing depends on what
  // part_format does with the whole-table values.
  const word::PartFormat first = parts.part_format(word::TableRegion::FirstRow);
  EXPECT_EQ(first.chr.bold, true);
  EXPECT_EQ(first.fill, word::Rgb(0x44, 0x72, 0xC4));
  EXPECT_EQ(first.align, word::Align::Center);
  EXPECT_EQ(first.v_align, word::CellVAlign::Bottom);
  ASSERT_TRUE(first.borders && first.borders->bottom);
  // "middle" is not a vertical alignment of a cell: it reads as top.
  EXPECT_EQ(parts.part_format(word::TableRegion::SeCell).v_align, word::CellVAlign::Top);
  // A style whose regions set nothing has no table parts.
  ASSERT_NE(doc.styles->get("Plain"), nullptr);
  EXPECT_FALSE(doc.styles->get("Plain")->table);
}

// The 64 regions of type upperHalf set nothing, but they count against the bound. The lastRow
// region behind them would give the style table parts if it were read.
TEST(DocxRead, TableStyleReadsAtMost64Regions) {
  std::string regions;
  for (int i = 0; i < 64; ++i) regions += "<w:tblStylePr w:type=\"upperHalf\"/>";
  regions += "<w:tblStylePr w:type=\"lastRow\"><w:rPr><w:b/></w:rPr></w:tblStylePr>";
  Docx d{"<w:p/>"};
  d.doc_rels = {{"rId1", "styles", "styles.xml"}};
  d.parts = {{"word/styles.xml",
              part_xml("w:styles", "<w:style w:type=\"table\" w:styleId=\"T\">" + regions + "</w:style>")}};
  auto doc = d.read();
  ASSERT_NE(doc.styles->get("T"), nullptr);
  EXPECT_FALSE(doc.styles->get("T")->table) << "the 65th region is not read";
}

// A control around whole paragraphs is stored as marks inside them: its start goes into the first
// paragraph and its end into the last.
TEST(DocxRead, ContentControlsAndEquations) {
  Docx d;
  d.body = "<w:sdt><w:sdtPr><w:tag w:val=\"outer\"/></w:sdtPr><w:sdtContent>"
           "<w:p><w:r><w:t>first</w:t></w:r></w:p><w:p><w:r><w:t>last</w:t></w:r></w:p></w:sdtContent></w:sdt>"
           "<w:p><w:r><w:t>a </w:t></w:r><w:sdt><w:sdtPr><w:showingPlcHdr/></w:sdtPr><w:sdtContent>"
           "<w:r><w:t xml:space=\"preserve\"> Click here </w:t></w:r></w:sdtContent></w:sdt>"
           "<w:sdt><w:sdtPr/></w:sdt></w:p>"
           "<w:p><m:oMath xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\">"
           "<m:r><w:rPr><w:color w:val=\"FF0000\"/></w:rPr><m:t>x</m:t></m:r></m:oMath></w:p>";
  auto doc = d.read();
  const auto& first = para(doc, 0);
  ASSERT_TRUE(first.objects.at(0).is<InlineObject::ControlStart>());
  EXPECT_EQ(first.objects[0].as<InlineObject::ControlStart>()->control->tag, "outer");
  EXPECT_TRUE(para(doc, 1).objects.back().is<InlineObject::ControlEnd>());
  const auto& inline_control = para(doc, 2);
  ASSERT_EQ(inline_control.objects.size(), 2u);  // the control without content leaves no trace
  // With showingPlcHdr set, the control's content is taken as its placeholder text, with the
  // spaces around it trimmed.
  EXPECT_EQ(inline_control.objects[0].as<InlineObject::ControlStart>()->control->placeholder_text, "Click here");
  const auto* eq = para(doc, 3).objects.at(0).as<InlineObject::Equation>();
  ASSERT_TRUE(eq);
  EXPECT_EQ(eq->linear, "x");
  // The colour sits in w:rPr inside the math run and is carried over to the paragraph's run that
  // stands for the equation.
  EXPECT_EQ(para(doc, 3).runs[0].props->color, word::Color::of(word::Rgb{0xFF, 0, 0}));
  EXPECT_FALSE(word::check_document(doc).has_value());
}

// ---- files made by other programs

struct Fixture {
  const char* name;
  const char* file;
};

// Brings an exported text to the form of our_lines(): the byte order mark, space around the lines,
// list labels and blank lines are removed. A label is cut just at the start of a line, so the
// leading space has to go first.
std::vector<std::string> lo_lines(const std::string& path) {
  std::string text = file_bytes(path);
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::string_view v = line;
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
    while (!v.empty() && (v.back() == ' ' || v.back() == '\r')) v.remove_suffix(1);
    // The list label LibreOffice writes before an item.
    for (std::string_view label : {"\xE2\x80\xA2 ", "1. ", "2. ", "a. "}) {
      if (v.starts_with(label)) v.remove_prefix(label.size());
    }
    // v points into line, which the next getline overwrites, so a copy is stored.
    if (!v.empty()) out.emplace_back(v);
  }
  return out;
}

// Deleted text is left out, trailing spaces are cut and blank paragraphs are dropped, so that the
// lines can be compared one to one with those of lo_lines().
std::vector<std::string> our_lines(const word::Document& doc) {
  std::vector<std::string> out;
  for (const auto& b : doc.body) {
    word::Block::for_each_paragraph(*b, [&](const word::Paragraph& p) {
      std::string t = p.visible_text_excluding(p.deleted_ranges());
      while (!t.empty() && t.back() == ' ') t.pop_back();
      if (!t.empty()) out.push_back(t);
    });
  }
  return out;
}

TEST(DocxFixtures, TextMatchesLibreOfficeReading) {
  // Where LibreOffice's text export differs by design: it writes note
  // citations and deleted text, and the page field's value on its own page.
  const std::map<std::string, std::string> known = {
      {"Plain body text with a footnote1 and an endnotei.", "Plain body text with a footnote and an endnote."},
      {"Body text with bold, italic and a link.1", "Body text with bold, italic and a link."},
      {"Page field: 0 of 4.", "Page field: 1 of 4."},
      {"Tracked inserted text and removed wordsgone.", "Tracked inserted text and gone."},
      {"A picture:", ""},
      {"Equation:", ""},
      {"Inline math  and display math:", "Inline math e^(iπ)+1=0 and display math:"},
  };
  for (const char* name : {"writer-features", "pandoc-features"}) {
    SCOPED_TRACE(name);
    const std::string base = std::string(TAVIX_DOCX_FIXTURES) + "/" + name;
    auto doc = open_docx(file_bytes(base + ".docx"));
    ASSERT_TRUE(doc) << doc.error().text();
    auto ours = our_lines(*doc);
    std::vector<std::string> theirs;
    for (auto& line : lo_lines(base + ".lo.txt")) {
      // The keys are lines as lo_lines() leaves them. A line found here is replaced by the text
      // beside it, and an empty replacement leaves the line out; the same lines are erased from
      // ours below.
      auto it = known.find(line);
      if (it == known.end()) {
        theirs.push_back(line);
      } else if (!it->second.empty()) {
        theirs.push_back(it->second);
      }
    }
    // LibreOffice writes no text for equations; ours stand in their linear form.
    std::erase_if(ours, [](const std::string& s) {
      return s == "A picture:" || s == "Equation:" || s == "\xE2\x88\x91_(k=1)^n\xE2\x96\x92k=(n(n+1))/2";
    });
    // Whole lists are compared, so an extra, missing or misplaced line fails just as changed text
    // does.
    EXPECT_EQ(ours, theirs);
    EXPECT_FALSE(word::check_document(*doc).has_value());
  }
}

TEST(DocxFixtures, NotesAndStructureMatchPandocReading) {
  auto doc = open_docx(file_bytes(std::string(TAVIX_DOCX_FIXTURES) + "/writer-features.docx"));
  ASSERT_TRUE(doc);
  auto s = summarize_document_text(*doc);
  const std::string pandoc = file_bytes(std::string(TAVIX_DOCX_FIXTURES) + "/writer-features.pandoc.txt");
  ASSERT_EQ(s.footnotes.size(), 1u);
  ASSERT_EQ(s.endnotes.size(), 1u);
  // The pandoc text numbers footnotes and endnotes in one sequence, so the endnote is [2] though
  // it is the first of its kind.
  EXPECT_NE(pandoc.find("[1] " + std::string(trim_view(s.footnotes[0]))), std::string::npos);
  EXPECT_NE(pandoc.find("[2] " + std::string(trim_view(s.endnotes[0]))), std::string::npos);
  EXPECT_EQ(s.comments, std::vector<std::string>{"A remark."});
  EXPECT_EQ(s.paragraphs.at(3).list, "\xE2\x80\xA2");  // a bullet of a private-use character
  ASSERT_EQ(s.tables.size(), 1u);
  EXPECT_EQ(s.tables[0][0], (std::vector<std::string>{"Wide cell", "Tall cell"}));
  ASSERT_EQ(s.sections.size(), 3u);
  EXPECT_TRUE(s.sections[1].landscape);
  EXPECT_EQ(s.sections[1].columns, 2u);
  EXPECT_EQ(s.pictures.size(), 1u);
  EXPECT_FALSE(doc->revisions.empty());
}

TEST(DocxFixtures, FlatOpcReadsLikeThePackage) {
  auto zip = open_docx(file_bytes(std::string(TAVIX_DOCX_FIXTURES) + "/writer-features.docx"));
  auto flat = open_word_xml(file_bytes(std::string(TAVIX_DOCX_FIXTURES) + "/writer-features-flat.xml"));
  ASSERT_TRUE(zip);
  ASSERT_TRUE(flat) << flat.error().text();
  // Comparing the JSON form covers what the summary holds, such as text, styles, lists, tables and
  // sections. Other parts of the model could differ without failing this test.
  EXPECT_EQ(document_text_json(summarize_document_text(*flat)), document_text_json(summarize_document_text(*zip)));
}

}  // namespace
}  // namespace tavix
