/*
 * Checks the HTML writer from single runs up through paragraphs, lists and tables to whole pages
 * and the export entry point. The input is a flow structure filled in by hand or with the para and
 * item helpers, and the output is mostly compared as an exact string. Line breaks, attribute order
 * and the order of nested tags are therefore part of what is fixed here.
 */
#include <gtest/gtest.h>

#include "word/formats/entry_points.h"
#include "word/formats/html/html_writer.h"
#include "word/doc/links.h"
#include "word/formats/tests/flow_builders.h"

namespace tavix::formats {
namespace {

using test::para;
using test::item;

// Starts with an empty string for write_html_blocks to fill, so that a test can compare the markup
// of a few blocks without the page around it.
std::string blocks_html(const FlowBlocks& blocks) {
  std::string out;
  write_html_blocks(blocks, out, 0);
  return out;
}

// The title element is written even when empty, while the author tag appears only when there is an
// author. A page without blocks has an empty body, but the fragment made from empty plain text
// still holds one paragraph.
TEST(HtmlWriter, EmptyDocumentPageAndFragment) {
  const std::string page = write_html(FlowDocument{}, "it");
  // The word processor names itself as the generator, as in its other exports.
  EXPECT_TRUE(page.starts_with("<!DOCTYPE html>\n<html lang=\"it\">\n<head>\n<meta charset=\"utf-8\">\n"
                               "<meta name=\"generator\" content=\"Pennavelo\">\n<title></title>\n<style>\n"));
  EXPECT_TRUE(page.ends_with("</head>\n<body>\n</body>\n</html>\n"));
  EXPECT_EQ(page.find("<meta name=\"author\""), std::string::npos);
  FlowDocument meta;
  meta.title = "A<B";
  meta.author = "Ann \"Q\"";
  const std::string with = write_html(meta, "en");
  // Quotes are escaped as well, since the author stands inside a quoted attribute.
  EXPECT_NE(with.find("<title>A&lt;B</title>\n<meta name=\"author\" content=\"Ann &quot;Q&quot;\">\n"), std::string::npos);
  EXPECT_EQ(write_html_fragment(word::Document::from_plain_text("")), "<meta charset=\"utf-8\"><p>&nbsp;</p>\n");
}

TEST(HtmlWriter, Paragraphs) {
  FlowParagraph centred;
  centred.align = Align::Center;
  centred.page_break_before = true;
  // A paragraph without text gets a no-break space, because browsers give an empty p element no
  // line height.
  EXPECT_EQ(write_html_paragraph(FlowParagraph{}), "<p>&nbsp;</p>");
  EXPECT_EQ(write_html_paragraph(centred),
            "<p style=\"text-align:center;break-before:page;page-break-before:always\">&nbsp;</p>");
  FlowParagraph h = para("H");
  h.kind = FlowParagraphKind::Heading;
  // Levels outside 1 to 6 are pulled to the nearest heading that HTML has: 0 becomes h1 and 9
  // becomes h6.
  h.heading_level = 0;
  EXPECT_EQ(write_html_paragraph(h), "<h1>H</h1>");
  h.heading_level = 9;
  EXPECT_EQ(write_html_paragraph(h), "<h6>H</h6>");
  FlowParagraph rule = para("x");
  rule.kind = FlowParagraphKind::Rule;
  // A rule has no content in HTML, so the text "x" isn't written.
  EXPECT_EQ(write_html_paragraph(rule), "<hr>");

  // HTML collapses runs of spaces and drops them at the start of a block. The leading space and
  // the second of two therefore become no-break spaces, and the others stay plain so that lines
  // can still wrap.
  FlowParagraph spaces = para(" a  b");
  EXPECT_EQ(write_html_inlines(spaces.inlines), "&nbsp;a &nbsp;b");
  FlowFormat bold;
  bold.bold = true;
  FlowParagraph two = para("x", bold);
  FlowParagraph::push_text(two.inlines, " a  b", {});
  // The space before "a" stays plain here, because it follows the "x" of the previous run and no
  // longer starts the paragraph. The writer has to carry this state from run to run.
  EXPECT_EQ(write_html_inlines(two.inlines), "<strong>x</strong> a &nbsp;b");
  EXPECT_EQ(write_html_inlines(para("a\tb\nc").inlines),
            "a<span style=\"white-space:pre\">\t</span>b<br>c");
}

// Neighbouring paragraphs of the same kind share one wrapper. Quotes keep their own p elements
// inside the blockquote, while code paragraphs become lines of a single pre element, joined by a
// newline.
TEST(HtmlWriter, QuotesAndCode) {
  FlowParagraph q1 = para("q1"), q2 = para("q2"), c1 = para("a<b"), c2 = para("c");
  q1.kind = q2.kind = FlowParagraphKind::Quote;
  c1.kind = c2.kind = FlowParagraphKind::Code;
  EXPECT_EQ(blocks_html({q1, q2, c1, c2}),
            "<blockquote>\n<p>q1</p>\n<p>q2</p>\n</blockquote>\n<pre><code>a&lt;b\nc</code></pre>\n");
}

// A change from bullets to numbers closes one list and opens another. An item that jumps from
// level 0 to level 2 gets an otherwise empty li at the level between, so that each inner ul sits
// inside an li.
TEST(HtmlWriter, Lists) {
  EXPECT_EQ(blocks_html({item("A", false), item("B", true)}), "<ul><li>A</li></ul><ol><li>B</li></ol>\n");
  EXPECT_EQ(blocks_html({item("A", false), item("B", false)}), "<ul><li>A</li>\n<li>B</li></ul>\n");
  EXPECT_EQ(blocks_html({item("A", false), item("X", false, 2)}),
            "<ul><li>A<ul><li><ul><li>X</li></ul></li></ul></li></ul>\n");
}

TEST(HtmlWriter, Tables) {
  FlowCell one;
  one.blocks = {para("A")};
  FlowTable t;
  t.rows = {{one}};
  // A cell with a single paragraph holds its text directly; with two, as in the next table, each
  // gets its own p element.
  EXPECT_EQ(blocks_html({t}),
            "<table style=\"border-collapse:collapse\">\n"
            "<tr><td style=\"border:1px solid #999;padding:4px 6px;vertical-align:top\">A</td></tr>\n</table>\n");
  FlowCell two;
  two.blocks = {para("A"), para("B")};
  two.header = true;
  two.colspan = 2;
  two.shading = Rgb{0xFF, 0x80, 0};
  FlowCell covered;
  // The cell is already covered by the colspan of its neighbour, so no td may be written for it,
  // or the row would be three columns wide.
  covered.continuation = true;
  FlowTable u;
  u.no_borders = true;
  u.rows = {{two, covered}};
  EXPECT_EQ(blocks_html({u}),
            "<table style=\"border-collapse:collapse\">\n"
            "<tr><th colspan=\"2\" style=\"padding:4px 6px;vertical-align:top;background-color:#FF8000\">\n"
            "<p>A</p>\n<p>B</p>\n</th></tr>\n</table>\n");
}

TEST(HtmlWriter, TablesEightDeepAreLeftOut) {
  FlowBlocks inner = {para("deep")};
  // Nine tables are wrapped around the paragraph, each pass putting the last one into a new cell.
  // Eight are written, and the innermost is dropped together with its text.
  for (int i = 0; i < 9; ++i) {
    FlowCell c;
    c.blocks = inner;
    FlowTable t;
    t.rows = {{c}};
    inner = {t};
  }
  const std::string html = blocks_html(inner);
  EXPECT_EQ(html.find("deep"), std::string::npos);
  std::size_t tables = 0;
  // Stepping one past each hit keeps find from returning the same table again.
  for (std::size_t at = 0; (at = html.find("<table", at)) != std::string::npos; ++at) ++tables;
  EXPECT_EQ(tables, 8u);
}

TEST(HtmlWriter, RunsLinksAndPictures) {
  struct Case {
    const char* target;
    bool anchor;
  };
  const Case cases[] = {{"notes.html", true}, {"#part", true},          {"HTTP://x.org", true},
                        {"MailTo:a@b", true}, {"javascript:alert(1)", false}, {"//evil.org", false},
                        {"java\tscript:x", false}, {"", false}};
  // The writer and is_allowed_link_target must agree on each target. Relative paths, fragments,
  // http and mailto in any letter case get an anchor; for the others the text is written without
  // one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    EXPECT_EQ(word::is_allowed_link_target(c.target), c.anchor);
    FlowFormat f;
    f.link = c.target;
    const std::string html = write_html_inlines(para("t", f).inlines);
    EXPECT_EQ(html.starts_with("<a href="), c.anchor);
  }
  FlowFormat all;
  // Superscript wins when both it and subscript are set. The font name stands between single
  // quotes in the style, so its own apostrophe is removed, and "<" is escaped for the attribute.
  all.superscript = all.subscript = all.code = all.italic = true;
  all.size = 10.5f;
  all.font = "O'Brien <Sans>";
  all.color = Rgb{1, 2, 3};
  EXPECT_EQ(write_html_inlines(para("x", all).inlines),
            "<em><sup><code><span style=\"color:#010203;font-size:10.5pt;font-family:'OBrien &lt;Sans&gt;'\">x"
            "</span></code></sup></em>");
  FlowFormat eleven;
  eleven.size = 11;
  EXPECT_EQ(write_html_inlines(para("y", eleven).inlines), "<span style=\"font-size:11pt\">y</span>");

