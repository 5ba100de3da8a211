/*
 * Builds `eq` field records by hand and checks the shape, text and style that
 * read_enclosed_characters finds in them. A mark pairs a byte offset in the instruction with a
 * character size, and the style follows from comparing the sizes of symbol, text and base, not
 * from a switch in the instruction.
 */
#include "word/docx/detail/wml/enclosed_chars.h"

#include <gtest/gtest.h>

namespace tavix {
namespace {

// "eq \o\ac(○,A)": the symbol at byte 9, the text "A" after it.
EqFieldRecord field(std::optional<float> symbol, std::optional<float> text, std::optional<float> base) {
  EqFieldRecord f;
  f.instruction = "eq \\o\\ac(\xE2\x97\x8B,A)";
  // The circle takes three bytes in UTF-8, so the comma is at byte 12 and the A at 13; marks count
  // bytes, not characters.
  const std::size_t sym = f.instruction.find("\xE2\x97\x8B");
  const std::size_t txt = f.instruction.find('A', sym);
  f.marks = {{0, std::nullopt}, {sym, symbol}, {txt, text}};
  f.base_size = base;
  return f;
}

TEST(EnclosedChars, StyleFromSizes) {
  struct Case {
    std::optional<float> symbol, text, base;
    bool enlarge;
  };
  // Text as large as the base means an enlarged symbol, smaller text a shrunken one. Tiny
  // differences don't count: 10.495 passes for 10.5 and 12.005 for 12.
  const Case cases[] = {
      {15.5f, 10.5f, 10.5f, true},
      {10.5f, 7.0f, 10.5f, false},
      {12.0f, 12.0f, std::nullopt, false},
      {std::nullopt, 7.0f, 10.0f, false},
      {12.005f, 12.0f, std::nullopt, false},
      {12.0f, 11.0f, std::nullopt, true},
      {12.0f, 10.495f, 10.5f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.symbol.value_or(-1) << " " << c.text.value_or(-1));
    const auto e = read_enclosed_characters(field(c.symbol, c.text, c.base));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->text, "A");
    EXPECT_EQ(e->shape, word::EncloseShape::circle);
    EXPECT_EQ(e->style == word::EncloseStyle::enlarge, c.enlarge);
  }
}

TEST(EnclosedChars, TextWithoutItsOwnSize) {
  EqFieldRecord f;
  f.instruction = "eq \\o\\ac(\xE2\x96\xA1,B)";  // square
  f.marks = {{0, std::nullopt}, {9, 12.0f}, {12, std::nullopt}};  // the text size unknown
  auto e = read_enclosed_characters(f);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->shape, word::EncloseShape::square);
  EXPECT_EQ(e->style, word::EncloseStyle::enlarge);  // no base size
  // With the text size unknown the base stands in for it: a symbol of 12 isn't larger than 12, but
  // is larger than 11.
  f.base_size = 12.0f;
  EXPECT_EQ(read_enclosed_characters(f)->style, word::EncloseStyle::shrink);
  f.base_size = 11.0f;
  EXPECT_EQ(read_enclosed_characters(f)->style, word::EncloseStyle::enlarge);
}

TEST(EnclosedChars, SwitchIgnoredAndNonEnclosures) {
  EqFieldRecord f;
  f.instruction = "eq \\o\\ac(\xE2\x97\x8B,A) \\* enlarge";
  EXPECT_EQ(read_enclosed_characters(f)->style, word::EncloseStyle::shrink);  // no sizes at all
  f.instruction = "eq \\f(1,2)";
  EXPECT_FALSE(read_enclosed_characters(f));
  f.instruction = "PAGE";
  EXPECT_FALSE(read_enclosed_characters(f));
}

}  // namespace
}  // namespace tavix
