/*
 * Builds small flow documents by hand, turns them into word documents and checks the OpenDocument
 * text written from them. Blocks go through document_from_flow and write_odt, and the checks look
 * for exact pieces of XML in one part of the resulting package; the flat form goes through
 * write_flat_odt, and two formatting helpers are called directly. Generated names such as P1, T1,
 * Table1 or ct1 are numbered within one document, so a styled run, table or change added early in
 * a test can shift the numbers expected after it. The tests share no state.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/package/zip_reader.h"
#include "word/formats/flow_convert.h"
#include "word/formats/entry_points.h"
#include "word/formats/formats.h"
#include "word/formats/odt/odt.h"
#include "word/formats/tests/flow_builders.h"
#include "word/formats/tests/odt_fixture.h"
#include "common/text/tests/expect_results.h"

namespace tavix::formats {
namespace {

using test::para;
using test::item;

using odt_test::package_part;

// `last` describes the section that runs to the end of the document; earlier sections are carried
// by the paragraph that ends each of them.
std::string written(const FlowBlocks& blocks, const SectionProps& last = {}) {
  FlowDocument flow;
  flow.blocks = blocks;
  word::Document doc = document_from_flow(flow, last);
  auto odt = write_odt(doc);
  EXPECT_TRUE(odt.has_value());
  // A failed write has already been recorded by the EXPECT above; the empty string lets the
  // calling test go on without reading an empty optional.
  return odt ? *odt : std::string();
}

std::string content_of(const FlowBlocks& blocks) { return package_part(written(blocks), "content.xml"); }

// The body between office:text's start and end.
std::string body_of(const std::string& content) {
  // The line feed belongs to the opening marker, so expected bodies start straight at the first
  // element. The tracked-changes block stands inside office:text too and is part of what is
  // returned.
  const std::string open = "<office:text>\n";
  const std::size_t a = content.find(open);
  const std::size_t b = content.find("</office:text>");
  if (a == std::string::npos || b == std::string::npos) return {};
  return content.substr(a + open.size(), b - a - open.size());
}

// `text` holds `piece`; the whole text is shown when it does not.
void expect_has(const std::string& text, std::string_view piece) {
  // EXPECT rather than ASSERT, so one missing piece does not hide the results of the later checks
  // in the same test.
  EXPECT_NE(text.find(piece), std::string::npos) << piece << "\nnot in:\n" << text;
}

// The literals are split after \x01 and \x85 because a hex escape takes in all hex digits that
// follow it: "\x01e" would be read as one escape and the letter e would be lost from the input.
TEST(OdtWriter, EscapingAndPoints) {
  EXPECT_EQ(escape_odt_text("<&>\"'"), "&lt;&amp;&gt;&quot;&apos;");
  // A carriage return as a reference (a raw one reads as a line feed); the
  // controls XML cannot carry dropped.
  EXPECT_EQ(escape_odt_text("a\tb\nc\rd\x01" "e\xC2\x85" "f"), "a\tb\nc&#13;def");
  // A lone 0xFF byte can't occur in UTF-8; it comes out as EF BF BD, the encoding of the
  // replacement character U+FFFD, so the XML stays well formed.
  EXPECT_EQ(escape_odt_text("\xFF"), "\xEF\xBF\xBD");
  // At most two decimals are kept and trailing zeros go: 10.10 gives 10.1pt, 12.0 gives 12pt, and
  // 0.004 rounds down to 0pt.
  expect_results<float, std::string>(format_odt_points, {
      {12.0f, "12pt"}, {0.5f, "0.5pt"}, {595.28f, "595.28pt"}, {0, "0pt"}, {-18, "-18pt"},
      {841.89f, "841.89pt"}, {0.004f, "0pt"}, {10.10f, "10.1pt"}});
}

// OpenDocument readers collapse runs of white space, so only a single space between characters may
// be written raw. In "  a  b  " the two leading spaces become one text:s with count 2, the inner
// pair a raw space plus a count of 1, and the trailing pair a count of 2, since no raw space may
// end the paragraph.
TEST(OdtWriter, RunTextSpacesTabsAndBreaks) {
  struct Case {
    std::vector<std::string> runs;
    const char* xml;
  };
  // Formats the second run of a case, so that it stays a run of its own. The case "x ", " y" shows
  // that spaces are counted across runs: the first run ends in a raw space, so the one opening the
  // next run must be a text:s.
  FlowFormat bold;
  bold.bold = true;
  const Case cases[] = {
      {{"  a  b  "}, "<text:s text:c=\"2\"/>a <text:s text:c=\"1\"/>b<text:s text:c=\"2\"/>"},
      {{"a b"}, "a b"},
      {{"a\tb"}, "a<text:tab/>b"},
      {{"a\t  b"}, "a<text:tab/><text:s text:c=\"2\"/>b"},
      {{"a\nb"}, "a<text:line-break/>b"},
      {{"x ", " y"}, "x <text:span text:style-name=\"T1\"><text:s text:c=\"1\"/>y</text:span>"},
      {{"a\rb\x01" "c"}, "abc"},
      // A column break writes nothing and leaves the spaces around it alone.
      {{"end \x0e"}, "end<text:s text:c=\"1\"/>"},
      {{"a \x0e b"}, "a <text:s text:c=\"1\"/>b"},
      {{"<&>\"'"}, "&lt;&amp;&gt;&quot;&apos;"},
  };
  for (const Case& c : cases) {
    // Names the failing case by its expected XML, as the loop would otherwise report the same
    // source line for each of them.
    SCOPED_TRACE(c.xml);
    FlowParagraph p;
    for (std::size_t i = 0; i < c.runs.size(); ++i) FlowParagraph::push_text(p.inlines, c.runs[i], i ? bold : FlowFormat{});
    const std::string body = body_of(content_of({p}));
    // Compares the whole body, so a stray element or a second paragraph fails as well; each
    // top-level text:p is followed by a line feed.
    EXPECT_EQ(body, std::string("<text:p text:style-name=\"Standard\">") + c.xml + "</text:p>\n");
  }
}

// Each distinct run format gets one automatic text style, numbered in order of first use. Bold is
// T1 for "a" and T1 again for "h", although other formats and a bookmark come in between.
TEST(OdtWriter, TextStylesLinksAndPictures) {
  FlowFormat bold, bold_italic, code, font, sup, link, bad_link;
  bold.bold = true;
  bold_italic.bold = bold_italic.italic = true;
  code.code = true;
  // The apostrophe has to go, because the family name is written between single quotes inside the
  // attribute: the result is 'Sanss Font'.
  font.font = "Sans's Font";
  // With both flags set superscript wins, and the last check makes sure that no subscript position
  // is written beside it.
  sup.superscript = sup.subscript = true;
  link.link = "#top";
  // A link with this scheme is dropped but its text is kept, which is why "g" follows the closing
  // text:a as plain text.
  bad_link.link = "javascript:alert(1)";
  FlowParagraph p;
  FlowParagraph::push_text(p.inlines, "a", bold);
  FlowParagraph::push_text(p.inlines, "b", bold_italic);
  FlowParagraph::push_text(p.inlines, "c", code);
  FlowParagraph::push_text(p.inlines, "d", font);
  FlowParagraph::push_text(p.inlines, "e", sup);
  FlowParagraph::push_text(p.inlines, "f", link);
  FlowParagraph::push_text(p.inlines, "g", bad_link);
  p.inlines.emplace_back(FlowBookmark{"mark"});
  FlowParagraph::push_text(p.inlines, "h", bold);
  const std::string content = content_of({p});
  const std::string body = body_of(content);
  expect_has(body, "<text:span text:style-name=\"T1\">a</text:span><text:span text:style-name=\"T2\">b</text:span>");
  expect_has(body, "<text:a xlink:type=\"simple\" xlink:href=\"#top\">f</text:a>g");
  expect_has(body, "<text:bookmark text:name=\"mark\"/><text:span text:style-name=\"T1\">h</text:span>");
  expect_has(content, "fo:font-family=\"'Courier New'\" style:font-family-generic=\"modern\" style:font-pitch=\"fixed\"");
  expect_has(content, "fo:font-family=\"'Sanss Font'\"");
  expect_has(content, "style:text-position=\"super 58%\"");
  EXPECT_EQ(content.find("sub 58%"), std::string::npos);
}

TEST(OdtWriter, PicturesAreStoredAndListed) {
  // Only the first four bytes of a JPEG are given. The size of the frame comes from the
  // FlowPicture, 100 by 50 points, and not from the data.
  std::string jpeg("\xFF\xD8\xFF\xE0", 4);
  auto bytes = std::make_shared<const std::vector<std::uint8_t>>(jpeg.begin(), jpeg.end());
  FlowParagraph p;
  p.inlines.emplace_back(FlowPicture{"jpeg", "alt <1>", bytes, 100, 50});
  // Uses the same shared bytes as the first picture and still gets a file and a manifest entry of
  // its own, image2.jpg: pictures are numbered by occurrence, not by content.
  p.inlines.emplace_back(FlowPicture{"jpeg", "", bytes, 10, 10});
  const std::string odt = written({p});
  const std::string content = package_part(odt, "content.xml");
  expect_has(content, "<draw:frame draw:name=\"Image1\" text:anchor-type=\"as-char\" svg:width=\"100pt\" "
                      "svg:height=\"50pt\" draw:z-index=\"0\"><draw:image xlink:href=\"Pictures/image1.jpg\"");
  expect_has(content, "<svg:desc>alt &lt;1&gt;</svg:desc>");
  expect_has(content, "Pictures/image2.jpg");
  const std::string manifest = package_part(odt, "META-INF/manifest.xml");
  expect_has(manifest, "<manifest:file-entry manifest:full-path=\"Pictures/image2.jpg\" manifest:media-type=\"image/jpeg\"/>");
  auto zip = ZipReader::open_view(odt);
  ASSERT_TRUE(zip.has_value());
  // An ASSERT, because entry 5 is read below. Five entries come before the pictures, and the two
  // pictures make at least seven.
  ASSERT_GE(zip->entry_count(), 7u);
  // The mimetype entry has to come first and uncompressed, so that the document type can be read
  // at a fixed place without unpacking the file.
  EXPECT_EQ(zip->entry_info(0)->name, "mimetype");
  // Stored entries: the local header's method field is 0.
  EXPECT_EQ(odt.substr(8, 2), std::string("\0\0", 2));
  // A zip local header is 30 bytes long and is followed by the 8 letters of the name and then the
  // 39 characters of the type. The match also proves that no extra field stands between name and
  // data.
  EXPECT_EQ(odt.substr(30, 8 + 39), "mimetypeapplication/vnd.oasis.opendocument.text");
  EXPECT_EQ(zip->entry_info(5)->name, "Pictures/image1.jpg");
  // Finds the name within the local header, which begins 30 bytes before it; the compression
  // method is two bytes at offset 8 of that header.
  const std::size_t local = odt.find("Pictures/image1.jpg");
  ASSERT_NE(local, std::string::npos);
  EXPECT_EQ(odt.substr(local - 30 + 8, 2), std::string("\0\0", 2));
}

// Paragraphs with equal properties share one automatic style, so "a" and "b" are both P1, while
// one with no properties of its own names Standard directly. The centred heading needs P2, since
// its parent is the heading style and not Standard.
TEST(OdtWriter, ParagraphStylesAndHeadings) {
  FlowParagraph c1 = para("a"), c2 = para("b"), plain = para("c");
  c1.align = c2.align = Align::Center;
  FlowParagraph h2 = para("h");
  h2.kind = FlowParagraphKind::Heading;
  h2.heading_level = 2;
  h2.align = Align::Center;
  FlowParagraph h7 = para("deep");
  h7.kind = FlowParagraphKind::Heading;
  // Levels stop at 6: a 7 is written as level 6 in both the style name and the outline level.
  h7.heading_level = 7;
  FlowParagraph brk = para("brk");
  brk.page_break_before = true;
  const std::string content = content_of({c1, c2, plain, h2, h7, brk});
  const std::string body = body_of(content);
  expect_has(body, "<text:p text:style-name=\"P1\">a</text:p>\n<text:p text:style-name=\"P1\">b</text:p>\n"
                   "<text:p text:style-name=\"Standard\">c</text:p>");
  expect_has(body, "<text:h text:style-name=\"P2\" text:outline-level=\"2\">h</text:h>");
  expect_has(body, "<text:h text:style-name=\"Heading_20_6\" text:outline-level=\"6\">deep</text:h>");
  expect_has(content, "<style:style style:name=\"P2\" style:family=\"paragraph\" style:parent-style-name=\"Heading_20_2\">"
                      "<style:paragraph-properties fo:text-align=\"center\"/></style:style>");
  expect_has(content, "fo:break-before=\"page\"");
}

TEST(OdtWriter, Lists) {
  // Going from level 0 to level 2 opens two nested lists, and the level between gets an item that
  // holds nothing but the deeper list. Coming back to level 0 closes both and continues the same
  // outer list, so there is only one xml:id.
  const std::string body = body_of(content_of({item("a", false, 0), item("b", false, 2), item("c", false, 0)}));
  EXPECT_EQ(body,
            "<text:list xml:id=\"lst1\" text:style-name=\"L1\"><text:list-item><text:p text:style-name=\"Standard\">a</text:p>"
            "<text:list><text:list-item><text:list><text:list-item>"
            "<text:p text:style-name=\"Standard\">b</text:p></text:list-item></text:list></text:list-item></text:list>"
            "</text:list-item><text:list-item><text:p text:style-name=\"Standard\">c</text:p></text:list-item></text:list>\n");
  // A change from numbered to bulleted ends the list: the second item opens lst2 with a list style
  // of its own.
  const std::string content = content_of({item("1", true), item("2", false)});
  expect_has(content, "text:style-name=\"L1\"");
  expect_has(content, "<text:list xml:id=\"lst2\" text:style-name=\"L2\">");
  expect_has(content, "<text:list-level-style-number text:level=\"1\" style:num-suffix=\".\" style:num-format=\"1\">");
  // The three bytes are U+25E6, the hollow bullet used for the second level.
  expect_has(content, "<text:list-level-style-bullet text:level=\"2\" text:bullet-char=\"\xE2\x97\xA6\">");
}

TEST(OdtWriter, Tables) {
  FlowTable t;
  FlowCell shaded;
  shaded.shading = Rgb{0xAB, 0xCD, 0xEF};
  shaded.blocks.push_back(para("s"));
  FlowCell plain;
  plain.blocks.push_back(para("p"));
  FlowCell wide = plain;
  wide.colspan = 2;
  // The grid is as wide as the widest row, counting spans: 2, then 2 + 1 = 3, then 1, so there are
  // three columns.
  t.rows = {{shaded, shaded}, {wide, plain}, {plain}};
  const std::string content = content_of({FlowBlock(t)});
  const std::string body = body_of(content);
  expect_has(body, "<table:table table:name=\"Table1\" table:style-name=\"Table1\"><table:table-column "
                   "table:style-name=\"Table1.C1\"/><table:table-column table:style-name=\"Table1.C2\"/>"
                   "<table:table-column table:style-name=\"Table1.C3\"/>");
  // A span of 2 must be followed by one covered cell, so that each row still accounts for all the
  // columns.
  expect_has(body, "<table:table-cell table:style-name=\"Cell2\" office:value-type=\"string\" "
                   "table:number-columns-spanned=\"2\"><text:p text:style-name=\"Standard\">p</text:p>\n"
                   "</table:table-cell><table:covered-table-cell/>");
  // Rows short of the grid are filled up with unstyled cells holding an empty paragraph; the last
  // row has one cell of its own and gets two of these.
  expect_has(body, "<table:table-cell office:value-type=\"string\"><text:p/></table:table-cell></table:table-row>");
  // The text width of 468 points is shared evenly by three columns: 468 / 3 = 156.
  expect_has(content, "style:column-width=\"156pt\"");
  expect_has(content, "fo:background-color=\"#abcdef\"");
  // Cells with equal looks share a style. The shaded cells take one and the plain and wide cells
  // another, because a span is not part of the style.
  EXPECT_EQ(content.find("Cell3"), std::string::npos);
}

TEST(OdtWriter, HeaderRowsAndNesting) {
  FlowCell head;
  head.header = true;
  head.blocks.push_back(para("h"));
  FlowTable all;
  // With header rows only, no body row comes along to end the header group, so it has to be closed
  // at the end of the table.
  all.rows = {{head}, {head}};
  const std::string body = body_of(content_of({FlowBlock(all)}));
  expect_has(body, "<table:table-header-rows><table:table-row>");
  expect_has(body, "</table:table-row></table:table-header-rows></table:table>");
}

// Tables nest eight deep at most: a ninth is no table of its own, its text
// stays in the eighth.
TEST(OdtWriter, TablesNestEightDeep) {
  // Builds from the inside out: the first table holds the text, and each turn of the loop wraps
  // the table so far in a new one, depth - 1 times.
  const auto nested = [](int depth) {
    FlowCell cell;
    cell.blocks.push_back(para("deep"));
    FlowTable t;
    t.rows = {{cell}};
    for (int i = 1; i < depth; ++i) {
      FlowCell outer;
      outer.blocks.push_back(FlowBlock(t));
      t.rows = {{outer}};
    }
    return FlowBlock(t);
  };
  const std::string eight = body_of(content_of({nested(8)}));
  EXPECT_NE(eight.find("deep"), std::string::npos);
  // Tables are numbered from the outside in, so Table8 is the innermost one here.
  EXPECT_NE(eight.find("table:name=\"Table8\""), std::string::npos);
  const std::string nine = body_of(content_of({nested(9)}));
  EXPECT_EQ(nine.find("table:name=\"Table9\""), std::string::npos);
  // The paragraph follows directly in the cell of Table8, which shows that the ninth table was
  // unwrapped and not merely left out.
  expect_has(nine, "<table:table-column table:style-name=\"Table8.C1\"/><table:table-row><table:table-cell "
                   "table:style-name=\"Cell1\" office:value-type=\"string\"><text:p text:style-name=\"Standard\">deep</text:p>");
}

// A section that starts a page takes its master page to the first block it
// writes: a paragraph's or a table's automatic style, with the start page
// number there; the page break it implies is not written again.
TEST(OdtWriter, MasterPagesReachTheFirstBlock) {
  SectionProps restart;
  restart.page_num_start = 5;
  FlowParagraph ends = para("first");
  // A section set on a paragraph is the one that ends with it, so "second" is the first block of
  // the section described by `restart`.
  ends.section = SectionProps{};
  FlowParagraph broken = para("second");
  // Asks for a break that the change of master page already makes; written as well, it would be a
  // second request for the same new page.
  broken.page_break_before = true;
  const std::string content = package_part(written({ends, broken}, restart), "content.xml");
  expect_has(content, "<style:style style:name=\"P1\" style:family=\"paragraph\" style:parent-style-name=\"Standard\" "
                      "style:master-page-name=\"Page2\"><style:paragraph-properties style:page-number=\"5\"/></style:style>");
  EXPECT_EQ(content.find("fo:break-before"), std::string::npos);

  // When a table opens the section, the master page and page number go to the table's style, and
  // the paragraph in its cell keeps plain Standard.
  FlowTable t;
  FlowCell cell;
  cell.blocks.push_back(para("c"));
  t.rows = {{cell}};
  const std::string table = package_part(written({ends, FlowBlock(t)}, restart), "content.xml");
  expect_has(table, "<style:style style:name=\"Table1\" style:family=\"table\" style:master-page-name=\"Page2\">"
                    "<style:table-properties style:width=\"468pt\" table:align=\"margins\" style:page-number=\"5\"/>");
  expect_has(table, "<text:p text:style-name=\"Standard\">c</text:p>");
}

// A list that runs on across a continuous section break goes on counting.
TEST(OdtWriter, ListsContinueAcrossAContinuousSection) {
  SectionProps continuous;
  continuous.start = word::SectionStart::Continuous;
  FlowParagraph one = item("one", true);
  // The section break falls between the two items, so they are written as two text:list elements;
  // continue-list names the first one by its xml:id to carry the count on.
  one.section = SectionProps{};
  const std::string body = body_of(package_part(written({one, item("two", true)}, continuous), "content.xml"));
  expect_has(body, "<text:list xml:id=\"lst2\" text:style-name=\"L2\" text:continue-list=\"lst1\">");
  // An ordinary paragraph between two numbered lists separates them, and the second one starts its
  // own count.
  const std::string apart = body_of(content_of({item("one", true), para("p"), item("two", true)}));
  EXPECT_EQ(apart.find("continue-list"), std::string::npos);
}

TEST(OdtWriter, StylesMetaAndManifest) {
  FlowDocument flow;
  flow.blocks.push_back(para("x"));
  flow.title = "T & t";
  flow.author = "Ann";
  // Keywords are split at both semicolons and commas, trimmed, and left out when empty, which
  // leaves a, b and c.
  flow.keywords = "a; b,,c ;";
  // The trailing Z is dropped when the creation date is written.
  flow.created = "2024-05-01T10:00:00Z";
  SectionProps a4;
  a4.page_w = 595.3f;
  a4.page_h = 841.9f;
  const word::Document doc = document_from_flow(flow, a4);
  const std::string odt = *write_odt(doc);
  const std::string meta = package_part(odt, "meta.xml");
  expect_has(meta, "<office:meta><meta:generator>Pennavelo</meta:generator><dc:title>T &amp; t</dc:title>"
                   "<meta:initial-creator>Ann</meta:initial-creator><dc:creator>Ann</dc:creator>"
                   "<meta:keyword>a</meta:keyword><meta:keyword>b</meta:keyword><meta:keyword>c</meta:keyword>"
                   "<meta:creation-date>2024-05-01T10:00:00</meta:creation-date></office:meta>");
  const std::string styles = package_part(odt, "styles.xml");
  expect_has(styles, "<style:page-layout style:name=\"pm1\"><style:page-layout-properties fo:page-width=\"595.3pt\" "
                     "fo:page-height=\"841.9pt\" fo:margin-top=\"72pt\" fo:margin-bottom=\"72pt\" fo:margin-left=\"72pt\" "
                     "fo:margin-right=\"72pt\" style:print-orientation=\"portrait\"></style:page-layout-properties>");
  expect_has(styles, "<style:master-page style:name=\"Standard\" style:page-layout-name=\"pm1\"/>");
  expect_has(styles, "fo:font-family=\"'Aptos'\" fo:font-size=\"12pt\"");
  expect_has(styles, "style:name=\"Heading_20_1\" style:display-name=\"Heading 1\"");
  // Fields that are not set are left out altogether, and only the generator remains.
  const std::string empty_meta = package_part(*write_odt(word::Document()), "meta.xml");
  expect_has(empty_meta, "<office:meta><meta:generator>Pennavelo</meta:generator></office:meta>");
  SectionProps wide;
  // Orientation is worked out from the page size: 900 wide by 600 high is landscape.
  wide.page_w = 900;
  wide.page_h = 600;
  expect_has(package_part(written({para("x")}, wide), "styles.xml"), "style:print-orientation=\"landscape\"");
}

TEST(OdtWriter, SectionsAndMasterPages) {
  SectionProps next;
  next.page_w = 842;
  next.page_h = 595;
  FlowParagraph ends = para("first");
  // The first section keeps the master page Standard with layout pm1; the one after it differs in
  // size and gets Page2 with pm2.
  ends.section = SectionProps{};
  const std::string odt = written({ends, para("second")}, next);
  const std::string content = package_part(odt, "content.xml");
  expect_has(content, "<text:p text:style-name=\"P1\">second</text:p>");
  expect_has(content, "style:parent-style-name=\"Standard\" style:master-page-name=\"Page2\">");
  const std::string styles = package_part(odt, "styles.xml");
  expect_has(styles, "<style:master-page style:name=\"Page2\" style:page-layout-name=\"pm2\"/>");

  SectionProps two;
  two.start = word::SectionStart::Continuous;
  // The column count is capped, so 60 is written as 45.
  two.columns.count = 60;
  FlowParagraph before = para("one column");
  before.section = SectionProps{};
  FlowParagraph inside = para("in columns");
  inside.section = two;
  const std::string c2 = package_part(written({before, inside, para("after")}, [] {
                                        SectionProps s;
                                        s.start = word::SectionStart::Continuous;
                                        return s;
                                      }()),
                                      "content.xml");
  expect_has(c2, "<text:section text:style-name=\"Sect1\" text:name=\"Section1\"><text:p text:style-name=\"Standard\">in columns");
  expect_has(c2, "fo:column-count=\"45\"");
  // The last section is continuous and sets no columns, so its text stands outside any
  // text:section.
  EXPECT_EQ(c2.find("Sect2"), std::string::npos);
}

// Neighbouring runs with the same author and date form one change even if their formats differ, so
// "a" and bold "b" share ct1. The later date of "c" starts ct2. Deleted text moves out of the
// paragraph into its changed region and leaves only a point marker, ct3.
TEST(OdtWriter, TrackedChanges) {
  FlowFormat ins;
  ins.insertion = FlowRevision{"Ann", "2024-01-01T00:00:00Z", std::nullopt};
  FlowFormat ins_later = ins;
  ins_later.insertion->date = "2024-02-01T00:00:00Z";
  FlowFormat del;
  del.deletion = FlowRevision{"Bob", "2024-03-01T00:00:00Z", std::nullopt};
  FlowParagraph p;
  FlowParagraph::push_text(p.inlines, "a", ins);
  FlowFormat ins_bold = ins;
  ins_bold.bold = true;
  FlowParagraph::push_text(p.inlines, "b", ins_bold);
  FlowParagraph::push_text(p.inlines, "c", ins_later);
  FlowParagraph::push_text(p.inlines, "plain", {});
  FlowParagraph::push_text(p.inlines, "abc", del);
  const std::string content = content_of({p});
  const std::string body = body_of(content);
  expect_has(body, "<text:change-start text:change-id=\"ct1\"/>a<text:span text:style-name=\"T1\">b</text:span>"
                   "<text:change-end text:change-id=\"ct1\"/><text:change-start text:change-id=\"ct2\"/>c"
                   "<text:change-end text:change-id=\"ct2\"/>plain<text:change text:change-id=\"ct3\"/>");
  expect_has(body, "<text:changed-region text:id=\"ct3\"><text:deletion><office:change-info><dc:creator>Bob</dc:creator>"
                   "<dc:date>2024-03-01T00:00:00Z</dc:date></office:change-info><text:p text:style-name=\"Standard\">abc"
                   "</text:p></text:deletion></text:changed-region>");
  // The flag follows the document's tracking setting, which is off here, and not the presence of
  // changes.
  expect_has(body, "<text:tracked-changes text:track-changes=\"false\">");

  // Two paragraphs joined by a deleted mark are one text:p; the region
  // holds both paragraphs' ends.
  FlowParagraph first = para("one");
  // Marks the end of the paragraph as deleted, not its text, so both words stay in the body and
  // the region holds two empty paragraphs.
  first.mark_delete = del.deletion;
  FlowParagraph second = para("two");
  // A different kind shows which style goes where: the joined text:p takes the first paragraph's,
  // while the region also records the second one's, Quotations.
  second.kind = FlowParagraphKind::Quote;
  const std::string merged = body_of(content_of({first, second}));
  expect_has(merged, "<text:p text:style-name=\"Standard\">one<text:change text:change-id=\"ct1\"/>two</text:p>");
  expect_has(merged, "<text:p text:style-name=\"Standard\"></text:p><text:p text:style-name=\"Quotations\"></text:p>");
  // An undated revision is stamped with the time of the export.
  FlowFormat undated;
  undated.insertion = FlowRevision{"X", "", std::nullopt};
  const std::string stamped = body_of(content_of({para("u", undated)}));
  const std::size_t at = stamped.find("<dc:date>");
  ASSERT_NE(at, std::string::npos);
  // Skips the 9 characters of the tag and the 19 of a time such as 2024-01-01T00:00:00. Only the
  // form is checked, because the time itself differs on each run.
  EXPECT_EQ(stamped.substr(at + 9 + 19, 1), "Z");
}

// A paragraph with changes is written from its inlines and the marks
// between merged paragraphs: a picture among them keeps its place and ends
// the insertion around it.
TEST(OdtWriter, PicturesAmongTrackedChangesKeepTheirPlace) {
  std::string jpeg("\xFF\xD8\xFF\xE0", 4);
  auto bytes = std::make_shared<const std::vector<std::uint8_t>>(jpeg.begin(), jpeg.end());
  FlowFormat ins;
  ins.insertion = FlowRevision{"Ann", "2024-01-01T00:00:00Z", std::nullopt};
  FlowParagraph p;
  FlowParagraph::push_text(p.inlines, "a", ins);
  // The picture carries no revision, so ct1 must end before it, and "b" opens ct2 although author
  // and date are the same.
  p.inlines.emplace_back(FlowPicture{"jpeg", "pic", bytes, 10, 10});
  FlowParagraph::push_text(p.inlines, "b", ins);
  const std::string body = body_of(content_of({p}));
  expect_has(body, "<text:change-start text:change-id=\"ct1\"/>a<text:change-end text:change-id=\"ct1\"/>"
                   "<draw:frame draw:name=\"Image1\"");
  expect_has(body, "</draw:frame><text:change-start text:change-id=\"ct2\"/>b");

  // Two paragraphs joined by a deleted mark: the second one's picture
  // stands after the mark's change in the one text:p.
  FlowFormat del;
  del.deletion = FlowRevision{"Bob", "2024-03-01T00:00:00Z", std::nullopt};
  FlowParagraph first = para("one");
  first.mark_delete = del.deletion;
  FlowParagraph second = para("two");
  second.inlines.emplace_back(FlowPicture{"jpeg", "pic", bytes, 10, 10});
  const std::string merged = body_of(content_of({first, second}));
  expect_has(merged, "<text:p text:style-name=\"Standard\">one<text:change text:change-id=\"ct1\"/>two"
                     "<draw:frame draw:name=\"Image1\"");
}

TEST(OdtWriter, TrackingOnWithoutChanges) {
  word::Document doc;
  // The block is written for either reason, changes in the text or tracking switched on. Without
  // both, as in the default document below, it is left out.
  doc.settings.track_changes = true;
  const std::string content = package_part(*write_odt(doc), "content.xml");
  expect_has(content, "<text:tracked-changes text:track-changes=\"true\"></text:tracked-changes>");
  EXPECT_EQ(package_part(*write_odt(word::Document()), "content.xml").find("tracked-changes"), std::string::npos);
}

// The flat form: one document with the package's parts in order and the
// pictures inline as base64.
TEST(OdtWriter, FlatDocument) {
  // The length is given so that exactly the 8 bytes of the PNG signature are taken. Eight bytes
  // make 12 base64 characters, the last one a padding sign, as expected below.
  std::string png("\x89PNG\r\n\x1a\n", 8);
  FlowParagraph p = para("x");
  p.inlines.emplace_back(FlowPicture{"png", "", std::make_shared<const std::vector<std::uint8_t>>(png.begin(), png.end()), 5, 5});
  FlowDocument flow;
  flow.blocks = {p};
  flow.title = "F";
  const std::string fodt = *write_flat_odt(document_from_flow(flow, {}));
  EXPECT_TRUE(fodt.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document xmlns:office="));
  expect_has(fodt, "office:mimetype=\"application/vnd.oasis.opendocument.text\"><office:meta>");
  const std::size_t meta = fodt.find("<dc:title>F</dc:title>"), styles = fodt.find("<office:styles>"),
                    automatic = fodt.find("<office:automatic-styles><style:page-layout style:name=\"pm1\">"),
                    masters = fodt.find("<office:master-styles><style:master-page style:name=\"Standard\""),
                    body = fodt.find("<office:body><office:text>");
  EXPECT_TRUE(meta < styles && styles < automatic && automatic < masters && masters < body) << fodt;
  expect_has(fodt, "<draw:image><office:binary-data>iVBORw0KGgo=</office:binary-data></draw:image>");
  // The flat form has no package to point into, so no picture may refer to a Pictures/ path.
  EXPECT_EQ(fodt.find("xlink:href=\"Pictures/"), std::string::npos);
  // The check that recognises flat documents has to accept what the writer itself produces.
  EXPECT_TRUE(looks_like_flat_odt(fodt));
}

}  // namespace
}  // namespace tavix::formats
