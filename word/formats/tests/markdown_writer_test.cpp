/*
 * Builds flow blocks by hand, writes them as Markdown and compares the result with exact text.
 * Many cases then read that text back with read_markdown_flow and check that blocks, list levels,
 * formats and pictures survive, and that a second writing equals the first. A change to the
 * writer's escaping or spacing therefore has to agree with what the reader accepts, not just with
 * the literals here.
 */
#include <gtest/gtest.h>

#include "word/formats/data_uri.h"
#include "word/formats/entry_points.h"
#include "word/formats/markdown/markdown_reader.h"
#include "word/formats/markdown/markdown_writer.h"
#include "word/formats/tests/flow_builders.h"
#include "common/text/tests/expect_each.h"
#include "common/text/tests/expect_results.h"

namespace tavix::formats {
namespace {

using test::para;
using test::item;

// A document without blocks still gives one newline, not an empty string.
TEST(MarkdownWriter, EmptyDocument) {
  EXPECT_EQ(write_markdown_blocks({}), "\n");
  EXPECT_EQ(write_markdown(word::Document()), "\n");
}

TEST(MarkdownWriter, LineStartsAreEscaped) {
  // A marker is escaped only where it would start a block, so one backslash is enough for "---",
  // while stars and underscores are escaped wherever they stand. The tab becomes three spaces
  // because four would read as indented code. After the hard break in "a\n# b" the check for line
  // starts runs again.
  expect_each([](const char* text) { return write_markdown_blocks({para(text)}); }, {
      {"# Title", "\\# Title\n"}, {"1. first", "1\\. first\n"}, {"***", "\\*\\*\\*\n"},
      {"\tx", "   x\n"},         {"  x", "  x\n"},             {"- item", "\\- item\n"},
      {"---", "\\---\n"},         {"=", "\\=\n"},                {"12) x", "12\\) x\n"},
      {"a\nb", "a\\\nb\n"},       {"a\n# b", "a\\\n\\# b\n"},    {"x_1 & y", "x\\_1 \\& y\n"},
  });
}

// Text that reads as pandoc's superscript, subscript or span is written
// escaped, so it reads back as the same text.
TEST(MarkdownWriter, TextLikePandocScriptsReadsBackAsText) {
  for (const char* text : {"x^2^ e H~2~O", "[nota]{.underline}", "2^10 ~ 3"}) {
    SCOPED_TRACE(text);
    const std::string written = write_markdown_blocks({para(text)});
    const FlowDocument back = read_markdown_flow(written);
    ASSERT_EQ(back.blocks.size(), 1u) << written;
    const FlowParagraph* p = back.blocks[0].paragraph();
    ASSERT_NE(p, nullptr);
    // Had the carets or tildes been read as marks, they would be missing from the plain text.
    EXPECT_EQ(FlowParagraph::plain_text(p->inlines), text) << written;
    // The text may come back in several runs, so the format is checked run by run.
    for (const FlowInline& inl : p->inlines)
      if (const auto* t = std::get_if<FlowText>(&inl)) EXPECT_EQ(t->format, FlowFormat{}) << written;
  }
}

// A paragraph's last spaces were written and dropped on reading, so a read
// document wrote differently from the first writing.
TEST(MarkdownWriter, AParagraphsTrailingSpaceIsNotWritten) {
  EXPECT_EQ(write_markdown_blocks({para("A picture: ")}), "A picture:\n");
  // A paragraph of spaces alone shrinks to nothing and is written like an empty document.
  EXPECT_EQ(write_markdown_blocks({para("   ")}), "\n");
  const std::string once = write_markdown_blocks({para("uno  "), para("due")});
  EXPECT_EQ(once, "uno\n\ndue\n");
  EXPECT_EQ(write_markdown_blocks(read_markdown_flow(once).blocks), once);
}

TEST(MarkdownWriter, Emphasis) {
  FlowFormat bold, both, strike;
  bold.bold = true;
  both.bold = both.italic = true;
  strike.strike = true;
  // The spaces move outside the stars, because "**" followed by a space does not open emphasis.
  EXPECT_EQ(write_markdown_inlines(para(" word ", bold).inlines, false), " **word** ");
  FlowParagraph p = para("a", bold);
  FlowParagraph::push_text(p.inlines, "b", both);
  // Bold stays open across both runs and italic opens inside it. At the end the inner mark closes
  // first, "*" and then "**", which gives the three stars in a row.
  EXPECT_EQ(write_markdown_inlines(p.inlines, false), "**a*b***");
  EXPECT_EQ(write_markdown_inlines(para("s", strike).inlines, false), "~~s~~");
  // Markdown has no equation syntax here, so the linear text is written as ordinary text, with its
  // underscore escaped.
  FlowInlines eq{FlowMath{"x_1", false}};
  EXPECT_EQ(write_markdown_inlines(eq, false), "x\\_1");
}

TEST(MarkdownWriter, LinksAnchorsPictures) {
  FlowFormat link;
  link.link = "https://e.org/a";
  FlowParagraph p = para("one ", link);
  FlowFormat link_bold = link;
  link_bold.bold = true;
  FlowParagraph::push_text(p.inlines, "two", link_bold);
  // Neighbouring runs with the same target share one link, and the bold marks go inside its
  // brackets. Two links in a row would read back as two.
  EXPECT_EQ(write_markdown_inlines(p.inlines, false), "[one **two**](https://e.org/a)");
  FlowFormat spaced;
  spaced.link = "a b";
  // A target with a space needs angle brackets, since a bare target ends at the first space.
  EXPECT_EQ(write_markdown_inlines(para("t", spaced).inlines, false), "[t](<a b>)");
  FlowFormat evil;
  evil.link = "javascript:x()";
  // A javascript target is dropped and the text stays, the same result the reader gives for such a
  // link.
  EXPECT_EQ(write_markdown_inlines(para("t", evil).inlines, false), "t");
  // The picture has no bytes, so it gets a file name as its target instead of a data URI. The
  // bookmark's name loses its space and exclamation mark to become an id, and the graphic's text
  // becomes the alt text of an image with no target.
  FlowInlines objects{FlowPicture{"png", "alt", nullptr, 1, 1}, FlowBookmark{"Chapter 1!"}, FlowGraphicText{"c"}};
  EXPECT_EQ(write_markdown_inlines(objects, false), "![alt](image.png)<a id=\"Chapter1\"></a>![c]()");
}

TEST(MarkdownWriter, PicturesKeepTheirBytesThroughAReading) {
  // A 4 x 4 PNG header: enough for the reader to take it as a picture.
  const auto png = std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{
      0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 0, 4, 0, 0, 0, 4, 8, 2, 0, 0, 0});
  FlowParagraph p = para("A picture: ");
  // The size 3 x 3 is what the reader works out for a picture of 4 x 4 pixels. The brackets in the
  // alt text must be escaped, or they could end it early.
  p.inlines.push_back(FlowPicture{"png", "a [dot]", png, 3, 3});
  FlowCell cell;
  FlowParagraph in_cell;
  in_cell.inlines.push_back(FlowPicture{"png", "", png, 3, 3});
  cell.blocks = {in_cell};
  FlowTable t;
  // The first row is written as the table's header. The delimiter row below it is syntax, so two
  // rows go out and two come back.
  t.rows = {{cell}, {cell}};
  const std::string written = write_markdown_blocks({p, t});
  EXPECT_NE(written.find("![a \\[dot\\]](data:image/png;base64," + encode_base64(*png) + ")"), std::string::npos) << written;
  // That name is written for pictures without bytes, so finding it here would mean a picture had
  // lost its data.
  EXPECT_EQ(written.find("image.png"), std::string::npos);