  // Sizes go from points to pixels at 96 per 72: 75 becomes 100 and 37.5 becomes 50. Two bytes
  // fill only part of a base64 group, hence the one "=".
  FlowInlines pic{FlowPicture{"png", "a\"b", std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{'M', 'a'}),
                              75, 37.5f}};
  EXPECT_EQ(write_html_inlines(pic), "<img src=\"data:image/png;base64,TWE=\" alt=\"a&quot;b\" width=\"100\" height=\"50\">");
  FlowInlines marks{FlowBookmark{"b<1"}, FlowGraphicText{"chart"}};
  EXPECT_EQ(write_html_inlines(marks), "<a id=\"b&lt;1\"></a><img alt=\"chart\">");
}

// The text of a run is plain text, so a typed "&amp;" has its "&" escaped again and shows as
// typed. An apostrophe stays as it is, and the control characters 0C and 0E vanish.
TEST(HtmlWriter, TextIsEscapedOnce) {
  EXPECT_EQ(write_html_inlines(para("&amp; <x> \"q\" 'a'").inlines), "&amp;amp; &lt;x&gt; &quot;q&quot; 'a'");
  EXPECT_EQ(write_html_inlines(para("\x0C\x0E").inlines), "");
}

TEST(HtmlWriter, ExportThroughTheEntryPoint) {
  const word::Document d = word::Document::from_plain_text("one\ntwo");
  for (const char* ext : {"html", ".HTM", "xhtml"}) {
    SCOPED_TRACE(ext);
    const ExportAnswer a = export_by_extension(ext, d, false);
    // Both layers of the answer must hold before the text is read through (*a).
    ASSERT_TRUE(a && *a);
    EXPECT_NE((*a)->find("<body>\n<p>one</p>\n<p>two</p>\n</body>"), std::string::npos);
    // The page language comes from the default character style, with "en" when that sets none.
    const std::string lang = d.styles->default_chr.lang.value_or("en");
    EXPECT_NE((*a)->find("<html lang=\"" + lang + "\">"), std::string::npos);
  }
}

}  // namespace
}  // namespace tavix::formats
