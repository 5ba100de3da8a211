/*
 * Checks the small text and value helpers the converters share: splitting lists and numbers,
 * Markdown source lines, LaTeX values, cell copies, text cleaning and list levels. Each test
 * passes literal input straight to the helpers and compares the whole result, and no state is
 * shared between tests. Many cases pin down what happens to bad input, which is dropped, clamped
 * or ends the reading depending on the helper.
 */
#include "word/formats/detail/converter_text.h"

#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

#include "common/text/tests/expect_results.h"

namespace tavix::formats {
namespace {

TEST(ConverterText, SplittingAndNumbers) {
  EXPECT_EQ(split_trimmed_list(" a , , b,", ','), (std::vector<std::string_view>{"a", "b"}));
  EXPECT_TRUE(split_trimmed_list("", ',').empty());
  // The bytes C2 A0 are a no-break space, which is trimmed like an ordinary one.
  EXPECT_EQ(split_trim_nonempty("x;;\xC2\xA0y ;", ';'), (std::vector<std::string>{"x", "y"}));
  const std::vector<std::string> texts = {" x ", "", "\t"};
  EXPECT_EQ(trimmed_nonempty_texts(texts), (std::vector<std::string_view>{"x"}));
  EXPECT_EQ(split_unsigned_numbers("12:30", ':'), (std::vector<std::uint32_t>{12, 30}));
  // Reading stops at the first piece that is not a plain number and keeps those before it: the
  // space before 30 leaves only 12. A plus sign is accepted, while a minus sign or an empty piece
  // ends the list.
  EXPECT_EQ(split_unsigned_numbers("12: 30", ':'), (std::vector<std::uint32_t>{12}));
  EXPECT_EQ(split_unsigned_numbers("+7:-3:9", ':'), (std::vector<std::uint32_t>{7}));
  EXPECT_EQ(split_unsigned_numbers("7::9", ':'), (std::vector<std::uint32_t>{7}));
  // 4294967296 is one more than 32 bits hold, so it ends the list and the 5 is not reached.
  EXPECT_EQ(split_unsigned_numbers("9:4294967296:5", ':'), (std::vector<std::uint32_t>{9}));
  EXPECT_EQ(split_unsigned_numbers("+4294967295:0", ':'), (std::vector<std::uint32_t>{4294967295u, 0}));
  EXPECT_TRUE(split_unsigned_numbers("", ':').empty());
  EXPECT_EQ(leading_ascii_digits("12abc"), "12");
  EXPECT_EQ(leading_ascii_digits("a12"), "");
  EXPECT_EQ(leading_ascii_digits(""), "");
}

TEST(ConverterText, MarkdownLinesAndPieces) {
  // All carriage returns right before a line feed go with it, and a final line feed leaves an
  // empty last line. A lone carriage return does not break the line.
  EXPECT_EQ(markdown_source_lines("a\r\r\nb\n"), (std::vector<std::string>{"a", "b", ""}));
  EXPECT_EQ(markdown_source_lines(""), (std::vector<std::string>{""}));
  EXPECT_EQ(markdown_source_lines("a\rb"), (std::vector<std::string>{"a\rb"}));
  // The tab fills up to the next multiple of four columns, so the space and the tab together give
  // four spaces. The tab after the x is not leading and stays.
  EXPECT_EQ(markdown_expand_leading_tabs(" \tx\ty"), "    x\ty");
  EXPECT_EQ(markdown_expand_leading_tabs("\t\tx"), std::string(8, ' ') + "x");
  EXPECT_EQ(markdown_expand_leading_tabs("  x"), "  x");
  EXPECT_EQ(markdown_expand_leading_tabs("x\ty"), "x\ty");
  int calls = 0;
  // Wraps a piece in angle brackets and counts the calls, which shows that an empty piece after a
  // final separator is mapped too.
  const auto upper = [&calls](std::string s) {
    ++calls;
    return "<" + s + ">";
  };
  EXPECT_EQ(map_separated_pieces("whole", "\\\n", upper), (std::vector<std::string>{"<whole>"}));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(map_separated_pieces("a\\\nb\\\n", "\\\n", upper), (std::vector<std::string>{"<a>", "<b>", "<>"}));
}

TEST(ConverterText, LatexValues) {
  const std::vector<std::pair<std::string, std::string>> info = {{"pdftitle", "  "}, {"pdfauthor", " Ann "}};
  // Values are trimmed, and an entry that is then empty is left out.
  EXPECT_EQ(latex_pdf_info_entries(info, [](std::string_view v) { return std::string(v); }),
            (std::vector<std::string>{"pdfauthor={Ann}"}));
  // Unit components are scaled by 255 and rounded: 0.5 gives 127.5, hence 128.
  EXPECT_EQ(latex_unit_rgb_components("0.5, 1, 0"), (std::vector<std::uint8_t>{128, 255, 0}));
  // An infinite unit component is dropped, so the result can have fewer than three values. Finite
  // ones out of range are clamped instead.
  EXPECT_EQ(latex_unit_rgb_components("inf,0,0"), (std::vector<std::uint8_t>{0, 0}));
  EXPECT_EQ(latex_unit_rgb_components("2,-1,0.2"), (std::vector<std::uint8_t>{255, 0, 51}));
  // Byte components are cut, not rounded: 127.9 gives 127.
  EXPECT_EQ(latex_byte_rgb_components("127.9, 300, -2"), (std::vector<std::uint8_t>{127, 255, 0}));
  EXPECT_EQ(latex_byte_rgb_components("a,1,2"), (std::vector<std::uint8_t>{1, 2}));
  // Unlike in the unit form, infinity is clamped to 255 and NaN becomes 0; only text that is no
  // number is dropped.
  EXPECT_EQ(latex_byte_rgb_components("inf,nan,5"), (std::vector<std::uint8_t>{255, 0, 5}));
  // The whole string must be a decimal number, without blanks, units or a hexadecimal prefix. A
  // number too large for a float reads as infinity, not as a failure.
  expect_results<std::string, std::optional<float>>(parse_decimal_float, {
      {"1", 1.0f}, {"+.5", 0.5f}, {"5.", 5.0f}, {"-2e3", -2000.0f}, {"1E-2", 0.01f},
      {"", std::nullopt}, {" 1", std::nullopt}, {"1px", std::nullopt}, {"0x10", std::nullopt},
      {"1,5", std::nullopt}, {".", std::nullopt}, {"1e", std::nullopt}, {"1.2.3", std::nullopt}});
  EXPECT_TRUE(std::isinf(*parse_decimal_float("-Infinity")));
  EXPECT_TRUE(std::isinf(*parse_decimal_float("1e999")));
  EXPECT_TRUE(std::isnan(*parse_decimal_float("NaN")));
}

TEST(ConverterText, CellCopiesAndCleaning) {
  FlowCell header;
  header.header = true;
  FlowParagraph p;
  p.inlines.push_back(FlowPicture{"png", "alt", nullptr, 1, 1});
  p.inlines.push_back(FlowText{"h", {}});
  header.blocks.push_back(p);
  const FlowBlocks copy = clone_cell_blocks(header);
  ASSERT_EQ(copy.size(), 1u);
  // Copying a header cell makes its text bold in the copy only; the source cell and the picture
  // stay as they were.
  EXPECT_TRUE(std::get<FlowText>(copy[0].paragraph()->inlines[1]).format.bold);
  EXPECT_EQ(std::get<FlowPicture>(copy[0].paragraph()->inlines[0]), std::get<FlowPicture>(p.inlines[0]));
  EXPECT_FALSE(std::get<FlowText>(header.blocks[0].paragraph()->inlines[1]).format.bold);
  FlowCell plain = header;
  plain.header = false;
  EXPECT_EQ(clone_cell_blocks(plain), plain.blocks);

  // Carriage return, U+0085, delete and the object replacement character go; form feed, tab, line
  // feed and 0E stay. The literals are split because a following letter such as b would count as
  // part of the hex escape.
  EXPECT_EQ(clean_export_text("a\x0C" "b\rc\xC2\x85" "d\t\n\x0E\x7F\xEF\xBF\xBC" "e"), "a\x0C" "bcd\t\n\x0E" "e");
  EXPECT_EQ(strip_object_replacement("a\xEF\xBF\xBC" "b\r"), "ab\r");
}

TEST(ConverterText, ListLevelsFromTemplates) {
  // Only three numbered templates, so that level 3, which is numbered, has to fall back to the
  // default decimal level.
  std::vector<word::Level> numbered(3);
  for (std::size_t i = 0; i < numbered.size(); ++i) numbered[i].text = "%" + std::to_string(i + 1) + ")";
  std::vector<word::Level> bullets(9, word::Level::bullet(0, U'\u2022'));
  const std::vector<std::optional<bool>> kinds = {true, false, std::nullopt, true};
  const std::vector<std::optional<std::uint32_t>> starts = {5, 7, std::nullopt, 3};
  const auto levels = list_levels_from_templates(0, 9, kinds, true, numbered, bullets, starts);
  ASSERT_EQ(levels.size(), 9u);
  EXPECT_EQ(levels[0].text, "%1)");
  EXPECT_EQ(levels[0].start, 5u);
  EXPECT_EQ(levels[1], bullets[1]);                    // bulleted: no start value
  EXPECT_EQ(levels[2].text, "%3)");                    // default kind: numbered
  word::Level short_template = word::Level::default_decimal();  // the template is too short
  short_template.start = 3;
  EXPECT_EQ(levels[3], short_template);
  // Levels end at nine, so starting from level 7 leaves only 7 and 8, whatever larger number is
  // asked for.
  EXPECT_EQ(list_levels_from_templates(7, 20, kinds, false, numbered, bullets, starts).size(), 2u);
}

}  // namespace
}  // namespace tavix::formats