  const FlowDocument back = read_markdown_flow(written);
  ASSERT_EQ(back.blocks.size(), 2u);
  const auto& read_p = std::get<FlowParagraph>(back.blocks[0].value);
  ASSERT_EQ(read_p.inlines.size(), 2u);
  const auto& pic = std::get<FlowPicture>(read_p.inlines[1]);
  EXPECT_EQ(pic.alt, "a [dot]");
  ASSERT_TRUE(pic.data);
  EXPECT_EQ(*pic.data, *png);
  const auto& read_t = std::get<FlowTable>(back.blocks[1].value);
  ASSERT_EQ(read_t.rows.size(), 2u);
  for (const FlowRow& row : read_t.rows) {
    const auto& cell_p = std::get<FlowParagraph>(row.at(0).blocks.at(0).value);
    ASSERT_EQ(cell_p.inlines.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<FlowPicture>(cell_p.inlines[0]));
  }
  // The second writing is the first.
  EXPECT_EQ(write_markdown_blocks(back.blocks), written);
}

// Counts pictures at any depth by calling itself for the blocks of each table cell. A block that
// is no paragraph is taken to be a table. Because the count ignores where a picture stands, a
// document can be compared with its reading even if a nested table came back in another shape.
std::size_t pictures_in(const FlowBlocks& blocks) {
  std::size_t n = 0;
  for (const FlowBlock& b : blocks) {
    if (const FlowParagraph* p = b.paragraph()) {
      for (const FlowInline& inl : p->inlines) n += std::holds_alternative<FlowPicture>(inl);
    } else {
      for (const FlowRow& row : b.table()->rows)
        for (const FlowCell& c : row) n += pictures_in(c.blocks);
    }
  }
  return n;
}

TEST(MarkdownWriter, EveryPictureItWritesReadsBack) {
  const auto png = std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{
      0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 0, 4, 0, 0, 0, 4, 8, 2, 0, 0, 0});
  FlowParagraph picture;
  picture.inlines.push_back(FlowPicture{"png", "p", png, 3, 3});
  FlowParagraph deep = picture;
  // The item is at level 2 with no item before it.
  deep.list = FlowList{1, 2, true};
  FlowCell inner;
  inner.blocks = {picture};
  FlowTable nested;
  nested.rows = {{inner, inner}};
  FlowCell outer;
  // A pipe table cannot hold another table in a cell, so the writer has to express the inner one
  // in some other way. The inner row holds the picture twice and the outer table has two such
  // rows, so four pictures must come back.
  outer.blocks = {para("cell"), nested};
  FlowTable table;
  table.rows = {{outer}, {outer}};
  struct Case {
    const char* name;
    FlowBlocks blocks;
  };
  const Case cases[] = {
      // An item deeper than any item before it (a page break split its
      // parent off) would be indented into code.
      {"an item below a paragraph", {para("text"), deep}},
      {"a table inside a cell", {table}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string written = write_markdown_blocks(c.blocks);
    EXPECT_EQ(pictures_in(read_markdown_flow(written).blocks), pictures_in(c.blocks)) << written;
  }
}

TEST(MarkdownWriter, CodeHoldingAPictureKeepsThePicture) {
  const auto png = std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{
      0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 0, 4, 0, 0, 0, 4, 8, 2, 0, 0, 0});
  const std::string uri = "data:image/png;base64," + encode_base64(*png);
  FlowParagraph code = para("int x;");
  code.kind = FlowParagraphKind::Code;
  code.inlines.push_back(FlowPicture{"png", "p", png, 3, 3});
  FlowParagraph code_item = code;
  code_item.list = FlowList{1, 0, false};
  FlowParagraph plain_code = para("y");
  plain_code.kind = FlowParagraphKind::Code;
  // Inside a fence the image syntax would be literal text, so a code paragraph with a picture is
  // written as ordinary text. The one without a picture keeps its fence, and the list item keeps
  // its marker.
  EXPECT_EQ(write_markdown_blocks({code, plain_code, code_item}),
            "int x;![p](" + uri + ")\n\n```\ny\n```\n\n- int x;![p](" + uri + ")\n");
  // An item whose first line is indented code takes the next line into its
  // paragraph, the picture with it: written and read again, it is there.
  const FlowDocument first = read_markdown_flow("-     |\n![](" + uri + ")\n");
  ASSERT_EQ(first.blocks.size(), 1u);
  ASSERT_EQ(first.blocks[0].paragraph()->kind, FlowParagraphKind::Code);
  const FlowDocument again = read_markdown_flow(write_markdown_blocks(first.blocks));
  ASSERT_EQ(again.blocks.size(), 1u);
  const FlowInlines& inlines = again.blocks[0].paragraph()->inlines;
  EXPECT_EQ(std::count_if(inlines.begin(), inlines.end(),
                          [](const FlowInline& inl) { return std::holds_alternative<FlowPicture>(inl); }),
            1);
}

