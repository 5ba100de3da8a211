/*
 * Feeds small pages, many of them malformed on purpose, to the HTML reader and checks the flow it
 * builds. Block structure is compared through short text descriptions, while tables, formats,
 * pictures and math are inspected in the flow itself. Later cases send the result on through the
 * writer, the document conversion and the entry points by extension, so a change to the reader can
 * show up there as well. The helpers that return a run or a table hand back a view into the parsed
 * document, which must therefore stay alive in a named variable.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "word/formats/data_uri.h"
#include "word/formats/entry_points.h"
#include "word/formats/flow_convert.h"
#include "word/formats/html/html_reader.h"
#include "word/formats/html/html_writer.h"
#include "word/formats/tests/flow_describe.h"
#include "word/formats/tests/number_cases.h"

namespace tavix::formats {
namespace {

using test::describe;

// Gives one string per block. As the cases show, a prefix tells the kind ("h1:", "q:", "code:"),
// "ul" or "ol" is followed by the depth counted from 0, and "^" marks a page break before the
// block.
std::vector<std::string> blocks_of(std::string_view html) { return test::describe_blocks(read_html_flow(html)); }

// Points into the document passed in, so a temporary must not be given. Null means that there is
// no block, that the first one is no paragraph, or that it holds no text; bookmarks and pictures
// in front of the text are stepped over.
const FlowText* first_run(const FlowDocument& doc) {
  if (doc.blocks.empty() || !doc.blocks[0].paragraph()) return nullptr;
  for (const FlowInline& inl : doc.blocks[0].paragraph()->inlines)
    if (const auto* t = std::get_if<FlowText>(&inl)) return t;
  return nullptr;
}

// Broken markup must still give sensible blocks. A stray end tag is ignored, so "x</div>y" stays
// one paragraph, and a "<" that opens no tag name is text. A script's content is skipped up to its
// end tag in whatever case, and one that is not closed swallows the rest of the page.
TEST(HtmlReader, DocumentStructure) {
  // In pre, the first newline is dropped and each line becomes a block, blank ones too. A
  // paragraph holding a no-break space is kept, one with just a line break vanishes. A page break
  // is carried to the next block that has content, so an empty div with break-before marks the
  // paragraph after it.
  const test::BlocksCase cases[] = {
      {"", {}},
      {"<p>a  \n b</p>", {"a b"}},
      {"<p>   lead</p>", {"lead"}},
      {"<b>x</b> <i>y</i>", {"x y"}},
      {"<pre>\nline1\n\nline3</pre>", {"code:line1", "code:", "code:line3"}},
      {"<pre>a\r\nb</pre>", {"code:a", "code:b"}},
      {"<pre>a<br>b</pre>", {"code:a", "code:b"}},
      {"<p>x</div>y</p>", {"xy"}},
      {"</td>x", {"x"}},
      {"<script>if (a<b) x='</p>';</script>z", {"z"}},
      {"<ScRiPt>x</SCRIPT >after", {"after"}},
      {"<p>a<script>never closed", {"a"}},
      {"<style>p{}</style><noscript>n</noscript><textarea>t</textarea>ok", {"ok"}},
      {"a < b", {"a < b"}},
      {"</ p>", {"</ p>"}},
      {"<p>one<div>two</div>three", {"one", "two", "three"}},
      {"<p>a<span>b<p>c", {"ab", "c"}},
      {"<h1>T</h1><h2>U<h3>V</h3>", {"h1:T", "h2:U", "h3:V"}},
      {"<blockquote>q<p>r</p></blockquote>", {"q:q", "q:r"}},
      {"<p>x<hr>y", {"x", "hr", "y"}},
      {"<p>&nbsp;</p>", {""}},
      {"<p><br></p>", {}},
      {"<p>a<br>b</p>", {"a\nb"}},
      {"<p>a<wbr>b</p>", {"a\xE2\x80\x8B" "b"}},
      {"<div style='page-break-after:always'>a</div><p>b</p>", {"a", "^b"}},
      {"<div style='break-before:page'></div><p>b</p>", {"^b"}},
      {"<p><em/>x</p>", {"x"}},
      {"<div/>x<p>y", {"x", "y"}},
  };
  // The reader can also take a picture resolver, so the lambda narrows it to the page alone.
  test::expect_blocks(cases, [](const std::string& html) { return read_html_flow(html); });
}

TEST(HtmlReader, HeadTitleAndMeta) {
  // The title's blanks are collapsed to "A B", the meta name is matched without regard to case,
  // and a name the flow has no field for is ignored.
  auto doc = read_html_flow("<head><title>  A\n  B </title><meta name=Author content='Ann'>"
                            "<meta name=keywords content=k><meta name=other content=o></head><p>body</p>");
  EXPECT_EQ(doc.title, "A B");
  EXPECT_EQ(doc.author, "Ann");
  EXPECT_EQ(doc.keywords, "k");
  ASSERT_EQ(doc.blocks.size(), 1u);
  EXPECT_EQ(describe(doc.blocks[0]), "body");

  // A title that is not closed runs to the end of the input and keeps its blanks as they stand,
  // here two spaces.
  EXPECT_EQ(read_html_flow("<head><title>raw  text").title, "raw  text");
  // Outside a head, title is an unknown wrapper: its text becomes an ordinary block and the
  // document gets no title.
  auto outside = read_html_flow("<title>X</title><p>y</p>");
  EXPECT_EQ(outside.title, "");
  ASSERT_EQ(outside.blocks.size(), 2u);
  EXPECT_EQ(describe(outside.blocks[0]), "X");
  // Text of a head never reaches the body, and the body closes the head.
  auto head = read_html_flow("<head>hidden<link rel=x><p>shown");
  ASSERT_EQ(head.blocks.size(), 1u);
  EXPECT_EQ(describe(head.blocks[0]), "shown");
}

TEST(HtmlReader, Lists) {
  // Paragraphs in one item are joined by a newline, but a nested list between them splits the
  // item, and what follows is a new block at the outer depth. An empty item is kept. Text straight
  // inside ul, and li outside a list, become plain paragraphs.
  const test::BlocksCase cases[] = {
      {"<ul><li>a<li>b</ul>", {"ul0:a", "ul0:b"}},
      {"<ol><li>a<ol><li>b</ol><li>c</ol>", {"ol0:a", "ol1:b", "ol0:c"}},
      {"<ul><li><p>one</p><p>two</p></li></ul>", {"ul0:one\ntwo"}},
      {"<ul><li><p>one</p><ul><li>in</ul><p>two</p></li></ul>", {"ul0:one", "ul1:in", "ul0:two"}},
      {"<ul><li><br></li></ul>", {"ul0:"}},
      {"<ul>loose<li>x</ul>", {"loose", "ul0:x"}},
      {"<li>alone</li>", {"alone"}},
      {"<ul><li>a<ul><li>b<li>c</ul><li>d</ul>", {"ul0:a", "ul1:b", "ul1:c", "ul0:d"}},
  };
  test::expect_blocks(cases, [](const std::string& html) { return read_html_flow(html); });
  // An ordered list's start attribute is its first number (it was read as 1).
  for (const auto& [html, start] : {std::pair{"<ol start=\"4\"><li>d<li>e</ol>", 4u}, std::pair{"<ol start=\" 7 \"><li>g</ol>", 7u},
                                    std::pair{"<ol start=\"-2\"><li>x</ol>", 1u}, std::pair{"<ol start=\"x\"><li>x</ol>", 1u}}) {
    SCOPED_TRACE(html);
    const FlowDocument doc = read_html_flow(html);
    ASSERT_FALSE(doc.blocks.empty());
    ASSERT_TRUE(doc.blocks[0].paragraph() && doc.blocks[0].paragraph()->list);
    // Blanks around the number are dropped, so " 7 " is 7; a negative number or a word falls back
    // to 1.
    EXPECT_EQ(doc.blocks[0].paragraph()->list->start, start);
    // The document built from it numbers from there.
    const FlowDocument back = flow_from_document(document_from_flow_default(doc), false);
    // This second look goes through the document and back, so a start that was read but lost in
    // the conversion would fail here and not above.
    ASSERT_FALSE(back.blocks.empty());
    ASSERT_TRUE(back.blocks[0].paragraph() && back.blocks[0].paragraph()->list);
    EXPECT_EQ(back.blocks[0].paragraph()->list->start, start);
  }
  // Ten lists are opened inside one another and none is closed; the end of the input has to close
  // them and keep all ten items.
  std::string deep;
  for (int i = 0; i < 10; ++i) deep += "<ul><li>l" + std::to_string(i);
  const auto blocks = blocks_of(deep);
  ASSERT_EQ(blocks.size(), 10u);
  // The tenth item would sit at depth 9, but depth stops at 8, so the text survives one level
  // shallower than written.
  EXPECT_EQ(blocks.back(), "ul8:l9");
}

// Returns the first top-level table as a reference into the document, so callers keep the document
// in a variable while they use it.
const FlowTable& only_table(const FlowDocument& doc) {
  for (const FlowBlock& b : doc.blocks)
    if (const FlowTable* t = b.table()) return *t;
  // A failed expectation doesn't leave the function, and a reference must still be returned; the
  // static empty table outlives the call. Callers that index its rows straight away rely on the
  // page having a table.
  static const FlowTable none;
  ADD_FAILURE() << "no table";
  return none;
}

TEST(HtmlReader, Tables) {
  {
    // The blanks between the table's tags make no cells and no text, and those inside the cell are
    // trimmed. With no border asked for, the table is marked as having none.
    auto doc = read_html_flow("<table> <tr> <td> x </td> </tr> </table>");
    const FlowTable& t = only_table(doc);
    ASSERT_EQ(t.rows.size(), 1u);
    ASSERT_EQ(t.rows[0].size(), 1u);
    EXPECT_EQ(flow_blocks_plain_text(t.rows[0][0].blocks), "x");
    EXPECT_TRUE(t.no_borders);
  }
  {
    // Cells written without a row get a row each: "a" and "b" end up below one another, not side
    // by side.
    auto doc = read_html_flow("<table><td>a<td>b</table>");
    const FlowTable& t = only_table(doc);
    ASSERT_EQ(t.rows.size(), 2u);
    EXPECT_EQ(t.rows[0].size(), 1u);
  }
  // A border on a cell is enough to give the table borders, even against border=0 on the table
  // itself. The bare attribute, with no value, counts as set.
  struct Border {
    std::string html;
    bool bordered;
  } borders[] = {
      {"<table border=0><tr><td style='border:1px solid black'>x</table>", true},
      {"<table border><tr><td>x</table>", true},
      {"<table border=2><tr><td>x</table>", true},
      {"<table style='border: none'><tr><td>x</table>", false},
      {"<table><tr><td>x</table>", false},
  };
  for (const Border& b : borders) {
    SCOPED_TRACE(b.html);
    auto doc = read_html_flow(b.html);
    // The flow stores the absence of borders, hence the negation.
    EXPECT_EQ(only_table(doc).no_borders, !b.bordered);
  }
  {
    // The old attribute and the style lead to the same cell shading.
    auto doc = read_html_flow("<table><tr><td bgcolor=#ff0000>r<td style='background-color:yellow'>y</table>");
    const FlowTable& t = only_table(doc);
    ASSERT_EQ(t.rows[0].size(), 2u);
    EXPECT_EQ(t.rows[0][0].shading, (Rgb{255, 0, 0}));
    EXPECT_EQ(t.rows[0][1].shading, (Rgb{255, 255, 0}));
    const auto& run = std::get<FlowText>(t.rows[0][1].blocks[0].paragraph()->inlines[0]);
    // The colour belongs to the cell and must not be repeated on its text, where it would show as
    // highlighting behind the letters.
    EXPECT_FALSE(run.format.background);
  }
  {
    // Out-of-range and unreadable spans are mended, not refused: 100 columns are cut to 63, a row
    // span of 0 or "x" becomes 1, and "+2" is read as 2.
    auto doc = read_html_flow("<table><tr><th colspan=100 rowspan=0>h<td colspan=+2 rowspan=x>d</table>");
    const FlowRow& row = only_table(doc).rows[0];
    EXPECT_EQ(row[0].colspan, 63u);
    EXPECT_EQ(row[0].rowspan, 1u);
    EXPECT_TRUE(row[0].header);
    EXPECT_EQ(row[1].colspan, 2u);
    EXPECT_EQ(row[1].rowspan, 1u);
    EXPECT_FALSE(row[1].header);
  }
  {
    // A row span becomes a covered cell below; cell text in th is bold.
    auto doc = read_html_flow("<table><tr><th rowspan=2>a<td>b<tr><td>c</table>");
    const FlowTable& t = only_table(doc);
    ASSERT_EQ(t.rows.size(), 2u);
    // The second row was written with one cell; the other, at index 0, stands for the part covered
    // by the heading above it.
    ASSERT_EQ(t.rows[1].size(), 2u);
    EXPECT_TRUE(t.rows[1][0].continuation);
    EXPECT_TRUE(std::get<FlowText>(t.rows[0][0].blocks[0].paragraph()->inlines[0]).format.bold);
  }
  {
    // A table nested in a cell, and "</b>" not reaching out of the cell.
    auto doc = read_html_flow("<b><table><tr><td>x</b>y<table><tr><td>in</table></td></tr></table>z");
    const FlowTable& t = only_table(doc);
    // The cell holds its paragraph and then the inner table, so the inner table has not ended the
    // outer cell.
    ASSERT_EQ(t.rows[0][0].blocks.size(), 2u);
    EXPECT_TRUE(t.rows[0][0].blocks[1].table());
    EXPECT_EQ(FlowParagraph::plain_text(t.rows[0][0].blocks[0].paragraph()->inlines), "xy");
    // Bold opened before the table still applies inside it, and the end tag within the cell
    // changes nothing for the text after it.
    EXPECT_TRUE(std::get<FlowText>(t.rows[0][0].blocks[0].paragraph()->inlines[0]).format.bold);
  }
  // A table without rows leaves no block behind, not even an empty paragraph.
  EXPECT_TRUE(read_html_flow("<table></table>").blocks.empty());
  // Cells and rows outside any table are plain blocks.
  EXPECT_EQ(blocks_of("<tr><td>a</td><td>b</td></tr>"), (std::vector<std::string>{"a", "b"}));
  // The cell's alignment, else the row's, else the table's.
  auto aligned = read_html_flow("<table style='text-align:right'><tr align=center><td>c<td align=left>l</table>");
  const FlowRow& row = only_table(aligned).rows[0];
  // The first cell has no alignment of its own and takes the row's centre; the table's right would
  // count just where the row says nothing.
  EXPECT_EQ(row[0].blocks[0].paragraph()->align, Align::Center);
  EXPECT_EQ(row[1].blocks[0].paragraph()->align, Align::Left);
}

TEST(HtmlReader, TableBombsAreBounded) {
  // 40,000 rows keep their first 32,767.
  std::string rows = "<table>";
  // Neither rows nor cells are closed, so each new row tag also has to end the row before it.
  for (int i = 0; i < 40000; ++i) rows += "<tr><td>x";
  rows += "</table>";
  const FlowDocument long_table = read_html_flow(rows);
  EXPECT_EQ(only_table(long_table).rows.size(), 32767u);

  // A thousand nested tables: eight are tables, the rest plain blocks; the
  // element stack stops growing at 256 entries.
  std::string nested;
  // No end tags again, so the reader holds all the open elements at once, which is the case the
  // stack's limit is for.
  for (int i = 0; i < 1000; ++i) nested += "<table><tr><td>";
  nested += "deep";
  auto doc = read_html_flow(nested);
  ASSERT_EQ(doc.blocks.size(), 1u);
  const FlowTable* t = doc.blocks[0].table();
  int depth = 0;
  while (t) {
    ++depth;
    const FlowBlocks& cell = t->rows.at(0).at(0).blocks;
    // Cleared before the search, so the walk ends at the first cell that holds no further table
    // instead of looping on the same one.
    t = nullptr;
    for (const FlowBlock& b : cell)
      if (b.table()) t = b.table();
  }
  EXPECT_EQ(depth, 8);
  // Past the eighth level the markup stops making tables, but the text inside is still kept.
  EXPECT_NE(flow_blocks_plain_text(doc.blocks).find("deep"), std::string::npos);

  // Row spans of 1000 in many rows insert at most 131,072 covered cells.
  std::string spans = "<table>";
  for (int i = 0; i < 300; ++i) spans += "<tr><td rowspan=1000>a<td rowspan=1000>b";
  spans += "</table>";
  std::size_t covered = 0;
  const FlowDocument spanned = read_html_flow(spans);
  // Covered cells carry the continuation mark and written ones don't, so the sum counts what the
  // spans added and not the 600 cells of the page.
  for (const FlowRow& r : only_table(spanned).rows)
    for (const FlowCell& c : r) covered += c.continuation ? 1 : 0;
  EXPECT_LE(covered, kFlowMaxPlaceholders);
}

// Each page puts the letter x in its first run, and the check looks at that run's format. Nested
// cases prove that an inner style can undo an outer element: a normal weight inside b, no
// decoration inside u, super inside sub.
TEST(HtmlReader, ElementsAndStyles) {
  // Old font sizes run from 1 to 7 and signed ones count from 3: +2 is 5, or 18 points, while 9 is
  // held at 7 (36 points) and -5 at 1 (7.5 points). Style sizes become points too: 200% of 12 is
  // 24, and 2000px times 0.75 is 1500. 2185px would be 1638.75, which is too large and leaves the
  // size unset.
  struct Case {
    std::string html;
    // Checks go by the meaning in the flow: a monospace family sets the code flag and leaves the
    // font empty, a generic one such as serif sets nothing, and a script link is dropped while a
    // relative one is kept as written.
    std::function<bool(const FlowFormat&)> check;
  } cases[] = {
      {"<font size=+2>x</font>", [](const FlowFormat& f) { return f.size == 18.0f; }},
      {"<font size=9>x</font>", [](const FlowFormat& f) { return f.size == 36.0f; }},
      {"<font size=0>x</font>", [](const FlowFormat& f) { return f.size == 7.5f; }},
      {"<font size=-5>x</font>", [](const FlowFormat& f) { return f.size == 7.5f; }},
      {"<font size=big>x</font>", [](const FlowFormat& f) { return !f.size; }},
      {"<font face='Courier New, mono'>x</font>", [](const FlowFormat& f) { return f.code && !f.font; }},
      {"<font face=' Georgia , serif' color=navy>x</font>",
       [](const FlowFormat& f) { return f.font == "Georgia" && f.color == Rgb{0, 0, 128}; }},
      {"<span style='font-weight:700'>x</span>", [](const FlowFormat& f) { return f.bold; }},
      {"<b><span style='font-weight:500'>x</span></b>", [](const FlowFormat& f) { return !f.bold; }},
      {"<b><span style='font-weight:normal'>x</span></b>", [](const FlowFormat& f) { return !f.bold; }},
      {"<span style='font-weight:bolder'>x</span>", [](const FlowFormat& f) { return f.bold; }},
      {"<span style='color:red !important'>x</span>", [](const FlowFormat& f) { return f.color == Rgb{255, 0, 0}; }},
      {"<span style='font-size:200%'>x</span>", [](const FlowFormat& f) { return f.size == 24.0f; }},
      {"<span style='font-size:2000px'>x</span>", [](const FlowFormat& f) { return f.size == 1500.0f; }},
      {"<span style='font-size:2185px'>x</span>", [](const FlowFormat& f) { return !f.size; }},
      {"<span style=\"font-family:'Fira Code'\">x</span>", [](const FlowFormat& f) { return f.code; }},
      {"<span style='font-family:\"Times New Roman\", serif'>x</span>",
       [](const FlowFormat& f) { return f.font == "Times New Roman"; }},
      {"<span style='font-family:serif'>x</span>", [](const FlowFormat& f) { return !f.font; }},
      {"<u><span style='text-decoration:none'>x</span></u>", [](const FlowFormat& f) { return !f.underline; }},
      {"<span style='text-decoration:underline line-through'>x</span>",
       [](const FlowFormat& f) { return f.underline && f.strike; }},
      {"<sub><span style='vertical-align:super'>x</span></sub>",
       [](const FlowFormat& f) { return f.superscript && !f.subscript; }},
      {"<i><span style='font-style:normal'>x</span></i>", [](const FlowFormat& f) { return !f.italic; }},
      {"<mark>x</mark>", [](const FlowFormat& f) { return f.background == Rgb{255, 255, 0}; }},
      {"<span style='background:url(x) #00ff00'>x</span>", [](const FlowFormat& f) { return f.background == Rgb{0, 255, 0}; }},
      {"<a href='javascript:alert(1)'>x</a>", [](const FlowFormat& f) { return !f.link; }},
      {"<a href=' HTTPS://example.com '>x</a>", [](const FlowFormat& f) { return f.link == "HTTPS://example.com"; }},
      {"<a href='page.html#x'>x</a>", [](const FlowFormat& f) { return f.link == "page.html#x"; }},
      {"<kbd>x</kbd>", [](const FlowFormat& f) { return f.code; }},
      {"<del><ins>x</ins></del>", [](const FlowFormat& f) { return f.strike && f.underline; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.html);
    auto doc = read_html_flow(c.html);
    const FlowText* run = first_run(doc);
    // Stops here when no text was read, as the lines below follow the pointer.
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->text, "x");
    EXPECT_TRUE(c.check(run->format));
  }
}

TEST(HtmlReader, AnchorsPicturesAndMath) {
  // An id and a name both become bookmarks, in page order and ahead of the link's own text, which
  // makes three inlines. The second anchor is a bookmark and a link at once.
  auto anchors = read_html_flow("<p><a id=top></a><a name=n href=#top>go</a></p>");
  const FlowInlines& a = anchors.blocks.at(0).paragraph()->inlines;
  ASSERT_EQ(a.size(), 3u);
  EXPECT_EQ(std::get<FlowBookmark>(a[0]).name, "top");
  EXPECT_EQ(std::get<FlowBookmark>(a[1]).name, "n");
  EXPECT_EQ(std::get<FlowText>(a[2]).format.link, "#top");

  // A 2 x 1 PNG header is enough to be a picture.
  const std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                         0, 0, 0, 2, 0, 0, 0, 1, 8, 2, 0, 0, 0};
  const std::string uri = "data:image/png;base64," + encode_base64(png);
  auto pic = read_html_flow("<p><img src='" + uri + "' width=100px alt=pic></p>");
  const auto& picture = std::get<FlowPicture>(pic.blocks.at(0).paragraph()->inlines.at(0));
  EXPECT_EQ(picture.format, "png");
  EXPECT_EQ(picture.alt, "pic");
  // 100 pixels are 75 points. The height isn't given, so it follows from the picture's own 2 to 1
  // proportion: 37.5.
  EXPECT_FLOAT_EQ(picture.width, 75.0f);
  EXPECT_FLOAT_EQ(picture.height, 37.5f);
  // The style wins over the attribute: 2 inches are 144 points, where width=10 would give 7.5.
  auto styled = read_html_flow("<img src='" + uri + "' width=10 style='width:2in'>");
  EXPECT_FLOAT_EQ(std::get<FlowPicture>(styled.blocks.at(0).paragraph()->inlines.at(0)).width, 144.0f);

  // Without a resolver the file can't be fetched, so its alternative text stands in the line with
  // its leading blank kept. With no such text either, the next check finds no block at all.
  EXPECT_EQ(blocks_of("<p>a<img src=photo.png alt=' Photo'>b"), (std::vector<std::string>{"a Photob"}));
  EXPECT_TRUE(read_html_flow("<img src=photo.png>").blocks.empty());
  // The resolver compares the name exactly, so the page's ' photo.png ' is found just because the
  // reader trims it first. It captures the bytes by reference and copies them into the shared
  // buffer it returns.
  PictureResolver files{[&](std::string_view source) -> std::optional<PictureBytes> {
    if (source != "photo.png") return std::nullopt;
    return std::make_shared<const std::vector<std::uint8_t>>(png);
  }};
  auto resolved = read_html_flow("<img src=' photo.png '>", files);
  EXPECT_TRUE(std::holds_alternative<FlowPicture>(resolved.blocks.at(0).paragraph()->inlines.at(0)));

  // The prefixed tag name, BLOCK and the upper-case encoding must all be recognised. The
  // annotation is preferred to the markup beside it, hence "x^2" and not the "x" of the mi
  // element.
  auto math = read_html_flow(
      "<p>e: <m:math display=BLOCK><semantics><mi>x</mi><annotation encoding='APPLICATION/X-UNICODEMATH'>x^2"
      "</annotation></semantics></m:math></p>");
  const FlowInlines& m = math.blocks.at(0).paragraph()->inlines;
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(std::get<FlowMath>(m[1]).linear, "x^2");
  EXPECT_TRUE(std::get<FlowMath>(m[1]).display);
  // Without an annotation the element's own text is used. An empty math element gives nothing, and
  // a self-closed one must not swallow the text after it.
  EXPECT_EQ(blocks_of("<math><mi>y</mi></math>"), (std::vector<std::string>{"y"}));
  EXPECT_TRUE(read_html_flow("<math></math>").blocks.empty());
  EXPECT_EQ(blocks_of("<p>a<math/>b"), (std::vector<std::string>{"ab"}));
}

// Reading what the writer wrote gives the same flow, and writing that again
// gives the same page.
TEST(HtmlReader, ReadWriteReadIsStable) {
  // The end tags of items, rows and cells are left out, so this page can't equal the written one;
  // the comparison starts from the writer's first output instead.
  const std::string page =
      "<h1>Title</h1><p>Plain <b>bold</b> <i>it</i> <a href='https://x.org'>link</a> x<sup>2</sup></p>"
      "<ul><li>one<li>two<ol><li>nested</ol></ul><blockquote>quoted</blockquote><pre>code\n  line</pre>"
      "<table border=1><tr><th>H<th>I<tr><td style='text-align:center'>1<td>2</table><hr><p>end</p>";
  const FlowDocument first = read_html_flow(page);
  const std::string written = write_html(first, "it");
  const FlowDocument second = read_html_flow(written);
  EXPECT_EQ(flow_blocks_plain_text(second.blocks), flow_blocks_plain_text(first.blocks));
  EXPECT_EQ(test::describe_blocks(first), test::describe_blocks(second));
  // The texts and descriptions above may miss a detail such as a format; comparing the two written
  // pages catches what the writer puts out differently.
  EXPECT_EQ(write_html(second, "it"), written);
}

TEST(HtmlReader, DoorReadsHtmlByExtension) {
  // The extension may come with a dot and in capitals. The byte E9 is an e with acute accent in
  // the declared charset and must arrive as the UTF-8 pair C3 A9.
  auto read = import_by_extension(".HTM", "<meta charset=windows-1252><p>caf\xE9</p>");
  // The result has two layers: the outer one is empty when no converter serves the extension, the
  // inner one holds an error when reading fails. Both are tested before the document is touched.
  ASSERT_TRUE(read && *read);
  EXPECT_EQ((*read)->body.at(0)->para()->text, "caf\xC3\xA9");
  word::SectionProps section;
  section.page_w = 500;
  // The section handed in has to reach the new document's last section, so the page width of 500
  // is looked up there.
  auto with = import_by_extension_with_section("html", "<p>x</p>", section);
  ASSERT_TRUE(with && *with);
  EXPECT_EQ((*with)->last_section.page_w, 500.0f);
  auto paste = read_html_paste("<p>pasted</p>");
  EXPECT_EQ(paste.body.at(0)->para()->text, "pasted");
}

TEST(HtmlReader, CssLengths) {
  // Results are in points. A pixel is 0.75, so 16PX is 12 and a bare 20 counts as pixels and gives
  // 15; em, rem and percent are taken from 12, so 50% is 6. A unit without a number, an unknown
  // word and an infinite value give no length.
  const test::NumberCase cases[] = {
      {"12pt", 12.0f}, {" 16PX ", 12.0f}, {"1.5em", 18.0f}, {"2rem", 24.0f}, {"1in", 72.0f},
      {"2.54cm", 72.0f}, {"25.4mm", 72.0f}, {"50%", 6.0f}, {"large", 13.5f}, {"xx-small", 7.0f},
      {"20", 15.0f}, {"em", std::nullopt}, {"abc", std::nullopt}, {"infpx", std::nullopt}, {"", std::nullopt},
  };
  // The tolerance is for units such as centimetres and millimetres, whose conversion needn't hit
  // 72 exactly in floating point.
  test::expect_numbers(cases, parse_css_length, 1e-3);
}


TEST(HtmlReader, NestedOrderedListsCountInTheirOwnForm) {
  using word::NumFormat;
  using F = std::vector<NumFormat>;
  // Labels come in reading order, one per item. The formats are those of the first three levels of
  // the document's numbering, listed even where the page uses fewer: a level the page doesn't
  // write keeps its usual letter or roman form.
  struct Case {
    const char* html;
    std::vector<std::string> labels;
    F formats;
  } cases[] = {
      // An ol counts in decimals at every depth, as a browser shows it.
      {"<ol><li>a<ol><li>b<li>c<ol><li>d</ol></ol><li>e</ol>", {"1.", "1.", "2.", "1.", "2."},
       {NumFormat::Decimal, NumFormat::Decimal, NumFormat::Decimal}},
      {"<ol type=\"A\"><li>a<ol type=\"i\"><li>b</ol><li>c</ol>", {"A.", "i.", "B."},
       {NumFormat::UpperLetter, NumFormat::LowerRoman, NumFormat::LowerRoman}},
      {"<ol style=\"list-style-type: lower-alpha\" start=\"3\"><li>a<li>b</ol>", {"c.", "d."},
       {NumFormat::LowerLetter, NumFormat::LowerLetter, NumFormat::LowerRoman}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.html);
    // In the first case the outer count goes on after the inner lists, so "e" is "2."; in the last
    // one, start 3 in letters gives "c." and then "d.".
    const ListLabels got = list_labels(read_html_flow(c.html));
    EXPECT_EQ(got.labels, c.labels);
    EXPECT_EQ(got.document_formats, c.formats);
  }
}

}  // namespace
}  // namespace tavix::formats
