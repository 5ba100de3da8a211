/*
 * Checks how OpenDocument text is read, from XML events and style tables up to finished pages.
 * Most tests write a fragment of body XML, have the fixture helpers zip it into a package in
 * memory, and compare what comes back with a table of cases. flow_from_odt gives the intermediate
 * flow, where blocks, runs, lists and revisions are checked; read_odt gives the word document,
 * used for merged cells, floats, spacing and labels. Some tests call the parsing helpers directly,
 * a few read files LibreOffice wrote, and two lay the document out to check positions. The tests
 * share no state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "common/files/files.h"
#include "word/formats/data_uri.h"
#include "word/formats/odt/detail/odt_pictures.h"
#include "word/formats/odt/detail/odt_reader.h"
#include "word/formats/odt/odt.h"
#include "word/formats/tests/flow_describe.h"
#include "word/formats/tests/number_cases.h"
#include "word/formats/tests/odt_fixture.h"
#include "word/layout/pages.h"
#include "common/text/tests/expect_results.h"

namespace tavix::formats {
namespace {

using odt_test::content_xml;
using odt_test::odt_with_body;
using odt_test::OdtParts;
using odt_test::styles_xml;
using odt_test::zip_parts;

// Builds a package around `body` and reads it to a flow. A failed read is recorded with EXPECT,
// since ASSERT cannot be used in a function that returns a value, and the caller then goes on with
// an empty import.
OdtImport read_body(std::string_view body, std::string_view automatic = {},
                    std::optional<std::string> styles = std::nullopt) {
  auto r = flow_from_odt(odt_with_body(body, automatic, std::move(styles)));
  EXPECT_TRUE(r.has_value()) << (r ? "" : r.error());
  return r ? std::move(*r) : OdtImport{};
}

// One string for each top-level block: a paragraph's plain text, or "<table>" for a table. The
// contents of cells are not listed, so a test that cares about them has to go into the table
// itself.
std::vector<std::string> texts(const FlowBlocks& blocks) {
  std::vector<std::string> out;
  for (const FlowBlock& b : blocks)
    if (const FlowParagraph* p = b.paragraph()) out.push_back(FlowParagraph::plain_text(p->inlines));
    else out.push_back("<table>");
  return out;
}

// The text run at position `inl` of paragraph `block`. Both indexes are checked by at(), and
// std::get throws when the inline is something else, such as a picture or a bookmark, which fails
// the test. `block` has to be a paragraph, not a table.
const FlowText& run(const FlowBlocks& blocks, std::size_t block, std::size_t inl) {
  return std::get<FlowText>(blocks.at(block).paragraph()->inlines.at(inl));
}

TEST(OdtReader, PackageChecks) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string error;  // empty: reads
  };
  // OdtParts names the text type by default, so it has to be reset to get a package with no
  // mimetype entry. Such a package is still read, as content.xml is there.
  OdtParts no_mimetype;
  no_mimetype.mimetype.reset();
  no_mimetype.content = content_xml("<text:p>x</text:p>");
  OdtParts sheet;
  sheet.mimetype = "application/vnd.oasis.opendocument.spreadsheet";
  sheet.content = content_xml("<text:p>x</text:p>");
  OdtParts line_break;
  // The type is accepted with a line break after it, so it cannot be compared byte for byte
  // without trimming.
  line_break.mimetype = "application/vnd.oasis.opendocument.text\n";
  line_break.content = content_xml("<text:p>x</text:p>");
  OdtParts template_type;
  // A template has a type of its own, longer than the plain text type, and counts as a text
  // document as well.
  template_type.mimetype = "application/vnd.oasis.opendocument.text-template";
  template_type.content = content_xml("<text:p>x</text:p>");
  OdtParts no_content;
  // Has a type and a styles.xml but no content.xml, which is the one part the reader cannot do
  // without.
  no_content.styles = styles_xml("");
  const Case cases[] = {
      {"no mimetype", zip_parts(no_mimetype), ""},
      {"spreadsheet", zip_parts(sheet), "ODT: not a text document (application/vnd.oasis.opendocument.spreadsheet)"},
      {"line break after the type", zip_parts(line_break), ""},
      {"template", zip_parts(template_type), ""},
      {"no content", zip_parts(no_content), "ODT: content.xml is missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = read_odt(c.bytes);
    // An empty expected error means the package has to read. Otherwise the whole message is
    // compared, so a change of wording in the reader has to be made here too.
    if (c.error.empty()) EXPECT_TRUE(r.has_value()) << (r ? "" : r.error());
    else {
      ASSERT_FALSE(r.has_value());
      EXPECT_EQ(r.error(), c.error);
    }
  }
  // The bytes begin with the signature of a zip entry but hold no archive. The signature is what
  // should lead to the package error instead of an attempt to read the text as a flat XML
  // document.
  auto not_zip = read_odt("PK\x03\x04 this is no archive at all");
  ASSERT_FALSE(not_zip.has_value());
  // The part between the parentheses is the reason the archive was refused. Its wording is left
  // open here; the fixed start and end are what is checked.
  EXPECT_TRUE(not_zip.error().starts_with("ODT: not a valid package (")) << not_zip.error();
  EXPECT_TRUE(not_zip.error().ends_with(")"));
}

// The central directory's declared size is what the reader judges a part
// by, before inflating anything.
TEST(OdtReader, PartDeclaredPastTheLimitIsMissing) {
  OdtParts parts;
  parts.content = content_xml("<text:p>x</text:p>");
  std::string zip = zip_parts(parts);
  // "PK\x01\x02" opens an entry of the zip's central directory. The search begins after the first
  // "content.xml", which is the name in the entry's local header, so it lands in the directory and
  // not in the file data. The length 4 is given so that the view holds exactly the signature.
  const std::size_t dir = zip.find(std::string_view("PK\x01\x02", 4), zip.find("content.xml") + 1);
  std::size_t at = dir;
  // Skip the mimetype's directory entry to content.xml's.
  while (at != std::string::npos && zip.compare(at + 46, 11, "content.xml") != 0)
    at = zip.find(std::string_view("PK\x01\x02", 4), at + 4);
  // Without this check a directory entry that was not found would make the writes below go to a
  // meaningless offset.
  ASSERT_NE(at, std::string::npos);
  // 300 MiB, which is above the reader's limit of 256 MiB for a part. The part itself stays a few
  // hundred bytes long; just the number in the directory is changed.
  const std::uint32_t huge = 300u << 20;
  // In a directory entry the uncompressed size is at offset 24, as four bytes with the lowest
  // first. 300 << 20 is 0x12C00000, so the bytes written are 00 00 C0 12. The name starts at
  // offset 46, after the fixed fields, which is where the loop above compares it.
  for (int k = 0; k < 4; ++k) zip[at + 24 + k] = static_cast<char>((huge >> (8 * k)) & 0xFF);
  auto r = read_odt(zip);
  ASSERT_FALSE(r.has_value());
  // A part over the limit is reported in the same words as one that is not there.
  EXPECT_EQ(r.error(), "ODT: content.xml is missing");
}

// The document properties from meta.xml, compared in full for each case, so that a value landing
// in the wrong property fails as well.
TEST(OdtReader, MetaProperties) {
  struct Case {
    const char* meta;
    const char* title;
    const char* author;
    const char* keywords;
    const char* created;
  };
  // Entities are decoded and several keywords are joined with ", ". The initial creator is the
  // author even when dc:creator is there too; dc:creator is used when it stands alone. A creation
  // date loses its fraction of a second, and one without a zone gets a Z: 10:20:30.125 becomes
  // 10:20:30Z. A stated zone such as +02:00 is kept.
  const Case cases[] = {
      {"<dc:title>A &amp; B</dc:title>", "A & B", "", "", ""},
      {"<meta:keyword>x</meta:keyword><meta:keyword>y</meta:keyword>", "", "", "x, y", ""},
      {"<meta:keyword>R&amp;D</meta:keyword>", "", "", "R&D", ""},
      {"<meta:initial-creator>first</meta:initial-creator><dc:creator>second</dc:creator>", "", "first", "", ""},
      {"<dc:creator>second</dc:creator>", "", "second", "", ""},
      {"<meta:creation-date>2024-05-01T10:20:30.125</meta:creation-date>", "", "", "", "2024-05-01T10:20:30Z"},
      {"<meta:creation-date>2024-05-01T10:20:30Z</meta:creation-date>", "", "", "", "2024-05-01T10:20:30Z"},
      {"<meta:creation-date>2024-05-01T10:20:30+02:00</meta:creation-date>", "", "", "", "2024-05-01T10:20:30+02:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.meta);
    OdtParts parts;
    parts.content = content_xml("<text:p>x</text:p>");
    // Written out by hand with the namespaces on the root. The cases' markup goes straight into
    // office:meta.
    parts.meta = std::string("<office:document-meta ") + std::string(odt_test::kOdtNs) + "><office:meta>" + c.meta +
                 "</office:meta></office:document-meta>";
    auto r = flow_from_odt(zip_parts(parts));
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->flow.title, c.title);
    EXPECT_EQ(r->flow.author, c.author);
    EXPECT_EQ(r->flow.keywords, c.keywords);
    EXPECT_EQ(r->flow.created, c.created);
  }
}

// How the text of paragraphs is put together: runs of white space shrink to one space as ODF asks,
// while the elements for spaces, tabs and line breaks add characters that are kept.
TEST(OdtReader, WhiteSpaceSpacesTabsAndBreaks) {
  struct Case {
    const char* body;
    std::vector<std::string> paragraphs;
  };
  // White space is collapsed across a span's edge, so "x " followed by "  y" is "x y". A text:s
  // adds its count, with 0 and "z" counting as 1 and 5000 cut to 1000. A space at the paragraph's
  // end goes, but one from text:s stays. Text, tabs and spaces outside a paragraph are dropped,
  // while a bookmark there makes an empty paragraph. An unknown entity adds nothing, a bare & ends
  // the reading, so "never" is not seen, and an end tag that matches nothing is passed over.
  const Case cases[] = {
      {"<text:p>a  b</text:p>", {"a b"}},
      {"<text:p>  lead</text:p>", {"lead"}},
      {"<text:p>x <text:span>  y</text:span></text:p>", {"x y"}},
      {"<text:p>a<text:s text:c=\"3\"/>b</text:p>", {"a   b"}},
      {"<text:p>a<text:s text:c=\"0\"/>b<text:s text:c=\"z\"/>c<text:s/>d</text:p>", {"a b c d"}},
      {"<text:p>a<text:s text:c=\"5000\"/></text:p>", {"a" + std::string(1000, ' ')}},
      {"<text:p>end </text:p>", {"end"}},
      {"<text:p>end<text:s/></text:p>", {"end "}},
      {"<text:p>a<text:tab/>b<text:line-break/>c</text:p>", {"a\tb\nc"}},
      {"loose text<text:p>p</text:p>", {"p"}},
      {"<text:tab/><text:s/><text:p>p</text:p>", {"p"}},
      {"<text:bookmark text:name=\"m\"/>", {""}},
      {"<text:p>A &amp; B</text:p>", {"A & B"}},
      {"<text:p>x&undefined;y</text:p>", {"xy"}},
      {"<text:p>cut & here</text:p><text:p>never</text:p>", {"cut"}},
      {"<text:p>a</text:q>b</text:p>", {"ab"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    const OdtImport r = read_body(c.body);
    // The whole list of paragraphs is compared, so one too many or too few fails along with wrong
    // text.
    EXPECT_EQ(texts(r.flow.blocks), c.paragraphs);
  }
}

// A document needs at least one paragraph, so a body with nothing in it gives one without inlines
// instead of no blocks.
TEST(OdtReader, EmptyBodyGivesOneEmptyParagraph) {
  const OdtImport r = read_body("");
  ASSERT_EQ(r.flow.blocks.size(), 1u);
  EXPECT_TRUE(r.flow.blocks[0].paragraph()->inlines.empty());
  // 2 stands for a body with no text:tracked-changes element; TrackChangesSetting below has the
  // other values.
  EXPECT_EQ(r.track_changes, 2);
}

TEST(OdtReader, HeadingsAndParagraphKinds) {
  // The common styles, from styles.xml. Standard is bold and Heading 1 has a size and a colour, so
  // that the checks at the end can tell whether these reach the runs. The rest are names and
  // outline levels that the paragraph kind is worked out from.
  const std::string styles = styles_xml(
      "<style:style style:name=\"Standard\" style:family=\"paragraph\"><style:text-properties fo:font-weight=\"bold\"/></style:style>"
      "<style:style style:name=\"Heading_20_1\" style:display-name=\"Heading 1\" style:family=\"paragraph\">"
      "<style:text-properties fo:font-size=\"20pt\" fo:color=\"#ff0000\"/></style:style>"
      "<style:style style:name=\"Heading_20_2\" style:family=\"paragraph\"/>"
      "<style:style style:name=\"Title\" style:family=\"paragraph\"/>"
      "<style:style style:name=\"Quotations\" style:family=\"paragraph\"/>"
      "<style:style style:name=\"Preformatted_20_Text\" style:family=\"paragraph\"/>"
      "<style:style style:name=\"Source_20_Text\" style:family=\"paragraph\"/>"
      "<style:style style:name=\"Heading 9\" style:family=\"paragraph\"/>"
      "<style:style style:name=\"Heading 0\" style:family=\"paragraph\"/>"
      "<style:style style:name=\"Headings\" style:family=\"paragraph\"/>"
      "<style:style style:name=\"Outline3\" style:family=\"paragraph\" style:default-outline-level=\"3\"/>"
      "<style:style style:name=\"Outline12\" style:family=\"paragraph\" style:default-outline-level=\"12\"/>"
      "<style:style style:name=\"Ruled\" style:family=\"paragraph\"><style:paragraph-properties fo:border-bottom=\"0.5pt solid #000\"/></style:style>");
  // The automatic styles, from content.xml. P1 is based on the common Heading 1, P2 on Standard,
  // and the last one has the same name as a common style, which makes the two compete.
  const std::string automatic =
      "<style:style style:name=\"P1\" style:family=\"paragraph\" style:parent-style-name=\"Heading_20_1\">"
      "<style:text-properties fo:font-style=\"italic\"/></style:style>"
      "<style:style style:name=\"P2\" style:family=\"paragraph\" style:parent-style-name=\"Standard\">"
      "<style:paragraph-properties fo:text-align=\"end\" fo:break-before=\"page\"/></style:style>"
      "<style:style style:name=\"Standard\" style:family=\"paragraph\"><style:text-properties fo:font-style=\"italic\"/></style:style>";
  struct Case {
    const char* body;
    FlowParagraphKind kind;
    int level;
  };
  // A level taken from a style name or from text:h is held to 1 to 6: "Heading 9" and outline
  // level 9 give 6, "Heading 0" and level 0 give 1. A style's default outline level is not
  // squeezed in that way: 3 makes a heading, 12 leaves a normal paragraph. "Headings" merely
  // starts like a heading's name and is not one. A bottom border makes a rule just when the
  // paragraph is empty.
  const Case cases[] = {
      {"<text:p text:style-name=\"Heading_20_2\">x</text:p>", FlowParagraphKind::Heading, 2},
      {"<text:p text:style-name=\"Title\">x</text:p>", FlowParagraphKind::Title, 0},
      {"<text:p text:style-name=\"Quotations\">x</text:p>", FlowParagraphKind::Quote, 0},
      {"<text:p text:style-name=\"Preformatted_20_Text\">x</text:p>", FlowParagraphKind::Code, 0},
      {"<text:p text:style-name=\"Source_20_Text\">x</text:p>", FlowParagraphKind::Code, 0},
      {"<text:p text:style-name=\"Heading 9\">x</text:p>", FlowParagraphKind::Heading, 6},
      {"<text:p text:style-name=\"Heading 0\">x</text:p>", FlowParagraphKind::Heading, 1},
      {"<text:p text:style-name=\"Headings\">x</text:p>", FlowParagraphKind::Normal, 0},
      {"<text:p text:style-name=\"Outline3\">x</text:p>", FlowParagraphKind::Heading, 3},
      {"<text:p text:style-name=\"Outline12\">x</text:p>", FlowParagraphKind::Normal, 0},
      {"<text:h>x</text:h>", FlowParagraphKind::Heading, 1},
      {"<text:h text:outline-level=\"9\">x</text:h>", FlowParagraphKind::Heading, 6},
      {"<text:h text:outline-level=\"0\">x</text:h>", FlowParagraphKind::Heading, 1},
      {"<text:p text:style-name=\"Ruled\"/>", FlowParagraphKind::Rule, 0},
      {"<text:p text:style-name=\"Ruled\">text</text:p>", FlowParagraphKind::Normal, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    // No automatic styles are passed here, so the names in the cases lead to the common styles.
    const OdtImport r = read_body(c.body, "", styles);
    const FlowParagraph& p = *r.flow.blocks.at(0).paragraph();
    EXPECT_EQ(p.kind, c.kind);
    // The level means something for headings alone, so the 0 in the other cases is a filler and is
    // not compared.
    if (c.kind == FlowParagraphKind::Heading) EXPECT_EQ(p.heading_level, c.level);
  }
  // The automatic style's own properties apply; the heading style's do not.
  const OdtImport h = read_body("<text:p text:style-name=\"P1\">x</text:p>", automatic, styles);
  // P1 is no heading by its own name; it becomes one of level 1 through its parent, Heading 1.
  const FlowParagraph& hp = *h.flow.blocks[0].paragraph();
  EXPECT_EQ(hp.kind, FlowParagraphKind::Heading);
  EXPECT_EQ(hp.heading_level, 1);
  EXPECT_TRUE(run(h.flow.blocks, 0, 0).format.italic);
  // The parent states red and 20pt. Neither is put on the run, since the heading kind already
  // stands for that look.
  EXPECT_FALSE(run(h.flow.blocks, 0, 0).format.color.has_value());
  EXPECT_FALSE(run(h.flow.blocks, 0, 0).format.size.has_value());
  // The automatic style named Standard (content's) replaced the common one
  // and counts, being automatic.
  const OdtImport s = read_body("<text:p text:style-name=\"Standard\">x</text:p>", automatic, styles);
  EXPECT_TRUE(run(s.flow.blocks, 0, 0).format.italic);
  // The automatic style takes the place of the common one of the same name and is not merged with
  // it, so the common style's bold is gone.
  EXPECT_FALSE(run(s.flow.blocks, 0, 0).format.bold);
  // P2 states its page break and its alignment itself, so both reach the paragraph. "end" is read
  // as right.
  const OdtImport brk = read_body("<text:p>a</text:p><text:p text:style-name=\"P2\">b</text:p>", automatic, styles);
  EXPECT_TRUE(brk.flow.blocks[1].paragraph()->page_break_before);
  EXPECT_EQ(brk.flow.blocks[1].paragraph()->align, Align::Right);
}

TEST(OdtReader, CommonStandardStyleGivesNoRunProperties) {
  const std::string styles = styles_xml(
      "<style:style style:name=\"Standard\" style:family=\"paragraph\"><style:text-properties fo:font-weight=\"bold\" "
      "fo:font-family=\"Liberation Serif\"/></style:style>"
      "<style:style style:name=\"Breaking\" style:family=\"paragraph\"><style:paragraph-properties fo:break-before=\"page\"/></style:style>");
  // P1 states nothing; the page break is on Breaking, the common style it is based on.
  const std::string automatic =
      "<style:style style:name=\"P1\" style:family=\"paragraph\" style:parent-style-name=\"Breaking\"/>";
  const OdtImport r = read_body("<text:p text:style-name=\"Standard\">x</text:p><text:p text:style-name=\"P1\">y</text:p>",
                                automatic, styles);
  // The common Standard style is bold, but the run is not: what Standard says describes the
  // document's default text and would otherwise be repeated on each run.
  EXPECT_FALSE(run(r.flow.blocks, 0, 0).format.bold);
  // The font of the same style is not lost. It is reported once for the whole import instead of on
  // the run.
  EXPECT_EQ(r.default_font, "Liberation Serif");
  // A break inherited from a named parent does not count.
  EXPECT_FALSE(r.flow.blocks[1].paragraph()->page_break_before);
}

TEST(OdtReader, TextStylesToRunFormats) {
  struct Case {
    const char* properties;
    FlowFormat expected;
  };
  // Makes an expected format from a default one by setting the fields a case is about. The rest
  // stay at their defaults, so a case names just what should differ.
  auto with = [](auto set) {
    FlowFormat f;
    set(f);
    return f;
  };
  // Weights from 600 up are bold, and 599 is not. The sign of the text position picks superscript
  // or subscript, and 0% neither. Sizes become points: 1in is 72, 1pc is 12, 10px is 7.5, and a
  // bare 12 is taken as points. A percentage and the tiny 0.5pt give no size. A monospaced family
  // or a fixed pitch marks the run as code and leaves the font unset, while another font name is
  // kept.
  const Case cases[] = {
      {"fo:font-weight=\"700\"", with([](FlowFormat& f) { f.bold = true; })},
      {"fo:font-weight=\"600\"", with([](FlowFormat& f) { f.bold = true; })},
      {"fo:font-weight=\"599\"", {}},
      {"fo:font-weight=\"normal\"", {}},
      {"style:text-position=\"33% 58%\"", with([](FlowFormat& f) { f.superscript = true; })},
      {"style:text-position=\"-33% 58%\"", with([](FlowFormat& f) { f.subscript = true; })},
      {"style:text-position=\"0% 100%\"", {}},
      {"style:text-position=\"super 58%\"", with([](FlowFormat& f) { f.superscript = true; })},
      {"fo:font-size=\"12pt\"", with([](FlowFormat& f) { f.size = 12; })},
      {"fo:font-size=\"1in\"", with([](FlowFormat& f) { f.size = 72; })},
      {"fo:font-size=\"10px\"", with([](FlowFormat& f) { f.size = 7.5f; })},
      {"fo:font-size=\"1pc\"", with([](FlowFormat& f) { f.size = 12; })},
      {"fo:font-size=\"12\"", with([](FlowFormat& f) { f.size = 12; })},
      {"fo:font-size=\"120%\"", {}},
      {"fo:font-size=\"0.5pt\"", {}},
      {"fo:font-family=\"'DejaVu Sans Mono', monospace\"", with([](FlowFormat& f) { f.code = true; })},
      {"style:font-name=\"Noto Serif\" style:font-pitch=\"fixed\"", with([](FlowFormat& f) { f.code = true; })},
      {"style:font-name=\"Noto Serif\"", with([](FlowFormat& f) { f.font = "Noto Serif"; })},
      {"fo:color=\"#102030\" fo:background-color=\"transparent\"", with([](FlowFormat& f) { f.color = Rgb{16, 32, 48}; })},
      {"fo:background-color=\"#ffff00\"", with([](FlowFormat& f) { f.background = Rgb{255, 255, 0}; })},
      {"style:text-underline-style=\"solid\" style:text-line-through-style=\"none\"",
       with([](FlowFormat& f) { f.underline = true; })},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.properties);
    // The attributes of the case become the one text style T1, which the span below uses.
    const std::string automatic = std::string("<style:style style:name=\"T1\" style:family=\"text\"><style:text-properties ") +
                                  c.properties + "/></style:style>";
    const OdtImport r = read_body("<text:p><text:span text:style-name=\"T1\">x</text:span></text:p>", automatic);
    // The whole format is compared, so a property that sets a second field by mistake fails too.
    EXPECT_EQ(run(r.flow.blocks, 0, 0).format, c.expected);
  }
  // 2.54cm is 72 pt, within float rounding.
  const OdtImport cm = read_body("<text:p><text:span text:style-name=\"T1\">x</text:span></text:p>",
                                 "<style:style style:name=\"T1\"><style:text-properties fo:font-size=\"2.54cm\"/></style:style>");
  // A missing size becomes 0 here, far from 72, so it fails as a number instead of being read from
  // an empty optional. The style has no family, and the span uses it all the same.
  EXPECT_NEAR(run(cm.flow.blocks, 0, 0).format.size.value_or(0), 72, 0.01);
}

TEST(OdtReader, SpanStylesInheritAndLinksKeepTheirTarget) {
  // Child overrides the colour and inherits bold. Loop names itself as its parent, so following
  // parents has to stop by itself or this test would not end.
  const std::string automatic =
      "<style:style style:name=\"Parent\"><style:text-properties fo:color=\"#ff0000\" fo:font-weight=\"bold\"/></style:style>"
      "<style:style style:name=\"Child\" style:parent-style-name=\"Parent\"><style:text-properties fo:color=\"#00ff00\"/></style:style>"
      "<style:style style:name=\"Loop\" style:parent-style-name=\"Loop\"><style:text-properties fo:font-style=\"italic\"/></style:style>";
  // The two end tags after the paragraph close nothing. They are there to show that stray ones do
  // no harm to what was read before.
  const OdtImport r = read_body(
      "<text:p><text:span text:style-name=\"Child\">a</text:span><text:a xlink:href=\"https://x.org\">b</text:a>"
      "<text:span text:style-name=\"Loop\">c</text:span></text:p></text:span></text:span>",
      automatic);
  // Bold comes from Parent and green from Child: each value is taken from the nearest style that
  // states it.
  EXPECT_TRUE(run(r.flow.blocks, 0, 0).format.bold);
  EXPECT_EQ(run(r.flow.blocks, 0, 0).format.color, (Rgb{0, 255, 0}));
  EXPECT_EQ(run(r.flow.blocks, 0, 1).format.link, "https://x.org");
  EXPECT_TRUE(run(r.flow.blocks, 0, 2).format.italic);
  odt::OdtStyleSheet sheet;
  // Two styles that are each other's parent. The chain from A is A, B and then stops, because the
  // next parent has been visited, which gives 2.
  sheet.styles["A"] = odt::OdtStyle{.name = "A", .parent = std::string("B")};
  sheet.styles["B"] = odt::OdtStyle{.name = "B", .parent = std::string("A")};
  EXPECT_EQ(odt::style_chain(sheet, "A").size(), 2u);
}

TEST(OdtReader, Lists) {
  // Level 1 is numbered, level 2 has a number format that is empty, and level 3 is a bullet. The
  // list below uses the first two.
  const std::string automatic =
      "<text:list-style style:name=\"L1\"><text:list-level-style-number text:level=\"1\" style:num-format=\"1\"/>"
      "<text:list-level-style-number text:level=\"2\" style:num-format=\"\"/>"
      "<text:list-level-style-bullet text:level=\"3\" text:bullet-char=\"-\"/></text:list-style>";
  // The first item has two paragraphs and a nested list with a heading in it; the second item is
  // plain. The nested list names no style and gets its level from the list around it.
  const OdtImport r = read_body(
      "<text:list text:style-name=\"L1\"><text:list-item><text:p>one</text:p><text:p>more</text:p>"
      "<text:list><text:list-item><text:h>nested</text:h></text:list-item></text:list></text:list-item>"
      "<text:list-item><text:p>two</text:p></text:list-item></text:list><text:p>after</text:p>",
      automatic);
  // The two paragraphs of one item become a single block with a line break between them, so the
  // item keeps one label.
  ASSERT_EQ(texts(r.flow.blocks), (std::vector<std::string>{"one\nmore", "nested", "two", "after"}));
  const auto& b = r.flow.blocks;
  EXPECT_EQ(b[0].paragraph()->list, (FlowList{1, 0, true}));
  // An empty number format without prefix or suffix shows no label: the
  // heading is no visible list item.
  EXPECT_FALSE(b[1].paragraph()->list.has_value());
  // A heading element inside a list item stays a heading; the list does not change its kind.
  EXPECT_EQ(b[1].paragraph()->kind, FlowParagraphKind::Heading);
  // The second item counts on past the unlabelled heading.
  EXPECT_EQ(b[2].paragraph()->list, (FlowList{2, 0, true}));
  // The list ends at its end tag, so the paragraph after it belongs to none.
  EXPECT_FALSE(b[3].paragraph()->list.has_value());
}

TEST(OdtReader, EmptyNumberFormatsShowALabelOnlyWithAffixes) {
  // The list a one-item list with the level's style gives its paragraph.
  const auto listed = [](const std::string& level) -> std::optional<FlowList> {
    const OdtImport r = read_body(
        "<text:list text:style-name=\"L\"><text:list-item><text:p>item</text:p></text:list-item></text:list>",
        "<text:list-style style:name=\"L\">" + level + "</text:list-style>");
    // ADD_FAILURE and a return take the place of ASSERT, which cannot be used in a lambda that
    // returns a value. The level is in the message to tell the cases apart.
    if (r.flow.blocks.size() != 1) {
      ADD_FAILURE() << level << ": " << r.flow.blocks.size() << " blocks";
      return std::nullopt;
    }
    return r.flow.blocks[0].paragraph()->list;
  };
  // A missing number format counts as an empty one, and an empty suffix as none, so those show
  // nothing and the paragraph is in no list. A ")" or "§" alone is a visible label, so the
  // paragraph is listed but not numbered. With the format "a" it is numbered in small letters.
  expect_results<std::string, std::optional<FlowList>>(listed, {
      {"<text:list-level-style-number text:level=\"1\" style:num-format=\"\"/>", std::nullopt},
      {"<text:list-level-style-number text:level=\"1\"/>", std::nullopt},
      {"<text:list-level-style-number text:level=\"1\" style:num-format=\"\" style:num-suffix=\"\"/>", std::nullopt},
      {"<text:list-level-style-number text:level=\"1\" style:num-format=\"\" style:num-suffix=\")\"/>",
       FlowList{1, 0, false}},
      {"<text:list-level-style-number text:level=\"1\" style:num-format=\"\" style:num-prefix=\"§\"/>",
       FlowList{1, 0, false}},
      {"<text:list-level-style-number text:level=\"1\" style:num-format=\"a\"/>",
       FlowList{1, 0, true, word::NumFormat::LowerLetter}},
  });
}

// LibreOffice gives headings an outline numbering even when it shows no number. Such headings must
// not come out as list items.
TEST(OdtReader, LibreOfficeOutlineHeadingsHaveNoLabel) {
  // The second argument is the most that is read, 16 MiB here.
  const auto bytes = files::read_whole_file(std::string(TAVIX_INTEROP_FIXTURES) + "/writer-features.lo.odt", 1 << 24);
  ASSERT_TRUE(bytes.has_value());
  const auto r = flow_from_odt(*bytes);
  ASSERT_TRUE(r.has_value()) << r.error();
  std::vector<std::pair<std::string, int>> headings;
  // Gathered over all headings in the file, not just the two whose text is compared below.
  bool any_list = false;
  for (const FlowBlock& b : r->flow.blocks) {
    const FlowParagraph* p = b.paragraph();
    if (p == nullptr || p->kind != FlowParagraphKind::Heading) continue;
    headings.emplace_back(FlowParagraph::plain_text(p->inlines), p->heading_level);
    any_list = any_list || p->list.has_value();
  }
  // At least two, so that the entries below can be indexed. More headings in the file are fine.
  ASSERT_GE(headings.size(), 2u);
  EXPECT_EQ(headings[0], (std::pair<std::string, int>{"Chapter one", 1}));
  EXPECT_EQ(headings[1], (std::pair<std::string, int>{"Lists", 2}));
  EXPECT_FALSE(any_list);
}

TEST(OdtReader, ListLevelsAndUnknownListStyles) {
  odt::OdtStyleSheet sheet;
  // Levels outside the range are moved to its ends instead of being dropped: 12 lands on index 9,
  // the tenth and last level, and 0 on index 0.
  odt::collect_styles(
      "<text:list-style style:name=\"L\"><text:list-level-style-number text:level=\"12\" style:num-format=\"1\"/>"
      "<text:list-level-style-number text:level=\"0\" style:num-format=\"i\"/></text:list-style>",
      true, sheet);
  // Checked first, because operator[] below would add an empty style under this name if it were
  // missing.
  ASSERT_TRUE(sheet.list_styles.contains("L"));
  EXPECT_TRUE(sheet.list_styles["L"].numbered[9]);
  EXPECT_TRUE(sheet.list_styles["L"].numbered[0]);
  const OdtImport r = read_body("<text:list text:style-name=\"Missing\"><text:list-item><text:p>x</text:p></text:list-item></text:list>");
  // A list whose style is not defined still makes a list item, just without a number.
  EXPECT_EQ(r.flow.blocks[0].paragraph()->list, (FlowList{1, 0, false}));
}

TEST(OdtReader, Tables) {
  const std::string automatic =
      "<style:style style:name=\"C1\" style:family=\"table-cell\"><style:table-cell-properties fo:background-color=\"#00ff00\"/></style:style>";
  // A header row with a cell over two columns, a cell over two rows, a table inside a cell, a row
  // with spans beyond the limits, and a row without cells. A second table follows whose one row is
  // empty.
  const OdtImport r = read_body(
      "<text:p>before</text:p><table:table>"
      "<table:table-header-rows><table:table-row><table:table-cell table:number-columns-spanned=\"2\" table:style-name=\"C1\">"
      "<text:p>head</text:p></table:table-cell><table:covered-table-cell/></table:table-row></table:table-header-rows>"
      "<table:table-row><table:table-cell table:number-rows-spanned=\"2\"><text:p>tall</text:p></table:table-cell>"
      "<table:table-cell><table:table><table:table-row><table:table-cell><text:p>inner</text:p></table:table-cell>"
      "</table:table-row></table:table></table:table-cell></table:table-row>"
      "<table:table-row><table:covered-table-cell/><table:table-cell table:number-columns-spanned=\"100\" "
      "table:number-rows-spanned=\"5000\"/></table:table-row>"
      "<table:table-row></table:table-row>"
      "</table:table><table:table><table:table-row/></table:table>",
      automatic);
  // The second table has no cells in it and leaves nothing behind, not even an empty table.
  ASSERT_EQ(texts(r.flow.blocks), (std::vector<std::string>{"before", "<table>"}));
  const FlowTable& t = *r.flow.blocks[1].table();
  // Four rows are written and three remain; the one without cells is dropped.
  ASSERT_EQ(t.rows.size(), 3u);
  // The covered cell beside the wide one adds no cell of its own, because colspan 2 already
  // accounts for that column.
  ASSERT_EQ(t.rows[0].size(), 1u);
  EXPECT_EQ(t.rows[0][0].colspan, 2u);
  // The cell is marked as a header through the table:table-header-rows element around its row.
  EXPECT_TRUE(t.rows[0][0].header);
  EXPECT_EQ(t.rows[0][0].shading, (Rgb{0, 255, 0}));
  EXPECT_EQ(t.rows[1][0].rowspan, 2u);
  EXPECT_FALSE(t.rows[1][0].header);
  ASSERT_EQ(t.rows[1][1].blocks.size(), 1u);
  ASSERT_TRUE(t.rows[1][1].blocks[0].table());
  // The inner table stays a table within the cell, and its text is still found through the cell's
  // blocks.
  EXPECT_EQ(flow_blocks_plain_text(t.rows[1][1].blocks), "inner");
  ASSERT_EQ(t.rows[2].size(), 2u);
  // This covered cell lies under the one that is two rows high, not beside a wide one. It is kept
  // as a continuation so that the later cells of the row stay in their columns.
  EXPECT_TRUE(t.rows[2][0].continuation);
  // Spans have upper limits: 100 columns become 63 and 5000 rows become 1000.
  EXPECT_EQ(t.rows[2][1].colspan, 63u);
  EXPECT_EQ(t.rows[2][1].rowspan, 1000u);
}

// Merged cells as LibreOffice writes them, one covered cell a column: a
// block of two by two, a cell two rows high, one two columns wide. The
// document's table merges them as a Word table does.
TEST(OdtReader, MergedCellsBecomeMergedCells) {
  const std::string covered = "<table:covered-table-cell/>";
  // `spans` is put right behind the element's name, so it has to begin with a space.
  const auto cell = [](std::string_view text, std::string_view spans = {}) {
    return "<table:table-cell" + std::string(spans) + "><text:p>" + std::string(text) + "</text:p></table:table-cell>";
  };
  // Read through read_odt, since vertical merging is a property of the finished document's cells
  // and not of the flow.
  auto doc = read_odt(odt_with_body(
      "<table:table><table:table-column table:number-columns-repeated=\"4\"/>"
      "<table:table-row>" + cell("block", " table:number-columns-spanned=\"2\" table:number-rows-spanned=\"2\"") + covered +
      cell("tall", " table:number-rows-spanned=\"2\"") + cell("x") + "</table:table-row>"
      "<table:table-row>" + covered + covered + covered + cell("y") + "</table:table-row>"
      "<table:table-row>" + cell("a") + cell("wide", " table:number-columns-spanned=\"2\"") + covered + cell("b") +
      "</table:table-row></table:table>"));
  ASSERT_TRUE(doc.has_value()) << doc.error();
  ASSERT_TRUE(doc->body.at(0)->is_table());
  const word::Table& t = *doc->body[0]->table();
  // Four columns, from the one column element repeated four times.
  ASSERT_EQ(t.grid.size(), 4u);
  ASSERT_EQ(t.rows.size(), 3u);
  struct Want {
    std::uint32_t span;
    word::VMerge merge;
  };
  using word::VMerge;
  // The widths in each row add up to the four columns. In the second row the three covered cells
  // become two: one of width 2 that continues "block", and one of width 1 that continues "tall".
  // "wide" spans columns but not rows, so it has no vertical merge.
  const std::vector<std::vector<Want>> want = {
      {{2, VMerge::Restart}, {1, VMerge::Restart}, {1, VMerge::None}},
      {{2, VMerge::Continue}, {1, VMerge::Continue}, {1, VMerge::None}},
      {{1, VMerge::None}, {2, VMerge::None}, {1, VMerge::None}},
  };
  for (std::size_t r = 0; r < want.size(); ++r) {
    SCOPED_TRACE(r);
    // The sizes have to match before the cells are indexed below.
    ASSERT_EQ(t.rows[r].cells.size(), want[r].size());
    for (std::size_t c = 0; c < want[r].size(); ++c) {
      EXPECT_EQ(t.rows[r].cells[c].span(), want[r][c].span) << c;
      EXPECT_EQ(t.rows[r].cells[c].props->vmerge, want[r][c].merge) << c;
    }
  }
}

TEST(OdtReader, NinthNestedTableDisappears) {
  std::string body;
  // Opens nine tables inside one another, labelled L0 to L8, each with its paragraph ahead of the
  // next table. The second loop closes them all.
  for (int i = 0; i < 9; ++i) body += "<table:table><table:table-row><table:table-cell><text:p>L" + std::to_string(i) + "</text:p>";
  for (int i = 0; i < 9; ++i) body += "</table:table-cell></table:table-row></table:table>";
  const OdtImport r = read_body(body);
  const FlowBlocks* blocks = &r.flow.blocks;
  int depth = 0;
  // The nested table comes after the paragraph in its cell, so the last block is the way down. The
  // loop ends at the first cell whose last block is no table.
  while (blocks->size() >= 1 && blocks->back().table()) {
    ++depth;
    blocks = &blocks->back().table()->rows[0][0].blocks;
  }
  // Eight tables are kept. The ninth, with its text L8, is left out, so the deepest cell ends with
  // L7.
  EXPECT_EQ(depth, 8);
  EXPECT_EQ(texts(*blocks).back(), "L7");
}

TEST(OdtReader, ContentCutOffInsideATableCell) {
  const std::string full = content_xml(
      "<text:p>first</text:p><table:table><table:table-row><table:table-cell><text:p>done</text:p></table:table-cell>"
      "</table:table-row><table:table-row><table:table-cell><text:p>open cell</text:p><text:p>cut here");
  // Keeps everything up to and including "cut", three letters into the last paragraph. All the end
  // tags that content_xml added after it are gone too, so the paragraph, the cell, the row and the
  // table are left open.
  const std::string cut = full.substr(0, full.find("cut here") + 3);
  OdtParts parts;
  parts.content = cut;
  auto r = flow_from_odt(zip_parts(parts));
  ASSERT_TRUE(r.has_value());
  // The text of the cell that was still open is not lost: its paragraphs come out as ordinary
  // blocks ahead of the table. The table keeps the row that was finished, the one with "done".
  EXPECT_EQ(texts(r->flow.blocks), (std::vector<std::string>{"first", "open cell", "cut", "<table>"}));
  EXPECT_EQ(r->flow.blocks[3].table()->rows.size(), 1u);
}

TEST(OdtReader, ListsDoNotContinueIntoCells) {
  // The table is inside a list item, and a paragraph of the same item follows it.
  const OdtImport r = read_body(
      "<text:list><text:list-item><table:table><table:table-row><table:table-cell><text:p>cell</text:p>"
      "</table:table-cell></table:table-row></table:table><text:p>item</text:p></text:list-item></text:list>");
  const FlowTable& t = *r.flow.blocks.at(0).table();
  // A cell starts without a list. If the item's state were carried in, the cell's paragraph would
  // show a label.
  EXPECT_FALSE(t.rows[0][0].blocks[0].paragraph()->list.has_value());
  // After the table the item's state is back, so the paragraph behind it is listed.
  EXPECT_TRUE(r.flow.blocks.at(1).paragraph()->list.has_value());
}

TEST(OdtReader, SkippedElements) {
  // A note, a shape and an annotation sit in the middle of the text. x:rect has the same local
  // name as the shape but another prefix, so it is an unknown element and its text "c" is kept.
  // The whole comes to "abc".
  const OdtImport r = read_body(
      "<text:p>a<text:note><text:note-citation>1</text:note-citation><text:note-body><text:p>note</text:p>"
      "</text:note-body></text:note>b<draw:rect><text:p>shape</text:p></draw:rect><x:rect>c</x:rect>"
      "<office:annotation><text:p>comment</text:p></office:annotation></text:p>");
  EXPECT_EQ(texts(r.flow.blocks), (std::vector<std::string>{"abc"}));
}

TEST(OdtReader, AttributesBeyond128AreNotSeen) {
  std::string attrs;
  // 129 attributes, with the style name as the 130th. The reader keeps the first 128, a0 to a127.
  for (int i = 0; i < 129; ++i) attrs += " x:a" + std::to_string(i) + "=\"v\"";
  odt::OdtAttributes seen;
  odt::walk_xml_events("<e" + attrs + " text:style-name=\"T\"/>", [&](const odt::OdtEvent& e) {
    // Copied out of the event so that the attributes can be examined after the walk.
    if (e.kind == odt::OdtEventKind::Start) seen = *e.attributes;
  });
  EXPECT_EQ(seen.size(), 128u);
  // The element does have a style name, but it comes after the 128th attribute and so cannot be
  // found.
  EXPECT_FALSE(odt::find_xml_attr(seen, "text:style-name").has_value());
}

// Writes the events down as text, S for a start with its attributes, E for an end and T for a
// piece of text, and compares the whole sequence.
TEST(OdtReader, EventsOfTheWalk) {
  std::vector<std::string> events;
  // The declaration, the document type and the comment give no event. "bad" has no value and is
  // left out of the attributes. Text is split at an entity, so "A &amp; B" arrives in three
  // pieces; CDATA arrives as it stands, and &#65; as A. The entity e is declared in the document
  // type but not expanded: it gives an empty piece. An empty element gives a start and an end, and
  // </c> is passed on although <a> is the element that is open.
  odt::walk_xml_events(
      "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY e \"boom\">]><!-- c --><a k=\"1 &amp; 2\" bad>A &amp; B<![CDATA[<raw>]]>&#65;&e;<b/></c>",
      [&](const odt::OdtEvent& e) {
        switch (e.kind) {
          case odt::OdtEventKind::Start: {
            std::string s = "S:" + std::string(e.name);
            for (const auto& [n, v] : *e.attributes) s += " " + n + "=" + v;
            events.push_back(s);
            break;
          }
          case odt::OdtEventKind::End: events.push_back("E:" + std::string(e.name)); break;
          case odt::OdtEventKind::Text: events.push_back("T:" + std::string(e.text)); break;
        }
      });
  EXPECT_EQ(events, (std::vector<std::string>{"S:a k=1 & 2", "T:A ", "T:&", "T: B", "T:<raw>", "T:A", "T:", "S:b", "E:b", "E:c"}));
}

// A 4 x 2 PNG header is all the size reading needs.
std::string small_png() {
  // The length is given because the literal contains zero bytes and would otherwise end at the
  // first one. 29 is 8 bytes of signature, 4 of length, 4 of chunk name and 13 of header data.
  std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x04\0\0\0\x02\x08\x06\0\0\0", 29);
  png += std::string(16, '\0');
  return png;
}

// The package of `body` (and the automatic styles `automatic`) with the
// small PNG at Pictures/a.png.
std::string odt_with_picture(std::string_view body, std::string_view automatic = {}) {
  // The one picture is stored under exactly this name. Tests that ask for another name or another
  // case are asking for a part that does not exist.
  OdtParts parts;
  parts.content = content_xml(body, automatic);
  parts.others = {{"Pictures/a.png", small_png()}};
  return zip_parts(parts);
}

TEST(OdtReader, ACaptionedPictureKeepsPictureAndCaption) {
  // A frame holding a text box whose paragraph holds the picture's own frame
  // and the caption: the way LibreOffice keeps a captioned picture.
  auto r = flow_from_odt(odt_with_picture(
      "<text:p>before</text:p><text:p><draw:frame draw:name=\"Frame1\" svg:width=\"3in\"><draw:text-box>"
      "<text:p>Fig<draw:frame draw:name=\"Image1\" svg:width=\"2in\"><draw:image xlink:href=\"Pictures/a.png\"/>"
      "</draw:frame><text:span>Figure </text:span><text:sequence text:name=\"Figure\">1</text:sequence>: a cat</text:p>"
      "<text:p>second line</text:p></draw:text-box></draw:frame></text:p><text:p>after</text:p>"));
  ASSERT_TRUE(r.has_value());
  // The text box's two paragraphs are put into one, joined by a line break, in the place of the
  // paragraph that held the outer frame. The number of the text:sequence is kept as plain text.
  ASSERT_EQ(texts(r->flow.blocks), (std::vector<std::string>{"before", "FigFigure 1: a cat\nsecond line", "after"}));
  const FlowInlines& inl = r->flow.blocks[1].paragraph()->inlines;
  // Looked up by its kind, because the caption's text is in several runs and the picture's place
  // among them is not what is tested.
  const auto picture = std::find_if(inl.begin(), inl.end(), [](const FlowInline& i) { return std::holds_alternative<FlowPicture>(i); });
  ASSERT_NE(picture, inl.end());
  // 2in is 144 points, the width of the picture's own frame. The outer frame with the text box is
  // 3in wide, which would be 216.
  EXPECT_FLOAT_EQ(std::get<FlowPicture>(*picture).width, 144);
}

// The document LibreOffice wrote with a large character-anchored picture
// (tools/make-anchored-picture-fixture), read.
std::expected<word::Document, std::string> read_big_picture() {
  // Reads at most 1 MiB. A missing file is passed on as an error text, so that the tests using
  // this print it.
  const auto bytes =
      files::read_whole_file(std::string(TAVIX_INTEROP_FIXTURES) + "/../anchored/big-picture.lo.odt", 1u << 20);
  if (!bytes) return std::unexpected(std::string("the fixture is missing"));
  return read_odt(*bytes);
}

// A frame anchored to its paragraph or to a character floats where its
// style puts it; placed against the paragraph, it is anchored at the
// paragraph's start (its text flows around it from the top, as LibreOffice
// lays it out); one in the line ("as-char") stays in the line.
TEST(OdtReader, AnchoredFramesFloatWhereTheirStylesPutThem) {
  // The large character-anchored picture of a document LibreOffice wrote
  // (tools/make-anchored-picture-fixture).
  const auto doc = read_big_picture();
  ASSERT_TRUE(doc.has_value()) << doc.error();
  // The picture is in the fourth paragraph, so there have to be that many before it is taken.
  ASSERT_GE(doc->body.size(), 4u);
  const word::Paragraph& p = *doc->body[3]->para();
  ASSERT_EQ(p.objects.size(), 1u);
  const auto* image = p.objects[0].as<word::InlineObject::Image>();
  ASSERT_NE(image, nullptr);
  // The marker stands in the text for the object. It comes first because a picture placed against
  // its paragraph is anchored at the paragraph's start.
  EXPECT_TRUE(p.text.starts_with(word::OBJECT_MARKER)) << p.text;
  EXPECT_NEAR(image->w, 340.2f, 0.1f);
  EXPECT_NEAR(image->h, 255.1f, 0.1f);
  const word::Float& f = image->float_;
  // The values of the fixture's own frame style: no text beside the picture, at the top of its
  // paragraph, centred in the column.
  EXPECT_EQ(f.wrap, word::WrapKind::TopAndBottom);
  EXPECT_EQ(f.v_rel, word::RelativeFrom::Paragraph);
  EXPECT_EQ(f.v_align, word::FloatAlign::Start);
  EXPECT_EQ(f.h_rel, word::RelativeFrom::Column);
  EXPECT_EQ(f.h_align, word::FloatAlign::Center);

  // The style properties one by one, from the frame's style or the one it
  // is based on; a frame against its line keeps its place in the text.
  const std::string styles =
      R"(<style:style style:name="Base" style:family="graphic"><style:graphic-properties style:wrap="parallel")"
      R"( style:horizontal-pos="from-left" style:horizontal-rel="page"/></style:style>)"
      R"(<style:style style:name="fr1" style:family="graphic" style:parent-style-name="Base">)"
      R"(<style:graphic-properties style:vertical-pos="from-top" style:vertical-rel="page-content"/></style:style>)"
      R"(<style:style style:name="fr2" style:family="graphic"><style:graphic-properties style:wrap="run-through")"
      R"( style:run-through="background" style:vertical-pos="middle" style:vertical-rel="char")"
      R"( style:horizontal-pos="right" style:horizontal-rel="page-content"/></style:style>)"
      R"(<style:style style:name="fr3" style:family="graphic"><style:graphic-properties style:wrap="left"/>)"
      R"(</style:style>)";
  // A frame one inch square, with an offset of 1in and 2in. The offset matters when the style says
  // "from-left" or "from-top"; with an alignment such as "right" the alignment decides.
  const auto frame = [](std::string_view style, std::string_view anchor) {
    return "<draw:frame draw:style-name=\"" + std::string(style) + "\" text:anchor-type=\"" + std::string(anchor) +
           "\" svg:x=\"1in\" svg:y=\"2in\" svg:width=\"1in\" svg:height=\"1in\">"
           "<draw:image xlink:href=\"Pictures/a.png\"/></draw:frame>";
  };
  // Four paragraphs, each with a word ahead of its frame. Where the marker ends up in relation to
  // that word shows whether the anchor was moved to the paragraph's start.
  const auto read = read_odt(odt_with_picture("<text:p>one " + frame("fr1", "paragraph") + "</text:p><text:p>two " +
                                                  frame("fr2", "char") + "</text:p><text:p>three " +
                                                  frame("fr3", "char") + "</text:p><text:p>four " +
                                                  frame("fr1", "as-char") + "</text:p>",
                                              styles));
  ASSERT_TRUE(read.has_value()) << read.error();
  ASSERT_EQ(read->body.size(), 4u);
  // The paragraph and the float of its picture. The float is null unless the paragraph has exactly
  // one object and that is an image, so the ASSERT after each call also catches a lost picture.
  const auto placed = [&](std::size_t i) -> std::pair<const word::Paragraph*, const word::Float*> {
    const word::Paragraph* para = read->body[i]->para();
    const auto* img = para && para->objects.size() == 1 ? para->objects[0].as<word::InlineObject::Image>() : nullptr;
    return {para, img ? &img->float_ : nullptr};
  };
  const auto [p1, f1] = placed(0);
  ASSERT_TRUE(f1);
  // fr1 states just its vertical place. The wrap and the horizontal place are from Base, the style
  // it is based on.
  EXPECT_EQ(f1->wrap, word::WrapKind::Square);
  EXPECT_EQ(f1->h_rel, word::RelativeFrom::Page);
  // "from-left" means a distance and not an alignment, so there is none, and x is the frame's 1in,
  // 72 points.
  EXPECT_FALSE(f1->h_align.has_value());
  EXPECT_FLOAT_EQ(f1->x, 72);
  // "page-content" is the area inside the margins. The frame's 2in are 144 points down from its
  // top.
  EXPECT_EQ(f1->v_rel, word::RelativeFrom::Margin);
  EXPECT_FLOAT_EQ(f1->y, 144);
  // The frame was written after "one ", but it is placed vertically against the page's content and
  // its anchor goes to the front of the text.
  EXPECT_TRUE(p1->text.starts_with(word::OBJECT_MARKER));
  const auto [p2, f2] = placed(1);
  ASSERT_TRUE(f2);
  // "run-through" alone would leave the picture in front or behind; the style's "background" puts
  // it behind the text.
  EXPECT_EQ(f2->wrap, word::WrapKind::BehindText);
  EXPECT_EQ(f2->v_rel, word::RelativeFrom::Line);
  EXPECT_EQ(f2->v_align, word::FloatAlign::Center);
  EXPECT_EQ(f2->h_rel, word::RelativeFrom::Margin);
  EXPECT_EQ(f2->h_align, word::FloatAlign::End);
  // Placed against its line, the picture has to stay where it is in the text, so its anchor is not
  // moved ahead of "two ".
  EXPECT_TRUE(p2->text.starts_with("two ")) << p2->text;
  const auto [p3, f3] = placed(2);
  ASSERT_TRUE(f3);
  EXPECT_EQ(f3->wrap, word::WrapKind::Square);
  // "left" names the side the text is on, not the side of the picture.
  EXPECT_EQ(f3->wrap_text, word::WrapText::Left);
  const auto [p4, f4] = placed(3);
  ASSERT_TRUE(f4);
  // The anchor type wins over the style: fr1 asks for text on both sides, but "as-char" makes the
  // picture part of the line.
  EXPECT_EQ(f4->wrap, word::WrapKind::Inline);
  EXPECT_TRUE(p4->text.starts_with("four ")) << p4->text;
}

// Paragraph spacing and indents come from the paragraph's style, the
// styles it is based on (each value from the nearest that states it) and,
// for what no style states, the default paragraph style, whose own gaps
// are nothing and single lines unless it says otherwise (not the gaps of
// a new document).
TEST(OdtReader, ParagraphSpacingFromTheStyleChain) {
  // The default style states a gap of 4pt after. Standard states nothing, Body states six values'
  // worth of spacing and indents, Fixed is based on Body and changes the line height, and Least
  // stands by itself.
  const std::string styles = styles_xml(
      R"(<style:default-style style:family="paragraph"><style:paragraph-properties fo:margin-bottom="4pt"/>)"
      R"(</style:default-style>)"
      R"(<style:style style:name="Standard" style:family="paragraph"/>)"
      R"(<style:style style:name="Body" style:family="paragraph" style:parent-style-name="Standard">)"
      R"(<style:paragraph-properties fo:margin-top="0.1in" fo:margin-bottom="6pt" fo:line-height="115%")"
      R"( fo:margin-left="1cm" fo:text-indent="-9pt"/></style:style>)"
      R"(<style:style style:name="Fixed" style:family="paragraph" style:parent-style-name="Body">)"
      R"(<style:paragraph-properties fo:line-height="18pt" fo:margin-right="3pt"/></style:style>)"
      R"(<style:style style:name="Least" style:family="paragraph">)"
      R"(<style:paragraph-properties style:line-height-at-least="14pt" fo:margin-top="50%"/></style:style>)");
  // P1 is two steps from Body. It sets the gap after to zero and the lines back to normal, and
  // inherits the rest.
  const std::string automatic =
      R"(<style:style style:name="P1" style:family="paragraph" style:parent-style-name="Fixed">)"
      R"(<style:paragraph-properties fo:margin-bottom="0in" fo:line-height="normal"/></style:style>)";
  const auto read = read_odt(odt_with_body("<text:p>plain</text:p><text:p text:style-name=\"Standard\">s</text:p>"
                                           "<text:p text:style-name=\"Body\">b</text:p>"
                                           "<text:p text:style-name=\"Fixed\">f</text:p>"
                                           "<text:p text:style-name=\"P1\">p</text:p>"
                                           "<text:p text:style-name=\"Least\">l</text:p>",
                                           automatic, styles));
  ASSERT_TRUE(read.has_value()) << read.error();
  // What no style states is kept once, as the document's default: nothing before, the stated 4pt
  // after and single lines.
  const word::ParaProps& defaults = read->styles->default_para;
  EXPECT_EQ(defaults.space_before, 0.0f);
  EXPECT_EQ(defaults.space_after, 4.0f);
  EXPECT_EQ(defaults.line_spacing, (word::LineSpacing{word::LineRule::Multiple, 1.0f}));
  using Spacing = std::optional<float>;
  using Line = std::optional<word::LineSpacing>;
  struct Case {
    const char* what;
    // An empty value means that the paragraph itself should state nothing and leave the matter to
    // the document's default. That differs from a stated zero.
    Spacing before, after, left, right, first;
    Line line;
  };
  const Line single = word::LineSpacing{word::LineRule::Multiple, 1.0f};
  // 0.1in is 7.2 points, 1cm is 72 / 2.54 or about 28.35, and 115% is a multiple of 1.15. "based
  // on it" keeps Body's gaps and indents and takes Fixed's exact 18pt lines and its right indent
  // of 3. The automatic style changes the gap after to 0 and the lines to single. In the last case
  // the top margin of 50% is not a length and gives no value.
  const Case cases[] = {
      {"no style", {}, {}, {}, {}, {}, {}},
      {"a style stating nothing", {}, {}, {}, {}, {}, {}},
      {"a named style", 7.2f, 6.0f, 72 / 2.54f, {}, -9.0f, word::LineSpacing{word::LineRule::Multiple, 1.15f}},
      {"based on it", 7.2f, 6.0f, 72 / 2.54f, 3.0f, -9.0f, word::LineSpacing{word::LineRule::Exactly, 18}},
      {"an automatic style on it", 7.2f, 0.0f, 72 / 2.54f, 3.0f, -9.0f, single},
      {"at least, a percentage gap unread", {}, {}, {}, {}, {}, word::LineSpacing{word::LineRule::AtLeast, 14}},
  };
  // Case i belongs to paragraph i, so the cases have to stay in the order of the paragraphs above.
  ASSERT_EQ(read->body.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    const word::ParaProps& p = *read->body[i]->para()->props;
    // Whether there is a value is compared apart from the value, which was converted from inches
    // and needs a tolerance.
    EXPECT_EQ(p.space_before.has_value(), c.before.has_value());
    if (c.before && p.space_before) {
      EXPECT_NEAR(*p.space_before, *c.before, 0.01f);
    }
    // Compared as optionals, so a gap of 0 from "0in" is not taken for a gap that no style states.
    EXPECT_EQ(p.space_after, c.after);
    EXPECT_EQ(p.indent_left.has_value(), c.left.has_value());
    if (c.left && p.indent_left) {
      EXPECT_NEAR(*p.indent_left, *c.left, 0.01f);
    }
    EXPECT_EQ(p.indent_right, c.right);
    EXPECT_EQ(p.indent_first, c.first);
    EXPECT_EQ(p.line_spacing.has_value(), c.line.has_value());
    if (c.line && p.line_spacing) {
      EXPECT_EQ(p.line_spacing->rule, c.line->rule);
      // The rule has to be equal, but the value may be off by rounding, as 115% becomes 1.15.
      EXPECT_NEAR(p.line_spacing->value, c.line->value, 1e-4f);
    }
  }
}

// The last picture on the first page of a laid-out document, and the first
// lines there of its body block `block`; null where there is none.
struct PictureAndLines {
  // Both point into the layout they were found in, so that layout has to outlive this struct.
  const word::layout::ObjectItem* picture = nullptr;
  const word::layout::LinesItem* lines = nullptr;
};
// Goes through the first page once. A later picture replaces an earlier one, while the first lines
// found are kept.
PictureAndLines picture_and_lines(const word::layout::DocumentLayout& l, std::uint32_t block) {
  PictureAndLines out;
  if (l.pages.empty()) return out;
  for (const auto& b : l.pages[0].items) {
    if (const auto* o = b.as<word::layout::ObjectItem>()) out.picture = o;
    // The path has to be the block's index alone, so lines of paragraphs inside table cells do not
    // match.
    if (const auto* t = b.as<word::layout::LinesItem>(); t && t->path == word::IndexPath{block} && !out.lines)
      out.lines = t;
  }
  return out;
}

// The large character-anchored picture of LibreOffice's document stands on
// our page where it stands on LibreOffice's (big-picture.lo-boxes.txt: its
// top left corner at 127.40, 98.37, the line after it at 364.51): the
// three lines before it take no gaps their styles do not give them.
TEST(OdtReader, TheAnchoredPictureStandsWhereLibreOfficePutsIt) {
  const auto doc = read_big_picture();
  ASSERT_TRUE(doc.has_value()) << doc.error();
  word::layout::LayoutCache cache;
  // The layout is kept in a local of its own because the pointers taken from it below have to stay
  // valid to the end of the test.
  const word::layout::DocumentLayout l = word::layout::layout_document(*doc, cache, {});
  ASSERT_FALSE(l.pages.empty());
  // Block 3 is the paragraph that holds the picture.
  const auto [picture, anchor] = picture_and_lines(l, 3);
  ASSERT_TRUE(picture && anchor);
  // Positions are in points from the page's corner. One point of tolerance allows for small
  // differences between the two programs.
  EXPECT_NEAR(picture->rect.x, 127.40f, 1.0f);
  EXPECT_NEAR(picture->rect.y, 98.37f, 1.0f);
  EXPECT_NEAR(picture->rect.y + picture->rect.height, 353.17f, 1.0f);
  // The item shows its paragraph's lines from index l0 on, so l0 is the first one on this page.
  const word::layout::Line& first = anchor->para->lines[anchor->l0];
  // The item's y is the top of its first line, and the baseline less the top is the distance down
  // from there. The sum is the baseline on the page.
  EXPECT_NEAR(anchor->y + first.baseline - first.top, 364.51f, 1.0f);
}

// A picture LibreOffice places on the right of "Fine delle immagini."
// stands right of the text, and the text keeps the column's left edge
// (issue 138): aligned right with the text on its left or on both sides,
// or with the text on the larger side ("dynamic", LibreOffice's optimal
// wrap), anchored before the text or after it.
TEST(OdtReader, APicturePlacedRightStandsRightOfItsParagraphsText) {
  // `wrap` is the value written into the style, and `after` puts the frame behind the text instead
  // of ahead of it.
  struct Case {
    const char* name;
    const char* wrap;
    bool after;
  };
  const Case cases[] = {{"text on the left", "left", false},
                        {"text on both sides", "parallel", false},
                        {"text on the larger side", "dynamic", false},
                        {"text on the left, anchored after it", "left", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string styles = std::string("<style:style style:name=\"fr1\" style:family=\"graphic\">") +
                               "<style:graphic-properties style:wrap=\"" + c.wrap +
                               "\" style:vertical-pos=\"top\" style:vertical-rel=\"paragraph\" "
                               "style:horizontal-pos=\"right\" style:horizontal-rel=\"paragraph\"/></style:style>";
    const std::string frame =
        "<draw:frame draw:style-name=\"fr1\" text:anchor-type=\"char\" svg:width=\"2in\" svg:height=\"1.5in\">"
        "<draw:image xlink:href=\"Pictures/a.png\"/></draw:frame>";
    const std::string text = "Fine delle immagini.";
    // A first paragraph comes before the one that is tested, so that one is block 1 of the body.
    const auto doc = read_odt(odt_with_picture(
        "<text:p>Prima.</text:p><text:p>" + (c.after ? text + frame : frame + text) + "</text:p>", styles));
    ASSERT_TRUE(doc.has_value()) << doc.error();
    word::layout::LayoutCache cache;
    const word::layout::DocumentLayout l = word::layout::layout_document(*doc, cache, {});
    ASSERT_FALSE(l.pages.empty());
    // The picture is the one on the page, and the lines are those of block 1, the paragraph it is
    // anchored in.
    const auto [picture, lines] = picture_and_lines(l, 1);
    ASSERT_TRUE(picture && lines);
    const word::layout::Line& line = lines->para->lines[lines->l0];
    // The line has to have positions before the first and the last of them are used below.
    ASSERT_FALSE(line.xs.empty());
    // The positions in xs count from the item's x. If the picture pushed the text aside, the first
    // one would be away from the column's edge.
    EXPECT_NEAR(lines->x + line.xs.front(), l.pages[0].body.x, 0.5f) << "the text keeps the left edge";
    // The last position is where the text ends, so the picture's left side has to be there or
    // further right.
    EXPECT_GE(picture->rect.x, lines->x + line.xs.back() - 0.01f) << "the picture stands right of the text";
    // The right sides of the picture and of the column meet, as "right" asks.
    EXPECT_NEAR(picture->rect.x + picture->rect.width, l.pages[0].body.x + l.pages[0].body.width, 0.5f);
  }
}

TEST(OdtReader, ListNumbersKeepTheirFormsStartsAndContinuation) {
  const auto doc = read_odt(odt_test::list_numbering_odt());
  ASSERT_TRUE(doc.has_value()) << doc.error();
  // Checks the labels a reader of the document would see, one for each paragraph. The same list
  // can serve other tests of that fixture.
  EXPECT_EQ(document_labels(*doc), odt_test::list_numbering_labels());
  // A nested level starts at its own level's start value: here level 2
  // alone states one.
  const auto nested = read_odt(odt_test::odt_with_body(
      "<text:list text:style-name=\"L1\"><text:list-item><text:p>one</text:p><text:list><text:list-item>"
      "<text:p>sub</text:p></text:list-item><text:list-item><text:p>sub two</text:p></text:list-item></text:list>"
      "</text:list-item></text:list>",
      "<text:list-style style:name=\"L1\"><text:list-level-style-number text:level=\"1\" style:num-suffix=\".\" "
      "style:num-format=\"1\"/><text:list-level-style-number text:level=\"2\" style:num-suffix=\".\" "
      "style:num-format=\"1\" text:start-value=\"3\"/></text:list-style>"));
  ASSERT_TRUE(nested.has_value()) << nested.error();
  // The first level has no start value and begins at 1. The second states 3, so its items are 3.
  // and 4. The inner list names no style and takes L1 from the outer one.
  EXPECT_EQ(document_labels(*nested), (std::vector<std::string>{"1.", "3.", "4."}));
}

TEST(OdtReader, Pictures) {
  // Three frames. The first has a path with "./", a second image, a title and a description; the
  // second asks for the name in capitals; the third gives no size.
  auto r = flow_from_odt(odt_with_picture(
      "<text:p><draw:frame svg:width=\"2in\"><draw:image xlink:href=\"./Pictures/a.png\"/>"
      "<draw:image xlink:href=\"Pictures/other.png\"/><svg:title>T</svg:title><svg:desc>  word  </svg:desc></draw:frame>"
      "<draw:frame><draw:image xlink:href=\"Pictures/A.PNG\"/></draw:frame>"
      "<draw:frame><draw:image xlink:href=\"Pictures/a.png\"/></draw:frame></text:p>"));
  ASSERT_TRUE(r.has_value());
  const FlowInlines& inl = r->flow.blocks[0].paragraph()->inlines;
  // Two pictures remain. A frame gives one picture, so the second image in the first frame adds
  // none, and names are compared with their case, so A.PNG is not found.
  ASSERT_EQ(inl.size(), 2u);
  const FlowPicture& p = std::get<FlowPicture>(inl[0]);
  EXPECT_EQ(p.format, "png");
  // The title comes first and the description after it. The space at the description's start is
  // still seen as a second one between the two; the space at its end is gone.
  EXPECT_EQ(p.alt, "T  word");
  EXPECT_FLOAT_EQ(p.width, 144);
  // The frame states just its width of 2in, 144 points. The height follows from the picture's own
  // 4 by 2 pixels: 144 * 2 / 4 = 72.
  EXPECT_FLOAT_EQ(p.height, 72);
  const FlowPicture& q = std::get<FlowPicture>(inl[1]);
  // With no size in the frame the pixels decide, at 0.75 points each: 4 pixels are 3 points and 2
  // pixels are 1.5.
  EXPECT_FLOAT_EQ(q.width, 3);
  EXPECT_FLOAT_EQ(q.height, 1.5f);
  // Both frames name the same part, once with "./", and get the same bytes.
  EXPECT_EQ(*q.data, *p.data);
}

TEST(OdtReader, PictureBudget) {
  // A picture of 1 by 1 pixel, header only, 29 bytes long. The length is given because of the zero
  // bytes in the literal.
  std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0", 29);
  OdtParts parts;
  parts.content = content_xml("<text:p>x</text:p>");
  parts.others = {{"p.png", png}};
  auto zip = ZipReader::open(zip_parts(parts));
  ASSERT_TRUE(zip.has_value());
  odt::OdtPackage package(std::move(*zip));
  odt::PackagePictures pictures(package);
  EXPECT_NE(pictures.load("p.png"), nullptr);
  EXPECT_NE(pictures.load("p.png"), nullptr);
  // The budget starts at 256 MiB and goes down by the picture's size with each load, even for a
  // picture loaded before: two loads of 29 bytes take 58. This bounds what a document can use by
  // naming one picture many times.
  EXPECT_EQ(pictures.budget(), (256ull << 20) - 2 * png.size());
  // A name in another case and a name that is not in the package both give null.
  EXPECT_EQ(pictures.load("P.PNG"), nullptr);
  EXPECT_EQ(pictures.load("missing"), nullptr);
}

TEST(OdtReader, PageLayoutsAndMasterPages) {
  struct Case {
    const char* properties;
    float w, h;
    bool landscape;
    float top;
  };
  // 21cm by 29.7cm are 595.28 by 841.89 points. A page with one side missing, or with a side as
  // small as 0.4in, falls back to 612 by 792 as a whole. 30in is cut to 1584 points, and 11in
  // stays 792. A page wider than high is landscape unless the orientation says otherwise. A margin
  // of 20in is cut to 792, and a negative one gives the default 72.
  const Case cases[] = {
      {"fo:page-width=\"21cm\" fo:page-height=\"29.7cm\"", 595.28f, 841.89f, false, 72},
      {"fo:page-width=\"21cm\"", 612, 792, false, 72},
      {"fo:page-width=\"2in\" fo:page-height=\"1in\"", 144, 72, true, 72},
      {"fo:page-width=\"2in\" fo:page-height=\"1in\" style:print-orientation=\"portrait\"", 144, 72, false, 72},
      {"fo:page-width=\"30in\" fo:page-height=\"11in\"", 1584, 792, true, 72},
      {"fo:page-width=\"8.5in\" fo:page-height=\"0.4in\"", 612, 792, false, 72},
      {"fo:margin-top=\"20in\"", 612, 792, false, 792},
      {"fo:margin-top=\"-1in\"", 612, 792, false, 72},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.properties);
    // The layout goes in with the automatic styles, and the master page refers to it by name.
    // Without the master page there would be no section to look at.
    const odt::OdtPageInfo info = odt::collect_page_info(styles_xml(
        "", std::string("<style:page-layout style:name=\"pm1\"><style:page-layout-properties ") + c.properties +
                "/></style:page-layout>",
        "<style:master-page style:name=\"Standard\" style:page-layout-name=\"pm1\"/>"));
    ASSERT_TRUE(info.first_section.has_value());
    EXPECT_NEAR(info.first_section->page_w, c.w, 0.05);
    EXPECT_NEAR(info.first_section->page_h, c.h, 0.05);
    EXPECT_EQ(info.first_section->landscape, c.landscape);
    EXPECT_NEAR(info.first_section->margin_top, c.top, 0.01);
  }
  // The first two master pages have no usable layout: one names none, the other one that does not
  // exist. The name Wide is used twice, with different layouts.
  const odt::OdtPageInfo info = odt::collect_page_info(styles_xml(
      "",
      "<style:page-layout style:name=\"three\"><style:page-layout-properties fo:page-width=\"10in\" fo:page-height=\"5in\">"
      "<style:columns fo:column-count=\"3\" fo:column-gap=\"0.5cm\"><style:column-sep style:style=\"solid\"/></style:columns>"
      "</style:page-layout-properties></style:page-layout>"
      "<style:page-layout style:name=\"one\"><style:page-layout-properties><style:columns fo:column-count=\"1\"/>"
      "</style:page-layout-properties></style:page-layout>",
      "<style:master-page style:name=\"Nameless\"/><style:master-page style:name=\"Lost\" style:page-layout-name=\"none\"/>"
      "<style:master-page style:name=\"Wide\" style:page-layout-name=\"three\"/>"
      "<style:master-page style:name=\"Wide\" style:page-layout-name=\"one\"/>"
      "<style:master-page style:name=\"Plain\" style:page-layout-name=\"one\"/>"));
  ASSERT_TRUE(info.first_section.has_value());
  // The first section is from the first master page whose layout is found, which is Wide with its
  // three columns.
  EXPECT_EQ(info.first_section->columns.count, 3u);
  // 0.5cm is 72 * 0.5 / 2.54, about 14.17 points.
  EXPECT_NEAR(info.first_section->columns.space, 14.17, 0.01);
  EXPECT_TRUE(info.first_section->columns.separator);
  // Nameless and Lost are not entered, which leaves Wide and Plain.
  EXPECT_EQ(info.by_master.size(), 2u);
  // For a name used twice the first master page counts; the second Wide would have given one
  // column.
  EXPECT_EQ(info.by_master.at("Wide").columns.count, 3u);
  EXPECT_EQ(info.by_master.at("Plain").columns.count, 1u);
}

TEST(OdtReader, ColumnsOfStyles) {
  struct Case {
    const char* attributes;
    std::uint32_t count;
    float space;
  };
  // A count of 0 becomes 1 and 60 becomes 45. A plus sign is accepted. A negative count, or one
  // too large for the number type, gives 1. A negative gap falls back to 36 points, the same as
  // when none is stated.
  const Case cases[] = {{"fo:column-count=\"0\"", 1, 36},   {"fo:column-count=\"60\"", 45, 36},
                        {"fo:column-gap=\"-1cm\"", 1, 36},  {"fo:column-count=\"+2\" fo:column-gap=\"12pt\"", 2, 12},
                        {"fo:column-count=\"-2\"", 1, 36},  {"fo:column-count=\"99999999999999999999\"", 1, 36}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attributes);
    odt::OdtAttributes attrs;
    // Runs the attributes through the XML walk to get them in the form parse_columns takes.
    odt::walk_xml_events(std::string("<e ") + c.attributes + "/>", [&](const odt::OdtEvent& e) {
      if (e.kind == odt::OdtEventKind::Start) attrs = *e.attributes;
    });
    const Columns cols = odt::parse_columns(attrs);
    EXPECT_EQ(cols.count, c.count);
    EXPECT_FLOAT_EQ(cols.space, c.space);
  }
}

TEST(OdtReader, SectionsAndMasterPageBreaks) {
  // Two master pages that differ in orientation, so that landscape shows which of them a section
  // came from.
  const std::string styles = styles_xml(
      "",
      "<style:page-layout style:name=\"pm1\"><style:page-layout-properties fo:page-width=\"8.5in\" fo:page-height=\"11in\"/></style:page-layout>"
      "<style:page-layout style:name=\"pm2\"><style:page-layout-properties fo:page-width=\"11in\" fo:page-height=\"8.5in\"/></style:page-layout>",
      "<style:master-page style:name=\"Standard\" style:page-layout-name=\"pm1\"/>"
      "<style:master-page style:name=\"Landscape\" style:page-layout-name=\"pm2\"/>");
  // P1 and Tab ask for the landscape master page, P1 also for page number 5. S2 and S1 are
  // sections with two columns and one.
  const std::string automatic =
      "<style:style style:name=\"P1\" style:family=\"paragraph\" style:master-page-name=\"Landscape\">"
      "<style:paragraph-properties style:page-number=\"5\"/></style:style>"
      "<style:style style:name=\"Tab\" style:family=\"table\" style:master-page-name=\"Landscape\"/>"
      "<style:style style:name=\"S2\" style:family=\"section\"><style:section-properties><style:columns fo:column-count=\"2\"/>"
      "</style:section-properties></style:style>"
      "<style:style style:name=\"S1\" style:family=\"section\"><style:section-properties><style:columns fo:column-count=\"1\"/>"
      "</style:section-properties></style:style>";
  // A first paragraph naming a master page replaces the first section.
  const OdtImport first = read_body("<text:p text:style-name=\"P1\">x</text:p>", automatic, styles);
  EXPECT_EQ(first.flow.blocks.size(), 1u);
  // There was no content before the paragraph, so no section has to be closed and the paragraph
  // carries none. The landscape page is the document's last section, which final_section holds.
  EXPECT_FALSE(first.flow.blocks[0].paragraph()->section.has_value());
  EXPECT_TRUE(first.final_section.landscape);
  EXPECT_EQ(first.final_section.page_num_start, 5u);

  // One change after another: portrait, landscape from "b" on, two columns for "c", one column for
  // "d".
  const OdtImport r = read_body(
      "<text:p>a</text:p><text:p text:style-name=\"P1\">b</text:p><text:section text:style-name=\"S2\"><text:p>c</text:p>"
      "</text:section><text:section text:style-name=\"S1\"><text:p>d</text:p></text:section>",
      automatic, styles);
  ASSERT_EQ(texts(r.flow.blocks), (std::vector<std::string>{"a", "b", "c", "d"}));
  const auto& b = r.flow.blocks;
  // As in a Word document, a section's properties are on its last paragraph. "a" therefore carries
  // the portrait section that ends before "b".
  ASSERT_TRUE(b[0].paragraph()->section.has_value());
  EXPECT_FALSE(b[0].paragraph()->section->landscape);
  ASSERT_TRUE(b[1].paragraph()->section.has_value());
  EXPECT_TRUE(b[1].paragraph()->section->landscape);
  // The new section already starts a page. A page break on top of it would say the same thing
  // twice.
  EXPECT_FALSE(b[1].paragraph()->page_break_before);
  ASSERT_TRUE(b[2].paragraph()->section.has_value());
  EXPECT_EQ(b[2].paragraph()->section->columns.count, 2u);
  // A change in the number of columns stays on the page, unlike a change of master page.
  EXPECT_EQ(b[2].paragraph()->section->start, word::SectionStart::Continuous);
  // The last section has no closing paragraph. Its one column and its continuous start are in
  // final_section.
  EXPECT_FALSE(b[3].paragraph()->section.has_value());
  EXPECT_EQ(r.final_section.columns.count, 1u);
  EXPECT_EQ(r.final_section.start, word::SectionStart::Continuous);

  // Two tables naming a master page: an empty paragraph carries the break.
  const std::string table = "<table:table table:style-name=\"Tab\"><table:table-row><table:table-cell><text:p>t</text:p>"
                            "</table:table-cell></table:table-row></table:table>";
  const OdtImport t = read_body("<text:p>a</text:p>" + table + table, automatic, styles);
  // A table cannot carry a section's properties. "a" closes the section before the first table,
  // but between the two tables there is no paragraph, so an empty one is put in.
  ASSERT_EQ(texts(t.flow.blocks), (std::vector<std::string>{"a", "<table>", "", "<table>"}));
  EXPECT_TRUE(t.flow.blocks[0].paragraph()->section.has_value());
  EXPECT_TRUE(t.flow.blocks[2].paragraph()->section.has_value());
}

TEST(OdtReader, TrackedInsertionsAndDeletions) {
  // Three regions: an insertion whose date has spaces around it, a deletion that keeps two
  // paragraphs and a table, and a change of format.
  const std::string regions =
      "<text:tracked-changes>"
      "<text:changed-region text:id=\"ins\"><text:insertion><office:change-info><dc:creator>Ann</dc:creator>"
      "<dc:date> 2024-01-02T03:04:05 </dc:date></office:change-info></text:insertion></text:changed-region>"
      "<text:changed-region text:id=\"del\"><text:deletion><office:change-info><dc:creator>Bob</dc:creator>"
      "<dc:date>2024-02-02T00:00:00</dc:date></office:change-info><text:p>one</text:p><text:p>two"
      "<text:bookmark text:name=\"kept\"/></text:p><table:table><table:table-row><table:table-cell><text:p>gone</text:p>"
      "</table:table-cell></table:table-row></table:table></text:deletion></text:changed-region>"
      "<text:changed-region text:id=\"fmt\"><text:format-change><office:change-info><dc:creator>C</dc:creator>"
      "</office:change-info></text:format-change></text:changed-region>"
      "</text:tracked-changes>";
  // The insertion runs from the middle of the first paragraph into the second. The deletion's mark
  // is there twice, on both sides of "y".
  const OdtImport r = read_body(regions +
                                "<text:p>a<text:change-start text:change-id=\"ins\"/>new</text:p><text:p>more"
                                "<text:change-end text:change-id=\"ins\"/> tail</text:p>"
                                "<text:p>x<text:change text:change-id=\"del\"/>y<text:change text:change-id=\"del\"/></text:p>");
  // The element is there and says nothing against it, so tracking is on.
  EXPECT_EQ(r.track_changes, 1);
  // Deleted text is put back where its mark stands. Its two paragraphs split the one around it
  // into "xone" and "twoy". The deleted table is left out, and the second mark with the same id
  // adds nothing.
  ASSERT_EQ(texts(r.flow.blocks), (std::vector<std::string>{"anew", "more tail", "xone", "twoy"}));
  const auto& b = r.flow.blocks;
  // The spaces around the date are gone. The last value tells the revisions apart: 0 for the
  // insertion and 1 for the deletion.
  const FlowRevision ann{"Ann", "2024-01-02T03:04:05", 0};
  EXPECT_FALSE(run(b, 0, 0).format.insertion.has_value());
  EXPECT_EQ(run(b, 0, 1).format.insertion, ann);
  // The end of the first paragraph lies inside the insertion, so the paragraph mark is inserted as
  // well as the text.
  EXPECT_EQ(b[0].paragraph()->mark_insert, ann);
  EXPECT_EQ(run(b, 1, 0).format.insertion, ann);
  // The insertion ended before this paragraph did, so its mark is an old one.
  EXPECT_FALSE(b[1].paragraph()->mark_insert.has_value());
  const FlowRevision bob{"Bob", "2024-02-02T00:00:00", 1};
  EXPECT_EQ(run(b, 2, 1).format.deletion, bob);
  // The deletion went across the paragraph's end. Accepting it has to join the two halves again,
  // which is what the deleted mark stands for.
  EXPECT_EQ(b[2].paragraph()->mark_delete, bob);
  EXPECT_EQ(run(b, 3, 0).format.deletion, bob);
  // A bookmark inside the deleted content is kept, between "two" and "y", as links may still point
  // to it.
  EXPECT_TRUE(std::holds_alternative<FlowBookmark>(b[3].paragraph()->inlines[1]));
  EXPECT_FALSE(run(b, 3, 2).format.deletion.has_value());
}

TEST(OdtReader, TrackChangesSetting) {
  // 0 is tracking turned off by the attribute, 1 is the element without that attribute, and 2 is
  // no element at all.
  EXPECT_EQ(read_body("<text:tracked-changes text:track-changes=\"false\"/><text:p>x</text:p>").track_changes, 0);
  EXPECT_EQ(read_body("<text:tracked-changes/><text:p>x</text:p>").track_changes, 1);
  EXPECT_EQ(read_body("<text:p>x</text:p>").track_changes, 2);
  // Inside a paragraph the element is skipped whole.
  const OdtImport inside = read_body("<text:p>x<text:tracked-changes><text:p>y</text:p></text:tracked-changes></text:p>");
  // The setting counts at the start of the body. Inside a paragraph the element changes nothing,
  // and the text in it is not taken for the document's.
  EXPECT_EQ(inside.track_changes, 2);
  EXPECT_EQ(texts(inside.flow.blocks), (std::vector<std::string>{"x"}));
  const OdtImport long_name = read_body(
      "<text:tracked-changes><text:changed-region text:id=\"i\"><text:insertion><office:change-info><dc:creator>" +
      std::string(300, 'n') +
      "</dc:creator></office:change-info></text:insertion></text:changed-region></text:tracked-changes>"
      "<text:p><text:change-start text:change-id=\"i\"/>x<text:change-end text:change-id=\"i\"/></text:p>");
  // The author's name is 300 characters long and is cut to 256.
  EXPECT_EQ(run(long_name.flow.blocks, 0, 0).format.insertion->author.size(), 256u);
}

TEST(OdtReader, FlatDocument) {
  const std::string png = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x02\0\0\0\x02\x08\x06\0\0\0", 29);
  // A flat document has everything in one XML file: properties, styles, tracked changes and body.
  // The type is an attribute of the root, and the picture is base64 text in the frame instead of a
  // part of a package.
  const std::string fodt =
      std::string("<?xml version=\"1.0\"?><office:document ") + std::string(odt_test::kOdtNs) +
      " office:mimetype=\"application/vnd.oasis.opendocument.text\"><office:meta><dc:title>Flat</dc:title></office:meta>"
      "<office:automatic-styles><style:style style:name=\"T1\" style:family=\"text\"><style:text-properties "
      "fo:font-weight=\"bold\"/></style:style></office:automatic-styles><office:body><office:text>"
      "<text:tracked-changes><text:changed-region text:id=\"c\"><text:insertion><office:change-info><dc:creator>Z</dc:creator>"
      "</office:change-info></text:insertion></text:changed-region></text:tracked-changes>"
      "<text:p><text:span text:style-name=\"T1\">bold</text:span><draw:frame><draw:image><office:binary-data>" +
      encode_base64(reinterpret_cast<const std::uint8_t*>(png.data()), png.size()) +
      "</office:binary-data></draw:image></draw:frame></text:p></office:text></office:body></office:document>";
  auto r = flow_from_flat_odt(fodt);
  ASSERT_TRUE(r.has_value()) << r.error();
  EXPECT_EQ(r->flow.title, "Flat");
  // The one dc:creator in the file is in a tracked change, outside office:meta. It must not be
  // taken for the document's author.
  EXPECT_EQ(r->flow.author, "");
  EXPECT_TRUE(run(r->flow.blocks, 0, 0).format.bold);
  ASSERT_EQ(r->flow.blocks[0].paragraph()->inlines.size(), 2u);
  // 2 pixels at 0.75 points each, as the frame states no size.
  EXPECT_FLOAT_EQ(std::get<FlowPicture>(r->flow.blocks[0].paragraph()->inlines[1]).width, 1.5f);
  auto sheet = flow_from_flat_odt(std::string("<office:document ") + std::string(odt_test::kOdtNs) +
                                  " office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet\"/>");
  ASSERT_FALSE(sheet.has_value());
  // The type on the root is checked like the mimetype entry of a package and gives the same
  // message.
  EXPECT_EQ(sheet.error(), "ODT: not a text document (application/vnd.oasis.opendocument.spreadsheet)");
  // read_odt takes flat documents and packages alike and finds out from the bytes which it has.
  EXPECT_TRUE(read_odt(fodt).has_value());
}

TEST(OdtOperations, StyleNamesFontsAndColumns) {
  // "_20_" is the code for a space. Codes are read from left to right and use up both their
  // underscores: in "_20_20_" the first four characters become a space, and the "20_" that is left
  // is no code. An underscore without digits behind it stays.
  expect_results<std::string_view, std::string>(odf_style_display_name, {
      {"Heading_20_1", "Heading 1"},
      {"a_20__20_b", "a  b"},
      {"_20_20_", " 20_"},
      {"plain_name", "plain_name"},
      {"", ""},
  });

  // Names that resemble the right one: a longer one, one in capitals, and the right one a second
  // time with another value.
  const odt::OdtAttributes attrs{{"style:name", "x"},
                                 {"style:font-names", "No"},
                                 {"STYLE:FONT-NAME", "No"},
                                 {"style:font-name", "Liberation Serif"},
                                 {"style:font-name", "Arial"}};
  EXPECT_EQ(font_family_or_style_font(std::string_view("Given"), attrs), "Given");
  // An empty family still counts as given, so the style's font name is not used.
  EXPECT_EQ(font_family_or_style_font(std::string_view(""), attrs), "");
  // The name has to match exactly, case included, and the first match counts.
  EXPECT_EQ(font_family_or_style_font(std::nullopt, attrs), "Liberation Serif");
  EXPECT_EQ(font_family_or_style_font(std::nullopt, {{"style:font-names", "x"}}), std::nullopt);

  auto cols = [](std::uint32_t count, float space, std::size_t entries = 0) {
    Columns c;
    c.count = count;
    c.space = space;
    // Column widths are compared by their entries; these are all alike, so the cases differ in how
    // many there are.
    c.widths.assign(entries, {100.0f, 10.0f});
    return c;
  };
  // The first argument comes back when the second differs from it in a way that shows, otherwise
  // nothing. A gap between columns makes no difference with one column, so 10 and 20 are the same
  // there. Another count or another number of widths is a change. With no first value there is
  // nothing to give back.
  expect_calls<std::optional<Columns>, Columns, std::optional<Columns>>(changed_section_columns, {
      {std::nullopt, cols(2, 10), std::nullopt},
      {cols(1, 10), cols(1, 20), std::nullopt},
      {cols(2, 10), cols(3, 10), cols(2, 10)},
      {cols(2, 10, 2), cols(2, 10, 3), cols(2, 10, 2)},
      {cols(2, 10), cols(2, 10), std::nullopt},
  });
  // NaN is not equal to itself, so two gaps that are both NaN count as different.
  const float nan = std::nanf("");
  EXPECT_TRUE(changed_section_columns(cols(2, nan), cols(2, nan)).has_value());
}

TEST(OdtOperations, Lengths) {
  // Space around the number and before the unit is allowed, and so is a sign. A bare number is in
  // points, 25.4mm are 72 and 4px are 3. Units are matched in small letters, so "1PT" is refused,
  // and so are percentages, em and a unit without a number. "inf" and 1e40, which is beyond what a
  // float can hold, are refused as well.
  const test::NumberCase cases[] = {{"12pt", 12},  {" 1in ", 72},   {"25.4mm", 72},  {"1pc", 12},     {"4px", 3},
                        {"12", 12},    {"12 pt", 12},   {"+3pt", 3},     {"-2pt", -2},    {"120%", std::nullopt},
                        {"1em", std::nullopt}, {"1PT", std::nullopt}, {"pt", std::nullopt}, {"", std::nullopt},
                        {"infpt", std::nullopt}, {"1e40pt", std::nullopt}};
  test::expect_numbers(cases, parse_odt_length, 1e-4);
}


// A part is read up to the limit and refused one byte past it, by its
// declared size, before anything is inflated.
TEST(OdtReader, PartLimitBothSides) {
  const std::string data(1000, 'x');
  OdtParts parts;
  parts.content = content_xml("<text:p>x</text:p>");
  parts.others = {{"Pictures/p.bin", data}};
  auto zip = ZipReader::open(zip_parts(parts));
  ASSERT_TRUE(zip.has_value());
  odt::OdtPackage package(std::move(*zip));
  // The limit is the number of bytes that is still allowed: 1000 bytes pass with a limit of 1000
  // and are refused with 999.
  EXPECT_EQ(package.read("Pictures/p.bin", 1000), data);
  EXPECT_EQ(package.read("Pictures/p.bin", 999), std::nullopt);
  // The size stated in the archive's directory, known without reading the part.
  EXPECT_EQ(package.declared_size("Pictures/p.bin"), 1000u);
}

TEST(OdtReader, FlatFilePastTheLimit) {
  std::string big = std::string("<office:document ") + std::string(odt_test::kOdtNs) + ">";
  // One byte more than the limit, filled with spaces. The root element is left open, so the text
  // would be no valid document either, but the size is what the error has to name.
  big.resize(kOdtPartLimit + 1, ' ');
  auto r = read_odt(big);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), "ODT: the file is larger than 256 MiB");
}


// The notes and comment marks of a flow's paragraphs, in order.
std::vector<std::string> note_marks(const FlowBlocks& blocks) {
  // Gives "footnote" or "endnote" with the note's text, and "start" or "end" with the comment's
  // number. Other inlines are passed over, and so are tables with what is in them.
  std::vector<std::string> out;
  for (const FlowBlock& b : blocks) {
    const FlowParagraph* p = b.paragraph();
    if (!p) continue;
    for (const FlowInline& inl : p->inlines) {
      if (const auto* n = std::get_if<FlowNote>(&inl)) {
        out.push_back(std::string(n->endnote ? "endnote " : "footnote ") + flow_blocks_plain_text(n->body()));
      } else if (const auto* m = std::get_if<FlowCommentMark>(&inl)) {
        out.push_back((m->end ? "end " : "start ") + std::to_string(m->id));
      }
    }
  }
  return out;
}

TEST(OdtReader, NotesAndAnnotations) {
  // A footnote with two paragraphs, an endnote with another note inside it, and three annotations:
  // one with a name and an end, one without a name, and one with a name but no end.
  const OdtImport r = read_body(
      "<text:p>a<text:note text:id=\"ftn1\" text:note-class=\"footnote\"><text:note-citation>1</text:note-citation>"
      "<text:note-body><text:p>one</text:p><text:p>two</text:p></text:note-body></text:note>b"
      "<text:note text:note-class=\"endnote\"><text:note-citation>i</text:note-citation><text:note-body>"
      "<text:p>end<text:note><text:note-body><text:p>nested</text:p></text:note-body></text:note></text:p>"
      "</text:note-body></text:note></text:p>"
      "<text:p><office:annotation office:name=\"r1\"><dc:creator> Carla </dc:creator><dc:date>2024-01-04T10:00:00"
      "</dc:date><meta:date-string>4/1</meta:date-string><text:p>A remark.</text:p></office:annotation>marked"
      "<office:annotation-end office:name=\"r1\"/> then<office:annotation><dc:creator>Bo</dc:creator>"
      "<text:p>Point.</text:p></office:annotation><office:annotation office:name=\"open\"><text:p>Unended</text:p>"
      "</office:annotation>.</text:p>");
  // The texts of notes and annotations are out of the paragraphs, and the words on both sides of
  // them join up.
  EXPECT_EQ(texts(r.flow.blocks), (std::vector<std::string>{"ab", "marked then."}));
  // The note inside the endnote is dropped with its text, and the citation marks are too. A range
  // has a start just when its end is found: comment 0 has both, while the unnamed comment and the
  // one left open are single points with an end mark alone.
  EXPECT_EQ(note_marks(r.flow.blocks), (std::vector<std::string>{"footnote one\ntwo", "endnote end", "start 0",
                                                                  "end 0", "end 1", "end 2"}));
  // All three are kept, the unended one as well, numbered in the order they come in the text.
  ASSERT_EQ(r.flow.comments.size(), 3u);
  // The spaces around the name are removed. The date written out in meta:date-string is not part
  // of the comment's text below.
  EXPECT_EQ(r.flow.comments[0].author, "Carla");
  EXPECT_EQ(r.flow.comments[0].date, "2024-01-04T10:00:00");
  EXPECT_EQ(flow_blocks_plain_text(r.flow.comments[0].blocks), "A remark.");
  EXPECT_EQ(r.flow.comments[1].author, "Bo");
  EXPECT_EQ(flow_blocks_plain_text(r.flow.comments[2].blocks), "Unended");
  // The text after a note stays in the paragraph the note interrupted.
  const OdtImport list = read_body(
      "<text:list><text:list-item><text:p>item<text:note><text:note-body><text:list><text:list-item><text:p>inner"
      "</text:p></text:list-item></text:list></text:note-body></text:note> rest</text:p></text:list-item>"
      "</text:list>");
  // The note has a list of its own. When it ends, the outer item has to be as it was: " rest"
  // joins the same paragraph, and that paragraph is still listed.
  EXPECT_EQ(texts(list.flow.blocks), (std::vector<std::string>{"item rest"}));
  EXPECT_TRUE(list.flow.blocks.at(0).paragraph()->list.has_value());
}

}  // namespace
}  // namespace tavix::formats