TEST(MarkdownWriter, CodeSpansAndBlocks) {
  // The delimiter is a run of backticks of another length than those inside. A space is added at
  // both ends if the text touches a backtick there, or starts and ends with a space, because the
  // reader strips one space from each side. Text of spaces alone is not stripped, so it gets no
  // padding.
  expect_results<std::string_view, std::string>(code_span, {
      {"", "``"},
      {"a`b", "``a`b``"},
      {"`a", "`` `a ``"},
      {" a ", "`  a  `"},
      {"  ", "`  `"},
  });
  FlowParagraph two = para("a ` b `");
  two.kind = FlowParagraphKind::Code;
  // Single backticks cannot close a fence of three, so the shortest fence is enough.
  EXPECT_EQ(write_markdown_blocks({two}), "```\na ` b `\n```\n");
  FlowParagraph five = para("`````");
  five.kind = FlowParagraphKind::Code;
  // A fence must be longer than any run of backticks in the code: five inside need six outside.
  EXPECT_EQ(write_markdown_blocks({five, para("x")}), "``````\n`````\n``````\n\nx\n");
  FlowFormat code;
  code.code = true;
  // The second argument says that the text goes into a table cell. There a pipe is escaped even in
  // a code span, because the row is split into cells before code spans are read.
  EXPECT_EQ(write_markdown_inlines(para("a|b", code).inlines, true), "`a\\|b`");
}

