/*
 * Pins the small parsing helpers beneath the Markdown reader and writer, calling them directly
 * with tables of inputs and expected results. The cases sit at the edges: escaped characters, text
 * that ends early, and white space outside ASCII such as U+3000 and U+00A0, which counts as blank
 * here.
 */
#include <gtest/gtest.h>

#include "word/formats/markdown/markdown_syntax.h"
#include "common/text/tests/expect_results.h"

namespace tavix::formats {
namespace {

using A = ColumnAlignment;
using Cells = std::vector<std::string>;

// The outer pipes bound the row and make no cells. "\|" puts a pipe into the cell, but after two
// backslashes the pipe ends the cell and both backslashes stay.
TEST(MarkdownSyntax, SplitTableRow) {
  expect_results<const char*, Cells>(split_table_row, {
      {"| a | b |", {"a", "b"}},   {"a|b", {"a", "b"}},           {"no pipes", {"no pipes"}},
      {"| a \\| b |", {"a | b"}},  {"| a \\\\|", {"a \\\\"}},      {"| x \\|", {"x |"}},
      {"|", {""}},                 {"| a || c |", {"a", "", "c"}}, {"|\xE3\x80\x80" "a\xC2\xA0|", {"a"}},
  });
}

// One bad cell rejects the whole row: a cell needs a dash, with colons at its ends only. A left
// colon alone gives None, the same as no colon.
TEST(MarkdownSyntax, DelimiterRows) {
  expect_results<std::string_view, std::optional<std::vector<A>>>(parse_delimiter_row, {
      {"|:-:|--:|:--|---|", std::vector<A>{A::Center, A::Right, A::None, A::None}},
      {":--:", std::vector<A>{A::Center}},
      {"| --- | : |", std::nullopt},
      {"| -x- |", std::nullopt},
      {"| :: |", std::nullopt},
      {"| a | b |", std::nullopt},
  });
}

TEST(MarkdownSyntax, EmphasizedText) {
  FlowInlines list;
  push_emphasized_text(list, "a", {}, 1, 0, 0);
  push_emphasized_text(list, "b", {}, 1, 0, 0);
  // Empty text adds no run, whatever its counts.
  push_emphasized_text(list, "", {}, 0, 0, 1);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(std::get<FlowText>(list[0]).text, "ab");
  EXPECT_TRUE(std::get<FlowText>(list[0]).format.italic);
  // A count of 2 gives bold where 1 gave italic; the changed format starts a second run instead of
  // extending "ab".
  push_emphasized_text(list, "c", {}, 0, 2, 0);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_TRUE(std::get<FlowText>(list[1]).format.bold);
  EXPECT_FALSE(std::get<FlowText>(list[1]).format.italic);
  FlowFormat base;
  base.strike = true;
  push_emphasized_text(list, "d", base, 0, 0, 0);
  EXPECT_TRUE(std::get<FlowText>(list[2]).format.strike);
}

TEST(MarkdownSyntax, CodeSpanClosers) {
  // The index maps a backtick run's length to its ascending positions. The search takes the first
  // position at or after the start: 11 gives 20, and 10 gives 10 itself.
  const CodeSpanIndex index{{2, {5, 10, 20}}};
  EXPECT_EQ(find_code_span_closer(index, 11, 2), 20u);
  EXPECT_EQ(find_code_span_closer(index, 10, 2), 10u);
  EXPECT_EQ(find_code_span_closer(index, 21, 2), std::nullopt);
  EXPECT_EQ(find_code_span_closer(index, 0, 3), std::nullopt);
}

TEST(MarkdownSyntax, MarkersAndDashes) {
  expect_calls<std::string_view, std::size_t, bool, std::uint32_t, bool>(list_item_can_interrupt_paragraph, {
      {"2. text", 2, true, 2, false},
      {"1. text", 2, true, 1, true},
      {"-   ", 1, false, 0, false},
      {"-", 1, false, 0, false},
      {"- word", 1, false, 0, true},
      {"-\xC3\xA9", 2, false, 0, false},  // inside a character
  });
  expect_results<std::string_view, bool>(is_ordered_marker_end, {
      {". more", true},
      {") more", true},
      {".x", false},
      {".", true},
      {")", true},
      {"", false},
  });
  expect_results<std::string_view, bool>(has_non_dash, {{"---", false}, {"", false}, {"-- -", true}});
}

TEST(MarkdownSyntax, HardBreaksAndValues) {
  EXPECT_EQ(replace_hard_breaks("a\\\nb", "<br>"), "a<br>b");
  // Just the backslash right before the newline goes; the one ahead of it stays.
  EXPECT_EQ(replace_hard_breaks("a\\b\\\\\n", " "), "a\\b\\ ");
  expect_results<std::string_view, std::optional<std::size_t>>(unquoted_value_end, {
      {"abc def", 3u},
      {"abc>", 3u},
      {"abc", std::nullopt},
      {"a\xE3\x80\x80" "b", 1u},
  });
}

TEST(MarkdownSyntax, NonBlankLines) {
  using V = std::vector<std::string_view>;
  // A "\r" is cut off only before "\n", so a final lone one stays in its line.
  expect_results<std::string_view, V>(non_blank_lines, {
      {"", V{}},
      {" \t\r\n\n ", V{}},
      {"a\n\n b \r\nc", V{"a", " b ", "c"}},
      {"a\r", V{"a\r"}},
      {"a\r\n", V{"a"}},
      {"\xC2\xA0\n\xE3\x80\x80", V{}},
  });
}

}  // namespace
}  // namespace tavix::formats
