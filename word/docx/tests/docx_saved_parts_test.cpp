// What the DOCX writer puts in the package, read from the saved parts: the
// watermark header, note separators, list definitions; and the reader on
// small hand-written packages (list-style links, level overrides).
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "word/docx/docx_reader.h"
#include "word/docx/tests/small_docx.h"
#include "word/docx/docx_writer.h"
#include "word/docx/package.h"
#include "word/doc/math_eq_field.h"
#include "word/docx/xml_tree.h"
#include "word/json/doc_json_records.h"

namespace tavix {
namespace {

using namespace word;

// Looks for exact markup in the saved parts and checks the reader on packages put together by
// hand. The writing tests build a Document, get its parts by name from saved_parts and search them
// as text, so the order of elements and attributes matters. Where a feature has to survive a full
// round, reopened writes the file and reads it again. The reading tests wrap fragments with
// package_of, package_with or docx_with_body, open them and inspect the model, and some save the
// result once more. Each test makes its own documents, so the tests can run in any order.
constexpr std::string_view kW = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";

// A package of a main document holding `body` and further parts of the
// main document: (relationship type, target under "word/", content).
std::string package_of(std::string_view body, const std::vector<std::tuple<std::string, std::string, std::string>>& parts) {
  // Relationship types share this prefix, and callers pass just the last word, such as "styles".
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
  std::string doc_rels = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  // The content types part lists nothing, so what a part is for has to follow from its
  // relationship type.
  std::vector<std::pair<std::string, std::string>> entries = {
      {"[Content_Types].xml", "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
      {"_rels/.rels",
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
       "Id=\"rId1\" Type=\"" + rel + "officeDocument\" Target=\"word/document.xml\"/></Relationships>"},
      {"word/document.xml", "<w:document " + std::string(kW) + "><w:body>" + std::string(body) + "</w:body></w:document>"}};
  // Ids follow the order of the list: the first part is rId1, the second rId2. Targets are written
  // relative to "word/", while the archive entry has the full name.
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const auto& [type, target, content] = parts[i];
    doc_rels += "<Relationship Id=\"rId" + std::to_string(i + 1) + "\" Type=\"" + rel + type + "\" Target=\"" + target + "\"/>";
    entries.emplace_back("word/" + target, content);
  }
  entries.emplace_back("word/_rels/document.xml.rels", doc_rels + "</Relationships>");
  // Dereferenced directly, so the entries have to be ones that write_package accepts.
  return *write_package(entries);
}

// Both parts are always present. An empty styles or numbering text gives a part with just its root
// element.
std::string package_with(std::string_view body, std::string_view styles, std::string_view numbering) {
  return package_of(body, {{"styles", "styles.xml", "<w:styles " + std::string(kW) + ">" + std::string(styles) + "</w:styles>"},
                           {"numbering", "numbering.xml",
                            "<w:numbering " + std::string(kW) + ">" + std::string(numbering) + "</w:numbering>"}});
}

// The parts by name, without going through an archive. Tests read them with [], which adds an
// empty text for a name that is not there. Where the absence of a part matters, ask contains
// before using [] on that name.
std::map<std::string, std::string> saved_parts(const Document& doc) {
  auto parts = write_docx_parts(doc, DocxKind::Docx);
  EXPECT_TRUE(parts.has_value());
  std::map<std::string, std::string> out;
  if (parts)
    for (WrittenPart& p : *parts) out.emplace(std::move(p.name), std::move(p.data));
  return out;
}

// The search goes on one character after each hit. Pieces are best given with their closing
// bracket: a w:p tag with it does not also match w:pPr or w:pict.
std::size_t count_of(std::string_view text, std::string_view piece) {
  std::size_t n = 0;
  for (std::size_t at = text.find(piece); at != std::string_view::npos; at = text.find(piece, at + 1)) ++n;
  return n;
}

// Writes and reads the whole file. If either step fails, the failure is recorded and an empty
// document comes back.
Document reopened(const Document& doc) {
  auto bytes = write_docx(doc, DocxKind::Docx);
  EXPECT_TRUE(bytes.has_value());
  // A failed write is turned into a failed read, so both branches have the same type and one check
  // covers them.
  auto read = bytes ? open_docx(*bytes) : std::unexpected(DocxError{});
  EXPECT_TRUE(read.has_value());
  return read ? std::move(*read) : Document();
}

// ---- the watermark

TEST(SavedWatermark, ADocumentWithoutHeadersGetsAHeaderHoldingTheWordArt) {
  Document doc = Document::from_plain_text("testo");
  Watermark mark;
  mark.text = "BOZZA";
  // Not diagonal means no rotation in the shape's style, and not semitransparent means no v:fill
  // element inside it.
  mark.diagonal = false;
  mark.semitransparent = false;
  doc.settings.watermark = mark;
  auto parts = saved_parts(doc);
  // Checked before the [] below, which would otherwise create the entry.
  ASSERT_TRUE(parts.contains("word/header1.xml"));
  // The reference stays valid although later lookups may add entries, because a std::map does not
  // move its elements.
  const std::string& header = parts["word/header1.xml"];
  EXPECT_NE(header.find("<w:hdr "), std::string::npos);
  // One paragraph, holding only the watermark's run.
  EXPECT_EQ(count_of(header, "<w:p>"), 1u);
  // The level text is 306.0 points wide, half of the 612-point page. The negative z-index places
  // the shape behind the text, and both positions are centred on the margins.
  EXPECT_NE(header.find("<w:p><w:r><w:rPr><w:noProof/></w:rPr><w:pict><v:shapetype id=\"_x0000_t136\" "
                        "coordsize=\"21600,21600\" o:spt=\"136\" path=\"m0,0l21600,0m0,21600l21600,21600e\">"
                        "<v:path textpathok=\"t\"/><v:textpath on=\"t\" fitshape=\"t\"/></v:shapetype>"
                        "<v:shape id=\"PowerPlusWaterMarkObject1\" type=\"#_x0000_t136\" "
                        "style=\"position:absolute;margin-left:0;margin-top:0;width:306.0pt;height:111.3pt;"
                        "z-index:-251654144;mso-position-horizontal:center;mso-position-horizontal-relative:margin;"
                        "mso-position-vertical:center;mso-position-vertical-relative:margin\" o:allowincell=\"f\" "
                        "fillcolor=\"#C0C0C0\" stroked=\"f\"><v:textpath style=\"font-family:&quot;Aptos&quot;;"
                        "font-size:1pt\" string=\"BOZZA\"/></v:shape></w:pict></w:r></w:p>"),
            std::string::npos)
      << header;
  // An opaque mark has no fill element at all, rather than one with full opacity.
  EXPECT_EQ(header.find("v:fill"), std::string::npos);
  // The section points at it, the package names its type, and it reads back.
  EXPECT_EQ(count_of(parts["word/document.xml"], "<w:headerReference w:type=\"default\""), 1u);
  // The reference in the section works only with a relationship to the header and a content type
  // for it, so all three are checked.
  EXPECT_NE(parts["word/_rels/document.xml.rels"].find("Target=\"header1.xml\""), std::string::npos);
  EXPECT_NE(parts["[Content_Types].xml"].find("PartName=\"/word/header1.xml\""), std::string::npos);
  const Document back = reopened(doc);
  // The mark comes back as a setting, which means the reader recognised the shape in the header.
  ASSERT_TRUE(back.settings.watermark.has_value());
  EXPECT_EQ(back.settings.watermark->text, "BOZZA");
  EXPECT_FALSE(back.settings.watermark->semitransparent);
}

TEST(SavedWatermark, SizeRotationOpacityAndWhichSectionsPointAtIt) {
  Document doc = Document::from_plain_text("uno\ndue");
  Watermark mark;
  // Longer than the limit of 200 characters, with the special characters at the very end, where
  // the cut removes them.
  mark.text = std::string(300, 'x') + "\"<";
  // A font name of spaces counts as none, so the header has to name the default font.
  mark.font = "  ";
  doc.settings.watermark = mark;  // diagonal, semitransparent
  // Makes a header of the even kind necessary, next to the default one.
  doc.settings.even_odd_headers = true;
  // Two sections: the first ends at the first paragraph and has a title page.
  SectionProps first = doc.last_section;
  // Makes a header of the first-page kind necessary for this section.
  first.title_page = true;
  // A paragraph that carries section properties ends that section, and the rest of the document
  // falls under last_section. make_private gives a block that may be changed.
  Block::make_private(doc.body[0]).para()->section = first;
  auto parts = saved_parts(doc);
  const std::string& header = parts["word/header1.xml"];
  // Half the diagonal of 612 x 792; 200 characters give the lowest height.
  EXPECT_NE(header.find("width:500.5pt;height:12.0pt;rotation:315;z-index"), std::string::npos) << header;
  EXPECT_NE(header.find("<v:fill opacity=\".5\"/>"), std::string::npos);
  // The quotes on both sides fix the length: exactly 200 letters and nothing after them.
  EXPECT_NE(header.find("string=\"" + std::string(200, 'x') + "\""), std::string::npos);
  // The bracket at the end of the text was cut off, so no escaped form of it may turn up.
  EXPECT_EQ(header.find("&lt;"), std::string::npos);
  EXPECT_NE(header.find("font-family:&quot;Aptos&quot;"), std::string::npos);
  // The first section takes all three kinds; the second inherits them.
  const std::string& body = parts["word/document.xml"];
  // Default, first and even, all from the first section. A reference in the second section would
  // make this more than three.
  EXPECT_EQ(count_of(body, "<w:headerReference"), 3u);
  EXPECT_EQ(count_of(body, "w:type=\"first\""), 1u);
  EXPECT_EQ(count_of(body, "w:type=\"even\""), 1u);
  // One header part serves all three references.
  EXPECT_FALSE(parts.contains("word/header2.xml"));
}

TEST(SavedWatermark, OwnHeadersGetItAndFootersAndBlankTextsDoNot) {
  Document doc = Document::from_plain_text("testo");
  // Parts live in the document under an id, and the section refers to them by that id.
  const std::uint32_t head = doc.add_part_id(PartKind::header, {Block::shared(Paragraph::from_text("intestazione", {}))});
  const std::uint32_t foot = doc.add_part_id(PartKind::footer, {Block::shared(Paragraph::from_text("piede", {}))});
  doc.last_section.headers.default_ = head;
  doc.last_section.footers.default_ = foot;
  Watermark mark;
  mark.text = "RISERVATO";
  doc.settings.watermark = mark;
  auto parts = saved_parts(doc);
  // The mark goes into the existing header beside its text, and no second header part is made.
  EXPECT_NE(parts["word/header1.xml"].find("string=\"RISERVATO\""), std::string::npos);
  EXPECT_NE(parts["word/header1.xml"].find("intestazione"), std::string::npos);
  // A footer is left as it was, even though it belongs to the same section.
  EXPECT_EQ(parts["word/footer1.xml"].find("v:shape"), std::string::npos);
  EXPECT_FALSE(parts.contains("word/header2.xml"));
  EXPECT_EQ(count_of(parts["word/document.xml"], "<w:headerReference"), 1u);

  // A text of nothing but spaces counts as no watermark, so a document without headers stays
  // without them.
  Document blank = Document::from_plain_text("testo");
  mark.text = "   ";
  blank.settings.watermark = mark;
  parts = saved_parts(blank);
  EXPECT_FALSE(parts.contains("word/header1.xml"));
  EXPECT_EQ(parts["word/document.xml"].find("w:headerReference"), std::string::npos);
}

// ---- hyperlinks

TEST(SavedLinks, AnchorsAndWholeTargetsWithHistory) {
  Document doc = Document::from_plain_text("abc");
  Paragraph& p = *Block::make_private(doc.body[0]).para();
  CharProps inner, outer;
  inner.link = "#Intro";
  outer.link = "https://example.org/pagina#sezione";
  // Three runs of one byte each cover "abc". The run lengths have to add up to the length of the
  // text.
  p.runs = {word::Run{1, inner}, word::Run{1, outer}, word::Run{1, {}}};
  // No two neighbours have equal properties, so all three runs are still there after the save and
  // the reading back.
  p.normalize_runs();
  auto parts = saved_parts(doc);
  const std::string& body = parts["word/document.xml"];
  // A link that starts with "#" becomes an anchor without the sign and needs no relationship.
  EXPECT_NE(body.find("<w:hyperlink w:anchor=\"Intro\" w:history=\"1\"><w:r>"), std::string::npos) << body;
  const std::size_t external = body.find("<w:hyperlink r:id=\"");
  ASSERT_NE(external, std::string::npos);
  EXPECT_NE(body.find("\" w:history=\"1\"><w:r>", external), std::string::npos);
  // The part of an address after "#" stays in the relationship's target and is not split off into
  // an anchor.
  EXPECT_EQ(body.find("w:anchor=\"sezione\""), std::string::npos);
  EXPECT_NE(parts["word/_rels/document.xml.rels"].find("Target=\"https://example.org/pagina#sezione\" TargetMode=\"External\""),
            std::string::npos)
      << parts["word/_rels/document.xml.rels"];
  const Document back = reopened(doc);
  const Paragraph& q = *back.body[0]->para();
  ASSERT_EQ(q.runs.size(), 3u);
  // The reader puts the "#" back, so the model holds the same link as before the save.
  EXPECT_EQ(q.runs[0].props->link, "#Intro");
  EXPECT_EQ(q.runs[1].props->link, "https://example.org/pagina#sezione");
}

// ---- enclosed characters

TEST(SavedFields, AnEnclosedCharacterIsWrittenInSixRunsOfTheirOwnSizes) {
  // One style of enclosing, with the run properties expected on the sign and on the enclosed text.
  // The other runs keep the field's own size.
  struct Case {
    EncloseStyle style;
    const char* sign_props;
    const char* text_props;
  };
  // Sizes are in half-points, so the run's 10.5 points are 21. Enlarging raises the sign to 32 and
  // lowers it by 4, with the text left at 21. Shrinking keeps the sign at 21 and reduces the text
  // to 15, raised by 2.
  const Case cases[] = {
      {EncloseStyle::enlarge, "<w:position w:val=\"-4\"/><w:sz w:val=\"32\"/>", "<w:sz w:val=\"21\"/>"},
      {EncloseStyle::shrink, "<w:sz w:val=\"21\"/>", "<w:position w:val=\"2\"/><w:sz w:val=\"15\"/>"},
  };
  for (const Case& c : cases) {
    Document doc = Document::from_plain_text("");
    Paragraph& p = *Block::make_private(doc.body[0]).para();
    CharProps run;
    run.size = 10.5f;
    InlineObject::Field field;
    field.instr = eq_enclose_field_code(EnclosedChars{"2", c.style, EncloseShape::circle});
    field.result = "2";
    ASSERT_TRUE(p.insert_object(0, InlineObject{field}, run).has_value());
    const std::string body = saved_parts(doc)["word/document.xml"];
    // Gives the inside and the end of a run; the opening tag is added where the pieces are joined.
    const auto piece = [](const char* props, std::string_view text) {
      return std::string("<w:rPr>") + props + "</w:rPr><w:instrText xml:space=\"preserve\">" + std::string(text) +
             "</w:instrText></w:r>";
    };
    const std::string own = "<w:sz w:val=\"21\"/>";
    // Begin mark, code with the sign, comma, text, closing bracket, end mark: six runs with
    // nothing between them. Splitting the instruction lets the sign and the text have sizes of
    // their own.
    const std::string expected = "<w:r><w:rPr>" + own + "</w:rPr><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r>" +
                                 piece(c.sign_props, " eq \\o\\ac(\xE2\x97\x8B") + "<w:r>" + piece(own.c_str(), ",") +
                                 "<w:r>" + piece(c.text_props, "2") + "<w:r>" + piece(own.c_str(), ")") + "<w:r><w:rPr>" +
                                 own + "</w:rPr><w:fldChar w:fldCharType=\"end\"/></w:r>";
    EXPECT_NE(body.find(expected), std::string::npos) << expected << "\n" << body;
    // Without a separator mark there is no result section, so the field's stored result is not
    // written.
    EXPECT_EQ(body.find("separate"), std::string::npos);
    // Read back, it is the same enclosed character.
    const Document back = reopened(doc);
    // An empty object list gives null and fails the next assertion, instead of reading past the
    // end.
    const auto* read = back.body[0]->para()->objects.empty() ? nullptr : back.body[0]->para()->objects[0].as<InlineObject::Field>();
    ASSERT_NE(read, nullptr);
    // Judged by what the instruction means after parsing, so differences in its spelling do not
    // matter here.
    const auto again = parse_eq_field_code(read->instr);
    ASSERT_TRUE(again.has_value()) << read->instr;
    EXPECT_EQ(again->text, "2");
  }
}

TEST(SavedFields, TheBeginRunsTrimTheInstructionAndSayLockAndDirtyAsWordDoes) {
  // A field, the state of its run, and the two runs expected at its start.
  struct Case {
    const char* name;
    InlineObject::Field field;
    enum { kept, deleted, moved } run;  // the field's run: as it is, deleted, or moved away
    const char* begin;
    const char* instruction;
  };
  // Whitespace around an instruction, tabs and line ends included, is trimmed and one space put on
  // each side, so an empty instruction becomes two spaces. The third and fourth values of a field
  // are its lock and its dirty mark, which are written as "1" and "true".
  const Case cases[] = {
      {"spaces around", {"  TOC \\o \"1-3\"  ", "", false, false, false, ""}, Case::kept,
       "<w:fldChar w:fldCharType=\"begin\"/>", "<w:instrText xml:space=\"preserve\"> TOC \\o &quot;1-3&quot; </w:instrText>"},
      {"locked and dirty", {"PAGE", "1", true, true, false, ""}, Case::kept,
       "<w:fldChar w:fldCharType=\"begin\" w:fldLock=\"1\" w:dirty=\"true\"/>",
       "<w:instrText xml:space=\"preserve\"> PAGE </w:instrText>"},
      {"empty", {"", "", false, false, false, ""}, Case::kept, "<w:fldChar w:fldCharType=\"begin\"/>",
       "<w:instrText xml:space=\"preserve\">  </w:instrText>"},
      {"deleted", {"\tDATE\n", "", false, false, false, ""}, Case::deleted, "<w:fldChar w:fldCharType=\"begin\"/>",
       "<w:delInstrText xml:space=\"preserve\"> DATE </w:delInstrText>"},
      {"moved away", {"DATE", "", false, false, false, ""}, Case::moved, "<w:fldChar w:fldCharType=\"begin\"/>",
       "<w:instrText xml:space=\"preserve\"> DATE </w:instrText>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Document doc = Document::from_plain_text("");
    CharProps run;
    if (c.run != Case::kept) {
      // A removal whose last member is set counts as a move. The text moved away keeps the
      // ordinary instruction element, while deleted text uses w:delInstrText.
      doc.revisions.push_back(
          {RevisionKind::remove, "Ada", "", c.run == Case::moved ? std::optional<std::string>("via") : std::nullopt});
      // An index into the list of revisions, pointing at the entry just added.
      run.del = 0;
    }
    Paragraph& p = *Block::make_private(doc.body[0]).para();
    ASSERT_TRUE(p.insert_object(0, InlineObject{c.field}, run).has_value());
    const std::string body = saved_parts(doc)["word/document.xml"];
    // The two runs are searched for as one piece, so nothing may stand between the begin mark and
    // the instruction.
    EXPECT_NE(body.find(std::string(c.begin) + "</w:r><w:r>" + c.instruction + "</w:r>"), std::string::npos) << body;
  }
}

TEST(SavedObjects, KeptMarkupOfThisFormatGoesInAsItIsAndAnyOtherLeavesItsText) {
  // A kept object as its format, its markup and its text, with the content the paragraph should
  // then have.
  struct Case {
    InlineObject::Opaque kept;
    const char* written;  // the paragraph's content
  };
  // The format name is compared exactly, so "DOCX" does not count as this format and its text is
  // written. Content that is not markup is not copied either, and with an empty text the paragraph
  // stays empty.
  const Case cases[] = {
      {{"docx", "<w:r><w:t>kept</w:t></w:r>", "text"}, "<w:r><w:t>kept</w:t></w:r>"},
      {{"DOCX", "<w:r><w:t>kept</w:t></w:r>", "text"}, "<w:r><w:t xml:space=\"preserve\">text</w:t></w:r>"},
      {{"vml", "<v:shape/>", "shape"}, "<w:r><w:t xml:space=\"preserve\">shape</w:t></w:r>"},
      {{"docx", "no markup", ""}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kept.format + " " + c.kept.xml);
    Document doc = Document::from_plain_text("");
    Paragraph& p = *Block::make_private(doc.body[0]).para();
    ASSERT_TRUE(p.insert_object(0, InlineObject{c.kept}, {}).has_value());
    const std::string body = saved_parts(doc)["word/document.xml"];
    // The tags on both sides pin down the whole paragraph, so anything written in addition would
    // make the search fail.
    EXPECT_NE(body.find("<w:body><w:p>" + std::string(c.written) + "</w:p><w:sectPr>"), std::string::npos) << body;
  }
}

TEST(SavedRuns, ASymbolFontTakesOnlyWhatASymbolCanName) {
  struct Case {
    const char* font;
    const char* text;
    const char* written;  // the paragraph's content
  };
  // Each character becomes a symbol with a code of four hexadecimal digits, and the font name is
  // trimmed. Tab, line break and soft hyphen keep elements of their own. The character of four
  // UTF-8 bytes lies above FFFF, does not fit four digits and is written as text. A font name of
  // spaces turns the run into ordinary text.
  const Case cases[] = {
      {"  Wingdings ", "A\tB",
       "<w:r><w:sym w:font=\"Wingdings\" w:char=\"0041\"/></w:r><w:r><w:tab/></w:r>"
       "<w:r><w:sym w:font=\"Wingdings\" w:char=\"0042\"/></w:r>"},
      {"Symbol", "a\nb\xC2\xAD",
       "<w:r><w:sym w:font=\"Symbol\" w:char=\"0061\"/></w:r><w:r><w:br/></w:r>"
       "<w:r><w:sym w:font=\"Symbol\" w:char=\"0062\"/></w:r><w:r><w:softHyphen/></w:r>"},
      {"Symbol", "\xEF\x80\xA1\xF0\x9F\x98\x80",
       "<w:r><w:sym w:font=\"Symbol\" w:char=\"F021\"/></w:r>"
       "<w:r><w:t xml:space=\"preserve\">\xF0\x9F\x98\x80</w:t></w:r>"},
      {"   ", "A", "<w:r><w:t xml:space=\"preserve\">A</w:t></w:r>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CharProps props;
    props.sym_font = c.font;
    Document doc = Document::from_plain_text("");
    // Built with from_text, which keeps a line end inside the paragraph as a break.
    // from_plain_text would start a new block there.
    doc.body = BlockList{Block::shared(Paragraph::from_text(c.text, props))};
    const std::string body = saved_parts(doc)["word/document.xml"];
    EXPECT_NE(body.find("<w:body><w:p>" + std::string(c.written) + "</w:p><w:sectPr>"), std::string::npos) << body;
  }
}

// ---- block lists

TEST(SavedBlocks, ATableOfContentsIsWrappedAsWordWrapsIt) {
  Document doc = Document::from_plain_text("Indice\nprimo\nsecondo\ntesto");
  // The style is what marks the two paragraphs as entries of the contents.
  for (std::size_t i : {1u, 2u}) Block::make_private(doc.body[i]).para()->props.mut().style = "TOC1";
  Paragraph& head = *Block::make_private(doc.body[0]).para();
  // The field stands at the end of the heading's paragraph, so the wrapper has to begin with that
  // paragraph and not after it.
  ASSERT_TRUE(head.insert_object(head.text.size(), InlineObject{InlineObject::Field{"TOC \\o \"1-3\"", "", false, false, false, ""}}, {})
                  .has_value());
  const std::string body = saved_parts(doc)["word/document.xml"];
  const std::string start =
      "<w:sdt><w:sdtPr><w:docPartObj><w:docPartGallery w:val=\"Table of Contents\"/><w:docPartUnique/></w:docPartObj>"
      "</w:sdtPr><w:sdtContent><w:p>";
  // Confirms the length of the expected text: 132 characters up to the start of the content, then
  // 5 for the paragraph tag.
  ASSERT_EQ(start.size(), 132u + 5u);
  const std::size_t at = body.find(start);
  ASSERT_NE(at, std::string::npos) << body;
  // The wrapper begins before the heading and ends after the last entry, but before the plain
  // paragraph that follows.
  EXPECT_LT(at, body.find("Indice"));
  const std::size_t end = body.find("</w:sdtContent></w:sdt>");
  ASSERT_NE(end, std::string::npos);
  EXPECT_LT(body.find("secondo"), end);
  EXPECT_GT(body.find("testo"), end);
  // Reading back gives the same number of blocks, so the wrapper itself does not become one.
  EXPECT_EQ(reopened(doc).body.size(), doc.body.size());
}

TEST(SavedBlocks, ContentNestedPastTheLimitIsOneEmptyParagraph) {
  Table t = Table::new_grid(1, 1, 100);
  t.rows[0].cells[0].blocks = {Block::shared(Paragraph::from_text("in fondo", {}))};
  // Twenty-nine rounds around the first table make thirty levels, five more than are written. Each
  // round moves the table so far into a new outer cell and puts an empty paragraph after it.
  for (int level = 1; level < 30; ++level) {
    Table outer = Table::new_grid(1, 1, 100);
    outer.rows[0].cells[0].blocks = {Block::shared(std::move(t)), Block::shared(Paragraph::make())};
    t = std::move(outer);
  }
  Document doc = Document::from_plain_text("");
  doc.body = BlockList{Block::shared(std::move(t)), Block::shared(Paragraph::make())};
  const std::string body = saved_parts(doc)["word/document.xml"];
  // Tables at depths 0 to 24; the cells of the last hold one empty paragraph.
  EXPECT_EQ(count_of(body, "<w:tbl>"), 25u);
  // The text sits in the innermost of the thirty tables, beyond the limit, and is dropped with
  // them.
  EXPECT_EQ(body.find("in fondo"), std::string::npos);
  EXPECT_NE(body.find("</w:tcPr><w:p/></w:tc>"), std::string::npos);
  // Cutting off the nesting must still close every table that was opened.
  EXPECT_EQ(count_of(body, "<w:tbl>"), count_of(body, "</w:tbl>"));
}

// A table of contents (its field, two entries) and a paragraph ending a
// section that points at a header: what a story other than the body may
// hold in the model but cannot hold in the file.
BlockList contents_and_section_end(Document& doc) {
  // Takes the document because the section's header has to be stored as one of its parts. The
  // caller then places the returned blocks in the story it wants to test.
  Paragraph head = Paragraph::from_text("Indice", {});
  EXPECT_TRUE(head.insert_object(head.text.size(), InlineObject{InlineObject::Field{"TOC \\o", "", false, false, false, ""}}, {})
                  .has_value());
  BlockList blocks{Block::shared(std::move(head))};
  for (const char* entry : {"primo", "secondo"}) {
    Paragraph p = Paragraph::from_text(entry, {});
    p.props.mut().style = "TOC1";
    blocks.push_back(Block::shared(std::move(p)));
  }
  Paragraph end = Paragraph::from_text("fine sezione", {});
  SectionProps section = doc.last_section;
  // A header that only this paragraph's section names. If a story's section were written, this
  // part would be saved too.
  section.headers.default_ = doc.add_part_id(PartKind::header, {Block::shared(Paragraph::from_text("testata", {}))});
  end.section = section;
  blocks.push_back(Block::shared(std::move(end)));
  return blocks;
}

// The same blocks go into four places other than the body. Their text has to survive in each,
// while the section end and the contents wrapper have to disappear.
TEST(SavedBlocks, OnlyTheBodyEndsSectionsAndWrapsItsContents) {
  struct Case {
    const char* story;
    const char* part;
  };
  const Case cases[] = {{"header", "word/header1.xml"},
                        {"footnote", "word/footnotes.xml"},
                        {"comment", "word/comments.xml"},
                        {"table cell", "word/document.xml"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.story);
    Document doc = Document::from_plain_text("testo");
    BlockList blocks = contents_and_section_end(doc);
    Paragraph& first = *Block::make_private(doc.body[0]).para();
    // A view, so that the comparisons below look at the characters and not at the pointers.
    const std::string_view story = c.story;
    if (story == "header") {
      doc.last_section.headers.default_ = doc.add_part_id(PartKind::header, std::move(blocks));
    } else if (story == "footnote") {
      const std::uint32_t note = doc.add_part_id(PartKind::footnote, std::move(blocks));
      // The reference in the body ties the footnote to the text.
      ASSERT_TRUE(first.insert_object(first.text.size(), InlineObject{InlineObject::NoteRef{NoteKind::Footnote, note, {}}}, {})
                      .has_value());
    } else if (story == "comment") {
      Comment comment;
      comment.part = doc.add_part_id(PartKind::comment, std::move(blocks));
      doc.comments.emplace(1, std::move(comment));
      // The start mark goes in first and lengthens the text, so the end position on the next line
      // is taken from the size after that insertion.
      ASSERT_TRUE(first.insert_object(0, InlineObject{InlineObject::CommentStart{1}}, {}).has_value());
      ASSERT_TRUE(first.insert_object(first.text.size(), InlineObject{InlineObject::CommentEnd{1}}, {}).has_value());
    } else {
      Table t = Table::new_grid(1, 1, 100);
      t.rows[0].cells[0].blocks = std::move(blocks);
      // The table is placed before the paragraph, so the body still ends with a paragraph.
      doc.body.insert(doc.body.begin(), Block::shared(std::move(t)));
    }
    auto parts = saved_parts(doc);
    ASSERT_TRUE(parts.contains(c.part));
    const std::string& text = parts[c.part];
    // Dropping the wrapper and the section must not take the paragraphs with them.
    EXPECT_NE(text.find("fine sezione"), std::string::npos);
    EXPECT_NE(text.find("secondo"), std::string::npos);
    EXPECT_EQ(text.find("Table of Contents"), std::string::npos) << text;
    // The body's own last section is the only one, and no header but the
    // body's is named from a story.
    EXPECT_EQ(count_of(parts["word/document.xml"], "<w:sectPr>"), 1u);
    for (const auto& [name, data] : parts)
      if (name != "word/document.xml") EXPECT_EQ(data.find("<w:sectPr>"), std::string::npos) << name;
    // The header named by the story's section is not written, and the header story gets no
    // relationship part of its own.
    EXPECT_EQ(parts.count("word/header2.xml"), 0u);
    EXPECT_EQ(parts.count("word/_rels/header1.xml.rels"), 0u);
  }
}

// The expected columns depend on the larger of the stored grid and the cells of the widest row.
TEST(SavedBlocks, TheGridHasAColumnForEveryCellTheWidestRowSpans) {
  struct Case {
    const char* name;
    std::vector<float> grid;
    std::uint32_t cells;
    std::string columns;
  };
  // A width that is not a number has to be written as a number all the same.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Widths are in points and written in twentieths, so 50 becomes 1000. Missing columns are filled
  // in at 1440, which is 72 points. A width of 20000 would give 400000 and is held at 288000,
  // while a negative width and one that is not a number become 0. Of a hundred columns, 63 are
  // written.
  const Case cases[] = {
      {"no grid", {}, 2, "<w:gridCol w:w=\"1440\"/><w:gridCol w:w=\"1440\"/>"},
      {"a short grid", {50}, 3, "<w:gridCol w:w=\"1000\"/><w:gridCol w:w=\"1440\"/><w:gridCol w:w=\"1440\"/>"},
      {"widths out of range", {1000, 20000, -5, nan}, 1,
       "<w:gridCol w:w=\"20000\"/><w:gridCol w:w=\"288000\"/><w:gridCol w:w=\"0\"/><w:gridCol w:w=\"0\"/>"},
      {"too many columns", std::vector<float>(100, 10), 1, [] {
         std::string all;
         for (int i = 0; i < 63; ++i) all += "<w:gridCol w:w=\"200\"/>";
         return all;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Table t = Table::new_grid(1, c.cells, 100);
    // Replaces the grid that new_grid made, so the number of cells and the stored widths can
    // disagree.
    t.grid = c.grid;
    Document doc = Document::from_plain_text("");
    doc.body = BlockList{Block::shared(std::move(t)), Block::shared(Paragraph::make())};
    const std::string body = saved_parts(doc)["word/document.xml"];
    EXPECT_NE(body.find("<w:tblGrid>" + c.columns + "</w:tblGrid>"), std::string::npos) << body;
  }
}

TEST(SavedBlocks, ACellEndingWithANestedTableEndsWithAnEmptyParagraph) {
  Table outer = Table::new_grid(1, 1, 100);
  // The inner table is the cell's only block. The format requires a paragraph at the end of a
  // cell, so the writer has to add one.
  outer.rows[0].cells[0].blocks = {Block::shared(Table::new_grid(1, 1, 50))};
  Document doc = Document::from_plain_text("");
  doc.body = BlockList{Block::shared(std::move(outer)), Block::shared(Paragraph::make())};
  const std::string body = saved_parts(doc)["word/document.xml"];
  EXPECT_NE(body.find("</w:tbl><w:p/></w:tc>"), std::string::npos) << body;
  // The table and the paragraph after it: the added paragraph stays inside the cell and does not
  // reach the body.
  EXPECT_EQ(reopened(doc).body.size(), 2u);
}

// ---- pictures

TEST(SavedPictures, ThePictureElementAndTheAnchorHead) {
  Document doc = Document::from_plain_text("x");
  // These first four bytes are enough for the writer to give the picture a name ending in ".png".
  doc.media["foto"] = std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{0x89, 'P', 'N', 'G'});
  Paragraph& p = *Block::make_private(doc.body[0]).para();
  InlineObject::Image image;
  image.media = "foto";
  image.w = image.h = 20;
  image.alt = "Una foto";
  image.float_.alt.title = "Titolo";
  image.float_.alt.decorative = true;
  image.float_.hidden = true;
  // Copied after the texts and flags are set, so both pictures share them and differ in the
  // wrapping alone.
  InlineObject::Image floating = image;
  floating.float_.wrap = WrapKind::Tight;
  ASSERT_TRUE(p.insert_object(1, InlineObject{image}, {}).has_value());
  // The end of the text has moved since the first insertion, so the position is taken again.
  ASSERT_TRUE(p.insert_object(p.text.size(), InlineObject{floating}, {}).has_value());
  const std::string body = saved_parts(doc)["word/document.xml"];
  // Hidden is an attribute, while the decorative flag has none and goes into the extension list
  // opened here.
  EXPECT_NE(body.find("<pic:cNvPr id=\"0\" name=\"foto.png\" descr=\"Una foto\" title=\"Titolo\" hidden=\"1\"><a:extLst>"),
            std::string::npos)
      << body;
  EXPECT_NE(body.find("<pic:cNvPicPr><a:picLocks noChangeAspect=\"1\" noChangeArrowheads=\"1\"/></pic:cNvPicPr>"),
            std::string::npos);
  // Once for the inline picture and once for the floating one.
  EXPECT_EQ(count_of(body, "<pic:spPr bwMode=\"auto\">"), 2u);
  // The first floating drawing of the write is one above the base height.
  EXPECT_NE(body.find("relativeHeight=\"251658241\""), std::string::npos);
  // Tight wrapping needs an outline to follow, which starts at the corner of the picture.
  EXPECT_NE(body.find("<wp:wrapPolygon edited=\"0\"><wp:start x=\"0\" y=\"0\"/>"), std::string::npos);
}

TEST(SavedPictures, EachDirectionIsMeasuredFromAReferenceItHas) {
  using R = RelativeFrom;
  // One reference, with the names it should have in the horizontal and in the vertical direction.
  struct Case {
    R from;
    const char* across;
    const char* down;
  };
  // A reference that one direction lacks falls back to "column" across and "paragraph" down.
  // TopMargin, for example, gives "column" and "topMargin". The inside and outside margins exist
  // in both directions and keep their names.
  const Case cases[] = {
      {R::Column, "column", "paragraph"},          {R::Margin, "margin", "margin"},
      {R::Page, "page", "page"},                   {R::Paragraph, "column", "paragraph"},
      {R::LeftMargin, "leftMargin", "paragraph"},  {R::RightMargin, "rightMargin", "paragraph"},
      {R::TopMargin, "column", "topMargin"},       {R::BottomMargin, "column", "bottomMargin"},
      {R::InsideMargin, "insideMargin", "insideMargin"}, {R::OutsideMargin, "outsideMargin", "outsideMargin"},
      {R::Character, "character", "paragraph"},    {R::Line, "column", "line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(word::enum_name(c.from)));
    Document doc = Document::from_plain_text("x");
    doc.media["foto"] = std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{0x89, 'P', 'N', 'G'});
    InlineObject::Image image;
    image.media = "foto";
    image.w = image.h = 20;
    image.float_.wrap = WrapKind::Square;
    // The same reference is set for both directions, so each case tests one that fits and, for
    // many, one that has to be replaced.
    image.float_.h_rel = image.float_.v_rel = c.from;
    Paragraph& p = *Block::make_private(doc.body[0]).para();
    ASSERT_TRUE(p.insert_object(1, InlineObject{image}, {}).has_value());
    const std::string body = saved_parts(doc)["word/document.xml"];
    EXPECT_NE(body.find(std::string("<wp:positionH relativeFrom=\"") + c.across + "\">"), std::string::npos) << body;
    EXPECT_NE(body.find(std::string("<wp:positionV relativeFrom=\"") + c.down + "\">"), std::string::npos) << body;
  }
}

TEST(SavedBackground, APictureWithBytesWinsAndOneWithoutLeavesTheColourOrNothing) {
  struct Case {
    const char* name;
    // Whether the settings have a colour, whether they name a picture, and whether the document
    // holds that picture's bytes.
    bool colour, picture, bytes;
    const char* background;  // the start of the body's first element, or nothing
  };
  // With a picture but no bytes, the colour alone is written, or nothing if there is none. The
  // colour cases run on to the start of the body, so a picture element between the two would be
  // noticed.
  const Case cases[] = {
      {"colour", true, false, false, "<w:background w:color=\"FFCC00\"/><w:body>"},
      {"picture", false, true, true, "<w:background><v:background id=\"_x0000_s1025\" o:bwmode=\"white\"><v:fill r:id="},
      {"both", true, true, true, "<w:background w:color=\"FFCC00\"><v:background "},
      {"colour, picture gone", true, true, false, "<w:background w:color=\"FFCC00\"/><w:body>"},
      {"picture gone", false, true, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Document doc = Document::from_plain_text("x");
    if (c.colour) doc.settings.page_color = Rgb{0xFF, 0xCC, 0x00};
    // The settings hold just the key of the picture. Its bytes are added to the media below, or
    // left out to make the key lead nowhere.
    if (c.picture) doc.settings.page_picture = PagePicture{"carta", "tile", ""};
    if (c.bytes)
      doc.media["carta"] = std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{0x89, 'P', 'N', 'G'});
    const std::string body = saved_parts(doc)["word/document.xml"];
    if (c.background) {
      EXPECT_NE(body.find(c.background), std::string::npos) << body;
    } else {
      // The word must not occur anywhere in the part, so an empty background element would fail as
      // well.
      EXPECT_EQ(body.find("background"), std::string::npos) << body;
    }
  }
}

// ---- media names

TEST(SavedMedia, PartNamesComeFromTheKeyAndTheBytesAndAlwaysHaveATypeWithin) {
  const std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  const std::vector<std::uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0xE0};
  const std::vector<std::uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a'};
  // A media key, the bytes stored under it and the file name expected in the package.
  struct Case {
    std::string key;
    std::vector<std::uint8_t> bytes;
    std::string file;
  };
  // A known image extension in the key is kept even when the bytes say otherwise, as with "x.png".
  // Otherwise one is added from the bytes, or "bin" if they are not recognised. Spaces, brackets
  // and bytes outside ASCII are dropped from the name. "photo.png" matches "Photo.PNG" when case
  // is ignored, so it becomes "photo_2.png".
  const Case cases[] = {
      {"Photo.PNG", png, "Photo.PNG"},
      {"a.png", png, "a.png"},
      {"my photo (1).xyz", gif, "myphoto1.xyz.gif"},
      {"pic", png, "pic.png"},
      {"photo.png", png, "photo_2.png"},
      {"scan", jpeg, "scan.jpeg"},
      {"unknown", {0x01}, "unknown.bin"},
      {"x.png", jpeg, "x.png"},
      {"\xC3\xA0.png", png, "png.png"},
      {".a.png", png, "a.png.png"},
  };
  Document doc = Document::from_plain_text("x");
  Paragraph& p = *Block::make_private(doc.body[0]).para();
  for (const Case& c : cases) {
    doc.media[c.key] = std::make_shared<const std::vector<std::uint8_t>>(c.bytes);
    InlineObject::Image image;
    image.media = c.key;
    image.w = image.h = 10;
    // Media are written for the pictures that use them, so each key needs a picture in the text.
    ASSERT_TRUE(p.insert_object(p.text.size(), InlineObject{std::move(image)}, {}).has_value());
  }
  // Held by the document but named by no picture, so it must not reach the package.
  doc.media["unused"] = std::make_shared<const std::vector<std::uint8_t>>(gif);
  auto parts = saved_parts(doc);
  for (const Case& c : cases) EXPECT_TRUE(parts.contains("word/media/" + c.file)) << c.key << " -> " << c.file;
  EXPECT_FALSE(parts.contains("word/media/unused.gif"));
  const std::string& types = parts["[Content_Types].xml"];
  // Several files share the extension, "Photo.PNG" in capitals among them, but there is one entry
  // for it, in lower case.
  EXPECT_EQ(count_of(types, "Extension=\"png\""), 1u) << types;
  EXPECT_EQ(count_of(types, "Extension=\"PNG\""), 0u);
  for (std::string_view entry : {"<Default Extension=\"png\" ContentType=\"image/png\"/>",
                                 "<Default Extension=\"gif\" ContentType=\"image/gif\"/>",
                                 "<Default Extension=\"jpeg\" ContentType=\"image/jpeg\"/>",
                                 "<Default Extension=\"bin\" ContentType=\"application/octet-stream\"/>"})
    EXPECT_NE(types.find(entry), std::string::npos) << entry << "\n" << types;
}

// ---- the glossary

TEST(SavedGlossary, AnUnchangedGlossaryIsTheOneReadAndADeletedOneStaysDeleted) {
  // The attribute and the run property in this entry serve as markers: they can appear in a saved
  // file only if the part itself was kept.
  const std::string bytes = package_of(
      "<w:p/>",
      {{"glossaryDocument", "glossary/document.xml",
        "<w:glossaryDocument " + std::string(kW) + "><w:docParts><w:docPart><w:docPartPr><w:name w:val=\"Firma\"/>"
        "</w:docPartPr><w:docPartBody><w:p w:rsidR=\"00AB12CD\"><w:r><w:rPr><w:specVanish/></w:rPr><w:t>Firma</w:t>"
        "</w:r></w:p></w:docPartBody></w:docPart></w:docParts></w:glossaryDocument>"}});
  auto doc = open_docx(bytes);
  ASSERT_TRUE(doc.has_value()) << doc.error().text();
  ASSERT_EQ(doc->glossary.size(), 1u);
  // Joins every glossary part, whatever case the first letter of its name has. An empty result
  // means that none was written.
  const auto glossary_text = [](const std::map<std::string, std::string>& parts) {
    std::string all;
    for (const auto& [name, data] : parts)
      if (name.find("lossary") != std::string::npos && data.find("w:glossaryDocument") != std::string::npos) all += data;
    return all;
  };
  // Unchanged: the part as read, with what the model does not hold.
  auto parts = saved_parts(*doc);
  const std::string kept = glossary_text(parts);
  // The attribute is still there, so the part was not rebuilt from the model.
  EXPECT_NE(kept.find("w:rsidR=\"00AB12CD\""), std::string::npos) << kept;
  EXPECT_NE(kept.find("<w:specVanish/>"), std::string::npos);
  // The last entry deleted: no glossary comes back.
  doc->glossary.mut().clear();
  // The list now differs from the one that was read, so the kept part must not be used again.
  parts = saved_parts(*doc);
  EXPECT_EQ(glossary_text(parts), "");
  // The relationship has to go with the part, or it would point at nothing.
  EXPECT_EQ(parts["word/_rels/document.xml.rels"].find("glossaryDocument"), std::string::npos);
}

// The shape's text lives in a story of its own, whose body settings are checked: no inset on any
// side and the text centred, so that the lettering can use the whole shape.
TEST(ReadShapes, VmlWordArtFillsItsShape) {
  const std::string body =
      "<w:p><w:r><w:pict><v:shapetype id=\"_x0000_t136\" coordsize=\"21600,21600\" o:spt=\"136\"/>"
      "<v:shape type=\"#_x0000_t136\" style=\"width:200pt;height:50pt\" fillcolor=\"red\">"
      "<v:textpath on=\"t\" style=\"font-family:&quot;Arial&quot;\" string=\"ARTE\"/></v:shape></w:pict></w:r></w:p>";
  auto doc = open_docx(test::docx_with_body(body));
  ASSERT_TRUE(doc.has_value()) << doc.error().text();
  const Paragraph& p = *doc->body[0]->para();
  ASSERT_EQ(p.objects.size(), 1u);
  const auto* shape = p.objects[0].as<InlineObject::Shape>();
  // An object of any other kind gives null here, which ends the test before the story is read.
  ASSERT_NE(shape, nullptr);
  ASSERT_TRUE(shape->story.has_value());
  const Part& part = doc->parts.at(*shape->story);
  EXPECT_EQ(part.body.inset, (std::array<std::int64_t, 4>{0, 0, 0, 0}));
  EXPECT_EQ(part.body.anchor, TextAnchor::center);
}

TEST(ReadShapes, ASeeThroughFillKeepsItsOpacity) {
  // A rectangle of 635000 EMU, which is 50 points, on each side, with the fill left open for the
  // cases below.
  const auto shape_xml = [](std::string_view fill) {
    return "<w:p><w:r><w:drawing><wp:inline><wp:extent cx=\"635000\" cy=\"635000\"/><wp:docPr id=\"1\" name=\"Shape 1\"/>"
           "<a:graphic><a:graphicData uri=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\"><wps:wsp>"
           "<wps:spPr><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>" + std::string(fill) +
           "</wps:spPr><wps:bodyPr/></wps:wsp></a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>";
  };
  // Empty when the shape has no extra data or no recorded opacity. A missing shape is recorded as
  // a failure and gives the same empty result.
  const auto fill_alpha = [](const Document& d) -> std::optional<float> {
    const auto* shape = d.body[0]->para()->objects.empty() ? nullptr : d.body[0]->para()->objects[0].as<InlineObject::Shape>();
    EXPECT_NE(shape, nullptr);
    return shape && shape->extra ? shape->extra->fill_alpha : std::nullopt;
  };
  auto doc = open_docx(test::docx_with_body(
      shape_xml("<a:solidFill><a:srgbClr val=\"FF0000\"><a:alpha val=\"40000\"/></a:srgbClr></a:solidFill>")));
  ASSERT_TRUE(doc.has_value()) << doc.error().text();
  // Alpha is stored in thousandths of a percent, so 40000 is 40 percent, or 0.4.
  EXPECT_EQ(fill_alpha(*doc), 0.4f);
  const std::string body = saved_parts(*doc)["word/document.xml"];
  EXPECT_NE(body.find("<a:solidFill><a:srgbClr val=\"FF0000\"><a:alpha val=\"40000\"/></a:srgbClr></a:solidFill>"),
            std::string::npos)
      << body;
  EXPECT_EQ(fill_alpha(reopened(*doc)), 0.4f);
  // An opaque fill records nothing.
  doc = open_docx(test::docx_with_body(shape_xml("<a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill>")));
  ASSERT_TRUE(doc.has_value());
  // An empty value therefore means an opaque fill, not a full opacity of 1.
  EXPECT_FALSE(fill_alpha(*doc).has_value());
}

// ---- content controls around rows and cells

TEST(ReadTables, ControlsAroundRowsAndCellsAreKeptAndSavedAgain) {
  // Two controls nested across the table's levels: one around the whole first row, the other
  // around the second cell of that row. The second row has none, to show that nothing spills over.
  const std::string body =
      "<w:tbl><w:tblGrid><w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"2000\"/></w:tblGrid>"
      "<w:sdt><w:sdtPr><w:alias w:val=\"Righe\"/><w:tag w:val=\"righe\"/></w:sdtPr><w:sdtContent>"
      "<w:tr><w:tc><w:p><w:r><w:t>a</w:t></w:r></w:p></w:tc>"
      "<w:sdt><w:sdtPr><w:tag w:val=\"scelta\"/><w:dropDownList><w:listItem w:displayText=\"S\u00ec\" w:value=\"1\"/>"
      "<w:listItem w:displayText=\"No\" w:value=\"2\"/></w:dropDownList></w:sdtPr>"
      "<w:sdtContent><w:tc><w:p><w:r><w:t>No</w:t></w:r></w:p></w:tc></w:sdtContent></w:sdt></w:tr>"
      "</w:sdtContent></w:sdt>"
      "<w:tr><w:tc><w:p/></w:tc><w:tc><w:p/></w:tc></w:tr></w:tbl><w:p/>";
  auto doc = open_docx(test::docx_with_body(body));
  ASSERT_TRUE(doc.has_value()) << doc.error().text();
  const Table* t = doc->body[0]->table();
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->rows.size(), 2u);
  // A control is not a level of the table in the model. The row where it starts lists it under
  // open, and close counts the controls that end there; around a single row both fall on the same
  // one.
  ASSERT_EQ(t->rows[0].controls.open.size(), 1u);
  EXPECT_EQ(t->rows[0].controls.open[0]->tag, "righe");
  EXPECT_EQ(t->rows[0].controls.close, 1u);
  EXPECT_TRUE(t->rows[1].controls.open.empty());
  const Cell& chosen = t->rows[0].cells[1];
  ASSERT_EQ(chosen.controls.open.size(), 1u);
  EXPECT_EQ(chosen.controls.close, 1u);
  // get_if gives null for any other kind of control, which the next assertion catches.
  const auto* list = std::get_if<ControlKind::DropDown>(&chosen.controls.open[0]->kind.v);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->items.size(), 2u);
  EXPECT_EQ(list->items[0].display, "S\u00ec");
  // The control belongs to the second cell, and the first cell of the row must not list it.
  EXPECT_TRUE(t->rows[0].cells[0].controls.open.empty());

  const std::string saved = saved_parts(*doc)["word/document.xml"];
  const std::size_t row_control = saved.find("<w:tag w:val=\"righe\"/>");
  const std::size_t cell_control = saved.find("<w:dropDownList><w:listItem w:displayText=\"S\u00ec\" w:value=\"1\"/>");
  ASSERT_NE(row_control, std::string::npos) << saved;
  ASSERT_NE(cell_control, std::string::npos) << saved;
  // The row's control has to open before the row itself, which makes its tag come before the first
  // row of the table.
  EXPECT_LT(row_control, saved.find("<w:tr>"));
  EXPECT_NE(saved.find("</w:sdtPr><w:sdtContent><w:tc>", cell_control), std::string::npos);
  // The closing order mirrors the opening: cell, cell control, row, row control, and then the
  // second row outside both.
  EXPECT_NE(saved.find("</w:tc></w:sdtContent></w:sdt></w:tr></w:sdtContent></w:sdt><w:tr>"), std::string::npos) << saved;
}

// ---- object markers without their objects

TEST(SavedObjectMarkers, AMarkerWithNoObjectIsWrittenAsNothingWhicheverRoadMadeIt) {
  // The three bytes that hold the place of an object in a paragraph's text.
  const std::string marker = "\xEF\xBF\xBC";
  // The model made by hand: the save ends and the marker stands for nothing.
  Document hand = Document::from_plain_text("x");
  Paragraph& p = *Block::make_private(hand.body[0]).para();
  // Two markers while the list of objects is empty, a state that insert_object does not produce.
  p.text = "a" + marker + "b" + marker;
  // Run lengths count bytes: two letters and two markers of three bytes each make 8.
  p.runs = {word::Run{p.text.size(), {}}};
  auto parts = saved_parts(hand);
  // The text is split where the marker stood, so the letters land in separate runs with nothing in
  // between.
  EXPECT_NE(parts["word/document.xml"].find(">a</w:t></w:r><w:r><w:t xml:space=\"preserve\">b</w:t>"), std::string::npos)
      << parts["word/document.xml"];
  EXPECT_EQ(parts["word/document.xml"].find(marker), std::string::npos);

  // The JSON reader keeps no marker past the paragraph's objects.
  auto json = document_to_json(hand);
  ASSERT_TRUE(json.has_value());
  auto read = document_from_json(*json);
  ASSERT_TRUE(read.has_value()) << read.error();
  const Paragraph* q = read->body[0]->para();
  // Both markers are gone, and the run has shrunk with the text from 8 bytes to 2.
  EXPECT_EQ(q->text, "ab");
  EXPECT_EQ(q->runs.size(), 1u);
  EXPECT_EQ(q->runs[0].len, 2u);

  // Invalid bytes on both sides of a marker do not join into a new one,
  // when plain text becomes a paragraph.
  const std::string wrapped = "\xEF\xBF" + marker + "\xBC";
  // Here two bytes, a marker and one more byte follow each other. Taking out the inner marker
  // alone would bring the outer bytes together as a new one, so a single pass of removal is not
  // enough.
  EXPECT_EQ(Paragraph::from_text("a" + wrapped + "b", {}).text.find(marker), std::string::npos);
  // The same one layer deeper: each removal brings the next marker together, so the cleaning has
  // to hold for repeated joins.
  EXPECT_EQ(Paragraph::from_text("\xEF" "\xEF\xBF" + marker + "\xBC\xBC", {}).text.find(marker), std::string::npos);
  // A marker with its object keeps both.
  Paragraph kept = Paragraph::from_text("a", {});
  // insert_object adds the marker and the object together, so the count of markers matches the
  // count of objects and nothing may be dropped.
  ASSERT_TRUE(kept.insert_object(1, InlineObject{InlineObject::BookmarkStart{"b"}}, {}).has_value());
  kept.drop_markers_past_objects();
  EXPECT_EQ(kept.text, "a" + marker);
  EXPECT_EQ(kept.objects.size(), 1u);
}

// ---- notes and lists as written

TEST(SavedNotes, DefaultSeparatorsHaveTheirSpacingAndANoteWithoutItsMarkGetsOne) {
  Document doc = Document::from_plain_text("testo");
  // Two paragraphs, to show that the mark goes to the first one alone.
  const std::uint32_t note = doc.add_part_id(PartKind::footnote, {Block::shared(Paragraph::from_text("nota", {})),
                                                                  Block::shared(Paragraph::from_text("seconda", {}))});
  Paragraph& p = *Block::make_private(doc.body[0]).para();
  ASSERT_TRUE(p.insert_object(p.text.size(), InlineObject{InlineObject::NoteRef{NoteKind::Footnote, note, {}}}, {}).has_value());
  auto parts = saved_parts(doc);
  const std::string& notes = parts["word/footnotes.xml"];
  // The separators take the ids -1 and 0, so the first real note has id 1. The spacing is written
  // out, single line and nothing after, so that the document's default spacing does not apply to
  // them.
  EXPECT_NE(notes.find("<w:footnote w:type=\"separator\" w:id=\"-1\"><w:p><w:pPr><w:spacing w:after=\"0\" "
                       "w:line=\"240\" w:lineRule=\"auto\"/></w:pPr><w:r><w:separator/></w:r></w:p></w:footnote>"),
            std::string::npos)
      << notes;
  EXPECT_NE(notes.find("<w:footnote w:type=\"continuationSeparator\" w:id=\"0\"><w:p><w:pPr><w:spacing w:after=\"0\" "
                       "w:line=\"240\" w:lineRule=\"auto\"/></w:pPr><w:r><w:continuationSeparator/></w:r></w:p>"),
            std::string::npos);
  // The note's first paragraph, and only that, starts with the note's mark.
  EXPECT_NE(notes.find("<w:footnote w:id=\"1\"><w:p><w:r><w:rPr><w:vertAlign w:val=\"superscript\"/></w:rPr>"
                       "<w:footnoteRef/></w:r><w:r><w:t xml:space=\"preserve\">nota</w:t>"),
            std::string::npos)
      << notes;
  EXPECT_EQ(count_of(notes, "<w:footnoteRef/>"), 1u);
  // Read back, the mark is the note's own reference and is written once.
  const Document back = reopened(doc);
  // The mark now comes from the file. The writer must see that it is there and not add another at
  // the second save.
  const auto again = saved_parts(back)["word/footnotes.xml"];
  EXPECT_EQ(count_of(again, "<w:footnoteRef/>"), 1u) << again;
}

TEST(SavedLists, EveryDefinitionSaysItsType) {
  // The type is derived from the number of levels when none is given: one level makes
  // "singleLevel", nine make "multilevel". A type the definition already has wins over that, as
  // the third one shows with nine levels.
  Document doc = Document::from_plain_text("uno");
  Numbering& n = doc.numbering.mut();
  AbstractNum one;
  one.id = 7;
  one.levels = {Level::default_decimal()};
  AbstractNum nine;
  nine.id = 8;
  nine.levels.assign(9, Level::default_decimal());
  // A copy of the nine-level definition, so it differs in its id and its stated type alone.
  AbstractNum hybrid = nine;
  hybrid.id = 9;
  hybrid.multi_level_type = "hybridMultilevel";
  n.abstracts = {one, nine, hybrid};
  const std::string numbering = saved_parts(doc)["word/numbering.xml"];
  EXPECT_NE(numbering.find("w:abstractNumId=\"7\"><w:multiLevelType w:val=\"singleLevel\"/>"), std::string::npos);
  EXPECT_NE(numbering.find("w:abstractNumId=\"8\"><w:multiLevelType w:val=\"multilevel\"/>"), std::string::npos);
  EXPECT_NE(numbering.find("w:abstractNumId=\"9\"><w:multiLevelType w:val=\"hybridMultilevel\"/>"), std::string::npos);
}

// ---- the reader on hand-written packages

const AbstractNum* definition(const Document& doc, std::uint32_t id) {
  // Finds a list definition by its id, not by its position. The pointer leads into the document,
  // which has to outlive it, and is null when no definition has the id.
  for (const AbstractNum& a : doc.numbering->abstracts)
    if (a.id == id) return &a;
  return nullptr;
}

TEST(ReadLists, ADefinitionLinkedToAListStyleTakesTheStylesLevels) {
  // The style leads on to the levels: it names list 2, and list 2 uses definition 2.
  const std::string styles =
      "<w:style w:type=\"numbering\" w:styleId=\"ListaRomana\"><w:name w:val=\"Lista romana\"/>"
      "<w:pPr><w:numPr><w:numId w:val=\"2\"/></w:numPr></w:pPr></w:style>";
  // Definition 1 has no levels, just a link to the style. The reader has to go from the style to
  // list 2 and on to definition 2 to find the Roman level. Several odd values are mixed in: an
  // nsid in lower case, another with a letter that is not hexadecimal, a tmpl of seven digits and
  // a tab that does not belong to the numbering.
  const std::string numbering =
      "<w:abstractNum w:abstractNumId=\"1\"><w:nsid w:val=\"1a2b3c4d\"/><w:multiLevelType w:val=\"multilevel\"/>"
      "<w:tmpl w:val=\"1234567\"/><w:numStyleLink w:val=\"ListaRomana\"/></w:abstractNum>"
      "<w:abstractNum w:abstractNumId=\"2\"><w:nsid w:val=\"0000000G\"/><w:multiLevelType w:val=\"hybridMultilevel\"/>"
      "<w:styleLink w:val=\"ListaRomana\"/>"
      "<w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"upperRoman\"/><w:lvlText w:val=\"%1.\"/>"
      "<w:pPr><w:tabs><w:tab w:val=\"left\" w:pos=\"100\"/><w:tab w:val=\"num\" w:pos=\"720\"/></w:tabs>"
      "<w:ind w:left=\"720\" w:hanging=\"360\"/></w:pPr></w:lvl></w:abstractNum>"
      "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"1\"/></w:num>"
      "<w:num w:numId=\"2\"><w:abstractNumId w:val=\"2\"/></w:num>";
  const std::string body =
      "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr></w:pPr><w:r><w:t>primo</w:t></w:r></w:p>"
      "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr></w:pPr><w:r><w:t>secondo</w:t></w:r></w:p>";
  auto doc = open_docx(package_with(body, styles, numbering));
  ASSERT_TRUE(doc.has_value()) << doc.error().text();
  const AbstractNum* linked = definition(*doc, 1);
  ASSERT_NE(linked, nullptr);
  // One level is given in the file, but a definition in the model has all nine.
  ASSERT_EQ(linked->levels.size(), 9u);
  EXPECT_EQ(linked->levels[0].format, NumFormat::UpperRoman);
  EXPECT_EQ(linked->levels[0].text, "%1.");
  // Measures are in twentieths of a point: 720 becomes 36 and 360 becomes 18. The tab is taken
  // from the entry of type "num" at 720, not from the left tab at 100.
  EXPECT_EQ(linked->levels[0].indent, 36);
  EXPECT_EQ(linked->levels[0].hanging, 18);
  EXPECT_EQ(linked->levels[0].tab, 36);
  // Hexadecimal ids are brought to capitals.
  EXPECT_EQ(linked->nsid, "1A2B3C4D");
  // Seven digits instead of eight, so the value is not kept.
  EXPECT_FALSE(linked->tmpl.has_value());
  // "multilevel" is what the writer derives for nine levels anyway, so it is not recorded; the
  // save below still states it.
  EXPECT_FALSE(linked->multi_level_type.has_value());
  const AbstractNum* style_list = definition(*doc, 2);
  ASSERT_NE(style_list, nullptr);
  // "G" is not a hexadecimal digit, so this id is dropped although its length is right.
  EXPECT_FALSE(style_list->nsid.has_value());
  EXPECT_EQ(style_list->multi_level_type, "hybridMultilevel");
  // The levels the style's definition leaves out are blank.
  EXPECT_EQ(style_list->levels[3].text, "");
  EXPECT_EQ(style_list->levels[3].indent, 0);
  EXPECT_EQ(style_list->levels[3].hanging, 0);
  // Saved, the linked definition carries the levels.
  const std::string saved = saved_parts(*doc)["word/numbering.xml"];
  EXPECT_NE(saved.find("<w:abstractNum w:abstractNumId=\"1\"><w:nsid w:val=\"1A2B3C4D\"/><w:multiLevelType "
                       "w:val=\"multilevel\"/>"),
            std::string::npos)
      << saved;
  // Once in the style's own definition and once in the linked one.
  EXPECT_EQ(count_of(saved, "<w:numFmt w:val=\"upperRoman\"/>"), 2u);
}

// The paragraph is now in list 4, and its record of former properties gives level 1 without a
// list. The list has to come from the style named in that same record, which is 3, and not from
// the present properties.
TEST(ReadLists, AnOldRecordNamingOnlyALevelTakesItsStylesList) {
  const std::string styles =
      "<w:style w:type=\"paragraph\" w:styleId=\"Elenco\"><w:name w:val=\"Elenco\"/>"
      "<w:pPr><w:numPr><w:numId w:val=\"3\"/></w:numPr></w:pPr></w:style>";
  const std::string body =
      "<w:p><w:pPr><w:pStyle w:val=\"Elenco\"/><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"4\"/></w:numPr>"
      "<w:pPrChange w:id=\"1\" w:author=\"A\"><w:pPr><w:pStyle w:val=\"Elenco\"/><w:numPr><w:ilvl w:val=\"1\"/>"
      "</w:numPr></w:pPr></w:pPrChange></w:pPr><w:r><w:t>voce</w:t></w:r></w:p>";
  // The numbering part is empty, so neither list is defined. The ids have to be read all the same.
  auto doc = open_docx(package_with(body, styles, ""));
  ASSERT_TRUE(doc.has_value()) << doc.error().text();
  const ParaProps& props = *doc->body[0]->para()->props;
  ASSERT_TRUE(props.fmt_change);
  ASSERT_TRUE(props.fmt_change->old.numbering.has_value());
  EXPECT_EQ(props.fmt_change->old.numbering->num, 3u);
  EXPECT_EQ(props.fmt_change->old.numbering->level, 1u);
}

TEST(ReadLists, LevelsAndOverridesOutOfRange) {
  std::string overrides;
  // Ten overrides: the first asks for level 12, the next eight for levels 1 to 8, and the last for
  // level 0. Their start values run from 1 to 10, so each can be recognised by its value.
  for (int i = 0; i < 10; ++i) overrides += "<w:lvlOverride w:ilvl=\"" + std::to_string(i == 0 ? 12 : i % 9) +
                                            "\"><w:startOverride w:val=\"" + std::to_string(i + 1) + "\"/></w:lvlOverride>";
  // The levels come out of order on purpose. The first has a text of 100 letters, the second has
  // no level number and counts as level 0, and the third asks for level 9, one past the last.
  const std::string numbering =
      "<w:abstractNum w:abstractNumId=\"1\">"
      "<w:lvl w:ilvl=\"1\"><w:lvlText w:val=\"" + std::string(100, 'a') + "\"/></w:lvl>"
      "<w:lvl><w:numFmt w:val=\"lowerLetter\"/><w:lvlText w:val=\"%1)\"/></w:lvl>"
      "<w:lvl w:ilvl=\"9\"><w:lvlText w:val=\"nove\"/></w:lvl></w:abstractNum>"
      "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"1\"/>" + overrides + "</w:num>"
      "<w:num w:numId=\"2\"><w:abstractNumId w:val=\"1\"/><w:lvlOverride w:ilvl=\"2\"><w:lvl w:ilvl=\"2\">"
      "<w:start w:val=\"4\"/></w:lvl></w:lvlOverride></w:num>";
  auto doc = open_docx(package_with("<w:p/>", "", numbering));
  ASSERT_TRUE(doc.has_value()) << doc.error().text();
  const AbstractNum* a = definition(*doc, 1);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->levels[0].format, NumFormat::LowerLetter);
  EXPECT_EQ(a->levels[0].text, "%1)");
  // The level gives no indent, so it is 0 and not the indent of a default level.
  EXPECT_EQ(a->levels[0].indent, 0);
  EXPECT_EQ(a->levels[0].hanging, 0);
  // A level's text is cut to 64 characters.
  EXPECT_EQ(a->levels[1].text, std::string(64, 'a'));
  // The level numbered 9 is ignored. Unlike the override for level 12, it is not moved to the last
  // level, where it would replace that level's text.
  for (const Level& l : a->levels) EXPECT_NE(l.text, "nove");
  const auto& nums = doc->numbering->nums;
  ASSERT_EQ(nums.size(), 2u);
  // Nine overrides at most, the first at level 8.
  ASSERT_EQ(nums[0].start_overrides.size(), 9u);
  // Level 12 is brought down to 8, and the start value 1 shows that this is the first override of
  // the file.
  EXPECT_EQ(nums[0].start_overrides[0], (std::pair<std::uint8_t, std::uint32_t>{8, 1}));
  // The ninth override has the start value 9. The tenth, for level 0, is past the limit and left
  // out.
  EXPECT_EQ(nums[0].start_overrides[8].second, 9u);
  // The level's own start stands for a missing start override.
  ASSERT_EQ(nums[1].start_overrides.size(), 1u);
  EXPECT_EQ(nums[1].start_overrides[0], (std::pair<std::uint8_t, std::uint32_t>{2, 4}));
  // The level is kept as an override as well, beside the start value taken from it.
  EXPECT_EQ(nums[1].level_overrides.size(), 1u);
}

}  // namespace
}  // namespace tavix
