/*
 * Character formats, paragraph runs, row layout, caret lookup, list markers and spacing are
 * checked against numbers worked out by hand. Layout tests use fixed_advances, where a character
 * is half its font size wide, so positions are plain multiples of one width and no installed font
 * matters. A layout test first builds a job with paragraph_text_job, passes it to layout_paragraph
 * and then asks for caret places in the result.
 */
#include "src/text/text_format.h"

#include <cmath>

#include <gtest/gtest.h>

namespace tavix::text {
namespace {

using doc::CharFmt;
using doc::ParaStyle;

TEST(CharTextFormat, StyleLooksSizesAndStrokes) {
  const TextFormat h1 = char_text_format(ParaStyle::Heading1, CharFmt{}, 1.0f, 1.0f);
  // 16 points at 4/3 pixels per point is 21.33, and the line height is 1.25 times that, 26.67.
  EXPECT_FLOAT_EQ(h1.font.size, 21.333334f);
  EXPECT_TRUE(h1.font.bold);
  EXPECT_EQ(h1.colour, paint::opaque(0x2F5496));
  EXPECT_FLOAT_EQ(h1.line_height, 26.666668f);

  CharFmt sup;
  sup.sup = true;
  const TextFormat s = char_text_format(ParaStyle::Normal, sup, 1.0f, 1.0f);
  // Superscript draws at 0.62 of 14.67 pixels, while the line height below still comes from the
  // full size, so a raised character does not lower its row.
  EXPECT_NEAR(s.font.size, 9.093333f, 1e-5);
  EXPECT_EQ(s.valign, VAlign::Top);
  EXPECT_NEAR(s.line_height, 14.666667f * 1.25f, 1e-4);

  CharFmt styled;
  styled.underline = true;
  styled.color = 0xFF0000;
  styled.highlight = 0xFFFF00;
  styled.size = 28;
  // Size 28 replaces the quote style's 11 points. At zoom 2 it is about 74.67 pixels, so the
  // stroke of a fourteenth is well above its one-pixel minimum.
  const TextFormat u = char_text_format(ParaStyle::Quote, styled, 9.0f, 2.0f);
  EXPECT_EQ(u.colour, paint::opaque(0xFF0000));
  EXPECT_EQ(u.background, paint::opaque(0xFFFF00));
  EXPECT_TRUE(u.font.italic);  // the quote style
  EXPECT_FLOAT_EQ(u.underline, u.font.size / 14);
  EXPECT_FLOAT_EQ(u.line_height, u.font.size * 1.25f * 4);  // spacing clamped to 4

  // A font index of 7 or more falls back to family 0.
  CharFmt far;
  far.font = 9;
  CharFmt zero;
  zero.font = 0;
  EXPECT_EQ(char_text_format(ParaStyle::Normal, far, 1, 1), char_text_format(ParaStyle::Normal, zero, 1, 1));
  EXPECT_EQ(style_look(ParaStyle::NoSpacing).size, 11);
}

TEST(ParagraphJob, RunsOfEqualFormats) {
  std::vector<CharFmt> f(5);
  f[2].bold = true;
  f[3].bold = true;
  // Formats count characters while runs count bytes. The bold pair is the emoji, bytes 2 to 5, and
  // the d at byte 6, so the run ends at 7.
  const ParagraphJob job = paragraph_text_job("ab🙂de", f, ParaStyle::Normal, 100, 1, doc::ParaAlign::Left, 1);
  ASSERT_EQ(job.runs.size(), 3u);
  EXPECT_EQ(job.runs[1].start, 2u);
  EXPECT_EQ(job.runs[1].end, 7u);  // the emoji is four bytes
  EXPECT_TRUE(job.runs[1].format.font.bold);

  // Fewer formats than characters: the rest take the last one.
  const ParagraphJob short_list =
      paragraph_text_job("abc", std::vector<CharFmt>{f[2]}, ParaStyle::Normal, 0, 1, doc::ParaAlign::Left, 1);
  ASSERT_EQ(short_list.runs.size(), 1u);
  EXPECT_TRUE(short_list.runs[0].format.font.bold);

  const ParagraphJob empty = paragraph_text_job("", {}, ParaStyle::Title, 0, 1, doc::ParaAlign::Left, 1);
  // Empty text still yields one run, which carries the style's line height into the layout.
  ASSERT_EQ(empty.runs.size(), 1u);
  const ParagraphLayout laid = layout_paragraph(empty, fixed_advances);
  EXPECT_FLOAT_EQ(laid.height, 26 * kPointsToPixels * 1.25f);
}

TEST(Layout, WrapsAtSpacesAlignsAndPlacesTheCaret) {
  // Fixed advances: 11 pt is 14.666667 px, so each character is 7.3333335 wide.
  const float w = 11 * kPointsToPixels / 2;
  std::vector<CharFmt> f(11);
  // The row holds six characters. "aaaa b" fills it, the next b does not fit, and the break goes
  // back to just after the space; "bbbb c" then fills the second row exactly.
  ParagraphJob job = paragraph_text_job("aaaa bbbb c", f, ParaStyle::Normal, w * 6, 1, doc::ParaAlign::Left, 1);
  ParagraphLayout l = layout_paragraph(job, fixed_advances);
  ASSERT_EQ(l.rows.size(), 2u);
  EXPECT_EQ(l.rows[0].end, 5u);  // "aaaa b" would fit, but a row breaks only after a space
  EXPECT_EQ(l.chars[5].row, 1u);
  EXPECT_FLOAT_EQ(l.chars[5].x, 0);
  EXPECT_EQ(caret_place(l, 11).row, 1u);
  EXPECT_FLOAT_EQ(caret_place(l, 11).x, 6 * w);
  // A point falls before a character while it is left of its middle: 0.4 is under 0.5, and 1.6 is
  // past the second character's middle at 1.5 but not the third's at 2.5.
  EXPECT_EQ(caret_at(l, 0.4f * w, 1), 0u);
  EXPECT_EQ(caret_at(l, 1.6f * w, l.rows[1].top + 1), 7u);
  EXPECT_EQ(caret_at(l, 100 * w, l.rows[1].top + 1), 11u);

  job.align = doc::ParaAlign::Right;
  l = layout_paragraph(job, fixed_advances);
  EXPECT_FLOAT_EQ(l.chars[0].x, 2 * w);  // "aaaa" with the trailing space not counted

  // A word longer than the row is cut between characters.
  ParagraphJob long_word = paragraph_text_job("abcdefgh", f, ParaStyle::Normal, w * 3, 1, doc::ParaAlign::Left, 1);
  // Eight characters at three to a row give rows of 3, 3 and 2.
  EXPECT_EQ(layout_paragraph(long_word, fixed_advances).rows.size(), 3u);

  // Justified: every row but the last fills the width.
  job.align = doc::ParaAlign::Justify;
  job.text = "aa bb cc dd";
  job = paragraph_text_job(job.text, f, ParaStyle::Normal, w * 7, 1, doc::ParaAlign::Justify, 1);
  l = layout_paragraph(job, fixed_advances);
  ASSERT_EQ(l.rows.size(), 2u);
  // The first row is "aa bb" plus a trailing space. Five widths are used of seven, and the spare
  // two go to the one inner space, so the last b starts at 6 widths.
  EXPECT_NEAR(l.chars[4].x + w, 7 * w, 1e-3);  // "bb" ends at the right edge
}

TEST(CommonFormat, SharedValuesOfASelection) {
  std::vector<CharFmt> f(4);
  f[0].bold = true;
  f[0].color = 0xFF0000;
  f[1].color = 0xFF0000;
  f[3].color = 0x00FF00;
  EXPECT_FALSE(common_char_format(f, 0, 2)->bold);
  EXPECT_EQ(common_char_format(f, 0, 2)->color, std::optional<doc::Colour>(0xFF0000));
  // The range covers a red character and one with no colour, so there is no shared value.
  EXPECT_EQ(common_char_format(f, 1, 3)->color, std::nullopt);
  EXPECT_TRUE(common_char_format(f, 0, 0)->bold);  // caret at 0: the first character
  // A caret far past the end takes the last character's format, but a range lying wholly past the
  // end, as on the next line, gives nothing.
  EXPECT_EQ(common_char_format(f, 9, 9)->color, std::optional<doc::Colour>(0x00FF00));
  EXPECT_EQ(common_char_format(f, 5, 9), std::nullopt);
  EXPECT_EQ(common_char_format({}, 0, 0), std::nullopt);
}

TEST(ListMarker, NumberingByLevelAndRestart) {
  std::vector<uint64_t> c;
  // Returning to level 0 continues at 2, the Normal paragraph ends the list so numbering restarts
  // at 1, and the bullet's shape comes from its level.
  const std::pair<ParaStyle, uint8_t> items[] = {{ParaStyle::Numbered, 0}, {ParaStyle::Numbered, 1},
                                                 {ParaStyle::Numbered, 1}, {ParaStyle::Numbered, 2},
                                                 {ParaStyle::Numbered, 0}, {ParaStyle::Normal, 0},
                                                 {ParaStyle::Numbered, 0}, {ParaStyle::Bullet, 1}};
  std::vector<std::string> labels;
  for (auto [s, l] : items) labels.push_back(list_marker(c, s, l));
  EXPECT_EQ(labels, (std::vector<std::string>{"1.", "a.", "b.", "i.", "2.", "", "1.", "◦"}));

  std::vector<uint64_t> many = {0, 26};
  // The counter goes from 26 to 27, and the letters start again after z.
  EXPECT_EQ(list_marker(many, ParaStyle::Numbered, 1), "a.");  // the 27th
  std::vector<uint64_t> roman = {1, 1, 1993};
  EXPECT_EQ(list_marker(roman, ParaStyle::Numbered, 2), "mcmxciv.");
}

TEST(Spacing, BeforeAfterAndIndent) {
  EXPECT_FLOAT_EQ(space_before(ParaStyle::Heading1, 1), 14);
  EXPECT_FLOAT_EQ(space_after(ParaStyle::Normal, 1.5f), 12);
  EXPECT_FLOAT_EQ(space_after(ParaStyle::NoSpacing, 1), 0);
  // 3.3 times 32 is 105.6, which rounds to 106, so the space is 3.3125.
  EXPECT_FLOAT_EQ(space_before(ParaStyle::Heading2, 0.33f), std::round(3.3f * 32) / 32);
  // Two levels of 36 plus 24 for the list marker make 96; the quote's 16 below is doubled by the
  // zoom.
  EXPECT_FLOAT_EQ(paragraph_indent(ParaStyle::Bullet, 2, 1), 96);
  EXPECT_FLOAT_EQ(paragraph_indent(ParaStyle::Quote, 0, 2), 32);
}

}  // namespace
}  // namespace tavix::text