TEST(MarkdownWriter, Lists) {
  // The numbering starts at the first item's 3 and goes on from there, past the nested bullet, so
  // b is 4 although it also carries a start of 3.
  EXPECT_EQ(write_markdown_blocks({item("a", true, 0, 3), item("x", false, 1), item("b", true, 0, 3), item("c", true, 0, 3)}),
            "3. a\n    - x\n4. b\n5. c\n");
  // Unescaped, "- --" would be three dashes with a space between them, which reads as a rule.
  EXPECT_EQ(write_markdown_blocks({item("--", false)}), "- \\--\n");
  // The second line is indented by the width of "- " so that it stays in the item, and the blank
  // line keeps "after" out of it.
  EXPECT_EQ(write_markdown_blocks({item("a\nb", false), para("after")}), "- a\\\n  b\n\nafter\n");
  // An empty item under an item's text (the reader makes one for an item
  // that starts with a nested list) reads back as an item, not as the
  // underline of a heading.
  struct Case {
    FlowBlocks blocks;
    const char* markdown;
  };
  // The blank line after "- e" does the work: a lone "-" right below text would underline it as a
  // heading, and an empty "1." cannot interrupt a paragraph. The third case has no empty item and
  // needs no blank line.
  const Case cases[] = {
      {{item("e", false), item("", false, 1), item("x", true, 2, 3)}, "- e\n\n    -\n        3. x\n"},
      {{item("e", false), item("", true, 0), item("", true, 0), item("f", false)}, "- e\n\n1.\n2.\n- f\n"},
      // A numbered list under a later item counts from its own start again.
      {{item("a", true), item("x", true, 1), item("y", true, 1), item("b", true), item("z", true, 1)},
       "1. a\n    1. x\n    2. y\n2. b\n    1. z\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.markdown);
    const std::string written = write_markdown_blocks(c.blocks);
    EXPECT_EQ(written, c.markdown);
    const FlowDocument back = read_markdown_flow(written);
    ASSERT_EQ(back.blocks.size(), c.blocks.size());
    for (std::size_t i = 0; i < c.blocks.size(); ++i) {
      // A marker misread as an underline would show up here as a heading.
      EXPECT_EQ(back.blocks[i].paragraph()->kind, FlowParagraphKind::Normal);
      EXPECT_EQ(back.blocks[i].paragraph()->list.has_value(), true);
      EXPECT_EQ(back.blocks[i].paragraph()->list->level, c.blocks[i].paragraph()->list->level);
    }
    EXPECT_EQ(write_markdown_blocks(back.blocks), written);
  }
}

TEST(MarkdownWriter, KindsAndTables) {
  FlowParagraph h = para("Head\nline");
  h.kind = FlowParagraphKind::Heading;
  h.heading_level = 2;
  FlowParagraph q = para("q\nr");
  q.kind = FlowParagraphKind::Quote;
  FlowParagraph rule;
  rule.kind = FlowParagraphKind::Rule;
  // A heading is a single line, so its line break becomes a space. The quote keeps its break and
  // repeats "> " on the next line. The empty paragraph at the end writes nothing.
  EXPECT_EQ(write_markdown_blocks({h, q, rule, FlowParagraph{}}), "## Head line\n\n> q\\\n> r\n\n---\n");

  FlowCell wide;
  wide.colspan = 2;
  FlowParagraph centred = para("c");
  centred.align = Align::Center;
  wide.blocks = {centred};
  FlowCell a, b, c;
  a.blocks = {para("a|b")};
  b.blocks = {para("x"), para("y")};
  FlowTable t;
  t.rows = {{wide}, {a, b, c}};
  // The widest row sets three columns. The header fills one with its text, one for the rest of its
  // span and one as padding. The centred paragraph aligns the first column, and the two paragraphs
  // of the second cell are joined by a break tag because a cell is one line.
  EXPECT_EQ(write_markdown_blocks({t}), "| c |  |  |\n| :---: | --- | --- |\n| a\\|b | x<br>y |  |\n");
}

TEST(MarkdownWriter, ExportThroughTheEntryPoint) {
  // The extension is accepted with its dot and in capitals.
  const ExportAnswer a = export_by_extension(".MD", word::Document::from_plain_text("one\ntwo"), false);
  // The answer has two layers: the outer one is whether the extension has an exporter, the inner
  // one is whether the export worked.
  ASSERT_TRUE(a && *a);
  EXPECT_EQ(**a, "one\n\ntwo\n");
}

}  // namespace
}  // namespace tavix::formats
