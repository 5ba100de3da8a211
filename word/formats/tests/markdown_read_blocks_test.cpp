/*
 * Checks how Markdown text is split into flow blocks, and that the result survives being written
 * and read again. Most cases compare short descriptions of the blocks, while the table and limit
 * tests look into the blocks themselves. Further tests call the line parsers directly, import
 * through the file extension, and check the labels that lists finally show. Several inputs are
 * huge on purpose, to hold the reader to its bounds on nesting, columns and rows.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "word/formats/entry_points.h"
#include "word/formats/flow_convert.h"
#include "word/formats/markdown/markdown_reader.h"
#include "word/formats/markdown/markdown_writer.h"
#include "word/formats/tests/flow_describe.h"
#include "common/text/tests/expect_results.h"

namespace tavix::formats {
namespace {

using test::describe;

// Gives one description per block, in the notation of the cases below.
std::vector<std::string> blocks_of(std::string_view md) { return test::describe_blocks(read_markdown_flow(md)); }

TEST(MarkdownBlocks, WorkedExamples) {
  // A prefix names the kind: h1 is a heading, q a quote, and ul1 a bullet one level in; ol0@2 is
  // an ordered list starting at 2. Code gives one entry per line, so an unclosed fence ending in a
  // newline has an empty last one. A fence's own indent is taken off its lines: under a fence
  // indented by 2, four spaces leave two. After a paragraph line, 1. opens a list but 2. does not,
  // and a table cannot start there. A separator with another column count than the header leaves
  // plain text.
  const test::BlocksCase cases[] = {
      {"", {""}},
      {"\xEF\xBB\xBFhi", {"hi"}},
      {"Title\n===", {"h1:Title"}},
      {"===", {"==="}},
      {"# Heading ##", {"h1:Heading"}},
      {"# Heading#", {"h1:Heading#"}},
      {"#Heading", {"#Heading"}},
      {"####### x", {"####### x"}},
      {"###### x", {"h6:x"}},
      {"# ##", {"h1:"}},
      {"Text\n---", {"h2:Text"}},
      {"\n---", {"hr"}},
      // A horizontal rule as pandoc writes it.
      {"Uno\n\n------------------------------------------------------------------------\n\nDue", {"Uno", "hr", "Due"}},
      {"Text\n- - -", {"Text", "hr"}},
      {"---\ntitle: x\n---", {"hr", "h2:title: x"}},
      {"***\n___", {"hr", "hr"}},
      {"````\n```\n````\nafter", {"code:```", "after"}},
      {"```\nrest\nof doc", {"code:rest", "code:of doc"}},
      {"```\nx\n", {"code:x", "code:"}},
      {"  ```\n    a\n b\n  ```", {"code:  a", "code:b"}},
      {"~~~ info\n*x*\n~~~", {"code:*x*"}},
      {"``` a`b\nx", {"``` a`b x"}},
      {"    code\n\n    more\n\n", {"code:code", "code:", "code:more"}},
      {"para\n    lazy", {"para lazy"}},
      {"a  \nb", {"a\nb"}},
      {"a\\\nb", {"a\nb"}},
      {"a\\\\\nb", {"a\\ b"}},
      {"a  ", {"a"}},
      {"| a | b |\n|---|:-:|\n| 1 |", {"[table 2x2]"}},
      {"text\n| a |\n|---|", {"text | a | |---|"}},
      {"| a |\n|---|---|", {"| a | |---|---|"}},
      {"2. x", {"ol0@2:x"}},
      {"para\n2. x", {"para 2. x"}},
      {"para\n1. x", {"para", "ol0:x"}},
      {"-\tx", {"-\tx"}},
      {"- a\n+ b", {"ul0:a", "ul0:b"}},
      {"- a\n\n  b", {"ul0:a\nb"}},
      {"- a\n  - b\n- c", {"ul0:a", "ul1:b", "ul0:c"}},
      {"- a\nlazy", {"ul0:a lazy"}},
      {"-\n  foo", {"ul0:foo"}},
      {"-\nfoo", {"ul0:", "foo"}},
      {"- # h\n  text", {"h1:ul0:h\ntext"}},
      {"1) a\n2) b\n3. c", {"ol0:a", "ol0:b", "ol0@3:c"}},
      {"1234567890. x", {"1234567890. x"}},
      {"- - x", {"ul0:", "ul1:x"}},
      {"> a\nb", {"q:a b"}},
      {"> a\n\nb", {"q:a", "b"}},
      {"> # h\n> > b", {"h1:h", "q:b"}},
      {">", {""}},
      {"> - item", {"q:ul0:item"}},
  };
  test::expect_blocks(cases, [](const std::string& md) { return read_markdown_flow(md); });
}

TEST(MarkdownBlocks, Tables) {
  // The header fixes the width at two columns: the row with one cell is padded and the row with
  // three is cut. An escaped pipe stays in its cell as text, and the line without a pipe ends the
  // table.
  auto doc = read_markdown_flow("| a | b |\n|---|:-:|\n| 1 |\n| x \\| y | 2 | 3 |\nafter");
  ASSERT_EQ(doc.blocks.size(), 2u);
  const FlowTable& t = *doc.blocks[0].table();
  ASSERT_EQ(t.rows.size(), 3u);
  EXPECT_TRUE(t.rows[0][0].header);
  EXPECT_FALSE(t.rows[1][0].header);
  ASSERT_EQ(t.rows[1].size(), 2u);
  EXPECT_EQ(flow_blocks_plain_text(t.rows[1][1].blocks), "");
  EXPECT_EQ(t.rows[0][1].blocks[0].paragraph()->align, Align::Center);
  EXPECT_EQ(t.rows[0][0].blocks[0].paragraph()->align, std::nullopt);
  ASSERT_EQ(t.rows[2].size(), 2u);
  EXPECT_EQ(flow_blocks_plain_text(t.rows[2][0].blocks), "x | y");
  EXPECT_EQ(describe(doc.blocks[1]), "after");
  // Left alignment reads the same as none.
  auto left = read_markdown_flow("| a |\n|:--|\n");
  EXPECT_EQ(left.blocks[0].table()->rows[0][0].blocks[0].paragraph()->align, std::nullopt);
  // The outer pipes may be missing, and cell text is still parsed for inline markup.
  auto right = read_markdown_flow("a | b\n--: | ---\n*x* | y");
  EXPECT_EQ(right.blocks[0].table()->rows[0][0].blocks[0].paragraph()->align, Align::Right);
  EXPECT_TRUE(std::get<FlowText>(right.blocks[0].table()->rows[1][0].blocks[0].paragraph()->inlines[0]).format.italic);
}

TEST(MarkdownBlocks, DeepNestingIsBounded) {
  // Quotes 33 deep: the innermost text is not parsed inline but is a quote.
  std::string quotes(33, '>');
  quotes += " **a**";
  const auto blocks = blocks_of(quotes);
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0], "q:**a**");
  // A thousand nested quotes and list items finish, bounded.
  EXPECT_EQ(blocks_of(std::string(1000, '>') + " x").size(), 1u);
  std::string items;
  // Item i is indented by 2 * i spaces, which puts it inside the item before it.
  for (int i = 0; i < 200; ++i) items += std::string(static_cast<std::size_t>(i) * 2, ' ') + "- i\n";
  const auto list = blocks_of(items);
  ASSERT_FALSE(list.empty());
  EXPECT_EQ(list[0], "ul0:i");
  // Item 20 sits at level 8, the deepest used; Word lists have nine levels, 0 to 8.
  EXPECT_EQ(list[20], "ul8:i");
  // A line of a million backticks is one literal paragraph.
  const std::string ticks(1'000'000, '`');
  const auto doc = read_markdown_flow("x " + ticks);
  ASSERT_EQ(doc.blocks.size(), 1u);
  EXPECT_EQ(FlowParagraph::plain_text(doc.blocks[0].paragraph()->inlines).size(), ticks.size() + 2);
}

TEST(MarkdownBlocks, WideTablesKeepTheirFirst63Columns) {
  // 100,000 columns under a thousand short rows would be a hundred million
  // padded cells: the table keeps 63 columns.
  std::string md = std::string(100'000, '|') + "\n";
  for (int i = 0; i < 99'999; ++i) md += "|-";
  md += "|\n";
  for (int i = 0; i < 1000; ++i) md += "|x\n";
  const FlowDocument doc = read_markdown_flow(md);
  ASSERT_EQ(doc.blocks.size(), 1u);
  const FlowTable& t = *doc.blocks[0].table();
  EXPECT_EQ(t.rows.size(), 1001u);
  EXPECT_EQ(t.rows[0].size(), 63u);
  // Even the last row, with a single cell in the source, is padded to the full 63.
  EXPECT_EQ(t.rows[1000].size(), 63u);
}

TEST(MarkdownBlocks, LongTablesKeepTheirFirst32767Rows) {
  std::string md = "| a | b |\n|---|---|\n";
  // Together with the header this makes 40,001 rows. The limit counts the header, and the rows
  // beyond it are dropped without turning into paragraphs, so the text that follows is the second
  // block.
  for (int i = 0; i < 40'000; ++i) md += "|x\n";
  md += "\nafter";
  const FlowDocument doc = read_markdown_flow(md);
  ASSERT_EQ(doc.blocks.size(), 2u);
  EXPECT_EQ(doc.blocks[0].table()->rows.size(), 32'767u);
  EXPECT_EQ(describe(doc.blocks[1]), "after");
}

TEST(MarkdownBlocks, LineTests) {
  EXPECT_EQ(parse_atx_heading("## a ##")->second, "a");
  EXPECT_FALSE(parse_atx_heading("#a"));
  // The second value is the length of the fence, here four tildes; fewer than three make no fence.
  EXPECT_EQ(parse_code_fence("~~~~x")->second, 4u);
  EXPECT_FALSE(parse_code_fence("``"));
  const auto m = parse_list_marker("12) x");
  ASSERT_TRUE(m);
  // The width covers the digits and the delimiter but not the space after them.
  EXPECT_EQ(m->width, 3u);
  EXPECT_EQ(m->start, 12u);
  EXPECT_TRUE(m->ordered);
  EXPECT_TRUE(parse_list_marker("-"));
  EXPECT_FALSE(parse_list_marker("-x"));
  // A lone dash is a list marker, as checked above, yet it may not interrupt a paragraph. Neither
  // may a number other than 1, nor a line indented by four spaces.
  expect_results<std::string_view, bool>(interrupts_paragraph, {
      {"> q", true},
      {"- x", true},
      {"-", false},
      {"2. x", false},
      {"    # code", false},
      {"| a |", false},
  });
  // Indents go and lines join with a space, but a backslash at the end of a line makes a hard
  // break: here the second line is nothing but that break.
  EXPECT_EQ(join_paragraph_lines(std::vector<std::string>{"  a", "\\", "b  "}), "a \nb");
}

// What the writer writes reads back to the same blocks, and writes again
// to the same text.
TEST(MarkdownBlocks, ReadWriteReadIsStable) {
  const std::string md =
      "# Title\n\nSome *italic*, **bold**, ~~gone~~ and `code` with a [link](https://x.org) and a\\\nbreak.\n\n"
      "- one\n- two\n    1. nested\n\n> quoted text\n\n```\nint x;\n  y\n```\n\n| H | I |\n| --- | ---: |\n| 1 | 2 |\n\n"
      "---\n\nEscaped \\* star and 1\\. not a list\n";
  const FlowDocument first = read_markdown_flow(md);
  const std::string written = write_markdown_blocks(first.blocks);
  const FlowDocument second = read_markdown_flow(written);
  EXPECT_EQ(test::describe_blocks(first), test::describe_blocks(second));
  EXPECT_EQ(second.blocks, first.blocks);
  // The written text is the fixed point, not the input, whose spacing and table style may differ
  // from the writer's.
  EXPECT_EQ(write_markdown_blocks(second.blocks), written);
}

TEST(MarkdownBlocks, DoorReadsMarkdownByExtension) {
  // The extension matches whatever its case, and with or without the dot, as the second import
  // shows.
  auto read = import_by_extension(".MD", "# Titolo\n\ntesto");
  // Two checks: that the import succeeded, and that it holds a document.
  ASSERT_TRUE(read && *read);
  EXPECT_EQ((*read)->body.at(0)->para()->text, "Titolo");
  word::SectionProps section;
  section.page_w = 400;
  // UTF-16 text behind a byte order mark. The length is given because the string contains a zero
  // byte, and the literal is split so that the a is not read as another hex digit of the escape.
  auto with = import_by_extension_with_section("markdown", std::string("\xFF\xFE" "a\0", 4), section);
  ASSERT_TRUE(with && *with);
  EXPECT_EQ((*with)->body.at(0)->para()->text, "a");
  EXPECT_EQ((*with)->last_section.page_w, 400.0f);
  // Empty input still gives a document with one block in its body.
  EXPECT_EQ(read_markdown("").body.size(), 1u);
}


TEST(MarkdownBlocks, OrderedListsKeepTheirStartAndCountInDecimals) {
  struct Case {
    const char* md;
    // The labels in reading order. The source may use a parenthesis, but the label shows a full
    // stop, so 7) becomes 7. and an inner list counts from its own start.
    std::vector<std::string> labels;
  } cases[] = {
      {"3. three\n4. four\n", {"3.", "4."}},
      {"1. one\n2. two\n    1. nested\n    2. again\n3. three\n", {"1.", "2.", "1.", "2.", "3."}},
      {"7) seven\n\n   1. inner\n", {"7.", "1."}},
      // Not after a paragraph line: a list starting past 1 cannot interrupt it.
      {"- bullet\n\n    3. inner three\n", {"\u2022", "3."}},
      {"- bullet\n    3. inner three\n", {"\u2022"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.md);
    const ListLabels got = list_labels(read_markdown_flow(c.md));
    EXPECT_EQ(got.labels, c.labels);
  }
  // The two levels in use are decimal, while the unused third is lower roman.
  const ListLabels nested = list_labels(read_markdown_flow("3. a\n   1. b\n"));
  EXPECT_EQ(nested.document_formats, (std::vector<word::NumFormat>{word::NumFormat::Decimal, word::NumFormat::Decimal,
                                                                    word::NumFormat::LowerRoman}));
}

}  // namespace
}  // namespace tavix::formats
